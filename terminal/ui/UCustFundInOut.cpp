#include "UCustFundInOut.h"

#include "ToolsUtilsUI.h"
#include "UAccountRules.h"

using namespace AccountRules;

TfrmCustFundInOut::TfrmCustFundInOut(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
{
    setObjectName(QStringLiteral("frmCustFundInOut"));
    setWindowTitle(QString::fromUtf8("客户出入金"));
    resize(1049, 606);
    FormCreate();
}

bool TfrmCustFundInOut::Execute(const std::string& URL)
{
    return OpenWebPage(URL);
}

bool TfrmCustFundInOut::OpenPayPage(TAppDM* DM, QWidget* Owner, int PayType, const std::string& Url,
                                    const std::string& CustId)
{
    std::string Address;
    switch (FundPageAddress(PayType, Url, CustId, Address)) {
    case TFundPageOpen::Dialog:
        return TfrmCustFundInOut(DM, Owner).Execute(Address);
    case TFundPageOpen::Browser:
        return OpenURL(Address);
    case TFundPageOpen::Shell:
        // The shell would open anything; an address from the installation record opens only as a web page.
        return OpenWebPage(Address);
    }
    return false;
}
