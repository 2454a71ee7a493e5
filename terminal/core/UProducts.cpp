/*
 * Keeps the list of tradable products and the list of per-company product parameters. Product
 * records arrive through the collection base's ReadFromBuf, and OnTickUpdate then rewrites a
 * product on each quote for its symbol: its Bid, Ask, trend, update time and two rates, Rate and
 * MRate. How the rates are derived depends on itype. A cross (itype 3) takes its rates from two
 * other products found by symbol, so they reflect whatever those products' last ticks left in
 * them. Symbol lookups ignore case. Stop, limit and pending levels are whole-pip offsets of dUnit
 * from the current quote.
 */
#include "UProducts.h"

#include "ToolsUtils.h"
#include "UDbcs.h"
#include "USerializer.h"
#include "USysDebugLog.h"

#include <algorithm>

namespace {

// Levels are sums of a rounded price and whole pips: cut the binary noise so 1.2345 + 30 x 0.0001 is 1.2375.
double PipOffset(double Price, int32_t Pips, double Unit, int Sign)
{
    // Callers pass Sign as +1 or -1. The pip distance is computed in long double before the sum is
    // rounded to 9 decimals.
    return RoundPrice(Price + Sign * (static_cast<long double>(Pips) * Unit), 9);
}

double Mid(const TProductItem& P)
{
    // Example: Bid 1.2345 and Ask 1.2347 give 1.2346; callers round the result themselves.
    return (static_cast<long double>(P.Ask) + P.Bid) / 2;
}

} // namespace

const TPropTable& TProductItem::GetPropTable() const
{
    using T = TProductItem;
    // Maps each published name to its member. The table is built once on first use and shared by
    // every item.
    static const TPropTable Table {
        Prop("Ask", &T::Ask),
        Prop("bCanClose", &T::bCanClose),
        Prop("bCanOpen", &T::bCanOpen),
        Prop("Bid", &T::Bid),
        Prop("CanTrade", &T::CanTrade),
        Prop("Comm", &T::Comm),
        Prop("COMMCLOSE", &T::COMMCLOSE),
        Prop("Currency", &T::Currency),
        Prop("CurrImgIdx", &T::CurrImgIdx),
        Prop("CurrRefSymbol", &T::CurrRefSymbol),
        Prop("DAmount", &T::DAmount),
        Prop("DesCurency", &T::DesCurency),
        Prop("DesImgIdx", &T::DesImgIdx),
        Prop("Digit", &T::Digit),
        Prop("DSymbol", &T::DSymbol),
        Prop("dUnit", &T::dUnit),
        Prop("FCOMMCAL", &T::FCOMMCAL),
        Prop("FMarginInit", &T::FMarginInit),
        Prop("FMrgCal", &T::FMrgCal),
        Prop("FMrgRate", &T::FMrgRate),
        Prop("FPipValue", &T::FPipValue),
        Prop("FProfitCal", &T::FProfitCal),
        Prop("HangPips", &T::HangPips),
        Prop("itype", &T::itype),
        Prop("LimitPips", &T::LimitPips),
        Prop("MRate", &T::MRate),
        Prop("Pips", &T::Pips),
        Prop("PrmBuy", &T::PrmBuy),
        Prop("PRMCAL", &T::PRMCAL),
        Prop("PrmSell", &T::PrmSell),
        Prop("Rate", &T::Rate),
        Prop("RefSymbol", &T::RefSymbol),
        Prop("reserved_1", &T::reserved_1),
        Prop("reserved_2", &T::reserved_2),
        Prop("reserved_3", &T::reserved_3),
        Prop("reserved_4", &T::reserved_4),
        Prop("reserved_5", &T::reserved_5),
        Prop("reserved_6", &T::reserved_6),
        Prop("Seq", &T::Seq),
        Prop("sName", &T::sName),
        Prop("State", &T::State),
        Prop("StopPips", &T::StopPips),
        Prop("Symbol", &T::Symbol),
    };
    return Table;
}

bool TProductItem::ReadFromBuf(const char* Buf, size_t Len, size_t& Used)
{
    if (!TVeskCollectionItem::ReadFromBuf(Buf, Len, Used))
        return false;
    // Bound only after the base read succeeds; a failed read returns false and leaves Digit as
    // read. A negative Digit becomes 0.
    Digit = std::clamp(Digit, 0, MaxPriceDigits);
    return true;
}

double TProductItem::GetPrice(bool Selling) const
{
    return Selling ? Bid : Ask;
}

double TProductItem::AmountToLots(int32_t Amount) const
{
    // Example: Amount 250000 with DAmount 100000 gives 2.5 lots.
    return DAmount == 0 ? 0 : static_cast<double>(Amount) / DAmount;
}

double TProductItem::GetStopLimitLevel(bool SellPosition, bool Stop, bool& AtOrAbove) const
{
    // A sell's stop lies above the ask and its limit below; a buy's the other way round from the bid.
    AtOrAbove = SellPosition == Stop;
    // Sell stop and buy limit are at or above the level; sell limit and buy stop are at or below
    // it.
    const double Price = SellPosition ? Ask : Bid;
    // Example: a sell position with Ask 1.2350, StopPips 20 and dUnit 0.0001 gets the level
    // 1.2370, and its stop must lie at or above it.
    return PipOffset(Price, Stop ? StopPips : LimitPips, dUnit, AtOrAbove ? 1 : -1);
}

double TProductItem::GetHangPrice(bool SellOrder, bool Stop, bool& AtOrAbove) const
{
    // Sell stops lie below the bid and sell limits above; buy stops above the ask and buy limits below.
    AtOrAbove = SellOrder != Stop;
    // Example: a sell stop with Bid 1.2340, HangPips 15 and dUnit 0.0001 gets AtOrAbove false and
    // the price 1.2325.
    const double Price = SellOrder ? Bid : Ask;
    return PipOffset(Price, HangPips, dUnit, AtOrAbove ? 1 : -1);
}

bool TProducts::FindSymbol(const std::string& Symbol, TProductItem*& Product)
{
    TListLock<TVeskCollection> Guard(*this);
    // The lock is held only for the scan. On a miss, Product is reset to null.
    for (int I = 0; I < GetCount(); ++I)
        if (SameText(Items(I)->Symbol, Symbol)) {
            Product = Items(I);
            return true;
        }
    Product = nullptr;
    return false;
}

TProductItem* TProducts::GetBySymbol(const std::string& Symbol)
{
    TProductItem* Product = nullptr;
    // Null when no product has that symbol.
    FindSymbol(Symbol, Product);
    return Product;
}

std::string TProducts::GetSymbolName(const std::string& Symbol)
{
    const TProductItem* Product = GetBySymbol(Symbol);
    return Product ? Product->sName : Symbol;
}

double TProducts::AmountToLots(const std::string& Symbol, int32_t Amount)
{
    const TProductItem* Product = GetBySymbol(Symbol);
    return Product ? Product->AmountToLots(Amount) : 0;
}

double TProducts::GetSymbolUSDPrice(const std::string& Symbol) const
{
    double Result = 0;
    // Every item is scanned without the lock, and the last match wins. Example for itype 2: Ask
    // 110.0 gives about 0.0090909; Ask 0 gives 1 rather than dividing by zero.
    for (int I = 0; I < GetCount(); ++I) {
        const TProductItem& P = *Items(I);
        if (!SameText(P.Symbol, Symbol))
            continue;
        if (P.itype == 1)
            Result = P.Bid;
        else if (P.itype == 2)
            Result = P.Ask == 0 ? 1 : 1 / P.Ask;
        else {
            USysDebugLog::LogFmt("Error, GetSymbolUSDPrice symbol:%s itype:%d", Symbol.c_str(), P.itype);
            return 0;
        }
    }
    return Result;
}

double TProducts::GetCrossSymbolMUSDPrice(const std::string& Symbol) const
{
    double Result = 0;
    for (int I = 0; I < GetCount(); ++I) {
        const TProductItem& P = *Items(I);
        if (!SameText(P.Symbol, Symbol))
            continue;
        // Any matching item that is not of itype 1 ends the scan with 0, even after an earlier
        // match set Result.
        if (P.itype != 1) {
            USysDebugLog::LogFmt("Error, GetCrossSymbolMUSDPrice symbol:%s itype:%d", Symbol.c_str(), P.itype);
            return 0;
        }
        // Example: Bid 1.2345 and Ask 1.2348 give a mid of 1.23465, stored as about 1.2347.
        Result = RoundPrice(Mid(P), 4);
    }
    return Result;
}

void TProducts::OnTickUpdate(const TTickRec& Tick, bool& /*Changed*/)
{
    TListLock<TVeskCollection> Guard(*this);
    TProductItem* P = nullptr;
    // A tick for an unknown symbol changes nothing, not even the list's update time. Changed is
    // never set here.
    if (!FindSymbol(Tick.SymbolText(), P))
        return;
    FLastUpdate = NowUnix();
    P->FLastUpdate = FLastUpdate;
    P->FTrend = Tick.Trend;
    // Bid and Ask are rounded first, because the rate cases below read them.
    P->Bid = RoundPrice(Tick.Bid, P->Digit);
    P->Ask = RoundPrice(Tick.Ask, P->Digit);
    switch (P->itype) {
    case 1:
    case 4:
        P->Rate = 1.0;
        // itype 1 and 4 quote in dollars: Rate stays 1, and MRate is the mid at the product's
        // digits.
        P->MRate = RoundPrice(Mid(*P), P->Digit);
        break;
    case 2:
        // Example: Ask 110.00 gives Rate 0.0091. A zero Ask gives 1 rather than dividing by zero.
        P->Rate = P->Ask == 0 ? 1.0 : RoundPrice(1 / P->Ask, 4);
        P->MRate = 1.0;
        break;
    case 3:
        // A cross's rates come from the current prices of its RefSymbol and CurrRefSymbol
        // products. Either is 0 when that product is missing or of the wrong kind.
        P->Rate = RoundPrice(GetSymbolUSDPrice(P->RefSymbol), 4);
        P->MRate = RoundPrice(GetCrossSymbolMUSDPrice(P->CurrRefSymbol), P->Digit);
        break;
    default:
        break;
    }
}

const TPropTable& TCompParamItem::GetPropTable() const
{
    using T = TCompParamItem;
    // Same pattern as the product table: names mapped to members, built once.
    static const TPropTable Table {
        Prop("CanTrade", &T::CanTrade),     Prop("Comm", &T::Comm),
        Prop("COMMCLOSE", &T::COMMCLOSE),   Prop("CompId", &T::CompId),
        Prop("FCOMMCAL", &T::FCOMMCAL),     Prop("PrmBuy", &T::PrmBuy),
        Prop("PRMCAL", &T::PRMCAL),         Prop("PrmSell", &T::PrmSell),
        Prop("reserved_1", &T::reserved_1), Prop("reserved_2", &T::reserved_2),
        Prop("reserved_3", &T::reserved_3), Prop("reserved_4", &T::reserved_4),
        Prop("reserved_5", &T::reserved_5), Prop("reserved_6", &T::reserved_6),
        Prop("Symbol", &T::Symbol),
    };
    return Table;
}

bool TCompParams::Find(const std::string& CompId, const std::string& Symbol, TCompParamItem*& Item)
{
    TListLock<TVeskCollection> Guard(*this);
    // Both CompId and Symbol must match, ignoring case. On a miss, Item is reset to null.
    for (int I = 0; I < GetCount(); ++I)
        if (SameText(Items(I)->CompId, CompId) && SameText(Items(I)->Symbol, Symbol)) {
            Item = Items(I);
            return true;
        }
    Item = nullptr;
    return false;
}

bool TCompParams::CanTrade(const std::string& CompId, const std::string& Symbol)
{
    TCompParamItem* Item = nullptr;
    // Example: an item with CanTrade 0 gives false; with no item for that company and symbol the
    // answer is true.
    return !Find(CompId, Symbol, Item) || Item->CanTrade == 1;
}
