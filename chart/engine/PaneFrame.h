// What the pane renderer laid out when it last drew a pane's bars: the geometry, the value range and the
// labels that the parts drawn over the bars (series labels, crosshair, drawn objects) use, and what tells a
// later drawing that changes no more than some bars' columns from one that must draw the pane afresh.
#pragma once

#include "ChartCanvas.h"

#include <climits>
#include <string>
#include <vector>

// A series label of the title line: the series, the colour and the font its directive left.
struct TPaneLabel
{
    std::string Name;
    TColor Colour = 0;
    int FontSize = 8;
    int Program = 0; // the pane's own program, or overlay k
    bool operator==(const TPaneLabel&) const = default;
};

// The highest-high and lowest-low marks of one candles directive.
struct TPaneMarks
{
    TCanvasPoint HighPoint;
    TCanvasPoint LowPoint;
    double High = 0;
    double Low = 0;
    bool operator==(const TPaneMarks&) const = default;
};

struct TPaneFrame
{
    bool Laid = false; // the layout holds: the title and the axis strip are drawn
    bool Ranged = false; // a value range was found: everything else is drawn
    int W = 0, H = 0, Lh = 0, T = 0, B = 0, L = 0, R = 0, Wp = 0;
    int First = 0, Count = 0, Vis = 0, Last = 0;
    double BarW = 1, BodyW = 1;
    double Max = 0, Min = 0, Ppu = 0;
    std::string Pattern;
    long long Divisor = 1;
    // The value format and divisor of the axis's labels and tags: no wider than the axis.
    std::string AxisPattern;
    long long AxisDivisor = 1;
    TColor Back = 0;
    int TitleWidth = 0;
    int CursorFontSize = 8; // the font the crosshair's tags are written in
    std::vector<TPaneLabel> Labels;
    std::vector<TPaneMarks> Marks;
    int LastPriceRow = INT_MIN; // no last-price line
    int LastPriceTag = 0; // the row of its tag, kept inside the pane
    std::string LastPriceText;
    int LastPriceTextHeight = 0;
    // Another drawing of the same bars in view differs from this one only in the columns of changed bars and in
    // the last-price line.
    bool SameView(const TPaneFrame& Other) const
    {
        return Laid == Other.Laid && Ranged == Other.Ranged && W == Other.W && H == Other.H && Lh == Other.Lh
            && T == Other.T && B == Other.B && L == Other.L && R == Other.R && First == Other.First
            && Count == Other.Count && Last == Other.Last && BarW == Other.BarW && Max == Other.Max && Min == Other.Min
            && Pattern == Other.Pattern && Divisor == Other.Divisor && AxisPattern == Other.AxisPattern
            && AxisDivisor == Other.AxisDivisor && Back == Other.Back && TitleWidth == Other.TitleWidth
            && Marks == Other.Marks;
    }
};

// The areas of a pane's overlay that follow the crosshair and the labels' values (not the drawn objects).
struct TOverlayExtents
{
    std::vector<TCanvasRect> Labels; // the rest of the title line
    std::vector<TCanvasRect> Cursor; // the crosshair's lines and tags
    // What the labels write there: the same texts give the same pixels over the same bars.
    struct TText
    {
        std::string Text;
        TColor Colour = 0;
        int FontSize = 0;
        bool operator==(const TText&) const = default;
    };
    std::vector<TText> LabelTexts;
};
