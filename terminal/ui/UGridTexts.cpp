#include "UGridTexts.h"

#include <QPainter>
#include <QRect>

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
    return *C.Recent.insert(Text, TText { C.Metrics->horizontalAdvance(Text), std::nullopt });
}

int TGridTexts::Advance(int Col, const QString& Text, const QFont& Font)
{
    return static_cast<int>(std::lround(Find(Col, Text, Font).Advance));
}

void TGridTexts::Draw(QPainter& Painter, int Col, const QRect& Rect, Qt::Alignment Alignment, const QString& Text,
                      const QFont& Font)
{
    TText& T = Find(Col, Text, Font);
    if (!T.Layout) {
        T.Layout.emplace(Text);
        T.Layout->setTextFormat(Qt::PlainText);
        T.Layout->prepare(QTransform(), Font);
    }
    // As the painter lays a line out: by its advance across, its line height centred down.
    const qreal Width = Rect.width(), Height = Rect.height();
    qreal X = Rect.left();
    if (Alignment & Qt::AlignRight)
        X += Width - T.Advance;
    else if (Alignment & Qt::AlignHCenter)
        X += (Width - T.Advance) / 2;
    const qreal Y = Rect.top() + (Height - FColumns[static_cast<size_t>(Col)].Metrics->height()) / 2;
    Painter.drawStaticText(QPointF(X, Y), *T.Layout);
}
