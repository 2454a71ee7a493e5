#include "UAccountRules.h"

#include "ToolsUtils.h"

#include <gtest/gtest.h>

using namespace AccountRules;

TEST(AccountRules, APasswordChangeChecksTheOldDigestAndTheTrimmedConfirmation)
{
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
        std::string Digest = "unchanged";
        EXPECT_EQ(CheckPasswordChange(C.Old, C.New, C.Confirm, Stored, Digest), C.Expected) << C.Old << "/" << C.New;
        EXPECT_EQ(Digest, C.Expected == TPasswordCheck::Ok ? GetPasswordHash("fresh") : "unchanged");
    }
    std::string Digest;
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
    for (const TCase& C :
         { TCase { 0, "https://pay.example/%s", TFundPageOpen::Dialog, "https://pay.example/%s" },
           TCase { 1, "https://pay.example/?id=%s", TFundPageOpen::Browser, "https://pay.example/?id=P100X" },
           TCase { 2, "https://pay.example/%s/%d", TFundPageOpen::Shell, "https://pay.example/P100X/%d" },
           TCase { 1, "https://pay.example/", TFundPageOpen::Browser, "https://pay.example/" } }) {
        std::string Address;
        EXPECT_EQ(FundPageAddress(C.PayType, C.Url, "p100x", Address), C.Open) << C.PayType;
        EXPECT_EQ(Address, C.Address) << C.PayType;
    }
}
