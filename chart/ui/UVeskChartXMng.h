// The chart tabs: at most five tabs at the bottom, each owning one chart frame. Opens or reactivates the chart
// of a product and period, hands every tick to every tab, changes the active chart's period, runs the
// indicator options dialog and holds the indicator library that every chart shares.
#pragma once

#include "FuncStr.h"
#include "UStockChart.h"
#include "UTradeTypes.h"

#include <QPointer>
#include <QTabWidget>

#include <string>
#include <vector>

class TTickContainer;

class TVeskChartTabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TVeskChartTabSheet(QWidget* Parent = nullptr);

    // What the chart was opened with (a period change of the frame leaves it).
    std::string FSymbol;
    int FPeriod = 30;
    TfrmStockChart* FChart;
    // Closed while its frame waited on the chart link: closed when the wait is over.
    bool FCloseWanted = false;
};

class TVeskChartXMng : public QTabWidget
{
    Q_OBJECT
public:
    static constexpr int MaxTabs = 5;

    explicit TVeskChartXMng(QWidget* Owner = nullptr);
    ~TVeskChartXMng() override;

    // The chart history server and the proxy of every tab's link.
    std::string Host;
    int Port = 0;
    int ProxyType = 0;
    std::string ProxyHost;
    int ProxyPort = 0;
    std::string ProxyUser;
    std::string ProxyPassword;
    // The server time zone sent with every request.
    int TimeZone = 8;
    // The daily rollover of the day bars, as a fraction of a day.
    double DayOpenTime = 0.25;
    // How long one connect attempt of a tab's link waits.
    int ConnectWait = 5000;
    TTickContainer* TickContainer = nullptr;

    TOnSymbolTradeEvent OnSymbolTrade;
    TOnChartActiveEvent OnChartActiveEvent;
    TOnSymbolShowKLineEvent OnSymbolShowKLineEvent;

    void AddEmptyChart();
    // Reactivates the tab of that symbol and period or opens one (nothing at all when five tabs show).
    void OpenChart(const std::string& Name, const std::string& Symbol, const std::string& DSymbol, int Digits,
                   int Period);
    // The frame of the active tab, or null.
    TfrmStockChart* ActiveChart() const;
    void SetPeriod(int Period);
    // Every tab's frame gets the tick; each bar store tests the symbol.
    void UpdateTick(const TTickRec& Tick, double RefA, double RefB);
    // The library dialog; on OK the library is saved (over a file that was damaged only when the user agrees,
    // keeping the old one as Chart.ind.bak) and every chart rebuilds its indicators.
    void IndicatorOptions();
    // No tab layout is kept.
    bool LayoutLoaded() const { return false; }

    TIndicators& Indicators() { return FIndicators; }
    TVeskChartTabSheet* Tab(int Index) const;
    // Closes a tab (later, when its frame is waiting on the link).
    void CloseTab(TVeskChartTabSheet* Tab);

private:
    TVeskChartTabSheet* NewTab();
    void Prepare(TVeskChartTabSheet* Tab, bool WithKLine);
    void UpdateCloseButtons();
    void PageChange(int Index);
    // Makes the tab active; OnChartActiveEvent tells of it either way.
    void Activate(int Index);
    void ReportActive();
    // A close that came during a wait of Tab's frame.
    void FinishWait(TVeskChartTabSheet* Tab);
    // Asks before a save would replace a file that was read damaged, and backs that file up.
    bool SaveIndicatorsAllowed();

    bool FCloseButtons = false;
    // New tabs whose frame waits on the link, not yet among the tabs.
    std::vector<QPointer<TVeskChartTabSheet>> FOpening;
    TIndicators FIndicators;
};
