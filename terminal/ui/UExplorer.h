#pragma once
// The terminal's main window: the quotes, position, pending-order, history, news and account grids, the
// status line with the account figures, the menus, tool bars and pop-ups whose actions open the order and
// account dialogs, and the one tick observer of the windows, which fans every tick out to the grids. It
// follows the session's change events, asks before the program is closed and ends it (with its links and every
// other window) after a Yes or when the server forces a log-out.

#include "UClientTrading.h"
#include "UTradeTypes.h"

#include <QMainWindow>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QActionGroup;
class TDateTimeEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class TCloseAllResults;
class TFramePacer;
class THtmlLabel;
class QToolBar;
class QToolButton;
class TAppDM;
class TTabSheet;
class TTickUpdateObserver;
class TVeskChartXMng;
class TfrmBroadcastDlg;
class TfrmStockChart;
class TVeskAccountInfoGrid;
class TVeskHistOrderGrid;
class TVeskOrderGridS;
class TVeskPendOrderGridS;
class TVeskRSSNewsGrid;
class TVeskRateGrid;
struct TTickRec;

class TfrmExplorer : public QMainWindow
{
    Q_OBJECT
public:
    // The one-shot start of the live part after creation.
    static constexpr int IdleInterval = 2000;
    // Repaints at most every half frame of a 60 Hz screen: a tick waits at most that long for its paint,
    // and the paint has the other half to be on screen within the frame.
    static constexpr int FramePaceMs = 8;
    // The period every chart opens with.
    static constexpr int ChartPeriod = 30;
    // How often a notice held back by a modal window looks again.
    static constexpr int NoticeRetryMs = 250;

    explicit TfrmExplorer(TAppDM* DM, QWidget* Parent = nullptr);
    ~TfrmExplorer() override;

    // --- Components (object names as the translation looks them up). ---
    QToolBar* sToolBar1;
    QToolBar* sToolBar3;
    QToolBar* sToolBar2;
    QToolButton* btnExit;
    QWidget* sPanel4;
    QSplitter* sSplitter1;
    QWidget* sPanel6;
    QSplitter* sSplitter2;
    QTabWidget* pgTicks;
    TTabSheet* tbsTick;
    TTabSheet* tbsTickRef;
    QWidget* pnChart;
    QWidget* pnCustInfo;
    QWidget* sPanel3;
    THtmlLabel* lblCustInfo;
    QTabWidget* sPageControl1;
    TTabSheet* tbsTrade;
    TTabSheet* tbsPendTrade;
    TTabSheet* tbsHist;
    TTabSheet* tbsNews;
    TTabSheet* tbsAccount;
    QWidget* sPanel5;
    TDateTimeEdit* dtHistStartDate;
    TDateTimeEdit* dtHistStartTime;
    TDateTimeEdit* dtHistEndDate;
    TDateTimeEdit* dtHistEndTime;
    QPushButton* AdvGlowButton1;
    QTimer* Timer_Idle;
    QMenu* pmRate;
    QMenu* pmOrderGrid;
    QAction* miPay;
    QAction* miPay2;
    QAction* N17;
    QAction* N18;

    QAction* actTrade_New;
    QAction* actTradePend_New;
    QAction* actTrade_Close;
    QAction* actTrade_StopLimitDel;
    QAction* actTrade_CloseALL;
    QAction* actChart;
    QAction* actAccountInfo;
    QAction* actAccountPwd;
    QAction* actAccountRefresh;
    QAction* actAccountRpt1;
    QAction* actAccountRpt2;
    QAction* actSysMessages;
    QAction* actSysExit;
    QAction* actChart_period_M1;
    QAction* actChart_period_M5;
    QAction* actChart_period_M15;
    QAction* actChart_period_M30;
    QAction* actChart_period_H1;
    QAction* actChart_period_H4;
    QAction* actChart_period_D1;
    QAction* actChart_period_W1;
    QAction* actChart_period_MN;
    QAction* actChart_CrossHairs;
    QAction* actChart_Remove;
    QAction* actChart_Zoomin;
    QAction* actChart_Zoomout;
    QAction* actChart_LineTrend;
    QAction* actChart_GannFan;
    QAction* actChart_FibonacciArcs;
    QAction* actChart_FibonacciRetracements;
    QAction* actChart_AddText;
    QAction* actChart_StockBar;
    QAction* actChart_StockBar2;
    QAction* actChart_Option;
    QAction* actChart_Qihuan;

    // --- The window's parts, for the tests. ---
    TVeskRateGrid* RateGrid() const { return FRateGrid; }
    TVeskRateGrid* RefRateGrid() const { return FRefRateGrid; }
    TVeskOrderGridS* OrderGrid() const { return FOrderGrid; }
    TVeskPendOrderGridS* PendOrderGrid() const { return FPendOrderGrid; }
    TVeskHistOrderGrid* HistGrid() const { return FHistGrid; }
    TVeskAccountInfoGrid* AccountGrid() const { return FAccountGrid; }
    TVeskRSSNewsGrid* NewsGrid() const { return FNewsGrid; }
    TVeskChartXMng* ChartXMng() const { return FChartXMng; }
    TfrmBroadcastDlg* BroadcastDlg() const { return FBroadcastDlg; }
    TTickUpdateObserver* TickObserver() const { return FTickObserver.get(); }
    const std::string& SelSymbol() const { return FSelSymbol; }
    const std::string& SelBillId() const { return FSelBillId; }
    // Whether the reference products' tab shows.
    bool RefTabVisible() const;

    // --- Handlers. ---
    void FormShow();
    void Timer_IdleTimer();
    void AdvGlowButton1Click();
    void N17Click();
    void N18Click();
    void miPayClick();
    void miPay2Click();
    // Takes a tick into the grids, the chart tabs and the account; what it changed is shown by ShowTicks.
    void TickUpdate(TTickUpdateObserver* Sender, const TTickRec& Tick);
    // What the ticks since the last frame changed, on screen: run by the pacer before each paint.
    void ShowTicks();
    void UpdateStatusLine();
    void UpdateTickTabs();
    void CustomerChanged();
    void ProductsChanged();
    void OpenBillsChanged();
    void PendingBillsChanged();
    void HistoryChanged();
    void MailsChanged();
    // The answer of an order or a close whose dialog had closed, or what the lists showed of it: a notice naming
    // it.
    void LateAnswer(const TClientTrading::TLateAnswer& Answer);
    // Text as an information box, held back while a modal window is up; notices are shown in the order they came.
    void ShowNotice(const std::string& Text);
    void ShowNextNotice();
    void RateGridSelect(QObject* Sender, const std::string& Symbol);
    void OpenOrderDialog(QObject* Sender, const std::string& Symbol, TTradeType TradeType);
    void OpenChart(QObject* Sender, const std::string& Symbol);
    void OrderGridSelect(QObject* Sender, const std::string& BillId, const std::string& sType);
    void OpenCloseDialog(QObject* Sender, const std::string& BillId);
    void OpenStopLimitDialog(QObject* Sender, const std::string& BillId, TTradePendType Atptype);
    void OpenPendingDialog(QObject* Sender, const std::string& BillId);

    void actTrade_NewExecute();
    void actTradePend_NewExecute();
    void actTrade_CloseExecute();
    void actTrade_StopLimitDelExecute();
    void actTrade_CloseALLExecute();
    void actAccountRefreshExecute();
    void actSysExitExecute();
    void actChart_QihuanExecute();
    void actChartExecute();
    void actAccountInfoExecute();
    void actAccountPwdExecute();
    void actAccountRpt1Execute();
    void actAccountRpt2Execute();
    void actSysMessagesExecute();
    void actChart_CrossHairsExecute();
    void actChart_RemoveExecute();
    void actChart_ZoominExecute();
    void actChart_ZoomoutExecute();
    void actChart_OptionExecute();

public slots:
    // The session's forced log-out: every wait is aborted and the program ends at once, without the question.
    void WMQuitRequest();

protected:
    // The exit question; nothing is sent to the server. A Yes ends the run.
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    // The cool bar's bands on as many rows as the window's width needs.
    void resizeEvent(QResizeEvent* Event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBars();
    void ArrangeCoolBar();
    void BuildPanels();
    void BuildHistorySearch();
    void CreateGrids();
    void BindSession();
    void UnbindSession();
    void ApplyTradeRights();
    void CreateChartTabs();
    // The active chart's operation; nothing when no chart is active.
    void WithActiveChart(const std::function<void(TfrmStockChart&)>& Operation);
    // The period of the sender's Tag for the chart tabs, a drawing tool or a bar style for the active chart.
    void PeriodExecute(QAction* Action);
    // The active chart's period is the checked one.
    void ChartActiveChanged(const std::string& Name, int Period);
    void DrawToolExecute(QAction* Action);
    void KStyleExecute(QAction* Action);
    // Whether a command may open an order on Symbol; when it may not and Tell, it says why, naming the product.
    bool MayOpenOrder(const std::string& Symbol, bool Tell);
    // Starts the command line of the setting (user.cfg [userConfig] Setting); says so, naming the program, when
    // it cannot start.
    void StartTool(const std::string& Command, const char* Setting);
    // The end of the run, by the accepted close or the forced log-out: waits aborted, the news, chart, quote and
    // trading links closed, every other window of the program hidden and the event loop ended.
    void EndRun();
    // The statement period dialog, then Show with its dates.
    void RunStatement(void (TAppDM::*Show)(double, double));
    QAction* NewAction(const char* Name, const char* CaptionUtf8, void (TfrmExplorer::*Handler)());
    // Runs a handler so that nothing it raises crosses Qt.
    static void Guarded(const std::function<void()>& Handler);

    TAppDM* FDM;
    TFramePacer* FPacer;
    std::unique_ptr<TTickUpdateObserver> FTickObserver;
    // The results of the last close-all, followed until they are in.
    std::unique_ptr<TCloseAllResults> FCloseAll;
    std::deque<std::string> FNotices;
    bool FNoticeShown = false;
    TVeskRateGrid* FRateGrid = nullptr;
    TVeskRateGrid* FRefRateGrid = nullptr;
    TVeskOrderGridS* FOrderGrid = nullptr;
    TVeskPendOrderGridS* FPendOrderGrid = nullptr;
    TVeskAccountInfoGrid* FAccountGrid = nullptr;
    TVeskHistOrderGrid* FHistGrid = nullptr;
    TVeskRSSNewsGrid* FNewsGrid = nullptr;
    TVeskChartXMng* FChartXMng = nullptr;
    TfrmBroadcastDlg* FBroadcastDlg = nullptr;
    QActionGroup* FPeriodGroup = nullptr;
    QActionGroup* FKStyleGroup = nullptr;
    std::string FSelSymbol;
    std::string FSelSymbolName;
    std::string FSelBillId;
    std::string FSelBillType;
    // Set when the run ends: the window closes without the question.
    bool FQuitting = false;
    // A tick moved a position or an order since the account's figures were last shown.
    bool FAccountTicked = false;
    bool FObserverAdded = false;
};
