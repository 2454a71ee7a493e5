/*
 * Tests of the platform's conversions between text and numbers, of FormatC, of trimming and of
 * case-blind list search. Failed conversions raise EConvertError.
 */
#include "SysUtils.h"
#include "TCommaNumbers.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(SysUtils, IntegerConversion)
{
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt(" -7"), -7);
    // Both a $ prefix and 0x read hexadecimal: $1F is 31.
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x10"), 16);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    // A trailing space fails though a leading one is accepted; 2147483648 is one past the largest
    // int32.
    for (const char* Bad : { "", "abc", "1.5", "12 ", "2147483648", "-" })
        EXPECT_THROW(StrToInt(Bad), EConvertError) << Bad;
    EXPECT_EQ(StrToIntDef("x", 9), 9);
}

TEST(SysUtils, FloatConversionIgnoresTheLocale)
{
    EXPECT_DOUBLE_EQ(StrToFloat(" 1.25 "), 1.25);
    EXPECT_DOUBLE_EQ(StrToFloat("+2e3"), 2000);
    EXPECT_DOUBLE_EQ(StrToFloat("-0.5"), -0.5);
    // A comma is taken neither as a decimal point nor as a thousands separator.
    for (const char* Bad : { "", "1,000", "1.2.3", "abc", "++1" })
        EXPECT_THROW(StrToFloat(Bad), EConvertError) << Bad;
    EXPECT_EQ(FloatToStr(0.1), "0.1");
    EXPECT_EQ(FloatToStr(1234.5), "1234.5");
    EXPECT_EQ(FloatToStr(3), "3");
}

// A Qt program hands the user's locale to the C library; FormatC writes a point there, at any length, and
// leaves the program's locale as it was.
TEST(SysUtils, FormatCWritesAPointUnderACommaLocale)
{
    const TestSupport::TCommaNumbers Comma;
    // The test stops here if the comma locale could not be made.
    ASSERT_TRUE(Comma.Ok);
    EXPECT_EQ(FormatC("%7.5f|%.15g|%d", 1.08511, 0.5, 7), "1.08511|0.5|7");
    // A 300-byte argument checks that the output is not cut at some fixed length.
    const std::string Long(300, 'x');
    EXPECT_EQ(FormatC("%s %.2f", Long.c_str(), 2.5), Long + " 2.50");
    EXPECT_EQ(FormatC("%s", ""), "");
    // snprintf writes a comma here, showing the comma locale was in force while FormatC wrote
    // points.
    char Own[16];
    std::snprintf(Own, sizeof Own, "%.1f", 2.5);
    EXPECT_STREQ(Own, "2,5");
}

TEST(SysUtils, TrimAndListSearch)
{
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    const TStringList L = { "Alice", "bob" };
    EXPECT_EQ(IndexOfText(L, "BOB"), 1);
    EXPECT_EQ(IndexOfText(L, "carol"), -1);
}
