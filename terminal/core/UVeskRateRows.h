#pragma once
// The rows of a quotes grid without the grid: one record per product of a page, found by symbol through a
// hash, the rows that took ticks since they were last shown with the cell texts of their latest tick, and the
// ageing of the short highlight after each tick.

#include "UTickRec.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TProducts;

struct TRowDatas
{
    std::string Symbol;
    std::string Name;
    double Ref3 = 0;
    double Ref4 = 0;
    double Bid = 0;
    double Ask = 0;
    double Change = 0;
    double ChangePct = 0;
    int16_t Trend = 0;
    uint8_t Tradable = 0;
    uint8_t Digits = 0;
    int32_t Countdown = 0;
    bool Changed = false; // took a tick since it was last shown
};

class TVeskRateRows
{
public:
    static constexpr int PageSize = 1000;
    static constexpr int32_t HighlightMs = 1200;
    static constexpr int32_t StepMs = 500;
    static constexpr int32_t FloorMs = 200;

    // The cell texts a tick gives its row (code page bytes).
    struct TTickTexts
    {
        std::string Bid;
        std::string Ask;
        std::string ChangePct;
    };

    // Rows for the products, in list order, whose Seq lies in [Page*1000, (Page+1)*1000); takes the list's lock.
    void Reload(TProducts& Products, int Page);
    void Clear();
    int Count() const { return static_cast<int>(FRows.size()); }
    const TRowDatas& Row(int Index) const { return FRows[static_cast<size_t>(Index)]; }
    // The first row of Symbol, compared without regard to case; -1 when there is none.
    int IndexOfSymbol(std::string_view Symbol) const;
    // Takes the tick into its row, to be shown with the next TakeChanged; -1 (nothing changed) for a symbol
    // without row.
    int UpdateTick(const TTickRec& Tick, double Ref3, double Ref4);
    // The rows that took a tick since the last call, each once, appended to Rows; their marks are cleared.
    void TakeChanged(std::vector<int>& Rows);
    // The cell texts of the row's latest tick.
    void TickTexts(int Index, TTickTexts& Texts) const;
    // One pass of the highlight timer: the rows whose bid and ask colour changed are appended to Changed.
    void Age(std::vector<int>& Changed);
    // The bid and ask of the row are shown in the trend's colour.
    bool Highlighted(int Index) const { return Row(Index).Countdown > StepMs; }
    // The dollar index and the yuan rate have no chart.
    static bool HasChart(std::string_view Symbol);

private:
    static std::string Key(std::string_view Symbol);
    static void KeyInto(std::string_view Symbol, std::string& Key);

    std::vector<TRowDatas> FRows;
    std::unordered_map<std::string, int> FIndex;
    std::vector<int> FChanged;
    std::string FKey; // the looked-up symbol's key, kept to spare an allocation per tick
};
