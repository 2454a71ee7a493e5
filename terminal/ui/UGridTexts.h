#pragma once
// The texts a grid draws, measured and laid out once per font: a text shown again (a price coming back, a
// cell repainted) is neither measured nor shaped again. Under a quote feed that is most of a grid's paint.

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStaticText>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QRect;

class TGridTexts
{
public:
    // The texts a column keeps; a column that holds more starts afresh.
    static constexpr int Capacity = 1024;

    // The width of Text in Font in whole pixels, as QFontMetrics gives it.
    int Advance(int Col, const QString& Text, const QFont& Font);
    // Text on one line in Rect by Alignment, placed as QPainter::drawText places it; the painter's font is Font.
    void Draw(QPainter& Painter, int Col, const QRect& Rect, Qt::Alignment Alignment, const QString& Text,
              const QFont& Font);

private:
    struct TText
    {
        qreal Advance = 0;
        std::optional<QStaticText> Layout; // laid out when first drawn
    };
    struct TColumn
    {
        QFont Font;
        std::optional<QFontMetricsF> Metrics;
        QHash<QString, TText> Texts;
    };
    // The text's entry in the column's cache for Font (a column whose font changed starts afresh).
    TText& Find(int Col, const QString& Text, const QFont& Font);

    std::vector<TColumn> FColumns;
};
