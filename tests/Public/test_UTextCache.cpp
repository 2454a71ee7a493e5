// The text cache: widths as the font metrics give them, in the font the slot has now, and texts drawn where and
// as the painter's own text drawing puts them.

#include "TestApp.h"
#include "UTextCache.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const Texts[] = { "1.08123", "1,234.56", "-5.00", "2024.03.05 09:30", "欧元美元", "0.00" };

// The painter with Font, white on black, in an image of Size, given to Draw.
QImage Drawn(QSize Size, const QFont& Font, const std::function<void(QPainter&)>& Draw)
{
    QImage Image(Size, QImage::Format_RGB32);
    Image.fill(Qt::black);
    QPainter P(&Image);
    P.setFont(Font);
    P.setPen(Qt::white);
    Draw(P);
    return Image;
}

// A font as the grids make theirs: the family, then the one with Chinese glyphs.
QFont GridFont(const char* FamilyUtf8, int PointSize, bool Bold = false)
{
    QFont Font;
    Font.setFamilies({ QString::fromUtf8(FamilyUtf8), QStringLiteral("WenQuanYi Zen Hei") });
    Font.setPointSize(PointSize);
    Font.setBold(Bold);
    return Font;
}

TEST(TextCache, WidthsAreTheFontsOwnAndFollowAChangeOfFont)
{
    TTextCache Cache;
    const QFont Small = GridFont("Tahoma", 8), Large = GridFont("宋体", 12), Bold = GridFont("Tahoma", 8, true);
    for (const QFont& Font : { Small, Large, Bold, Small })
        for (int Pass = 0; Pass < 2; ++Pass) // measured, then kept
            for (const char* Text : Texts) {
                const QString T = QString::fromUtf8(Text);
                EXPECT_EQ(Cache.Advance(3, T, Font), QFontMetrics(Font).horizontalAdvance(T))
                    << Text << " " << Font.toString().toStdString();
            }
    // Past its capacity a column drops its older texts and still measures right.
    for (int I = 0; I < TTextCache::DefaultCapacity + 10; ++I) {
        const QString T = QString::number(I);
        ASSERT_EQ(Cache.Advance(0, T, Small), QFontMetrics(Small).horizontalAdvance(T)) << I;
    }
}

// The grids' fonts at their row heights: a text drawn from the cache, also a second time, is the painter's.
TEST(TextCache, TextsAreDrawnAsThePainterDrawsThem)
{
    const struct
    {
        QFont Font;
        int Height;
    } Fonts[] = { { GridFont("Tahoma", 8), 19 }, { GridFont("宋体", 12), 30 }, { GridFont("Tahoma", 8, true), 22 } };
    const Qt::Alignment Alignments[] = { Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter };
    TTextCache Cache;
    for (const auto& F : Fonts)
        for (Qt::Alignment A : Alignments)
            for (const char* Text : Texts) {
                const QString T = QString::fromUtf8(Text);
                const QRect Cell(3, 2, 150, F.Height);
                const QSize Size(160, F.Height + 4);
                const QImage Expected = Drawn(Size, F.Font, [&](QPainter& P) {
                    P.drawText(Cell, int(A | Qt::AlignVCenter) | Qt::TextSingleLine, T);
                });
                for (int Pass = 0; Pass < 2; ++Pass)
                    EXPECT_EQ(Drawn(Size, F.Font,
                                    [&](QPainter& P) { Cache.Draw(P, 1, Cell, A | Qt::AlignVCenter, T, F.Font); }),
                              Expected)
                        << Text << " " << F.Font.toString().toStdString() << " " << int(A) << " pass " << Pass;
            }
}

// A text draws into a cell exactly as wide as its advance; into a narrower one it draws nothing and says so,
// for the caller to cut it.
TEST(TextCache, ATextWiderThanItsCellIsNotDrawn)
{
    const QFont Font = GridFont("Tahoma", 8);
    const QString T = QStringLiteral("2,350.37");
    TTextCache Cache;
    const int Advance = Cache.Advance(0, T, Font);
    ASSERT_GT(Advance, 0);
    QImage Blank(80, 20, QImage::Format_RGB32);
    Blank.fill(Qt::black);
    for (const int Width : { Advance, Advance - 1 }) {
        bool Whole = false;
        const QImage Shot = Drawn(Blank.size(), Font, [&](QPainter& P) {
            Whole = Cache.Draw(P, 0, QRect(2, 2, Width, 16), Qt::AlignRight | Qt::AlignVCenter, T, Font);
        });
        EXPECT_EQ(Whole, Width == Advance) << Width;
        EXPECT_EQ(Shot == Blank, !Whole) << Width;
    }
}

// A font as the charts make theirs: by pixels, fully hinted, smoothed in grey levels.
QFont PixelFont(int Pixels)
{
    QFont Font(QStringLiteral("WenQuanYi Zen Hei"));
    Font.setPixelSize(Pixels);
    Font.setStyleStrategy(QFont::NoSubpixelAntialias);
    Font.setHintingPreference(QFont::PreferFullHinting);
    return Font;
}

// Texts placed by their baselines, left, right and centred by their whole-pixel widths in a band that starts
// right of the image's edge: from the cache, also a second time, they are the painter's.
TEST(TextCache, TextsOnABaselineAreDrawnAsThePainterDrawsThem)
{
    const char* const Shown[] = { "0123456789", "1.08123",    "1,234.56", "-0.00015", "12:59:07", "20240305",
                                  "EURUSD",     "Gold (XAU)", "卖出:",    "涨跌幅%:", "欧元美元", "黄金 XAU/USD" };
    const QFont Fonts[] = { PixelFont(12),
                            PixelFont(16),
                            PixelFont(11),
                            PixelFont(21),
                            GridFont("Tahoma", 8),
                            GridFont("宋体", 12),
                            GridFont("Tahoma", 9, true) };
    enum TPlace { Left, Right, Centre };
    TTextCache Cache;
    for (const QFont& Font : Fonts)
        for (TPlace Place : { Left, Right, Centre })
            for (const char* Text : Shown) {
                const QString T = QString::fromUtf8(Text);
                const QFontMetrics Metrics(Font);
                constexpr int BandLeft = 7, BandWidth = 190;
                const QSize Size(BandLeft + BandWidth + 3, Metrics.height() + 6);
                const auto X = [&](int Advance) {
                    return Place == Left ? 1 : Place == Right ? BandWidth - 3 - Advance : (BandWidth - Advance) / 2;
                };
                const QPoint Origin(X(Metrics.horizontalAdvance(T)), 3 + Metrics.ascent());
                const QImage Expected = Drawn(Size, Font, [&](QPainter& P) {
                    P.translate(BandLeft, 0);
                    P.drawText(Origin, T);
                });
                for (int Pass = 0; Pass < 2; ++Pass) {
                    const QImage Got = Drawn(Size, Font, [&](QPainter& P) {
                        P.translate(BandLeft, 0);
                        Cache.DrawOnBaseline(P, 2, QPointF(X(Cache.Advance(2, T, Font)), Origin.y()), T, Font);
                    });
                    EXPECT_EQ(Got, Expected)
                        << Text << " " << Font.toString().toStdString() << " place " << Place << " pass " << Pass;
                }
            }
}

} // namespace
