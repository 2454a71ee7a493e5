// The pane renderer: title, value axis, candles, the draw list's directives, date axis and crosshair.
#include "DrawnObjects.h"
#include "FormulaText.h"
#include "PaneMath.h"
#include "SysUtils.h"
#include "UDbcs.h"
#include "gongsi.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Bar values equal to this are left out when GatherRange finds the value range, as are values that
// are not finite.
constexpr double NoValue = -1e7;
// Pixels kept free between two date labels.
constexpr int DateLabelGap = 4;
// The value axis's ticks (their end pixel left out), and where its labels start: a pixel right of the ticks,
// so no tick runs through a sign.
constexpr int TickLength = 8;
constexpr int AxisLabelX = TickLength + 1;
// Axis labels are divided no further than this.
constexpr long long MaxDivisor = 1000000000000000000LL;
constexpr TColor Black = 0x000000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Lime = 0x00FF00;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Cyan = 0xFFFF00;
constexpr TColor Yellow = 0x00FFFF;
constexpr TColor Silver = 0xC0C0C0;
constexpr TColor White = 0xFFFFFF;
// The candle directive that InsertCandles puts at the front of the pane's own draw list.
// OwnCandles recognises it only by this exact text at index 0, so its four arguments name the
// loaded bar series.
constexpr std::string_view CandlesLine = "drawkline=high,low,open,close";
constexpr TColor LightRed = 0x5050FF;
constexpr TColor FocusBack = 0x800040;
// The value labels and the last-price tag.
constexpr int ValueFontSize = 8;
// How far left of its own column a bar's drawing reaches: the widest pen and the segment from the bar before.
constexpr int ColumnReach = 12;
// One fill colour per Btx test, indexed in the same order as that method's tests array.
constexpr TColor TowerColours[6] = { 0x0221F7, 0x009900, 0xEE00EE, 0x03F163, 0xFCFCFC, Yellow };
using PaneMath::FarCoord;
using PaneMath::Trunc;

bool Contains(std::string_view Text, std::string_view Part)
{
    return Text.find(Part) != std::string_view::npos;
}

// The value format of step "value format": the printf pattern and the divisor of every value label.
struct TValueFormat
{
    std::string Pattern = "%7.2f";
    // Every value is divided by this before formatting; BuildValueFormat and AxisFormat only ever
    // multiply it by 10, so it stays a power of ten.
    long long Divisor = 1;
    // Width and Decimals are kept beside Pattern so AxisFormat can narrow them one step at a time
    // and rebuild the pattern from them.
    int Width = 7;
    int Decimals = 2;
};

// Builds the format from the length of Max as an integer. When that length exceeds Width, the
// divisor takes one power of ten per extra character. Example: Width 7 and Max 123456789.4 give
// "123456789", n 9, divisor 100 and pattern "%7.2f". Max 12.3 gives n 2 and pattern "%2.2f".
TValueFormat BuildValueFormat(int Width, double Max, int Decimals)
{
    TValueFormat out;
    // n counts every character of Max rounded to an integer, so a minus sign counts as one.
    const int n = int(FormatC("%.0f", Max).size());
    // Beyond 12 characters no divisor is tried: the fixed pattern "%8.2f" is used with divisor 1.
    if (n > 12) {
        out.Pattern = "%8.2f";
        out.Width = 8;
        return out;
    }
    if (n > Width) {
        for (int k = 0; k < n - Width; ++k) {
            out.Divisor *= 10;
        }
    }
    // Six or more characters keep the full Width, since the divisor has already brought the
    // quotient within it. Fewer characters use their own count, and printf widens the field as the
    // decimals need.
    out.Width = n >= 6 ? Width : n;
    out.Decimals = Decimals;
    out.Pattern = FormatC("%%%d.%df", out.Width, out.Decimals);
    return out;
}

// The decimals a pane's values need: a price pane shows prices in the product's digits; another pane as many
// as give four significant digits of its span (RSI two, MACD the product's), never more than the product's.
int PaneDecimals(double Max, double Min, int Digits, bool PricePane)
{
    // Digits outside 0 to 30 are clamped before use.
    const int digits = std::clamp(Digits, 0, 30);
    const double span = Max - Min;
    // A zero, negative, NaN or infinite span falls back to the product's digits, as a price pane
    // does.
    if (PricePane || !(span > 0) || !std::isfinite(span)) {
        return digits;
    }
    // Span 150 has log10 2.18, floor 2, so 3 - 2 gives 1 decimal. Span 0.5 has floor -1, giving 4,
    // which is then capped at Digits. Spans of 10000 or more give a negative count, which is
    // clamped to 0.
    return std::clamp(3 - int(std::floor(std::log10(span))), 0, digits);
}

// A value on the value axis, divided, with its sign unless it rounds to zero.
std::string AxisLabel(const std::string& Pattern, long long Divisor, double Value)
{
    // The division happens before formatting, so the pattern's decimals apply to the quotient.
    std::string text = FormatC(Pattern.c_str(), Value / double(Divisor));
    const std::size_t minus = text.find('-');
    // "%.2f" of -0.001 gives "-0.00". With no digit from 1 to 9 present, the minus sign is removed
    // and "0.00" is returned, while "-0.01" keeps its sign.
    if (minus != std::string::npos && text.find_first_of("123456789") == std::string::npos) {
        text.erase(minus, 1);
    }
    return text;
}

// Segments whose ends lie beyond the saturation range are cut to the bitmap (in double) before drawing, so
// a huge value never turns into a wrapped integer and the visible part keeps its slope.
bool ClipSegment(double& X1, double& Y1, double& X2, double& Y2, double W, double H)
{
    // The clip box is the bitmap grown by 2 pixels on each side, the same -2 and H+2 bounds that
    // bodies are clamped to.
    const double left = -2, top = -2, right = W + 2, bottom = H + 2;
    // The segment is X1 + t*dx, Y1 + t*dy for t in [0,1]. Each of the four box edges can only
    // raise t0, where the segment enters, or lower t1, where it leaves.
    double t0 = 0, t1 = 1;
    const double dx = X2 - X1, dy = Y2 - Y1;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { X1 - left, right - X1, Y1 - top, bottom - Y1 };
    for (int k = 0; k < 4; ++k) {
        // A zero p means the segment runs parallel to that edge; it is rejected only when it lies
        // wholly on the outer side.
        if (p[k] == 0) {
            if (q[k] < 0) {
                return false;
            }
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        // Entering after leaving means the segment misses the box entirely, so nothing is drawn.
        if (t0 > t1) {
            return false;
        }
    }
    // W = H = 100 and (50,50) to (50,1e9): only the bottom edge limits, with t1 = 52/(1e9-50), so
    // the end becomes (50,102) and the start stays.
    const double x1 = X1 + t0 * dx, y1 = Y1 + t0 * dy;
    X2 = X1 + t1 * dx;
    Y2 = Y1 + t1 * dy;
    // X1 and Y1 are written last because both new ends are computed from the original start.
    X1 = x1;
    Y1 = y1;
    return true;
}

// Reusable buffers, so a paint allocates nothing per bar once they have grown.
struct TScratch
{
    std::vector<TCanvasPoint> Points;
    std::vector<TCanvasLine> LinesA;
    std::vector<TCanvasLine> LinesB;
    std::vector<TCanvasRect> RectsA;
    std::vector<TCanvasRect> RectsB;
    // The series whose visible values set the pane's range, filled afresh by GatherRange.
    std::vector<const Tbian*> Series;
};

TScratch& Scratch()
{
    // thread_local: renderers on the same thread share one set of buffers. The methods here clear
    // a buffer before filling it and empty it once drawn.
    static thread_local TScratch scratch;
    return scratch;
}

// Renders one pane of a TGS engine in separate passes over a TPaneFrame. Prepare measures the
// layout and value range into F. DrawBase draws the bars from F, and Overlay restores the frame
// the engine stored and draws what follows the cursor. Bar loops run from First to Last, with Last
// excluded.
class TPaneRenderer
{
public:
    // Messages is borrowed for the renderer's lifetime and S is the calling thread's shared
    // scratch.
    TPaneRenderer(TGS& Engine, TChartCanvas& Canvas, std::vector<std::string>& Messages)
        : E(Engine)
        , C(Canvas)
        , S(Scratch())
        , Messages(Messages)
    {
    }

    // Lays the pane out and finds its value range, drawing nothing; false when it shows no bars. What it finds
    // wrong goes into Messages.
    bool Prepare(int FirstBar, double BarWidth);
    // Takes the layout and range that a Prepare of the same state gave, instead of finding them again.
    void Resume(const TPaneFrame& Measured);
    // The bars whose drawing cannot reach FromX or beyond are left out (the canvas is clipped there).
    int FromX = INT_MIN;
    // The bars after Prepare: title, axes, candles, directives, date axis; the labels are only noted.
    void DrawBase();
    // Over the base of the engine's frame: the series labels, the crosshair, the drawn objects. With Extents,
    // nothing is drawn and the areas that follow the crosshair and the labels' values are given instead.
    void Overlay(int CursorX, int CursorY, TOverlayExtents* Extents);
    const TPaneFrame& Frame() const { return F; }

private:
    // One draw-list line in the form kind=arguments::style. Arguments are comma separated and read
    // by Arg from index 1, so the candle line's Arg(1) to Arg(4) are high, low, open and close.
    struct TDirective
    {
        std::string Kind;
        std::string ArgText;
        std::string Style;
        std::string Arg(int Index) const { return TGS::GetField(ArgText, ",", Index); }
    };

    static TDirective Split(const std::string& Line);
    std::string PaneTitle() const;
    // The candles the renderer puts first read the bars as loaded; every other directive what the program made.
    bool OwnCandles(std::size_t Index) const
    {
        return Index == 0 && PaneCandles() && E.DrawList.front() == CandlesLine;
    }
    // DRAWK 1 always shows candles; -1 shows them only on the price pane; any other value shows
    // none.
    bool PaneCandles() const { return E.DRAWK == 1 || (E.DRAWK == -1 && E.PricePane); }
    // While EachDirective walks the renderer's own candle line, names go to the engine's GetVar;
    // every other directive resolves through the program P it came from.
    const Tbian* Var(const std::string& Name) const { return FRawNames ? E.GetVar(Name) : P->DrawVar(Name); }
    // Every directive of the pane's program and then of its overlays', with P the program it came from.
    template <class TDo> void EachDirective(TDo Do);
    double RowD(double Value) const;
    int Row(double Value) const { return Trunc(RowD(Value)); }
    // The left pixel of a bar's column. Bars count from First, so bars before First get x left of
    // L, even negative.
    int BarX(int Bar) const { return Trunc((Bar - First) * BarW) + L; }
    // Centre splits the full bar width, while BodyCentre splits the body width. Line series join
    // at Centre; wicks, sticks and marks sit at BodyCentre.
    int Centre(int Bar) const { return BarX(Bar) + Trunc(BarW / 2); }
    // The first bar whose drawing, reaching Reach pixels left of its column, may reach FromX; never past the
    // last bar, whose values colour the series labels.
    int From(int Reach) const
    {
        if (FromX == INT_MIN) {
            return First;
        }
        // FromX 300, Reach 12, L 55, BarW 8, First 100, Last 160: (300-12-55)/8 = 29.1, truncated
        // to 29, gives 100 + 29 - 2 = 127. The upper limit Last - 1 keeps at least the last bar in
        // every loop.
        return std::clamp(Trunc((FromX - Reach - L) / BarW) + First - 2, First, std::max(First, Last - 1));
    }
    int BodyCentre(int Bar) const { return BarX(Bar) + Trunc(BodyW / 2); }
    std::string ValueText(double Value) const { return FormatC(Fmt.Pattern.c_str(), Value); }
    // A value on the axis, divided, with its sign.
    std::string AxisText(double Value) const { return AxisLabel(F.AxisPattern, F.AxisDivisor, Value); }
    // The value of grid row K of G.
    double GridValue(int K, int G) const
    {
        // The top and bottom rows return Max and Min exactly. Rows between step down by the plot
        // height over G, converted to value through Ppu. Max 20, plot 200 pixels, G 5, Ppu 20: row
        // 1 is 20 - 40/20 = 18.
        return K == 0 ? Max : (K == G ? Min : Max - K * (double(H - T - B) / G) / Ppu);
    }
    int GridCount() const;
    // The value format as the axis has room for it.
    TValueFormat AxisFormat();
    // A line that may reach far beyond the bitmap: into Lines when it stays in range, else cut and drawn.
    void AddSegment(std::vector<TCanvasLine>& Lines, double X1, double Y1, double X2, double Y2);
    // A polyline in the current pen; a point out of range splits it, its segments cut to the bitmap.
    void BeginPolyline();
    void PolyPoint(double X, double Y);
    void EndPolyline();
    void AddBody(std::vector<TCanvasRect>& Rects, int Bar, int RowA, int RowB) const;
    void StrokeLines(std::vector<TCanvasLine>& Lines, TColor Colour);
    void FillBodies(std::vector<TCanvasRect>& Rects, TColor Colour);

    bool GatherRange();
    void ValueAxis();
    void InsertCandles();
    void LastPrice();
    void Directives();
    void Directive(const TDirective& D);
    bool Candles(const TDirective& D);
    bool Syline(const TDirective& D);
    bool Stickline(const TDirective& D);
    bool Volstick(const TDirective& D);
    bool Colorstick(const TDirective& D);
    bool Partline(const TDirective& D);
    bool Ployline(const TDirective& D);
    bool Drawicon(const TDirective& D);
    bool Drawtext(const TDirective& D);
    bool Twr(const TDirective& D);
    bool Btx(const TDirective& D);
    void SeriesLabel(const TDirective& D);
    TPaneMarks FindMarks(const Tbian& High, const Tbian& Low) const;
    void DateAxis();
    void Restore(const TPaneFrame& Frame);
    void Labels(TOverlayExtents* Extents);
    void Crosshair(int CursorY, TOverlayExtents* Extents);
    void Drawings();

    TGS& E;
    TChartCanvas& C;
    TScratch& S;
    std::vector<std::string>& Messages;
    TColor Bg = 0;
    // W and H are the canvas size, and T, B, L, R the top, bottom, left and right margins. Wp is
    // the plot's right edge (W - R), and lh the height of one title line.
    int W = 0, H = 0, lh = 0, T = 0, B = 0, L = 0, R = 0, Wp = 0;
    // Count is every bar the engine holds, Vis how many columns fit the plot, and Last the first
    // bar not drawn.
    int First = 0, Count = 0, Vis = 0, Last = 0;
    double BarW = 1, BodyW = 1;
    // Ppu is pixels per value unit, so a value v sits (v - Min) * Ppu pixels above the bottom
    // margin.
    double Max = 0, Min = 0, Ppu = 0;
    // The crosshair's x in pixels, set by Overlay; Labels treats -1 as no crosshair.
    int cx = 0;
    TValueFormat Fmt;
    // The program whose directive is drawn: its series, parameters and colours (0 the pane's own, k overlay k).
    TGS* P = &E;
    // P's index: 0 is the engine, k is overlay k. It is stored with every series label so Labels
    // can find the owner again.
    int FProgram = 0;
    // True only while EachDirective hands over the renderer's own candle line.
    bool FRawNames = false;
    TPaneFrame F;
    std::string Title;
    // Polyline state kept between PolyPoint calls: whether a point came before, whether it was out
    // of range, and its coordinates.
    bool FHavePrev = false;
    bool FPrevFar = false;
    double FPrevX = 0;
    double FPrevY = 0;
};

// "syline=MA5::linedash,colorred" gives Kind "syline", ArgText "MA5" and Style
// "linedash,colorred".
TPaneRenderer::TDirective TPaneRenderer::Split(const std::string& Line)
{
    TDirective d;
    d.Style = TGS::GetField(Line, "::", 2);
    const std::string head = TGS::GetField(Line, "::", 1);
    d.Kind = TGS::GetField(head, "=", 1);
    d.ArgText = TGS::GetField(head, "=", 2);
    return d;
}

double TPaneRenderer::RowD(double Value) const
{
    // Truncated toward zero before the margins are applied, so rows are whole pixels.
    double scaled = std::trunc((Value - Min) * Ppu);
    // NaN compares unequal to itself and is mapped to 0, the bottom of the plot.
    if (!(scaled == scaled)) {
        scaled = 0;
    }
    // Clamping to ±1e15 keeps a huge value finite so AddSegment can still clip it. H 300, B 18,
    // Min 10, Ppu 2 and value 20 give 300 - (20 + 18) = 262; Max lands at about T.
    return double(H) - (std::clamp(scaled, -1e15, 1e15) + B);
}

void TPaneRenderer::AddSegment(std::vector<TCanvasLine>& Lines, double X1, double Y1, double X2, double Y2)
{
    // Inside the FarCoord range the ends are just truncated and the canvas clips them. Beyond it,
    // the segment is cut to the bitmap in double and its ends rounded; a segment wholly outside is
    // dropped.
    if (std::abs(Y1) < FarCoord && std::abs(Y2) < FarCoord && std::abs(X1) < FarCoord && std::abs(X2) < FarCoord) {
        Lines.push_back({ { int(X1), int(Y1) }, { int(X2), int(Y2) } });
        return;
    }
    if (ClipSegment(X1, Y1, X2, Y2, W, H)) {
        Lines.push_back(
            { { int(std::lround(X1)), int(std::lround(Y1)) }, { int(std::lround(X2)), int(std::lround(Y2)) } });
    }
}

void TPaneRenderer::BeginPolyline()
{
    // Must precede every polyline; EndPolyline draws what remains.
    S.Points.clear();
    FHavePrev = false;
}

void TPaneRenderer::PolyPoint(double X, double Y)
{
    // Far means the point can't be handed to the canvas as an int. NaN also counts as far, since
    // every comparison with it fails.
    const bool far = !(std::abs(X) < FarCoord && std::abs(Y) < FarCoord);
    // Any step into or out of a far point ends the current run and draws just that segment through
    // clipping, so its visible slope is kept. The far point itself never enters Points.
    if (FHavePrev && (far || FPrevFar)) {
        // A run of a single point draws nothing.
        if (S.Points.size() >= 2) {
            C.Polyline(S.Points);
        }
        S.Points.clear();
        S.LinesA.clear();
        // LinesA serves as a one-segment buffer here, so a caller must not hold lines in LinesA
        // across PolyPoint.
        AddSegment(S.LinesA, FPrevX, FPrevY, X, Y);
        C.Lines(S.LinesA);
    }
    if (!far) {
        S.Points.push_back({ int(X), int(Y) });
    }
    FHavePrev = true;
    FPrevFar = far;
    FPrevX = X;
    FPrevY = Y;
}

void TPaneRenderer::EndPolyline()
{
    if (S.Points.size() >= 2) {
        C.Polyline(S.Points);
    }
    S.Points.clear();
    FHavePrev = false;
}

void TPaneRenderer::AddBody(std::vector<TCanvasRect>& Rects, int Bar, int RowA, int RowB) const
{
    const int x = BarX(Bar);
    int top = std::min(RowA, RowB);
    int bottom = std::max(RowA, RowB);
    // A flat body is raised one pixel so it still shows: rows 50 and 50 become 49 to 50.
    if (top == bottom) {
        --top;
    }
    // Rows far outside are cut to just beyond the bitmap: the visible part of the body stays the same.
    top = std::clamp(top, -2, H + 2);
    bottom = std::clamp(bottom, -2, H + 2);
    // The right edge is the column's x plus the truncated body width.
    Rects.push_back({ x, top, x + Trunc(BodyW), bottom });
}

void TPaneRenderer::StrokeLines(std::vector<TCanvasLine>& Lines, TColor Colour)
{
    // The pen is set only when there is something to draw, so an empty batch leaves the pen colour
    // as it was. The buffer is emptied for the next batch.
    if (!Lines.empty()) {
        C.SetPenColor(Colour);
        C.Lines(Lines);
        Lines.clear();
    }
}

void TPaneRenderer::FillBodies(std::vector<TCanvasRect>& Rects, TColor Colour)
{
    if (!Rects.empty()) {
        C.SetBrushColor(Colour);
        C.FillRects(Rects);
        Rects.clear();
    }
}

bool TPaneRenderer::Prepare(int FirstBar, double BarWidth)
{
    W = C.Width();
    H = C.Height();
    // The brush colour the canvas holds on entry is taken as the pane's background.
    Bg = C.State().BrushColor;
    BarW = BarWidth > 0 ? BarWidth : 1;
    // BarW 10 gives a body of 8 and BarW 5 gives 4. BarW 2 or less keeps the full width, leaving
    // no gap between bodies.
    BodyW = BarW > 8 ? BarW - 2 : (BarW > 2 ? BarW - 1 : BarW);

    // 1. layout
    lh = C.TextHeight("H") + 2;
    // A hidden title or date axis still leaves half a line of margin.
    T = E.ShowTop ? lh : lh / 2;
    B = E.ShowBottom ? 18 : lh / 2;
    L = E.ShowLeft ? 55 : 0;
    R = E.ShowRight ? 55 : 0;
    Wp = W - R;
    // W 600, R 55, L 55 and BarW 8 give Wp 545 and Vis trunc(490/8) = 61. With First 100 and Count
    // 150, Last becomes 150.
    Vis = Trunc((Wp - L) / BarW);
    First = std::max(FirstBar, 0);
    Count = E.GetDataCount();
    Last = std::min(First + std::max(Vis, 0), Count);

    // 3. title
    Title = PaneTitle();
    // F is rebuilt from nothing on every Prepare; the fields copied into it are what Restore
    // brings back for DrawBase and Overlay.
    F = {};
    F.Laid = true;
    F.W = W;
    F.H = H;
    F.Lh = lh;
    F.T = T;
    F.B = B;
    F.L = L;
    F.R = R;
    F.Wp = Wp;
    F.First = First;
    F.Count = Count;
    F.Vis = Vis;
    F.Last = Last;
    F.BarW = BarW;
    F.BodyW = BodyW;
    F.Back = Bg;
    // Labels use this as the x offset where the series labels begin on the title line.
    F.TitleWidth = C.TextWidth(Title);
    // Without a visible bar (a pane narrower than one bar, or First beyond the bars) nothing reads a bar.
    if (T + B + 5 > H || Count <= 0 || Last <= First) {
        return false;
    }
    // 5. value range and 6. value format
    if (!GatherRange()) {
        return false;
    }
    // The value format is built from Max with width 7. The axis format is derived only afterwards,
    // because AxisFormat starts from Fmt.
    Fmt = BuildValueFormat(7, Max, PaneDecimals(Max, Min, E.Digits, E.PricePane));
    F.Ranged = true;
    F.Max = Max;
    F.Min = Min;
    F.Ppu = Ppu;
    F.Pattern = Fmt.Pattern;
    F.Divisor = Fmt.Divisor;
    const TValueFormat axis = AxisFormat();
    F.AxisPattern = axis.Pattern;
    F.AxisDivisor = axis.Divisor;
    // Runs before the mark search and every later walk, so they all see the candle line at index
    // 0.
    InsertCandles();
    // Marks are found for every drawkline whose four series exist, in the pane's program or an
    // overlay. FindMarks reads only high and low.
    EachDirective([&](const TDirective& d) {
        if (d.Kind != "drawkline") {
            return;
        }
        const Tbian* high = Var(d.Arg(1));
        const Tbian* low = Var(d.Arg(2));
        if (high && low && Var(d.Arg(3)) && Var(d.Arg(4))) {
            F.Marks.push_back(FindMarks(*high, *low));
        }
    });
    // The last-price line uses the close of the last drawn bar, Last - 1, and only when it falls
    // inside the range.
    if (const Tbian* close = E.PricePane ? E.FindVar("close") : nullptr) {
        const double v = close->Values[std::size_t(Last - 1)];
        if (Min <= v && v <= Max) {
            F.LastPriceRow = Row(v);
            int t = F.LastPriceRow;
            // With T 16, a row of 20 gives 20 - 7 < 16, so the tag moves to 23. With H 300 and lh
            // 16, a row past 288 is pulled up to 288 so the tag stays on the canvas.
            if (t - 7 < T) {
                t = T + 7;
            }
            if (t - 6 + lh + 2 > H) {
                t = H + 4 - lh;
            }
            F.LastPriceTag = t;
            // Divided by the value format's divisor, which may differ from the axis divisor.
            F.LastPriceText = ValueText(v / double(Fmt.Divisor));
            // The tag is written in the value axis's font, which may stand taller than the title's line.
            const int titleSize = C.State().FontSize;
            C.SetFontSize(ValueFontSize);
            F.LastPriceTextHeight = C.TextHeight(F.LastPriceText);
            C.SetFontSize(titleSize);
        }
    }
    return true;
}

std::string TPaneRenderer::PaneTitle() const
{
    // StkLabel is used when StkName is empty.
    std::string title = E.StkName.empty() ? E.StkLabel : E.StkName;
    if (!E.Week.empty()) {
        title += "(" + E.Week;
        // The QuanStyle qualifier is appended only inside the Week parentheses.
        if (E.QuanStyle == qsBack) {
            title += FromUtf8(u8".后复权");
        } else if (E.QuanStyle == qsBefore) {
            title += FromUtf8(u8".前复权");
        }
        title += ")";
    }
    if (!E.TECHNAME.empty()) {
        // The technique name is upper-cased and padded with a space on both sides.
        title += " " + AnsiUpperCase(E.TECHNAME) + " ";
    }
    return title;
}

void TPaneRenderer::Resume(const TPaneFrame& Measured)
{
    // Nothing is gathered again: layout, range, marks and last-price tag all come from Measured,
    // and Messages stays empty. Only the title text is rebuilt.
    Restore(Measured);
    Title = PaneTitle();
}

void TPaneRenderer::DrawBase()
{
    // PlotRect is offset by the margins from its current Left and Top rather than set. Right and
    // Bottom then follow from the new Left and Top.
    E.PlotRect.Left += L;
    E.PlotRect.Right = E.PlotRect.Left + W - L - R + 1;
    E.PlotRect.Top += T;
    E.PlotRect.Bottom = E.PlotRect.Top + H - T - B - 1;
    E.BarWidth = float(BarW);
    E.FirstBar = First;
    // Cleared here; Overlay sets it again for the cursor.
    E.CursorBar = 0;
    if (E.ShowTop) {
        // ~Bg & 0xFFFFFF inverts each colour channel of the background, so a black background
        // (0x000000) gives 0xFFFFFF.
        C.SetFontColor(~Bg & 0xFFFFFF);
        if (E.Focused) {
            C.SetBrushColor(FocusBack);
        } else {
            C.SetBrushClear();
        }
        C.TextOut(L + 2, 2, Title);
    }
    // 4. axis strip
    if (E.ShowLeft || E.ShowRight) {
        C.SetPenColor(E.LineColor);
        C.SetPenStyle(TPenStyle::Solid);
        C.SetPenWidth(1);
        C.SetBrushColor(Black);
        // With both axes shown, only the left strip is framed here.
        if (E.ShowLeft) {
            C.Rectangle({ 0, 0, L + 1, H });
        } else {
            C.Rectangle({ Wp, 0, Wp + R, H });
        }
        C.SetBrushColor(Bg);
    }
    // Without a range (no bars, or no series found) only the title and the axis strip are drawn.
    if (!F.Ranged) {
        return;
    }
    // 7 to 12
    ValueAxis();
    LastPrice();
    Directives();
    DateAxis();
    // The font size current after all base drawing is kept, so Overlay writes the crosshair tags
    // in the same size.
    F.CursorFontSize = C.State().FontSize;
}

void TPaneRenderer::Restore(const TPaneFrame& Frame)
{
    F = Frame;
    W = F.W;
    H = F.H;
    lh = F.Lh;
    T = F.T;
    B = F.B;
    L = F.L;
    R = F.R;
    Wp = F.Wp;
    First = F.First;
    Count = F.Count;
    Vis = F.Vis;
    Last = F.Last;
    BarW = F.BarW;
    BodyW = F.BodyW;
    Max = F.Max;
    Min = F.Min;
    Ppu = F.Ppu;
    Fmt.Pattern = F.Pattern;
    Fmt.Divisor = F.Divisor;
    Bg = F.Back;
}

void TPaneRenderer::Overlay(int CursorX, int CursorY, TOverlayExtents* Extents)
{
    // Works only from the frame that DrawMeasured stored in E.Frame, so DrawBase must have run for
    // the current state first.
    Restore(E.Frame);
    if (!F.Laid) {
        return;
    }
    // 2. crosshair x
    cx = CursorX;
    int keyBar = CursorX;
    // CursorY -2 means CursorX is a bar index, not a pixel: it is clamped to the drawn bars and
    // turned into that bar's centre. First 100, BarW 10, L 55 and bar 105 give cx = 50 + 55 + 5 -
    // 1 = 109.
    if (CursorY == -2) {
        keyBar = std::max(std::min(CursorX, Last - 1), First);
        cx = Trunc((keyBar - First) * BarW) + L + Trunc(BarW / 2) - (BarW > 8 ? 1 : 0);
    }
    if (!F.Ranged) {
        return;
    }
    C.SetPenStyle(TPenStyle::Solid);
    C.SetPenWidth(1);
    C.SetFontName("Tahoma");
    Labels(Extents);
    // 11. cursor bar; also when only the extents are measured, as a move may draw nothing of the overlay
    E.CursorBar = keyBar;
    if (CursorY != -2) {
        // Pixel 109 with L 55, BarW 10 and First 100 gives bar 105. Negative results become First,
        // and results past the data become Count - 1.
        int bar = Trunc((cx - L) / BarW) + First;
        if (bar < 0) {
            bar = First;
        }
        if (bar >= Count) {
            bar = Count - 1;
        }
        E.CursorBar = bar;
    }
    C.SetFontSize(F.CursorFontSize);
    Crosshair(CursorY, Extents);
    // Drawn objects are painted only on a real draw and never measured.
    if (!Extents) {
        Drawings();
    }
}

bool TPaneRenderer::GatherRange()
{
    std::vector<const Tbian*>& series = S.Series;
    series.clear();
    bool zero = false;
    auto add = [&](const std::string& Name) {
        if (const Tbian* found = Var(Name)) {
            series.push_back(found);
            return true;
        }
        return false;
    };
    EachDirective([&](const TDirective& d) {
        // Any stick style or a volstick lets the range reach down to zero when every value is
        // positive, further below.
        if (Contains(d.Style, "stick,") || d.Kind == "volstick") {
            zero = true;
        }
        // These three kinds take their price series from argument 2. A missing one is reported
        // unless the kind is ployline; the message joins a fixed prefix, the name and the
        // NotDefined text.
        if (d.Kind == "ployline" || d.Kind == "drawicon" || d.Kind == "drawtext") {
            const std::string name = d.Arg(2);
            if (!add(name) && d.Kind != "ployline") {
                Messages.push_back(FromUtf8(u8"变量名: ") + name + " " + FormulaText(TFormulaText::NotDefined));
            }
        } else if (d.Kind == "drawkline") {
            for (int k = 1; k <= 4; ++k) {
                add(d.Arg(k));
            }
        } else if (d.Kind == "stickline") {
            add(d.Arg(1));
            add(d.Arg(2));
        } else {
            add(d.Arg(1));
        }
    });
    // On the first Prepare, GatherRange runs before InsertCandles, so the candle line may not be
    // listed yet. The loaded series are added directly so they still count.
    if (PaneCandles()) {
        for (const char* name : { "open", "close", "high", "low" }) {
            if (const Tbian* found = E.FindVar(name)) {
                series.push_back(found);
            }
        }
    }
    // No series at all leaves the pane unranged, and Prepare returns false.
    if (series.empty()) {
        return false;
    }
    Max = -1e10;
    Min = 1e10;
    for (const Tbian* item : series) {
        const double* v = item->Values.data();
        // Every series must hold at least Last values, because indices up to Last - 1 are read
        // without a check.
        for (int i = First; i < Last; ++i) {
            if (v[i] != NoValue && std::isfinite(v[i])) {
                Max = std::max(Max, v[i]);
                Min = std::min(Min, v[i]);
            }
        }
    }
    if (zero && Min > 0) {
        Min = 0;
    }
    // Max 20 becomes 20.04.
    Max *= 1.002;
    // A Max whose magnitude is under 0.0001 becomes 0, and a Min likewise becomes -0.001, so two
    // zero extremes still give a span of 0.001.
    if (std::trunc(Max * 10000) == 0) {
        Max = 0;
    }
    if (std::trunc(Min * 10000) == 0) {
        Min = -0.001;
    }
    E.Max = float(Max);
    E.Min = float(Min);
    // Max 20.04, Min 10 and a plot height of 268 give Ppu = 268 / 10.04 ≈ 26.7. A non-finite
    // quotient is reset to 0, which maps every value to the bottom row.
    Ppu = double(H - T - B) / (Max - Min);
    if (!std::isfinite(Ppu)) {
        Ppu = 0;
    }
    return true;
}

int TPaneRenderer::GridCount() const
{
    const int span = H - T - B;
    const int g = Trunc(span / 40.0);
    // A 268-pixel plot gives 6 intervals, so 7 rows. A 30-pixel plot with lh 16 gives trunc(30/22)
    // + 1 = 2, and the fallback never exceeds 6.
    return g != 0 ? g : std::min(6, Trunc(double(span) / (lh + 6)) + 1);
}

TValueFormat TPaneRenderer::AxisFormat()
{
    // Measured in the labels' font, the caller's font left as it was.
    const std::string font = C.State().FontName;
    const int size = C.State().FontSize;
    C.SetFontName("Tahoma");
    C.SetFontSize(ValueFontSize);
    // Inside the right axis strip's outline; on the left axis, right-aligned 2 pixels from the plot.
    const int room = std::min(E.ShowRight ? R - AxisLabelX - 1 : INT_MAX, E.ShowLeft ? L - 2 : INT_MAX);
    const int g = GridCount();
    TValueFormat axis = Fmt;
    // Every grid row's label, top to bottom, must fit the room.
    const auto fits = [&] {
        for (int k = 0; k <= g; ++k) {
            if (C.TextWidth(AxisLabel(axis.Pattern, axis.Divisor, GridValue(k, g))) > room) {
                return false;
            }
        }
        return true;
    };
    // A label too wide for its axis loses its padding, then decimals, then is divided further (the tag says
    // by what).
    while (!fits() && axis.Divisor < MaxDivisor) {
        if (axis.Width > 0) {
            axis.Width = 0;
        } else if (axis.Decimals > 0) {
            --axis.Decimals;
        } else {
            axis.Divisor *= 10;
        }
        // The pattern is rebuilt without padding at every step, so Width matters here only as the
        // first thing to drop.
        axis.Pattern = FormatC("%%.%df", axis.Decimals);
    }
    C.SetFontName(font);
    C.SetFontSize(size);
    return axis;
}

void TPaneRenderer::ValueAxis()
{
    C.SetFontName("Tahoma");
    C.SetFontSize(ValueFontSize);
    const int g = GridCount();
    // Rows lie at k * step below T for k from 0 to g, so row g lands at about H - B.
    const double step = double(H - T - B) / g;
    C.SetPenColor(E.LineColor);
    C.SetPenStyle(TPenStyle::Solid);
    S.LinesA.clear();
    S.LinesB.clear();
    for (int k = 0; k <= g; ++k) {
        const int y = Trunc(k * step) + T;
        // A tick runs out from the plot's right edge into the strip, and a dotted grid line
        // crosses the full width from 0 to Wp.
        S.LinesA.push_back({ { Wp, y }, { Wp + TickLength, y } });
        S.LinesB.push_back({ { 0, y }, { Wp, y } });
    }
    C.Lines(S.LinesA);
    C.SetPenStyle(TPenStyle::Dot);
    C.Lines(S.LinesB);
    C.SetPenStyle(TPenStyle::Solid);
    C.SetBrushClear();
    C.SetFontColor(E.LineColor);
    for (int k = 0; k <= g; ++k) {
        // Each label sits 6 pixels above its row, but never above the canvas top.
        const int y = std::max(Trunc(k * step) + T - 6, 0);
        const std::string text = AxisText(GridValue(k, g));
        if (E.ShowLeft) {
            // Left labels are right-aligned 2 pixels from L.
            C.TextOut(L - C.TextWidth(text) - 2, y, text);
        }
        if (E.ShowRight) {
            C.TextOut(Wp + AxisLabelX, y, text);
        }
    }
    // The tag shows the axis divisor. Divisor 100 gives "×100"; 10000 or more is shown in units of
    // 10000 followed by a suffix character, so 100000 gives "×10" and the suffix.
    if (F.AxisDivisor > 1) {
        const long long divisor = F.AxisDivisor;
        const std::string tag = divisor < 10000 ? FromUtf8(u8"×") + std::to_string(divisor)
                                                : FromUtf8(u8"×") + std::to_string(divisor / 10000) + FromUtf8(u8"万");
        C.SetPenColor(Red);
        C.Rectangle({ 1, H - lh - 2, L, H - 1 });
        C.SetFontColor(Red);
        const int tw = C.TextWidth(tag);
        if (E.ShowLeft) {
            C.TextOut((L - tw) / 2, H - lh, tag);
        }
        if (E.ShowRight) {
            C.TextOut(Wp + 1, H - lh, tag);
        }
    }
}

void TPaneRenderer::InsertCandles()
{
    if (!PaneCandles()) {
        return;
    }
    // All four loaded series must exist; otherwise no candle line is added.
    for (const char* name : { "high", "low", "open", "close" }) {
        if (!E.FindVar(name)) {
            return;
        }
    }
    // Inserted once only: a later Prepare finds the line already at the front.
    if (E.DrawList.empty() || E.DrawList.front() != CandlesLine) {
        E.DrawList.insert(E.DrawList.begin(), std::string(CandlesLine));
    }
}

void TPaneRenderer::LastPrice()
{
    // INT_MIN means Prepare set no last-price row, for lack of a close or because it fell outside
    // the range.
    if (F.LastPriceRow == INT_MIN) {
        return;
    }
    const int y = F.LastPriceRow, t = F.LastPriceTag;
    C.SetPenColor(Silver);
    C.SetPenStyle(TPenStyle::Solid);
    C.Line({ L, y }, { Wp, y });
    const std::string& text = F.LastPriceText;
    C.SetFontColor(Silver);
    if (E.ShowLeft) {
        C.SetBrushClear();
        // The left tag is an outline around the text; the right one is a blue box ending 12 pixels
        // short of the strip's edge.
        C.Rectangle({ 1, t - 7, L - 1, t - 6 + lh + 2 });
        C.TextOut(L - C.TextWidth(text) - 2, t - 4, text);
    }
    if (E.ShowRight) {
        C.SetBrushColor(Blue);
        C.FillRect({ Wp, t - 4, Wp + R - 12, t - 8 + lh + 2 });
        C.TextOut(Wp + 6, t - 4, text);
    }
}

void TPaneRenderer::Directives()
{
    // Directives may not change the list while it is walked; the candles line was inserted before.
    EachDirective([&](const TDirective& d) {
        // Every directive starts from a solid 1-pixel pen and a clear brush; styled kinds change
        // them further through ApplyLineStyle.
        C.SetPenStyle(TPenStyle::Solid);
        C.SetPenWidth(1);
        C.SetBrushClear();
        Directive(d);
    });
}

template <class TDo> void TPaneRenderer::EachDirective(TDo Do)
{
    // Walks the engine as program 0, then each overlay. P, FProgram and FRawNames describe the
    // current directive while Do runs and are reset to the engine afterwards, so Var outside a
    // walk resolves in the engine.
    const auto& overlays = E.Overlays();
    for (std::size_t k = 0; k <= overlays.size(); ++k) {
        P = k == 0 ? &E : overlays[k - 1].get();
        FProgram = int(k);
        for (std::size_t index = 0; index < P->DrawList.size(); ++index) {
            FRawNames = k == 0 && OwnCandles(index);
            Do(Split(P->DrawList[index]));
        }
    }
    P = &E;
    FProgram = 0;
    FRawNames = false;
}

void TPaneRenderer::Directive(const TDirective& D)
{
    bool label = true;
    const std::string& k = D.Kind;
    // The candle directive never gets a series label.
    if (k == "drawkline") {
        Candles(D);
        return;
    }
    if (k == "syline") {
        label = Syline(D);
    } else if (k == "stickline") {
        label = Stickline(D);
    } else if (k == "volstick") {
        label = Volstick(D);
    } else if (k == "colorstick") {
        label = Colorstick(D);
    } else if (k == "partline") {
        label = Partline(D);
    } else if (k == "ployline") {
        label = Ployline(D);
    } else if (k == "drawicon") {
        label = Drawicon(D);
    } else if (k == "drawtext") {
        label = Drawtext(D);
    } else if (k == "twr") {
        label = Twr(D);
    } else if (k == "btx") {
        label = Btx(D);
    }
    // Each drawing method returns whether a label follows, and the label takes the pen colour the
    // method left. An unknown kind draws nothing, yet still gets a label when its first argument
    // names a series.
    if (label) {
        SeriesLabel(D);
    }
}

void TPaneRenderer::SeriesLabel(const TDirective& D)
{
    if (!E.ShowTop) {
        return;
    }
    // Only a directive whose first argument resolves to a series gets a label.
    const std::string name = D.Arg(1);
    if (!Var(name)) {
        return;
    }
    // Its value follows the crosshair: it is written over the bars with the crosshair.
    F.Labels.push_back({ name, C.State().PenColor, C.State().FontSize, FProgram });
}

void TPaneRenderer::Labels(TOverlayExtents* Extents)
{
    if (F.Labels.empty()) {
        return;
    }
    // Labels start right after the title.
    int offset = F.TitleWidth;
    if (Extents) {
        // The whole rest of the title line: the labels' widths change with their values.
        C.SetFontSize(F.Labels.front().FontSize);
        // When measuring, the area runs from the first label to the right edge, one title line
        // high.
        Extents->Labels.push_back({ L + 2 + offset, 2, W, 2 + C.TextHeight("H") });
    }
    // Labels show the last drawn bar, or the bar under the crosshair when that bar is one of those
    // drawn.
    int bar = Last - 1;
    if (E.ShowCursor && cx != -1) {
        const int at = Trunc((cx - L) / BarW) + First;
        if (at >= 0 && at <= Last - 1) {
            bar = at;
        }
    }
    C.SetBrushClear();
    const auto& overlays = E.Overlays();
    for (const TPaneLabel& label : F.Labels) {
        // A Program past the overlay list finds no owner, so its label is skipped.
        TGS* owner = label.Program == 0                     ? &E
            : std::size_t(label.Program) <= overlays.size() ? overlays[std::size_t(label.Program) - 1].get()
                                                            : nullptr;
        const Tbian* series = owner ? owner->DrawVar(label.Name) : nullptr;
        // A bar beyond the series' Count is skipped as well.
        if (!series || bar >= series->Count) {
            continue;
        }
        // A label "ma5" with value 12.3456 and pattern "%7.2f" reads "MA5:  12.35".
        const std::string text = AnsiUpperCase(label.Name) + ":" + ValueText(series->Values[std::size_t(bar)]);
        if (Extents) {
            Extents->LabelTexts.push_back({ text, label.Colour, label.FontSize });
            continue;
        }
        C.SetFontSize(label.FontSize);
        C.SetFontColor(label.Colour);
        C.TextOut(L + 2 + offset, 2, text);
        // The next label starts 3 pixels after this one.
        offset += C.TextWidth(text) + 3;
    }
}

TPaneMarks TPaneRenderer::FindMarks(const Tbian& High, const Tbian& Low) const
{
    // The first bar of the highest high and of the lowest low; their points are placed once.
    const double* high = High.Values.data();
    const double* low = Low.Values.data();
    int top = First, bottom = First;
    for (int i = First + 1; i < Last; ++i) {
        if (high[i] > high[top]) {
            top = i;
        }
        if (low[i] < low[bottom]) {
            bottom = i;
        }
    }
    TPaneMarks m;
    if (Last <= First) {
        return m;
    }
    // Both points sit at the bar's body centre and on the value's row; Prepare keeps one pair per
    // drawkline in F.Marks.
    m.High = high[top];
    m.HighPoint = { BodyCentre(top), Trunc(RowD(m.High)) };
    m.Low = low[bottom];
    m.LowPoint = { BodyCentre(bottom), Trunc(RowD(m.Low)) };
    return m;
}

bool TPaneRenderer::Candles(const TDirective& D)
{
    const Tbian* high = Var(D.Arg(1));
    const Tbian* low = Var(D.Arg(2));
    const Tbian* open = Var(D.Arg(3));
    const Tbian* close = Var(D.Arg(4));
    if (!high || !low || !open || !close) {
        return false;
    }
    std::vector<TCanvasLine>& upWicks = S.LinesA;
    std::vector<TCanvasLine>& downWicks = S.LinesB;
    std::vector<TCanvasRect>& upBodies = S.RectsA;
    std::vector<TCanvasRect>& downBodies = S.RectsB;
    upWicks.clear();
    downWicks.clear();
    upBodies.clear();
    downBodies.clear();
    // ksAmericia draws ticks instead of bodies. upTicks and upWicks are the same vector (likewise
    // down), so ticks and wicks share a batch and a colour.
    const bool bars = E.KStyle == ksAmericia;
    std::vector<TCanvasLine>& upTicks = upWicks;
    std::vector<TCanvasLine>& downTicks = downWicks;
    // From(ColumnReach) skips bars whose drawing can't reach FromX.
    for (int i = From(ColumnReach); i < Last; ++i) {
        const double o = open->Values[std::size_t(i)], c = close->Values[std::size_t(i)];
        const double h = high->Values[std::size_t(i)], l = low->Values[std::size_t(i)];
        // A bar whose close equals its open counts as down.
        const bool up = c > o;
        const int xc = BodyCentre(i);
        const double yh = RowD(h), yl = RowD(l);
        AddSegment(up ? upWicks : downWicks, xc, yh, xc, yl);
        const int x = BarX(i);
        if (bars) {
            const int half = x + Trunc(BodyW / 2);
            // The close tick runs across the left half at the close's row, and the open tick
            // across the right half at the open's row.
            AddSegment(up ? upTicks : downTicks, x, RowD(c), half, RowD(c));
            AddSegment(up ? upTicks : downTicks, half, RowD(o), x + Trunc(BodyW), RowD(o));
        } else {
            int yo = Row(o), yc = Row(c);
            // A flat body is made one pixel tall, then both rows are clamped to just beyond the
            // bitmap.
            if (yo == yc) {
                ++yc;
            }
            TCanvasRect body { x, std::clamp(std::min(yo, yc), -2, H + 2), x + Trunc(BodyW),
                               std::clamp(std::max(yo, yc), -2, H + 2) };
            (up ? upBodies : downBodies).push_back(body);
        }
    }
    // One batch per colour: the bars of one colour never overlap those of the other.
    C.SetPenStyle(TPenStyle::Solid);
    // Up bars get light-red wicks and outlines, with the body filled in the background colour.
    // Down bars get cyan wicks and solid cyan bodies.
    StrokeLines(upWicks, LightRed);
    if (!upBodies.empty()) {
        C.SetPenColor(LightRed);
        C.SetBrushColor(Bg);
        C.Rectangles(upBodies);
        upBodies.clear();
    }
    StrokeLines(downWicks, Cyan);
    FillBodies(downBodies, Cyan);

    // Recomputed here from the same high and low that Prepare used.
    const TPaneMarks marks = FindMarks(*high, *low);
    const TCanvasPoint hiPoint = marks.HighPoint, loPoint = marks.LowPoint;
    C.SetPenColor(Cyan);
    C.SetBrushColor(Black);
    C.SetFontColor(Cyan);
    // %.15g prints up to 15 significant digits with no padding or divisor.
    const std::string highText = FormatC("%.15g", marks.High);
    const std::string lowText = FormatC("%.15g", marks.Low);
    // The high mark is a leader running down-right and then a 45-pixel horizontal, with its text
    // beside them. The low mark is a 60-pixel horizontal with its text above.
    C.Line(hiPoint, { hiPoint.X + 15, hiPoint.Y + 20 });
    C.Line({ hiPoint.X + 15, hiPoint.Y + 20 }, { hiPoint.X + 60, hiPoint.Y + 20 });
    C.TextOut(hiPoint.X + 17, hiPoint.Y + 5, highText);
    C.Line(loPoint, { loPoint.X + 60, loPoint.Y });
    C.TextOut(loPoint.X + 2, loPoint.Y - 15, lowText);
    return true;
}

bool TPaneRenderer::Syline(const TDirective& D)
{
    // The directive's own program turns its style words into pen style, colour and width.
    P->ApplyLineStyle(C, D.Style);
    const std::string name = D.Arg(1);
    if (const Tbian* series = Var(name)) {
        // A styled line's dashes run on from its first bar in view: a drawing of some columns starts there too.
        const bool dashed = C.State().PenStyle != TPenStyle::Solid && C.State().PenWidth <= 1;
        BeginPolyline();
        // A solid or thick line starts two bars before From(ColumnReach), never before First, so
        // its first visible segment has its left end.
        for (int i = dashed ? First : std::max(First, From(ColumnReach) - 2); i < Last; ++i) {
            PolyPoint(Centre(i), RowD(series->Values[std::size_t(i)]));
        }
        EndPolyline();
        return true;
    }
    // A name that is no series but a constant gives a horizontal line across the plot and no
    // label.
    double constant = 0;
    if (P->TryConst(name, constant)) {
        S.LinesA.clear();
        AddSegment(S.LinesA, L, RowD(constant), Wp, RowD(constant));
        C.Lines(S.LinesA);
    }
    return false;
}

bool TPaneRenderer::Stickline(const TDirective& D)
{
    const Tbian* a = Var(D.Arg(1));
    const Tbian* b = Var(D.Arg(2));
    if (!a || !b) {
        return false;
    }
    const TColor up = P->ColorFromName(D.Arg(3)), down = P->ColorFromName(D.Arg(4));
    S.LinesA.clear();
    S.LinesB.clear();
    bool rising = false;
    for (int i = From(ColumnReach); i < Last; ++i) {
        const double va = a->Values[std::size_t(i)], vb = b->Values[std::size_t(i)];
        const int x = BodyCentre(i);
        // A bar counts as rising when the first series is above the second; equal values go to the
        // down batch.
        rising = va > vb;
        AddSegment(rising ? S.LinesA : S.LinesB, x, RowD(va), x, RowD(vb));
    }
    StrokeLines(S.LinesB, down);
    StrokeLines(S.LinesA, up);
    // The label takes the colour of the last bar, as if the bars had been drawn one by one.
    C.SetPenColor(rising ? up : down);
    return true;
}

bool TPaneRenderer::Volstick(const TDirective& D)
{
    const Tbian* vol = Var(D.Arg(1));
    const Tbian* open = Var(D.Arg(2));
    const Tbian* close = Var(D.Arg(3));
    if (!vol || !open || !close) {
        return false;
    }
    const TColor up = P->ColorFromName(D.Arg(4)), down = P->ColorFromName(D.Arg(5));
    // Volume sticks grow from the bottom of the plot, not from the row of zero.
    const int bottom = H - B;
    S.RectsA.clear();
    S.RectsB.clear();
    S.LinesA.clear();
    S.LinesB.clear();
    bool rising = false;
    for (int i = From(ColumnReach); i < Last; ++i) {
        rising = close->Values[std::size_t(i)] > open->Values[std::size_t(i)];
        const double top = RowD(vol->Values[std::size_t(i)]);
        const int x = BarX(i);
        // Under one pixel per bar each stick is a line; otherwise it is a rectangle. Up rectangles
        // are outlines filled with the background, down ones solid.
        if (BarW >= 1) {
            (rising ? S.RectsA : S.RectsB)
                .push_back({ x, Trunc(std::clamp(top, -2.0, H + 2.0)), x + Trunc(BodyW), bottom });
        } else {
            AddSegment(rising ? S.LinesA : S.LinesB, x, top, x, bottom);
        }
    }
    if (!S.RectsA.empty()) {
        C.SetPenColor(up);
        C.SetBrushColor(Bg);
        C.Rectangles(S.RectsA);
    }
    if (!S.RectsB.empty()) {
        C.SetPenColor(down);
        C.SetBrushColor(down);
        C.Rectangles(S.RectsB);
    }
    StrokeLines(S.LinesA, up);
    StrokeLines(S.LinesB, down);
    // The label colour follows the last bar, and the brush is cleared again for the next
    // directive.
    C.SetPenColor(rising ? up : down);
    C.SetBrushClear();
    return true;
}

bool TPaneRenderer::Colorstick(const TDirective& D)
{
    const Tbian* series = Var(D.Arg(1));
    if (!series) {
        return false;
    }
    const TColor up = P->ColorFromName(D.Arg(2)), down = P->ColorFromName(D.Arg(3));
    // The row of zero: a white zero line across the plot is drawn first, then each bar as a stick
    // from its value to zero.
    const double zero = RowD(0);
    S.LinesA.clear();
    AddSegment(S.LinesA, L, zero, Wp, zero);
    StrokeLines(S.LinesA, White);
    S.LinesB.clear();
    bool rising = false;
    for (int i = From(ColumnReach); i < Last; ++i) {
        const double v = series->Values[std::size_t(i)];
        const int x = BodyCentre(i);
        // Only positive values rise; zero and negatives use the down colour.
        rising = v > 0;
        AddSegment(rising ? S.LinesA : S.LinesB, x, RowD(v), x, zero);
    }
    StrokeLines(S.LinesB, down);
    StrokeLines(S.LinesA, up);
    C.SetPenColor(rising ? up : down);
    return true;
}

bool TPaneRenderer::Partline(const TDirective& D)
{
    const Tbian* series = Var(D.Arg(1));
    if (!series) {
        return false;
    }
    const TColor up = P->ColorFromName(D.Arg(2)), down = P->ColorFromName(D.Arg(3));
    S.LinesA.clear();
    S.LinesB.clear();
    bool rising = false;
    // Starts at First + 1 or later, since each segment needs the bar before it; the colour tells
    // whether the value rose.
    for (int i = std::max(First + 1, From(ColumnReach)); i < Last; ++i) {
        const double prev = series->Values[std::size_t(i - 1)], v = series->Values[std::size_t(i)];
        rising = v > prev;
        AddSegment(rising ? S.LinesA : S.LinesB, Centre(i - 1), RowD(prev), Centre(i), RowD(v));
    }
    StrokeLines(S.LinesB, down);
    StrokeLines(S.LinesA, up);
    C.SetPenColor(rising ? up : down);
    return true;
}

bool TPaneRenderer::Ployline(const TDirective& D)
{
    const Tbian* cond = Var(D.Arg(1));
    const Tbian* price = Var(D.Arg(2));
    if (!cond || !price) {
        return false;
    }
    // The pen is fixed at white and 1 pixel; the directive's style is not applied.
    C.SetPenColor(White);
    C.SetPenWidth(1);
    BeginPolyline();
    int start = First;
    // With First 100 and a non-zero cond at bars 95 and 103, start walks back to 95, so the line
    // enters from bar 95 left of the plot. With no earlier non-zero bar, start stops at 0.
    while (start > 0 && cond->Values[std::size_t(start)] == 0) {
        --start;
    }
    for (int i = start; i < Last; ++i) {
        // Bars whose cond is 0 are skipped, so the line joins the non-zero bars directly.
        if (cond->Values[std::size_t(i)] != 0) {
            PolyPoint(Centre(i), RowD(price->Values[std::size_t(i)]));
        }
    }
    EndPolyline();
    return true;
}

bool TPaneRenderer::Drawicon(const TDirective& D)
{
    const Tbian* cond = Var(D.Arg(1));
    const Tbian* price = Var(D.Arg(2));
    if (!cond || !price) {
        return false;
    }
    const std::string number = D.Arg(3);
    int icon = 0;
    // Argument 3 must be an integer with nothing after it; otherwise nothing is drawn, but the
    // label still follows.
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), icon);
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) {
        return true;
    }
    // The reach is 16 pixels wider than a bar's drawing.
    for (int i = From(ColumnReach + 16); i < Last; ++i) {
        // Only bars whose cond is exactly 1 get an icon, placed at the bar's left edge and the
        // price's row.
        if (cond->Values[std::size_t(i)] == 1) {
            C.DrawIcon(BarX(i), Row(price->Values[std::size_t(i)]), icon);
        }
    }
    return true;
}

bool TPaneRenderer::Drawtext(const TDirective& D)
{
    P->ApplyLineStyle(C, D.Style);
    const Tbian* cond = Var(D.Arg(1));
    const Tbian* price = Var(D.Arg(2));
    if (!cond || !price) {
        return false;
    }
    const std::string text = D.Arg(3);
    // The reach is widened by the text's width, so text that starts left of FromX but runs into it
    // is still drawn.
    for (int i = From(ColumnReach + C.TextWidth(text)); i < Last; ++i) {
        if (cond->Values[std::size_t(i)] == 1) {
            C.TextOut(BarX(i), Row(price->Values[std::size_t(i)]), text);
        }
    }
    return true;
}

bool TPaneRenderer::Twr(const TDirective& D)
{
    const Tbian* series = Var(D.Arg(1));
    if (!series) {
        return false;
    }
    const double* v = series->Values.data();
    // A bar's second body lies over its first: bodies are filled together only while their colour stays, so
    // every body is drawn after the ones before it.
    S.RectsA.clear();
    // Red is the starting colour. A flush happens only on a change of colour, and the last
    // FillBodies draws whatever remains.
    TColor colour = Red;
    auto body = [&](TColor Colour, int Bar, int RowA, int RowB) {
        if (Colour != colour) {
            FillBodies(S.RectsA, colour);
            colour = Colour;
        }
        AddBody(S.RectsA, Bar, RowA, RowB);
    };
    for (int i = std::max(First + 1, From(ColumnReach)); i < Last; ++i) {
        const double a = v[i], b = v[i - 1];
        // The first body spans this value and the one before: red when the value is not lower,
        // else lime.
        body(a >= b ? Red : Lime, i, Row(a), Row(b));
        // A second body from the third bar after First onward. With c 10, b 8 and a 9, the first
        // body is red over the rows of 8 and 9. Then b < c and a >= b, so a lime body from 8 to
        // max(9, 10) = 10 lies over it.
        if (i - First > 2) {
            const double c = v[i - 2];
            const int other = Row(std::max(a, c));
            if (b >= c && a < b) {
                body(Red, i, Row(b), other);
            } else if (b < c && a >= b) {
                body(Lime, i, Row(b), other);
            }
        }
    }
    FillBodies(S.RectsA, colour);
    C.SetBrushClear();
    return true;
}

bool TPaneRenderer::Btx(const TDirective& D)
{
    const Tbian* series = Var(D.Arg(1));
    if (!series) {
        return false;
    }
    const double* v = series->Values.data();
    // Starts at index 4 or later so v[i - 4] exists.
    for (int i = std::max({ First, 4, From(ColumnReach) }); i < Last; ++i) {
        const double a = v[i], b = v[i - 1], c = v[i - 2], d = v[i - 3], e = v[i - 4];
        // hi and lo are taken over the current value and the three before it.
        const double hi = std::max({ a, b, c, d }), lo = std::min({ a, b, c, d });
        const bool tests[6] = {
            (a == hi && (b >= c || b >= d)) || (b == hi && (c == lo || d == lo) && a >= c)
                || (c == hi && d == lo && a >= b) || (d == hi && a >= b && a >= c),
            b == hi && a == lo,
            a == hi && b == lo,
            (a == lo && (b < c || b < d)) || (b == lo && (c == lo || d == lo) && a < c) || (c == lo && d == lo && a < b)
                || (d == lo && a < b && a < c),
            (b == lo && a >= c) || (((c == lo && b <= d) || (d == lo && b <= c)) && c < e && a >= b),
            (b == hi && a < c) || (((c == hi && b > d) || (d == hi && b > c)) && c >= e && a < b),
        };
        // Each test that holds paints its own body between from[k] and to[k] in TowerColours[k];
        // later tests paint over earlier ones.
        const double from[6] = { b, c, c, b, b, b };
        const double to[6] = { a, a, a, a, c, c };
        for (int k = 0; k < 6; ++k) {
            if (tests[k]) {
                S.RectsA.clear();
                AddBody(S.RectsA, i, Row(from[k]), Row(to[k]));
                FillBodies(S.RectsA, TowerColours[k]);
            }
        }
    }
    C.SetBrushClear();
    return true;
}

void TPaneRenderer::DateAxis()
{
    // The date axis appears only with ShowBottom and a date series; time is optional and reads as
    // 0 when absent.
    const Tbian* date = E.ShowBottom ? E.GetVar("date") : nullptr;
    if (!date) {
        return;
    }
    const Tbian* time = E.GetVar("time");
    C.SetPenColor(E.LineColor);
    C.SetPenStyle(TPenStyle::Solid);
    C.SetFontSize(7);
    C.SetFontColor(Silver);
    C.SetBrushClear();
    const int base = H - B;
    C.Line({ L, base }, { Wp, base });
    S.LinesA.clear();
    for (int i = From(ColumnReach); i < Last; ++i) {
        // Ticks fall on every 4th bar by absolute index, and a longer 5-pixel tick on every 8th,
        // so they stay on the same bars while scrolling.
        if (i % 4 == 0) {
            const int xc = Centre(i);
            S.LinesA.push_back({ { xc, base }, { xc, base + (i % 8 == 0 ? 5 : 3) } });
        }
    }
    C.Lines(S.LinesA);
    // A label that would run into the one before it is left out: zoomed out, eight bars are narrower than a date.
    // Which ones that leaves depends on every label before, so all are walked (the canvas skips those outside).
    int freeFrom = std::numeric_limits<int>::min();
    for (int i = First; i < Last; ++i) {
        // Labels are tried on every 8th bar and skipped when the left edge falls before freeFrom.
        if (i % 8 != 0 || Centre(i) - 2 < freeFrom) {
            continue;
        }
        const int d = PaneMath::TruncInt(date->Values[std::size_t(i)]);
        const int t = time ? PaneMath::TruncInt(time->Values[std::size_t(i)]) : 0;
        std::string text;
        switch (E.ZhouQi) {
        case wsDay:
        case wsWeek:
            // Prints d / 10000, then the hundreds pair, then the last pair, each pair zero-padded
            // to two digits.
            text = FormatC("%d.%.2d.%.2d", d / 10000, d % 10000 / 100, d % 100);
            break;
        case wsMonth:
            text = FormatC("%d.%.2d", d / 10000, d % 10000 / 100);
            break;
        default:
            // Other periods print the time: t 1405 gives "14:05".
            text = FormatC("%.2d:%.2d", t / 100, t % 100);
            break;
        }
        C.TextOut(Centre(i) - 2, base + 6, text);
        // A label at x 100 that is 60 pixels wide sets freeFrom to 164.
        freeFrom = Centre(i) - 2 + C.TextWidth(text) + DateLabelGap;
    }
}

void TPaneRenderer::Crosshair(int CursorY, TOverlayExtents* Extents)
{
    // Shown when ShowCursor is on or CursorY is -2.
    if (!(E.ShowCursor || CursorY == -2)) {
        return;
    }
    const bool draw = !Extents;
    const auto mark = [&](const TCanvasRect& Area) {
        if (Extents) {
            Extents->Cursor.push_back(Area);
        }
    };
    C.SetPenStyle(TPenStyle::Solid);
    C.SetPenWidth(1);
    C.SetPenColor(Silver);
    int cy = CursorY;
    // In -2 mode on a price pane the horizontal line sits on the bar's close.
    if (CursorY == -2 && E.PricePane) {
        const int bar = Trunc((cx - L) / BarW) + First;
        const Tbian* close = E.FindVar("close");
        if (close && bar >= 0 && bar < close->Count) {
            cy = Row(close->Values[std::size_t(bar)]);
        }
    }
    const int th = C.TextHeight("H");
    // The horizontal part is drawn only strictly inside the plot's rows.
    if (T < cy && cy < H - B) {
        mark({ L, cy, Wp, cy + 1 });
        if (draw) {
            C.Line({ L, cy }, { Wp, cy });
        }
        // The inverse of RowD: Max 20, T 16, Ppu 10 and cy 36 give 20 - 20/10 = 18. A zero Ppu
        // gives Max.
        const double value = Ppu != 0 ? Max - (cy - T) / Ppu : Max;
        int t = cy;
        // The tag is kept on the canvas, as the last-price tag is in Prepare.
        if (t - 6 + lh + 2 > H) {
            t = H + 3 - lh;
        }
        if (t < 7) {
            t = 7;
        }
        if (E.ShowLeft || E.ShowRight) {
            const std::string text = AxisText(value);
            const int tw = C.TextWidth(text);
            C.SetBrushColor(Blue);
            C.SetFontColor(Silver);
            if (E.ShowLeft) {
                mark({ 1, t - 7, L, t - 6 + lh + 2 });
                mark({ L - tw - 2, t - 4, L - 2, t - 4 + th });
                if (draw) {
                    C.Rectangle({ 1, t - 7, L, t - 6 + lh + 2 });
                    C.TextOut(L - tw - 2, t - 4, text);
                }
            }
            if (E.ShowRight) {
                mark({ Wp + 6, t - 4, Wp + 6 + tw, t - 4 + th });
                if (draw) {
                    C.TextOut(Wp + 6, t - 4, text);
                }
            }
        }
    }
    // The vertical part and the date tag need cx at or right of the plot's left edge.
    if (cx < L) {
        return;
    }
    C.SetPenColor(~Bg & 0xFFFFFF);
    mark({ cx, T, cx + 1, H });
    if (draw) {
        C.Line({ cx, T }, { cx, H });
    }
    const int j = Trunc((cx - L) / BarW) + First;
    const Tbian* date = E.GetVar("date");
    if (j >= Count || !date) {
        return;
    }
    // "%08d" zero-pads the date to 8 digits; when a time series exists, the time is appended as
    // two padded pairs.
    std::string text = FormatC("%08d", PaneMath::TruncInt(date->Values[std::size_t(j)]));
    if (const Tbian* time = E.GetVar("time")) {
        const int t = PaneMath::TruncInt(time->Values[std::size_t(j)]);
        text += " " + FormatC("%.02d:%.02d", t / 100, t % 100);
    }
    const int tw = C.TextWidth(text);
    const int h = tw / 2 + 3;
    int centre = cx;
    // The tag is shifted left to stay within Wp, then right to stay past L; the second check wins
    // when the plot is narrower than the tag.
    if (cx + h + 3 > Wp) {
        centre = Wp - h - 2;
    }
    if (cx - h < L) {
        centre = L + h + 1;
    }
    // The tag needs a bottom margin at least one line tall and a bar that is among those drawn.
    if (B >= lh && j < Last) {
        mark({ centre - h + 3, H - B + 8, centre - h + 3 + tw, H - B + 8 + th });
        if (draw) {
            C.SetFontColor(Black);
            C.SetBrushColor(White);
            C.TextOut(centre - h + 3, H - B + 8, text);
        }
    }
}

void TPaneRenderer::Drawings()
{
    if (!E.ShowDrawings) {
        return;
    }
    // HotDrawing is cleared before the objects are painted.
    E.HotDrawing = nullptr;
    // StoredMax and StoredMin are the float copies GatherRange put on the engine; the other fields
    // come from the restored frame.
    TPaneGeometry pane;
    pane.First = First;
    pane.BarW = BarW;
    pane.BodyW = BodyW;
    pane.L = L;
    pane.T = T;
    pane.B = B;
    pane.H = H;
    pane.Min = Min;
    pane.Ppu = Ppu;
    pane.StoredMax = E.Max;
    pane.StoredMin = E.Min;
    pane.PL = E.PlotRect.Left;
    pane.PR = E.PlotRect.Right;
    for (const auto& object : E.Drawings) {
        PaintDrawnObject(C, pane, *object);
    }
}

// Words as a comma list splits them: commas and blanks separate, a comma right after a comma gives an
// empty word, and the first empty word ends the list.
std::vector<std::string_view> StyleWords(std::string_view Text)
{
    std::vector<std::string_view> words;
    std::size_t p = 0;
    // Any byte at or below a space counts as blank.
    const auto blank = [&](std::size_t at) { return at < Text.size() && static_cast<unsigned char>(Text[at]) <= ' '; };
    while (blank(p)) {
        ++p;
    }
    while (p < Text.size()) {
        const std::size_t start = p;
        while (p < Text.size() && static_cast<unsigned char>(Text[p]) > ' ' && Text[p] != ',') {
            ++p;
        }
        words.push_back(Text.substr(start, p - start));
        while (blank(p)) {
            ++p;
        }
        // "a,,b" yields "a", "", "b", and "linedash," yields "linedash" and a final empty word.
        // Blanks around commas are dropped.
        if (p < Text.size() && Text[p] == ',') {
            ++p;
            if (p == Text.size()) {
                words.push_back({});
            }
            while (blank(p)) {
                ++p;
            }
        }
    }
    return words;
}

} // namespace

bool TGS::Draw(TChartCanvas& Canvas, int FirstBar, double BarWidth, int CursorX, int CursorY)
{
    // Base, then overlay on the same canvas; the result is always false.
    DrawBase(Canvas, FirstBar, BarWidth);
    DrawOverlay(Canvas, CursorX, CursorY);
    return false;
}

void TGS::DrawBase(TChartCanvas& Canvas, int FirstBar, double BarWidth, int FromX)
{
    // Measures and draws in one go; DrawMeasured can instead reuse a frame from MeasureBase.
    DrawMeasured(Canvas, MeasureBase(Canvas, FirstBar, BarWidth), FromX);
}

TPaneFrame TGS::MeasureBase(TChartCanvas& Canvas, int FirstBar, double BarWidth)
{
    // Prepare's messages are queued on the engine, where repeats are dropped. Prepare may also
    // insert the candle line into DrawList, so measuring changes the engine.
    std::vector<std::string> messages;
    TPaneRenderer renderer(*this, Canvas, messages);
    renderer.Prepare(FirstBar, BarWidth);
    for (const std::string& text : messages) {
        QueueMessage(text);
    }
    return renderer.Frame();
}

void TGS::DrawMeasured(TChartCanvas& Canvas, const TPaneFrame& Measured, int FromX)
{
    std::vector<std::string> messages;
    TPaneRenderer renderer(*this, Canvas, messages);
    // FromX must be set before DrawBase for the bar loops to skip bars.
    renderer.FromX = FromX;
    renderer.Resume(Measured);
    renderer.DrawBase();
    // Overlay and OverlayExtents restore this stored frame, series labels included.
    Frame = renderer.Frame();
}

void TGS::DrawOverlay(TChartCanvas& Canvas, int CursorX, int CursorY)
{
    std::vector<std::string> messages;
    TPaneRenderer(*this, Canvas, messages).Overlay(CursorX, CursorY, nullptr);
}

TOverlayExtents TGS::OverlayExtents(TChartCanvas& Canvas, int CursorX, int CursorY)
{
    std::vector<std::string> messages;
    TOverlayExtents extents;
    // Nothing is painted: the crosshair and label areas and the label texts are returned, though
    // E.CursorBar is still updated.
    TPaneRenderer(*this, Canvas, messages).Overlay(CursorX, CursorY, &extents);
    return extents;
}

void TGS::ApplyLineStyle(TChartCanvas& Canvas, std::string_view StyleText) const
{
    // Each call starts from a solid white 1-pixel pen and a clear brush, so no style from the
    // previous directive carries over.
    Canvas.SetPenStyle(TPenStyle::Solid);
    Canvas.SetPenColor(White);
    Canvas.SetPenWidth(1);
    Canvas.SetBrushClear();
    for (std::string_view word : StyleWords(StyleText)) {
        // The first empty word ends the style.
        if (word.empty()) {
            break;
        }
        // The checks are not exclusive. "linedashdotdot" starts with all three dash prefixes, each
        // later check overriding the one before, and ends as DashDotDot; "linedashdot" ends as
        // DashDot.
        if (word.starts_with("linedash")) {
            Canvas.SetPenStyle(TPenStyle::Dash);
        }
        if (word.starts_with("linedot")) {
            Canvas.SetPenStyle(TPenStyle::Dot);
        }
        if (word.starts_with("linedashdot")) {
            Canvas.SetPenStyle(TPenStyle::DashDot);
        }
        if (word.starts_with("linedashdotdot")) {
            Canvas.SetPenStyle(TPenStyle::DashDotDot);
        }
        // The whole word goes to ColorFromName, and it sets both the pen and the font colour.
        if (word.starts_with("color")) {
            const TColor colour = ColorFromName(word);
            Canvas.SetPenColor(colour);
            Canvas.SetFontColor(colour);
        }
        // "linethick" is 9 characters, so word[9] is the digit. Only that one character from 1 to
        // 9 counts: "linethick12" gives width 1.
        if (word.starts_with("linethick") && word.size() >= 10 && word[9] >= '1' && word[9] <= '9') {
            Canvas.SetPenWidth(word[9] - '0');
        }
    }
}

void TGS::QueueMessage(const std::string& Text, bool Named)
{
    // A text already in FQueuedMessages is ignored. TakeMessages empties only the pending list, so
    // a repeat after taking is still dropped.
    if (std::find(FQueuedMessages.begin(), FQueuedMessages.end(), Text) == FQueuedMessages.end()) {
        FQueuedMessages.push_back(Text);
        FPendingMessages.push_back({ Text, Named });
    }
}

std::vector<std::string> TGS::TakeMessages()
{
    std::vector<std::string> messages;
    // The exchange leaves the pending list empty. Named texts are prefixed with ChartName() and a
    // colon, and the overlays' messages follow the engine's own, taken from each overlay in turn.
    for (TPendingMessage& pending : std::exchange(FPendingMessages, {})) {
        messages.push_back(pending.Named ? ChartName() + ":" + pending.Text : std::move(pending.Text));
    }
    for (const auto& overlay : FOverlays) {
        for (std::string& text : overlay->TakeMessages()) {
            messages.push_back(std::move(text));
        }
    }
    return messages;
}
