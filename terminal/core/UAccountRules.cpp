/*
 * Holds the rules behind the account dialogs as plain functions that take values and return a
 * verdict, texts or an address. They keep no dialog state, so a dialog only shows what they give
 * back.
 */
#include "UAccountRules.h"

#include "SysUtils.h"
#include "ToolsUtils.h"
#include "UCustomers.h"

#include <QString>

namespace AccountRules {

TPasswordCheck CheckPasswordChange(const std::string& OldPassword, const std::string& NewPassword,
                                   const std::string& Confirmation, const std::string& StoredDigest,
                                   std::string& NewDigest)
{
    // Checked first, so a wrong old password is reported even when the new fields are also empty
    // or differ. The digests are compared as Qt strings, ignoring case.
    if (QString::fromStdString(GetPasswordHash(OldPassword))
            .compare(QString::fromStdString(StoredDigest), Qt::CaseInsensitive)
        != 0)
        return TPasswordCheck::WrongOld;
    const std::string New = Trim(NewPassword);
    if (New.empty())
        return TPasswordCheck::EmptyNew;
    if (New != Trim(Confirmation))
        return TPasswordCheck::Mismatch;
    // NewDigest is written only on Ok; on every other result it keeps what the caller passed.
    NewDigest = GetPasswordHash(New);
    return TPasswordCheck::Ok;
}

std::vector<TAccountFigure> AccountFigures(const TCustomerItem& C)
{
    // Two decimals. The fees, interest, profit and net edits blank a zero, while the balance and
    // margin edits always show a number.
    const auto Amount = [](double Value, bool BlankForZero) { return FormatAmount(2, BlankForZero, "", Value); };
    return {
        { "edtAccount", C.CustId },
        { "edtName", C.FirstName },
        { "edtComm", Amount(C.Comm, true) },
        { "edtPrm", Amount(C.Prms, true) },
        { "edtMt", Amount(C.MTMpl, true) },
        { "edtNet", Amount(C.Netpl, true) },
        { "edtTrades", FormatAmount(0, false, "", C.OpenTrades) },
        { "edtBalance", Amount(C.Balance, false) },
        { "edtEquity", Amount(C.Equity, false) },
        { "edtusedMrg", Amount(C.usedMrg, false) },
        { "edtusedMrgScale", Amount(C.usedMrgScale, false) },
        { "edtusblMrg", Amount(C.usblMrg, false) },
        { "edtusblMrgScale", Amount(C.usblMrgScale, false) },
        { "edtMC", Amount(C.MC, false) },
    };
}

TDateTime StatementPeriodStart(TDateTime Now)
{
    const TDateTimeParts P = DecodeDateTime(Now);
    // The time is dropped, so any moment of a month gives midnight of its day 1. A value that is
    // not valid decodes to 1899-12-30 and so gives 1899-12-01.
    return EncodeDateTime(P.Year, P.Month, 1);
}

bool StatementPeriodAccepted(TDateTime Start, TDateTime End)
{
    return !(End < Start);
}

TMailPlace MailPlace(int Index, int Count)
{
    // Index 0 of 3 gives shown, no previous and a next; Count 0 shows nothing. HasPrevious does
    // not look at Count.
    return { Index >= 0 && Index < Count, Index >= 1, Index < Count - 1 };
}

TFundPageOpen FundPageAddress(int PayType, const std::string& Url, const std::string& CustId, std::string& Address)
{
    Address = Url;
    if (PayType == 0)
        return TFundPageOpen::Dialog;
    // Placeholder substitution, never a format: the address comes from the installation record.
    const size_t At = Address.find("%s");
    // Only the first "%s" is replaced; an address without one is used as it is.
    if (At != std::string::npos)
        Address.replace(At, 2, QString::fromStdString(CustId).toUpper().toStdString());
    return PayType == 1 ? TFundPageOpen::Browser : TFundPageOpen::Shell;
}

} // namespace AccountRules
