// What the chart frame hands its chart: a bar store's bars as the six input series, a bar start as the date
// and time numbers the panes read, the board quote of a tick, the caption and the price format.
#pragma once

#include "GPBoard.h"
#include "UChartData.h"
#include "UTickRec.h"

#include <string>
#include <vector>

struct TChartSeries
{
    std::vector<double> Date, Time, Open, High, Low, Close;
};

// YYYYMMDD and hhnn of a bar start (local time counted as UTC, as the bars are stamped).
double BarDateNumber(uint32_t Start);
double BarTimeNumber(uint32_t Start);
TChartSeries BarsToSeries(TChartDataContainer& Bars);
// The board takes the tick and both reference prices; the change is measured from RefB (0 when it is 0).
void SetBoardQuote(TBoardQuote& Quote, const TTickRec& Tick, double RefA, double RefB);
// "%7.<Digits>f".
std::string PriceFormat(int Digits);
// "<Name>,<period name>".
std::string ChartCaption(const std::string& Name, int Period);
