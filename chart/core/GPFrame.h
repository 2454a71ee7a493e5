// The chart control's panes in two layers: the kept frame, the bars as the panes draw them, and over it what
// follows the crosshair and the latest values (series labels, crosshair with its tags, drawn objects). A
// crosshair move repaints only the old and the new crosshair's areas from the kept frame; a tick draws again
// only the columns of the bars whose values changed and the last-price line, or a whole pane when its value
// range or its view changed. Each gives the pixels that drawing everything afresh gives.
#pragma once

#include "gongsi.h"

#include <QImage>
#include <QRegion>

#include <climits>

#include <string>
#include <vector>

// What the panes are drawn with; the panes stand from the top in the order of Engines.
struct TFramePanes
{
    std::vector<TGS*> Engines;
    std::vector<int> Heights;
    int ChartWidth = 0;
    int FirstBar = 0;
    int Scale = 1;
    int FontSize = 9; // of the titles
    TColor Back = 0;
    // The crosshair in control pixels (-1, -1 none; CursorY -2 the keyboard crosshair on bar CursorX).
    int CursorX = -1;
    int CursorY = -1;
};

class TGPFrame
{
public:
    // The control's image; the control draws its board and the tool preview into it.
    QImage& Image() { return FImage; }
    // A new size gives blank layers that are drawn whole next; true when the image is new.
    bool Resize(QSize Size, TColor Back);
    void Release();
    // Draws every pane afresh.
    void Render(const TFramePanes& In);
    // The crosshair moved; gives the area that changed (in control pixels).
    QRegion MoveCursor(const TFramePanes& In);
    // Values of the bars changed (the programs have run again); gives the area that changed.
    QRegion Update(const TFramePanes& In);

private:
    // The values a pane's drawing read, from its first bar in view on.
    struct TSeriesCopy
    {
        int Program = 0; // the pane's own, or the overlaid program Program
        std::string Name;
        bool Raw = false; // as loaded, not as drawn
        std::vector<double> Values;
    };
    // The overlay's areas in pane pixels: the labels and the crosshair.
    struct TOverlayAreas
    {
        QRegion Labels;
        QRegion Cursor;
        std::vector<TOverlayExtents::TText> LabelTexts;
    };
    struct TPane
    {
        std::vector<std::vector<std::string>> DrawLists; // of each program
        // Of each program: a constant's line lies across the pane, so one that changed draws the pane whole.
        std::vector<std::vector<std::string>> Params;
        std::vector<TSeriesCopy> Series;
        TOverlayAreas Overlay;
    };

    bool SameView(const TFramePanes& In) const;
    QImage Band(QImage& Layer, int Pane) const;
    int Top(int Pane) const;
    int PaneCursorY(int Pane) const;
    // The areas of a pane's overlay that follow the crosshair and the labels' values.
    TOverlayAreas Extents(int Pane);
    // The pane's bars into the kept frame, within Clip when given (from FromX on: see TGS::DrawBase), from the
    // layout just measured when given.
    void DrawBase(int Pane, const QRegion* Clip, int FromX = INT_MIN, const TPaneFrame* Measured = nullptr);
    // The pane's own program and then those laid over it, in the order the renderer draws them.
    static std::vector<TGS*> Programs(TGS& Engine);
    static const Tbian* Source(TGS& Engine, const TSeriesCopy& Copy);
    void Keep(int Pane);
    // The first bar in view whose values differ from the kept copy; the first bar when the copy does not hold.
    int FirstChanged(int Pane) const;
    // What a tick changed in a pane: everything, or the columns from the first changed bar on and the rest
    // (the last-price line and its tags).
    struct TTickArea
    {
        bool Whole = false;
        QRegion Columns;
        QRegion Rest;
    };
    TTickArea TickArea(int Pane, const TPaneFrame& Old, const TPaneFrame& New) const;
    // The overlay of every pane within Areas drawn again over the kept frame; false when it could not be
    // drawn exactly there.
    bool Overlay(const std::vector<QRegion>& Areas);
    // The first step of a partial drawing: a changed view is drawn whole (false), else In's crosshair is taken.
    bool TakeCursor(const TFramePanes& In);
    // The last: the overlay within each pane's area (Areas in pane pixels), or everything drawn afresh when
    // that could not be exact; gives the area that changed.
    QRegion Repaint(const std::vector<QRegion>& Areas);
    QRegion Whole() const;

    QImage FBase;
    QImage FImage;
    TFramePanes FIn;
    bool FDrawn = false;
    std::vector<TPane> FPanes;
};
