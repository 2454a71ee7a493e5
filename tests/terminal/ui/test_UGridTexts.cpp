// The grids' text cache: widths as the font metrics give them, in the font the column has now, and texts drawn
// where and as the painter's own text drawing puts them.

#include "TestApp.h"
#include "UGridTexts.h"
#include "UVeskColGrid.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const Texts[] = { "1.08123", "1,234.56", "-5.00", "2024.03.05 09:30", "欧元美元", "0.00" };

TEST(GridTexts, WidthsAreTheFontsOwnAndFollowAChangeOfFont)
{
    TGridTexts Cache;
    const QFont Small = GridFont("Tahoma", 8), Large = GridFont("宋体", 12), Bold = GridFont("Tahoma", 8, true);
    for (const QFont& Font : { Small, Large, Bold, Small })
        for (int Pass = 0; Pass < 2; ++Pass) // measured, then kept
            for (const char* Text : Texts) {
                const QString T = QString::fromUtf8(Text);
                EXPECT_EQ(Cache.Advance(3, T, Font), QFontMetrics(Font).horizontalAdvance(T))
                    << Text << " " << Font.toString().toStdString();
            }
    // A full column starts afresh and still measures right.
    for (int I = 0; I < TGridTexts::Capacity + 10; ++I) {
        const QString T = QString::number(I);
        ASSERT_EQ(Cache.Advance(0, T, Small), QFontMetrics(Small).horizontalAdvance(T)) << I;
    }
}

// The grids' fonts at their row heights: a text drawn from the cache, also a second time, is the painter's.
TEST(GridTexts, TextsAreDrawnAsThePainterDrawsThem)
{
    const struct
    {
        QFont Font;
        int Height;
    } Fonts[] = { { GridFont("Tahoma", 8), 19 }, { GridFont("宋体", 12), 30 }, { GridFont("Tahoma", 8, true), 22 } };
    const Qt::Alignment Alignments[] = { Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter };
    TGridTexts Cache;
    for (const auto& F : Fonts)
        for (Qt::Alignment A : Alignments)
            for (const char* Text : Texts) {
                const QString T = QString::fromUtf8(Text);
                const QRect Cell(3, 2, 150, F.Height);
                const auto Drawn = [&](const std::function<void(QPainter&)>& Draw) {
                    QImage Image(160, F.Height + 4, QImage::Format_RGB32);
                    Image.fill(Qt::black);
                    QPainter P(&Image);
                    P.setFont(F.Font);
                    P.setPen(Qt::white);
                    Draw(P);
                    return Image;
                };
                const QImage Expected
                    = Drawn([&](QPainter& P) { P.drawText(Cell, int(A | Qt::AlignVCenter) | Qt::TextSingleLine, T); });
                for (int Pass = 0; Pass < 2; ++Pass)
                    EXPECT_EQ(Drawn([&](QPainter& P) { Cache.Draw(P, 1, Cell, A | Qt::AlignVCenter, T, F.Font); }),
                              Expected)
                        << Text << " " << F.Font.toString().toStdString() << " " << int(A) << " pass " << Pass;
            }
}

} // namespace
