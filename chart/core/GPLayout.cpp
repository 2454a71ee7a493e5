/*
 * Pure layout arithmetic with no window. SplitWindows gives the default division of the window
 * area, which DefaultPaneLayout uses directly and RescalePaneLayout falls back to. FitView picks
 * the scale and first visible bar from the previous paint's values, and ToolPointToChart maps a
 * pixel back to a bar and a price. Window counts are clamped to 1..MaxChartWindows before any
 * indexing into WinHeights.
 */
#include "GPLayout.h"

#include "PaneMath.h"

#include <algorithm>

using PaneMath::Trunc;

namespace {

void SplitWindows(TPaneLayout& Out, int Area, int N)
{
    // Area 103 with N 3 gives u = 25 and heights 50, 25, 25, with the leftover 3 going to the last
    // window for 28; with N 1 the main window gets the whole area. Slots past N are zeroed.
    const int u = Area / (N + 1);
    Out.WinHeights.fill(0);
    Out.WinHeights[0] = 2 * u;
    for (int k = 1; k < N; ++k) {
        Out.WinHeights[std::size_t(k)] = u;
    }
    Out.WinHeights[std::size_t(N - 1)] += Area - (N + 1) * u;
    Out.WinAreaHeight = Area;
}

int Windows(int N)
{
    return std::clamp(N, 1, MaxChartWindows);
}

} // namespace

TPaneLayout DefaultPaneLayout(int Height, int N)
{
    N = Windows(N);
    TPaneLayout out;
    if (N >= 2) {
        // Height 300 gives 200 to price and 100 to volume.
        out.FsPriceHeight = 2 * Height / 3;
        out.FsVolumeHeight = Height - out.FsPriceHeight;
    } else {
        out.FsPriceHeight = Height;
    }
    SplitWindows(out, Height, N);
    return out;
}

TPaneLayout RescalePaneLayout(const TPaneLayout& Old, int Height, int N, bool KeepFs)
{
    N = Windows(N);
    // Without a previous area there is nothing to scale from.
    if ((!KeepFs && Old.FsPriceHeight == 0) || Old.WinAreaHeight <= 0) {
        TPaneLayout out = DefaultPaneLayout(Height, N);
        if (KeepFs) {
            out.FsPriceHeight = Old.FsPriceHeight;
            out.FsVolumeHeight = Old.FsVolumeHeight;
        }
        return out;
    }
    TPaneLayout out = Old;
    const double f = double(Height) / double(Old.WinAreaHeight);
    if (!KeepFs) {
        out.FsPriceHeight = Trunc(Old.FsPriceHeight * f);
        out.FsVolumeHeight = Height - out.FsPriceHeight;
    }
    int sum = 0;
    // Only the first N heights are scaled; slots beyond N keep Old's values.
    for (int k = 0; k < N; ++k) {
        auto& h = out.WinHeights[std::size_t(k)];
        h = Trunc(h * f);
        sum += h;
    }
    // With Height 150 and N 3 the share u is 37: scaled heights summing to 149 just give 1 more to
    // the last window, while a sum of 110 brings back the default split.
    if (sum < Height) {
        const int u = Height / (N + 1);
        if (u <= Height - sum) {
            SplitWindows(out, Height, N);
        } else {
            out.WinHeights[std::size_t(N - 1)] += Height - sum;
        }
    }
    out.WinAreaHeight = Height;
    return out;
}

TView FitView(const TViewInput& In)
{
    TView v;
    v.Scale = std::max(In.Scale, 1);
    v.OldWidth = In.OldWidth;
    v.OldScale = std::max(In.OldScale, 1);
    v.LeftBar = In.LeftBar;
    const int plot = In.ChartWidth - In.L - In.R;
    // 50 pixels of the plot are left free of bars. A plot of 60 at scale 5 fits only 2 bars, so
    // the scale becomes 2 and 30 bars fill the whole plot.
    v.Visible = (plot - 50) / v.Scale;
    if (v.Visible < 4) {
        v.Scale = std::max(1, v.Scale / 2);
        v.Visible = plot / v.Scale;
    }
    if (In.ChartWidth != v.OldWidth) {
        // Keeps the bar that was at the old right edge at the new right edge; the old visible
        // count comes from the old width and scale. A scale change below starts again from
        // OldLeftBar, so it wins when both changed.
        v.LeftBar = In.OldLeftBar + (v.OldWidth - In.L - In.R) / v.OldScale - v.Visible;
        v.OldWidth = In.ChartWidth;
    }
    if (v.OldScale != v.Scale) {
        v.LeftBar = In.OldLeftBar + plot / v.OldScale - v.Visible;
        v.OldScale = v.Scale;
    }
    // With Count 100 and 30 bars visible, a LeftBar of 80 moves back to 70; when fewer bars exist
    // than fit, LeftBar becomes 0.
    if (v.LeftBar + v.Visible > In.Count) {
        v.LeftBar = std::max(0, In.Count - v.Visible);
    }
    if (v.LeftBar < 0) {
        v.LeftBar = 0;
    }
    return v;
}

bool ToolPointToChart(const TToolPane& Pane, int X, float Y, std::int32_t& Bar, float& Price)
{
    const TPlotRect& p = Pane.Plot;
    const int height = p.Bottom - p.Top;
    if (height <= 0) {
        return false;
    }
    if (Pane.TimeShare) {
        const int width = p.Right - p.Left;
        if (width <= 0) {
            return false;
        }
        // The time-share plot is split into 240 equal bar slots, ignoring Scale and LeftBar.
        Bar = Trunc((X - p.Left) / (width / 240.0));
    } else {
        Bar = Trunc(double(X - p.Left) / std::max(Pane.Scale, 1)) + Pane.LeftBar;
    }
    // Top maps to Max and Bottom to Min: with Top 0, height 100, Max 20 and Min 10, Y 25 gives
    // 17.5.
    Price = float(double(Pane.Max) - (double(Y) - p.Top) * (double(Pane.Max) - Pane.Min) / height);
    return true;
}
