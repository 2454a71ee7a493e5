#pragma once
// The account dialogs' rules: the password change's checks and the address of the deposit page by pay type.

#include <string>

namespace AccountRules {

enum class TPasswordCheck { Ok, WrongOld, EmptyNew, Mismatch };

// The old password's digest must match the stored one (ignoring case); the new one, trimmed, must not be empty
// and must equal the confirmation, trimmed, exactly. On Ok NewDigest is the digest of the trimmed new password.
TPasswordCheck CheckPasswordChange(const std::string& OldPassword, const std::string& NewPassword,
                                   const std::string& Confirmation, const std::string& StoredDigest,
                                   std::string& NewDigest);

// How the deposit page opens: 0 the dialog's page, 1 the browser, any other the shell.
enum class TFundPageOpen { Dialog, Browser, Shell };

// Pay type 0 gives Url as it is; any other gives Url with its first "%s" replaced by the upper-cased CustId.
TFundPageOpen FundPageAddress(int PayType, const std::string& Url, const std::string& CustId, std::string& Address);

} // namespace AccountRules
