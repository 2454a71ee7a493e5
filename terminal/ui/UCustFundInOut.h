#pragma once
// The deposit and withdrawal page. The desk's page opens in the user's web browser (http and https only),
// which takes the place of a browser inside the window.

#include "UBaseDlgEx.h"

#include <string>

class TfrmCustFundInOut : public TfrmBaseDlgEx
{
    Q_OBJECT
public:
    explicit TfrmCustFundInOut(TAppDM* DM, QWidget* Parent = nullptr);

    // Opens URL as it is; an address that is not an http or https page is refused and logged. True when opened.
    bool Execute(const std::string& URL);

    // The page of a pay type: 0 through Execute with Url as it is; 1 with its "%s" filled by the upper-cased
    // CustId, "http://" put in front when it names no "http"; any other value filled the same, opened as it is.
    static bool OpenPayPage(TAppDM* DM, QWidget* Owner, int PayType, const std::string& Url, const std::string& CustId);
};
