#pragma once
// The deposit and withdrawal page in a browser inside the window. The browser comes from its module beside the
// program the first time a page is opened; it goes to http and https pages only.

#include "UBaseDlgEx.h"

#include <string>

class TWebPage;

class TfrmCustFundInOut : public TfrmBaseDlgEx
{
    Q_OBJECT
public:
    explicit TfrmCustFundInOut(TAppDM* DM, QWidget* Parent = nullptr);

    // Navigates the browser to URL as it is and shows the window modally, centred on the desktop. An address that
    // is not an http or https page, or a browser that cannot be loaded, is logged and nothing is shown. True when
    // the window was shown.
    bool Execute(const std::string& URL);

    // The browser filling the window, created by the first Execute; null before.
    TWebPage* WebBrowser1() const { return FWebBrowser1; }

    // The page of a pay type: 0 through Execute with Url as it is; 1 with its "%s" filled by the upper-cased
    // CustId, "http://" put in front when it names no "http"; any other value filled the same, opened as it is.
    static bool OpenPayPage(TAppDM* DM, QWidget* Owner, int PayType, const std::string& Url, const std::string& CustId);

private:
    bool CreateWebBrowser();
    void CentreOnDesktop();

    TWebPage* FWebBrowser1 = nullptr;
};
