/*
 * Tests the process-wide code page used by ToQString, FromQString and FromUtf8. It is GBK by
 * default and can be changed by name. ToQStringWhole also reports bytes that do not form complete
 * characters. Because the setting outlives a test, each test that changes it sets GBK again at its
 * end.
 */
#include "UTextCodec.h"

#include <gtest/gtest.h>

TEST(UTextCodec, GbkBytesRoundTrip)
{
    // The byte expectations below hold only under GBK.
    ASSERT_EQ(TextCodePage(), "GBK");
    const std::string Gbk = "\xD0\xC5\xCF\xA2"; // 信息
    EXPECT_EQ(ToQString(Gbk), QString::fromUtf8("信息"));
    EXPECT_EQ(FromQString(QString::fromUtf8("询问 OK")), "\xD1\xAF\xCE\xCA OK");
    EXPECT_EQ(FromUtf8("简体中文"), "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4");
    EXPECT_EQ(ToQString(FromUtf8("市价订单")), QString::fromUtf8("市价订单"));
}

TEST(UTextCodec, CodePageIsASetting)
{
    // An unknown name returns false and leaves the current code page as it was.
    EXPECT_FALSE(SetTextCodePage("no-such-code-page"));
    EXPECT_EQ(TextCodePage(), "GBK");
    ASSERT_TRUE(SetTextCodePage("UTF-8"));
    // Under UTF-8 the bytes produced equal the UTF-8 input.
    EXPECT_EQ(FromQString(QString::fromUtf8("信息")), "信息");
    ASSERT_TRUE(SetTextCodePage("GBK"));
}

TEST(UTextCodec, WholeDecodingRefusesBytesThatAreNoCharacter)
{
    struct TCase
    {
        std::string Bytes;
        bool Whole;
        QString Decoded; // when whole
    };
    const TCase Cases[] = {
        { "", true, "" },
        { "a.txt", true, "a.txt" },
        { "\xD6\xD0\xCE\xC4", true, QString::fromUtf8("中文") },
        { "\x81\x5C", true, QString::fromUtf8("乗") }, // a trail byte that is a backslash
        { "..\x81", false, {} }, // a double-byte character cut short
        { "\xC2", false, {} },
        { "a\x81 b", false, {} }, // a lead byte without its trail byte
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Bytes);
        QString Decoded;
        // Returns whether every byte belongs to a complete character; Decoded is compared only
        // when it did.
        EXPECT_EQ(ToQStringWhole(Case.Bytes, Decoded), Case.Whole);
        if (Case.Whole) {
            EXPECT_EQ(Decoded, Case.Decoded);
        }
    }
}

TEST(UTextCodec, PlainAsciiBytesReadAsTheirCodePageHasThem)
{
    struct TCase
    {
        const char* CodePage;
        std::string Bytes;
        QString Decoded;
    };
    const TCase Cases[] = {
        { "GBK", "EURUSD 1.08500", "EURUSD 1.08500" },
        { "GBK", "SYM\xD6\xD0", QString::fromUtf8("SYM中") },
        { "ISO-2022-JP", "\x1B$B0!\x1B(B", QString::fromUtf8("亜") }, // ASCII bytes shifted into kanji
        { "IBM037", "\xC1\x40\xF1", "A 1" }, // EBCDIC: even the space is another byte
        { "IBM037", "@", " " },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.CodePage + (" " + Case.Bytes));
        ASSERT_TRUE(SetTextCodePage(Case.CodePage));
        EXPECT_EQ(ToQString(Case.Bytes), Case.Decoded);
        // Encoding the decoded text and decoding it again gives the same text in each code page.
        EXPECT_EQ(ToQString(FromQString(Case.Decoded)), Case.Decoded);
    }
    // Restores the default for the other tests.
    ASSERT_TRUE(SetTextCodePage("GBK"));
}
