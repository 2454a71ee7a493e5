// A canvas that records every primitive with the state it was drawn in, with fixed glyph metrics
// (6 pixels per byte, 12 pixels high), so the renderer's geometry can be checked number by number.
#pragma once

#include "ChartCanvas.h"

#include <algorithm>
#include <string>
#include <vector>

enum class TOpKind { Line, Polyline, Rectangle, FillRect, Text, Arc, Icon };

struct TCanvasOp
{
    TOpKind Kind;
    std::vector<TCanvasPoint> Points; // line: from, to; polyline: all; arc: start, end; text and icon: at
    TCanvasRect Rect; // rectangle, fill, arc box
    std::string Text;
    int Icon = 0;
    TCanvasState State;
};

class TRecordingCanvas : public TChartCanvas
{
public:
    static constexpr int GlyphWidth = 6;
    static constexpr int GlyphHeight = 12;

    TRecordingCanvas(int Width, int Height, TColor Background = 0x000000)
        : FWidth(Width)
        , FHeight(Height)
    {
        SetBrushColor(Background);
    }

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }

    void Line(TCanvasPoint From, TCanvasPoint To) override { Add(TOpKind::Line, { From, To }); }
    void Lines(std::span<const TCanvasLine> Lines) override
    {
        for (const TCanvasLine& l : Lines) {
            Line(l.From, l.To);
        }
    }
    void Polyline(std::span<const TCanvasPoint> Points) override
    {
        Add(TOpKind::Polyline, std::vector<TCanvasPoint>(Points.begin(), Points.end()));
    }
    void Rectangle(const TCanvasRect& Rect) override { Add(TOpKind::Rectangle, {}, Rect); }
    void Rectangles(std::span<const TCanvasRect> Rects) override
    {
        for (const TCanvasRect& r : Rects) {
            Rectangle(r);
        }
    }
    void FillRect(const TCanvasRect& Rect) override { Add(TOpKind::FillRect, {}, Rect); }
    void FillRects(std::span<const TCanvasRect> Rects) override
    {
        for (const TCanvasRect& r : Rects) {
            FillRect(r);
        }
    }
    void TextOut(int X, int Y, std::string_view Text) override
    {
        Add(TOpKind::Text, { { X, Y } }, {}, std::string(Text));
    }
    int TextWidth(std::string_view Text) override { return int(Text.size()) * GlyphWidth; }
    int TextHeight(std::string_view) override { return GlyphHeight; }
    void Arc(const TCanvasRect& Box, TCanvasPoint Start, TCanvasPoint End) override
    {
        Add(TOpKind::Arc, { Start, End }, Box);
    }
    bool DrawIcon(int X, int Y, int Number) override
    {
        if (Number < 1 || Number > 21) {
            return false;
        }
        Add(TOpKind::Icon, { { X, Y } });
        Ops.back().Icon = Number;
        return true;
    }

    std::vector<TCanvasOp> Of(TOpKind Kind) const
    {
        std::vector<TCanvasOp> out;
        std::copy_if(Ops.begin(), Ops.end(), std::back_inserter(out),
                     [&](const TCanvasOp& Op) { return Op.Kind == Kind; });
        return out;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const TCanvasOp& op : Ops) {
            if (op.Kind == TOpKind::Text) {
                out.push_back(op.Text);
            }
        }
        return out;
    }
    // The first text op with this text, or null.
    const TCanvasOp* FindText(const std::string& Text) const
    {
        for (const TCanvasOp& op : Ops) {
            if (op.Kind == TOpKind::Text && op.Text == Text) {
                return &op;
            }
        }
        return nullptr;
    }
    // The pairs of texts whose cells (their width and height in the fixed glyph metrics) share a pixel.
    std::vector<std::string> OverlappingTexts() const
    {
        const std::vector<TCanvasOp> texts = Of(TOpKind::Text);
        const auto cell = [](const TCanvasOp& Op) {
            const TCanvasPoint at = Op.Points[0];
            return TCanvasRect { at.X, at.Y, at.X + int(Op.Text.size()) * GlyphWidth, at.Y + GlyphHeight };
        };
        std::vector<std::string> out;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const TCanvasRect a = cell(texts[i]), b = cell(texts[j]);
                if (a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom) {
                    out.push_back(texts[i].Text + " / " + texts[j].Text);
                }
            }
        }
        return out;
    }
    // Line ops from exactly these points, in order.
    std::vector<const TCanvasOp*> FindLines(TCanvasPoint From, TCanvasPoint To) const
    {
        std::vector<const TCanvasOp*> out;
        for (const TCanvasOp& op : Ops) {
            if (op.Kind == TOpKind::Line && op.Points[0] == From && op.Points[1] == To) {
                out.push_back(&op);
            }
        }
        return out;
    }
    // Index of the first op of a kind in a colour (pen for lines, brush for fills), or -1.
    int IndexOf(TOpKind Kind, TColor Colour) const
    {
        for (std::size_t i = 0; i < Ops.size(); ++i) {
            const TCanvasOp& op = Ops[i];
            const TColor c = Kind == TOpKind::FillRect ? op.State.BrushColor
                : Kind == TOpKind::Text                ? op.State.FontColor
                                                       : op.State.PenColor;
            if (op.Kind == Kind && c == Colour) {
                return int(i);
            }
        }
        return -1;
    }

    std::vector<TCanvasOp> Ops;

private:
    void Add(TOpKind Kind, std::vector<TCanvasPoint> Points, TCanvasRect Rect = {}, std::string Text = {})
    {
        Ops.push_back({ Kind, std::move(Points), Rect, std::move(Text), 0, State() });
    }

    int FWidth;
    int FHeight;
};
