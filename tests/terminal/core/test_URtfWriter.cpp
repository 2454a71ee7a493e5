// The RTF writer: its bytes written by hand, the escapes of every kind of character, and what our reader reads.

#include "URtfReader.h"
#include "URtfWriter.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(RtfWriter, ParagraphsAndATableRowAsTheirBytes)
{
    TRtfWriter Writer("GBK", "Sans", "", 11906, 16838, 647);
    Writer.Paragraph("Title", true, 8);
    Writer.Row({ { "1", 1000, false }, { "x", 2000, true } }, 10.5, true, false);
    Writer.Row({ { "2", 1000, false }, { "", 2000, false } }, 10.5, false, true);
    Writer.PageBreak();
    Writer.Paragraph("end", false, 8);
    const std::string Expected
        = "{\\rtf1\\ansi\\ansicpg936\\deff0\n"
          "{\\fonttbl{\\f0\\fnil\\fcharset134 Sans;}}\n"
          "{\\colortbl;\\red224\\green224\\blue224;}\n"
          "\\paperw11906\\paperh16838\\margl647\\margr647\\margt647\\margb647\n"
          "{\\pard\\plain\\f0\\fs16\\b Title\\par}\n"
          "\\trowd\\trgaph40\\trleft0\\clcbpat1\\cellx1000\\clcbpat1\\cellx2000\n"
          "\\pard\\intbl{\\plain\\f0\\fs21 1}\\cell{\\plain\\f0\\fs21\\b x}\\cell\\row\n"
          "\\trowd\\trgaph40\\trleft0"
          "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs"
          "\\brdrw10\\cellx1000"
          "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs"
          "\\brdrw10\\cellx2000\n"
          "\\pard\\intbl{\\plain\\f0\\fs21 2}\\cell{\\plain\\f0\\fs21 }\\cell\\row\n"
          "\\pard\n"
          "{\\pard\\plain\\fs2\\page\\par}\n"
          "{\\pard\\plain\\f0\\fs16 end\\par}\n"
          "}\n";
    EXPECT_EQ(Writer.Finish(), Expected);
}

// A cell's right edge only grows, one twip at the least, and stays a number the format holds: a row asked to
// end at the largest int still gives every cell an edge of its own.
TEST(RtfWriter, CellEdgesGrowAndStayWithinTheFormatsNumbers)
{
    const struct
    {
        std::vector<int> Rights;
        std::string Edges;
    } Cases[] = {
        { { INT_MAX, INT_MAX }, "\\cellx2147483646\\cellx2147483647" },
        { { 1000, INT_MAX, 5 }, "\\cellx1000\\cellx2147483646\\cellx2147483647" },
    };
    for (const auto& C : Cases) {
        TRtfWriter Writer("GBK", "Sans", "", 11906, 16838, 647);
        std::vector<TRtfCell> Cells;
        for (int Right : C.Rights)
            Cells.push_back({ "x", Right });
        Writer.Row(Cells, 10, false, false);
        const std::string Rtf = Writer.Finish();
        const std::string Row = "\\trowd\\trgaph40\\trleft0" + C.Edges + "\n";
        EXPECT_NE(Rtf.find(Row), std::string::npos) << C.Edges << "\n" << Rtf;
    }
}

TEST(RtfWriter, EveryCharacterIsEscapedSoThatItReadsBack)
{
    const TRtfWriter Writer("GBK", "Sans", "", 11906, 16838, 567);
    struct TCase
    {
        QString Text;
        std::string Rtf;
    };
    const TCase Cases[] = {
        { "a{b}\\c", "a\\{b\\}\\\\c" },
        { "tab\there\nnext", "tab\\tab here\\line next" },
        { "bell\x07", "bell" },
        // 账 (U+8D26) is D5 CB in GBK: the escape's number is signed 16-bit.
        { QString::fromUtf8("账户"), "{\\uc2\\u-29402\\'d5\\'cb}{\\uc2\\u25143\\'bb\\'a7}" },
        // Thai is not in GBK; a character beyond the BMP is two escapes.
        { QString::fromUtf8("ก"), "{\\uc1\\u3585?}" },
        { QString::fromUtf8("😀"), "{\\uc1\\u-10179?}{\\uc1\\u-8704?}" },
        { QString::fromUtf8("é"), "{\\uc2\\u233\\'a8\\'a6}" },
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Writer.Escape(C.Text), C.Rtf) << C.Text.toStdString();

    TRtfWriter Document("GBK", QString::fromUtf8("文泉驿"), "", 11906, 16838, 567);
    const QString Text = QString::fromUtf8("账户 {8001234} \\ 卖 1,234.50 ก😀");
    Document.Paragraph(Text, false, 8);
    Document.Row({ { QString::fromUtf8("期初余额"), 1000 }, { "(8.40)", 2000 } }, 8, false, true);
    EXPECT_EQ(URtfReader::RtfToPlainText(Document.Finish()),
              QString::fromUtf8("账户 {8001234} \\ 卖 1,234.50 ") + QChar(0x0E01) + QString::fromUtf8("😀")
                  + QString::fromUtf8("\n期初余额\t(8.40)"));
}

// Readers take a font's name from the font table only as its bytes: a family beyond ASCII is its code-page bytes
// there (a byte that is one of RTF's own escaped), with its ASCII name as the alternative.
TEST(RtfWriter, AFamilyBeyondAsciiIsItsCodePageBytesWithItsAsciiNameBeside)
{
    const struct
    {
        const char* Family;
        const char* Alt;
        const char* Name;
    } Cases[] = {
        { "文泉驿正黑", "WenQuanYi Zen Hei", "\xce\xc4\xc8\xaa\xe6\xe4\xd5\xfd\xba\xda{\\*\\falt WenQuanYi Zen Hei}" },
        { "文泉驿正黑", "", "\xce\xc4\xc8\xaa\xe6\xe4\xd5\xfd\xba\xda" },
        { "乗", "", "\x81\\'5c" }, // 81 5C in GBK: its second byte is "\\"
        { "กข", "Thai Sans", "Thai Sans" }, // not in GBK: the ASCII name alone
        { "Sans", "Other", "Sans" },
    };
    for (const auto& C : Cases) {
        TRtfWriter Writer("GBK", QString::fromUtf8(C.Family), QString::fromUtf8(C.Alt), 100, 100, 10);
        const std::string Rtf = Writer.Finish();
        EXPECT_NE(Rtf.find(std::string("{\\fonttbl{\\f0\\fnil\\fcharset134 ") + C.Name + ";}}\n"), std::string::npos)
            << C.Family << " " << Rtf;
    }
}

TEST(RtfWriter, AnotherCodePageHasItsNumberAndAnUnknownOneFallsBackToWesternBytes)
{
    TRtfWriter Big5("Big5", "Sans", "", 100, 100, 10);
    EXPECT_TRUE(Big5.Finish().starts_with("{\\rtf1\\ansi\\ansicpg950\\deff0\n{\\fonttbl{\\f0\\fnil\\fcharset136 "));
    TRtfWriter Other("KOI8-R", "Sans", "", 100, 100, 10);
    EXPECT_EQ(Other.Escape(QString::fromUtf8("é")), "{\\uc1\\u233\\'e9}");
    EXPECT_TRUE(Other.Finish().starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0\n"));
}

} // namespace
