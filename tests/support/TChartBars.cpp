/*
 * Holds a chart's bars as six parallel series, one vector per column, which Add keeps the same
 * length.
 */
#include "TChartBars.h"

namespace TestSupport {

double DateNumber(const QDate& Day)
{
    // Month and day each take two decimal digits below the year, and the sum is exact in a double.
    return Day.year() * 10000 + Day.month() * 100 + Day.day();
}

void TChartBars::Add(const TChartBar& Bar)
{
    Date.push_back(Bar.Date);
    Time.push_back(Bar.Time);
    Open.push_back(Bar.Open);
    High.push_back(Bar.High);
    Low.push_back(Bar.Low);
    Close.push_back(Bar.Close);
}

const std::array<TChartBars::TSeries, 6>& TChartBars::Series()
{
    // Built on first call. Its order is the order AppendTo and SetInto hand the series over, with
    // the close last.
    static const std::array<TSeries, 6> List = { {
        { "date", &TChartBars::Date },
        { "time", &TChartBars::Time },
        { "open", &TChartBars::Open },
        { "high", &TChartBars::High },
        { "low", &TChartBars::Low },
        { "close", &TChartBars::Close },
    } };
    return List;
}

} // namespace TestSupport
