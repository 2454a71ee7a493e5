/*
 * Table-driven checks of the pure account rules: the verdict of a password change and the digest
 * it yields, the deposit page address and how it is opened, the texts of the account figures, the
 * statement period and the place in the mail list. Each case loop tags a failure with its inputs
 * so the failing row can be found.
 */
#include "UAccountRules.h"

#include "ToolsUtils.h"
#include "UCustomers.h"

#include <gtest/gtest.h>

using namespace AccountRules;

TEST(AccountRules, APasswordChangeChecksTheOldDigestAndTheTrimmedConfirmation)
{
    // The stored digest is of "Secret7"; every case is checked against it.
    const std::string Stored = GetPasswordHash("Secret7");
    struct TCase
    {
        const char* Old;
        const char* New;
        const char* Confirm;
        TPasswordCheck Expected;
    };
    for (const TCase& C : {
             TCase { "secret7", "fresh", "fresh", TPasswordCheck::Ok }, // the old one in other letter case
             TCase { "wrong", "fresh", "fresh", TPasswordCheck::WrongOld },
             TCase { "Secret7", "   ", "   ", TPasswordCheck::EmptyNew },
             TCase { "Secret7", "fresh", "FRESH", TPasswordCheck::Mismatch }, // same digest, other case
             TCase { "Secret7", "  fresh ", "fresh", TPasswordCheck::Ok },
         }) {
        // Digest is seeded so the second check proves it is written only on Ok and left alone
        // otherwise.
        std::string Digest = "unchanged";
        EXPECT_EQ(CheckPasswordChange(C.Old, C.New, C.Confirm, Stored, Digest), C.Expected) << C.Old << "/" << C.New;
        // The "  fresh " case also expects the digest of "fresh", so the new password is trimmed
        // before it is hashed.
        EXPECT_EQ(Digest, C.Expected == TPasswordCheck::Ok ? GetPasswordHash("fresh") : "unchanged");
    }
    std::string Digest;
    // A stored value that is no digest of the old password is refused as WrongOld.
    EXPECT_EQ(CheckPasswordChange("Secret7", "x", "x", "ABCDEF", Digest), TPasswordCheck::WrongOld);
}

TEST(AccountRules, TheDepositPageAddressFollowsThePayType)
{
    struct TCase
    {
        int PayType;
        const char* Url;
        TFundPageOpen Open;
        const char* Address;
    };
    // From the cases: type 0 opens a dialog with the address as given; types 1 and 2 put the
    // account id, upper-cased, in place of %s and open a browser or the shell; other placeholders
    // such as %d stay, and an address without %s is left as it is.
    for (const TCase& C :
         { TCase { 0, "https://pay.example/%s", TFundPageOpen::Dialog, "https://pay.example/%s" },
           TCase { 1, "https://pay.example/?id=%s", TFundPageOpen::Browser, "https://pay.example/?id=P100X" },
           TCase { 2, "https://pay.example/%s/%d", TFundPageOpen::Shell, "https://pay.example/P100X/%d" },
           TCase { 1, "https://pay.example/", TFundPageOpen::Browser, "https://pay.example/" } }) {
        std::string Address;
        // The id is passed in lower case so the expected upper-case address shows the conversion.
        EXPECT_EQ(FundPageAddress(C.PayType, C.Url, "p100x", Address), C.Open) << C.PayType;
        EXPECT_EQ(Address, C.Address) << C.PayType;
    }
}

TEST(AccountRules, TheAccountFiguresShowTwoDecimalsAndBlankTheCostsWhenZero)
{
    TCustomerItem C;
    C.CustId = "P100";
    C.FirstName = "Holder";
    C.Comm = 0;
    C.Prms = -12.375;
    C.MTMpl = 0;
    C.Netpl = 1234567.891;
    C.OpenTrades = 3;
    C.Balance = 0;
    C.Equity = 10000.125;
    C.usedMrg = 0;
    C.usedMrgScale = 12.5;
    C.usblMrg = 9000;
    C.usblMrgScale = 87.5;
    C.MC = 0;
    // Every figure has two decimals and thousands separators, rounded half away from zero on these
    // exact values: -12.375 gives "-12.38" and 10000.125 gives "10,000.13". Only Comm and MTMpl
    // are blanked at zero; Balance, usedMrg and MC still show "0.00".
    const std::vector<std::pair<std::string, std::string>> Expected = {
        { "edtAccount", "P100" },
        { "edtName", "Holder" },
        { "edtComm", "" },
        { "edtPrm", "-12.38" },
        { "edtMt", "" },
        { "edtNet", "1,234,567.89" },
        { "edtTrades", "3" },
        { "edtBalance", "0.00" },
        { "edtEquity", "10,000.13" },
        { "edtusedMrg", "0.00" },
        { "edtusedMrgScale", "12.50" },
        { "edtusblMrg", "9,000.00" },
        { "edtusblMrgScale", "87.50" },
        { "edtMC", "0.00" },
    };
    // The figures come in a fixed order matching the edit names, which is why index 6 below is the
    // trade count.
    const std::vector<TAccountFigure> Figures = AccountFigures(C);
    ASSERT_EQ(Figures.size(), Expected.size());
    for (size_t I = 0; I < Figures.size(); ++I) {
        EXPECT_EQ(Figures[I].Edit, Expected[I].first);
        EXPECT_EQ(Figures[I].Text, Expected[I].second) << Expected[I].first;
    }
    C.OpenTrades = 0;
    EXPECT_EQ(AccountFigures(C)[6].Text, "0") << "the count is shown for 0";
}

TEST(AccountRules, TheStatementPeriodStartsOnTheFirstOfTheMonthAndMayNotEndBeforeItStarts)
{
    // The start is midnight on the first of the given month; a time of day is dropped, and the
    // leap day gives 1 February.
    EXPECT_EQ(StatementPeriodStart(EncodeDateTime(2026, 3, 17, 15, 42, 9)), EncodeDateTime(2026, 3, 1));
    EXPECT_EQ(StatementPeriodStart(EncodeDateTime(2026, 1, 1)), EncodeDateTime(2026, 1, 1));
    EXPECT_EQ(StatementPeriodStart(EncodeDateTime(2024, 2, 29, 23, 59, 59)), EncodeDateTime(2024, 2, 1));
    // A period is accepted when the end is not before the start, so a one-day period with equal
    // dates passes.
    EXPECT_TRUE(StatementPeriodAccepted(EncodeDateTime(2026, 3, 1), EncodeDateTime(2026, 3, 31)));
    EXPECT_FALSE(StatementPeriodAccepted(EncodeDateTime(2026, 3, 2), EncodeDateTime(2026, 3, 1)));
    EXPECT_TRUE(StatementPeriodAccepted(EncodeDateTime(2026, 3, 2), EncodeDateTime(2026, 3, 2)));
}

TEST(AccountRules, TheMailPlaceSaysWhatCanBeShownAndWhereToStep)
{
    struct TCase
    {
        int Index, Count;
        bool Shown, Previous, Next;
    };
    // The cases match Shown when 0 <= Index < Count, HasPrevious when Index > 0 and HasNext when
    // Index < Count - 1; an index past the end is not shown yet can still step back.
    for (const TCase& C : {
             TCase { 2, 3, true, true, false }, // the newest of three
             TCase { 1, 3, true, true, true },
             TCase { 0, 3, true, false, true },
             TCase { 0, 1, true, false, false },
             TCase { -1, 0, false, false, false }, // no messages
             TCase { 3, 3, false, true, false },
         }) {
        const TMailPlace P = MailPlace(C.Index, C.Count);
        EXPECT_EQ(P.Shown, C.Shown) << C.Index << "/" << C.Count;
        EXPECT_EQ(P.HasPrevious, C.Previous) << C.Index << "/" << C.Count;
        EXPECT_EQ(P.HasNext, C.Next) << C.Index << "/" << C.Count;
    }
}
