#pragma once
// A chart's six input series over a run of bars that a fixture makes bar by bar, handed whole to a formula
// engine (TGS) or a chart control (TGP):
//     TestSupport::TChartBars Bars;
//     for (int i = 0; i < 100; ++i)
//         Bars.Add({ TestSupport::DateNumber(Day.addDays(i)), 0, Open, High, Low, Close });
//     Bars.AppendTo(Engine);

#include <QDate>

#include <array>
#include <utility>
#include <vector>

namespace TestSupport {

// A day as a chart's date series holds it: yyyymmdd.
double DateNumber(const QDate& Day);

struct TChartBar
{
    double Date, Time, Open, High, Low, Close;
};

struct TChartBars
{
    std::vector<double> Date, Time, Open, High, Low, Close;

    void Add(const TChartBar& Bar);
    int Count() const { return int(Close.size()); }

    // Appends every series to an engine; false when it refused one.
    template <class TEngine> bool AppendTo(TEngine& Engine) const
    {
        bool All = true;
        for (const auto& [Name, Values] : Series())
            All = Engine.AppendData(Name, (this->*Values).data(), Count()) != nullptr && All;
        return All;
    }
    // Sets every series of a chart control, which computes its formulas once, with the close.
    template <class TChart> void SetInto(TChart& Chart) const
    {
        for (const auto& [Name, Values] : Series())
            Chart.SetSeries(Name, (this->*Values).data(), Count(), Values == &TChartBars::Close);
    }

private:
    using TSeries = std::pair<const char*, std::vector<double> TChartBars::*>;
    // Each series under the name a chart reads it by, the close last.
    static const std::array<TSeries, 6>& Series();
};

} // namespace TestSupport
