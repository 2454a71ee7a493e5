// The drawing tool's object while it is being placed, drawn from the pixel points of the drag over the pane's
// plot rectangle (the stored object is drawn by the pane renderer from bars and prices).
#pragma once

#include "ChartCanvas.h"
#include "gongsi.h"

// Tool holds the kind, colour and pen width, and its first two points in pixels (x in Bars, y in Prices).
// Plot, Max and Min are the pane's as its last Draw left them. The caller sets the font.
void DrawToolPreview(TChartCanvas& Canvas, const XXLine& Tool, const TPlotRect& Plot, float Max, float Min);
