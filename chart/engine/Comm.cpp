/*
 * Period lookups: minutes to a short name through PeriodTable, minutes to a TWeekStyle through a
 * fixed order, and a TWeekStyle to its caption.
 */
#include "Comm.h"

#include "FormulaText.h"

const std::array<TPeriodRow, 11> PeriodTable = { {
    { 1, "M1", wsMin1 },
    { 5, "M5", wsMin5 },
    { 10, "M10", wsMin10 },
    { 15, "M15", wsMin15 },
    { 30, "M30", wsMin30 },
    { 60, "H1", wsH1 },
    { 120, "H2", wsMin30 },
    { 240, "H4", wsH4 },
    { 1440, "D1", wsDay },
    { 10080, "W1", wsWeek },
    { 43200, "MN", wsMonth },
} };

TWeekStyle PeriodToWeekStyle(int Minutes)
{
    // The position in Order is the TWeekStyle value, so Order must follow the enum: 60 is index 5
    // (wsH1), 240 index 6 (wsH4), 0 index 10 (wsFenBi); 120 is not in it.
    static constexpr std::array<int, 11> Order = { 1, 5, 10, 15, 30, 60, 240, 1440, 10080, 43200, 0 };
    for (std::size_t i = 0; i < Order.size(); ++i) {
        if (Order[i] == Minutes) {
            return static_cast<TWeekStyle>(i);
        }
    }
    // For example, 120 or 7 minutes both come out as wsMin30.
    return wsMin30;
}

std::string PeriodName(int Minutes)
{
    for (const auto& row : PeriodTable) {
        if (row.Minutes == Minutes) {
            return row.Name;
        }
    }
    return {};
}

const std::string& WeekStyleCaption(TWeekStyle Style)
{
    static const std::array<std::string, 11> Captions
        = { FromUtf8(u8"1分钟"),  FromUtf8(u8"5分钟"), FromUtf8(u8"10分钟"), FromUtf8(u8"15分钟"),
            FromUtf8(u8"30分钟"), FromUtf8(u8"1小时"), FromUtf8(u8"4小时"),  FromUtf8(u8"日线"),
            FromUtf8(u8"周线"),   FromUtf8(u8"月线"),  FromUtf8(u8"分笔线") };
    static const std::string None;
    return Style < Captions.size() ? Captions[Style] : None;
}
