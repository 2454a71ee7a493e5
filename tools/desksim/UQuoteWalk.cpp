/*
 * Keeps one price state per product and moves it by a seeded random walk (Next) or by outside
 * ticks (Place). Both build a changed copy of the state, test it with TickFault and the optional
 * check, and write it back only when both pass. SetBid and Widen keep the ask at the configured
 * spread above the bid, and keep the day's high and low around each accepted bid.
 */
#include "UQuoteWalk.h"

#include "ToolsUtils.h"
#include "UOrderRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Each step is drawn evenly from -3 to 3 points, 0 included.
constexpr int MaxStepPoints = 3;

int TrendOf(double From, double To)
{
    return To > From ? 1 : To < From ? -1 : 0;
}

} // namespace

TQuoteWalk::TQuoteWalk(const std::vector<TDeskProduct>& Products, unsigned Seed)
    : FRandom(Seed)
{
    for (const TDeskProduct& P : Products) {
        const double Bid = RoundPrice(P.StartPrice, P.Digits);
        // Point is one unit of the last digit, e.g. 0.001 at 3 digits; high and low start at the
        // start bid, so the day's range begins there.
        TState S { P, std::pow(10.0, -P.Digits), Bid, Bid, Bid, Bid };
        SetBid(S, Bid);
        FStates.push_back(S);
    }
}

TTickRec TQuoteWalk::Next(int32_t Time, const TTickCheck& Check)
{
    std::uniform_int_distribution<size_t> Pick(0, FStates.size() - 1);
    std::uniform_int_distribution<int> Step(-MaxStepPoints, MaxStepPoints);
    TState& S = FStates[Pick(FRandom)];
    const int Points = Step(FRandom);
    // Works on a copy: a refused step leaves the state untouched and returns the old quote with
    // trend 0.
    TState Moved = S;
    // E.g. bid 1.10000, point 0.00001 and Points -2 give 1.09998.
    SetBid(Moved, S.Bid + Points * S.Point);
    const TTickRec Tick = TickOf(Moved, TrendOf(0, Points), Time);
    if (!TickFault(Tick).empty() || (Check && !Check(Tick).empty()))
        return TickOf(S, 0, Time);
    S = Moved;
    return Tick;
}

void TQuoteWalk::SetBid(TState& S, double Bid)
{
    const int Digits = S.Product.Digits;
    S.Bid = std::max(RoundPrice(S.Point, Digits), RoundPrice(Bid, Digits));
    S.Ask = RoundPrice(S.Bid + S.Product.SpreadPoints * S.Point, Digits);
    Widen(S, S.Bid, S.Bid);
}

void TQuoteWalk::Widen(TState& S, double Low, double High)
{
    S.High = std::max(S.High, High);
    S.Low = std::min(S.Low, Low);
}

TTickRec TQuoteWalk::TickOf(const TState& S, int Trend, int32_t Time) const
{
    TTickRec Tick;
    std::memset(&Tick, 0, sizeof(Tick));
    std::memcpy(Tick.Symbol, S.Product.Symbol.data(), std::min(S.Product.Symbol.size(), sizeof(Tick.Symbol)));
    Tick.Bid = S.Bid;
    Tick.Ask = S.Ask;
    Tick.High = S.High;
    Tick.Low = S.Low;
    Tick.Time = Time;
    Tick.Trend = static_cast<int8_t>(Trend);
    return Tick;
}

TQuoteWalk::TState* TQuoteWalk::Find(const std::string& Symbol)
{
    for (TState& S : FStates)
        if (strcasecmp(S.Product.Symbol.c_str(), Symbol.c_str()) == 0)
            return &S;
    return nullptr;
}

const TQuoteWalk::TState* TQuoteWalk::Find(const std::string& Symbol) const
{
    return const_cast<TQuoteWalk*>(this)->Find(Symbol);
}

bool TQuoteWalk::Quote(const std::string& Symbol, double& Bid, double& Ask) const
{
    const TState* S = Find(Symbol);
    if (!S)
        return false;
    Bid = S->Bid;
    Ask = S->Ask;
    return true;
}

bool TQuoteWalk::TickAt(const std::string& Symbol, double Bid, int32_t Time, TTickRec& Tick) const
{
    const TState* S = Find(Symbol);
    if (!S)
        return false;
    Tick = TickOf(*S, TrendOf(S->Bid, Bid), Time);
    // High and low are the given bid, not the day's range, and the walk's state is not changed.
    Tick.Bid = Tick.High = Tick.Low = Bid;
    Tick.Ask = Bid + S->Product.SpreadPoints * S->Point;
    return true;
}

std::string TQuoteWalk::TickFault(const TTickRec& Tick)
{
    // The record is packed: its prices are read by value.
    const double Bid = Tick.Bid, Ask = Tick.Ask, High = Tick.High, Low = Tick.Low;
    const std::pair<const char*, double> Prices[]
        = { { "bid", Bid }, { "ask", Ask }, { "high", High }, { "low", Low } };
    for (const auto& [Name, Price] : Prices) {
        // NaN and infinities fail here too; the first failing price in the order bid, ask, high,
        // low is the one reported.
        if (!std::isfinite(Price) || Price <= 0)
            return std::string(Name) + " is no price above 0";
        // Beyond it an account's amounts could leave the range where their cents are exact.
        if (Price > OrderRules::LevelCeiling)
            return std::string(Name) + " is above " + FormatAmountPlain(0, false, "", OrderRules::LevelCeiling);
    }
    return Ask < Bid ? "ask below the bid" : "";
}

bool TQuoteWalk::Place(TTickRec& Tick, std::string& Fault, const TTickCheck& Check)
{
    // Only a tick that passes unrounded is looked up, so false with an empty Fault means the
    // symbol is unknown.
    Fault = TickFault(Tick);
    TState* S = Fault.empty() ? Find(Tick.SymbolText()) : nullptr;
    if (!S)
        return false;
    const int Digits = S->Product.Digits;
    TTickRec Placed = Tick;
    Placed.Bid = RoundPrice(Tick.Bid, Digits);
    Placed.Ask = RoundPrice(Tick.Ask, Digits);
    Placed.High = RoundPrice(Tick.High, Digits);
    Placed.Low = RoundPrice(Tick.Low, Digits);
    // Rounding can spoil a valid price: a bid of 0.000004 at 5 digits rounds to 0 and fails here.
    Fault = TickFault(Placed);
    if (!Fault.empty()) {
        Fault += " at " + std::to_string(Digits) + " decimals";
        return false;
    }
    TState Moved = *S;
    Moved.Bid = Placed.Bid;
    Moved.Ask = Placed.Ask;
    const double Low = Placed.Low, High = Placed.High;
    // The range also covers the new bid, and the placed tick then reports the widened day range
    // rather than its own high and low.
    Widen(Moved, std::min(Low, Moved.Bid), std::max(High, Moved.Bid));
    Placed.High = Moved.High;
    Placed.Low = Moved.Low;
    // Only once the check accepts the tick as placed are the product's state and the caller's tick
    // replaced.
    if (Check) {
        Fault = Check(Placed);
        if (!Fault.empty())
            return false;
    }
    *S = Moved;
    Tick = Placed;
    return true;
}
