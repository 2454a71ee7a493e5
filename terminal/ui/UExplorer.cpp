/*
 * The trading terminal's main window: it builds its actions, menus, tool bars, panels, grids and
 * chart area, then ties them to the data module's quote store and trading session. Ticks arrive
 * through a tick observer in TickUpdate, which feeds the grids and charts at once but leaves their
 * painting to the frame pacer's ShowTicks, once a frame. The constructor's order matters: actions
 * exist before the menus and bars that hold them, and grids exist before the session callbacks
 * that reload them. A single-shot idle timer starts the feeds after construction. EndRun tears the
 * links down when the program quits. Most handlers wired here run through Guarded, so an exception
 * ends in the log instead of in Qt's event loop.
 */
#include "UExplorer.h"

#include "TDateTime.h"
#include "ToolsUtilsUI.h"
#include "UAccountDlgX.h"
#include "UAccountPwd.h"
#include "UAccountRpt.h"
#include "UAppDM.h"
#include "UBroadcastDlg.h"
#include "UClientConfig.h"
#include "UClientTrading.h"
#include "UCloseAllResults.h"
#include "UCustBillItem.h"
#include "UCustFundInOut.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UDateTimeEdit.h"
#include "UExplorerRules.h"
#include "UFillText.h"
#include "UFormNewsDetail.h"
#include "UFramePacer.h"
#include "UHtmlLabel.h"
#include "UIPTrading.h"
#include "ULocalizeControl.h"
#include "UMails.h"
#include "UMarketNews.h"
#include "UOrderNewDlg.h"
#include "UOrderPendDlg.h"
#include "UOrderRules.h"
#include "UOrderSellDlg.h"
#include "UProducts.h"
#include "UReportWindows.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "USoftDistribution.h"
#include "UStockChart.h"
#include "USysDebugLog.h"
#include "UTabSheet.h"
#include "UTextCodec.h"
#include "UTickContainer.h"
#include "UTickUpdateObserver.h"
#include "UTradeCommands.h"
#include "UTradeResultRec.h"
#include "UVeskAccountInfoGrid.h"
#include "UVeskChartXMng.h"
#include "UVeskHistOrderGrid.h"
#include "UVeskOrderGridS.h"
#include "UVeskPendOrderGridS.h"
#include "UVeskRSSNewsGrid.h"
#include "UVeskRateGrid.h"
#include "UWaitPump.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace {

// The window's object name, set in the constructor.
constexpr const char* WindowName = "frmExplorer";

// A child laid out to fill its parent.
template <class T> T* Filling(T* Child, QWidget* Parent)
{
    // Qt sets no second layout on a widget, so the parent must not have one yet. The returned
    // child lets a call be built, laid out and assigned in one expression.
    auto* Layout = new QVBoxLayout(Parent);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Child);
    return Child;
}

template <class T> T* Named(T* Object, const char* Name)
{
    // Returns the same pointer with its own type, so creating and naming a widget fits in one
    // expression.
    Object->setObjectName(QString::fromLatin1(Name));
    return Object;
}

QWidget* Panel(QWidget* Parent, const char* Name)
{
    // A plain container widget with the given object name, used as a layout frame.
    return Named(new QWidget(Parent), Name);
}

} // namespace

TfrmExplorer::TfrmExplorer(TAppDM* DM, QWidget* Parent)
    : QMainWindow(Parent)
    , FDM(DM)
{
    setObjectName(QString::fromLatin1(WindowName));
    // Closing the window does not delete it: its lifetime stays with whoever created it, and
    // closeEvent decides whether the close happens at all.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette Dark = palette();
    Dark.setColor(QPalette::Window, QColor(0x2F, 0x2F, 0x2F));
    setPalette(Dark);
    // Without auto-fill the dark window colour set above would not be painted behind the panels.
    setAutoFillBackground(true);
    // TickUpdate only requests a frame; the pacer calls ShowTicks at most once per FramePaceMs. A
    // burst of ticks therefore costs one repaint of the grids and the status line.
    FPacer = new TFramePacer(this, FramePaceMs);
    FPacer->OnFrame = [this] { Guarded([this] { ShowTicks(); }); };
    // A single shot that fires once the event loop runs and the window is fully built. Its handler
    // attaches the quote observers and activates the feeds, so no tick reaches a grid that does
    // not exist yet.
    Timer_Idle = Named(new QTimer(this), "Timer_Idle");
    Timer_Idle->setInterval(IdleInterval);
    Timer_Idle->setSingleShot(true);
    connect(Timer_Idle, &QTimer::timeout, this, [this] { Guarded([this] { Timer_IdleTimer(); }); });

    // Actions first, because the menus and tool bars add them. The panels come last among these
    // because they create the history edits and tab pages the next steps use.
    BuildActions();
    BuildMenus();
    BuildToolBars();
    BuildPanels();

    // The steps of the form's creation, in their order.
    dtHistStartDate->setDate(QDate::currentDate());
    // With the time edits' defaults (00:00:00 and 23:59:59), the history search starts out
    // covering the whole of today.
    dtHistEndDate->setDate(QDate::currentDate());
    // The custody menu item only shows when the distribution names that host.
    if (FDM->Distribution->TradeHost5B.empty())
        miPay2->setVisible(false);
    // Runs once every widget above exists, so the localization reaches all of them. The window
    // title is set after it.
    LocalizeControl(*FDM->Resources, this);
    setWindowTitle(ToQString(ExplorerRules::StartCaption(FDM->Distribution->SoftName, *FDM->Customer)));
    // Created now but registered with the quote store only by the idle timer; FObserverAdded
    // records that, for the destructor.
    FTickObserver = std::make_unique<TTickUpdateObserver>();
    FTickObserver->OnTickUpdateEvent
        = [this](TTickUpdateObserver* Sender, const TTickRec& Tick) { Guarded([&] { TickUpdate(Sender, Tick); }); };
    // The grids need pmRate and pmOrderGrid from BuildMenus. They must also exist before
    // BindSession, whose callbacks reload them.
    CreateGrids();
    BindSession();
    CreateChartTabs();
    FBroadcastDlg = new TfrmBroadcastDlg(FDM, this);
    FBroadcastDlg->SetMails(FDM->Mails.get());
    InstallReportWindows(*FDM, this);
    // Needs the actions and the customer and is independent of the grids. It also keeps close-all
    // hidden until the idle timer runs.
    ApplyTradeRights();
    // Started last, so its handler finds FChartXMng, FNewsGrid and the session callbacks in place.
    Timer_Idle->start();
    // Maximised; where no window manager maximises it, it still covers the screen's available area.
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        setGeometry(Screen->availableGeometry());
    // Asks the window manager for the maximised state on top of the geometry set just above.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmExplorer::~TfrmExplorer()
{
    // The quote store and the session outlive the window: nothing of it may be called once it is gone.
    FPacer->OnFrame = nullptr;
    // The observer is removed only if the idle timer added it and the quote store still exists.
    if (FObserverAdded && FDM->Ticks)
        FDM->Ticks->RemoveObserver(FTickObserver.get());
    // Clears the session's callbacks into this window, and its MainWindow pointer if that is still
    // this.
    UnbindSession();
}

void TfrmExplorer::Guarded(const std::function<void()>& Handler)
{
    // Catches std::exception and anything else, logs it, and returns normally. A failing handler
    // then leaves the window running, and its caller continues as if the handler had finished.
    try {
        Handler();
    } catch (const std::exception& E) {
        USysDebugLog::LogFmt("Application Error: %s", E.what());
    } catch (...) {
        USysDebugLog::LogMsg("Application Error: unknown");
    }
}

QAction* TfrmExplorer::NewAction(const char* Name, const char* CaptionUtf8, void (TfrmExplorer::*Handler)())
{
    // The caption comes as UTF-8. With no handler the action is left unconnected, for callers that
    // connect it themselves with a lambda that needs the action (periods, drawing tools, bar
    // styles).
    auto* Action = Named(new QAction(QString::fromUtf8(CaptionUtf8), this), Name);
    if (Handler)
        connect(Action, &QAction::triggered, this,
                [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
    return Action;
}

void TfrmExplorer::BuildActions()
{
    actTrade_New = NewAction("actTrade_New", "市价订单", &TfrmExplorer::actTrade_NewExecute);
    actTradePend_New = NewAction("actTradePend_New", "委托订单", &TfrmExplorer::actTradePend_NewExecute);
    actTrade_Close = NewAction("actTrade_Close", "平仓", &TfrmExplorer::actTrade_CloseExecute);
    actTrade_StopLimitDel
        = NewAction("actTrade_StopLimitDel", "修改或删除订单", &TfrmExplorer::actTrade_StopLimitDelExecute);
    actTrade_CloseALL = NewAction("actTrade_CloseALL", "平仓所有", &TfrmExplorer::actTrade_CloseALLExecute);
    actChart = NewAction("actChart", "图表", &TfrmExplorer::actChartExecute);
    actAccountInfo = NewAction("actAccountInfo", "账户信息", &TfrmExplorer::actAccountInfoExecute);
    actAccountPwd = NewAction("actAccountPwd", "设置密码", &TfrmExplorer::actAccountPwdExecute);
    actAccountRefresh = NewAction("actAccountRefresh", "账户刷新", &TfrmExplorer::actAccountRefreshExecute);
    actAccountRpt1 = NewAction("actAccountRpt1", "客户报表", &TfrmExplorer::actAccountRpt1Execute);
    actAccountRpt2 = NewAction("actAccountRpt2", "活动报表", &TfrmExplorer::actAccountRpt2Execute);
    actSysMessages = NewAction("actSysMessages", "系统信息", &TfrmExplorer::actSysMessagesExecute);
    actSysExit = NewAction("actSysExit", "退出系统", &TfrmExplorer::actSysExitExecute);

    // A QActionGroup is exclusive by default: checking one period unchecks the others.
    FPeriodGroup = new QActionGroup(this);
    const struct
    {
        QAction** Action;
        const char* Name;
        const char* Caption;
        int Minutes;
    } Periods[] = {
        { &actChart_period_M1, "actChart_period_M1", "1分", 1 },
        { &actChart_period_M5, "actChart_period_M5", "5分", 5 },
        { &actChart_period_M15, "actChart_period_M15", "15分", 15 },
        { &actChart_period_M30, "actChart_period_M30", "30分", 30 },
        { &actChart_period_H1, "actChart_period_H1", "60分", 60 },
        { &actChart_period_H4, "actChart_period_H4", "4小时", 240 },
        { &actChart_period_D1, "actChart_period_D1", "1天", 1440 },
        { &actChart_period_W1, "actChart_period_W1", "1周", 10080 },
        { &actChart_period_MN, "actChart_period_MN", "1月", 43200 },
    };
    // Each period action keeps its length in minutes in the Tag property, which PeriodExecute
    // passes to the chart manager and ChartActiveChanged matches. For example, actChart_period_H4
    // carries 240.
    for (const auto& P : Periods) {
        *P.Action = NewAction(P.Name, P.Caption, nullptr);
        (*P.Action)->setProperty("Tag", P.Minutes);
        (*P.Action)->setCheckable(true);
        FPeriodGroup->addAction(*P.Action);
        QAction* A = *P.Action;
        connect(A, &QAction::triggered, this, [this, A] { Guarded([this, A] { PeriodExecute(A); }); });
    }
    // Only the check mark starts on 30 minutes; no chart is told anything here.
    actChart_period_M30->setChecked(true);

    actChart_CrossHairs = NewAction("actChart_CrossHairs", "十字线", &TfrmExplorer::actChart_CrossHairsExecute);
    actChart_Remove = NewAction("actChart_Remove", "删除", &TfrmExplorer::actChart_RemoveExecute);
    actChart_Zoomin = NewAction("actChart_Zoomin", "放大", &TfrmExplorer::actChart_ZoominExecute);
    // Up and Down zoom the active chart, as window-wide shortcuts of the action.
    actChart_Zoomin->setShortcut(Qt::Key_Up);
    actChart_Zoomout = NewAction("actChart_Zoomout", "缩小", &TfrmExplorer::actChart_ZoomoutExecute);
    actChart_Zoomout->setShortcut(Qt::Key_Down);
    const struct
    {
        QAction** Action;
        const char* Name;
        const char* Caption;
        int Kind;
    } Tools[] = {
        { &actChart_LineTrend, "actChart_LineTrend", "趋势线", 2 },
        { &actChart_GannFan, "actChart_GannFan", "江恩线", 20 },
        { &actChart_FibonacciArcs, "actChart_FibonacciArcs", "圆弧", 7 },
        { &actChart_FibonacciRetracements, "actChart_FibonacciRetracements", "百分比", 11 },
        { &actChart_AddText, "actChart_AddText", "文字", 24 },
    };
    // Each drawing tool keeps its kind in Tag, read by DrawToolExecute and handed to the active
    // chart's BeginDrawTool unchanged.
    for (const auto& T : Tools) {
        *T.Action = NewAction(T.Name, T.Caption, nullptr);
        (*T.Action)->setProperty("Tag", T.Kind);
        QAction* A = *T.Action;
        connect(A, &QAction::triggered, this, [this, A] { Guarded([this, A] { DrawToolExecute(A); }); });
    }
    // An exclusive pair: KStyleExecute maps Tag 0 to ksBar and any other Tag to ksAmericia.
    FKStyleGroup = new QActionGroup(this);
    actChart_StockBar = NewAction("actChart_StockBar", "蜡烛图", nullptr);
    actChart_StockBar->setProperty("Tag", 0);
    actChart_StockBar2 = NewAction("actChart_StockBar2", "竹节图", nullptr);
    actChart_StockBar2->setProperty("Tag", 1);
    for (QAction* A : { actChart_StockBar, actChart_StockBar2 }) {
        A->setCheckable(true);
        FKStyleGroup->addAction(A);
        connect(A, &QAction::triggered, this, [this, A] { Guarded([this, A] { KStyleExecute(A); }); });
    }
    actChart_StockBar->setChecked(true);
    actChart_Option = NewAction("actChart_Option", "属性", &TfrmExplorer::actChart_OptionExecute);
    actChart_Qihuan = NewAction("actChart_Qihuan", "图表", &TfrmExplorer::actChart_QihuanExecute);
}

void TfrmExplorer::BuildMenus()
{
    QMenuBar* Bar = Named(menuBar(), "MainMenu1");
    QMenu* File = Named(Bar->addMenu(QString::fromUtf8("文件")), "N1");
    // The same QAction objects appear in the menu bar, the context menus and the tool bars.
    // Enabling, hiding or checking one changes it everywhere at once, which ApplyTradeRights and
    // the idle timer rely on.
    File->addAction(actAccountPwd);
    File->addSeparator();
    File->addAction(actAccountRefresh);
    File->addSeparator();
    File->addAction(actSysMessages);
    File->addSeparator();
    File->addAction(actSysExit);
    QMenu* Trade = Named(Bar->addMenu(QString::fromUtf8("在线交易")), "N2");
    Trade->addAction(actTrade_New);
    Trade->addAction(actTradePend_New);
    QMenu* Funds = Named(Bar->addMenu(QString::fromUtf8("资金管理")), "N3");
    // These two are plain menu actions, not shared QActions, each with its own guarded click
    // handler.
    miPay2 = Named(Funds->addAction(QString::fromUtf8("农行托管")), "miPay2");
    miPay = Named(Funds->addAction(QString::fromUtf8("银商转账")), "miPay");
    connect(miPay2, &QAction::triggered, this, [this] { Guarded([this] { miPay2Click(); }); });
    connect(miPay, &QAction::triggered, this, [this] { Guarded([this] { miPayClick(); }); });
    QMenu* Reports = Named(Bar->addMenu(QString::fromUtf8("账户报表")), "N4");
    Reports->addAction(actAccountRpt1);
    Reports->addAction(actAccountRpt2);
    QMenu* Tools = Named(Bar->addMenu(QString::fromUtf8("交易工具")), "N5");
    N17 = Named(Tools->addAction(QString::fromUtf8("计算器")), "N17");
    N18 = Named(Tools->addAction(QString::fromUtf8("记事本")), "N18");
    connect(N17, &QAction::triggered, this, [this] { Guarded([this] { N17Click(); }); });
    connect(N18, &QAction::triggered, this, [this] { Guarded([this] { N18Click(); }); });

    // The quote grid's context menu, attached in CreateGrids.
    pmRate = Named(new QMenu(this), "pmRate");
    pmRate->addAction(actTrade_New);
    pmRate->addAction(actTradePend_New);
    pmRate->addSeparator();
    pmRate->addAction(actChart);
    // The open-order grid's context menu, attached in CreateGrids.
    pmOrderGrid = Named(new QMenu(this), "pmOrderGrid");
    pmOrderGrid->addAction(actTrade_New);
    pmOrderGrid->addAction(actTrade_Close);
    pmOrderGrid->addAction(actTrade_CloseALL);
    pmOrderGrid->addAction(actTrade_StopLimitDel);
}

void TfrmExplorer::BuildToolBars()
{
    auto NewBar = [this](const char* Name) {
        QToolBar* Bar = Named(addToolBar(QString::fromLatin1(Name)), Name);
        Bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // A minimum button width keeps the text-under-icon buttons of every band evenly sized.
        Bar->setStyleSheet(QStringLiteral("QToolButton { min-width: 52px; }"));
        return Bar;
    };
    sToolBar1 = NewBar("sToolBar1");
    sToolBar1->addAction(actAccountRefresh);
    sToolBar1->addAction(actAccountInfo);
    sToolBar1->addSeparator();
    sToolBar1->addAction(actTrade_New);
    sToolBar1->addAction(actAccountRpt1);

    sToolBar3 = NewBar("sToolBar3");
    sToolBar3->addActions({ actChart_Qihuan, actChart_CrossHairs, actChart_Remove });
    sToolBar3->addSeparator();
    sToolBar3->addActions({ actChart_Zoomin, actChart_Zoomout });
    sToolBar3->addSeparator();
    sToolBar3->addActions({ actChart_LineTrend, actChart_GannFan, actChart_FibonacciArcs,
                            actChart_FibonacciRetracements, actChart_AddText, actChart_StockBar, actChart_StockBar2 });
    sToolBar3->addSeparator();
    sToolBar3->addAction(actChart_Option);

    sToolBar2 = NewBar("sToolBar2");
    // The same exclusive period actions as in BuildActions, so a check made here shows wherever
    // they appear.
    sToolBar2->addActions(FPeriodGroup->actions());
    sToolBar2->addSeparator();
    // Its own caption, not the exit action's.
    btnExit = Named(new QToolButton(sToolBar2), "btnExit");
    btnExit->setText(QString::fromUtf8("退出"));
    btnExit->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The button only triggers the exit action, so leaving goes through the same close and
    // confirmation path as the menu.
    connect(btnExit, &QToolButton::clicked, actSysExit, &QAction::trigger);
    sToolBar2->addWidget(btnExit);
}

void TfrmExplorer::BuildPanels()
{
    // The central widget holds a vertical splitter. Its upper part has the quote tabs beside the
    // chart area; its lower part has the status line above the order, history, news and account
    // tabs.
    sPanel4 = Panel(this, "sPanel4");
    setCentralWidget(sPanel4);
    sSplitter1 = Filling(Named(new QSplitter(Qt::Vertical, sPanel4), "sSplitter1"), sPanel4);

    sPanel6 = Panel(sSplitter1, "sPanel6");
    sSplitter2 = Filling(Named(new QSplitter(Qt::Horizontal, sPanel6), "sSplitter2"), sPanel6);
    pgTicks = Named(new QTabWidget(sSplitter2), "pgTicks");
    // Tabs at the bottom.
    pgTicks->setTabPosition(QTabWidget::South);
    tbsTick = new TTabSheet(pgTicks, "tbsTick", "交易品种");
    tbsTickRef = new TTabSheet(pgTicks, "tbsTickRef", "参考品种");
    pnChart = Panel(sSplitter2, "pnChart");
    sSplitter2->addWidget(pgTicks);
    sSplitter2->addWidget(pnChart);
    // A wider window gives its extra width to the chart, not to the quote tabs.
    sSplitter2->setStretchFactor(1, 1);

    pnCustInfo = Panel(sSplitter1, "pnCustInfo");
    auto* InfoLayout = new QVBoxLayout(pnCustInfo);
    InfoLayout->setContentsMargins(0, 0, 0, 0);
    sPanel3 = Panel(pnCustInfo, "sPanel3");
    lblCustInfo = Named(new THtmlLabel(sPanel3), "lblCustInfo");
    // Its text is the status line, never a translated caption.
    lblCustInfo->setProperty("Tag", TagKeepText);
    // Its figures are whatever the quotes make them: the line is cut at the window's edge rather than widening
    // the window beyond the screen.
    lblCustInfo->setSizePolicy(QSizePolicy::Ignored, lblCustInfo->sizePolicy().verticalPolicy());
    // Filling gives sPanel3 its only layout, holding just the status label.
    Filling(lblCustInfo, sPanel3);
    // It fills its own background (the window's colour), so its new text every frame repaints no panel under it.
    lblCustInfo->setAutoFillBackground(true);
    sPageControl1 = Named(new QTabWidget(pnCustInfo), "sPageControl1");
    sPageControl1->setTabPosition(QTabWidget::South);
    tbsTrade = new TTabSheet(sPageControl1, "tbsTrade", "持仓订单");
    tbsPendTrade = new TTabSheet(sPageControl1, "tbsPendTrade", "委托订单");
    tbsHist = new TTabSheet(sPageControl1, "tbsHist", "交易记录");
    tbsNews = new TTabSheet(sPageControl1, "tbsNews", "市场新闻");
    tbsAccount = new TTabSheet(sPageControl1, "tbsAccount", "账户信息");
    InfoLayout->addWidget(sPanel3);
    // The tab pages take all extra height of the lower part; the status line keeps its own height.
    InfoLayout->addWidget(sPageControl1, 1);
    sSplitter1->addWidget(sPanel6);
    sSplitter1->addWidget(pnCustInfo);
    // Extra height goes to the quotes and chart, not to the order tabs.
    sSplitter1->setStretchFactor(0, 1);
    // Must run after tbsHist exists. It gives tbsHist the layout that CreateGrids later adds the
    // history grid to.
    BuildHistorySearch();
}

void TfrmExplorer::BuildHistorySearch()
{
    // This layout holds the search row first and, once CreateGrids has run, the history grid below
    // it.
    auto* Layout = new QVBoxLayout(tbsHist);
    Layout->setContentsMargins(0, 0, 0, 0);
    sPanel5 = Panel(tbsHist, "sPanel5");
    auto* Row = new QHBoxLayout(sPanel5);
    Row->setContentsMargins(4, 2, 4, 2);
    auto Label = [&](const char* Name, const char* Text) {
        auto* L = Named(new QLabel(QString::fromUtf8(Text), sPanel5), Name);
        Row->addWidget(L);
    };
    // Pickers that take a typed date or time, as the statement period's do.
    auto DateEdit = [&](const char* Name) {
        auto* E = Named(new TDateTimeEdit(sPanel5), Name);
        // The dates can be typed or picked from a calendar; the time edits have no popup.
        E->setCalendarPopup(true);
        E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        Row->addWidget(E);
        return E;
    };
    auto TimeEdit = [&](const char* Name, QTime Time) {
        auto* E = Named(new TDateTimeEdit(sPanel5), Name);
        E->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        E->setTime(Time);
        Row->addWidget(E);
        return E;
    };
    Label("Label1", "开始时间 从:");
    dtHistStartDate = DateEdit("dtHistStartDate");
    // The search period starts at midnight and ends at 23:59:59, so a whole day is searched by
    // default.
    dtHistStartTime = TimeEdit("dtHistStartTime", QTime(0, 0, 0));
    Label("Label2", "到");
    dtHistEndDate = DateEdit("dtHistEndDate");
    dtHistEndTime = TimeEdit("dtHistEndTime", QTime(23, 59, 59));
    AdvGlowButton1 = Named(new QPushButton(QString::fromUtf8("检索"), sPanel5), "AdvGlowButton1");
    // The search goes through AdvGlowButton1Click, which reads the four edits.
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { Guarded([this] { AdvGlowButton1Click(); }); });
    Row->addWidget(AdvGlowButton1);
    Row->addStretch(1);
    Layout->addWidget(sPanel5);
}

void TfrmExplorer::CreateGrids()
{
    TSYSResources* Res = FDM->Resources.get();
    TProducts* Products = FDM->Products.get();
    // The trade callbacks are set only when bCanTrade is exactly 1; otherwise they stay unset.
    const bool MayTrade = FDM->Customer->bCanTrade == 1;
    // The grid raises customContextMenuRequested with a point in its own coordinates; the menu
    // pops up at that point mapped to the screen.
    auto Popup = [this](QWidget* Grid, QMenu* Menu) {
        Grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Grid, &QWidget::customContextMenuRequested, Menu,
                [Grid, Menu](const QPoint& At) { Menu->popup(Grid->mapToGlobal(At)); });
    };

    FRateGrid = Filling(new TVeskRateGrid(tbsTick), tbsTick);
    FRateGrid->ApplyStyle();
    FRateGrid->SetResources(Res);
    // Page 0 in the trading products' tab, page 1 (below) in the reference products' tab.
    FRateGrid->SetPage(0);
    FRateGrid->SetProducts(Products);
    FRateGrid->LoadColumnTitles();
    Popup(FRateGrid, pmRate);
    FRateGrid->OnSymbolSelected
        = [this](QObject* Sender, const std::string& Symbol) { Guarded([&] { RateGridSelect(Sender, Symbol); }); };
    // The grid selected its first row before the handler was there.
    if (!FRateGrid->SelectedSymbol.empty())
        RateGridSelect(FRateGrid, FRateGrid->SelectedSymbol);
    if (MayTrade)
        FRateGrid->OnSymbolTrade = [this](QObject* Sender, const std::string& Symbol, TTradeType Type) {
            Guarded([&] { OpenOrderDialog(Sender, Symbol, Type); });
        };
    // Any customer may open a chart from a quote row; only trading needs MayTrade.
    FRateGrid->OnSymbolNewChart
        = [this](QObject* Sender, const std::string& Symbol) { Guarded([&] { OpenChart(Sender, Symbol); }); };

    // The reference grid gets no trade handler: its rows can open a chart, not an order.
    FRefRateGrid = Filling(new TVeskRateGrid(tbsTickRef), tbsTickRef);
    FRefRateGrid->SetPage(1);
    FRefRateGrid->ApplyStyle();
    FRefRateGrid->SetResources(Res);
    FRefRateGrid->SetProducts(Products);
    FRefRateGrid->LoadColumnTitles();
    FRefRateGrid->OnSymbolNewChart
        = [this](QObject* Sender, const std::string& Symbol) { Guarded([&] { OpenChart(Sender, Symbol); }); };
    // Runs once both quote grids exist; it may hide the tab bar when there are no reference
    // products.
    UpdateTickTabs();

    FOrderGrid = Filling(new TVeskOrderGridS(tbsTrade), tbsTrade);
    FOrderGrid->ApplyStyle();
    FOrderGrid->SetResources(Res);
    FOrderGrid->SetProducts(Products);
    FOrderGrid->LoadColumnTitles();
    FOrderGrid->SetBills(FDM->OpenBills.get());
    if (MayTrade)
        FOrderGrid->OnBillCloseTradeEvent
            = [this](QObject* Sender, const std::string& BillId) { Guarded([&] { OpenCloseDialog(Sender, BillId); }); };
    FOrderGrid->OnBillSelected = [this](QObject* Sender, const std::string& BillId, const std::string& Type) {
        Guarded([&] { OrderGridSelect(Sender, BillId, Type); });
    };
    Popup(FOrderGrid, pmOrderGrid);
    if (MayTrade)
        FOrderGrid->OnBillStopLimit = [this](QObject* Sender, const std::string& BillId, TTradePendType Type) {
            Guarded([&] { OpenStopLimitDialog(Sender, BillId, Type); });
        };

    FPendOrderGrid = Filling(new TVeskPendOrderGridS(tbsPendTrade), tbsPendTrade);
    FPendOrderGrid->ApplyStyle();
    FPendOrderGrid->SetResources(Res);
    FPendOrderGrid->SetProducts(Products);
    FPendOrderGrid->LoadColumnTitles();
    FPendOrderGrid->SetBills(FDM->PendBills.get());
    if (MayTrade)
        FPendOrderGrid->OnBillPendViewEvent = [this](QObject* Sender, const std::string& BillId) {
            Guarded([&] { OpenPendingDialog(Sender, BillId); });
        };

    // Not through Filling: tbsHist already has the search row's layout, so the grid is appended to
    // it below the row.
    FHistGrid = new TVeskHistOrderGrid(tbsHist);
    tbsHist->layout()->addWidget(FHistGrid);
    FHistGrid->ApplyStyle();
    FHistGrid->SetResources(Res);
    FHistGrid->SetProducts(Products);
    FHistGrid->SetHistory(FDM->Historys.get());
    FHistGrid->LoadColumnTitles();

    FAccountGrid = Filling(new TVeskAccountInfoGrid(tbsAccount), tbsAccount);
    FAccountGrid->ApplyStyle();
    FAccountGrid->SetCustomer(FDM->Customer.get());
    FAccountGrid->SetResources(Res);
    FAccountGrid->LoadColumnTitles();

    FNewsGrid = Filling(new TVeskRSSNewsGrid(tbsNews), tbsNews);
    FNewsGrid->ApplyStyle();
    FNewsGrid->SetResources(Res);
    FNewsGrid->LoadColumnTitles();
    // The news feed address comes from the configured news host and the resources' language.
    FNewsGrid->SetFeedURL(NewsFeedUrl(FDM->Config->News_Host, Res->GetLanguage()));
}

void TfrmExplorer::BindSession()
{
    // Each callback is wrapped in Guarded, so a failing reload is logged and leaves the session
    // unharmed. UnbindSession clears exactly these.
    TClientTrading& S = *FDM->ClientTrading;
    S.OnProductsChanged = [this](TClientTrading*) { Guarded([this] { ProductsChanged(); }); };
    S.OnCustomerChanged = [this](TClientTrading*) { Guarded([this] { CustomerChanged(); }); };
    S.OnBillsChanged = [this](TClientTrading*) { Guarded([this] { OpenBillsChanged(); }); };
    S.OnPendBillsChanged = [this](TClientTrading*) { Guarded([this] { PendingBillsChanged(); }); };
    S.OnHistorysChanged = [this](TClientTrading*) { Guarded([this] { HistoryChanged(); }); };
    S.OnMailsChanged = [this](TClientTrading*) { Guarded([this] { MailsChanged(); }); };
    S.OnLateAnswer = [this](const TClientTrading::TLateAnswer& Answer) { Guarded([&] { LateAnswer(Answer); }); };
    // The session's reference to its main window, which UnbindSession clears only if it still
    // points here.
    S.MainWindow = this;
}

void TfrmExplorer::UnbindSession()
{
    // The session may already be gone when the window is destroyed.
    if (!FDM->ClientTrading)
        return;
    TClientTrading& S = *FDM->ClientTrading;
    S.OnProductsChanged = nullptr;
    S.OnCustomerChanged = nullptr;
    S.OnBillsChanged = nullptr;
    S.OnPendBillsChanged = nullptr;
    S.OnHistorysChanged = nullptr;
    S.OnMailsChanged = nullptr;
    S.OnLateAnswer = nullptr;
    // Another window may have registered itself meanwhile; its pointer is left alone.
    if (S.MainWindow == this)
        S.MainWindow = nullptr;
}

void TfrmExplorer::ApplyTradeRights()
{
    const ExplorerRules::TTradeActions Rights = ExplorerRules::TradeActions(
        FDM->Customer->bCanTrade != 0, FDM->SYSParams->GetParamBool("DisablePendBill", false));
    actTrade_New->setEnabled(Rights.Market);
    actTradePend_New->setEnabled(Rights.Pending);
    actTrade_Close->setEnabled(Rights.Close);
    actTrade_StopLimitDel->setEnabled(Rights.Modify);
    // Hidden until the idle timer has read the flag, never clickable before.
    actTrade_CloseALL->setVisible(false);
}

void TfrmExplorer::resizeEvent(QResizeEvent* Event)
{
    QMainWindow::resizeEvent(Event);
    // The tool bar bands are rearranged after Qt has applied the new size, so width() is the new
    // width.
    ArrangeCoolBar();
}

void TfrmExplorer::ArrangeCoolBar()
{
    QToolBar* const Bands[] = { sToolBar1, sToolBar3, sToolBar2 };
    std::vector<int> Widths;
    for (QToolBar* Band : Bands)
        Widths.push_back(Band->sizeHint().width());
    // ExplorerRules decides the row breaks from the bands' preferred widths and the window width.
    const std::vector<bool> Breaks = ExplorerRules::CoolBarBreaks(Widths, width());
    // The first band always starts the first row, so index 0 is skipped. A break is changed only
    // where it differs, so a resize that changes nothing does not re-lay out the bars.
    for (size_t I = 1; I < Breaks.size(); ++I)
        if (Breaks[I] != toolBarBreak(Bands[I])) {
            if (Breaks[I])
                insertToolBarBreak(Bands[I]);
            else
                removeToolBarBreak(Bands[I]);
        }
}

void TfrmExplorer::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    // Fills the status line once, before the first tick triggers a frame.
    Guarded([this] { FormShow(); });
}

void TfrmExplorer::FormShow()
{
    UpdateStatusLine();
}

void TfrmExplorer::Timer_IdleTimer()
{
    // A single shot already; the stop also keeps a later start from running the setup twice.
    Timer_Idle->stop();
    // The store's observers are attached before this window's own, and the flag is set at once so
    // the destructor removes it.
    FDM->AttachTickObservers();
    FDM->Ticks->AddObserver(FTickObserver.get());
    FObserverAdded = true;
    FDM->SetTickActive(true);
    // Told only now that the window's callbacks and grids are ready to receive data.
    FDM->ClientTrading->NotifyClientReady();
    // The first product's chart opens only when a saved chart layout was not loaded and at least
    // one product exists.
    if (FDM->Products->GetCount() > 0 && !FChartXMng->LayoutLoaded()) {
        const TProductItem& P = *FDM->Products->GetItem(0);
        FChartXMng->OpenChart(P.sName, P.Symbol, P.DSymbol, P.Digit, ChartPeriod);
    }
    FNewsGrid->SetActive(true);
    // Close-all becomes visible only now, according to BatchCloseAll; ApplyTradeRights hid it at
    // construction.
    actTrade_CloseALL->setVisible(FDM->BatchCloseAll);
}

bool TfrmExplorer::RefTabVisible() const
{
    // UpdateTickTabs hides the tab bar when there are no reference products, so a hidden bar means
    // the reference grid needs no updates.
    return !pgTicks->tabBar()->isHidden();
}

void TfrmExplorer::TickUpdate(TTickUpdateObserver*, const TTickRec& Tick)
{
    // Every consumer below gets the same tick, with reference prices computed once.
    const TTickRec Copy = Tick;
    double Ref3 = 0, Ref4 = 0;
    ExplorerRules::ReferencePrices(*FDM->Products, Copy, Ref3, Ref4);
    FRateGrid->UpdateTick(Copy, Ref3, Ref4);
    if (RefTabVisible())
        FRefRateGrid->UpdateTick(Copy, Ref3, Ref4);
    FChartXMng->UpdateTick(Copy, Ref3, Ref4);
    // Grids and charts take the values now but paint in ShowTicks, on the next frame.
    FPacer->RequestFrame();
    // The account and order grids only follow ticks that changed an open or pending order's
    // figures.
    if (!FDM->OpenBills->TickChanged() && !FDM->PendBills->TickChanged())
        return;
    // The account's figures follow every tick (dialogs read them); their texts are shown once a frame.
    FDM->Customer->BillsChanged(false);
    FOrderGrid->UpdateTick(Copy);
    FPendOrderGrid->UpdateTick(Copy);
    // Read and cleared by ShowTicks: many ticks within one frame give one refresh of the account
    // grid and status line.
    FAccountTicked = true;
}

void TfrmExplorer::ShowTicks()
{
    FRateGrid->ShowTicks();
    FRefRateGrid->ShowTicks();
    FOrderGrid->ShowTicks();
    if (!FAccountTicked)
        return;
    // Cleared before the refresh, so a tick during it marks the next frame again.
    FAccountTicked = false;
    FAccountGrid->RefreshValues();
    UpdateStatusLine();
}

void TfrmExplorer::UpdateStatusLine()
{
    // Also called from showEvent, which may come before the data module holds a customer.
    if (!FDM || !FDM->Customer)
        return;
    // Account_ForceSell defaults to 70 when the parameter is absent; the status text is built from
    // it and the customer.
    const int32_t ForceSell = FDM->SYSParams->GetParamInt("Account_ForceSell", 70);
    lblCustInfo->SetHtml(ToQString(ExplorerRules::StatusLineText(*FDM->Customer, ForceSell)));
}

void TfrmExplorer::UpdateTickTabs()
{
    // The tab bar is only ever hidden here: with no reference products it is hidden and the
    // trading tab selected. A later reload with reference products does not show it again through
    // this method.
    if (ExplorerRules::HasReferenceProducts(*FDM->Products))
        return;
    pgTicks->tabBar()->hide();
    pgTicks->setCurrentIndex(0);
}

void TfrmExplorer::CustomerChanged()
{
    const TCustomerItem& C = *FDM->Customer;
    // itype 0 gives the practice caption, any other value the live one, each from the resources
    // with its built-in default.
    const std::string Kind = C.itype == 0 ? FDM->Resources->GetRes("", "PRACTICE", FromUtf8("模拟账户"))
                                          : FDM->Resources->GetRes("", "LIVE", FromUtf8("真实账户"));
    setWindowTitle(ToQString(ExplorerRules::AccountCaption(FDM->Distribution->SoftName, Kind, C)));
    // The title, account grid and status line follow the new customer data.
    FAccountGrid->Reload();
    UpdateStatusLine();
}

void TfrmExplorer::ProductsChanged()
{
    FRateGrid->ReloadProducts();
    UpdateTickTabs();
    // The reference grid reloads only while its tab bar is shown.
    if (RefTabVisible())
        FRefRateGrid->ReloadProducts();
}

void TfrmExplorer::OpenBillsChanged()
{
    FOrderGrid->ReloadBills();
    // A close-all run in progress is told about every change of the open orders.
    if (FCloseAll)
        FCloseAll->BillsChanged();
}

void TfrmExplorer::PendingBillsChanged()
{
    FPendOrderGrid->ReloadBills();
}

void TfrmExplorer::HistoryChanged()
{
    FHistGrid->ReloadHistory();
}

void TfrmExplorer::MailsChanged()
{
    // The broadcast window opens only when there is at least one mail.
    if (FDM->Mails->GetCount() > 0)
        FBroadcastDlg->ShowMessages();
}

void TfrmExplorer::LateAnswer(const TClientTrading::TLateAnswer& Answer)
{
    const TCustBillItem* Bill = Answer.Bill.get();
    // An answer without an order carries nothing to report.
    if (!Bill)
        return;
    OrderRules::TLateAnswerFacts Facts = FDM->ClientTrading->PostedFacts(Answer.PostCmd, *Bill);
    // A settled answer takes ticket, outcome and price from Fate. Otherwise they come from Result,
    // and the order counts as done only if it was not refused and its status is StatusDone. For a
    // close, the ticket from PostedFacts stays.
    Facts.Settled = Answer.Settled;
    if (!Facts.Close)
        Facts.Ticket = Answer.Settled ? Answer.Fate.Ticket : Answer.Result.TicketText();
    Facts.Done = Answer.Settled ? Answer.Fate.CarriedOut
                                : !Answer.Refused && Answer.Result.Status == TTradeResultRec::StatusDone;
    Facts.DealPrice = Answer.Settled ? Answer.Fate.Price : Answer.Result.Price;
    // A refused answer reports its own Code, any other the result's ErrorCode; codes without a
    // text get the built-in unknown-error text.
    Facts.Reason = FDM->ClientTrading->GetErrorText(Answer.Refused ? Answer.Code : Answer.Result.ErrorCode,
                                                    FromUtf8("交易发生未知错误."));
    ShowNotice(OrderRules::LateAnswerText(Facts));
}

void TfrmExplorer::ShowNotice(const std::string& Text)
{
    // Notices are queued. Only the first one starts the showing chain; later ones wait until the
    // chain reaches them.
    FNotices.push_back(Text);
    if (FNotices.size() == 1)
        ShowNextNotice();
}

void TfrmExplorer::ShowNextNotice()
{
    // One at a time, never over a dialog that waits for its own answer: once the modal windows are gone.
    if (FNotices.empty() || FNoticeShown)
        return;
    // A modal dialog is up: retry after NoticeRetryMs instead of stacking a box over it.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(NoticeRetryMs, this, [this] { Guarded([this] { ShowNextNotice(); }); });
        return;
    }
    // The flag stops re-entry while the box's own loop runs. The notice stays at the front of the
    // queue until the box closes, so a ShowNotice meanwhile sees a non-empty queue and only
    // appends.
    FNoticeShown = true;
    const std::string Text = FNotices.front();
    ShowInfo(this, Text);
    FNoticeShown = false;
    FNotices.pop_front();
    // Goes on with the next notice, or returns when the queue is empty.
    ShowNextNotice();
}

void TfrmExplorer::RateGridSelect(QObject*, const std::string& Symbol)
{
    FSelSymbol = Symbol;
    // The pending-order command uses this selection, not the grid's SelectedSymbol.
    FSelSymbolName = FDM->Products->GetSymbolName(Symbol);
}

bool TfrmExplorer::MayOpenOrder(const std::string& Symbol, bool Tell)
{
    const ExplorerRules::TProductBar Bar = ExplorerRules::NewOrderBar(*FDM->Products, Symbol);
    // None means no bar; otherwise the product's bar text is shown only when Tell is true.
    if (Bar == ExplorerRules::TProductBar::None)
        return true;
    if (Tell)
        ShowInfo(this, ExplorerRules::ProductBarText(*FDM->Products, *FDM->Resources, Symbol, Bar));
    return false;
}

void TfrmExplorer::OpenOrderDialog(QObject* Sender, const std::string& Symbol, TTradeType TradeType)
{
    // A double click on a quote row of a product that cannot be traded opens nothing, silently; the commands (tool
    // bar, menus, a chart's buttons) say why.
    if (!MayOpenOrder(Symbol, Sender != FRateGrid))
        return;
    TfrmOrderNewDlg Dlg(FDM, this);
    // The dialog is modal and destroyed when this method returns.
    Dlg.ExecuteMarket(Symbol, TradeType);
}

void TfrmExplorer::OpenChart(QObject*, const std::string& Symbol)
{
    const TProductItem* P = FDM->Products->GetBySymbol(Symbol);
    if (P)
        FChartXMng->OpenChart(P->sName, P->Symbol, P->DSymbol, P->Digit, ChartPeriod);
}

void TfrmExplorer::OrderGridSelect(QObject*, const std::string& BillId, const std::string& sType)
{
    FSelBillId = BillId;
    FSelBillType = sType;
}

void TfrmExplorer::OpenCloseDialog(QObject*, const std::string& BillId)
{
    TCustBillItem* Bill = nullptr;
    // Only an order still among the open orders gets a dialog; a stale id does nothing.
    if (!FDM->OpenBills->FindBillId(BillId, Bill))
        return;
    TfrmOrderSellDlg Dlg(FDM, this);
    Dlg.ExecuteClose(BillId, false);
}

void TfrmExplorer::OpenStopLimitDialog(QObject*, const std::string& BillId, TTradePendType)
{
    TCustBillItem* Bill = nullptr;
    if (!FDM->OpenBills->FindBillId(BillId, Bill))
        return;
    TfrmOrderSellDlg Dlg(FDM, this);
    Dlg.ExecuteModify(BillId);
}

void TfrmExplorer::OpenPendingDialog(QObject*, const std::string& BillId)
{
    // Not looked up first: the dialog raises for an order that is gone, and that ends in the log.
    TfrmOrderPendDlg Dlg(FDM, this);
    Dlg.Execute(BillId);
}

void TfrmExplorer::actTrade_NewExecute()
{
    // Passing this as the sender makes MayOpenOrder tell the user why an order cannot be opened.
    OpenOrderDialog(this, FRateGrid->SelectedSymbol, TTradeType::ttAll);
}

void TfrmExplorer::actTradePend_NewExecute()
{
    // Uses the symbol last reported by RateGridSelect, with the reason shown if it cannot be
    // traded.
    if (!MayOpenOrder(FSelSymbol, true))
        return;
    TfrmOrderNewDlg Dlg(FDM, this);
    Dlg.ExecutePending(FSelSymbol, TTradeType::ttAll);
}

void TfrmExplorer::actTrade_CloseExecute()
{
    const ExplorerRules::TBillTarget Target = ExplorerRules::CloseTarget(FSelBillId, *FDM->OpenBills);
    // ExplorerRules picks the target from the last selected order; only a Close target opens a
    // dialog.
    if (Target.Dialog == ExplorerRules::TBillDialog::Close)
        OpenCloseDialog(this, Target.BillId);
}

void TfrmExplorer::actTrade_StopLimitDelExecute()
{
    const ExplorerRules::TBillTarget Target = ExplorerRules::ModifyTarget(FSelBillId, *FDM->OpenBills, *FDM->PendBills);
    // An open order opens its stop-and-limit dialog and a pending order its own dialog; any other
    // target does nothing.
    switch (Target.Dialog) {
    case ExplorerRules::TBillDialog::StopLimit:
        OpenStopLimitDialog(this, Target.BillId, TTradePendType::tpStop);
        break;
    case ExplorerRules::TBillDialog::Pending:
        OpenPendingDialog(this, Target.BillId);
        break;
    default:
        break;
    }
}

void TfrmExplorer::actTrade_CloseALLExecute()
{
    // Created on first use and kept, so OpenBillsChanged can keep it informed afterwards.
    if (!FCloseAll)
        FCloseAll = std::make_unique<TCloseAllResults>(FDM, this);
    FCloseAll->Start();
}

void TfrmExplorer::actAccountRefreshExecute()
{
    FDM->RequestAccountRefresh();
}

void TfrmExplorer::actSysExitExecute()
{
    // Goes through closeEvent and its confirmation question.
    close();
}

void TfrmExplorer::actChart_QihuanExecute()
{
    // Toggles a chart-only view: quote tabs and the lower part are hidden or shown together.
    const bool Show = pgTicks->isHidden();
    pgTicks->setVisible(Show);
    pnCustInfo->setVisible(Show);
}

void TfrmExplorer::AdvGlowButton1Click()
{
    const auto At = [](const QDateTimeEdit* Date, const QDateTimeEdit* Time) {
        const QDate D = Date->date();
        const QTime T = Time->time();
        // The date of one edit and the time of the other give a single date-time to the second.
        // For example, the defaults give today 00:00:00 to 23:59:59.
        return EncodeDateTime(D.year(), D.month(), D.day(), T.hour(), T.minute(), T.second());
    };
    const TDateTime Start = At(dtHistStartDate, dtHistStartTime);
    const TDateTime End = At(dtHistEndDate, dtHistEndTime);
    // The wait pumps events: the window may be gone when it returns.
    QPointer<TfrmExplorer> Self(this);
    // The query fills FDM->Historys. The grid reloads only if the query succeeded and the window
    // still exists.
    const bool Ok = FDM->ClientTrading->QueryHistory(FDM->Customer->CustId, 0, Start, End, FDM->Historys.get());
    if (Ok && Self)
        FHistGrid->ReloadHistory();
}

void TfrmExplorer::N17Click()
{
    StartTool(FDM->Config->CalculatorCommand, "Calculator");
}

void TfrmExplorer::N18Click()
{
    StartTool(FDM->Config->EditorCommand, "Editor");
}

void TfrmExplorer::StartTool(const std::string& Command, const char* Setting)
{
    // On failure the user is told why: with no program in the command, which setting to fill in;
    // otherwise which program would not start.
    if (StartProgram(Command))
        return;
    const std::string Program = CommandProgram(Command);
    if (Program.empty())
        ShowInfo(this,
                 FillText(FDM->Resources->GetRes("", "NoProgramSet",
                                                 FromUtf8("没有设置要启动的程序 (user.cfg [userConfig] %s).")),
                          { Setting }));
    else
        ShowInfo(this,
                 FillText(FDM->Resources->GetRes("", "StartProgramFailed", FromUtf8("无法启动程序 %s.")), { Program }));
}

void TfrmExplorer::miPayClick()
{
    const TCustomerItem& C = *FDM->Customer;
    // The pay pages open only for a customer ExplorerRules allows.
    if (!ExplorerRules::MayUsePayPages(C))
        return;
    const TSoftDistribution& D = *FDM->Distribution;
    TfrmCustFundInOut::OpenPayPage(FDM, this, D.CustPayType, D.CustPayUrl, C.CustId);
}

void TfrmExplorer::miPay2Click()
{
    std::string Address;
    // ExplorerRules chooses how the custody page opens and fills Address: in an in-program dialog,
    // through OpenURL, through OpenWebPage, or not at all.
    switch (ExplorerRules::CustodyPage(*FDM->Distribution, *FDM->Customer, Address)) {
    case ExplorerRules::TPayPage::Dialog: {
        TfrmCustFundInOut Page(FDM, this);
        Page.Execute(Address);
        break;
    }
    case ExplorerRules::TPayPage::Browser:
        OpenURL(Address);
        break;
    case ExplorerRules::TPayPage::AsItStands:
        OpenWebPage(Address);
        break;
    case ExplorerRules::TPayPage::None:
        break;
    }
}

void TfrmExplorer::CreateChartTabs()
{
    FChartXMng = Filling(new TVeskChartXMng(pnChart), pnChart);
    const TClientConfig& C = *FDM->Config;
    // The manager's connection and time settings come from the configuration and system parameters
    // before the first chart is added.
    FChartXMng->Host = C.TickCenter_Host;
    FChartXMng->Port = C.TickCenter_Port;
    FChartXMng->ProxyType = C.ProxyIs;
    FChartXMng->ProxyHost = C.ProxyHost;
    FChartXMng->ProxyPort = C.ProxyPort;
    FChartXMng->ProxyUser = C.ProxyUser;
    FChartXMng->ProxyPassword = C.ProxyPassword;
    FChartXMng->TimeZone = FDM->SYSParams->GetServerTimeZone();
    FChartXMng->DayOpenTime = FDM->GetDayOpenTime();
    // Charts offer trading only when bCanTrade is exactly 1, as the quote grid does.
    if (FDM->Customer->bCanTrade == 1)
        FChartXMng->OnSymbolTrade = [this](QObject* Sender, const std::string& Symbol, TTradeType Type) {
            Guarded([&] { OpenOrderDialog(Sender, Symbol, Type); });
        };
    FChartXMng->OnChartActiveEvent
        = [this](const std::string& Name, int Period) { Guarded([&] { ChartActiveChanged(Name, Period); }); };
    FChartXMng->TickContainer = FDM->Ticks.get();
    // Starts with one empty chart; Timer_IdleTimer may open the first product's chart later.
    FChartXMng->AddEmptyChart();
}

void TfrmExplorer::WithActiveChart(const std::function<void(TfrmStockChart&)>& Operation)
{
    // With no active chart the operation is skipped silently.
    if (TfrmStockChart* Chart = FChartXMng->ActiveChart())
        Operation(*Chart);
}

void TfrmExplorer::actChartExecute()
{
    const std::string Symbol = FRateGrid->SelectedSymbol;
    const std::string Refusal = ExplorerRules::ChartBarText(*FDM->Products, *FDM->Resources, Symbol);
    // An empty refusal text means the chart may open; otherwise the text says why not.
    if (Refusal.empty())
        OpenChart(this, Symbol);
    else
        ShowInfo(this, Refusal);
}

void TfrmExplorer::PeriodExecute(QAction* Action)
{
    // Checking it unchecks the group's other periods. The manager gets the minutes from Tag, for
    // example 1440 for one day.
    Action->setChecked(true);
    FChartXMng->SetPeriod(Action->property("Tag").toInt());
}

void TfrmExplorer::ChartActiveChanged(const std::string&, int Period)
{
    // A period that matches no Tag leaves the check marks as they were.
    for (QAction* A : FPeriodGroup->actions())
        if (A->property("Tag").toInt() == Period)
            A->setChecked(true);
}

void TfrmExplorer::DrawToolExecute(QAction* Action)
{
    const int Kind = Action->property("Tag").toInt();
    WithActiveChart([Kind](TfrmStockChart& Chart) { Chart.BeginDrawTool(Kind); });
}

void TfrmExplorer::KStyleExecute(QAction* Action)
{
    Action->setChecked(true);
    // Tag 0 (the candle action) gives ksBar; the other action gives ksAmericia.
    const TKStyple Style = Action->property("Tag").toInt() == 0 ? ksBar : ksAmericia;
    WithActiveChart([Style](TfrmStockChart& Chart) { Chart.SetKStyle(Style); });
}

void TfrmExplorer::actChart_CrossHairsExecute()
{
    // The same button switches it off again.
    WithActiveChart([](TfrmStockChart& Chart) { Chart.ShowCursor(!Chart.Chart->ShowCursor()); });
}

void TfrmExplorer::actChart_RemoveExecute()
{
    WithActiveChart([](TfrmStockChart& Chart) { Chart.ShowObjectsDialog(); });
}

void TfrmExplorer::actChart_ZoominExecute()
{
    WithActiveChart([](TfrmStockChart& Chart) { Chart.ZoomIn(); });
}

void TfrmExplorer::actChart_ZoomoutExecute()
{
    WithActiveChart([](TfrmStockChart& Chart) { Chart.ZoomOut(); });
}

void TfrmExplorer::actChart_OptionExecute()
{
    FChartXMng->IndicatorOptions();
}

void TfrmExplorer::actAccountInfoExecute()
{
    TfrmAccountDlgX Dlg(FDM, this);
    Dlg.exec();
}

void TfrmExplorer::actAccountPwdExecute()
{
    TfrmAccountPwd Dlg(FDM, this);
    Dlg.exec();
}

void TfrmExplorer::RunStatement(void (TAppDM::*Show)(double, double))
{
    TDateTime Start = 0, End = 0;
    bool Ok = false;
    {
        // The period dialog is destroyed before the statement is shown.
        TfrmAccountRpt Dlg(FDM, this);
        Ok = Dlg.Execute(Start, End);
    }
    if (Ok)
        (FDM->*Show)(Start, End);
}

void TfrmExplorer::actAccountRpt1Execute()
{
    RunStatement(&TAppDM::ShowSingleStatement);
}

void TfrmExplorer::actAccountRpt2Execute()
{
    RunStatement(&TAppDM::ShowTradeStatement);
}

void TfrmExplorer::actSysMessagesExecute()
{
    FBroadcastDlg->ShowMessages();
}

void TfrmExplorer::closeEvent(QCloseEvent* Event)
{
    // Once EndRun has begun, closing is accepted without asking again.
    if (FQuitting) {
        Event->accept();
        return;
    }
    // If building or asking the question throws, Yes stays false and the window stays open.
    bool Yes = false;
    Guarded([&] {
        const std::string Pattern
            = FDM->Resources->GetRes("", "ResSigoffSysConfirmMessage", FromUtf8("你确定退出 %s ?"));
        Yes = AskYesNo(this, FillText(Pattern, { FromQString(ApplicationTitle()) }));
    });
    if (!Yes) {
        Event->ignore();
        return;
    }
    Event->accept();
    // The close is accepted before the teardown; EndRun then ends the event loop.
    Guarded([this] { EndRun(); });
}

void TfrmExplorer::WMQuitRequest()
{
    // A quit request ends the run without the confirmation question, and the window is hidden
    // instead of closed.
    Guarded([this] {
        EndRun();
        hide();
    });
}

void TfrmExplorer::EndRun()
{
    // Runs once: closeEvent and WMQuitRequest may both reach it.
    if (FQuitting)
        return;
    FQuitting = true;
    // A request or connect that waits returns at once; the loops of open dialogs end with the main one.
    UWaitPump::AbortWaits();
    // The links go now, not only with the data module: the desk sees the terminal leave at once.
    if (FNewsGrid)
        FNewsGrid->SetActive(false);
    // Each open chart's own data link is switched off, not only the manager's feeds.
    if (FChartXMng)
        for (TfrmStockChart* Chart : FChartXMng->findChildren<TfrmStockChart*>())
            Chart->ChartData().Link().SetActive(false);
    if (FDM->Ticks)
        FDM->SetTickActive(false);
    if (FDM->ClientTrading) {
        // The client is halted before the session is switched off.
        if (FDM->ClientTrading->Client())
            FDM->ClientTrading->Client()->SetHalted(true);
        FDM->ClientTrading->SetActive(false);
    }
    // Every other window of the program goes with this one: the broadcast window (which would otherwise come back
    // once the exit question's box had gone), a news item, a dialog or a box that is up.
    if (FBroadcastDlg)
        FBroadcastDlg->Dismiss();
    // Top-level widgets include hidden ones; only the visible ones other than this window are
    // hidden.
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window != this && Window->isVisible())
            Window->hide();
    // The loop ends by itself, not through Qt's automatic quit, which a window shown meanwhile would cancel.
    QCoreApplication::exit(0);
}
