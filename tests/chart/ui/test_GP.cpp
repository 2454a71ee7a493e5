// The chart control shown offscreen and driven by QTest: layout, splitters, scrolling, zoom, keys, the board,
// the drawing tools with their preview, and the images it renders.
#include "AddString.h"
#include "FlatGP.h"
#include "GP.h"
#include "GPMenu.h"
#include "ImageCanvas.h"
#include "TChartBars.h"
#include "TestApp.h"
#include "WhenModal.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDate>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A colour expected nowhere else in the chart, so counting its pixels finds the tool preview
// alone.
constexpr TColor Magenta = 0xFF00FF;

// Daily bars of a swinging price.
TestSupport::TChartBars MakeBars(int Count)
{
    TestSupport::TChartBars b;
    for (int i = 0; i < Count; ++i) {
        // The close swings 10 around 100 with a slow upward drift. Open, high and low are fixed
        // offsets from it, each bar is one day after the last, and every bar carries time 930.
        const double close = 100 + 10 * std::sin(i / 20.0) + i * 0.01;
        const double date = TestSupport::DateNumber(QDate(2020, 1, 1).addDays(i));
        b.Add({ date, 930, close - 0.5, close + 1, close - 1.5, close });
    }
    return b;
}

class TGPTest : public ::testing::Test
{
protected:
    TGPTest()
    {
        // The control is shown at 800x400 and given focus, because pointer moves change nothing
        // without focus.
        Gp.resize(800, 400);
        Gp.show();
        Gp.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Gp));
        Gp.setFocus();
    }

    void Feed(int Count)
    {
        Bars = MakeBars(Count);
        Bars.SetInto(Gp);
    }

    std::vector<int> Heights() const
    {
        std::vector<int> out;
        for (int k = 0; k < Gp.TechWindows(); ++k) {
            out.push_back(Gp.WinHeight(k));
        }
        return out;
    }

    void Drag(QPoint From, QPoint To, Qt::MouseButton Button = Qt::LeftButton)
    {
        QTest::mousePress(&Gp, Button, {}, From);
        QTest::mouseMove(&Gp, To);
        QTest::mouseRelease(&Gp, Button, {}, To);
    }

    // Reads the control's rendered image rather than the screen, converted to TColor.
    TColor At(int X, int Y) { return FromQRgb(Gp.Image().pixel(X, Y)); }
    int Count(TColor Colour, const QRect& Area)
    {
        int n = 0;
        for (int y = Area.top(); y <= Area.bottom(); ++y) {
            for (int x = Area.left(); x <= Area.right(); ++x) {
                n += At(x, y) == Colour;
            }
        }
        return n;
    }
    // Pixels of smoothed silver text: greys from half of silver up to silver.
    int CountSilverText(const QRect& Area)
    {
        int n = 0;
        for (int y = Area.top(); y <= Area.bottom(); ++y) {
            for (int x = Area.left(); x <= Area.right(); ++x) {
                const TColor c = At(x, y);
                const int r = int(c & 0xFF);
                // A pixel counts when all three channels equal its low byte r and r lies between
                // 0x60 and 0xC0, which only grey pixels satisfy.
                n += c == TColor(r) * 0x010101 && r >= 0x60 && r <= 0xC0;
            }
        }
        return n;
    }
    // Rows where the board's middle column has the separator colour.
    std::vector<int> SeparatorRows()
    {
        std::vector<int> out;
        // Two columns 20 pixels apart must both match, so a lone text pixel in the line colour is
        // not taken for a separator row.
        const int x = Gp.BoardRect().center().x();
        for (int y = 0; y < Gp.height(); ++y) {
            if (At(x, y) == Gp.LineColor() && At(x + 20, y) == Gp.LineColor()) {
                out.push_back(y);
            }
        }
        return out;
    }

    QApplication& App = TestSupport::TestApp();
    TGP Gp;
    TestSupport::TChartBars Bars;
};

TEST_F(TGPTest, TheWindowCountLaysThePanesOut)
{
    // The main window is twice as tall as each indicator window: 3 windows give 200 + 100 + 100
    // and 4 give 160 + 3 × 80. The counts 11 and 0 are ignored, keeping 4, and only the last
    // window draws the bottom axis.
    Gp.SetTechWindows(1);
    EXPECT_EQ(Heights(), (std::vector<int> { 400 }));
    Gp.SetTechWindows(3);
    EXPECT_EQ(Heights(), (std::vector<int> { 200, 100, 100 }));
    Gp.SetTechWindows(4);
    EXPECT_EQ(Heights(), (std::vector<int> { 160, 80, 80, 80 }));
    Gp.SetTechWindows(11);
    Gp.SetTechWindows(0);
    EXPECT_EQ(Gp.TechWindows(), 4);
    EXPECT_TRUE(Gp.Window(3).ShowBottom);
    EXPECT_FALSE(Gp.Window(2).ShowBottom);
}

TEST_F(TGPTest, AltAndADigitChooseTheWindowCount)
{
    // Alt+0 stands for 10 windows.
    QTest::keyClick(&Gp, Qt::Key_0, Qt::AltModifier);
    EXPECT_EQ(Gp.TechWindows(), 10);
    QTest::keyClick(&Gp, Qt::Key_5, Qt::AltModifier);
    EXPECT_EQ(Gp.TechWindows(), 5);
    // The same count again keeps a moved splitter.
    Drag({ 100, 132 }, { 100, 142 });
    const std::vector<int> moved = Heights();
    EXPECT_EQ(moved, (std::vector<int> { 142, 56, 66, 66, 70 }));
    QTest::keyClick(&Gp, Qt::Key_5, Qt::AltModifier);
    EXPECT_EQ(Heights(), moved);
}

TEST_F(TGPTest, ASplitterDragKeepsEveryWindowAbove20Pixels)
{
    struct TCase
    {
        int Delta;
        std::vector<int> Expected;
    };
    // Each case starts from 200, 100, 100 with the first splitter at y 200. +79 leaves the second
    // window 21 tall and is kept. +80 would leave 20, so the drag is dropped. The same holds
    // upward for the main window at -179 and -180.
    const TCase cases[] = {
        { 79, { 279, 21, 100 } },
        { 80, { 200, 100, 100 } },
        { -179, { 21, 279, 100 } },
        { -180, { 200, 100, 100 } },
    };
    for (const TCase& c : cases) {
        Gp.SetTechWindows(1);
        Gp.SetTechWindows(3);
        QTest::mousePress(&Gp, Qt::LeftButton, {}, { 100, 200 });
        // A press on a splitter selects the resize mode.
        EXPECT_EQ(Gp.WeiStyle(), TWeiStyle::wsKSize);
        QTest::mouseMove(&Gp, { 100, 200 + c.Delta });
        QTest::mouseRelease(&Gp, Qt::LeftButton, {}, { 100, 200 + c.Delta });
        EXPECT_EQ(Heights(), c.Expected) << c.Delta;
    }
}

TEST_F(TGPTest, TheBoardSplitterKeepsTheBoardBetween151PixelsAndFourFifths)
{
    Gp.SetShowBoard(true);
    struct TCase
    {
        int X, Width;
    };
    // The board starts 200 wide at x 600, and moving the splitter to X asks for width 800 - X. 649
    // gives 151. 650 would give 150 and is refused, so 200 remains. 161 gives 639, while 160 would
    // give 640, four fifths of 800, and is refused.
    const TCase cases[] = { { 649, 151 }, { 650, 200 }, { 640, 160 }, { 161, 639 }, { 160, 200 } };
    for (const TCase& c : cases) {
        Gp.SetBoradWidth(200);
        QTest::mousePress(&Gp, Qt::LeftButton, {}, { 600, 300 });
        ASSERT_EQ(Gp.WeiStyle(), TWeiStyle::wsBSize);
        QTest::mouseMove(&Gp, { c.X, 300 });
        QTest::mouseRelease(&Gp, Qt::LeftButton, {}, { c.X, 300 });
        EXPECT_EQ(Gp.BoradWidth(), c.Width) << c.X;
    }
}

TEST_F(TGPTest, DraggingScrollsOneBarPerPixelAndNeverBelowZero)
{
    Feed(1000);
    Gp.SetLeftBar(500);
    ASSERT_EQ(Gp.LeftBar(), 500);
    // Dragging right by 30 pixels moves LeftBar 30 bars back. A 600-pixel drag from 470 stops at
    // 0.
    Drag({ 300, 100 }, { 330, 100 });
    EXPECT_EQ(Gp.LeftBar(), 470);
    Drag({ 100, 100 }, { 700, 100 });
    EXPECT_EQ(Gp.LeftBar(), 0);
}

TEST_F(TGPTest, TheContextMenuLeavesNoDragBehind)
{
    Feed(1000);
    Gp.SetLeftBar(500);
    // The context menu arrives between the right press and the move, and the move afterwards must
    // not scroll.
    QTest::mousePress(&Gp, Qt::RightButton, {}, { 300, 100 });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, { 300, 100 }, Gp.mapToGlobal(QPoint(300, 100)));
    QApplication::sendEvent(&Gp, &menu);
    QTest::mouseMove(&Gp, { 340, 100 });
    EXPECT_EQ(Gp.LeftBar(), 500);
}

TEST_F(TGPTest, ZoomHalvesDownToOneAndDoublesWhileSixBarsFit)
{
    Feed(100);
    // Down halves with integer division: 7, 3, 1, then it stays at 1. Up doubles from 1. 256 would
    // fit only about 2.9 bars in 745 pixels, so the paint halves it back to 128.
    Gp.SetScale(7);
    std::vector<int> scales;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&Gp, Qt::Key_Down);
        scales.push_back(Gp.Scale());
    }
    EXPECT_EQ(scales, (std::vector<int> { 3, 1, 1 }));
    scales.clear();
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(&Gp, Qt::Key_Up);
        scales.push_back(Gp.Scale());
    }
    // 256 leaves fewer than 4 bars on the 745-pixel plot: the paint halves it again.
    EXPECT_EQ(scales, (std::vector<int> { 2, 4, 8, 16, 32, 64, 128, 128, 128 }));
}

TEST_F(TGPTest, AWindowsUpShortcutDoesNotZoomASecondTime)
{
    QWidget window;
    window.resize(800, 400);
    // The chart sits in a parent that owns an Up shortcut. The chart's key handling must take Up
    // so it zooms once, from 5 to 10, and the shortcut never fires.
    TGP* chart = new TGP(&window);
    chart->resize(800, 400);
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Up), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&fired] { ++fired; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    chart->setFocus();
    QTest::keyClick(chart, Qt::Key_Up);
    EXPECT_EQ(chart->Scale(), 10);
    EXPECT_EQ(fired, 0);
}

TEST_F(TGPTest, F5SwitchesTheTimeShareModeWhichStopsZoomAndTickRepaints)
{
    Feed(300);
    // In time-share mode Up leaves the scale at 5, and a tick with repaint requested leaves the
    // image untouched. Leaving the mode repaints, and Up doubles to 10 again.
    QTest::keyClick(&Gp, Qt::Key_F5);
    ASSERT_TRUE(Gp.ShowFs());
    const QImage before = Gp.Image().copy();
    QTest::keyClick(&Gp, Qt::Key_Up);
    EXPECT_EQ(Gp.Scale(), 5);
    Gp.SetValue("close", false, 150, true);
    EXPECT_EQ(Gp.Image(), before);
    QTest::keyClick(&Gp, Qt::Key_F5);
    EXPECT_FALSE(Gp.ShowFs());
    EXPECT_NE(Gp.Image(), before);
    QTest::keyClick(&Gp, Qt::Key_Up);
    EXPECT_EQ(Gp.Scale(), 10);
}

TEST_F(TGPTest, EnterReportsTheCrosshairBarsDateAndThePreviousClose)
{
    Feed(1000);
    int date = 0;
    float close = 0;
    Gp.OnGPDate = [&](QObject*, int Date, float Close) {
        date = Date;
        close = Close;
    };
    // Without a crosshair, Return reports nothing, so date stays 0.
    QTest::keyClick(&Gp, Qt::Key_Return);
    EXPECT_EQ(date, 0); // no crosshair
    Gp.SetShowCursor(true);
    QTest::mouseMove(&Gp, { 107, 100 });
    Gp.repaint();
    // 139 bars fit: the view starts at bar 861; x 107 lies on bar 861 + 21.
    ASSERT_EQ(Gp.MainPane().CursorBar, 882);
    // The report carries the date of the crosshair bar and the close of the bar before it, 881.
    QTest::keyClick(&Gp, Qt::Key_Return);
    EXPECT_EQ(date, int(Bars.Date[882]));
    EXPECT_FLOAT_EQ(close, float(Bars.Close[881]));
}

TEST_F(TGPTest, LeftAndRightMoveTheKeyboardCrosshair)
{
    Feed(1000);
    // Left does nothing until ShowHint is on. The first press then puts the crosshair on bar 998,
    // one left of the last bar, with CursorY -2, and switches the crosshair on.
    QTest::keyClick(&Gp, Qt::Key_Left);
    EXPECT_EQ(Gp.CursorX(), -1); // needs ShowHint
    Gp.SetShowHint(true);
    QTest::keyClick(&Gp, Qt::Key_Left);
    EXPECT_EQ(Gp.CursorX(), 998);
    EXPECT_EQ(Gp.CursorY(), -2);
    EXPECT_TRUE(Gp.ShowCursor());
    EXPECT_EQ(Gp.MainPane().CursorBar, 998);
    QTest::keyClick(&Gp, Qt::Key_Left);
    EXPECT_EQ(Gp.CursorX(), 997);
    Gp.SetShowCursor(false);
    // With the crosshair off, Right starts again from LeftBar + 1.
    QTest::keyClick(&Gp, Qt::Key_Right);
    EXPECT_EQ(Gp.CursorX(), Gp.LeftBar() + 1);
}

TEST_F(TGPTest, ADoubleClickTogglesTheCrosshairOnlyInTheMainWindow)
{
    Gp.SetShowHint(true);
    std::vector<TWeiStyle> zones;
    Gp.ONGPDBClick = [&zones](QObject*, TWeiStyle Style) { zones.push_back(Style); };
    // A double click in the indicator window at y 250 is reported as wsGS2 but does not toggle the
    // crosshair. In the main window it is reported as wsGS1 and does toggle it.
    QTest::mouseDClick(&Gp, Qt::LeftButton, {}, { 100, 250 });
    EXPECT_FALSE(Gp.ShowCursor());
    QTest::mouseDClick(&Gp, Qt::LeftButton, {}, { 100, 100 });
    EXPECT_TRUE(Gp.ShowCursor());
    EXPECT_EQ(zones, (std::vector<TWeiStyle> { TWeiStyle::wsGS2, TWeiStyle::wsGS1 }));
}

TEST_F(TGPTest, WithoutTheFocusMovesChangeNothing)
{
    QWidget other;
    // Focus is moved to another widget, and the move that follows must leave both the cursor and
    // the zone unset.
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    Gp.clearFocus();
    ASSERT_FALSE(Gp.hasFocus());
    QTest::mouseMove(&Gp, { 100, 100 });
    EXPECT_EQ(Gp.CursorX(), -1);
    EXPECT_EQ(Gp.WeiStyle(), TWeiStyle::wsNone);
    other.hide();
    Gp.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Gp));
    // A click gives focus back and selects the window under it, here window 1. Moves are then
    // tracked again.
    QTest::mouseClick(&Gp, Qt::LeftButton, {}, { 100, 250 });
    EXPECT_TRUE(Gp.hasFocus());
    EXPECT_EQ(Gp.CurWindow(), 1);
    QTest::mouseMove(&Gp, { 120, 100 });
    EXPECT_EQ(Gp.CursorX(), 120);
    EXPECT_EQ(Gp.WeiStyle(), TWeiStyle::wsGS1);
}

TEST_F(TGPTest, ATickWithRecalcBringsTheNewestBarsBack)
{
    Feed(1000);
    Gp.SetLeftBar(100);
    ASSERT_EQ(Gp.LeftBar(), 100);
    // A tick with recalc writes the last close and scrolls so the newest bars show: 1000 - 139 =
    // 861.
    Gp.SetValue("close", false, 101, true);
    EXPECT_EQ(Gp.LeftBar(), 1000 - 139);
    EXPECT_DOUBLE_EQ(Gp.MainPane().FindVar("close")->Values[999], 101);
}

TEST_F(TGPTest, EveryWindowTakesTheControlsDigits)
{
    // The digit count reaches each of the MaxChartWindows windows and the time-share price pane.
    Gp.SetDigits(5);
    for (int k = 0; k < MaxChartWindows; ++k) {
        EXPECT_EQ(Gp.Window(k).Digits, 5) << k;
    }
    EXPECT_EQ(Gp.FsPricePane().Digits, 5);
}

TEST_F(TGPTest, ClearEmptiesTheChart)
{
    Feed(500);
    Gp.SetStkLabel("EURUSD");
    // Clear empties the data, resets the scroll and the label, and makes window 1 current instead
    // of the main pane.
    Gp.Clear();
    EXPECT_EQ(Gp.MainPane().GetDataCount(), 0);
    EXPECT_EQ(Gp.Window(1).GetDataCount(), 0);
    EXPECT_EQ(Gp.LeftBar(), 0);
    EXPECT_EQ(Gp.StkLabel(), "");
    EXPECT_EQ(Gp.CurWindow(), 1);
    EXPECT_TRUE(Gp.Window(1).CurrentPane);
    EXPECT_FALSE(Gp.MainPane().CurrentPane);
}

// --- the board ---

class TGPBoardTest : public TGPTest
{
protected:
    TGPBoardTest()
    {
        // Each board test starts with a label, a name and a quote, and the Redraw paints the board
        // so pixel checks see it.
        Gp.SetStkLabel("EURUSD");
        Gp.SetStkName("EURUSD");
        Gp.SetShowBoard(true);
        Gp.BoardQuote().Bid = 1.2345;
        Gp.BoardQuote().Ask = 1.2347;
        Gp.Redraw();
    }
};

TEST_F(TGPBoardTest, OnlyALeftPressInSellOrBuyAsksForATrade)
{
    std::vector<std::pair<std::string, bool>> trades;
    Gp.OnTradeEvent = [&trades](QObject*, const std::string& Symbol, bool Sell) { trades.emplace_back(Symbol, Sell); };
    ASSERT_FALSE(Gp.SellRect().isEmpty());
    // Left clicks in Sell and then Buy each report a trade, with Sell true and then false. The
    // right click reports none.
    QTest::mouseClick(&Gp, Qt::LeftButton, {}, Gp.SellRect().center());
    QTest::mouseClick(&Gp, Qt::LeftButton, {}, Gp.BuyRect().center());
    QTest::mouseClick(&Gp, Qt::RightButton, {}, Gp.SellRect().center());
    // A click at 790, 395 lands on the board's tab zone. After board clicks no window and no pane
    // is current.
    QTest::mouseClick(&Gp, Qt::LeftButton, {}, { 790, 395 });
    EXPECT_EQ(Gp.WeiStyle(), TWeiStyle::wsBTab);
    using T = std::pair<std::string, bool>;
    EXPECT_EQ(trades, (std::vector<T> { T { "EURUSD", true }, T { "EURUSD", false } }));
    EXPECT_EQ(Gp.CurWindow(), 0);
    EXPECT_EQ(Gp.CurPane(), nullptr);
}

TEST_F(TGPBoardTest, TheBoxUnderThePointerIsOutlined)
{
    // The outline appears only on the box under the pointer and goes away once the pointer leaves
    // the board.
    constexpr TColor Hover = 0x78C7FE;
    const QRect sell = Gp.SellRect();
    EXPECT_EQ(Count(Hover, Gp.BoardRect()), 0);
    QTest::mouseMove(&Gp, sell.center());
    Gp.repaint();
    EXPECT_EQ(At(sell.left() + 1, sell.center().y()), Hover);
    EXPECT_EQ(Count(Hover, Gp.BuyRect()), 0);
    QTest::mouseMove(&Gp, { 100, 100 });
    Gp.repaint();
    EXPECT_EQ(Count(Hover, Gp.BoardRect()), 0);
}

TEST_F(TGPBoardTest, PricesAreRedOnlyWhenRising)
{
    // Trend 1 paints both prices in Up. Trend 0 and -1 paint them in Other, and the colour not in
    // use must be absent from the whole board.
    constexpr TColor Up = 0x3C3CFF, Other = 0x00E600;
    struct TCase
    {
        std::int8_t Trend;
        TColor Shown, Absent;
    };
    for (const TCase& c : { TCase { 1, Up, Other }, TCase { 0, Other, Up }, TCase { -1, Other, Up } }) {
        Gp.BoardQuote().Trend = c.Trend;
        Gp.Redraw();
        EXPECT_GT(Count(c.Shown, Gp.SellRect()), 0) << int(c.Trend);
        EXPECT_GT(Count(c.Shown, Gp.BuyRect()), 0) << int(c.Trend);
        EXPECT_EQ(Count(c.Absent, Gp.BoardRect()), 0) << int(c.Trend);
    }
}

TEST_F(TGPBoardTest, TheNameIsCyanOrYellowWhenMarked)
{
    // The name sits in the board's top 24 rows: cyan by default, yellow once SetZiXuan(true) is
    // set.
    const QRect top(Gp.BoardRect().left(), 0, Gp.BoradWidth(), 24);
    EXPECT_GT(Count(0x00FFFF, top), 0);
    Gp.SetZiXuan(true);
    EXPECT_EQ(Count(0x00FFFF, top), 0);
    EXPECT_GT(Count(0xFFFF00, top), 0);
}

TEST_F(TGPBoardTest, TheChangeRowsShowOnlyWithAChange)
{
    // Both with and without a change there are four separator rows. The change adds two text rows
    // that push the third separator down by 2 × (lineH + 10), where lineH is the font height plus
    // 2.
    const std::vector<int> without = SeparatorRows();
    ASSERT_EQ(without.size(), 4u);
    Gp.BoardQuote().Change = 0.0012;
    Gp.BoardQuote().ChangePercent = 0.1;
    Gp.Redraw();
    const std::vector<int> with = SeparatorRows();
    ASSERT_EQ(with.size(), 4u);
    // Two rows of lineH + 10 each.
    const int lineH = QFontMetrics(TImageCanvas::ChartFont(Gp.BoardFont().pointSize())).height() + 2;
    EXPECT_EQ(with[2] - without[2], 2 * (lineH + 10));
}

TEST_F(TGPBoardTest, TheCrosshairBarIsReadOutAndReported)
{
    // Without bars there is no read-out.
    EXPECT_EQ(SeparatorRows().size(), 4u);
    // With bars and a crosshair the board gains two separators, six in all. The read-out sits
    // between the fourth and fifth.
    Feed(1000);
    std::vector<double> shown;
    TDateTime when = 0;
    Gp.OnShowKLineEvent = [&](QObject*, double O, double H, double L, double C, TDateTime Dt) {
        shown = { O, H, L, C };
        when = Dt;
    };
    Gp.SetShowCursor(true);
    QTest::mouseMove(&Gp, { 107, 100 });
    Gp.repaint();
    const std::vector<int> rows = SeparatorRows();
    ASSERT_EQ(rows.size(), 6u);
    const QRect readout(Gp.BoardRect().left(), rows[3] + 1, Gp.BoradWidth(), rows[4] - rows[3] - 1);
    EXPECT_GT(CountSilverText(readout), 100);
    // 99 bars of 5 pixels fit left of the board; x 107 lies on the 22nd of them.
    const int bar = Gp.MainPane().CursorBar;
    EXPECT_EQ(bar, Gp.LeftBar() + 21);
    // The event passes the bar's open, high, low and close, and a date-time built from its day and
    // the 930 time field.
    EXPECT_EQ(shown, (std::vector<double> { Bars.Open[bar], Bars.High[bar], Bars.Low[bar], Bars.Close[bar] }));
    const QDate d = QDate(2020, 1, 1).addDays(bar);
    EXPECT_DOUBLE_EQ(when, EncodeDateTime(d.year(), d.month(), d.day(), 9, 30));
}

TEST_F(TGPBoardTest, CrosshairMovesAndTicksShowWhatARedrawShows)
{
    Feed(1000);
    Gp.Window(1).CompileText("DIF:EMA(CLOSE,12)-EMA(CLOSE,26);\nDEA:EMA(DIF,9);\nMACD:(DIF-DEA)*2,COLORSTICK;");
    Gp.SetShowCursor(true);
    // Copies what the incremental paint left, forces a full Redraw and compares, so every partial
    // update must match a full repaint.
    const auto sameAsRedraw = [&] {
        const QImage shown = Gp.Image().copy();
        Gp.Redraw();
        return shown == Gp.Image();
    };
    // Across the panes, to both edges of the plot and over the board, where the crosshair goes.
    for (const QPoint at : { QPoint(100, 100), QPoint(1, 60), QPoint(540, 190), QPoint(300, 250), QPoint(300, 395),
                             QPoint(700, 300), QPoint(200, 120) }) {
        SCOPED_TRACE(at.x());
        QTest::mouseMove(&Gp, at);
        EXPECT_TRUE(sameAsRedraw());
    }
    // Ticks on the last candle, with the crosshair standing, and one that starts a bar.
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        // step % 3 - 1 cycles -1, 0, 1, so the close moves by 0.05 either way. High is raised
        // first without recalc, so only the close call repaints.
        const double close = Bars.Close.back() + (step % 3 - 1) * 0.05;
        Gp.SetValue("high", false, std::max(Bars.High.back(), close), false);
        Gp.SetValue("close", false, close, true);
        EXPECT_TRUE(sameAsRedraw());
    }
    // A new bar is appended field by field, and only the close call asks for the recalculation.
    Gp.SetValue("date", true, Bars.Date.back() + 1, false);
    Gp.SetValue("time", true, 930, false);
    for (const char* name : { "open", "high", "low", "close" }) {
        Gp.SetValue(name, true, Bars.Close.back(), std::string(name) == "close");
    }
    EXPECT_TRUE(sameAsRedraw());
}

// Without the crosshair the panes show nothing of the pointer, but the read-out follows the bar under it.
TEST_F(TGPBoardTest, WithoutTheCrosshairTheReadOutFollowsThePointerAsARedrawShows)
{
    Feed(1000);
    ASSERT_FALSE(Gp.ShowCursor());
    // Without the crosshair, CursorBar still follows the pointer and a Redraw keeps it, so the
    // image after each move must equal the redrawn one.
    for (const QPoint at : { QPoint(100, 100), QPoint(400, 200), QPoint(37, 300) }) {
        SCOPED_TRACE(at.x());
        QTest::mouseMove(&Gp, at);
        const QImage shown = Gp.Image().copy();
        const int bar = Gp.MainPane().CursorBar;
        Gp.Redraw();
        EXPECT_EQ(bar, Gp.MainPane().CursorBar);
        EXPECT_TRUE(shown == Gp.Image());
    }
}

// A tick paints the board only when what it shows changed: the quote, the crosshair bar's values, the box under
// the pointer. Each step must leave what a Redraw paints.
TEST_F(TGPBoardTest, TheBoardAfterEachTickShowsWhatARedrawShows)
{
    Feed(1000);
    Gp.SetShowCursor(true);
    const auto tick = [&](double Close) {
        // Lifts the high when needed without recalculating, then sets the close with a
        // recalculation.
        Gp.SetValue("high", false, std::max(Bars.High.back(), Close), false);
        Gp.SetValue("close", false, Close, true);
    };
    const double close = Bars.Close.back();
    struct TStep
    {
        const char* Name;
        std::function<void()> Do;
    };
    // The steps share state and run in order, so each one starts from what the step before it
    // left.
    const TStep steps[] = {
        { "a tick with the crosshair on an earlier bar", [&] { tick(close + 0.01); } },
        { "a new bid and time",
          [&] {
              Gp.BoardQuote().Bid = 1.3001;
              Gp.BoardQuote().Time = 3600;
              tick(close + 0.02);
          } },
        { "a change row appears",
          [&] {
              Gp.BoardQuote().Change = 0.0012;
              tick(close);
          } },
        { "the crosshair on the last bar",
          [&] {
              // 60 pixels left of the board lands on the last bar.
              QTest::mouseMove(&Gp, { Gp.BoardRect().left() - 60, 100 });
          } },
        { "a tick under it changes the read-out", [&] { tick(close + 0.03); } },
        { "the pointer over the Sell box", [&] { QTest::mouseMove(&Gp, Gp.SellRect().center()); } },
        { "a tick with the pointer there",
          [&] {
              Gp.BoardQuote().Ask = 1.3005;
              tick(close + 0.01);
          } },
        { "the pointer back on the bars",
          [&] {
              QTest::mouseMove(&Gp, { 150, 120 });
          } },
    };
    // After each step the image is compared with a full Redraw.
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Do();
        const QImage shown = Gp.Image().copy();
        Gp.Redraw();
        EXPECT_TRUE(shown == Gp.Image());
    }
}

TEST_F(TGPBoardTest, ACrosshairOverTheBoardIsCleared)
{
    Gp.SetShowCursor(true);
    QTest::mouseMove(&Gp, { 100, 100 });
    // Over the plot the crosshair follows x. Over the board, at 700, 300, the zone becomes
    // wsFenJia and CursorX is cleared to -1.
    EXPECT_EQ(Gp.CursorX(), 100);
    QTest::mouseMove(&Gp, { 700, 300 });
    EXPECT_EQ(Gp.WeiStyle(), TWeiStyle::wsFenJia);
    EXPECT_EQ(Gp.CursorX(), -1);
}

// --- drawing tools ---

class TGPToolTest : public TGPTest
{
protected:
    TGPToolTest() { Feed(1000); }

    // The price the tool conversion gives to row Y of the main pane.
    float PriceAt(int Y)
    {
        const TPlotRect& p = Gp.MainPane().PlotRect;
        const double max = Gp.MainPane().Max, min = Gp.MainPane().Min;
        // Linear map from the plot's rows to prices: Top gives Max and Bottom gives Min, so the
        // row halfway between gives the midpoint price.
        return float(max - (Y - p.Top) * (max - min) / (p.Bottom - p.Top));
    }
};

TEST_F(TGPToolTest, EveryToolStoresItsObjectInTheMainPane)
{
    // Each kind gets the same drag. At scale 5, x 100 and x 200 are bars LeftBar + 20 and + 40.
    // The third point is stored as x 0, y 0, giving LeftBar and the price at row 0. One object
    // disarms the tool.
    for (int kind : { 2, 7, 10, 11, 19, 20 }) {
        Gp.ClearLines();
        Gp.BeginDrawTool(kind, 0xC0C0C0);
        Drag({ 100, 60 }, { 200, 150 });
        ASSERT_EQ(Gp.MainPane().Drawings.size(), 1u) << kind;
        const XXLine& o = *Gp.MainPane().Drawings[0];
        const int first = Gp.LeftBar();
        EXPECT_EQ(o.Kind, kind);
        EXPECT_EQ(o.Colour, 0xC0C0C0u);
        EXPECT_EQ(o.Width, 1);
        EXPECT_EQ(o.Bars, (std::array<std::int32_t, 3> { first + 20, first + 40, first }));
        EXPECT_FLOAT_EQ(o.Prices[0], PriceAt(60));
        EXPECT_FLOAT_EQ(o.Prices[1], PriceAt(150));
        EXPECT_FLOAT_EQ(o.Prices[2], PriceAt(0));
        EXPECT_FALSE(Gp.ToolActive());
    }
    Gp.ClearLines();
    EXPECT_TRUE(Gp.MainPane().Drawings.empty());
}

TEST_F(TGPToolTest, ColourZeroTakesTheLineColour)
{
    Gp.SetLineColor(0x123456);
    // Colour 0 takes the control's line colour.
    Gp.BeginDrawTool(2, 0);
    EXPECT_EQ(Gp.ToolLine().Colour, 0x123456u);
}

TEST_F(TGPToolTest, APressInAnIndicatorWindowSelectsItAndLeavesTheToolArmed)
{
    Gp.BeginDrawTool(2, 0xC0C0C0);
    // A press in indicator window 1 only selects that window. The tool stays armed with no points,
    // and nothing is stored anywhere.
    Drag({ 100, 250 }, { 150, 100 });
    EXPECT_EQ(Gp.CurWindow(), 1);
    EXPECT_TRUE(Gp.ToolActive());
    EXPECT_EQ(Gp.ToolPoints(), 0);
    EXPECT_TRUE(Gp.MainPane().Drawings.empty());
    EXPECT_TRUE(Gp.Window(1).Drawings.empty());
    // The next press in the main window starts it.
    Drag({ 100, 60 }, { 200, 150 });
    EXPECT_EQ(Gp.MainPane().Drawings.size(), 1u);
}

TEST_F(TGPToolTest, OnlyALeftPressStartsATool)
{
    Gp.BeginDrawTool(2, 0xC0C0C0);
    for (Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton }) {
        // Neither a right nor a middle press places a point. The right press opens the menu, which
        // is hidden again.
        QTest::mousePress(&Gp, button, {}, { 100, 60 });
        if (button == Qt::RightButton) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, { 100, 60 }, Gp.mapToGlobal(QPoint(100, 60)));
            QApplication::sendEvent(&Gp, &menu);
            Gp.Popup()->hide();
        }
        QTest::mouseRelease(&Gp, button, {}, { 100, 60 });
        // After the menu, the pointer moves on: nothing follows it.
        QTest::mouseMove(&Gp, { 180, 120 });
        EXPECT_EQ(Gp.ToolPoints(), 0) << button;
        EXPECT_TRUE(Gp.ToolActive()) << button;
        EXPECT_TRUE(Gp.MainPane().Drawings.empty()) << button;
    }
    Drag({ 100, 60 }, { 200, 150 });
    EXPECT_EQ(Gp.MainPane().Drawings.size(), 1u);
    EXPECT_FALSE(Gp.ToolActive());
}

TEST_F(TGPToolTest, PointsDraggedOutsideThePlotAreKeptInside)
{
    Gp.BeginDrawTool(2, 0xC0C0C0);
    // A release at y 390, below the plot, is clamped to Bottom - 1.
    Drag({ 100, 60 }, { 100, 390 });
    ASSERT_EQ(Gp.MainPane().Drawings.size(), 1u);
    const TPlotRect& p = Gp.MainPane().PlotRect;
    EXPECT_FLOAT_EQ(Gp.MainPane().Drawings[0]->Prices[1], PriceAt(p.Bottom - 1));
}

TEST_F(TGPToolTest, TheTextToolTakesTheDialogsTextSizeAndColour)
{
    Gp.BeginDrawTool(24, 0xC0C0C0);
    // Kind 24 opens the text dialog on press. The handler fills in text, size and colour, then
    // clicks the OK button.
    WhenModal([](QWidget* W) {
        auto* d = qobject_cast<TAddStr*>(W);
        ASSERT_NE(d, nullptr);
        d->Memo1->setPlainText("Hi");
        d->Edit1->setValue(12);
        d->FColor->SetColor(0x00FF00);
        QTest::mouseClick(d->FlatGP1, Qt::LeftButton);
    });
    Drag({ 100, 60 }, { 100, 60 });
    ASSERT_EQ(Gp.MainPane().Drawings.size(), 1u);
    EXPECT_EQ(Gp.MainPane().Drawings[0]->Text, "Hi");
    EXPECT_EQ(Gp.MainPane().Drawings[0]->FontSize, 12);
    EXPECT_EQ(Gp.MainPane().Drawings[0]->Colour, 0x00FF00u);
    // Closed without OK: the object is stored with the previous text and size.
    Gp.BeginDrawTool(24, 0xC0C0C0);
    // Rejecting keeps the earlier text and size, but the colour is the tool's own.
    WhenModal([](QWidget* W) { qobject_cast<QDialog*>(W)->reject(); });
    Drag({ 150, 80 }, { 150, 80 });
    ASSERT_EQ(Gp.MainPane().Drawings.size(), 2u);
    EXPECT_EQ(Gp.MainPane().Drawings[1]->Text, "Hi");
    EXPECT_EQ(Gp.MainPane().Drawings[1]->FontSize, 12);
    EXPECT_EQ(Gp.MainPane().Drawings[1]->Colour, 0xC0C0C0u);
}

TEST_F(TGPToolTest, TheObjectInProgressIsPreviewedWhileDragging)
{
    Gp.BeginDrawTool(2, Magenta);
    EXPECT_EQ(Count(Magenta, Gp.rect()), 0);
    // Until the release, the line exists only as a preview. Its slope through (100, 50) and (200,
    // 100) is one half, and it runs beyond both points, to (300, 150) and back to (40, 20).
    QTest::mousePress(&Gp, Qt::LeftButton, {}, { 100, 50 });
    QTest::mouseMove(&Gp, { 200, 100 });
    // The line y = x / 2 runs on across the pane.
    EXPECT_EQ(At(300, 150), Magenta);
    EXPECT_EQ(At(40, 20), Magenta);
    EXPECT_TRUE(Gp.MainPane().Drawings.empty());
    QTest::mouseRelease(&Gp, Qt::LeftButton, {}, { 200, 100 });
    EXPECT_EQ(Gp.MainPane().Drawings.size(), 1u);
}

TEST_F(TGPToolTest, TheMenuOpenedWhileTheLeftButtonPlacesAToolEndsThePlacing)
{
    Gp.BeginDrawTool(2, Magenta);
    QTest::mousePress(&Gp, Qt::LeftButton, {}, { 100, 50 });
    QTest::mouseMove(&Gp, { 200, 100 });
    ASSERT_EQ(At(300, 150), Magenta);
    // A right click with the left button held: the menu opens and takes the left button's release.
    QTest::mousePress(&Gp, Qt::RightButton, {}, { 200, 100 });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, { 200, 100 }, Gp.mapToGlobal(QPoint(200, 100)));
    QApplication::sendEvent(&Gp, &menu);
    Gp.Popup()->hide();
    QTest::mouseRelease(&Gp, Qt::RightButton, {}, { 200, 100 });
    // Nothing follows the pointer afterwards, and the preview is gone.
    QTest::mouseMove(&Gp, { 250, 150 });
    EXPECT_EQ(Gp.ToolPoints(), 0);
    EXPECT_TRUE(Gp.ToolActive());
    EXPECT_EQ(Count(Magenta, Gp.rect()), 0);
    // A late release of the left button stores nothing; the tool is placed anew.
    QTest::mouseRelease(&Gp, Qt::LeftButton, {}, { 250, 150 });
    EXPECT_TRUE(Gp.MainPane().Drawings.empty());
    // A fresh drag stores the object at the new press, LeftBar + 20.
    Drag({ 100, 60 }, { 200, 150 });
    ASSERT_EQ(Gp.MainPane().Drawings.size(), 1u);
    EXPECT_EQ(Gp.MainPane().Drawings[0]->Bars[0], Gp.LeftBar() + 20);
    EXPECT_FALSE(Gp.ToolActive());
}

// --- the text dialog and the flat button ---

TEST(TFlatGP, TheGradientStartsAtItsSide)
{
    TestSupport::TestApp();
    TFlatGP button;
    button.resize(100, 40);
    // With FxBottom the cached gradient is 5 × 40 and stretched. The bottom row is the begin
    // colour and the top row approaches the over colour.
    button.SetBeginColor(0x808080);
    button.SetOverColor(0xFFFFFF);
    button.SetFlatX(FxBottom);
    button.SetFlatStyle(fsColor);
    const QImage& g = button.Gradient();
    ASSERT_EQ(g.size(), QSize(5, 40));
    EXPECT_TRUE(button.Stretch());
    EXPECT_EQ(FromQRgb(g.pixel(2, 39)), 0x808080u);
    // Row 0 is step 39 of 40: 128 + 39 * 127 / 40 = 251.8.
    EXPECT_EQ(FromQRgb(g.pixel(2, 0)), 0xFCFCFCu);
    EXPECT_GT(qRed(g.pixel(2, 10)), qRed(g.pixel(2, 30)));
    button.SetFlatX(FxLeft);
    // With FxLeft the gradient is 100 × 5 and starts at column 0.
    ASSERT_EQ(button.Gradient().size(), QSize(100, 5));
    EXPECT_EQ(FromQRgb(button.Gradient().pixel(0, 0)), 0x808080u);
}

TEST(TFlatGP, AClickGivesItsModalResultToTheDialog)
{
    TestSupport::TestApp();
    QDialog dialog;
    auto* button = new TFlatGP(&dialog);
    // The click sets the dialog's result, so exec returns Accepted, and OnClick runs exactly once.
    button->SetModalResult(QDialog::Accepted);
    int clicks = 0;
    button->OnClick = [&clicks] { ++clicks; };
    WhenModal([button](QWidget*) { QTest::mouseClick(button, Qt::LeftButton, {}, { 5, 5 }); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(clicks, 1);
}

TEST(TAddStr, TheSizeIsAWholeNumberAndTheSwatchTakesTheChosenColour)
{
    TestSupport::TestApp();
    TAddStr dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("添加文字"));
    // The size starts at 8. Typing "1.5x" keeps only the digits, giving 15.
    EXPECT_EQ(dialog.Size(), 8);
    dialog.Edit1->selectAll();
    QTest::keyClicks(dialog.Edit1, "1.5x");
    EXPECT_EQ(dialog.Size(), 15);
    WhenModal([](QWidget* W) {
        auto* colours = qobject_cast<QColorDialog*>(W);
        ASSERT_NE(colours, nullptr);
        colours->setCurrentColor(QColor(255, 0, 0));
        colours->accept();
    });
    // Red 255, 0, 0 is stored as 0x0000FF, with red in the low byte. A rejected colour dialog
    // leaves the colour unchanged.
    QTest::mouseClick(dialog.FColor, Qt::LeftButton, {}, { 5, 5 });
    EXPECT_EQ(dialog.Colour(), 0x0000FFu);
    WhenModal([](QWidget* W) { qobject_cast<QDialog*>(W)->reject(); });
    QTest::mouseClick(dialog.FColor, Qt::LeftButton, {}, { 5, 5 });
    EXPECT_EQ(dialog.Colour(), 0x0000FFu);
}

} // namespace
