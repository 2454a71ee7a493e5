// The drawing tool's preview, probed in the image it is drawn into.
#include "GPToolPreview.h"
#include "GuiTestApp.h"
#include "ImageCanvas.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr TColor Black = 0x000000, Silver = 0xC0C0C0;

class TToolPreviewTest : public ::testing::Test
{
protected:
    TToolPreviewTest()
        : Image(500, 500, QImage::Format_RGB32)
    {
        GuiTestApp();
        Image.fill(ToQRgb(Black));
    }

    void Draw(int Kind, int X1, int Y1, int X2, int Y2, float Max = 2, float Min = 0)
    {
        XXLine tool;
        tool.Kind = Kind;
        tool.Colour = Silver;
        tool.Bars = { X1, X2, 0 };
        tool.Prices = { float(Y1), float(Y2), 0 };
        TImageCanvas canvas(Image);
        DrawToolPreview(canvas, tool, Plot, Max, Min);
    }

    bool Lit(int X, int Y) const { return FromQRgb(Image.pixel(X, Y)) != Black; }
    // Any drawn pixel within Radius of (X, Y): dotted pens leave gaps.
    bool LitNear(int X, int Y, int Radius = 2) const
    {
        for (int y = Y - Radius; y <= Y + Radius; ++y) {
            for (int x = X - Radius; x <= X + Radius; ++x) {
                if (Lit(x, y)) {
                    return true;
                }
            }
        }
        return false;
    }
    int LitCount() const
    {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y) {
            for (int x = 0; x < Image.width(); ++x) {
                n += Lit(x, y);
            }
        }
        return n;
    }

    TPlotRect Plot { 0, 0, 400, 400 };
    QImage Image;
};

TEST_F(TToolPreviewTest, TheTrendLineCrossesTheWholePlot)
{
    Draw(2, 100, 100, 200, 150);
    // y = x / 2 + 50, well beyond both points.
    EXPECT_TRUE(Lit(20, 60));
    EXPECT_TRUE(Lit(300, 200));
    EXPECT_TRUE(Lit(398, 249));
    EXPECT_FALSE(Lit(300, 210));
    EXPECT_FALSE(Lit(450, 275)); // right of the plot
}

TEST_F(TToolPreviewTest, AFlatOrUprightTrendLineShowsNothing)
{
    Draw(2, 100, 100, 250, 100);
    Draw(2, 100, 100, 100, 250);
    EXPECT_EQ(LitCount(), 0);
}

TEST_F(TToolPreviewTest, GannAndSpeedLinesDraggedLeftShowNothing)
{
    for (int kind : { 19, 20 }) {
        Draw(kind, 200, 200, 150, 100);
        Draw(kind, 200, 200, 200, 100);
    }
    EXPECT_EQ(LitCount(), 0);
}

TEST_F(TToolPreviewTest, AGannDragTenUpAndThreeRightDrawsTheEighthRay)
{
    Draw(20, 100, 200, 103, 190);
    // The ray through (103, 199) falls one pixel in three.
    EXPECT_TRUE(LitNear(160, 180));
    EXPECT_TRUE(LitNear(250, 150));
    // The vertical line runs up to the top, the horizontal one to the right edge.
    EXPECT_TRUE(Lit(100, 50));
    EXPECT_FALSE(Lit(100, 250));
    EXPECT_TRUE(Lit(350, 200));
}

TEST_F(TToolPreviewTest, SpeedLinesDrawTheirThirds)
{
    Draw(19, 100, 100, 130, 190);
    // Through (130, 130) and (130, 160), then the solid ray through P2.
    EXPECT_TRUE(LitNear(190, 190));
    EXPECT_TRUE(LitNear(190, 280));
    EXPECT_FALSE(LitNear(190, 235, 8));
    EXPECT_TRUE(Lit(115, 145));
}

TEST_F(TToolPreviewTest, GoldenLevelsSkipLevelsOnOrOutsideThePlot)
{
    Image = QImage(500, 500, QImage::Format_RGB32);
    Image.fill(ToQRgb(Black));
    // Prices 1.5 at y 100 and 0.5 at y 300 (0.005 per pixel).
    Draw(10, 50, 100, 80, 300);
    // Both solid lines across the plot.
    EXPECT_TRUE(Lit(200, 100));
    EXPECT_TRUE(Lit(200, 300));
    EXPECT_TRUE(Lit(399, 300));
    // 50 %: 1.0 at y 200, dotted.
    bool found = false;
    for (int x = 150; x < 170; ++x) {
        found |= Lit(x, 200);
    }
    EXPECT_TRUE(found);
    // 138.2 %: 0.118 at y 376; 161.8 % would lie at y 423, below the plot.
    found = false;
    for (int x = 150; x < 170; ++x) {
        found |= Lit(x, 376);
    }
    EXPECT_TRUE(found);
    for (int y = 400; y < 500; ++y) {
        for (int x = 0; x < 500; ++x) {
            ASSERT_FALSE(Lit(x, y)) << x << ", " << y;
        }
    }
}

// A short drag crowds the level labels at the plot's left edge: none covers another or leaves the plot.
TEST_F(TToolPreviewTest, LevelLabelsNeverCoverEachOther)
{
    for (const int kind : { 11, 10 }) {
        SCOPED_TRACE(kind);
        XXLine tool;
        tool.Kind = kind;
        tool.Bars = { 50, 80, 0 };
        tool.Prices = { 200, 170, 0 };
        TRecordingCanvas canvas(500, 500);
        DrawToolPreview(canvas, tool, Plot, 2, 0);
        EXPECT_EQ(canvas.OverlappingTexts(), std::vector<std::string> {});
        const auto texts = canvas.Of(TOpKind::Text);
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[0].Points[0], (TCanvasPoint { 2, 200 - 12 - 1 })); // the base label keeps its place
        for (const TCanvasOp& text : texts) {
            EXPECT_LE(text.Points[0].X + int(text.Text.size()) * TRecordingCanvas::GlyphWidth, Plot.Right) << text.Text;
        }
    }
}

TEST_F(TToolPreviewTest, TheArcRunsThroughTheSecondPointAndDrawsItsChord)
{
    // P2 below and right of P1: centre (200, 100), radii 100 and 50; P2 the lowest point.
    Draw(7, 100, 100, 200, 150);
    EXPECT_TRUE(LitNear(200, 150, 1));
    EXPECT_TRUE(LitNear(150, 125, 1)); // the chord
    EXPECT_TRUE(LitNear(280, 130, 1)); // on the way to the far end
    EXPECT_FALSE(LitNear(200, 50, 3)); // the upper half is not drawn
}

TEST_F(TToolPreviewTest, TheTextToolHasNoPreview)
{
    Draw(24, 100, 100, 200, 200);
    EXPECT_EQ(LitCount(), 0);
}

} // namespace
