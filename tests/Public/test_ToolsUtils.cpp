/*
 * Pins the behaviour of the tool helpers with Google Test: path and split functions, lot and
 * amount formatting, rounding, whole cents, date and zone conversion, the password digest, field
 * checks, ini reading and the process finder. Most cases are tables run through a loop whose
 * message names the failing input. Several tests share process-wide state: the program folder set
 * by SetAppDir, the TZ variable and the one QApplication. Each test that changes the folder or TZ
 * sets it back at its end, so later tests see the program's own folder and zone. The process tests
 * make the application first, because the helpers' waits pump its events.
 */
#include "IniFile.h"
#include "TestApp.h"
#include "ToolsUtils.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

// Byte strings with high bytes check that lead and trail bytes of a double-byte character pass
// through the path helpers untouched.
TEST(ToolsUtils, Paths)
{
    struct TCase
    {
        std::string In, Normalized, Excluded;
    };
    const TCase Cases[] = {
        { "", "", "" },
        { "/opt/t/", "/opt/t/", "/opt/t" },
        { "a\\b\\c", "a/b/c", "a\\b\\c" },
        { "///x", "//x", "///x" }, // one pass: three become two
        { "//srv/share", "/srv/share", "//srv/share" },
        { "a//b\\\\c", "a/b/c", "a//b\\\\c" },
        { "\xD6\xD0/", "\xD6\xD0/", "\xD6\xD0" },
        // The second byte of a double-byte character that equals a backslash stays as it is.
        { "a\\\xB1\x5C.dat", "a/\xB1\x5C.dat", "a\\\xB1\x5C.dat" },
    };
    // NormalizePath turns each backslash into a slash and folds doubled separators in a single
    // pass; ExcludeBackslash drops one trailing slash and leaves backslashes as they are.
    for (const TCase& C : Cases) {
        EXPECT_EQ(NormalizePath(C.In), C.Normalized) << C.In;
        EXPECT_EQ(ExcludeBackslash(C.In), C.Excluded) << C.In;
    }
    // JoinPath puts exactly one slash between parts: a trailing backslash or slash on one part and
    // a leading slash on the next are merged, so a later part never restarts at the root.
    EXPECT_EQ(JoinPath({ "/opt/T", "user.cfg" }), "/opt/T/user.cfg");
    EXPECT_EQ(JoinPath({ "/opt/T/", "sub\\", "x.wav" }), "/opt/T/sub/x.wav");
    EXPECT_EQ(JoinPath({ "/opt/T", "/fengxian.wav" }), "/opt/T/fengxian.wav");
    // The explicit length keeps the embedded NUL and the bytes after it, which TrimAtNul must cut
    // off.
    std::string S("abc\0def", 7);
    TrimAtNul(S);
    EXPECT_EQ(S, "abc");
}

TEST(ToolsUtils, ProgramFolder)
{
    const std::string Exe = GetExeFileName();
    ASSERT_FALSE(Exe.empty());
    // A trailing slash is dropped from the folder that is set.
    SetAppDir("/tmp/prog/");
    EXPECT_EQ(GetAppDir(), "/tmp/prog");
    // An empty folder goes back to the executable's own folder, taken from its path up to the last
    // slash.
    SetAppDir("");
    EXPECT_EQ(GetAppDir(), Exe.substr(0, Exe.rfind('/')));
}

TEST(ToolsUtils, SplitHeads)
{
    struct TCase
    {
        // Head and Rest are SplitHeadStr's results; both come back trimmed.
        std::string Text, Delim, Head, Rest;
        // SplitHead's answer where it differs: it never moves the rest into an empty head.
        const char* CharHead = nullptr;
        const char* CharRest = nullptr;
    };
    const TCase Cases[] = {
        { " a , b , c ", ",", "a", "b , c" },
        { "  whole  ", ",", "whole", "" },
        { "=abc", "=", "abc", "", "", "abc" },
        { " , 1, 2", ",", "1, 2", "", "", "1, 2" },
        { "N:= INPUT(1,2)", ":=", "N", "INPUT(1,2)" },
        { "ABC", ":=", "ABC", "" }, // an absent two-byte delimiter loses nothing
        { "\xD0\x3D=x", "=", "\xD0\x3D", "x" },
    };
    // Without the delimiter, the whole trimmed text becomes the head and the rest is empty; with
    // it at the very start, SplitHeadStr moves the rest into the empty head, as in "=abc".
    for (const TCase& C : Cases) {
        std::string Text = C.Text, Head;
        SplitHeadStr(Text, C.Delim, Head);
        EXPECT_EQ(Head, C.Head) << C.Text;
        EXPECT_EQ(Text, C.Rest) << C.Text;
        // SplitHead takes one char, so only the one-byte delimiters are run through it too.
        if (C.Delim.size() == 1) {
            std::string Text1 = C.Text, Head1;
            SplitHead(Text1, C.Delim[0], Head1);
            EXPECT_EQ(Head1, C.CharHead ? C.CharHead : C.Head) << C.Text;
            EXPECT_EQ(Text1, C.CharRest ? C.CharRest : C.Rest) << C.Text;
        }
    }
    // ExtractBetween trims the value between the first opening and the next closing tag and leaves
    // the trimmed text after the closing tag.
    std::string Text = "prefix (1, 2 ,3) tail", Value;
    ExtractBetween(Text, "(", ")", Value);
    EXPECT_EQ(Value, "1, 2 ,3");
    EXPECT_EQ(Text, "tail");
    Text = "TECHGROUP:= Trend ; more";
    ExtractBetween(Text, ":=", ";", Value);
    EXPECT_EQ(Value, "Trend");
    EXPECT_EQ(Text, "more");
    // With no opening tag the value is emptied and the text is left whole.
    Text = "no tags";
    ExtractBetween(Text, ":=", ";", Value);
    EXPECT_EQ(Value, "");
    EXPECT_EQ(Text, "no tags");
}

TEST(ToolsUtils, SplitString)
{
    struct TCase
    {
        std::string Text, Delim;
        bool KeepEmpty;
        TStringList Parts;
    };
    const TCase Cases[] = {
        { "a;;b;", ";", false, { "a", "b" } },
        { "a;;b;", ";", true, { "a", "", "b" } },
        { ";a", ";", true, { "", "a" } },
        { "", ";", true, {} },
        { "a, b,,c", ",,", false, { "a, b", "c" } },
        { " x ", ";", false, { " x " } },
        { "abc", "", false, { "abc" } },
        { "\xD0;;x", ";", false, { "\xD0;", "x" } }, // the first ";" is a trail byte
    };
    // The list starts with a stale item to show that SplitString clears it before it fills it.
    for (const TCase& C : Cases) {
        TStringList List = { "stale" };
        // A trailing delimiter adds no empty item even with KeepEmpty, while an empty delimiter
        // gives the whole text as one item and empty text gives none.
        SplitString(C.Text, C.Delim, List, C.KeepEmpty);
        EXPECT_EQ(List, C.Parts) << C.Text;
    }
}

TEST(ToolsUtils, LotLists)
{
    TStringList L;
    // The limit stops the list at the first value above it: 5 exceeds 4, so the 3 after it is
    // dropped too; a limit of 0 keeps every value.
    FillIntStrings({ 1, 2, 5, 3 }, L, 4);
    EXPECT_EQ(L, (TStringList { "1", "2" }));
    FillIntStrings({ 1, 2, 5, 3 }, L, 0);
    EXPECT_EQ(L, (TStringList { "1", "2", "5", "3" }));
    // The limit 8 is not among the items, so it heads the list and 10 is dropped; in the next call
    // the limit 5 is already there and is not added again.
    FillIntStringsFromText("1;2;5;10", ";", L, 8, false);
    EXPECT_EQ(L, (TStringList { "8", "1", "2", "5" }));
    FillIntStringsFromText("1;2;5;10", ";", L, 5, false);
    EXPECT_EQ(L, (TStringList { "1", "2", "5" }));
    // With the last argument true the items are kept as text, empty and non-numeric ones included;
    // with it false the "x" is converted and throws.
    FillIntStringsFromText("1;;x", ";", L, 0, true);
    EXPECT_EQ(L, (TStringList { "1", "", "x" }));
    EXPECT_THROW(FillIntStringsFromText("1;x", ";", L, 5, false), EConvertError);

    // Each count is multiplied by the factor and printed with the factor's decimals: 100000 units
    // at 0.01 give "1000.00".
    FillLotStrings({ 1, 5, 10, 100, 1000, 100000 }, L, 0.01, 0);
    // Every item reads back as the value it was written from, with the factor's decimals and no grouping.
    EXPECT_EQ(L, (TStringList { "0.01", "0.05", "0.10", "1.00", "10.00", "1000.00" }));
    // Whatever the decimals of each item, every item must parse back as a number.
    FillLotStringsFromText("0;1;90", ";", L, 0.1, 0, false);
    EXPECT_EQ(L, (TStringList { "0.00", "0.1", "9.0" }));
    for (const std::string& Item : L)
        EXPECT_NO_THROW(StrToFloat(Item)) << Item;
    // At a factor of 0.01, 15 units are 0.15 lots, not 0.2.
    FillLotStrings({ 1, 15, 250 }, L, 0.01, 0);
    EXPECT_EQ(L, (TStringList { "0.01", "0.15", "2.50" }));
    // LotFactorDecimals follows the factor down to five decimals, while DecimalsOfUnit below stops
    // at four.
    EXPECT_EQ(LotFactorDecimals(0.1), 1);
    EXPECT_EQ(LotFactorDecimals(1), 0);
    EXPECT_EQ(LotFactorDecimals(0.00001), 5);

    // An exact match gives its index; no match in a non-empty list gives 0, not -1, and only an
    // empty list gives -1.
    EXPECT_EQ(IndexOfFloatStr({ "0.1", "0.5", "1.0" }, 0.5), 1);
    EXPECT_EQ(IndexOfFloatStr({ "0.1", "0.5" }, 0.3), 0);
    EXPECT_EQ(IndexOfFloatStr({}, 0.3), -1);
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet it matches "0.3": the comparison allows for
    // that error.
    EXPECT_EQ(IndexOfFloatStr({ "0.3" }, 0.1 + 0.2), 0);
    // 7 x 0.1 is 0.7000000000000001, 6 x 0.1 is 0.6000000000000001.
    EXPECT_EQ(IndexOfFloatStr({ "0.1", "0.6", "0.7" }, 7 * 0.1), 2);
    EXPECT_EQ(IndexOfFloatStr({ "0.1", "0.6", "0.7" }, 6 * 0.1), 1);
    // An item that is not a number throws rather than being skipped.
    EXPECT_THROW(IndexOfFloatStr({ "a" }, 1), EConvertError);
}

TEST(ToolsUtils, Amounts)
{
    struct TCase
    {
        int Decimals;
        bool Blank;
        std::string Prefix;
        double Value;
        std::string Grouped, Plain;
    };
    const TCase Cases[] = {
        { 2, true, "", 0, "", "" },
        { 2, false, "", 0, "0.00", "0.00" },
        { 2, false, "$", 1234.5, "$1,234.50", "$1234.50" },
        { 0, false, "", 1234567.5, "1,234,568", "1234568" },
        { 9, false, "", 1.123456789, "1.1234568", "1.1234568" },
        { 2, false, "", 2.675, "2.68", "2.68" },
        { 2, false, "", -2.675, "-2.68", "-2.68" },
        { 2, false, "", 1.005, "1.01", "1.01" },
        { 1, false, "", 0.25, "0.3", "0.3" },
        { 2, false, "", -0.001, "0.00", "0.00" },
        { 3, false, "", 999999.9999, "1,000,000.000", "1000000.000" },
        { 0, false, "", 0.4, "0", "0" },
        { 4, false, "", 1e-5, "0.0000", "0.0000" },
        { 2, false, "", 123456789012.345, "123,456,789,012.35", "123456789012.35" },
        { -1, false, "", 2.5, "3", "3" },
        { 2, false, "", 9.996, "10.00", "10.00" },
        { 2, false, "", -999.999, "-1,000.00", "-1000.00" },
        { 5, false, "", 0.0000049, "0.00000", "0.00000" },
        { 5, false, "", -0.0000051, "-0.00001", "-0.00001" },
    };
    // Halves round away from zero on the decimal figure: 1.005 shows as 1.01 and -2.675 as -2.68;
    // nine decimals come out as seven, -1 as none, and a negative that rounds to zero shows
    // without its sign.
    for (const TCase& C : Cases) {
        EXPECT_EQ(FormatAmount(C.Decimals, C.Blank, C.Prefix, C.Value), C.Grouped) << C.Value;
        EXPECT_EQ(FormatAmountPlain(C.Decimals, C.Blank, C.Prefix, C.Value), C.Plain) << C.Value;
    }
}

TEST(ToolsUtils, Rounding)
{
    // RoundHalfAway takes a half away from zero; RoundPrice below takes it to the even digit.
    EXPECT_DOUBLE_EQ(RoundHalfAway(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(RoundHalfAway(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(RoundHalfAway(1.2345, 3), 1.235);
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4; 1.23451 lies above the half and
    // rounds up.
    EXPECT_DOUBLE_EQ(RoundPrice(2.5, 0), 2);
    EXPECT_DOUBLE_EQ(RoundPrice(3.5, 0), 4);
    EXPECT_DOUBLE_EQ(RoundPrice(1.2345, 3), 1.234);
    EXPECT_DOUBLE_EQ(RoundPrice(1.2355, 3), 1.236);
    EXPECT_DOUBLE_EQ(RoundPrice(1.23451, 3), 1.235);
    EXPECT_DOUBLE_EQ(RoundPrice(-1.2345, 3), -1.234);
    EXPECT_DOUBLE_EQ(RoundPrice(0.00005, 4), 0);
    // 99.995 counts as a tie between 99.99 and 100.00, and the even neighbour is 100.00.
    EXPECT_DOUBLE_EQ(RoundPrice(99.995, 2), 100);
    // NaN passes through instead of turning into a number.
    EXPECT_TRUE(std::isnan(RoundPrice(NAN, 2)));
}

// A rounded value is exactly the double that its decimal text reads as, and a value that rounds to zero is
// a plain zero: prices and amounts compare equal to the figures shown.
TEST(ToolsUtils, RoundingGivesTheDoubleOfTheRoundedDecimal)
{
    EXPECT_EQ(RoundPrice(1.085123, 4), 1.0851);
    EXPECT_EQ(RoundPrice(151.2149, 3), 151.215);
    EXPECT_EQ(RoundHalfAway(-1234.5678, 2), -1234.57);
    // A negative value that rounds to zero comes back as plain zero, with its sign bit clear.
    EXPECT_FALSE(std::signbit(RoundPrice(-0.00004, 4)));
    EXPECT_FALSE(std::signbit(RoundHalfAway(-0.4, 0)));
    for (const double Zero : { 0.0, -0.0 })
        for (const int Digits : { 0, 2, 7 }) {
            EXPECT_EQ(RoundHalfAway(Zero, Digits), 0) << Digits;
            EXPECT_FALSE(std::signbit(RoundHalfAway(Zero, Digits))) << Digits;
            EXPECT_FALSE(std::signbit(RoundPrice(Zero, Digits))) << Digits;
        }
    // A seeded linear sequence makes the 5000 draws the same on every run: 0 to 7 digits and
    // magnitudes from 1e-4 to 1e7, mostly positive.
    std::uint64_t Seed = 7;
    for (int I = 0; I < 5000; ++I) {
        Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const int Digits = static_cast<int>(Seed >> 60) % 8;
        const double Magnitude = std::pow(10.0, static_cast<int>((Seed >> 40) % 12) - 4);
        const double Value = (static_cast<double>(Seed >> 11) / 9007199254740992.0 - 0.3) * Magnitude;
        // Rounding works on the 15 significant digits: a tie there is where the two rules differ (pinned above).
        char Sci[32];
        // Mantissa holds the 15 significant digits, and Keep is the index of the first digit that
        // rounding drops.
        std::snprintf(Sci, sizeof Sci, "%.14e", std::fabs(Value));
        const std::string Mantissa = std::string(1, Sci[0]) + std::string(Sci + 2, 14);
        const int Keep = std::atoi(std::strchr(Sci, 'e') + 1) + 1 + Digits;
        // A case is skipped when the dropped digits are exactly a 5 and zeros: for 123.45 at one
        // digit, Keep is 4 and Mantissa[4] is '5', where the two rules disagree.
        if (Keep >= 0 && Keep < 15 && Mantissa[size_t(Keep)] == '5'
            && Mantissa.find_first_not_of('0', size_t(Keep) + 1) == std::string::npos)
            continue;
        // Both functions must give exactly the double that the formatted text reads as.
        const double Read = std::strtod(FormatAmountPlain(Digits, false, "", Value).c_str(), nullptr);
        EXPECT_EQ(RoundPrice(Value, Digits), Read) << Value << " " << Digits;
        EXPECT_EQ(RoundHalfAway(Value, Digits), Read) << Value << " " << Digits;
    }
}

// An amount in cents is the amount FormatAmount shows; its sums stay exact integers, held at int64's bounds.
TEST(ToolsUtils, AmountsInWholeCents)
{
    const std::pair<double, int64_t> Cases[] = {
        { 0, 0 },
        { 2.675, 268 },
        { -2.675, -268 },
        { 1.005, 101 },
        { -0.004, 0 },
        { 9675106043196.36, 967510604319636 },
        { 9999999999999.99, 999999999999999 },
        { 123456789012345.675, 12345678901234600 }, // beyond 10^13 the 15-digit form decides, as it is shown
        { NAN, 0 },
        { INFINITY, INT64_MAX },
        { -INFINITY, -INT64_MAX },
        { 1e300, INT64_MAX },
        { -1e300, -INT64_MAX },
    };
    // Of rounds half away from zero to cents; NaN gives 0, and infinities or amounts past the
    // range clamp to plus or minus INT64_MAX, never INT64_MIN.
    for (const auto& [Amount, Count] : Cases)
        EXPECT_EQ(TCents::Of(Amount).Count(), Count) << Amount;
    // The drift of doubles: 9,675,106,043,196.36 and six times 12,344,749,837.45 is ...221.06, in doubles ...221.05.
    TCents Used = TCents::Of(9675106043196.36);
    // Summing in cents keeps the result exact, where six additions of doubles drift by a cent.
    for (int I = 0; I < 6; ++I)
        Used += TCents::Of(12344749837.45);
    EXPECT_EQ(Used.Count(), 974917454222106);
    EXPECT_EQ(FormatAmount(2, false, "", Used.Amount()), "9,749,174,542,221.06");
    EXPECT_EQ((TCents::Of(0.1) - TCents::Of(0.3)).Amount(), -0.2);
    // Sums and differences saturate at the same bounds instead of wrapping.
    EXPECT_EQ((TCents::Of(1e300) + TCents::Of(1e300)).Count(), INT64_MAX);
    EXPECT_EQ((TCents::Of(-1e300) - TCents::Of(1e300)).Count(), -INT64_MAX);
    EXPECT_EQ((TCents::Of(-1e300) - TCents::Of(0.01)).Count(), -INT64_MAX);
}

TEST(ToolsUtils, DecimalsOfUnit)
{
    const std::pair<double, int> Cases[]
        = { { 1, 0 }, { 5, 0 }, { 0.1, 1 }, { 0.01, 2 }, { 0.001, 3 }, { 0.0001, 4 }, { 0.00001, 4 }, { 0.5, 1 } };
    // Units of 1 or above, such as 5, need no decimals; smaller units use the decimals of their
    // step, capped at four.
    for (const auto& [Unit, Decimals] : Cases)
        EXPECT_EQ(DecimalsOfUnit(Unit), Decimals) << Unit;
}

TEST(ToolsUtils, DateFormats)
{
    const TDateTime T = EncodeDateTime(2024, 3, 5, 14, 7, 9);
    // The separator replaces the one between the date's parts in the format, whatever the format
    // wrote there.
    EXPECT_EQ(FormatDateTimeSep("yyyy.mm.dd hh:nn", '.', T), "2024.03.05 14:07");
    EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd hh:nn:ss", '-', T), "2024-03-05 14:07:09");
    EXPECT_EQ(FormatDateTimeSep("yyyy/mm/dd", '-', T), "2024-03-05");
    EXPECT_EQ(FormatDateTimeSep("dd/mm/yyyy [x]", '.', T), "05.03.2024 [x]");
    // A value under one day is printed as a time alone, the format aside; a negative fraction such
    // as -0.25 gives its six hours.
    EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd", '-', 0.5), "12:00:00");
    // Zero, NaN and values outside the calendar print nothing.
    EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd", '-', 0), "");
    EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd", '-', NAN), "");
    EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd", '-', 1e300), "");
    EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd", '-', -INFINITY), "");
    EXPECT_EQ(FormatDateTimeSep("yyyy", '-', -0.25), "06:00:00");
    EXPECT_EQ(FormatDateTimeSepShort("yyyy-mm-dd", '-', 0.75), "18:00");
    EXPECT_EQ(FormatDateTimeSepShort("yyyy-mm-dd hh:nn", '-', T), "2024-03-05 14:07");
    EXPECT_EQ(FormatUnixTime(0, "yyyy-mm-dd hh:nn:ss", '-'), "1970-01-01 00:00:00");
    EXPECT_EQ(FormatUnixTime(1709647629, "yyyy-mm-dd hh:nn:ss", '-'), "2024-03-05 14:07:09");
    EXPECT_EQ(DateTimeToUnix(T), 1709647629);
    // 23:59:59.9996 rounds to the next day's midnight, never to 24:00.
    EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd hh:nn:ss", '-', EncodeDateTime(2024, 2, 28) + 0.9999999999),
              "2024-02-29 00:00:00");
    // Going from zone +8 to zone 0 takes eight hours off, crossing back into the previous day.
    EXPECT_EQ(ConvertTimeZone(8, 0, EncodeDateTime(2024, 1, 1, 6)), EncodeDateTime(2023, 12, 31, 22));
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
}

TEST(ToolsUtils, TimeZones)
{
    // TZ is saved so it can be put back after the test, since every later time function reads it.
    const char* Saved = std::getenv("TZ");
    const std::string Old = Saved ? Saved : "";
    // POSIX TZ writes the offset with the opposite sign; the result is whole hours east of UTC,
    // with the half hour cut off, and the rule with summer time still reads -5.
    const std::pair<const char*, int> Cases[]
        = { { "IST-5:30", 5 }, { "NST3:30", -3 }, { "UTC0", 0 }, { "CST-8", 8 }, { "EST5EDT,M3.2.0,M11.1.0", -5 } };
    for (const auto& [Tz, Hours] : Cases) {
        setenv("TZ", Tz, 1);
        tzset();
        EXPECT_EQ(GetLocalTimeZone(), Hours) << Tz;
    }
    setenv("TZ", "IST-5:30", 1);
    tzset();
    // NowUnix adds the full local offset, half hour included.
    const int32_t Delta = NowUnix() - static_cast<int32_t>(std::time(nullptr));
    EXPECT_EQ(Delta, 5 * 3600 + 1800);
    if (Saved)
        setenv("TZ", Old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ToolsUtils, PasswordDigest)
{
    // RFC 1321 test suite.
    const std::pair<const char*, const char*> Vectors[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& [Text, Hex] : Vectors)
        EXPECT_EQ(MD5Hex(Text), Hex) << Text;
    // MD5("ABC") = 902fbdd2b1df0c4f70b4a5d23525e932: the text is trimmed and upper-cased first.
    EXPECT_EQ(MD5Hex16(" abc\t\r\n"), "90dcf1446edca2eb");
    // The empty password still gives sixteen characters, the first half of the empty text's full
    // digest.
    EXPECT_EQ(GetPasswordHash("AbC"), "90dcf1446edca2eb");
    EXPECT_EQ(GetPasswordHash("").size(), 16u);
    EXPECT_EQ(MD5Hex16(""), "d41d8cd98f00b204");
}

TEST(ToolsUtils, RegistrationChecks)
{
    // Eighteen characters with a final X in either case pass; another final letter, letters before
    // it or a shorter number do not.
    EXPECT_TRUE(IsValidIdCardNo("11010519491231002X"));
    EXPECT_TRUE(IsValidIdCardNo("11010519491231002x"));
    EXPECT_FALSE(IsValidIdCardNo("11010519491231002Y"));
    EXPECT_FALSE(IsValidIdCardNo("1101051949123100zz"));
    EXPECT_FALSE(IsValidIdCardNo("1101051949123100"));
    // A phone number needs more than five characters, may hold a dash and may hold no letter.
    EXPECT_TRUE(IsValidPhone("123-456"));
    EXPECT_FALSE(IsValidPhone("12345"));
    EXPECT_FALSE(IsValidPhone("1234567a"));
    EXPECT_TRUE(IsAlnumChar('x'));
    EXPECT_FALSE(IsAlnumChar('z'));
    EXPECT_FALSE(IsAlnumChar('Z'));
    EXPECT_TRUE(IsPhoneChar('-'));
    EXPECT_FALSE(IsPhoneChar('+'));
}

TEST(ToolsUtils, SettingsAndVersion)
{
    QTemporaryDir Dir;
    const std::string Ini = Dir.filePath("CntConfig.ini").toStdString();
    // A missing ini file returns the default that was passed.
    EXPECT_TRUE(IniReadBool(Ini, "Client", "Debug", true));
    TIniFile(Ini).WriteBool("Client", "Debug", true);
    // Section and key are found whatever their case.
    EXPECT_TRUE(IniReadBool(Ini, "client", "debug", false));
    // The outputs start at 9 so the sum of zero proves every one was written for a file with no
    // version.
    int Major = 9, Minor = 9, Release = 9, Build = 9;
    EXPECT_EQ(GetFileVersionStr(GetExeFileName(), Major, Minor, Release, Build), "");
    EXPECT_EQ(Major + Minor + Release + Build, 0);
}

TEST(ToolsUtils, Processes)
{
    // A copy of sleep in the program folder stands in for the updater.
    TestSupport::TestApp();
    QTemporaryDir Dir;
    const std::string Exe = Dir.filePath("zubtum").toStdString();
    std::filesystem::copy_file("/bin/sleep", Exe);
    SetAppDir(Dir.path().toStdString());
    // Before the copy runs, no process from the folder matches.
    EXPECT_EQ(FindProcessByName("zubtum"), 0);

    QProcess Child;
    Child.start(QString::fromStdString(Exe), { "30" });
    ASSERT_TRUE(Child.waitForStarted(5000));
    const int Pid = static_cast<int>(Child.processId());
    // The name is matched whatever its case, and only processes whose program lies in the program
    // folder are seen.
    EXPECT_EQ(FindProcessByName("ZUBTUM"), Pid);
    EXPECT_EQ(GetProcessExeName(Pid, false), "zubtum");
    // With the second argument true, the full path comes back in its canonical form.
    EXPECT_EQ(GetProcessExeName(Pid, true), std::filesystem::weakly_canonical(Exe).string());
    // A process whose program is outside the folder is never touched.
    EXPECT_EQ(GetProcessExeName(1, false), "");
    // Other sleep processes run programs outside the folder, so they never match.
    EXPECT_EQ(FindProcessByName("sleep"), 0);

    // The kill waits up to 2000 ms for the process to end.
    KillProcessByName("zubtum", 2000);
    // The wait pumps events, so Qt may have seen the end already.
    EXPECT_TRUE(Child.state() == QProcess::NotRunning || Child.waitForFinished(2000));
    EXPECT_EQ(FindProcessByName("zubtum"), 0);
    // The folder goes back to the executable's own for the tests that follow.
    SetAppDir("");
}

TEST(ToolsUtils, TerminateKillsAProcessThatIgnoresTheRequest)
{
    TestSupport::TestApp();
    QTemporaryDir Dir;
    const std::string Exe = Dir.filePath("stubborn").toStdString();
    std::filesystem::copy_file("/bin/sh", Exe);
    SetAppDir(Dir.path().toStdString());
    QProcess Child;
    // The shell ignores the terminate signal and loops until it is killed.
    Child.start(QString::fromStdString(Exe), { "-c", "trap '' TERM; while :; do sleep 0.05; done" });
    ASSERT_TRUE(Child.waitForStarted(5000));
    const int Pid = static_cast<int>(Child.processId());
    // After 200 ms without an exit the process is killed, which QProcess reports as a crash exit.
    TerminateProcessWait(Pid, 200);
    EXPECT_TRUE(Child.state() == QProcess::NotRunning || Child.waitForFinished(2000));
    EXPECT_EQ(Child.exitStatus(), QProcess::CrashExit);
    SetAppDir("");
}
