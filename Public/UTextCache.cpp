/*
 * Caches, per slot and per text, a text's advance, its prepared static text and its one-line
 * layout, each computed on first use. Every public call goes through Find, which grows the slot
 * vector, restarts a slot whose font differs and rotates the slot's two hashes so that at most
 * Capacity texts stay. AdvanceOf and Draw read the slot's metrics, so Find must have run for that
 * slot first.
 */
#include "UTextCache.h"

#include <QPainter>
#include <QRect>
#include <QTextLayout>

#include <cmath>

TTextCache::TText& TTextCache::Find(int Slot, const QString& Text, const QFont& Font)
{
    // A slot number past the end grows the vector; the new slots have no metrics yet, so the check
    // below sets them up.
    if (Slot >= static_cast<int>(FSlots.size()))
        FSlots.resize(static_cast<size_t>(Slot) + 1);
    TSlot& S = FSlots[static_cast<size_t>(Slot)];
    // A copy of the slot's font, the usual case, needs no comparing of families and sizes.
    if (!S.Metrics || (!S.Font.isCopyOf(Font) && S.Font != Font)) {
        S.Font = Font;
        S.Metrics.emplace(Font);
        S.Recent.clear();
        S.Older.clear();
    }
    auto It = S.Recent.find(Text);
    if (It != S.Recent.end())
        return *It;
    // When Recent reaches half the capacity it becomes Older and the previous Older is dropped;
    // with the default 1024, a slot holds up to 512 recent texts plus up to 512 older ones.
    if (S.Recent.size() >= FCapacity / 2) {
        S.Older = std::move(S.Recent);
        S.Recent = {};
    }
    const auto Old = S.Older.constFind(Text);
    // A text found in Older is copied into Recent with whatever was already computed, so it
    // survives the next turn without being measured again.
    if (Old != S.Older.constEnd())
        return *S.Recent.insert(Text, *Old);
    return *S.Recent.insert(Text, TText {});
}

qreal TTextCache::AdvanceOf(int Slot, TText& T, const QString& Text)
{
    // Relies on Find having set up this slot's metrics.
    if (!T.Advance)
        T.Advance = FSlots[static_cast<size_t>(Slot)].Metrics->horizontalAdvance(Text);
    return *T.Advance;
}

int TTextCache::Advance(int Slot, const QString& Text, const QFont& Font)
{
    return static_cast<int>(std::lround(AdvanceOf(Slot, Find(Slot, Text, Font), Text)));
}

const QStaticText& TTextCache::Layout(TText& T, const QString& Text, const QFont& Font)
{
    if (!T.Layout) {
        T.Layout.emplace(Text);
        T.Layout->setTextFormat(Qt::PlainText);
        // Prepared once for Font with no transform, so later drawStaticText calls reuse the
        // shaping.
        T.Layout->prepare(QTransform(), Font);
    }
    return *T.Layout;
}

const TTextCache::TLaid& TTextCache::Laid(TText& T, const QString& Text, const QFont& Font)
{
    if (!T.Laid) {
        QTextLayout Layout(Text, Font);
        Layout.beginLayout();
        QTextLine L = Layout.createLine();
        Layout.endLayout();
        // The line's own ascent, not the font's: a glyph from a fallback font may make the line taller.
        L.setPosition(QPointF(0, -L.ascent()));
        T.Laid = TLaid { L.ascent(), L.descent(), L.leading(), L.glyphRuns() };
    }
    return *T.Laid;
}

TTextCache::TLine TTextCache::Line(int Slot, const QString& Text, const QFont& Font)
{
    TText& T = Find(Slot, Text, Font);
    const TLaid& L = Laid(T, Text, Font);
    return TLine { AdvanceOf(Slot, T, Text), L.Ascent, L.Descent, L.Leading };
}

void TTextCache::DrawOnBaseline(QPainter& Painter, int Slot, const QPointF& Origin, const QString& Text,
                                const QFont& Font)
{
    for (const QGlyphRun& Run : Laid(Find(Slot, Text, Font), Text, Font).Glyphs)
        Painter.drawGlyphRun(Origin, Run);
}

bool TTextCache::Draw(QPainter& Painter, int Slot, const QRect& Rect, Qt::Alignment Alignment, const QString& Text,
                      const QFont& Font)
{
    TText& T = Find(Slot, Text, Font);
    const qreal Advance = AdvanceOf(Slot, T, Text);
    // The rounded advance is tested, the same whole-pixel width that Advance returns.
    if (std::lround(Advance) > Rect.width())
        return false;
    // As the painter lays a line out: by its advance across, its line height centred down.
    const qreal Width = Rect.width(), Height = Rect.height();
    qreal X = Rect.left();
    // Right alignment puts the text's end on the rect's right edge; with neither bit set the text
    // starts at the left edge.
    if (Alignment & Qt::AlignRight)
        X += Width - Advance;
    else if (Alignment & Qt::AlignHCenter)
        X += (Width - Advance) / 2;
    // Y is the top of the line box, which drawStaticText takes as its position: a rect 20 high and
    // a font 14 high put Y at top + 3.
    const qreal Y = Rect.top() + (Height - FSlots[static_cast<size_t>(Slot)].Metrics->height()) / 2;
    Painter.drawStaticText(QPointF(X, Y), Layout(T, Text, Font));
    return true;
}
