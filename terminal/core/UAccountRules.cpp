#include "UAccountRules.h"

#include "SysUtils.h"
#include "ToolsUtils.h"

#include <QString>

namespace AccountRules {

TPasswordCheck CheckPasswordChange(const std::string& OldPassword, const std::string& NewPassword,
                                   const std::string& Confirmation, const std::string& StoredDigest,
                                   std::string& NewDigest)
{
    if (QString::fromStdString(GetPasswordHash(OldPassword))
            .compare(QString::fromStdString(StoredDigest), Qt::CaseInsensitive)
        != 0)
        return TPasswordCheck::WrongOld;
    const std::string New = Trim(NewPassword);
    if (New.empty())
        return TPasswordCheck::EmptyNew;
    if (New != Trim(Confirmation))
        return TPasswordCheck::Mismatch;
    NewDigest = GetPasswordHash(New);
    return TPasswordCheck::Ok;
}

TFundPageOpen FundPageAddress(int PayType, const std::string& Url, const std::string& CustId, std::string& Address)
{
    Address = Url;
    if (PayType == 0)
        return TFundPageOpen::Dialog;
    // Placeholder substitution, never a format: the address comes from the installation record.
    const size_t At = Address.find("%s");
    if (At != std::string::npos)
        Address.replace(At, 2, QString::fromStdString(CustId).toUpper().toStdString());
    return PayType == 1 ? TFundPageOpen::Browser : TFundPageOpen::Shell;
}

} // namespace AccountRules
