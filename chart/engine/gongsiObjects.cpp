// The drawn objects of a pane and the ray clipper they share with the chart paint.
#include "DrawnObjects.h"
#include "PaneMath.h"
#include "SysUtils.h"

#include <array>
#include <cstdlib>

using PaneMath::Trunc;

// Paints one user-drawn chart object (text, trend line, arc, ratio levels or a fan of rays) onto a
// pane's canvas. PaintDrawnObject builds a short-lived TObjectPainter, whose constructor converts
// the object's first two bar/price anchors to pixels. Paint then sets pen, brush and font from the
// object and dispatches on its kind. Most rays go through Ray, which calls ExtendLineToRect to
// stretch the segment from the first anchor to the plot edge. Level labels go through
// TLevelLabels, which shifts each new label right until it clears the ones already drawn.
bool ExtendLineToRect(int X1, int Y1, int X2, int Y2, const TCanvasRect& Rect, int& X, int& Y)
{
    // Vertical or horizontal segments are not extended, and the caller draws nothing for them.
    if (X1 == X2 || Y1 == Y2) {
        return false;
    }
    // Slope and offset are kept as 32-bit floats.
    const float k = float(double(Y2 - Y1) / double(X2 - X1));
    const float b = float(double(Y1) - double(X1) * double(k));
    // The ray heads for the top edge when the second point is above the first on screen (smaller
    // Y), else for the bottom. The X where it meets that row comes from inverting y = k*x + b.
    Y = Y1 > Y2 ? Rect.Top : Rect.Bottom;
    X = Trunc((double(Y) - b) / k);
    // If that crossing lies beyond a side edge, the side is hit first, so X is pinned there and Y
    // is recomputed. For (0,100) to (10,90) with Left 0, Right 50 and Top 0: k is -1 and b is 100,
    // so the top crossing X is 100, which is past Right, and the end becomes (50,50).
    if (X < Rect.Left) {
        X = Rect.Left;
        Y = Trunc(double(X) * k + b);
    } else if (X > Rect.Right) {
        X = Rect.Right;
        Y = Trunc(double(X) * k + b);
    }
    return true;
}

namespace {

// Space between two labels moved beside each other.
constexpr int LabelGap = 4;

bool Overlap(const TCanvasRect& A, const TCanvasRect& B)
{
    // The comparisons are strict, so rectangles that only share an edge do not count as
    // overlapping.
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

// Label height is measured once, from one capital letter, and used for every label.
TLevelLabels::TLevelLabels(TChartCanvas& Canvas, int Left, int Right)
    : FCanvas(Canvas)
    , FLeft(Left)
    , FRight(Right)
    , FHeight(Canvas.TextHeight("H"))
{
}

void TLevelLabels::Add(int LineY, const std::string& Text)
{
    const int width = FCanvas.TextWidth(Text);
    // The cell sits just above its line: its bottom is one pixel above LineY, and it rises one
    // text height.
    TCanvasRect cell { FLeft, LineY - FHeight - 1, FLeft + width, LineY - 1 };
    // Each move passes one placed label for good, so this ends after at most as many moves as there are labels.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TCanvasRect& placed : FPlaced) {
            if (Overlap(cell, placed)) {
                // The cell jumps to just right of the label it hits and keeps its row. The scan
                // repeats because the new spot may hit another label.
                cell = { placed.Right + LabelGap, cell.Top, placed.Right + LabelGap + width, cell.Bottom };
                moved = true;
            }
        }
    }
    // A label that had to shift and then runs past the right limit is neither drawn nor recorded.
    // A label that never shifted is drawn even if it is wider than the limit.
    if (cell.Left > FLeft && cell.Right > FRight) {
        return;
    }
    FCanvas.TextOut(cell.Left, cell.Top, Text);
    FPlaced.push_back(cell);
}

namespace {

enum TObjectKind : std::int32_t {
    okTrendLine = 2,
    okArc = 7,
    okGolden = 10,
    okPercent = 11,
    okSpeedLines = 19,
    okGann = 20,
    okText = 24,
};

constexpr std::array<double, 3> PercentRatios = { 0.25, 0.333, 0.5 };
constexpr std::array<double, 10> GoldenRatios = { 0.236, 0.382, 0.5, 0.618, 0.809, 1.382, 1.618, 2, 2.382, 2.618 };

// Values 1 to 4 pick a broken pen style. 0 and any other value give solid.
TPenStyle PenStyleOf(std::uint8_t Style)
{
    switch (Style) {
    case 1:
        return TPenStyle::Dash;
    case 2:
        return TPenStyle::Dot;
    case 3:
        return TPenStyle::DashDot;
    case 4:
        return TPenStyle::DashDotDot;
    default:
        return TPenStyle::Solid;
    }
}

class TObjectPainter
{
public:
    TObjectPainter(TChartCanvas& Canvas, const TPaneGeometry& Pane, const XXLine& Object)
        : C(Canvas)
        , P(Pane)
        , O(Object)
        , Clip { Pane.PL, Pane.T, Pane.PR, Pane.H - Pane.B }
    {
        x1 = PointX(0);
        y1 = PointY(0);
        x2 = PointX(1);
        y2 = PointY(1);
    }

    void Paint();

private:
    // Pixel X of anchor K is the centre of that bar's body: its offset from the first visible bar
    // times the bar width, plus half the body width, shifted by the pane's left.
    int PointX(int K) const { return Trunc((O.Bars[K] - P.First) * P.BarW + P.BodyW / 2) + P.L; }
    // Screen Y grows downward, so the scaled price above the pane minimum is lifted by the bottom
    // margin and subtracted from the height.
    int PointY(int K) const { return P.H - (Trunc((double(O.Prices[K]) - P.Min) * P.Ppu) + P.B); }
    void Ray(int X, int Y);
    void Levels(const double* Ratios, std::size_t Count, bool LinesFirst);
    void TrendLine();
    void Arc();
    void SpeedLines();
    void Gann();

    TChartCanvas& C;
    const TPaneGeometry& P;
    const XXLine& O;
    TCanvasRect Clip;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

void TObjectPainter::Paint()
{
    // Drawing state is set before dispatch, so every kind uses the object's colour, style and
    // width. Unknown kinds draw nothing.
    C.SetBrushClear();
    C.SetPenColor(O.Colour);
    C.SetPenStyle(PenStyleOf(O.Style));
    C.SetPenWidth(O.Width);
    C.SetFontColor(O.Colour);
    switch (O.Kind) {
    case okText:
        C.TextOut(x1, y1, O.Text);
        break;
    case okTrendLine:
        TrendLine();
        break;
    case okArc:
        Arc();
        break;
    case okPercent:
        Levels(PercentRatios.data(), PercentRatios.size(), false);
        break;
    case okGolden:
        Levels(GoldenRatios.data(), GoldenRatios.size(), true);
        break;
    case okSpeedLines:
        SpeedLines();
        break;
    case okGann:
        Gann();
        break;
    default:
        break;
    }
}

// Draws from the first anchor through (X, Y) out to the plot edge. Horizontal and vertical rays
// are skipped because ExtendLineToRect rejects them.
void TObjectPainter::Ray(int X, int Y)
{
    int x = 0, y = 0;
    if (ExtendLineToRect(x1, y1, X, Y, Clip, x, y)) {
        C.Line({ x1, y1 }, { x, y });
    }
}

void TObjectPainter::TrendLine()
{
    // Vertical and horizontal trend lines are not drawn.
    if (x2 == x1) {
        return;
    }
    const float k = float(double(y2 - y1) / double(x2 - x1));
    if (k == 0) {
        return;
    }
    const float b = float(double(y1) - double(x1) * double(k));
    // For a screen row, this finds where the line crosses it and clamps that X into the plot's
    // horizontal span. It then recomputes Y from the clamped X so the end stays on the line.
    const auto at = [&](int Row) {
        const int x = std::clamp(Trunc((double(Row) - b) / k), std::min(P.PL, P.PR), std::max(P.PL, P.PR));
        return TCanvasPoint { x, Trunc(double(x) * k + b) };
    };
    // The line spans the full plot height past both anchors and is cut at the side edges.
    C.Line(at(P.T), at(P.H - P.B));
}

void TObjectPainter::Arc()
{
    // Each branch builds an ellipse box 2*dx wide and 2*dy high with the first anchor on its edge,
    // then arcs to the point diametrically opposite. For (100,50) and (130,90): dx is 30 and dy is
    // 40, so the box corners are (100,90) and (160,10) and the arc runs from (100,50) to (160,50).
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (y2 > y1) {
        if (x1 > x2) {
            C.Arc({ x1 - dx, y1, x1 + dx, y1 + 2 * dy }, { x1, y1 }, { x1, y1 + 2 * dy });
        } else {
            C.Arc({ x1, y1 + dy, x1 + 2 * dx, y1 - dy }, { x1, y1 }, { x1 + 2 * dx, y1 });
        }
    } else if (x1 > x2) {
        C.Arc({ x1 - 2 * dx, y1 - dy, x1, y1 + dy }, { x1, y1 }, { x1 - 2 * dx, y1 });
    } else {
        C.Arc({ x1 + dx, y1, x1 - dx, y1 - 2 * dy }, { x1, y1 }, { x1, y1 - 2 * dy });
    }
}

void TObjectPainter::Levels(const double* Ratios, std::size_t Count, bool LinesFirst)
{
    // Rows and values from the engine's stored 32-bit range.
    const float u = (P.StoredMax - P.StoredMin) / float(P.H - P.B - P.T);
    // value and row are inverse linear maps between screen row and price, anchored at the top
    // margin. When the stored range is empty, u is 0 and every price maps to the top row.
    const auto value = [&](int Row) { return double(P.StoredMax - float(Row - P.T) * u); };
    const auto row = [&](double V) { return u == 0 ? P.T : Trunc((double(P.StoredMax) - V) / u) + P.T; };
    // p1 and p2 are the prices at the two anchors' rows, and d is the move that the ratios scale.
    const double p1 = value(y1), p2 = value(y2), d = p2 - p1;
    TLevelLabels labels(C, P.PL + 2, P.PR);
    const std::string base = FormatC("  Base %6.3f", p1);
    const std::string full = FormatC("100.0%% %6.3f", p2);
    // With LinesFirst, both full-width lines are drawn before their labels. Otherwise each label
    // is drawn just before its own line.
    if (LinesFirst) {
        C.Line({ P.PL, y1 }, { P.PR, y1 });
        C.Line({ P.PL, y2 }, { P.PR, y2 });
        labels.Add(y1, base);
        labels.Add(y2, full);
    } else {
        labels.Add(y1, base);
        C.Line({ P.PL, y1 }, { P.PR, y1 });
        labels.Add(y2, full);
        C.Line({ P.PL, y2 }, { P.PR, y2 });
    }
    C.SetPenStyle(TPenStyle::Dot);
    for (std::size_t k = 0; k < Count; ++k) {
        // Levels run from the first anchor toward the second. With p1 10 and p2 20, ratio 0.618
        // gives 16.18, labelled " 61.8% 16.180". Ratios above 1 lie past the second anchor.
        const double level = p1 + d * Ratios[k];
        const int y = row(level);
        // Levels on or beyond the plot's top or bottom row are skipped, which drops the large
        // golden ratios when they run off the pane.
        if (P.T < y && y < P.H - P.B) {
            C.Line({ P.PL, y }, { P.PR, y });
            labels.Add(y, FormatC("%5.1f%% %6.3f", Ratios[k] * 100, level));
        }
    }
    C.SetPenStyle(TPenStyle::Solid);
}

void TObjectPainter::SpeedLines()
{
    // The second anchor must lie to the right of the first.
    if (x2 <= x1) {
        return;
    }
    C.SetPenStyle(TPenStyle::Dot);
    // Integer division truncates toward zero. With y1 100 and y2 160, h is 20, so the dotted rays
    // pass through rows 120 and 140 at x2.
    const int h = (y2 - y1) / 3;
    C.TextOut(x2, y1 + h, "3:1");
    Ray(x2, y1 + h);
    C.TextOut(x2, y1 + 2 * h, "3:2");
    Ray(x2, y1 + 2 * h);
    C.SetPenStyle(TPenStyle::Solid);
    Ray(x2, y2);
}

void TObjectPainter::Gann()
{
    if (x2 <= x1) {
        return;
    }
    // The vertical guide runs toward the pane edge on the second anchor's side: the bottom when
    // that anchor is lower on screen or level, else the top.
    const int ye = y2 >= y1 ? P.H - P.B : P.T;
    C.Line({ x1, y1 }, { x1, ye });
    C.Line({ x1, y1 }, { P.PR, y1 });
    Ray(x2, y2);
    C.SetPenStyle(TPenStyle::Dot);
    static constexpr std::array<int, 4> Parts = { 2, 3, 4, 8 };
    static constexpr std::array<const char*, 4> Texts = { "2:1", "3:1", "4:1", "8:1" };
    for (std::size_t k = 0; k < Parts.size(); ++k) {
        // Each dotted ray keeps x2 and divides the vertical rise by 2, 3, 4 or 8. With y1 100 and
        // y2 180, the rays pass rows 140, 126, 120 and 110.
        const int yn = y1 + (y2 - y1) / Parts[k];
        C.TextOut(x2, yn, Texts[k]);
        Ray(x2, yn);
    }
    for (std::size_t k = 0; k < Parts.size(); ++k) {
        // This set keeps y2 and divides the horizontal run the same way, giving steeper rays. When
        // y2 equals y1, every ray here is horizontal and Ray skips it.
        const int xn = x1 + (x2 - x1) / Parts[k];
        C.TextOut(xn, y2, Texts[k]);
        Ray(xn, y2);
    }
}

} // namespace

void PaintDrawnObject(TChartCanvas& Canvas, const TPaneGeometry& Pane, const XXLine& Object)
{
    // The painter holds references to its arguments, so it is built and used within this one call.
    TObjectPainter(Canvas, Pane, Object).Paint();
}
