// The chart control's arithmetic: pane heights, the visible bars and the tools' pixel conversion.
#include "GPLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the first N heights, so WinHeights must hold at least N entries.
std::vector<int> Heights(const TPaneLayout& Layout, int N)
{
    return std::vector<int>(Layout.WinHeights.begin(), Layout.WinHeights.begin() + N);
}

TEST(GPLayout, TheMainWindowTakesTwoSharesAndTheLastOneTheRest)
{
    struct TCase
    {
        int Height, N;
        std::vector<int> Expected;
        int FsPrice, FsVolume;
    };
    // The main window has two shares and each other one share. For 400 px and 3 windows that is 4
    // shares of 100: 200, 100, 100. For 401 px the share is still 100 and the last window takes
    // the 101 left over. For 20 px and 10 windows the share is 20 / 11 = 1, and the last takes 20
    // - 10 = 10. The time-share price pane gets two thirds, truncated (266 of 400, 267 of 401, 13
    // of 20), and volume the rest. A single window takes the whole height, with a volume height of
    // 0.
    const TCase cases[] = {
        { 400, 3, { 200, 100, 100 }, 266, 134 },
        { 400, 4, { 160, 80, 80, 80 }, 266, 134 },
        { 401, 3, { 200, 100, 101 }, 267, 134 },
        { 401, 1, { 401 }, 401, 0 },
        { 20, 10, { 2, 1, 1, 1, 1, 1, 1, 1, 1, 10 }, 13, 7 },
    };
    for (const TCase& c : cases) {
        const TPaneLayout l = DefaultPaneLayout(c.Height, c.N);
        EXPECT_EQ(Heights(l, c.N), c.Expected) << c.Height << " / " << c.N;
        EXPECT_EQ(l.FsPriceHeight, c.FsPrice) << c.Height << " / " << c.N;
        EXPECT_EQ(l.FsVolumeHeight, c.FsVolume) << c.Height << " / " << c.N;
        EXPECT_EQ(l.WinAreaHeight, c.Height);
    }
}

TEST(GPLayout, AResizeScalesTheHeightsAndGivesASmallShortfallToTheLastWindow)
{
    TPaneLayout old = DefaultPaneLayout(400, 3);
    old.WinHeights = { 300, 50, 50 };
    // Doubling the height doubles every window (300, 50, 50 to 600, 100, 100) and the time-share
    // heights (266, 134 to 532, 268).
    const TPaneLayout grown = RescalePaneLayout(old, 800, 3);
    EXPECT_EQ(Heights(grown, 3), (std::vector<int> { 600, 100, 100 }));
    EXPECT_EQ(grown.FsPriceHeight, 532);
    EXPECT_EQ(grown.FsVolumeHeight, 268);
    EXPECT_EQ(grown.WinAreaHeight, 800);
    // 75, 12.5, 12.5 truncate to 99: the missing pixel goes to the last window.
    EXPECT_EQ(Heights(RescalePaneLayout(old, 100, 3), 3), (std::vector<int> { 75, 12, 13 }));
}

TEST(GPLayout, AShortfallOfAWholeShareRestoresTheDefaultSplit)
{
    // The default layout is 2, 1 x 8, 10; scaled by 39 / 20 this gives 3, 1 x 8, 19. The shortfall
    // of 9 is at least one share, so the default split of 39 is used instead: 6, 3 x 8, and 39 -
    // 30 = 9 for the last window.
    const TPaneLayout old = DefaultPaneLayout(20, 10);
    // 3, 1 x 8, 19 = 30 of 39; a share is 3 pixels.
    EXPECT_EQ(Heights(RescalePaneLayout(old, 39, 10), 10), (std::vector<int> { 6, 3, 3, 3, 3, 3, 3, 3, 3, 9 }));
}

TEST(GPLayout, TheFirstSizingLaysThePanesOut)
{
    // A default-constructed layout that was never sized gets the default split, as if
    // DefaultPaneLayout had been called.
    const TPaneLayout never;
    EXPECT_EQ(Heights(RescalePaneLayout(never, 400, 3), 3), (std::vector<int> { 200, 100, 100 }));
    // The tab setter keeps the time-share heights.
    TPaneLayout old = DefaultPaneLayout(400, 3);
    old.FsPriceHeight = 150;
    old.FsVolumeHeight = 250;
    // The fourth argument true leaves FsPriceHeight and FsVolumeHeight as they were, even when
    // they no longer match the default split.
    const TPaneLayout kept = RescalePaneLayout(old, 400, 3, true);
    EXPECT_EQ(kept.FsPriceHeight, 150);
    EXPECT_EQ(kept.FsVolumeHeight, 250);
}

TEST(GPLayout, TheViewIsAnchoredAndClamped)
{
    struct TCase
    {
        const char* What;
        TViewInput In;
        int Scale, LeftBar, Visible;
    };
    // ChartWidth, L, R, Count, Scale, LeftBar, OldLeftBar, OldWidth, OldScale
    const TCase cases[] = {
        { "unchanged", { 800, 0, 55, 2000, 5, 300, 300, 800, 5 }, 5, 300, 139 },
        { "past the last bar", { 800, 0, 55, 1000, 5, 1001, 0, 800, 5 }, 5, 861, 139 },
        { "fewer bars than fit", { 800, 0, 55, 100, 5, 101, 0, 800, 5 }, 5, 0, 139 },
        { "narrower", { 600, 0, 55, 2000, 5, 500, 500, 800, 5 }, 5, 550, 99 },
        { "zoomed in", { 800, 0, 55, 2000, 10, 500, 500, 800, 5 }, 10, 580, 69 },
        { "fewer than 4 bars halve the scale", { 130, 0, 55, 2000, 7, 10, 10, 130, 7 }, 3, 0, 25 },
        { "no bars", { 800, 0, 55, 0, 5, 40, 40, 800, 5 }, 5, 0, 139 },
    };
    // LeftBar is clamped: one past the end of 1000 bars moves back to 1000 - 139 = 861, and with
    // 100 or 0 bars, fewer than fit, it becomes 0. Scale 7 leaves fewer than 4 bars in 130 pixels,
    // so the scale is halved by integer division to 3.
    for (const TCase& c : cases) {
        const TView v = FitView(c.In);
        EXPECT_EQ(v.Scale, c.Scale) << c.What;
        EXPECT_EQ(v.LeftBar, c.LeftBar) << c.What;
        EXPECT_EQ(v.Visible, c.Visible) << c.What;
        // FitView records the width and scale it used as the old values for the next call.
        EXPECT_EQ(v.OldWidth, c.In.ChartWidth) << c.What;
        EXPECT_EQ(v.OldScale, v.Scale) << c.What;
    }
}

TEST(GPLayout, NarrowingWhileTheLastBarIsInViewKeepsItInView)
{
    // 139 bars fit at 800 pixels; the view ends at bar 1999.
    const TView v = FitView({ 600, 0, 55, 2000, 5, 1861, 1861, 800, 5 });
    // The view still ends at bar 1999, the last of 2000, now with fewer bars in view.
    EXPECT_EQ(v.LeftBar + v.Visible, 2000);
}

TEST(GPLayout, AToolPointBecomesABarAndAPrice)
{
    TToolPane pane;
    pane.Plot = { 55, 20, 600, 220 };
    pane.Max = 2.0f;
    pane.Min = 1.0f;
    pane.Scale = 7;
    pane.LeftBar = 100;
    struct TCase
    {
        int X;
        float Y;
        int Bar;
        float Price;
    };
    // Bars are LeftBar plus the pixels right of Plot.Left divided by Scale: (90 - 55) / 7 = 5
    // gives 105, and (160 - 55) / 7 = 15 gives 115. The price falls linearly from Max at Top to
    // Min at Bottom: y 70 is 50 of 200 pixels down, so 2 - 0.25 = 1.75.
    const TCase cases[] = { { 90, 70, 105, 1.75f }, { 160, 20, 115, 2.0f }, { 55, 220, 100, 1.0f } };
    for (const TCase& c : cases) {
        std::int32_t bar = -1;
        float price = 0;
        ASSERT_TRUE(ToolPointToChart(pane, c.X, c.Y, bar, price));
        EXPECT_EQ(bar, c.Bar) << c.X;
        EXPECT_FLOAT_EQ(price, c.Price) << c.Y;
    }
}

TEST(GPLayout, TheTimeShareLayoutDividesThePlotInto240Minutes)
{
    TToolPane pane;
    pane.Plot = { 0, 0, 480, 100 };
    pane.TimeShare = true;
    std::int32_t bar = -1;
    float price = 0;
    // A 480 px plot gives 2 px per minute, and x 101 truncates to minute 50.
    ASSERT_TRUE(ToolPointToChart(pane, 101, 0, bar, price));
    EXPECT_EQ(bar, 50);
}

TEST(GPLayout, APlotWithoutHeightOrWidthPlacesNoObject)
{
    struct TCase
    {
        TPlotRect Plot;
        bool TimeShare;
    };
    // Plot fields here read Left, Top, Right, Bottom. The first two cases have a Bottom no lower
    // than Top, and the time-share cases a Right no greater than Left; each makes ToolPointToChart
    // return false.
    const TCase cases[] = {
        { { 0, 50, 400, 50 }, false },
        { { 0, 60, 400, 50 }, false },
        { { 100, 0, 100, 200 }, true },
        { { 100, 0, 90, 200 }, true },
    };
    for (const TCase& c : cases) {
        TToolPane pane;
        pane.Plot = c.Plot;
        pane.TimeShare = c.TimeShare;
        pane.Max = 2;
        pane.Min = 1;
        std::int32_t bar = 0;
        float price = 0;
        EXPECT_FALSE(ToolPointToChart(pane, 120, 55, bar, price)) << c.Plot.Left << " " << c.Plot.Top;
    }
}

} // namespace
