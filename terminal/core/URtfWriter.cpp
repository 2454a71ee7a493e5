#include "URtfWriter.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

struct TCodePage
{
    const char* Name;
    int Number; // \ansicpg
    int Charset; // \fcharset of the font
    const char* Encoder;
};

// The code pages whose bytes stand behind the Unicode escapes; any other name falls back to Western bytes.
constexpr TCodePage CodePages[] = {
    { "GBK", 936, 134, "GBK" },
    { "GB2312", 936, 134, "GBK" },
    { "CP936", 936, 134, "GBK" },
    { "GB18030", 936, 134, "GBK" },
    { "Big5", 950, 136, "Big5" },
    { "CP950", 950, 136, "Big5" },
    { "windows-1252", 1252, 0, "windows-1252" },
};

const TCodePage& FindCodePage(const std::string& Name)
{
    for (const TCodePage& C : CodePages)
        if (QString::fromStdString(Name).compare(QLatin1String(C.Name), Qt::CaseInsensitive) == 0)
            return C;
    return CodePages[std::size(CodePages) - 1];
}

std::string Hex(unsigned char Byte)
{
    char Buf[5];
    std::snprintf(Buf, sizeof Buf, "\\'%02x", Byte);
    return Buf;
}

} // namespace

TRtfWriter::TRtfWriter(const std::string& CodePage, const QString& FontFamily, const QString& AltFamily, int PaperWidth,
                       int PaperHeight, int Margin)
{
    const TCodePage& C = FindCodePage(CodePage);
    FEncoder = C.Encoder;
    FOut = "{\\rtf1\\ansi\\ansicpg" + std::to_string(C.Number) + "\\deff0\n{\\fonttbl{\\f0\\fnil\\fcharset"
        + std::to_string(C.Charset) + " " + FontName(FontFamily, AltFamily)
        + ";}}\n{\\colortbl;\\red224\\green224\\blue224;}\n" + "\\paperw" + std::to_string(PaperWidth) + "\\paperh"
        + std::to_string(PaperHeight) + "\\margl" + std::to_string(Margin) + "\\margr" + std::to_string(Margin)
        + "\\margt" + std::to_string(Margin) + "\\margb" + std::to_string(Margin) + "\n";
}

std::string TRtfWriter::FontName(const QString& Family, const QString& AltFamily) const
{
    if (std::all_of(Family.begin(), Family.end(), [](QChar C) { return C.unicode() < 0x80; }))
        return Escape(Family);
    const QByteArray Bytes = QStringEncoder(FEncoder.c_str()).encode(Family);
    if (QString(QStringDecoder(FEncoder.c_str()).decode(Bytes)) != Family && !AltFamily.isEmpty())
        return Escape(AltFamily); // the code page cannot write the family
    std::string Name;
    for (const char B : Bytes)
        // A second byte of a double-byte character may be one of RTF's own.
        Name += B == '\\' || B == '{' || B == '}' ? Hex(static_cast<unsigned char>(B)) : std::string(1, B);
    if (!AltFamily.isEmpty())
        Name += "{\\*\\falt " + Escape(AltFamily) + "}";
    return Name;
}

std::string TRtfWriter::FontSize(double PointSize)
{
    return "\\fs" + std::to_string(std::max(2L, std::lround(PointSize * 2)));
}

std::string TRtfWriter::Escape(const QString& Text) const
{
    QStringEncoder Encoder(FEncoder.c_str());
    std::string Out;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        const char16_t U = C.unicode();
        if (U == '\\' || U == '{' || U == '}') {
            Out += '\\';
            Out += char(U);
        } else if (U == '\t') {
            Out += "\\tab ";
        } else if (U == '\n' || U == QChar::LineSeparator || U == QChar::ParagraphSeparator) {
            Out += "\\line ";
        } else if (U >= 0x20 && U < 0x7F) {
            Out += char(U);
        } else if (U < 0x20 || U == 0x7F) {
            continue; // no control character is text
        } else {
            // The fallback of a character: its bytes in the code page, or "?" (a surrogate half has none). Each
            // character is a group of its own, so its \\uc ends with it and a reader that skips a fixed
            // number of fallback bytes drops the rest at the group's end.
            QByteArray Bytes;
            if (!C.isSurrogate()) {
                Encoder.resetState();
                Bytes = Encoder.encode(QStringView(&Text.constData()[I], 1));
                if (Encoder.hasError() || Bytes.isEmpty() || Bytes == "?")
                    Bytes.clear();
            }
            Out += "{\\uc" + std::to_string(Bytes.isEmpty() ? 1 : Bytes.size()) + "\\u"
                + std::to_string(int(int16_t(U)));
            if (Bytes.isEmpty())
                Out += '?';
            for (const char B : Bytes)
                Out += Hex(static_cast<unsigned char>(B));
            Out += '}';
        }
    }
    return Out;
}

void TRtfWriter::EndTable()
{
    // A paragraph outside the table: readers end the table here.
    if (FInTable)
        FOut += "\\pard\n";
    FInTable = false;
}

void TRtfWriter::Paragraph(const QString& Text, bool Bold, double PointSize)
{
    EndTable();
    FOut += "{\\pard\\plain\\f0" + FontSize(PointSize) + (Bold ? "\\b " : " ") + Escape(Text) + "\\par}\n";
}

void TRtfWriter::Row(const std::vector<TRtfCell>& Cells, double PointSize, bool Shaded, bool Framed)
{
    if (Cells.empty())
        return;
    FInTable = true;
    FOut += "\\trowd\\trgaph40\\trleft0";
    int Left = 0;
    // The cells after this one, each of which needs an edge of its own.
    int64_t After = static_cast<int64_t>(Cells.size());
    for (const TRtfCell& Cell : Cells) {
        if (Framed)
            FOut += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw"
                    "10";
        if (Shaded)
            FOut += "\\clcbpat1";
        // Edges only grow: a cell is never narrower than nothing, and the last edge is still a number the format
        // holds, however far right a cell asks to end.
        --After;
        const int Last = static_cast<int>(std::max<int64_t>(INT_MAX - After, 0));
        Left = std::max(Left + 1, std::min(Cell.Right, Last));
        FOut += "\\cellx" + std::to_string(Left);
    }
    FOut += "\n\\pard\\intbl";
    for (const TRtfCell& Cell : Cells)
        FOut += "{\\plain\\f0" + FontSize(PointSize) + (Cell.Bold ? "\\b " : " ") + Escape(Cell.Text) + "}\\cell";
    FOut += "\\row\n";
}

void TRtfWriter::PageBreak()
{
    EndTable();
    FOut += "{\\pard\\plain\\fs2\\page\\par}\n";
}

std::string TRtfWriter::Finish()
{
    EndTable();
    return std::move(FOut) + "}\n";
}
