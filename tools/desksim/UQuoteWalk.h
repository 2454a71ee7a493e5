#pragma once
// The desk's prices: a random walk of its products, a few points per tick, reproducible from a seed, and the
// ticks placed on it, each rounded once to its product's digits where it enters.

#include "UDeskConfig.h"
#include "UTickRec.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

class TQuoteWalk
{
public:
    // Why the desk cannot deal on a tick as placed, "" when it can.
    using TTickCheck = std::function<std::string(const TTickRec& Tick)>;

    TQuoteWalk(const std::vector<TDeskProduct>& Products, unsigned Seed);

    size_t Count() const { return FStates.size(); }
    // The next tick of a product picked at random; Time is stamped as given. A step that could not be placed, or
    // that Check refuses, is not made: the tick is then the product's present quote. Needs at least one product.
    TTickRec Next(int32_t Time, const TTickCheck& Check = {});
    // The present bid and ask of a product; false when the walk has no such product.
    bool Quote(const std::string& Symbol, double& Bid, double& Ask) const;
    // A tick of a product at Bid with its configured spread, its trend against the present bid (tests place the
    // market where they need it); false when the walk has no such product.
    bool TickAt(const std::string& Symbol, double Bid, int32_t Time, TTickRec& Tick) const;
    // Why a tick cannot be placed, "" when it can: its bid, ask, high and low are finite prices above 0 and at
    // most the order checks' ceiling, and its ask is at or above its bid.
    static std::string TickFault(const TTickRec& Tick);
    // Moves a product's market to a tick rounded to the product's digits: its bid and ask (that spread holds
    // until the walk's next step), the day's range widened by its bid, high and low. Tick becomes the tick as
    // placed. False with Fault when the tick, as given or once rounded, cannot be placed or Check refuses it
    // (nothing changes); false with an empty Fault when the walk has no such product (Tick unchanged).
    bool Place(TTickRec& Tick, std::string& Fault, const TTickCheck& Check = {});

private:
    struct TState
    {
        TDeskProduct Product;
        double Point;
        double Bid;
        double Ask;
        double High;
        double Low;
    };
    TTickRec TickOf(const TState& S, int Trend, int32_t Time) const;
    // A step of the walk: the bid on the product's grid (a point at least) with the configured spread, widening
    // the day's range to it.
    static void SetBid(TState& S, double Bid);
    static void Widen(TState& S, double Low, double High);
    TState* Find(const std::string& Symbol);
    const TState* Find(const std::string& Symbol) const;

    std::vector<TState> FStates;
    std::mt19937 FRandom;
};
