#pragma once
// Texts measured and laid out once per font: a text shown again (a price coming back, a cell, a label or a chart
// repainted) is neither measured nor shaped again. Under a quote feed that is most of a paint. Each slot (a
// grid's column, a label's font, a chart font) keeps its own texts.

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QStaticText>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QRect;

class TTextCache
{
public:
    // Each slot keeps Capacity texts at most: the ones shown lately (half of them at least), the older ones
    // dropped.
    static constexpr int DefaultCapacity = 1024;
    explicit TTextCache(int Capacity = DefaultCapacity)
        : FCapacity(Capacity)
    {
    }

    // The width of Text in Font in whole pixels, as QFontMetrics gives it.
    int Advance(int Slot, const QString& Text, const QFont& Font);
    // Text on one line in Rect by Alignment, placed as QPainter::drawText places it; the painter's font is Font.
    // False, with nothing drawn, when its Advance is wider than Rect.
    bool Draw(QPainter& Painter, int Slot, const QRect& Rect, Qt::Alignment Alignment, const QString& Text,
              const QFont& Font);

    // Text as a line of rich text lays it out: its width, ascent, descent and leading.
    struct TLine
    {
        qreal Advance = 0;
        qreal Ascent = 0;
        qreal Descent = 0;
        qreal Leading = 0;
    };
    TLine Line(int Slot, const QString& Text, const QFont& Font);
    // Text starting at Origin on its baseline, placed as QPainter::drawText(Origin, Text) places it; the
    // painter's font is Font.
    void DrawOnBaseline(QPainter& Painter, int Slot, const QPointF& Origin, const QString& Text, const QFont& Font);

private:
    // The text laid out on one line: the line's metrics and its glyphs, drawn by the baseline, which lies at 0.
    struct TLaid
    {
        qreal Ascent = 0;
        qreal Descent = 0;
        qreal Leading = 0;
        QList<QGlyphRun> Glyphs;
    };
    // What is known of a text, each part found when first asked for: a text that is only drawn is never
    // measured apart, one that is only measured never laid out.
    struct TText
    {
        std::optional<qreal> Advance;
        std::optional<QStaticText> Layout; // drawn in a cell
        std::optional<TLaid> Laid;
    };
    qreal AdvanceOf(int Slot, TText& T, const QString& Text);
    const QStaticText& Layout(TText& T, const QString& Text, const QFont& Font);
    const TLaid& Laid(TText& T, const QString& Text, const QFont& Font);
    struct TSlot
    {
        QFont Font;
        std::optional<QFontMetricsF> Metrics;
        // The texts taken since the last turn, and those of the turn before (taken again, they move over).
        QHash<QString, TText> Recent;
        QHash<QString, TText> Older;
    };
    // The text's entry in the slot's cache for Font (a slot whose font changed starts afresh).
    TText& Find(int Slot, const QString& Text, const QFont& Font);

    int FCapacity;
    std::vector<TSlot> FSlots;
};
