#include "UGridTexts.h"

#include <QPainter>
#include <QRect>
#include <QTextLayout>

#include <cmath>

TGridTexts::TText& TGridTexts::Find(int Col, const QString& Text, const QFont& Font)
{
    if (Col >= static_cast<int>(FColumns.size()))
        FColumns.resize(static_cast<size_t>(Col) + 1);
    TColumn& C = FColumns[static_cast<size_t>(Col)];
    if (!C.Metrics || C.Font != Font) {
        C.Font = Font;
        C.Metrics.emplace(Font);
        C.Recent.clear();
        C.Older.clear();
    }
    auto It = C.Recent.find(Text);
    if (It != C.Recent.end())
        return *It;
    if (C.Recent.size() >= Capacity / 2) {
        C.Older = std::move(C.Recent);
        C.Recent = {};
    }
    const auto Old = C.Older.constFind(Text);
    if (Old != C.Older.constEnd())
        return *C.Recent.insert(Text, *Old);
    return *C.Recent.insert(Text, TText { C.Metrics->horizontalAdvance(Text), std::nullopt, std::nullopt });
}

int TGridTexts::Advance(int Col, const QString& Text, const QFont& Font)
{
    return static_cast<int>(std::lround(Find(Col, Text, Font).Advance));
}

const QStaticText& TGridTexts::Layout(TText& T, const QString& Text, const QFont& Font)
{
    if (!T.Layout) {
        T.Layout.emplace(Text);
        T.Layout->setTextFormat(Qt::PlainText);
        T.Layout->prepare(QTransform(), Font);
    }
    return *T.Layout;
}

TGridTexts::TLine TGridTexts::Line(int Col, const QString& Text, const QFont& Font)
{
    TText& T = Find(Col, Text, Font);
    if (!T.Line) {
        QTextLayout Layout(Text, Font);
        Layout.beginLayout();
        const QTextLine L = Layout.createLine();
        Layout.endLayout();
        T.Line = TLine { T.Advance, L.ascent(), L.descent(), L.leading() };
    }
    return *T.Line;
}

void TGridTexts::DrawAt(QPainter& Painter, int Col, const QPointF& TopLeft, const QString& Text, const QFont& Font)
{
    TText& T = Find(Col, Text, Font);
    Painter.drawStaticText(TopLeft, Layout(T, Text, Font));
}

void TGridTexts::Draw(QPainter& Painter, int Col, const QRect& Rect, Qt::Alignment Alignment, const QString& Text,
                      const QFont& Font)
{
    TText& T = Find(Col, Text, Font);
    const QStaticText& Laid = Layout(T, Text, Font);
    // As the painter lays a line out: by its advance across, its line height centred down.
    const qreal Width = Rect.width(), Height = Rect.height();
    qreal X = Rect.left();
    if (Alignment & Qt::AlignRight)
        X += Width - T.Advance;
    else if (Alignment & Qt::AlignHCenter)
        X += (Width - T.Advance) / 2;
    const qreal Y = Rect.top() + (Height - FColumns[static_cast<size_t>(Col)].Metrics->height()) / 2;
    Painter.drawStaticText(QPointF(X, Y), Laid);
}
