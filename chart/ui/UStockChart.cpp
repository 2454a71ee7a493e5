/*
 * A widget that shows one symbol's bars in a TGP chart fed by a TChartDataContainer. SetSymbol
 * records the symbol and asks the container for history. The container then calls DoHistory, which
 * loads the whole series, and DoTick, which updates the latest bar's fields. The chart's trade and
 * bar events are passed on through OnSymbolTrade and OnSymbolShowKLine, with FSymbol in place of
 * the chart's own symbol.
 */
#include "UStockChart.h"

#include "StockChartSeries.h"
#include "ToolsUtilsUI.h"
#include "UGuardedSlot.h"
#include "UTextCodec.h"
#include "UTickContainer.h"

#include <QPointer>
#include <QVBoxLayout>

TfrmStockChart::TfrmStockChart(QWidget* Parent)
    : QWidget(Parent)
    , Chart(new TGP(this))
    , FChartData(new TChartDataContainer(this))
{
    setObjectName("frmStockChart");
    Chart->setObjectName("Chart");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart);
    resize(743, 406);

    // These are the chart's settings before any data arrives; DoHistory later replaces the format,
    // period, digits, name and label.
    Chart->SetColor(0x000000);
    Chart->SetQuanStyle(qsNone);
    Chart->SetScale(7);
    Chart->SetTechWindows(1);
    Chart->SetPrevClose(-10000000.0);
    Chart->SetHigh(false);
    Chart->SetFormatStr("%7.2f");
    Chart->SetStkName("AGK");
    Chart->SetStkLabel("AGK");
    Chart->SetWeek(FromUtf8("日线"));
    Chart->SetShowFs(false);
    Chart->SetShowCursor(false);
    Chart->SetShowTab(false);
    Chart->SetShowBottom(true);
    Chart->SetShowTop(true);
    Chart->SetShowLeft(true);
    Chart->SetShowRight(true);
    Chart->SetShowBoard(true);
    Chart->SetShowHighLow(false);
    Chart->SetShowMenu(true);
    Chart->SetShowBar3d(false);
    Chart->SetShowCurWindow(true);
    Chart->SetZiXuan(false);
    Chart->SetLineColor(181);
    Chart->SetFillColor(0xFF0000);
    Chart->SetFillStyle(wNone);
    Chart->SetKStyle(ksBar);
    Chart->SetBoradWidth(120);
    QFont board(QStringLiteral("Sans Serif"));
    board.setStyleHint(QFont::SansSerif);
    board.setPixelSize(11);
    Chart->SetBoardFont(board);
    Chart->SetFsAll(true);
    Chart->SetFsFull(false);
    Chart->SetPR10(false);
    Chart->SetFsRow(8);
    Chart->SetFsCol(14);
    Chart->SetShowHint(true);
    Chart->SetZhouQi(wsDay);

    // The container's callbacks go through RunGuarded, so a failure while loading or on a tick is
    // logged rather than thrown back into the container.
    FChartData->OnHistory = [this](TChartDataContainer* Sender) { RunGuarded([&] { DoHistory(Sender); }); };
    FChartData->OnTick
        = [this](TChartDataContainer* Sender, const TTickRec& Tick, TChartData& Bar, bool IsNew, double RefA,
                 double RefB) { RunGuarded([&] { DoTick(Sender, Tick, Bar, IsNew, RefA, RefB); }); };
    Chart->OnTradeEvent
        = [this](QObject* Sender, const std::string& Symbol, bool bSell) { DoChartTrade(Sender, Symbol, bSell); };
    Chart->OnShowKLineEvent = [this](QObject* Sender, double O, double H, double L, double C, TDateTime dt) {
        DoShowKLine(Sender, O, H, L, C, dt);
    };
    Chart->OnFormulaMessage = [this](const std::string& Text) { ShowMessage(this, Text); };
}

TfrmStockChart::~TfrmStockChart()
{
    // The store's link may still deliver while the chart goes: it goes first.
    delete FChartData;
    FChartData = nullptr;
}

void TfrmStockChart::SetSymbol(const std::string& Name, const std::string& Symbol, const std::string& DSymbol,
                               int Digits, int Period)
{
    // Trade requests are ignored from here until the new history has loaded.
    FLoaded = false;
    FName = Name;
    FSymbol = Symbol;
    FDSymbol = DSymbol;
    FDigits = Digits;
    FPeriod = Period;
    FChartData->SetRequest(TChartRequest::Make(FDSymbol, FPeriod, FDigits, TimeZone));
    FChartData->Symbol = FSymbol;
    // RequestHistory pumps events, during which this widget can be destroyed; the guard lets FBusy
    // be touched only if the widget still exists.
    QPointer<TfrmStockChart> self(this);
    ++FBusy;
    FChartData->RequestHistory(); // pumps events while the link connects
    if (self) {
        --FBusy;
    }
}

void TfrmStockChart::SetPeriod(int Period)
{
    // The same period reloads nothing; a different one reloads the whole history.
    if (Period != FPeriod) {
        SetSymbol(FName, FSymbol, FDSymbol, FDigits, Period);
    }
}

void TfrmStockChart::UpdateTick(const TTickRec& Tick, double RefA, double RefB)
{
    FChartData->UpdateTick(Tick, RefA, RefB);
}

std::string TfrmStockChart::GetCaption() const
{
    return ChartCaption(FName, FPeriod);
}

void TfrmStockChart::ShowObjectsDialog()
{
    Chart->ShowObjectsDialog();
}

void TfrmStockChart::DoHistory(TChartDataContainer* Sender)
{
    // One render for the whole load.
    Chart->BeginUpdate();
    Chart->Clear();
    Chart->ClearLines();
    Chart->SetFormatStr(PriceFormat(FDigits));
    Chart->SetZhouQi(PeriodToWeekStyle(FPeriod));
    Chart->SetDigits(FDigits);
    const TChartSeries s = BarsToSeries(*Sender);
    const int n = int(s.Close.size());
    // All series take the same count n; only the last, close, passes true.
    Chart->SetSeries("date", s.Date.data(), n, false);
    Chart->SetSeries("time", s.Time.data(), n, false);
    Chart->SetSeries("open", s.Open.data(), n, false);
    Chart->SetSeries("high", s.High.data(), n, false);
    Chart->SetSeries("low", s.Low.data(), n, false);
    Chart->SetSeries("close", s.Close.data(), n, true);
    Chart->SetStkName(FName);
    Chart->SetStkLabel(FSymbol);
    Chart->SetFormatStr(PriceFormat(FDigits));
    // Set before the last stored tick is replayed below, and that replay goes through the
    // container.
    FLoaded = true;
    TTickRec last;
    if (TickContainer && TickContainer->GetLastTick(FSymbol, last)) {
        // The two reference values are passed as zero.
        UpdateTick(last, 0, 0);
    }
    // Indicators are rebuilt once every series is in place.
    Chart->RebuildIndicators();
    Chart->EndUpdate();
}

void TfrmStockChart::DoTick(TChartDataContainer* /*Sender*/, const TTickRec& Tick, TChartData& Bar, bool IsNew,
                            double RefA, double RefB)
{
    // The board quote follows every tick, whether or not the tick opens a bar.
    SetBoardQuote(Chart->BoardQuote(), Tick, RefA, RefB);
    // A tick inside the current bar only moves its high, low and close; open, date and time stay
    // as they were.
    if (!IsNew) {
        Chart->SetValue("high", false, Bar.High, false);
        Chart->SetValue("low", false, Bar.Low, false);
        Chart->SetValue("close", false, Bar.Close, true);
        return;
    }
    // A new bar writes every field, date and time included, with the second argument true; close
    // again comes last.
    Chart->SetValue("date", true, BarDateNumber(Bar.StartTime), false);
    Chart->SetValue("time", true, BarTimeNumber(Bar.StartTime), false);
    Chart->SetValue("open", true, Bar.Open, false);
    Chart->SetValue("high", true, Bar.High, false);
    Chart->SetValue("low", true, Bar.Low, false);
    Chart->SetValue("close", true, Bar.Close, true);
}

void TfrmStockChart::DoChartTrade(QObject* /*Sender*/, const std::string& /*Symbol*/, bool bSell)
{
    // bSell true maps to a sell, and false to a buy.
    if (FLoaded && OnSymbolTrade) {
        OnSymbolTrade(this, FSymbol, bSell ? TTradeType::ttSell : TTradeType::ttBuy);
    }
}

void TfrmStockChart::DoShowKLine(QObject* /*Sender*/, double iOpen, double iHigh, double iLow, double iClose,
                                 TDateTime dt)
{
    // Forwarded even before history has loaded, unlike trade requests.
    if (OnSymbolShowKLine) {
        OnSymbolShowKLine(this, FSymbol, iOpen, iHigh, iLow, iClose, dt);
    }
}
