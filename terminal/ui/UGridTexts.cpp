/*
 * Keeps a cache of texts for each column, keyed by string and valid for that column's current
 * font. Find measures a text once, Advance rounds that measure, and Draw lays the text out as a
 * QStaticText on its first draw and then places it by alignment.
 */
#include "UGridTexts.h"

#include <QPainter>
#include <QRect>

#include <cmath>

TGridTexts::TText& TGridTexts::Find(int Col, const QString& Text, const QFont& Font)
{
    // Columns are added up to Col on first use, each one starting with no font and no metrics.
    if (Col >= static_cast<int>(FColumns.size()))
        FColumns.resize(static_cast<size_t>(Col) + 1);
    TColumn& C = FColumns[static_cast<size_t>(Col)];
    // A new or changed font replaces the metrics and drops every cached text, because their
    // advances and layouts belong to the old font.
    if (!C.Metrics || C.Font != Font) {
        C.Font = Font;
        C.Metrics.emplace(Font);
        C.Texts.clear();
    }
    auto It = C.Texts.find(Text);
    if (It == C.Texts.end()) {
        // At Capacity the whole column is cleared rather than one entry dropped, so a column never
        // holds more than 1024 texts.
        if (C.Texts.size() >= Capacity)
            C.Texts.clear();
        It = C.Texts.insert(Text, TText { C.Metrics->horizontalAdvance(Text), std::nullopt });
    }
    return *It;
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
    // Uses the metrics that Find just set for Font. For example, a 20-pixel rect and a 14-pixel
    // line height put the top at Rect.top() + 3.
    const qreal Y = Rect.top() + (Height - FColumns[static_cast<size_t>(Col)].Metrics->height()) / 2;
    Painter.drawStaticText(QPointF(X, Y), *T.Layout);
}
