// Shared enumerations and period tables of the chart.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using TColor = std::uint32_t; // Windows colour value $00BBGGRR

enum BackStyle : std::uint8_t {
    wNone,
    wLeft,
    wRight,
    wTop,
    wBottom,
    wLeftTop,
    wLeftBottom,
    wRightTop,
    wRightBottom,
    wCenter
};

enum TWeekStyle : std::uint8_t {
    wsMin1,
    wsMin5,
    wsMin10,
    wsMin15,
    wsMin30,
    wsH1,
    wsH4,
    wsDay,
    wsWeek,
    wsMonth,
    wsFenBi,
    wsNone
};

enum TQuanStyle : std::uint8_t { qsNone, qsBack, qsBefore };

enum TKStyple : std::uint8_t { ksBar, ksAmericia };

struct TPeriodRow
{
    int Minutes;
    const char* Name;
    TWeekStyle Style;
};

// One row per period the chart knows: 1, 5, 10, 15, 30, 60, 120, 240, 1440, 10080, 43200 minutes.
extern const std::array<TPeriodRow, 11> PeriodTable;

// Minutes to period: 0 is the tick line, an unknown value falls back to 30 minutes.
TWeekStyle PeriodToWeekStyle(int Minutes);
// "M1" .. "MN", empty for a period not in the table.
std::string PeriodName(int Minutes);
// The caption of a period ("日线" ...) in the desk's code page; empty for wsNone.
const std::string& WeekStyleCaption(TWeekStyle Style);
