// The user's drawn objects (trend lines, arcs, levels, speed and Gann lines, texts) painted with a pane's
// current scale, so they follow the bars when the chart scrolls or zooms.
#pragma once

#include "ChartCanvas.h"
#include "gongsi.h"

#include <string>
#include <vector>

// The scale of one pane as its last Draw laid it out.
struct TPaneGeometry
{
    int First = 0;
    double BarW = 1;
    double BodyW = 1;
    int L = 0;
    int T = 0;
    int B = 0;
    int H = 0;
    double Min = 0;
    double Ppu = 0;
    // The engine's stored range, which the level objects read.
    float StoredMax = 0;
    float StoredMin = 0;
    // Left and right of the plot (PlotRect).
    int PL = 0;
    int PR = 0;
};

// Brush clear, pen and font in the object's colour, style and width, then the object's kind.
void PaintDrawnObject(TChartCanvas& Canvas, const TPaneGeometry& Pane, const XXLine& Object);

// The labels of price levels (golden-section and percentage), each just above its line from the plot's left
// edge on. Close levels would stack their labels on one another there: a label that would cover one already
// drawn moves right past it, and one that no longer fits before the plot's right edge is left out (its line
// still shows the level).
class TLevelLabels
{
public:
    TLevelLabels(TChartCanvas& Canvas, int Left, int Right);
    void Add(int LineY, const std::string& Text);

private:
    TChartCanvas& FCanvas;
    int FLeft;
    int FRight;
    int FHeight;
    std::vector<TCanvasRect> FPlaced;
};
