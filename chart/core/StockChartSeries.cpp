/*
 * Turns a bar store into the six parallel series a chart reads, stamps bar starts as date and time
 * numbers, fills a board quote from a tick, and builds the caption and price format strings; each
 * function stands alone and keeps no state.
 */
#include "StockChartSeries.h"

#include "Comm.h"
#include "ToolsUtils.h"

#include <QDateTime>

namespace {

QDateTime Calendar(uint32_t Start)
{
    return QDateTime::fromSecsSinceEpoch(int64_t(Start), Qt::UTC);
}

} // namespace

double BarDateNumber(uint32_t Start)
{
    const QDate d = Calendar(Start).date();
    // Example: a start on 4 March 2012 gives 2012 * 10000 + 3 * 100 + 4 = 20120304.
    return d.year() * 10000 + d.month() * 100 + d.day();
}

double BarTimeNumber(uint32_t Start)
{
    const QTime t = Calendar(Start).time();
    // The minutes are not padded: 09:05 gives 905 and 14:30 gives 1430.
    return t.hour() * 100 + t.minute();
}

TChartSeries BarsToSeries(TChartDataContainer& Bars)
{
    TChartSeries s;
    const size_t n = size_t(Bars.Count());
    for (auto* v : { &s.Date, &s.Time, &s.Open, &s.High, &s.Low, &s.Close }) {
        v->reserve(n);
    }
    for (int i = 0; i < Bars.Count(); ++i) {
        const TChartData& bar = *Bars.GetItem(i);
        s.Date.push_back(BarDateNumber(bar.StartTime));
        s.Time.push_back(BarTimeNumber(bar.StartTime));
        s.Open.push_back(bar.Open);
        s.High.push_back(bar.High);
        s.Low.push_back(bar.Low);
        s.Close.push_back(bar.Close);
    }
    return s;
}

void SetBoardQuote(TBoardQuote& Quote, const TTickRec& Tick, double RefA, double RefB)
{
    Quote.Symbol = Tick.SymbolText();
    Quote.Bid = Tick.Bid;
    Quote.Ask = Tick.Ask;
    Quote.High = Tick.High;
    Quote.Low = Tick.Low;
    Quote.Time = Tick.Time;
    Quote.Trend = Tick.Trend;
    Quote.RefA = RefA;
    Quote.RefB = RefB;
    if (RefB == 0) {
        Quote.Change = 0;
        Quote.ChangePercent = 0;
    } else {
        Quote.Change = Tick.Bid - RefB;
        // Example: a Bid of 10.5 against a RefB of 10 gives a Change of 0.5 and a ChangePercent of
        // 5, rounded to two places.
        Quote.ChangePercent = RoundPrice((Tick.Bid - RefB) / RefB * 100, 2);
    }
}

std::string PriceFormat(int Digits)
{
    return "%7." + std::to_string(Digits) + "f";
}

std::string ChartCaption(const std::string& Name, int Period)
{
    return Name + "," + PeriodName(Period);
}
