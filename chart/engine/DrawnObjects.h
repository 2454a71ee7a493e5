// The user's drawn objects (trend lines, arcs, levels, speed and Gann lines, texts) painted with a pane's
// current scale, so they follow the bars when the chart scrolls or zooms.
#pragma once

#include "ChartCanvas.h"
#include "gongsi.h"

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
