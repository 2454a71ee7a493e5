// The chart control's arithmetic without a window: the pane heights, the visible bars with their
// re-anchoring, and the drawing tools' conversion of a pixel into a bar and a price.
#pragma once

#include "gongsi.h"

#include <array>

constexpr int MaxChartWindows = 10;
// The splitter bands and the chart's bottom band.
constexpr int ChartAxisWidth = 55;

struct TPaneLayout
{
    int FsPriceHeight = 0;
    int FsVolumeHeight = 0;
    std::array<int, MaxChartWindows> WinHeights {};
    int WinAreaHeight = 0;
};

// The first split of Height among N windows: the main window two shares, every other one, the rest of the
// division to the last; the time-share price pane two thirds when there are several windows.
TPaneLayout DefaultPaneLayout(int Height, int N);

// Layout after a resize to Height: heights scale with the area; a shortfall restores the default split when a
// whole share is missing, else goes to the last window. KeepFs leaves the time-share heights alone.
TPaneLayout RescalePaneLayout(const TPaneLayout& Old, int Height, int N, bool KeepFs = false);

// What the paint needs to choose the visible bars.
struct TViewInput
{
    int ChartWidth = 0;
    int L = 0;
    int R = 0;
    int Count = 0;
    int Scale = 5;
    int LeftBar = 0;
    int OldLeftBar = 0;
    int OldWidth = 0;
    int OldScale = 5;
};

struct TView
{
    int Scale = 5;
    int LeftBar = 0;
    int OldWidth = 0;
    int OldScale = 5;
    int Visible = 0;
};

// Halves a scale that shows fewer than 4 bars, keeps the view anchored when the width or the scale changed,
// and clamps the first bar so that the view never runs past the last bar.
TView FitView(const TViewInput& In);

// The pane a drawing tool's points are converted with.
struct TToolPane
{
    TPlotRect Plot;
    float Max = 0;
    float Min = 0;
    int Scale = 1;
    int LeftBar = 0;
    bool TimeShare = false;
};

// Pixel (X, Y) to a bar index and a price; false when the plot has no height (or, in the time-share layout,
// no width), so no object can be placed.
bool ToolPointToChart(const TToolPane& Pane, int X, float Y, std::int32_t& Bar, float& Price);
