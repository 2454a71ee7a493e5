// The grids' tick paths: a quotes grid taking a frame's ticks (symbol lookups) and showing them (three texts
// and one model change a ticked row, and the paint of the cells that changed), and an open-position grid holding 200
// positions of the ticked symbol, each with a view attached as on screen (offscreen).

#include "QtBenchMain.h"
#include "UCustBillItem.h"
#include "UProducts.h"
#include "UVeskOrderGridS.h"
#include "UVeskRateGrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace {

void AddProduct(TProducts& Products, const std::string& Symbol, int Seq)
{
    TProductItem* P = Products.Add();
    P->Symbol = Symbol;
    P->sName = Symbol;
    P->Digit = 5;
    P->Seq = Seq;
    P->State = 1;
    P->DAmount = 100000;
    P->reserved_3 = "1.08000";
    P->reserved_4 = "1.08000";
}

TTickRec Tick(const char* Symbol, double Bid)
{
    TTickRec T;
    std::memset(&T, 0, sizeof(T));
    std::memcpy(T.Symbol, Symbol, std::strlen(Symbol));
    T.Bid = Bid;
    T.Ask = Bid + 0.0002;
    T.Trend = 1;
    return T;
}

void BM_RateGridTick(benchmark::State& State)
{
    TProducts Products;
    const char* Symbols[] = { "EURUSD", "GBPUSD", "USDJPY", "AUDUSD", "USDCAD", "USDCHF",
                              "NZDUSD", "EURJPY", "EURGBP", "XAUUSD", "XAGUSD", "GBPJPY" };
    for (int I = 0; I < 12; ++I)
        AddProduct(Products, Symbols[I], I);
    TVeskRateGrid Grid;
    Grid.ApplyStyle();
    Grid.SetProducts(&Products);
    Grid.show();
    // The arguments: ticks a frame, spread over the products, and whether the frame is painted.
    const int PerFrame = int(State.range(0));
    const bool Painted = State.range(1) != 0;
    // Each product's bid walks a pip up or down a tick, as a quote feed moves.
    double Bids[12];
    std::fill(std::begin(Bids), std::end(Bids), 1.08);
    std::uint64_t Seed = 3;
    for (auto _ : State) {
        for (int I = 0; I < PerFrame; ++I) {
            Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
            double& Bid = Bids[I % 12];
            Bid += (Seed >> 40) & 1 ? 0.00001 : -0.00001;
            Grid.UpdateTick(Tick(Symbols[I % 12], Bid), 1.08, 1.08);
        }
        Grid.ShowTicks();
        if (Painted)
            QCoreApplication::processEvents();
    }
    State.SetItemsProcessed(State.iterations() * PerFrame);
}
// Ticks a frame; 1 when the frame is painted as well (the changed cells only, as on screen).
BENCHMARK(BM_RateGridTick)->Args({ 1, 0 })->Args({ 80, 0 })->Args({ 80, 1 });

void BM_OrderGridTick200(benchmark::State& State)
{
    TProducts Products;
    AddProduct(Products, "EURUSD", 0);
    AddProduct(Products, "GBPUSD", 1);
    TCustBills Bills(false);
    Bills.Products = &Products;
    for (int I = 0; I < 200; ++I) {
        TCustBillItem* B = Bills.AddBill(std::to_string(100000 + I));
        B->Symbol = "EURUSD";
        B->itype = I % 2;
        B->State = 1;
        B->Amount = 100000 * (1 + I % 5);
        B->OpenPrice = 1.08 + I * 0.00001;
        B->usedMrg = 1080;
    }
    TVeskOrderGridS Grid;
    Grid.ApplyStyle();
    Grid.SetProducts(&Products);
    Grid.SetBills(&Bills);
    Grid.show();
    double Bid = 1.08;
    for (auto _ : State) {
        Bid += 0.00001;
        State.PauseTiming(); // the position list reprices its bills; the grid's part is measured
        bool Changed = false;
        Products.OnTickUpdate(Tick("EURUSD", Bid), Changed);
        Bills.OnTickUpdate(Tick("EURUSD", Bid), Changed);
        State.ResumeTiming();
        Grid.UpdateTick(Tick("EURUSD", Bid));
        Grid.ShowTicks();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_OrderGridTick200);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
