// The deposit page: an address that is no web page is refused before any browser is loaded; the pay types that
// open outside open in the user's browser, and only as web pages. (The window's own browser: tests/terminal/web.)

#include "DialogTestSupport.h"
#include "UCustFundInOut.h"

#include <unistd.h>

using namespace DialogTest;

namespace {

class DepositPage : public DialogFixture
{
};

} // namespace

TEST_F(DepositPage, ExecuteRefusesAnAddressThatIsNoWebPageAndLogsTheRefusal)
{
    const char* const Refused[] = { "pay.example/in",      "ftp://pay.example/in", "file:///etc/passwd",
                                    "javascript:alert(1)", "data:text/html,pay",   "" };
    TfrmCustFundInOut Dlg(FDM.get());
    EXPECT_EQ(Dlg.windowTitle(), QString::fromUtf8("客户出入金"));
    EXPECT_EQ(Dlg.size(), QSize(1049, 606));
    for (const char* Url : Refused) {
        EXPECT_FALSE(Dlg.Execute(Url)) << Url;
        EXPECT_FALSE(Dlg.isVisible()) << Url;
    }
    EXPECT_EQ(Dlg.WebBrowser1(), nullptr) << "no browser is loaded for a refused address";
    EXPECT_EQ(FOpened, QStringList {}) << "nothing opens outside";
    const std::string Log = LogText();
    for (const char* Scheme :
         { "(scheme \"ftp\")", "(scheme \"file\")", "(scheme \"javascript\")", "(scheme \"data\")" })
        EXPECT_NE(
            Log.find(std::string("The deposit page refused an address that is not an http or https page ") + Scheme),
            std::string::npos)
            << Scheme;
    EXPECT_EQ(Log.find("passwd"), std::string::npos) << "the refused address is not logged";
}

TEST_F(DepositPage, AsRootWithTheBrowsersSandboxOnThePageIsRefusedInsteadOfEndingTheProgram)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "not run as root";
    ASSERT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    TfrmCustFundInOut Dlg(FDM.get());
    EXPECT_FALSE(Dlg.Execute("https://pay.example/in"));
    EXPECT_FALSE(Dlg.isVisible());
    EXPECT_EQ(Dlg.WebBrowser1(), nullptr);
    EXPECT_NE(LogText().find("The deposit page: the browser cannot be loaded: its sandbox does not run as root"),
              std::string::npos);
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
        { 1, "pay.example/in?id=%s", "http://pay.example/in?id=P100" }, // filled, scheme added
        { 1, "https://pay.example/in/%s", "https://pay.example/in/P100" },
        { 2, "https://pay.example/in/%s", "https://pay.example/in/P100" }, // filled, opened as it is
        { 2, "pay.example/in/%s", "" },
        { 2, "file:///tmp/%s", "" },
        { 0, "ftp://pay.example/in", "" }, // the window's page, refused before it opens
        { 0, "file:///tmp/%s", "" },
    };
    for (const TCase& C : Cases) {
        FOpened.clear();
        EXPECT_EQ(TfrmCustFundInOut::OpenPayPage(FDM.get(), nullptr, C.PayType, C.Url, "p100"), *C.Opened != 0)
            << C.PayType << " " << C.Url;
        EXPECT_EQ(FOpened, *C.Opened ? QStringList { C.Opened } : QStringList {}) << C.PayType << " " << C.Url;
    }
}
