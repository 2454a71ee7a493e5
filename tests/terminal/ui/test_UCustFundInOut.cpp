// The deposit page: the address of each pay type opens in the user's browser, and only as a web page.

#include "DialogTestSupport.h"
#include "UCustFundInOut.h"

using namespace DialogTest;

namespace {

class DepositPage : public DialogFixture
{
};

} // namespace

TEST_F(DepositPage, ExecuteOpensOnlyWebPagesAndLogsTheRefusal)
{
    struct TCase
    {
        const char* Url;
        const char* Opened; // empty: refused
    };
    const TCase Cases[] = {
        { "https://pay.example/in?id=7", "https://pay.example/in?id=7" },
        { "http://pay.example/", "http://pay.example/" },
        { "pay.example/in", "" }, // no scheme is added here
        { "ftp://pay.example/in", "" },
        { "file:///etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "", "" },
    };
    TfrmCustFundInOut Dlg(FDM.get());
    EXPECT_EQ(Dlg.windowTitle(), QString::fromUtf8("客户出入金"));
    for (const TCase& C : Cases) {
        FOpened.clear();
        EXPECT_EQ(Dlg.Execute(C.Url), *C.Opened != 0) << C.Url;
        EXPECT_EQ(FOpened, *C.Opened ? QStringList { C.Opened } : QStringList {}) << C.Url;
    }
    EXPECT_NE(LogText().find("refused an address that is not an http or https page"), std::string::npos);
    EXPECT_EQ(LogText().find("passwd"), std::string::npos) << "the refused address is not logged";
}

TEST_F(DepositPage, EachPayTypeOpensItsAddress)
{
    struct TCase
    {
        int PayType;
        const char* Url;
        const char* Opened; // empty: refused
    };
    const TCase Cases[] = {
        { 0, "https://pay.example/in", "https://pay.example/in" }, // the page as it is
        { 0, "https://pay.example/in?id=%s", "https://pay.example/in?id=%25s" }, // not filled
        { 1, "pay.example/in?id=%s", "http://pay.example/in?id=P100" }, // filled, scheme added
        { 1, "https://pay.example/in/%s", "https://pay.example/in/P100" },
        { 2, "https://pay.example/in/%s", "https://pay.example/in/P100" }, // filled, opened as it is
        { 2, "pay.example/in/%s", "" },
        { 2, "file:///tmp/%s", "" },
        { 0, "ftp://pay.example/in", "" },
    };
    for (const TCase& C : Cases) {
        FOpened.clear();
        EXPECT_EQ(TfrmCustFundInOut::OpenPayPage(FDM.get(), nullptr, C.PayType, C.Url, "p100"), *C.Opened != 0)
            << C.PayType << " " << C.Url;
        EXPECT_EQ(FOpened, *C.Opened ? QStringList { C.Opened } : QStringList {}) << C.PayType << " " << C.Url;
    }
}
