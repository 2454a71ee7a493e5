#pragma once
// The desk's prices: a random walk of its products, a few points per tick, reproducible from a seed.

#include "UDeskConfig.h"
#include "UTickRec.h"

#include <cstdint>
#include <random>
#include <vector>

class TQuoteWalk
{
public:
    TQuoteWalk(const std::vector<TDeskProduct>& Products, unsigned Seed);

    size_t Count() const { return FStates.size(); }
    // The next tick of a product picked at random; Time is stamped as given. Needs at least one product.
    TTickRec Next(int32_t Time);

private:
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
