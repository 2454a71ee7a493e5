/*
 * Keeps the quote rows of one product page in a vector, with a map from upper-cased symbol to row
 * index. Reload fills both under the product list's lock; UpdateTick finds a tick's row through
 * the map, stores its prices and queues the row once in FChanged, which TakeChanged hands out and
 * empties. Age counts every row's highlight down on each timer pass and reports the rows whose
 * colour flips, so the grid repaints only those.
 */
#include "UVeskRateRows.h"

#include "SysUtils.h"
#include "ToolsUtils.h"
#include "UProducts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Case is ignored per byte with toupper, as the map keys are.
bool SameText(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::toupper(static_cast<unsigned char>(X)) == std::toupper(static_cast<unsigned char>(Y));
           });
}

} // namespace

// Keys are the symbol upper-cased, so every lookup ignores case; writing into a given string lets
// UpdateTick reuse FKey's buffer.
void TVeskRateRows::KeyInto(std::string_view Symbol, std::string& Key)
{
    Key.assign(Symbol);
    for (char& C : Key)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
}

std::string TVeskRateRows::Key(std::string_view Symbol)
{
    std::string K;
    KeyInto(Symbol, K);
    return K;
}

void TVeskRateRows::Clear()
{
    FRows.clear();
    FIndex.clear();
    FChanged.clear();
}

void TVeskRateRows::Reload(TProducts& Products, int Page)
{
    Clear();
    Products.Lock();
    for (int I = 0; I < Products.GetCount(); ++I) {
        const TProductItem* P = Products.Items(I);
        // Page 2 takes the products whose Seq is 2000 to 2999.
        if (P->Seq < Page * PageSize || P->Seq >= (Page + 1) * PageSize)
            continue;
        TRowDatas Row;
        Row.Symbol = P->Symbol;
        Row.Name = P->sName;
        Row.Ref3 = StrToFloatDef(P->reserved_3, 0);
        Row.Ref4 = StrToFloatDef(P->reserved_4, 0);
        // Digits is clamped to 0..MaxPriceDigits so a negative or oversized count never reaches
        // the formatting.
        Row.Digits = static_cast<uint8_t>(std::clamp(P->Digit, 0, MaxPriceDigits));
        Row.Tradable = static_cast<uint8_t>(P->State);
        // Count() before push_back is the new row's index; try_emplace keeps the first row of a
        // symbol, so a duplicate symbol still gets a row but is never found by symbol.
        FIndex.try_emplace(Key(Row.Symbol), Count());
        FRows.push_back(std::move(Row));
    }
    Products.Unlock();
}

int TVeskRateRows::IndexOfSymbol(std::string_view Symbol) const
{
    const auto It = FIndex.find(Key(Symbol));
    return It == FIndex.end() ? -1 : It->second;
}

int TVeskRateRows::UpdateTick(const TTickRec& Tick, double Ref3, double Ref4)
{
    // The tick's symbol may fill its array without a NUL; strnlen keeps the key inside it.
    KeyInto(std::string_view(Tick.Symbol, strnlen(Tick.Symbol, sizeof(Tick.Symbol))), FKey);
    const auto It = FIndex.find(FKey);
    if (It == FIndex.end())
        return -1;
    const int Index = It->second;
    TRowDatas& Row = FRows[static_cast<size_t>(Index)];
    // The Changed mark keeps FChanged to one entry per row however many ticks arrive before
    // TakeChanged.
    if (!Row.Changed) {
        Row.Changed = true;
        FChanged.push_back(Index);
    }
    Row.Bid = Tick.Bid;
    Row.Ask = Tick.Ask;
    Row.Trend = Tick.Trend;
    Row.Ref3 = Ref3;
    Row.Ref4 = Ref4;
    // Each tick restarts the highlight at HighlightMs.
    Row.Countdown = HighlightMs;
    // Without a reference price Change and ChangePct keep their last values and no division by
    // zero happens; Bid 101 against Ref4 100 gives Change 1 and ChangePct 1.00.
    if (Row.Ref4 != 0) {
        Row.Change = Tick.Bid - Row.Ref4;
        Row.ChangePct = RoundPrice((Tick.Bid - Row.Ref4) / Row.Ref4 * 100, 2);
    }
    return Index;
}

void TVeskRateRows::TakeChanged(std::vector<int>& Rows)
{
    // Clearing the marks lets the next tick queue the row again.
    for (int Index : FChanged)
        FRows[static_cast<size_t>(Index)].Changed = false;
    Rows.insert(Rows.end(), FChanged.begin(), FChanged.end());
    FChanged.clear();
}

void TVeskRateRows::TickTexts(int Index, TTickTexts& Texts) const
{
    const TRowDatas& R = Row(Index);
    Texts.Bid = FormatAmountPlain(R.Digits, false, "", R.Bid);
    Texts.Ask = FormatAmountPlain(R.Digits, true, "", R.Ask);
    // A row without reference price shows an empty change cell.
    Texts.ChangePct = R.Ref4 == 0 ? std::string() : FormatAmountPlain(2, true, "", R.ChangePct);
}

void TVeskRateRows::Age(std::vector<int>& Changed)
{
    for (int I = 0; I < Count(); ++I) {
        TRowDatas& Row = FRows[static_cast<size_t>(I)];
        const bool Was = Highlighted(I);
        // A tick without trend ends its highlight at once; the colour must then go too.
        Row.Countdown = Row.Trend != 0 ? std::max(Row.Countdown - StepMs, FloorMs) : 0;
        if (Was != Highlighted(I))
            Changed.push_back(I);
    }
}

bool TVeskRateRows::HasChart(std::string_view Symbol)
{
    // Only these two symbols, in any case, have no chart.
    return !SameText(Symbol, "USDCNY") && !SameText(Symbol, "USDX");
}
