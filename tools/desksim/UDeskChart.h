#pragma once
// The desk's chart history: one price history per product that agrees with the quote walk. Bars since the
// desk started are folded from the ticks it actually sent; before that a seeded path ends at the product's
// start price. Answers a request with the request echoed and the bars, with the configured faults.

#include "UDeskConfig.h"
#include "UTickRec.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TDeskBar
{
    uint32_t Start = 0;
    double Open = 0;
    double Low = 0;
    double High = 0;
    double Close = 0;
    double Volume = 0;
};

class TDeskChart
{
public:
    static constexpr size_t RequestSize = 148;
    static constexpr size_t BarSize = 44;
    static constexpr int32_t HistoryCmd = 100;

    // StartTime: when the desk started (local time counted as UTC, as its ticks are stamped).
    TDeskChart(const std::vector<TDeskProduct>& Products, unsigned Seed, int32_t StartTime);

    void RecordTick(const TTickRec& Tick);
    // The answer to one payload of the chart port; false when it is no history request (nothing is sent).
    bool Answer(std::string_view Payload, const TDeskConfig& Config, int32_t Now, std::string& Out) const;
    // Count bars of Symbol at Period ending with the newest; empty for an unknown symbol or period.
    std::vector<TDeskBar> Bars(std::string_view Symbol, int Period, int Count) const;
    // The start of the bar holding T: whole periods of minutes, calendar days, weeks from Sunday, months.
    static uint32_t BarStart(int Period, uint32_t T);
    static bool KnownPeriod(int Period);

private:
    struct TTickPoint
    {
        uint32_t Time;
        double Bid;
    };
    const TDeskProduct* Find(std::string_view Symbol) const;
    static uint32_t PreviousStart(int Period, uint32_t Start);

    std::vector<TDeskProduct> FProducts;
    unsigned FSeed;
    int32_t FStartTime;
    std::unordered_map<std::string, std::vector<TTickPoint>> FTicks;
};
