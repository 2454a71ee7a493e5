// The chart frame: joins one bar store (with its own link to the chart history server) to one chart control.
// It asks for a symbol's history, hands each answer to the chart as its series, folds ticks into the last bar
// and the board, and turns the board's Sell and Buy into trade requests for its owner.
#pragma once

#include "GP.h"
#include "UChartData.h"
#include "UTradeTypes.h"

#include <QWidget>

#include <string>

class TIndicators;
class TTickContainer;

class TfrmStockChart : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStockChart(QWidget* Parent = nullptr);
    ~TfrmStockChart() override;

    TGP* Chart;

    // Set by the tab container before a chart is opened.
    int TimeZone = 8;
    TTickContainer* TickContainer = nullptr;
    TOnSymbolTradeEvent OnSymbolTrade;
    TOnSymbolShowKLineEvent OnSymbolShowKLine;

    TChartDataContainer& ChartData() { return *FChartData; }

    // Starts loading a chart: fills the request and asks for the history (this waits while the link connects).
    void SetSymbol(const std::string& Name, const std::string& Symbol, const std::string& DSymbol, int Digits,
                   int Period);
    // Loads the same symbol in another period; nothing when Period is the present one.
    void SetPeriod(int Period);
    void UpdateTick(const TTickRec& Tick, double RefA, double RefB);

    void ZoomIn() { Chart->ZoomIn(); }
    void ZoomOut() { Chart->ZoomOut(); }
    void ShowCursor(bool On) { Chart->SetShowCursor(On); }
    void SetKStyle(TKStyple Style) { Chart->SetKStyle(Style); }
    void ShowObjectsDialog();
    void RebuildIndicators() { Chart->RebuildIndicators(); }
    void SetIndicators(const TIndicators* Library) { Chart->SetIndicators(Library); }
    void BeginDrawTool(int Kind) { Chart->BeginDrawTool(Kind, 0xC0C0C0); }
    void AddIndicator(const std::string& Name, bool Rebuild) { Chart->AddIndicator(Name, Rebuild); }
    // "<name>,<period name>".
    std::string GetCaption() const;

    bool Loaded() const { return FLoaded; }
    // True while a history request waits for the link to connect.
    bool Busy() const { return FBusy > 0; }
    const std::string& Name() const { return FName; }
    const std::string& Symbol() const { return FSymbol; }
    const std::string& DSymbol() const { return FDSymbol; }
    int Digits() const { return FDigits; }
    int Period() const { return FPeriod; }

private:
    void DoHistory(TChartDataContainer* Sender);
    void DoTick(TChartDataContainer* Sender, const TTickRec& Tick, TChartData& Bar, bool IsNew, double RefA,
                double RefB);
    void DoChartTrade(QObject* Sender, const std::string& Symbol, bool bSell);
    void DoShowKLine(QObject* Sender, double iOpen, double iHigh, double iLow, double iClose, TDateTime dt);

    bool FLoaded = false;
    std::string FName;
    std::string FSymbol;
    std::string FDSymbol;
    int FDigits = 0;
    int FPeriod = 0;
    int FBusy = 0;
    TChartDataContainer* FChartData;
};
