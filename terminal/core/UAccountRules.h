#pragma once
// The account dialogs' rules: the password change's checks, the account figures as shown, the statement
// period, the place in the broadcast messages and the address of the deposit page by pay type.

#include "TDateTime.h"

#include <string>
#include <vector>

class TCustomerItem;

namespace AccountRules {

enum class TPasswordCheck { Ok, WrongOld, EmptyNew, Mismatch };

// The old password's digest must match the stored one (ignoring case); the new one, trimmed, must not be empty
// and must equal the confirmation, trimmed, exactly. On Ok NewDigest is the digest of the trimmed new password.
TPasswordCheck CheckPasswordChange(const std::string& OldPassword, const std::string& NewPassword,
                                   const std::string& Confirmation, const std::string& StoredDigest,
                                   std::string& NewDigest);

// The account information box's edits (by component name) with their texts, in the box's order.
struct TAccountFigure
{
    const char* Edit;
    std::string Text;
};
std::vector<TAccountFigure> AccountFigures(const TCustomerItem& Customer);

// The statement period proposed at Now: from the first day of its month (midnight) to Now itself.
TDateTime StatementPeriodStart(TDateTime Now);
// A period is accepted unless it ends before it starts.
bool StatementPeriodAccepted(TDateTime Start, TDateTime End);

// Message Index of Count: whether it exists to be shown, and whether there is one before and one after.
struct TMailPlace
{
    bool Shown;
    bool HasPrevious;
    bool HasNext;
};
TMailPlace MailPlace(int Index, int Count);

// How the deposit page opens: 0 the dialog's page, 1 the browser, any other the shell.
enum class TFundPageOpen { Dialog, Browser, Shell };

// Pay type 0 gives Url as it is; any other gives Url with its first "%s" replaced by the upper-cased CustId.
TFundPageOpen FundPageAddress(int PayType, const std::string& Url, const std::string& CustId, std::string& Address);

} // namespace AccountRules
