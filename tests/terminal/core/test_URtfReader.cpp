#include "URtfReader.h"

#include <gtest/gtest.h>

using namespace URtfReader;

TEST(RtfReader, ParagraphsTablesAndDestinationsAreHandled)
{
    // The font table, colour table and \* generator group add no text, and the closing \par leaves
    // no trailing newline.
    const char* Rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil SimSun;}}{\\colortbl;\\red0\\green0\\blue0;}"
                      "{\\*\\generator Writer;}\\f0 First line\\par Second\\tab tabbed\\line broken\\par}";
    EXPECT_EQ(RtfToPlainText(Rtf), QStringLiteral("First line\nSecond\ttabbed\nbroken"));
}

TEST(RtfReader, ATableRowReadsAsOneLineWithItsCellsAtTabs)
{
    // Each \cell closes a cell and the next cell starts after a tab, while \row ends the line. The
    // second row's empty first cell therefore gives "\t2", and the {\pard\page\par} group gives
    // one empty line before "tail".
    const char* Rtf = "{\\rtf1 head\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl{1.0835}\\cell{\\b (8.40)}\\cell\\row"
                      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl\\cell 2\\cell\\row\\pard"
                      "{\\pard\\page\\par}{\\pard tail\\page\\par}}";
    EXPECT_EQ(RtfToPlainText(Rtf), QStringLiteral("head\n1.0835\t(8.40)\n\t2\n\ntail"));
}

TEST(RtfReader, AParagraphMarkInAHiddenDestinationDoesNotSplitTheText)
{
    // The \par inside the footnote and the header is not a paragraph break, so "one" and "two"
    // join on one line.
    const char* Rtf = "{\\rtf1 one{\\footnote note\\par more}two{\\header top\\par}\\par next\\par}";
    EXPECT_EQ(RtfToPlainText(Rtf), QStringLiteral("onetwo\nnext"));
    // A footnote cut off before its closing brace still hides everything after it.
    EXPECT_EQ(RtfToPlainText("{\\rtf1 kept{\\footnote cut"), QStringLiteral("kept"));
}

TEST(RtfReader, CodePageBytesDecodeAsWholeCharacters)
{
    // 入市协议 in GBK, written as \'hh escapes: every pair must decode as one character.
    const char* Rtf = "{\\rtf1\\ansi\\ansicpg936 \\'c8\\'eb\\'ca\\'d0\\'d0\\'ad\\'d2\\'e9\\par}";
    EXPECT_EQ(RtfToPlainText(Rtf), QStringLiteral("入市协议"));
}

TEST(RtfReader, UnicodeEscapesSkipTheirFallback)
{
    // \u20837 is 入; its fallback "?" and the two-byte fallback after \uc2 are dropped.
    const char* Rtf = "{\\rtf1\\ansi \\u20837?A{\\uc2\\u24066\\'ca\\'d0}B\\u-3?\\par}";
    EXPECT_EQ(RtfToPlainText(Rtf), QStringLiteral("入A市B") + QChar(char16_t(65533)));
}

TEST(RtfReader, BoldRunsAndEscapingInHtml)
{
    // The \b group becomes <b>…</b>, "<" is escaped as &lt;, \{ and \} are literal braces, and the
    // paragraph is wrapped in <p>.
    const char* Rtf = "{\\rtf1 plain {\\b bold} a<b \\{x\\}\\par}";
    EXPECT_EQ(RtfToHtml(Rtf), QStringLiteral("<p>plain <b>bold</b> a&lt;b {x}</p>"));
}

TEST(RtfReader, CutOrMalformedInputNeverReadsPastTheEnd)
{
    const char* Cases[] = { "{\\rtf1 abc\\'",
                            "{\\rtf1 abc\\'c",
                            "{\\rtf1 abc\\u",
                            "{\\rtf1 abc\\bin99999 x",
                            "{\\rtf1 }}}}abc{{{",
                            "{\\rtf1 \\",
                            "{\\rtf1 \\u12345678901234567890 x" };
    for (const char* Rtf : Cases)
        EXPECT_NO_FATAL_FAILURE(RtfToHtml(Rtf)) << Rtf;
    // A cut \' escape is dropped, and the text read before it is kept.
    EXPECT_EQ(RtfToPlainText("{\\rtf1 abc\\'"), QStringLiteral("abc"));
}

TEST(RtfReader, TextThatIsNotRtfIsShownAsItStands)
{
    // Without an RTF header the text is returned as it stands, apart from line ends.
    EXPECT_EQ(RtfToPlainText("line one\r\nline two"), QStringLiteral("line one\nline two"));
}
