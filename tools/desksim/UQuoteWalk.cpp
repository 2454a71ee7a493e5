#include "UQuoteWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

constexpr int MaxStepPoints = 3;

double RoundTo(double Value, double Point)
{
    return std::round(Value / Point) * Point;
}

} // namespace

TQuoteWalk::TQuoteWalk(const std::vector<TDeskProduct>& Products, unsigned Seed)
    : FRandom(Seed)
{
    for (const TDeskProduct& P : Products) {
        const double Point = std::pow(10.0, -P.Digits);
        const double Bid = RoundTo(P.StartPrice, Point);
        FStates.push_back({ P, Point, Bid, Bid, Bid });
    }
}

TTickRec TQuoteWalk::Next(int32_t Time)
{
    std::uniform_int_distribution<size_t> Pick(0, FStates.size() - 1);
    std::uniform_int_distribution<int> Step(-MaxStepPoints, MaxStepPoints);
    TState& S = FStates[Pick(FRandom)];
    const int Points = Step(FRandom);
    SetBid(S, S.Bid + Points * S.Point);
    return TickOf(S, Points, Time);
}

void TQuoteWalk::SetBid(TState& S, double Bid)
{
    S.Bid = std::max(S.Point, RoundTo(Bid, S.Point));
    S.High = std::max(S.High, S.Bid);
    S.Low = std::min(S.Low, S.Bid);
}

TTickRec TQuoteWalk::TickOf(const TState& S, int Points, int32_t Time) const
{
    TTickRec Tick;
    std::memset(&Tick, 0, sizeof(Tick));
    std::memcpy(Tick.Symbol, S.Product.Symbol.data(), std::min(S.Product.Symbol.size(), sizeof(Tick.Symbol)));
    Tick.Bid = S.Bid;
    Tick.Ask = RoundTo(S.Bid + S.Product.SpreadPoints * S.Point, S.Point);
    Tick.High = S.High;
    Tick.Low = S.Low;
    Tick.Time = Time;
    Tick.Trend = static_cast<int8_t>(Points > 0 ? 1 : Points < 0 ? -1 : 0);
    return Tick;
}

bool TQuoteWalk::Quote(const std::string& Symbol, double& Bid, double& Ask) const
{
    for (const TState& S : FStates)
        if (strcasecmp(S.Product.Symbol.c_str(), Symbol.c_str()) == 0) {
            Bid = S.Bid;
            Ask = RoundTo(S.Bid + S.Product.SpreadPoints * S.Point, S.Point);
            return true;
        }
    return false;
}

bool TQuoteWalk::MoveTo(const std::string& Symbol, double Bid, int32_t Time, TTickRec& Tick)
{
    for (TState& S : FStates)
        if (strcasecmp(S.Product.Symbol.c_str(), Symbol.c_str()) == 0) {
            const double Old = S.Bid;
            SetBid(S, Bid);
            Tick = TickOf(S, S.Bid > Old ? 1 : S.Bid < Old ? -1 : 0, Time);
            return true;
        }
    return false;
}

bool TQuoteWalk::Place(const TTickRec& Tick)
{
    const std::string Symbol = Tick.SymbolText();
    for (TState& S : FStates)
        if (strcasecmp(S.Product.Symbol.c_str(), Symbol.c_str()) == 0) {
            SetBid(S, Tick.Bid);
            S.Product.SpreadPoints = std::max(0, static_cast<int>(std::lround((Tick.Ask - S.Bid) / S.Point)));
            return true;
        }
    return false;
}
