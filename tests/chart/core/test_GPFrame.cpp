// The chart's two-layer image: a crosshair move and a tick repaint only what changed, and what they leave is,
// pixel for pixel, what drawing everything afresh gives.
#include "GPFrame.h"
#include "GuiTestApp.h"
#include "ImageCanvas.h"
#include "TChartBars.h"

#include <gtest/gtest.h>

#include <QDate>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Bars = 400;
constexpr int Width = 900;
constexpr int Height = 600;

const char* const MaText = "MA5:MA(CLOSE,5);\nMA10:MA(CLOSE,10);\nMA20:MA(CLOSE,20);";
const char* const MacdText = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);\nDEA:EMA(DIF,9);\nMACD:(DIF-DEA)*2,COLORSTICK;";
const char* const KdjText = "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\nK:SMA(RSV,3,1);\nD:SMA(K,3,1);"
                            "\nJ:3*K-2*D;";

class TGPFrameTest : public ::testing::Test
{
protected:
    TGPFrameTest()
    {
        Main.SetAxes(true, false, false, true);
        Main.PricePane = true;
        Main.StkName = "EURUSD";
        Main.Digits = 5;
        Macd.SetAxes(true, false, false, true);
        Kdj.SetAxes(true, true, false, true);
        for (TGS* e : { &Main, &Macd, &Kdj }) {
            e->ShowCursor = true;
            e->ZhouQi = wsMin30;
            e->LineColor = 181;
        }
        // Half-hour bars of a swinging price, each opening at the last close.
        TestSupport::TChartBars input;
        double price = 1.085;
        for (int i = 0; i < Bars; ++i) {
            const double o = price;
            price += 0.0015 * std::sin(i * 0.37) + 0.0004 * std::cos(i * 1.7);
            const double date = TestSupport::DateNumber(QDate(2024, 1, 1).addDays(i / 48));
            const double time = i % 48 / 2 * 100 + i % 2 * 30;
            input.Add({ date, time, o, std::max(o, price) + 0.0003, std::min(o, price) - 0.0003, price });
        }
        input.AppendTo(Main);
        EXPECT_TRUE(Main.CompileText(MaText));
        EXPECT_TRUE(Macd.CompileText(MacdText));
        EXPECT_TRUE(Kdj.CompileText(KdjText));
        // A trend line across the price pane, under every crosshair position below.
        auto line = std::make_unique<XXLine>();
        line->Kind = 2;
        line->Colour = 0x00FFFF;
        line->Bars = { 150, 390, 0 };
        line->Prices = { float(input.Low[150]), float(input.High[390]), 0 };
        Main.Drawings.push_back(std::move(line));

        In.Engines = { &Main, &Macd, &Kdj };
        In.Heights = { 300, 150, 150 };
        In.ChartWidth = Width;
        In.FirstBar = 120;
        In.Scale = 3;
        In.FontSize = 9;
        In.Back = 0;
        Frame.Resize(QSize(Width, Height), In.Back);
        Frame.Render(In);
    }

    // What a frame drawn afresh from the same state shows.
    QImage Fresh()
    {
        TGPFrame fresh;
        fresh.Resize(QSize(Width, Height), In.Back);
        fresh.Render(In);
        return fresh.Image().copy();
    }

    static int Area(const QRegion& Region)
    {
        int area = 0;
        for (const QRect& r : Region) {
            area += r.width() * r.height();
        }
        return area;
    }

    void Tick(double Close, bool NewBar = false)
    {
        const int last = Main.GetDataCount() - 1;
        const double high = Main.FindVar("high")->Values[std::size_t(last)];
        const double low = Main.FindVar("low")->Values[std::size_t(last)];
        if (NewBar) {
            for (const char* name : { "date", "time" }) {
                Main.AddValue(name, true, Main.FindVar(name)->Values[std::size_t(last)]);
            }
            for (const char* name : { "open", "high", "low", "close" }) {
                Main.AddValue(name, true, Close);
            }
        } else {
            Main.AddValue("high", false, std::max(high, Close));
            Main.AddValue("low", false, std::min(low, Close));
            Main.AddValue("close", false, Close);
        }
        for (TGS* e : In.Engines) {
            e->Execute();
        }
    }

    QGuiApplication& App = GuiTestApp();
    TGS Main;
    TGS Macd { &Main };
    TGS Kdj { &Main };
    TFramePanes In;
    TGPFrame Frame;
};

struct TCursorCase
{
    const char* Name;
    int X;
    int Y;
};

TEST_F(TGPFrameTest, ACrosshairMovePaintsOnlyItsAreasAndWhatAWholeRenderPaints)
{
    const TCursorCase cases[] = {
        { "middle of the price pane", 400, 150 },
        { "left edge: the date tag moves right", 2, 120 },
        { "right edge: the date tag moves left", 843, 200 },
        { "top of the price pane: the value tag moves down", 300, 16 },
        { "bottom of the price pane", 500, 298 },
        { "the indicator pane", 420, 380 },
        { "over the date axis of the last pane", 610, 590 },
        { "on the trend line", 600, 160 },
        { "no crosshair", -1, -1 },
        { "back in the middle", 401, 151 },
    };
    for (const TCursorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        In.CursorX = c.X;
        In.CursorY = c.Y;
        const QRegion dirty = Frame.MoveCursor(In);
        const QImage moved = Frame.Image().copy();
        EXPECT_LT(Area(dirty), Width * Height / 5);
        EXPECT_TRUE(moved == Fresh());
    }
}

TEST_F(TGPFrameTest, TheKeyboardCrosshairMovesByBarsLikeAWholeRender)
{
    for (int bar : { 130, 131, 399, 120 }) {
        SCOPED_TRACE(bar);
        In.CursorX = bar;
        In.CursorY = -2;
        const QRegion dirty = Frame.MoveCursor(In);
        EXPECT_LT(Area(dirty), Width * Height / 5);
        EXPECT_TRUE(Frame.Image() == Fresh());
    }
}

TEST_F(TGPFrameTest, TicksOnTheLastCandleRedrawItsColumnAndGiveAWholeRendersPixels)
{
    In.CursorX = 400;
    In.CursorY = 150;
    Frame.MoveCursor(In);
    const double close = Main.FindVar("close")->Values[Bars - 1];
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        Tick(close + (step % 5 - 2) * 0.00002);
        const QRegion dirty = Frame.Update(In);
        EXPECT_LT(Area(dirty), Width * Height / 3);
        EXPECT_TRUE(Frame.Image() == Fresh());
    }
}

// With room right of the last bar, a tick redraws its column and not the empty plot up to the value axis.
TEST_F(TGPFrameTest, TicksWithRoomRightOfTheLastBarRedrawOnlyItsColumn)
{
    In.FirstBar = 200;
    Frame.Render(In);
    const double close = Main.FindVar("close")->Values[Bars - 1];
    for (const double step : { 0.00004, -0.00003, 0.00001 }) {
        SCOPED_TRACE(step);
        Tick(close + step);
        const QRegion dirty = Frame.Update(In);
        EXPECT_LT(Area(dirty), Width * Height / 5);
        EXPECT_TRUE(Frame.Image() == Fresh());
    }
}

// The labels show the values at the crosshair's bar, or at the last bar without a crosshair; the keyboard
// crosshair's line follows the close. Ticks under each must give a whole render's pixels.
TEST_F(TGPFrameTest, TicksUnderTheLabelsAndTheCrosshairGiveAWholeRendersPixels)
{
    const int lastX = (Bars - 1 - In.FirstBar) * In.Scale + 1;
    const TCursorCase cursors[] = {
        { "no crosshair: the labels follow the last bar", -1, -1 },
        { "the crosshair on the last bar", lastX, 100 },
        { "the keyboard crosshair on the last bar", Bars - 1, -2 },
        { "the crosshair on an earlier bar", 300, 100 },
    };
    const double close = Main.FindVar("close")->Values[Bars - 1];
    for (const TCursorCase& c : cursors) {
        SCOPED_TRACE(c.Name);
        In.CursorX = c.X;
        In.CursorY = c.Y;
        Frame.MoveCursor(In);
        // Up and down across the open, so that the MACD stick and its label change colour too.
        for (const double step : { 0.0006, -0.0009, 0.0002, -0.00001 }) {
            SCOPED_TRACE(step);
            Tick(close + step);
            Frame.Update(In);
            EXPECT_TRUE(Frame.Image() == Fresh());
        }
    }
}

// The last-price line lies under the bars: a tick that changes only its tag's text redraws the tag beside the
// value axis, one that moves it a row redraws the line across the pane.
TEST_F(TGPFrameTest, ATickMovingTheLastPriceTagOrLineGivesAWholeRendersPixels)
{
    struct TPriceCase
    {
        const char* Name;
        int Rows; // the close moves into the row this many rows up
    };
    const TPriceCase cases[] = {
        { "the tag's text alone", 0 },
        { "the line a row down", -1 },
        { "the line two rows up", 2 },
        { "the tag's text alone again", 0 },
    };
    for (const TPriceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPaneFrame before = Main.Frame;
        ASSERT_NE(before.LastPriceRow, INT_MIN);
        const double close = Main.FindVar("close")->Values[Bars - 1];
        // Rows are whole steps of the price times Ppu above Min; the close goes to the far end of its row.
        const double at = (close - before.Min) * before.Ppu;
        const double row = std::floor(at);
        Tick(before.Min + (row + c.Rows + (at - row < 0.5 ? 0.85 : 0.15)) / before.Ppu);
        const QRegion dirty = Frame.Update(In);
        EXPECT_EQ(Main.Frame.Max, before.Max);
        EXPECT_EQ(Main.Frame.LastPriceRow, before.LastPriceRow - c.Rows);
        EXPECT_NE(Main.Frame.LastPriceText, before.LastPriceText);
        EXPECT_LT(Area(dirty), Width * Height / 3);
        EXPECT_TRUE(Frame.Image() == Fresh());
    }
}

// Texts written at the bars may run over the value axis: their ticks redraw up to the pane's right edge.
TEST_F(TGPFrameTest, TicksUnderTextsAtTheBarsGiveAWholeRendersPixels)
{
    ASSERT_TRUE(Macd.CompileText(std::string(MacdText) + "\nDRAWTEXT(CLOSE>OPEN,DIF,'UP-UP-UP');"));
    Frame.Render(In);
    const double open = Main.FindVar("open")->Values[Bars - 1];
    for (const double close : { open + 0.0004, open - 0.0004, open + 0.0001 }) {
        SCOPED_TRACE(close);
        Tick(close);
        Frame.Update(In);
        EXPECT_TRUE(Frame.Image() == Fresh());
    }
}

// The price pane's indicators are programs laid over it: what their lines and texts change on a tick is redrawn,
// a line that every bar takes from the last close included.
TEST_F(TGPFrameTest, TicksUnderTheOverlaidProgramsGiveAWholeRendersPixels)
{
    Main.ClearVars();
    ASSERT_TRUE(Main.CompileOverlays({ MaText, "LAST:CONST(CLOSE);", "DRAWTEXT(CLOSE>OPEN,HIGH,'UP-UP-UP');" }));
    Main.StkName = "EURUSD";
    Frame.Render(In);
    const double open = Main.FindVar("open")->Values[Bars - 1];
    for (const double close : { open + 0.0004, open - 0.0003, open + 0.0001 }) {
        SCOPED_TRACE(close);
        Tick(close);
        Frame.Update(In);
        EXPECT_TRUE(Frame.Image() == Fresh());
    }
}

TEST_F(TGPFrameTest, ATickThatWidensTheRangeOrAddsABarIsDrawnWhole)
{
    const double close = Main.FindVar("close")->Values[Bars - 1];
    Tick(close + 0.05);
    EXPECT_TRUE(Frame.Update(In).contains(QRect(0, 0, Width, 300)));
    EXPECT_TRUE(Frame.Image() == Fresh());
    Tick(close + 0.05, true);
    Frame.Update(In);
    EXPECT_TRUE(Frame.Image() == Fresh());
    Tick(close);
    Frame.Update(In);
    EXPECT_TRUE(Frame.Image() == Fresh());
}

TEST_F(TGPFrameTest, AWideDrawnLineUnderTheCrosshairIsDrawnAsAWholeRenderDrawsIt)
{
    Main.Drawings.front()->Width = 3;
    Frame.Render(In);
    for (int x : { 600, 610, 200 }) {
        In.CursorX = x;
        In.CursorY = 160;
        Frame.MoveCursor(In);
        EXPECT_TRUE(Frame.Image() == Fresh());
    }
}

// A constant's line lies across the pane: a tick that moves it redraws it where it was and where it goes.
TEST_F(TGPFrameTest, ATickThatMovesAConstantsLineGivesAWholeRendersPixels)
{
    Main.ClearVars();
    ASSERT_TRUE(Main.CompileOverlays({ "LAST:CONST(CLOSE);" }));
    Main.StkName = "EURUSD";
    Frame.Render(In);
    const double max = Main.Frame.Max, min = Main.Frame.Min;
    // Within the range, far enough apart for the constant's three decimals to change.
    for (const double at : { 0.3, 0.7, 0.45 }) {
        SCOPED_TRACE(at);
        Tick(min + (max - min) * at);
        Frame.Update(In);
        ASSERT_EQ(Main.Frame.Max, max);
        EXPECT_TRUE(Frame.Image() == Fresh());
    }
}

// The dashes of a line run on from its first bar in view: the columns a tick redraws keep them.
TEST_F(TGPFrameTest, TicksUnderDashedLinesKeepTheirDashes)
{
    for (const char* style : { "LINEDOT", "LINEDASH", "LINEDASHDOT", "LINEDASHDOTDOT" }) {
        SCOPED_TRACE(style);
        ASSERT_TRUE(Macd.CompileText(std::string("DIF:EMA(CLOSE,12)-EMA(CLOSE,26),") + style + ";\nDEA:EMA(DIF,9),"
                                     + style + ",COLORRED;"));
        Frame.Render(In);
        const double close = Main.FindVar("close")->Values[Bars - 1];
        for (const double step : { 0.0003, -0.0002, 0.00005 }) {
            SCOPED_TRACE(step);
            Tick(close + step);
            Frame.Update(In);
            EXPECT_TRUE(Frame.Image() == Fresh());
        }
    }
}

// A drawn object whose first point scrolled off the left: the areas a crosshair move redraws keep its dashes.
TEST_F(TGPFrameTest, ADashedObjectStartingLeftOfThePaneIsDashedAsAWholeRenderDashesIt)
{
    Main.Drawings.clear();
    const double low = Main.FindVar("low")->Values[60], high = Main.FindVar("high")->Values[200];
    for (const std::int32_t kind : { 20, 19 }) {
        auto object = std::make_unique<XXLine>();
        object->Kind = kind;
        object->Colour = 0x00FFFF;
        object->Style = 1; // dashed
        object->Bars = { 60, 200, 0 };
        object->Prices = { float(low), float(high), 0 };
        Main.Drawings.push_back(std::move(object));
    }
    Frame.Render(In);
    for (const int x : { 150, 300, 301, 450, 600, 120 }) {
        for (const int y : { 40, 150, 260 }) {
            SCOPED_TRACE(x);
            SCOPED_TRACE(y);
            In.CursorX = x;
            In.CursorY = y;
            Frame.MoveCursor(In);
            EXPECT_TRUE(Frame.Image() == Fresh());
        }
    }
}

// With a small chart font the last-price tag, written at its own size, is taller than the title's line.
TEST_F(TGPFrameTest, WithASmallChartFontATickRedrawsTheWholeLastPriceTag)
{
    for (const int size : { 5, 3 }) {
        SCOPED_TRACE(size);
        In.FontSize = size;
        Frame.Render(In);
        const double close = Main.FindVar("close")->Values[Bars - 1];
        const double rows = 8 / Main.Frame.Ppu;
        for (const double step : { rows, -rows, 3 * rows }) {
            Tick(close + step);
            Frame.Update(In);
            EXPECT_TRUE(Frame.Image() == Fresh());
        }
    }
}

// Without the crosshair nothing follows the pointer over candles alone, but the bar under it is still the one
// the read-out shows.
TEST_F(TGPFrameTest, WithoutTheCrosshairAMoveTakesTheBarUnderThePointer)
{
    Main.ClearVars();
    Main.StkName = "EURUSD";
    for (TGS* e : In.Engines) {
        e->ShowCursor = false;
    }
    In.Engines = { &Main };
    In.Heights = { Height };
    Frame.Render(In);
    for (const int x : { 100, 400, 401, 700 }) {
        SCOPED_TRACE(x);
        In.CursorX = x;
        In.CursorY = 150;
        EXPECT_TRUE(Frame.MoveCursor(In).isEmpty());
        const int kept = Main.CursorBar;
        EXPECT_TRUE(Frame.Image() == Fresh());
        EXPECT_EQ(kept, Main.CursorBar);
        EXPECT_EQ(kept, In.FirstBar + x / In.Scale);
    }
}

} // namespace
