#pragma once
// The desk's prices: a random walk of its products, a few points per tick, reproducible from a seed.

#include "UDeskConfig.h"
#include "UTickRec.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class TQuoteWalk
{
public:
    TQuoteWalk(const std::vector<TDeskProduct>& Products, unsigned Seed);

    size_t Count() const { return FStates.size(); }
    // The next tick of a product picked at random; Time is stamped as given. Needs at least one product.
    TTickRec Next(int32_t Time);
    // The present bid and ask of a product; false when the walk has no such product.
    bool Quote(const std::string& Symbol, double& Bid, double& Ask) const;
    // Moves a product's bid to Bid (tests place the market where they need it) and gives its tick.
    bool MoveTo(const std::string& Symbol, double Bid, int32_t Time, TTickRec& Tick);
    // Moves a product's market to a tick's bid and ask (the ask gives the spread from then on); false when the
    // walk has no such product.
    bool Place(const TTickRec& Tick);

private:
    struct TState;
    TTickRec TickOf(const TState& S, int Points, int32_t Time) const;
    // The bid rounded to a point (a point at least), widening the day's range to it.
    static void SetBid(TState& S, double Bid);

    struct TState
    {
        TDeskProduct Product;
        double Point;
        double Bid;
        double High;
        double Low;
    };
    std::vector<TState> FStates;
    std::mt19937 FRandom;
};
