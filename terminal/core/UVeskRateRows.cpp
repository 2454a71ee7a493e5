#include "UVeskRateRows.h"

#include "SysUtils.h"
#include "ToolsUtils.h"
#include "UProducts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool SameText(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::toupper(static_cast<unsigned char>(X)) == std::toupper(static_cast<unsigned char>(Y));
           });
}

} // namespace

std::string TVeskRateRows::Key(std::string_view Symbol)
{
    std::string K(Symbol);
    for (char& C : K)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return K;
}

void TVeskRateRows::Clear()
{
    FRows.clear();
    FIndex.clear();
}

void TVeskRateRows::Reload(TProducts& Products, int Page)
{
    Clear();
    Products.Lock();
    for (int I = 0; I < Products.GetCount(); ++I) {
        const TProductItem* P = Products.Items(I);
        if (P->Seq < Page * PageSize || P->Seq >= (Page + 1) * PageSize)
            continue;
        TRowDatas Row;
        Row.Symbol = P->Symbol;
        Row.Name = P->sName;
        Row.Ref3 = StrToFloatDef(P->reserved_3, 0);
        Row.Ref4 = StrToFloatDef(P->reserved_4, 0);
        Row.Digits = static_cast<uint8_t>(std::clamp(P->Digit, 0, 8));
        Row.Tradable = static_cast<uint8_t>(P->State);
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

int TVeskRateRows::UpdateTick(const TTickRec& Tick, double Ref3, double Ref4, TTickTexts& Texts)
{
    const int Index = IndexOfSymbol(std::string_view(Tick.Symbol, strnlen(Tick.Symbol, sizeof(Tick.Symbol))));
    if (Index < 0)
        return -1;
    TRowDatas& Row = FRows[static_cast<size_t>(Index)];
    Row.Trend = Tick.Trend;
    Row.Ref3 = Ref3;
    Row.Ref4 = Ref4;
    Row.Countdown = HighlightMs;
    if (Row.Ref4 != 0) {
        Row.Change = Tick.Bid - Row.Ref4;
        Row.ChangePct = RoundPrice((Tick.Bid - Row.Ref4) / Row.Ref4 * 100, 2);
    }
    Texts.Bid = FormatAmountPlain(Row.Digits, false, "", Tick.Bid);
    Texts.Ask = FormatAmountPlain(Row.Digits, true, "", Tick.Ask);
    Texts.ChangePct = Row.Ref4 == 0 ? std::string() : FormatAmountPlain(2, true, "", Row.ChangePct);
    return Index;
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
    return !SameText(Symbol, "USDCNY") && !SameText(Symbol, "USDX");
}
