// The chart's information board: the instrument's name, its Sell and Buy boxes, the latest quote and the
// read-out of the bar under the crosshair, painted into a band of an image.
#pragma once

#include "ChartCanvas.h"
#include "Comm.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class TGS;

// The latest quote of the instrument, written by the chart frame on every tick.
struct TBoardQuote
{
    std::string Symbol;
    double Bid = 0;
    double Ask = 0;
    double High = 0;
    double Low = 0;
    double RefA = 0;
    double RefB = 0;
    double Change = 0;
    double ChangePercent = 0;
    std::int32_t Time = 0; // Unix seconds
    std::int8_t Trend = 0; // 1 up, -1 down, 0 unchanged
    bool operator==(const TBoardQuote&) const = default;
};

struct TBoardInput
{
    int Left = 0; // the board's left edge in the image
    int Width = 200;
    TColor Back = 0;
    TColor LineColor = 0x80;
    int FontSize = 9; // points
    std::string StkName;
    bool ZiXuan = false;
    std::string FormatStr = "%7.2f";
    const TBoardQuote* Quote = nullptr;
    // The mouse pointer in board coordinates, when it is over the control.
    std::optional<TCanvasPoint> Pointer;
    // The engine whose CursorBar is read out; none: no read-out.
    TGS* Readout = nullptr;
};

// The Sell and Buy boxes in board coordinates.
struct TBoardBoxes
{
    TCanvasRect Sell;
    TCanvasRect Buy;
};

TBoardBoxes PaintBoard(QImage& Image, const TBoardInput& In);

// Everything the board shows, read from its input: two equal contents paint the same pixels. Shown: the boxes
// the board was last painted with, which tell whether the pointer lies over one.
struct TBoardContent
{
    int Left = 0, Width = 0, Height = 0;
    TColor Back = 0, LineColor = 0;
    int FontSize = 0;
    std::string StkName;
    bool ZiXuan = false;
    std::string FormatStr;
    TBoardQuote Quote;
    std::optional<TCanvasPoint> Pointer; // over a box
    // The crosshair bar's open, high, low, close, date and time; none without a read-out.
    std::optional<std::array<std::optional<double>, 6>> Readout;
    bool operator==(const TBoardContent&) const = default;
};

TBoardContent BoardContent(const TBoardInput& In, int Height, const TBoardBoxes& Shown);

// Value with a price format of the chart (one conversion of a floating-point number, e.g. "%7.5f"); any other
// pattern is not handed to printf and the default "%7.2f" is used instead.
std::string FormatBoardPrice(const std::string& Pattern, double Value);
