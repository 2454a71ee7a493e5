/*
 * Draws a tool's outline in pixel space while it is being placed. TPreview takes the canvas, the
 * plot rectangle, the price range and the tool's first two points, and Draw picks one figure by
 * the tool's kind; kinds not listed draw nothing. DrawToolPreview sets a solid pen, the tool's
 * colour and width, a clear brush and the font colour before each draw, so a figure only switches
 * to a dotted pen and back. Every point and level is a pixel; prices appear only in the level
 * labels, derived from Max and Min.
 */
#include "GPToolPreview.h"

#include "DrawnObjects.h"
#include "PaneMath.h"
#include "SysUtils.h"

#include <array>
#include <cstdlib>
#include <span>

using PaneMath::Trunc;

namespace {

// Fractions of the move from the first point to the second; values above 1 put levels beyond the
// second point.
constexpr std::array<float, 10> GoldenRatios
    = { 0.236f, 0.382f, 0.5f, 0.618f, 0.809f, 1.382f, 1.618f, 2.0f, 2.382f, 2.618f };
constexpr std::array<float, 3> PercentRatios = { 0.25f, 0.333f, 0.5f };

class TPreview
{
public:
    TPreview(TChartCanvas& Canvas, const XXLine& Tool, const TPlotRect& Plot, float Max, float Min)
        : C(Canvas)
        , P(Plot)
        , FMax(Max)
        , FMin(Min)
        , x1(Tool.Bars[0])
        , y1(Trunc(Tool.Prices[0]))
        , x2(Tool.Bars[1])
        , y2(Trunc(Tool.Prices[1]))
    {
    }

    void Draw(std::int32_t Kind)
    {
        switch (Kind) {
        case 2:
            TrendLine();
            break;
        case 7:
            Arc();
            break;
        case 10:
            Levels(GoldenRatios);
            break;
        case 11:
            Levels(PercentRatios);
            break;
        case 19:
            SpeedLines();
            break;
        case 20:
            Gann();
            break;
        default:
            break;
        }
    }

private:
    // Runs from the first point through (X, Y) to where ExtendLineToRect meets the plot rectangle;
    // nothing is drawn when it reports no meeting point.
    void Ray(int X, int Y)
    {
        int x = 0, y = 0;
        if (ExtendLineToRect(x1, y1, X, Y, { P.Left, P.Top, P.Right, P.Bottom }, x, y)) {
            C.Line({ x1, y1 }, { x, y });
        }
    }

    void TrendLine()
    {
        // A vertical line has no slope, and a horizontal one would divide by a zero k in the
        // row-to-column step below, so neither draws anything.
        if (x2 == x1) {
            return;
        }
        const float k = float(y2 - y1) / float(x2 - x1);
        if (k == 0) {
            return;
        }
        const float b = float(y1) - k * float(x1);
        // Finds the column where the line crosses Row. If that column lies outside the plot, the
        // point moves to the side edge at the line's height there, so the segment spans the plot
        // from top to bottom or to a side.
        const auto from = [&](int Row) {
            TCanvasPoint p { Trunc((float(Row) - b) / k), Row };
            if (p.X < P.Left) {
                p = { P.Left, Trunc(float(P.Left) * k + b) };
            }
            if (p.X > P.Right) {
                p = { P.Right, Trunc(float(P.Right) * k + b) };
            }
            return p;
        };
        C.Line(from(P.Top), from(P.Bottom));
    }

    void Arc()
    {
        C.Line({ x1, y1 }, { x2, y2 });
        // With P1 (10, 10) and P2 (20, 30), the centre is (20, 10), the radii are 10 and 20, and
        // the far end is (30, 10).
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        TCanvasPoint centre, end;
        if (y2 > y1) {
            centre = x2 < x1 ? TCanvasPoint { x1, y2 } : TCanvasPoint { x2, y1 };
            end = x2 < x1 ? TCanvasPoint { x1, y1 + 2 * dy } : TCanvasPoint { x1 + 2 * dx, y1 };
        } else {
            centre = x2 < x1 ? TCanvasPoint { x2, y1 } : TCanvasPoint { x1, y2 };
            end = x2 < x1 ? TCanvasPoint { x1 - 2 * dx, y1 } : TCanvasPoint { x1, y1 - 2 * dy };
        }
        // The half from P1 through P2 to the far end runs counter-clockwise in all four cases.
        C.Arc({ centre.X - dx, centre.Y - dy, centre.X + dx, centre.Y + dy }, { x1, y1 }, end);
    }

    void Levels(std::span<const float> Ratios)
    {
        C.Line({ P.Left, y1 }, { P.Right, y1 });
        C.Line({ P.Left, y2 }, { P.Right, y2 });
        const int height = P.Bottom - P.Top;
        if (height <= 0) {
            return;
        }
        // Price per pixel; the price and row lambdas invert each other, with Top at Max.
        const float ppp = (FMax - FMin) / float(height);
        const auto price = [&](int Y) { return FMax - float(Y - P.Top) * ppp; };
        const auto row = [&](float Price) { return Trunc((FMax - Price) / ppp) + P.Top; };
        TLevelLabels labels(C, P.Left + 2, P.Right);
        const float p1 = price(y1), p2 = price(y2);
        labels.Add(y1, FormatC("  Base %6.3f", double(p1)));
        labels.Add(y2, FormatC("100.0%% %6.3f", double(p2)));
        C.SetPenStyle(TPenStyle::Dot);
        for (const float r : Ratios) {
            // Levels come from the two points' prices, not their rows, and only rows strictly
            // inside the plot get a line and a label.
            const float level = p1 + (p2 - p1) * r;
            const int y = row(level);
            if (P.Top < y && y < P.Bottom) {
                C.Line({ P.Left, y }, { P.Right, y });
                labels.Add(y, FormatC("%5.1f%% %6.3f", double(r * 100), double(level)));
            }
        }
        C.SetPenStyle(TPenStyle::Solid);
    }

    void SpeedLines()
    {
        // The figure needs the second point to the right of the first.
        if (x2 <= x1) {
            return;
        }
        // Integer thirds of the vertical distance, taken at the second point's column; the two
        // inner rays are dotted and the ray through P2 is solid.
        const int third = (y2 - y1) / 3;
        C.SetPenStyle(TPenStyle::Dot);
        Ray(x2, y1 + third);
        Ray(x2, y1 + 2 * third);
        C.SetPenStyle(TPenStyle::Solid);
        Ray(x2, y2);
    }

    void Gann()
    {
        if (x2 <= x1) {
            return;
        }
        // A vertical from P1 toward the edge the move heads for, and a horizontal to the right
        // edge.
        C.Line({ x1, y1 }, { x1, y2 >= y1 ? P.Bottom : P.Top });
        C.Line({ x1, y1 }, { P.Right, y1 });
        Ray(x2, y2);
        C.SetPenStyle(TPenStyle::Dot);
        static constexpr std::array<int, 4> Parts = { 2, 3, 4, 8 };
        // Dotted rays through 1/2, 1/3, 1/4 and 1/8 of the rise at P2's column, then through the
        // same fractions of the run at P2's row.
        for (const int n : Parts) {
            Ray(x2, y1 + (y2 - y1) / n);
        }
        for (const int n : Parts) {
            Ray(x1 + (x2 - x1) / n, y2);
        }
        C.SetPenStyle(TPenStyle::Solid);
    }

    TChartCanvas& C;
    // A reference to the caller's rectangle; each TPreview lives only for one Draw call.
    const TPlotRect& P;
    float FMax;
    float FMin;
    int x1, y1, x2, y2;
};

} // namespace

void DrawToolPreview(TChartCanvas& Canvas, const XXLine& Tool, const TPlotRect& Plot, float Max, float Min)
{
    Canvas.SetPenStyle(TPenStyle::Solid);
    Canvas.SetPenColor(Tool.Colour);
    Canvas.SetPenWidth(Tool.Width);
    Canvas.SetBrushClear();
    Canvas.SetFontColor(Tool.Colour);
    TPreview(Canvas, Tool, Plot, Max, Min).Draw(Tool.Kind);
}
