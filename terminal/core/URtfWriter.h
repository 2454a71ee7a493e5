#pragma once
// A small writer of RTF documents: paragraphs, table rows with their cell edges, page breaks. Text goes out as
// Unicode escapes (\uN) followed by its bytes in the code page (\'hh), so readers of either kind show it;
// characters the code page lacks fall back to "?". Readers of the font table take a name only as its bytes: a
// family beyond ASCII goes there in the code page, with its ASCII name as the alternative.

#include <QString>

#include <string>
#include <vector>

// One cell of a row: its text, its right edge in twips from the left margin, and whether it is bold.
struct TRtfCell
{
    QString Text;
    int Right = 0;
    bool Bold = false;
};

class TRtfWriter
{
public:
    // CodePage: the codec name of the fallback bytes ("GBK" is code page 936); AltFamily: the family's name in
    // ASCII, where it has one; sizes and margins in twips.
    TRtfWriter(const std::string& CodePage, const QString& FontFamily, const QString& AltFamily, int PaperWidth,
               int PaperHeight, int Margin);

    void Paragraph(const QString& Text, bool Bold, double PointSize);
    // Rows written one after the other form one table; a paragraph or a page break ends it. Shaded rows have a
    // light grey background; Framed rows draw their cells' borders.
    void Row(const std::vector<TRtfCell>& Cells, double PointSize, bool Shaded, bool Framed);
    void PageBreak();
    // The whole document; the writer is done with it.
    std::string Finish();

    // Text as RTF: control characters, "\", "{" and "}" escaped, a tab as \tab, a line break as \line.
    std::string Escape(const QString& Text) const;

private:
    std::string FontName(const QString& Family, const QString& AltFamily) const;
    void EndTable();
    static std::string FontSize(double PointSize);

    std::string FOut;
    std::string FEncoder;
    bool FInTable = false;
};
