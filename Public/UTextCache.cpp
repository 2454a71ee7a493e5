#include "UTextCache.h"

#include <QPainter>
#include <QRect>
#include <QTextLayout>

#include <cmath>

TTextCache::TText& TTextCache::Find(int Slot, const QString& Text, const QFont& Font)
{
    if (Slot >= static_cast<int>(FSlots.size()))
        FSlots.resize(static_cast<size_t>(Slot) + 1);
    TSlot& S = FSlots[static_cast<size_t>(Slot)];
    if (!S.Metrics || S.Font != Font) {
        S.Font = Font;
        S.Metrics.emplace(Font);
        S.Recent.clear();
        S.Older.clear();
    }
    auto It = S.Recent.find(Text);
    if (It != S.Recent.end())
        return *It;
    if (S.Recent.size() >= Capacity / 2) {
        S.Older = std::move(S.Recent);
        S.Recent = {};
    }
    const auto Old = S.Older.constFind(Text);
    if (Old != S.Older.constEnd())
        return *S.Recent.insert(Text, *Old);
    return *S.Recent.insert(Text, TText { S.Metrics->horizontalAdvance(Text), std::nullopt, std::nullopt });
}

int TTextCache::Advance(int Slot, const QString& Text, const QFont& Font)
{
    return static_cast<int>(std::lround(Find(Slot, Text, Font).Advance));
}

const QStaticText& TTextCache::Layout(TText& T, const QString& Text, const QFont& Font)
{
    if (!T.Layout) {
        T.Layout.emplace(Text);
        T.Layout->setTextFormat(Qt::PlainText);
        T.Layout->prepare(QTransform(), Font);
    }
    return *T.Layout;
}

const TTextCache::TLine& TTextCache::LineOf(TText& T, const QString& Text, const QFont& Font)
{
    if (!T.Line) {
        QTextLayout Layout(Text, Font);
        Layout.beginLayout();
        const QTextLine L = Layout.createLine();
        Layout.endLayout();
        T.Line = TLine { T.Advance, L.ascent(), L.descent(), L.leading() };
    }
    return *T.Line;
}

TTextCache::TLine TTextCache::Line(int Slot, const QString& Text, const QFont& Font)
{
    return LineOf(Find(Slot, Text, Font), Text, Font);
}

void TTextCache::DrawAt(QPainter& Painter, int Slot, const QPointF& TopLeft, const QString& Text, const QFont& Font)
{
    TText& T = Find(Slot, Text, Font);
    Painter.drawStaticText(TopLeft, Layout(T, Text, Font));
}

void TTextCache::DrawOnBaseline(QPainter& Painter, int Slot, const QPointF& Origin, const QString& Text,
                                const QFont& Font)
{
    if (Text.isEmpty())
        return;
    TText& T = Find(Slot, Text, Font);
    // The line's own ascent, not the font's: a glyph from a fallback font may make the line taller.
    const qreal Ascent = LineOf(T, Text, Font).Ascent;
    Painter.drawStaticText(QPointF(Origin.x(), Origin.y() - Ascent), Layout(T, Text, Font));
}

void TTextCache::Draw(QPainter& Painter, int Slot, const QRect& Rect, Qt::Alignment Alignment, const QString& Text,
                      const QFont& Font)
{
    TText& T = Find(Slot, Text, Font);
    const QStaticText& Laid = Layout(T, Text, Font);
    // As the painter lays a line out: by its advance across, its line height centred down.
    const qreal Width = Rect.width(), Height = Rect.height();
    qreal X = Rect.left();
    if (Alignment & Qt::AlignRight)
        X += Width - T.Advance;
    else if (Alignment & Qt::AlignHCenter)
        X += (Width - T.Advance) / 2;
    const qreal Y = Rect.top() + (Height - FSlots[static_cast<size_t>(Slot)].Metrics->height()) / 2;
    Painter.drawStaticText(QPointF(X, Y), Laid);
}
