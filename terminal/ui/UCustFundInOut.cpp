#include "UCustFundInOut.h"

#include "ToolsUtilsUI.h"
#include "UAccountRules.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UWebModule.h"
#include "UWebPage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

using namespace AccountRules;

namespace {

constexpr const char* PageName = "The deposit page";

} // namespace

TfrmCustFundInOut::TfrmCustFundInOut(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
{
    setObjectName(QStringLiteral("frmCustFundInOut"));
    setWindowTitle(QString::fromUtf8("客户出入金"));
    resize(1049, 606);
    // The page keeps the keys it handles, so Escape would not reach the dialog from it: the window closes on
    // Escape wherever its focus is, as every dialog does.
    auto* Close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    Close->setContext(Qt::WindowShortcut);
    connect(Close, &QShortcut::activated, this, &QDialog::reject);
    FormCreate();
}

bool TfrmCustFundInOut::Execute(const std::string& URL)
{
    const QUrl Url(ToQString(URL));
    if (!AcceptWebPage(Url, PageName) || !CreateWebBrowser())
        return false;
    // Shown before it navigates: the browser's first page of a run waits for its view to exist.
    CentreOnDesktop();
    setWindowModality(Qt::ApplicationModal);
    show();
    FWebBrowser1->Navigate(Url);
    exec();
    return true;
}

bool TfrmCustFundInOut::CreateWebBrowser()
{
    if (FWebBrowser1)
        return true;
    std::string Error;
    FWebBrowser1 = UWebModule::CreateWebPage(this, Error);
    if (!FWebBrowser1) {
        USysDebugLog::LogMsg(std::string(PageName) + ": the browser cannot be loaded: " + Error);
        return false;
    }
    FWebBrowser1->OnAcceptUrl = [](const QUrl& Url) { return AcceptWebPage(Url, PageName); };
    FWebBrowser1->OnLog = [](const QString& Line) { USysDebugLog::LogMsg(FromQString(Line)); };
    QWidget* View = FWebBrowser1->Widget();
    View->setObjectName(QStringLiteral("WebBrowser1"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(View);
    return true;
}

void TfrmCustFundInOut::CentreOnDesktop()
{
    const QScreen* Screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (Screen)
        move(Screen->availableGeometry().center() - rect().center());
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
