// The surface a pane is painted on: a pen, a brush and a font as state, and the few primitives the pane
// renderer uses. The engine knows nothing of Qt Gui; the image canvas of chart_core holds the drawing rules.
#pragma once

#include "Comm.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class TPenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };

struct TCanvasPoint
{
    int X = 0;
    int Y = 0;
    bool operator==(const TCanvasPoint&) const = default;
};

// Left and top are inside, right and bottom outside (as every rectangle of the canvas).
struct TCanvasRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TCanvasRect&) const = default;
};

struct TCanvasLine
{
    TCanvasPoint From;
    TCanvasPoint To;
    bool operator==(const TCanvasLine&) const = default;
};

struct TCanvasState
{
    TColor PenColor = 0x000000;
    TPenStyle PenStyle = TPenStyle::Solid;
    int PenWidth = 1;
    TColor BrushColor = 0xFFFFFF;
    bool BrushSolid = true;
    TColor FontColor = 0x000000;
    std::string FontName = "Tahoma";
    int FontSize = 9;
};

class TChartCanvas
{
public:
    virtual ~TChartCanvas() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    const TCanvasState& State() const { return FState; }
    void SetPenColor(TColor Colour) { Change(FState.PenColor, Colour); }
    void SetPenStyle(TPenStyle Style) { Change(FState.PenStyle, Style); }
    void SetPenWidth(int Width) { Change(FState.PenWidth, Width < 1 ? 1 : Width); }
    // Setting a colour makes a clear brush solid.
    void SetBrushColor(TColor Colour)
    {
        Change(FState.BrushColor, Colour);
        Change(FState.BrushSolid, true);
    }
    void SetBrushClear() { Change(FState.BrushSolid, false); }
    void SetFontColor(TColor Colour) { Change(FState.FontColor, Colour); }
    void SetFontName(const std::string& Name) { Change(FState.FontName, Name); }
    void SetFontSize(int Size) { Change(FState.FontSize, Size); }

    // A line leaves out its end pixel; a polyline is its segments, each without its end pixel.
    virtual void Line(TCanvasPoint From, TCanvasPoint To) = 0;
    virtual void Lines(std::span<const TCanvasLine> Lines) = 0;
    virtual void Polyline(std::span<const TCanvasPoint> Points) = 0;
    // The outline in the pen, the inside in the brush when it is solid; the corners may come in any order.
    virtual void Rectangle(const TCanvasRect& Rect) = 0;
    virtual void Rectangles(std::span<const TCanvasRect> Rects) = 0;
    // The area in the brush colour, no outline.
    virtual void FillRect(const TCanvasRect& Rect) = 0;
    virtual void FillRects(std::span<const TCanvasRect> Rects) = 0;
    // Text bytes in the desk's code page, placed by the top-left of their cell in the font colour, on the
    // brush colour when the brush is solid.
    virtual void TextOut(int X, int Y, std::string_view Text) = 0;
    virtual int TextWidth(std::string_view Text) = 0;
    virtual int TextHeight(std::string_view Text) = 0;
    // Counter-clockwise from the ray towards Start to the ray towards End, on the ellipse inside Box.
    virtual void Arc(const TCanvasRect& Box, TCanvasPoint Start, TCanvasPoint End) = 0;
    // Icon "IC<Number>" with its top-left at (X, Y), transparent; false when there is no such icon.
    virtual bool DrawIcon(int X, int Y, int Number) = 0;

protected:
    // Bumped by every change of state, so a canvas can re-apply pen, brush and font only when needed.
    unsigned StateVersion() const { return FVersion; }

private:
    template <typename T, typename V> void Change(T& Field, const V& Value)
    {
        if (!(Field == Value)) {
            Field = Value;
            ++FVersion;
        }
    }

    TCanvasState FState;
    unsigned FVersion = 1;
};
