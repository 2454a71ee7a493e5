#include "UDbcs.h"

#include <gtest/gtest.h>

namespace {

// "中" = D6 D0; "螦" = 0xD0 0x41 (a trail byte that is the letter A); "猺" = AB 5C (trail byte "\").
const std::string Zhong = "\xD6\xD0";
const std::string LeadA = "\xD0\x41";

} // namespace

TEST(UDbcs, LeadBytes)
{
    EXPECT_FALSE(IsLeadByte(0x80));
    EXPECT_TRUE(IsLeadByte(0x81));
    EXPECT_TRUE(IsLeadByte(0xFE));
    EXPECT_FALSE(IsLeadByte(0xFF));
    const std::string S = "a" + LeadA + "b";
    EXPECT_FALSE(IsTrailByte(S, 1));
    EXPECT_TRUE(IsTrailByte(S, 2));
    EXPECT_FALSE(IsTrailByte(S, 3));
    EXPECT_EQ(CharSizeAt(S, 1), 2u);
    // A lead byte at the very end stands alone.
    EXPECT_EQ(CharSizeAt("a\xD0", 1), 1u);
}

TEST(UDbcs, SearchNeverMatchesATrailByte)
{
    const std::string S = LeadA + "xA";
    EXPECT_EQ(AnsiFind(S, "A"), 3u);
    EXPECT_EQ(AnsiPos("A", S), 4u);
    EXPECT_EQ(AnsiFind(LeadA, "A"), std::string::npos);
    EXPECT_EQ(AnsiPos("\\", "\xAB\x5C"), 0u);
    EXPECT_EQ(AnsiFind(Zhong + Zhong, Zhong, 1), 2u);
    EXPECT_EQ(AnsiFind("abc", ""), std::string::npos);
    // A pattern that ends on a lead byte never takes half of the character it begins.
    EXPECT_EQ(AnsiFind("a\xB1\x5C", "a\xB1"), std::string::npos);
    EXPECT_EQ(AnsiFind("a\xB1\x5C" "a\xB1", "a\xB1"), 3u);
    EXPECT_TRUE(AnsiContains("ab" + Zhong, Zhong));
}

TEST(UDbcs, CaseFoldingLeavesDoubleByteCharactersAlone)
{
    EXPECT_EQ(AnsiUpperCase("ab" + LeadA + "c" + Zhong), "AB" + LeadA + "C" + Zhong);
    EXPECT_EQ(AnsiLowerCase("AB\xD0\x41Z"), "ab\xD0\x41z");
    // 0xD0 0x61 and 0xD0 0x41 are two different characters.
    EXPECT_FALSE(SameText("\xD0\x61", "\xD0\x41"));
    EXPECT_TRUE(SameText("eurUSD", "EURusd"));
    EXPECT_FALSE(SameText("EUR", "EURO"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_EQ(CompareText("Key", "kEY"), 0);
    // Bytes compare unsigned: a double-byte character sorts after ASCII.
    EXPECT_GT(CompareText(Zhong, "z"), 0);
}

// ASCII compares without regard to case up to the first double-byte character; from there on the second
// byte of a character is compared as it stands.
TEST(UDbcs, SameTextFoldsASCIIButNotTheSecondByteOfACharacter)
{
    const struct
    {
        std::string A, B;
        bool Same;
    } Cases[] = {
        { "", "", true },
        { "eurUSD", "EURusd", true },
        { "EUR", "EURO", false },
        { "EUR@", "EUR`", false }, // 0x40 and 0x60 differ by the case bit but are no letters
        { "ab\xD0\x61", "AB\xD0\x61", true },
        { "ab\xD0\x61", "AB\xD0\x41", false },
        { "x\xD0\x61y", "X\xD0\x61Y", true },
        { "a" + Zhong + "b", "A" + Zhong + "B", true },
        { "a" + Zhong, "A" + LeadA, false },
        { "a\x81", "A\x81", true }, // a lead byte at the end stands alone
        { "a\x81", "a\x82", false },
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(SameText(C.A, C.B), C.Same) << C.A << " | " << C.B;
        EXPECT_EQ(SameText(C.A, C.B), CompareText(C.A, C.B) == 0) << C.A << " | " << C.B;
    }
}

TEST(UDbcs, TruncationNeverSplitsACharacter)
{
    const std::string S = "ab" + Zhong + "c";
    EXPECT_EQ(AnsiTruncate(S, 3), "ab");
    EXPECT_EQ(AnsiTruncate(S, 4), "ab" + Zhong);
    EXPECT_EQ(AnsiTruncate(S, 10), S);
    EXPECT_EQ(AnsiTruncate(S, 0), "");
}
