// The image canvas: its drawing rules probed pixel by pixel, the icons, and a pane drawn into an image.
#include "ChartIcons.h"
#include "GuiTestApp.h"
#include "ImageCanvas.h"
#include "UTextCodec.h"
#include "gongsi.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <string>
#include <vector>

namespace {

// Colours are written 0xBBGGRR, so Red is 0x0000FF and Blue 0xFF0000, as the first test checks
// against qRgb.
constexpr TColor Black = 0x000000, Red = 0x0000FF, Blue = 0xFF0000, Cyan = 0xFFFF00, Silver = 0xC0C0C0,
                 White = 0xFFFFFF, Lime = 0x00FF00;

// Each test gets its own 60 by 40 RGB32 image, black before the canvas draws, so At and Lit read
// back exactly what was drawn.
class TImageCanvasTest : public ::testing::Test
{
protected:
    TImageCanvasTest()
        : Image(60, 40, QImage::Format_RGB32)
    {
        // The application object must exist before fonts or painting are used; the helper creates
        // it on the first call only.
        GuiTestApp();
        Image.fill(ToQRgb(Black));
    }

    // Converts back to the 0xBBGGRR form so pixels compare directly with the colour constants.
    TColor At(int X, int Y) const { return FromQRgb(Image.pixel(X, Y)); }
    // The pixels of row Y from X0 to X1 (inclusive) that are not black.
    std::vector<int> Lit(int Y, int X0, int X1) const
    {
        std::vector<int> out;
        for (int x = X0; x <= X1; ++x) {
            if (At(x, Y) != Black) {
                out.push_back(x);
            }
        }
        return out;
    }

    QImage Image;
};

TEST_F(TImageCanvasTest, ColoursAreGivenBlueGreenRed)
{
    EXPECT_EQ(ToQRgb(0x0000FF), qRgb(255, 0, 0));
    EXPECT_EQ(ToQRgb(0xFF0000), qRgb(0, 0, 255));
    // 0x800040 holds blue 0x80 in its high byte and red 0x40 in its low byte, so it becomes
    // qRgb(0x40, 0, 0x80) and converts back unchanged.
    EXPECT_EQ(ToQRgb(0x800040), qRgb(0x40, 0, 0x80));
    EXPECT_EQ(FromQRgb(qRgb(0x40, 0, 0x80)), 0x800040u);
}

TEST_F(TImageCanvasTest, ALineLeavesOutItsEndPixel)
{
    {
        // The canvas is scoped so it is gone before any pixel is read after the closing brace.
        TImageCanvas c(Image);
        c.SetPenColor(Red);
        // From (2,5) to (8,5) lights x 2 to 7; drawn backwards on row 7 from 8 to 2 it lights 3 to
        // 8, so the start is kept and the end dropped whatever the direction.
        c.Line({ 2, 5 }, { 8, 5 });
        c.Line({ 8, 7 }, { 2, 7 });
        c.Line({ 20, 2 }, { 20, 6 });
        // A diagonal from (30,0) to (35,5) lights (34,4) but not (35,5).
        c.Line({ 30, 0 }, { 35, 5 });
        const TCanvasPoint points[] = { { 40, 10 }, { 45, 10 }, { 45, 15 } };
        // Corners (40,10), (45,10), (45,15): row 10 gets x 40 to 45, and the vertical part stops
        // at y 14.
        c.Polyline(points);
    }
    EXPECT_EQ(Lit(5, 0, 12), (std::vector<int> { 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(Lit(7, 0, 12), (std::vector<int> { 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(At(20, 2), Red);
    EXPECT_EQ(At(20, 5), Red);
    EXPECT_EQ(At(20, 6), Black);
    EXPECT_EQ(At(30, 0), Red);
    EXPECT_EQ(At(34, 4), Red);
    EXPECT_EQ(At(35, 5), Black);
    // A polyline: its corner once, its last point left out.
    EXPECT_EQ(Lit(10, 38, 47), (std::vector<int> { 40, 41, 42, 43, 44, 45 }));
    EXPECT_EQ(At(45, 14), Red);
    EXPECT_EQ(At(45, 15), Black);
}

TEST_F(TImageCanvasTest, ARectangleLeavesOutItsRightAndBottomEdges)
{
    {
        TImageCanvas c(Image);
        c.SetPenColor(Red);
        c.SetBrushColor(Blue);
        // The rectangle is given by corners: the outline in the pen colour covers x 2 to 6 and y 2
        // to 5, x 7 and y 6 stay black, and the inside takes the blue brush.
        c.Rectangle({ 2, 2, 7, 6 });
        c.SetBrushClear();
        // Corners (20,12) and (10,8) give x 10 to 19 and y 8 to 11: (10,8) and (19,11) are
        // outline, and (15,10) inside stays black.
        c.Rectangle({ 20, 12, 10, 8 }); // corners in any order
        c.SetBrushColor(Lime);
        // FillRect draws no outline: {30,30,33,32} fills x 30 to 32 on rows 30 and 31 in the brush
        // colour.
        c.FillRect({ 30, 30, 33, 32 });
    }
    EXPECT_EQ(At(2, 2), Red);
    EXPECT_EQ(At(6, 5), Red);
    EXPECT_EQ(At(7, 5), Black);
    EXPECT_EQ(At(6, 6), Black);
    EXPECT_EQ(At(4, 4), Blue);
    EXPECT_EQ(At(10, 8), Red);
    EXPECT_EQ(At(19, 11), Red);
    EXPECT_EQ(At(15, 10), Black); // a clear brush leaves the inside
    EXPECT_EQ(Lit(30, 28, 35), (std::vector<int> { 30, 31, 32 }));
    EXPECT_EQ(At(31, 31), Lime);
    EXPECT_EQ(At(31, 32), Black);
}

TEST_F(TImageCanvasTest, SettingABrushColourMakesAClearBrushSolid)
{
    TImageCanvas c(Image);
    c.SetBrushClear();
    EXPECT_FALSE(c.State().BrushSolid);
    // SetBrushColor also sets BrushSolid, so after SetBrushClear a later colour turns filling back
    // on.
    c.SetBrushColor(Blue);
    EXPECT_TRUE(c.State().BrushSolid);
}

TEST_F(TImageCanvasTest, DottedPensFollowTheirPatternAndWidePensAreSolid)
{
    {
        TImageCanvas c(Image);
        c.SetPenColor(White);
        c.SetPenStyle(TPenStyle::Dot);
        // Dot from x 0 alternates three lit and three dark pixels, giving 0, 1, 2 and then 6, 7, 8
        // within x 0 to 11.
        c.Line({ 0, 3 }, { 20, 3 });
        c.SetPenStyle(TPenStyle::Dash);
        // With Dash, x 17 is the last lit pixel of the first dash, x 18 is dark, and x 24 lies in
        // the next dash.
        c.Line({ 0, 6 }, { 40, 6 });
        c.SetPenStyle(TPenStyle::Dot);
        c.SetPenWidth(3);
        // At width 3 the dot style no longer applies: all 20 pixels of row 20 are lit, and rows 19
        // and 21 as well, one pixel to either side.
        c.Line({ 0, 20 }, { 20, 20 });
    }
    EXPECT_EQ(Lit(3, 0, 11), (std::vector<int> { 0, 1, 2, 6, 7, 8 }));
    EXPECT_EQ(At(17, 6), White);
    EXPECT_EQ(At(18, 6), Black);
    EXPECT_EQ(At(24, 6), White);
    EXPECT_EQ(Lit(20, 0, 19).size(), 20u); // solid
    EXPECT_EQ(At(5, 19), White);
    EXPECT_EQ(At(5, 21), White);
}

// A tick redraws a few columns: a styled line across the pane, clipped to them, must keep its dashes where the
// whole line has them, and draw nothing outside.
TEST_F(TImageCanvasTest, AStyledLineClippedToAFewColumnsKeepsTheDashesOfTheWholeLine)
{
    struct TClipCase
    {
        const char* Name;
        QRegion Clip;
    };
    // The clips cover both line ends, a single column, two separate rectangles, and bands across
    // that either miss every line or lie on row 9, the second line's row.
    const TClipCase clips[] = {
        { "at the start", QRect(0, 0, 5, 40) },
        { "a few columns inside", QRect(23, 0, 7, 40) },
        { "one column", QRect(40, 0, 1, 40) },
        { "over the end", QRect(50, 0, 10, 40) },
        { "two pieces", QRegion(9, 0, 4, 40) + QRegion(31, 0, 6, 40) },
        { "a column and, on another row, a band across", QRegion(44, 0, 5, 40) + QRegion(0, 11, 60, 1) },
        { "a column and a band across on the line's row", QRegion(44, 0, 5, 40) + QRegion(0, 9, 60, 1) },
    };
    for (const TPenStyle style : { TPenStyle::Dot, TPenStyle::Dash, TPenStyle::DashDot, TPenStyle::DashDotDot }) {
        for (const TClipCase& c : clips) {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(int(style));
            // Draws the same three lines into a freshly blackened image, clipping only when a clip
            // is given, so the two drawings differ in nothing but the clip.
            const auto draw = [&](QImage& Into, const QRegion* Clip) {
                Into.fill(ToQRgb(Black));
                TImageCanvas canvas(Into);
                if (Clip) {
                    canvas.SetClip(*Clip);
                }
                canvas.SetPenColor(White);
                canvas.SetPenStyle(style);
                canvas.Lines(std::vector<TCanvasLine> {
                    { { 2, 5 }, { 53, 5 } }, { { 0, 9 }, { 59, 9 } }, { { 7, 13 }, { 44, 13 } } });
            };
            // Both images take the fixture's size and format; draw fills them itself, so the
            // fixture image is not drawn on.
            QImage whole(Image.size(), Image.format()), clipped(Image.size(), Image.format());
            const QRegion& clip = c.Clip;
            draw(whole, nullptr);
            draw(clipped, &clip);
            for (int y = 0; y < Image.height(); ++y) {
                for (int x = 0; x < Image.width(); ++x) {
                    // Inside the clip each pixel must equal the unclipped drawing, and outside it
                    // must stay black, so a dash pattern must run from the line's own start and
                    // not from the clip's edge.
                    const QRgb expected = clip.contains(QPoint(x, y)) ? whole.pixel(x, y) : ToQRgb(Black);
                    ASSERT_EQ(clipped.pixel(x, y), expected) << x << "," << y;
                }
            }
        }
    }
}

// A line's pixels and dashes run from its own start: clipped to any area, or starting left of or above the
// image, it gives the pixels the same line has in a larger image.
TEST_F(TImageCanvasTest, AClippedLineGivesThePixelsOfTheWholeLineWhereverItStarts)
{
    // Every point is moved by 100 in x and y for the large image, so (-37,3) becomes (63,103); the
    // 60 by 40 window at (100,100) then stands for the real image.
    constexpr int Shift = 100;
    // Lines start left of, above or beyond the image, run in either direction, and include
    // one-step lines such as (44,31) to (43,30), which by the end rule light at most their start.
    const TCanvasLine lines[] = {
        { { -37, 3 }, { 58, 30 } }, { { -250, 39 }, { 45, 0 } }, { { 5, -60 }, { 30, 39 } },
        { { 59, 2 }, { -20, 21 } }, { { -90, 17 }, { 59, 17 } }, { { 12, 1 }, { 47, 36 } },
        { { 31, 2 }, { 30, 38 } },  { { 44, 31 }, { 43, 30 } },  { { 25, 12 }, { 25, 11 } },
    };
    // An empty QRegion means no clip here: SetClip is skipped and every pixel is compared.
    const QRegion clips[]
        = { QRegion(), QRect(20, 0, 9, 40), QRect(0, 10, 60, 5), QRegion(3, 0, 4, 40) + QRegion(40, 20, 15, 15) };
    for (const TPenStyle style :
         { TPenStyle::Solid, TPenStyle::Dot, TPenStyle::Dash, TPenStyle::DashDot, TPenStyle::DashDotDot }) {
        SCOPED_TRACE(int(style));
        // The same lines in an image reaching far beyond this one on every side.
        QImage large(Image.width() + 2 * Shift, Image.height() + 2 * Shift, Image.format());
        large.fill(ToQRgb(Black));
        {
            TImageCanvas canvas(large);
            canvas.SetPenColor(White);
            canvas.SetPenStyle(style);
            for (const TCanvasLine& l : lines) {
                canvas.Line({ l.From.X + Shift, l.From.Y + Shift }, { l.To.X + Shift, l.To.Y + Shift });
            }
            // The polyline's first and last points lie outside the 60-pixel width, so its ends are
            // cut off by the image edge itself.
            const TCanvasPoint points[] = { { -60 + Shift, 30 + Shift },
                                            { 10 + Shift, 8 + Shift },
                                            { 35 + Shift, 25 + Shift },
                                            { 80 + Shift, 12 + Shift } };
            canvas.Polyline(points);
        }
        // The window copied out of the large image is what the real image must show where it is
        // not clipped.
        const QImage expected = large.copy(Shift, Shift, Image.width(), Image.height());
        for (const QRegion& clip : clips) {
            SCOPED_TRACE(clip.boundingRect().x());
            QImage drawn(Image.size(), Image.format());
            drawn.fill(ToQRgb(Black));
            {
                TImageCanvas canvas(drawn);
                if (!clip.isEmpty()) {
                    canvas.SetClip(clip);
                }
                canvas.SetPenColor(White);
                canvas.SetPenStyle(style);
                for (const TCanvasLine& l : lines) {
                    canvas.Line(l.From, l.To);
                }
                const TCanvasPoint points[] = { { -60, 30 }, { 10, 8 }, { 35, 25 }, { 80, 12 } };
                canvas.Polyline(points);
            }
            for (int y = 0; y < Image.height(); ++y) {
                for (int x = 0; x < Image.width(); ++x) {
                    const bool inside = clip.isEmpty() || clip.contains(QPoint(x, y));
                    ASSERT_EQ(drawn.pixel(x, y), inside ? expected.pixel(x, y) : ToQRgb(Black)) << x << "," << y;
                }
            }
        }
    }
}

// Text is smoothed in grey levels only: every pixel of a silver glyph on black is a grey between the two (no
// coloured fringe), some lie between (smoothed), and the glyphs stay inside their cell.
TEST_F(TImageCanvasTest, TextStandsByTheTopLeftOfItsCellSmoothedInGreyLevels)
{
    // Wider than the fixture's image so both texts fit; the scan below stops at x 57, which leaves
    // out the brush-backed text at x 60.
    QImage big(120, 60, QImage::Format_RGB32);
    big.fill(ToQRgb(Black));
    int height = 0, width = 0;
    {
        TImageCanvas c(big);
        c.SetFontSize(9);
        c.SetFontColor(Silver);
        c.SetBrushClear();
        // The cell's height and width bound every glyph pixel found by the scan below.
        height = c.TextHeight("H");
        width = c.TextWidth("H68");
        // Texts are bytes of the desk's code page; ASCII and Chinese measure as the characters they are.
        const QFontMetrics metrics(TImageCanvas::ChartFont(9));
        EXPECT_EQ(width, metrics.horizontalAdvance(QStringLiteral("H68")));
        EXPECT_EQ(c.TextWidth(FromUtf8("\xE6\x97\xA5\xE7\xBA\xBF")),
                  metrics.horizontalAdvance(QString::fromUtf8("\xE6\x97\xA5\xE7\xBA\xBF")));
        // With the cell's top left at (10,10), every glyph pixel must fall within x 10 to 9 +
        // width and y 10 to 9 + height.
        c.TextOut(10, 10, "H68");
        c.SetBrushColor(Blue);
        c.TextOut(60, 10, "H");
    }
    ASSERT_GT(height, 8);
    ASSERT_GT(width, 10);
    int glyph = 0, between = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 58; ++x) {
            const QRgb p = big.pixel(x, y);
            // Equal red, green and blue not above 0xC0 (Silver's level) rules out coloured
            // fringes; values strictly between 0 and 0xC0 are counted as smoothing.
            EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) <= 0xC0) << x << "," << y;
            if (qRed(p) == 0) {
                continue;
            }
            ++glyph;
            between += qRed(p) < 0xC0;
            EXPECT_GE(y, 10);
            EXPECT_LT(y, 10 + height);
            EXPECT_GE(x, 10);
            EXPECT_LT(x, 10 + width);
        }
    }
    EXPECT_GT(glyph, 20);
    EXPECT_GT(between, 0) << "smoothed";
    // The brush fills the cell from its top left, so (60,10) is blue while (60,9), one row above
    // the cell, stays black.
    EXPECT_EQ(FromQRgb(big.pixel(60, 10)), Blue); // the cell stands on a solid brush
    EXPECT_EQ(FromQRgb(big.pixel(60, 9)), Black);
}

TEST_F(TImageCanvasTest, IconsAreSixteenPixelsAndDrawnTransparently)
{
    // Valid numbers start at 1; the checks after the loop expect null for 0 and for 22.
    for (int n = 1; n <= ChartIconCount; ++n) {
        const QImage* icon = ChartIcon(n);
        ASSERT_NE(icon, nullptr) << n;
        EXPECT_EQ(icon->size(), QSize(16, 16));
        const QImage picture = ChartIconPicture(n);
        // The bottom-left pixel of the picture is white for every icon except 21, which has black,
        // and in the icon that same pixel has alpha 0.
        EXPECT_EQ(FromQRgb(picture.pixel(0, 15)), n == 21 ? Black : White) << n;
        EXPECT_EQ(qAlpha(icon->pixel(0, 15)), 0) << n;
        int drawn = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                drawn += qAlpha(icon->pixel(x, y)) != 0;
            }
        }
        EXPECT_GT(drawn, 10) << n; // a picture, not a blank
        EXPECT_LT(drawn, 256) << n; // with a transparent ground
    }
    EXPECT_EQ(ChartIcon(0), nullptr);
    EXPECT_EQ(ChartIcon(22), nullptr);

    // The lime ground shows through wherever the icon is transparent.
    Image.fill(ToQRgb(Lime));
    TImageCanvas c(Image);
    EXPECT_TRUE(c.DrawIcon(4, 4, 1));
    // A number out of range draws nothing and returns false.
    EXPECT_FALSE(c.DrawIcon(30, 4, 22));
    EXPECT_EQ(At(4, 19), Lime); // the ground of the icon stays transparent
    // With the icon's top left at (4,4), image pixel (12,14) takes picture pixel (8,10) unchanged.
    EXPECT_EQ(FromQRgb(Image.pixel(4 + 8, 4 + 10)), FromQRgb(ChartIconPicture(1).pixel(8, 10)));
}

TEST_F(TImageCanvasTest, APaneDrawnIntoAnImageShowsBodyLastPriceAndCrosshair)
{
    QImage pane(400, 300, QImage::Format_RGB32);
    pane.fill(ToQRgb(Black));
    TGS engine;
    engine.FsMode = false;
    engine.PricePane = true;
    engine.ShowCursor = true;
    engine.SetAxes(true, true, false, true);
    // Bar 1 falls from 120 to 90: a filled cyan body; the last close is 100.
    const double date[3] = { 20240101, 20240102, 20240103 }, time[3] = { 0, 0, 0 };
    const double open[3] = { 100, 120, 95 }, high[3] = { 110, 125, 105 }, low[3] = { 95, 85, 92 },
                 close[3] = { 105, 90, 100 };
    engine.AppendData("date", date, 3);
    engine.AppendData("time", time, 3);
    engine.AppendData("open", open, 3);
    engine.AppendData("high", high, 3);
    engine.AppendData("low", low, 3);
    engine.AppendData("close", close, 3);
    {
        TImageCanvas canvas(pane);
        canvas.SetBrushColor(Black);
        // The crosshair checks below read the vertical line at x 250 and the horizontal one at y
        // 100.
        engine.Draw(canvas, 0, 20, 250, 100);
    }
    // Rebuilds the engine's vertical scale: top value the highest high 125 times 1.002, bottom the
    // lowest low 85, and ppu pixels per unit between PlotRect.Top and b pixels above the bottom.
    const double max = 125 * 1.002, min = 85;
    const int top = engine.PlotRect.Top, h = 300, b = 18;
    const double ppu = (h - top - b) / (max - min);
    // row turns a value into a pixel row: 85 lands at 300 - 18 = 282, and higher values move up by
    // ppu = (282 - top) / 40.25 rows per unit.
    const auto row = [&](double V) { return h - (int((V - min) * ppu) + b); };
    const auto px = [&](int X, int Y) { return FromQRgb(pane.pixel(X, Y)); };
    // Body of bar 1 spans x 20 .. 37 (body width 18).
    const int mid = (row(120) + row(90)) / 2;
    EXPECT_EQ(px(25, mid), Cyan);
    EXPECT_EQ(px(37, mid), Cyan);
    EXPECT_EQ(px(38, mid), Black);
    // The last-price line at close 100, across the plot beyond the candles.
    EXPECT_EQ(px(200, row(100)), Silver);
    EXPECT_NE(px(200, row(100) - 1), Silver); // a one-pixel line
    EXPECT_NE(px(200, row(100) + 1), Silver);
    // The crosshair: a vertical line in the inverse of the background, a horizontal one in silver.
    EXPECT_EQ(px(250, 60), White);
    EXPECT_EQ(px(150, 100), Silver);
}

TEST_F(TImageCanvasTest, ATowerBarsSecondBodyLiesOverItsFirst)
{
    QImage pane(60, 130, QImage::Format_RGB32);
    pane.fill(ToQRgb(Black));
    TGS engine;
    engine.FsMode = false;
    engine.SetAxes(true, false, false, false);
    const double date[5] = { 1, 2, 3, 4, 5 }, w[5] = { 10, 14, 16, 12, 11 };
    engine.AppendData("date", date, 5);
    engine.AppendData("w", w, 5);
    engine.DrawList = { "twr=w::" };
    {
        TImageCanvas canvas(pane);
        canvas.SetBrushColor(Black);
        engine.Draw(canvas, 0, 10, -1, -1);
    }
    // Here b is half of PlotRect.Top, and the scale runs from 10, the lowest w, to 16 times 1.002.
    const int t = engine.PlotRect.Top, b = t / 2, h = pane.height();
    const double max = 16 * 1.002, min = 10, ppu = (h - t - b) / (max - min);
    const auto row = [&](double V) { return h - (int((V - min) * ppu) + b); };
    const auto px = [&](int X, int Y) { return FromQRgb(pane.pixel(X, Y)); };
    // Bar 3 falls from 16 to 12 (lime), after a rise from 14: red over its 14 .. 16 part. Its body spans x 30 .. 37.
    EXPECT_EQ(px(33, row(15)), Red);
    EXPECT_EQ(px(33, row(13)), Lime);
    // Bar 2 rose from 14 to 16: red.
    EXPECT_EQ(px(23, row(15)), Red);
}

// The chart's texts through its kept fonts, as the board places them (left, right and centred by their whole-pixel
// widths on a painter moved to the board's edge) and as the canvas writes them (by the top left of the cell, on a
// solid brush too): from the cache, also a second time, they are what the painter's own text drawing gives.
TEST_F(TImageCanvasTest, TextsAreDrawnAsThePaintersOwnTextDrawingDrawsThem)
{
    // Digits, decimals, leading spaces, signs, separators and mixed texts, with non-ASCII ones
    // given as UTF-8 that FromUtf8 turns into the canvas's byte form.
    const char* const texts[] = { "0123456789",
                                  "1.08123",
                                  "   1.08",
                                  "1,234.56",
                                  "-0.00015",
                                  "12:59:07",
                                  "20240305",
                                  "EURUSD",
                                  "Gold (XAU)",
                                  "\xE5\x8D\x96\xE5\x87\xBA:",
                                  "\xE6\xB6\xA8\xE8\xB7\x8C\xE5\xB9\x85%:",
                                  "\xE9\xBB\x84\xE9\x87\x91 XAU/USD" };
    enum TPlace { Left, Right, Centre };
    // The band starts 9 pixels in and is 200 wide; each text's cell starts 3 pixels below the
    // image top.
    constexpr int bandLeft = 9, bandWidth = 200, top = 3;
    // Paints with text antialiasing into a fresh black RGB32 image of the given size and returns
    // it.
    const auto drawn = [](QSize Size, const auto& Draw) {
        QImage image(Size, QImage::Format_RGB32);
        image.fill(ToQRgb(Black));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        Draw(painter);
        return image;
    };
    for (const int size : { 8, 9, 12, 16 }) {
        const QFont font = TImageCanvas::ChartFont(size);
        const QFontMetrics metrics(font);
        const QSize imageSize(bandLeft + bandWidth + 4, metrics.height() + 2 * top);
        for (const char* text : texts) {
            const QString t = QString::fromUtf8(text);
            const std::string bytes = FromUtf8(text);
            for (const TPlace place : { Left, Right, Centre }) {
                const auto x = [&](int Width) {
                    // Left puts the text at x 1, Right ends it 3 pixels before the band's right
                    // edge, and Centre halves the free width with integer division: a 37-pixel
                    // text starts at (200 - 37) / 2 = 81.
                    return place == Left ? 1 : place == Right ? bandWidth - 3 - Width : (bandWidth - Width) / 2;
                };
                const auto plain = [&](QPainter& P) {
                    P.setFont(font);
                    P.setPen(QColor(ToQRgb(Silver)));
                    // QPainter::drawText with a point takes the baseline, hence top plus ascent,
                    // while the canvas is given the cell's top left.
                    P.drawText(QPoint(x(metrics.horizontalAdvance(t)), top + metrics.ascent()), t);
                };
                // The reference for the kept-font path: the plain drawing, moved right by the
                // band's left edge.
                const QImage expected = drawn(imageSize, [&](QPainter& P) {
                    P.translate(bandLeft, 0);
                    plain(P);
                });
                // The reference for the canvas: the same drawing without the shift, since TextOut
                // takes image coordinates.
                const QImage onCanvas = drawn(imageSize, plain);
                // The first pass may fill the kept font's text cache and the second draws from it;
                // both must match the references.
                for (int pass = 0; pass < 2; ++pass) {
                    const std::string what = std::string(text) + " size " + std::to_string(size) + " place "
                        + std::to_string(place) + " pass " + std::to_string(pass);
                    EXPECT_EQ(drawn(imageSize,
                                    [&](QPainter& P) {
                                        TImageCanvas::TKeptFont& kept = TImageCanvas::KeptFont(size);
                                        P.translate(bandLeft, 0);
                                        P.setFont(kept.Font);
                                        P.setPen(QColor(ToQRgb(Silver)));
                                        // The x comes from the cache's advance, so that advance
                                        // must equal horizontalAdvance for Right and Centre to
                                        // land where the reference puts them.
                                        const QPointF origin(x(kept.Texts.Advance(0, t, kept.Font)),
                                                             top + kept.Metrics.ascent());
                                        kept.Texts.DrawOnBaseline(P, 0, origin, t, kept.Font);
                                    }),
                              expected)
                        << what;
                    QImage image(imageSize, QImage::Format_RGB32);
                    image.fill(ToQRgb(Black));
                    {
                        TImageCanvas c(image);
                        c.SetFontSize(size);
                        c.SetFontColor(Silver);
                        c.SetBrushClear();
                        // TextWidth of the bytes must equal Qt's advance of the decoded text, or
                        // the computed x would differ from the reference's.
                        ASSERT_EQ(c.TextWidth(bytes), metrics.horizontalAdvance(t)) << what;
                        c.TextOut(x(c.TextWidth(bytes)), top, bytes);
                    }
                    EXPECT_EQ(image, onCanvas) << what;
                }
            }
            // On a solid brush the cell is filled first, as wide as the text.
            const QImage expected = drawn(imageSize, [&](QPainter& P) {
                // The reference fills the cell at (5, top), as wide as the text's advance and as
                // tall as the font, before drawing the text over it.
                P.fillRect(QRect(5, top, metrics.horizontalAdvance(t), metrics.height()), QColor(ToQRgb(Blue)));
                P.setFont(font);
                P.setPen(QColor(ToQRgb(Silver)));
                P.drawText(QPoint(5, top + metrics.ascent()), t);
            });
            QImage image(imageSize, QImage::Format_RGB32);
            image.fill(ToQRgb(Black));
            {
                TImageCanvas c(image);
                c.SetFontSize(size);
                c.SetFontColor(Silver);
                c.SetBrushColor(Blue);
                c.TextOut(5, top, bytes);
            }
            EXPECT_EQ(image, expected) << text << " size " << size << " on a brush";
        }
    }
}

} // namespace
