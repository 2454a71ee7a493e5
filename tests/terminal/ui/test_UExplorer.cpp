// The main window against the simulated desk: signed in and loaded, it shows the account, follows the quote
// feed, trades from its grids, asks before it closes and ends at once on the server's forced log-out.

#include "DialogTestSupport.h"
#include "GridTestSupport.h"

#include "GP.h"
#include "UAccountRpt.h"
#include "UBroadcastDlg.h"
#include "UClientConfig.h"
#include "UCustBillItem.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UDateTimeEdit.h"
#include "UExplorer.h"
#include "UFormNewsDetail.h"
#include "UHtmlLabel.h"
#include "UIPTrading.h"
#include "UMails.h"
#include "UOrderNewDlg.h"
#include "UOrderSellDlg.h"
#include "UProducts.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "UStockChart.h"
#include "UTabSheet.h"
#include "UTextCodec.h"
#include "UTickContainer.h"
#include "UTickUpdateObserver.h"
#include "UTradeCommands.h"
#include "UVeskAccountInfoGrid.h"
#include "UVeskChartXMng.h"
#include "UVeskGridModel.h"
#include "UVeskHistOrderGrid.h"
#include "UVeskOrderGridS.h"
#include "UVeskPendOrderGridS.h"
#include "UVeskRSSNewsGrid.h"
#include "UVeskRateGrid.h"

#include <QAction>

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using DialogTest::ClickBefore;
using DialogTest::WaitFor;

// Ticket of the seeded open position; the tests look for it in column 0 of the positions grid.
constexpr const char* PositionId = "900001";

// Builds the desk for most tests from the session dealing config. It sets the first account's
// CanTrade and the DisablePendBill parameter, seeds one open buy of 100000 EURUSD at 1.08400 plus
// one pending order, and puts one closed trade in the history. The defaults give an account that
// may trade and may place pending orders.
TDeskTradingConfig Dealing(int32_t CanTrade = 1, const char* DisablePendBill = "0")
{
    TDeskTradingConfig Config = SessionTest::DealingConfig();
    Config.Accounts[0].CanTrade = CanTrade;
    Config.SysParams.push_back({ "DisablePendBill", DisablePendBill });
    Config.SysParams.push_back({ "Account_ForceSell", "70" });
    TDeskSeedBill Position;
    Position.BillId = PositionId;
    Position.CustId = SessionTest::PracticeId;
    Position.Symbol = "EURUSD";
    Position.Type = 1;
    Position.Amount = 100000;
    Position.Price = 1.08400;
    // The pending order starts as a copy of the position, so customer, symbol, type and amount
    // match; only its ticket, its kind and its price differ.
    TDeskSeedBill Order = Position;
    Order.BillId = "900005";
    Order.Kind = "EL";
    Order.Price = 1.07000;
    // Both bills go into one list, yet the tests expect one row in the positions grid and one in
    // the pending grid, so the bill's kind decides which grid shows it.
    Config.Bills = { Position, Order };
    TDeskSeedTrade Trade;
    Trade.BillId = "800001";
    Trade.CustId = SessionTest::PracticeId;
    Trade.Symbol = "EURUSD";
    Trade.Amount = 100000;
    Trade.OpenPrice = 1.08000;
    Trade.ClosePrice = 1.08300;
    Trade.Profit = 300;
    // The single closed trade, ticket 800001, is what the history search test expects to find in
    // the history grid.
    Config.History = { Trade };
    return Config;
}

// Answers the next modal window with Act (once it shows).
void WhenModal(std::function<void(QWidget*)> Act)
{
    // The timer has no parent and polls every 5 ms until some modal widget is active, so Act runs
    // against the dialog that the next synchronous action opens. Arm it before that action,
    // because the action only returns once its dialog has closed.
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Act] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (!Modal)
            return;
        // Stop before calling Act: Act clicks buttons and waits in nested event loops, and without
        // the stop this timeout would fire again during those waits and answer the same dialog or
        // a later one.
        Timer->stop();
        Timer->deleteLater();
        Act(Modal);
    });
    Timer->start();
}

// Fixture that owns one main window over the fixture's data module and simulated desk, and records
// program starts instead of running them.
class MainWindow : public DialogTest::DialogFixture
{
protected:
    // Subclasses pass other desks or product lists here; by default the account may trade and the
    // products are the session's desk products.
    explicit MainWindow(TDeskTradingConfig Config = Dealing(),
                        std::vector<TDeskProduct> Products = SessionTest::DeskProducts())
        : DialogFixture(std::move(Config), std::move(Products))
    {
    }

    void SetUp() override
    {
        DialogFixture::SetUp();
        // The title set here shows up in the window caption and in the exit question that the
        // closing tests compare.
        SetApplicationTitle(QStringLiteral("Tarnvale"));
        // Records each start as the program followed by its arguments, joined by spaces, and
        // reports success. Tests compare FStarted against those joined lines.
        SetStartProgramHandler([this](const QString& Program, const QStringList& Args) {
            FStarted << (QStringList { Program } + Args).join(' ');
            return true;
        });
    }

    void TearDown() override
    {
        // The window goes first, while the data module it was built on still exists; the abort
        // state that an ended run leaves in the wait pump is then cleared, so later waits run
        // normally.
        FWindow.reset();
        SetStartProgramHandler({});
        UWaitPump::ResetAbort();
        DialogFixture::TearDown();
    }

    TfrmExplorer& Open()
    {
        // The window is only created and shown here, with no idle step, so no quote link exists
        // and there is no ClientReady request yet; the loading test checks exactly that.
        FWindow = std::make_unique<TfrmExplorer>(FDM.get());
        FWindow->show();
        return *FWindow;
    }

    // Created, shown and live: the idle step ran at once and the quote feed is connected.
    TfrmExplorer& OpenLive()
    {
        TfrmExplorer& W = Open();
        // Calls the idle handler directly instead of waiting for its timer. It then waits until
        // the desk sees one quote link and one ClientReady request. EXPECT rather than ASSERT lets
        // a test go on and report its own failures.
        W.Timer_IdleTimer();
        EXPECT_TRUE(WaitFor([&] { return FDesk.Desk->LinkCount(TDeskPort::Quote) == 1; }));
        EXPECT_TRUE(WaitFor([&] { return FDesk.Trading->Requests(TradeCmd::ClientReady) == 1; }));
        return W;
    }

    // Column comes before row here, as in GetCellText.
    static QString Cell(TVeskColGrid* Grid, int Col, int Row) { return Grid->GetCellText(Col, Row); }

    // Linear scan over the data rows in column Col; returns the first row whose text equals Text,
    // or -1 when no row has it, as for a ticket that has left the grid.
    int RowOf(TVeskColGrid* Grid, int Col, const QString& Text) const
    {
        for (int R = 0; R < Grid->DataRowCount(); ++R)
            if (Grid->GetCellText(Col, R) == Text)
                return R;
        return -1;
    }

    // Held by the fixture so TearDown can destroy the window before the data module; some tests
    // reset it themselves to check what it detaches.
    std::unique_ptr<TfrmExplorer> FWindow;
    QStringList FStarted;
};

class MainWindowNoTrade : public MainWindow
{
protected:
    // An account with CanTrade 0; pending orders stay allowed.
    MainWindowNoTrade()
        : MainWindow(Dealing(0))
    {
    }
};

class MainWindowNoPending : public MainWindow
{
protected:
    // An account that may trade, with DisablePendBill set to "1".
    MainWindowNoPending()
        : MainWindow(Dealing(1, "1"))
    {
    }
};

// The grids' desk: 英镑美元 may not be traded (state 0), 美元日元 only closed (state 2), 美元人民币 has no chart.
class MainWindowProducts : public MainWindow
{
protected:
    // Same dealing desk, but with GridTest's products, whose trade states and missing chart the
    // commands test relies on.
    MainWindowProducts()
        : MainWindow(Dealing(), GridTest::Products())
    {
    }

    // A click on the product's name, as a trader selects a quote row.
    void SelectQuote(TfrmExplorer& W, const std::string& Symbol)
    {
        // Finds the row by symbol and clicks the centre of its name cell in the viewport, so
        // selection goes through the same mouse path a user takes. Both the grid's SelectedSymbol
        // and the window's SelSymbol must follow the click.
        const int Row = W.RateGrid()->IndexOfSymbol(Symbol);
        ASSERT_GE(Row, 0) << Symbol;
        TVeskRateGrid& Grid = *W.RateGrid();
        const QPoint At = Grid.visualRect(Grid.model()->index(Row, TVeskRateGrid::ColName)).center();
        QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, At);
        ASSERT_EQ(Grid.SelectedSymbol, Symbol);
        ASSERT_EQ(W.SelSymbol(), Symbol);
    }
};

// How a run ends.
enum class TRunEnd { ExitCommand, WindowClose, ForcedLogOut };

// Parameterised by TRunEnd, so one test body runs once for each way a run can end.
class MainWindowEnd : public MainWindow, public ::testing::WithParamInterface<TRunEnd>
{
};

} // namespace

// Where no window manager maximises it, the window still covers the screen's available area.
TEST_F(MainWindow, ItOpensMaximisedOnTheScreensAvailableArea)
{
    // The window is constructed but never shown: the maximised state and the available-area
    // geometry must already be set by construction.
    FWindow = std::make_unique<TfrmExplorer>(FDM.get());
    EXPECT_EQ(FWindow->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(FWindow->windowState() & Qt::WindowMaximized);
}

// The cool bar's three bands take as many rows as they need: at 1280 pixels every button shows, none is
// left in an overflow menu; at 1920 they share one row.
TEST_F(MainWindow, EveryToolBarButtonShowsAt1280Pixels)
{
    TfrmExplorer& W = Open();
    for (const int Width : { 1280, 1920 }) {
        // Maximised state is cleared first, otherwise resize would not change the width;
        // processEvents then lets the toolbars lay out at the new width.
        W.setWindowState(Qt::WindowNoState);
        W.resize(Width, 900);
        QApplication::processEvents();
        for (QToolBar* Bar : { W.sToolBar1, W.sToolBar3, W.sToolBar2 }) {
            int Buttons = 0;
            // Separators and actions without a widget are skipped. Every other button must be
            // visible and inside its bar, and the bar must be inside the window.
            for (QAction* A : Bar->actions()) {
                QWidget* Button = Bar->widgetForAction(A);
                if (A->isSeparator() || !Button)
                    continue;
                ++Buttons;
                EXPECT_TRUE(Button->isVisible()) << Width << " " << A->text().toStdString();
                EXPECT_LE(Button->geometry().right(), Bar->width()) << Width << " " << A->text().toStdString();
                EXPECT_LE(Bar->geometry().right(), W.width()) << Width;
            }
            // Guards against a bar with no buttons passing the checks above without testing
            // anything.
            EXPECT_GT(Buttons, 0);
        }
        EXPECT_TRUE(W.btnExit->isVisible()) << Width;
        // The three bars share one row only when all three have the same y; the test expects that
        // at 1920 and at no other width.
        const bool OneRow = W.sToolBar1->y() == W.sToolBar2->y() && W.sToolBar3->y() == W.sToolBar2->y();
        EXPECT_EQ(OneRow, Width == 1920) << Width;
    }
}

TEST_F(MainWindow, ItShowsTheProductsThePositionsAndTheAccountFiguresAndStartsTheLivePartLater)
{
    TfrmExplorer& W = Open();
    // Title, then two spaces, then the account text, as it is before any account push; the push
    // test expects a different caption afterwards.
    EXPECT_EQ(W.windowTitle(), QString::fromUtf8("Tarnvale  P100(Practice)"));
    // Every product of the data module gets one quotes row.
    EXPECT_EQ(W.RateGrid()->DataRowCount(), FDM->Products->GetCount());
    EXPECT_GE(W.RateGrid()->IndexOfSymbol("EURUSD"), 0);
    // The position and the pending order from Dealing land in separate grids, one row each.
    EXPECT_EQ(W.OrderGrid()->DataRowCount(), 1);
    EXPECT_EQ(Cell(W.OrderGrid(), 0, 0), PositionId);
    EXPECT_EQ(W.PendOrderGrid()->DataRowCount(), 1);
    // The balance shown comes from the seeded practice account.
    EXPECT_TRUE(W.lblCustInfo->Html().contains(QString::fromUtf8("余额 <B>10,000.00</B>")))
        << W.lblCustInfo->Html().toStdString();
    // No reference product on this desk: the quotes area shows no tab headers.
    EXPECT_FALSE(W.RefTabVisible());
    EXPECT_EQ(W.pgTicks->currentIndex(), 0);
    EXPECT_EQ(W.sPageControl1->tabText(0), QString::fromUtf8("持仓订单"));

    // Nothing live before the idle step: no observer, no feed, and close-all not yet offered.
    EXPECT_EQ(FDesk.Desk->LinkCount(TDeskPort::Quote), 0);
    EXPECT_FALSE(W.actTrade_CloseALL->isVisible());
    const int Observers = FDM->Ticks->ObserverCount();
    // Here the idle timer is started and left to fire on its own, unlike OpenLive, which calls the
    // handler directly.
    W.Timer_Idle->start(1);
    ASSERT_TRUE(WaitFor([&] { return FDesk.Desk->LinkCount(TDeskPort::Quote) == 1; }));
    EXPECT_TRUE(WaitFor([&] { return W.actTrade_CloseALL->isVisible(); })) << "BatchCloseAll is set on this desk";
    // Each of the four parts adds one tick observer when it goes live; the message names them in
    // the order the test expects.
    EXPECT_EQ(FDM->Ticks->ObserverCount(), Observers + 4) << "products, positions, orders, then the window";
    EXPECT_TRUE(WaitFor([&] { return FDesk.Trading->Requests(TradeCmd::ClientReady) == 1; }));
}

TEST_F(MainWindow, ATickMovesTheQuotesThePositionsProfitAndTheStatusLine)
{
    TfrmExplorer& W = OpenLive();
    const int Row = W.RateGrid()->IndexOfSymbol("EURUSD");
    ASSERT_GE(Row, 0);
    const QString StatusBefore = W.lblCustInfo->Html();
    // A raised bid on the bought lot: (1.09400 - 1.08400) × 100000 = 1000, which is the profit the
    // positions grid and the status line must show.
    ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.09400));
    ASSERT_TRUE(WaitFor([&] { return Cell(W.RateGrid(), TVeskRateGrid::ColBid, Row) == "1.09400"; }));
    // One lot bought at 1.08400, now worth the bid: 100 pips of 10 each.
    EXPECT_TRUE(WaitFor([&] { return Cell(W.OrderGrid(), TVeskOrderGridS::ColProfit, 0) == "1,000.00"; }))
        << Cell(W.OrderGrid(), TVeskOrderGridS::ColProfit, 0).toStdString();
    EXPECT_NE(W.lblCustInfo->Html(), StatusBefore);
    EXPECT_TRUE(W.lblCustInfo->Html().contains(QString::fromUtf8("浮动盈亏 <B>1,000.00</B>")))
        << W.lblCustInfo->Html().toStdString();

    // A tick of a symbol without positions or orders leaves the account alone.
    const QString Status = W.lblCustInfo->Html();
    // XAUUSD may be missing from the desk products, and then this half of the test is skipped.
    const int Xau = W.RateGrid()->IndexOfSymbol("XAUUSD");
    if (Xau >= 0) {
        ASSERT_TRUE(FDesk.Desk->MoveQuote("XAUUSD", 2360.00));
        ASSERT_TRUE(WaitFor([&] { return Cell(W.RateGrid(), TVeskRateGrid::ColBid, Xau) == "2360.00"; }));
        EXPECT_EQ(W.lblCustInfo->Html(), Status);
    }
}

// What the quotes grid and the status line show whenever the quotes grid is painted.
class TPaintedTexts : public QObject
{
public:
    TPaintedTexts(TfrmExplorer& Window, int Row)
        : FWindow(Window)
        , FRow(Row)
    {
        Window.RateGrid()->viewport()->installEventFilter(this);
    }
    QString Bid;
    QString Status;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            Bid = FWindow.RateGrid()->GetCellText(TVeskRateGrid::ColBid, FRow);
            Status = FWindow.lblCustInfo->Html();
        }
        return false;
    }

private:
    TfrmExplorer& FWindow;
    int FRow;
};

// Two ticks of one product in one burst: the quotes row is changed once, with the latest price, and the next
// paint shows it with the account figures of that price.
TEST_F(MainWindow, ABurstOfTicksIsShownOnceByTheNextPaintWithTheLatestPrices)
{
    TfrmExplorer& W = OpenLive();
    const int Row = W.RateGrid()->IndexOfSymbol("EURUSD");
    ASSERT_GE(Row, 0);
    // The 50 ms wait lets the paints from start-up finish, so what the filter records comes from
    // the burst.
    QTest::qWait(50); // the start's own paints are done
    TPaintedTexts Painted(W, Row);
    // Every dataChanged range of the quotes model is recorded, so the test can count how often the
    // bid cell of this row was changed.
    QSignalSpy Changes(&W.RateGrid()->Model(), &QAbstractItemModel::dataChanged);
    TTickRec Burst[2];
    const double Bids[] = { 1.09000, 1.09400 };
    for (int I = 0; I < 2; ++I) {
        // Zeroing the record first leaves the symbol null-terminated after the six copied
        // characters, and leaves every field not set below at zero.
        std::memset(&Burst[I], 0, sizeof(TTickRec));
        std::memcpy(Burst[I].Symbol, "EURUSD", 6);
        Burst[I].Bid = Burst[I].High = Burst[I].Low = Bids[I];
        // Ask sits 0.0002 above bid; High and Low equal the bid, so only the bid moves between the
        // two ticks.
        Burst[I].Ask = Bids[I] + 0.0002;
        Burst[I].Trend = 1;
    }
    // Both ticks go out in one call, so the window receives them as a single burst.
    FDesk.Desk->SendQuotes(Burst, 2);
    ASSERT_TRUE(WaitFor([&] { return Painted.Bid == "1.09400"; })) << Painted.Bid.toStdString();
    int BidChanges = 0;
    // A range counts when it covers this row and the bid column; exactly one is expected, which
    // means the first tick never reached the model.
    for (const QList<QVariant>& C : Changes) {
        const QModelIndex From = C[0].toModelIndex(), To = C[1].toModelIndex();
        if (From.row() <= Row && Row <= To.row() && From.column() <= TVeskRateGrid::ColBid
            && TVeskRateGrid::ColBid <= To.column())
            ++BidChanges;
    }
    EXPECT_EQ(BidChanges, 1) << "the first tick of the burst is never shown";
    // One lot bought at 1.08400, worth the latest bid: 100 pips of 10 each.
    EXPECT_TRUE(Painted.Status.contains(QString::fromUtf8("浮动盈亏 <B>1,000.00</B>"))) << Painted.Status.toStdString();
    EXPECT_EQ(Cell(W.OrderGrid(), TVeskOrderGridS::ColProfit, 0), "1,000.00");
}

// Whatever a quote holds, the window keeps to the screen (neither the quotes grid nor the status line with the
// position's profit widens it), and a normal quote after it shows as before.
TEST_F(MainWindow, AHugeQuoteLeavesTheWindowOnTheScreenAndANormalOneShowsAsBefore)
{
    TfrmExplorer& W = OpenLive();
    const int Row = W.RateGrid()->IndexOfSymbol("EURUSD");
    ASSERT_GE(Row, 0);
    // Sends one tick with all four prices equal to Bid, waits up to 10 s until the bid cell starts
    // with Text, then gives the layout 20 ms more.
    const auto Show = [&](double Bid, const QString& Text) {
        TTickRec Tick;
        std::memset(&Tick, 0, sizeof(TTickRec));
        std::memcpy(Tick.Symbol, "EURUSD", 6);
        Tick.Bid = Tick.High = Tick.Low = Tick.Ask = Bid;
        Tick.Trend = 1;
        FDesk.Desk->SendQuotes(&Tick, 1);
        EXPECT_TRUE(WaitFor([&] { return Cell(W.RateGrid(), TVeskRateGrid::ColBid, Row).startsWith(Text); }, 10000))
            << Bid;
        QTest::qWait(20);
    };
    // The grid takes a quote's texts at its frame, and its width once the layout has run after it.
    const auto GridSettled = [&] { return W.RateGrid()->width() == W.RateGrid()->sizeHint().width(); };
    Show(1.09400, "1.09400");
    ASSERT_TRUE(WaitFor(GridSettled, 10000)) << "the grid follows the first quote: " << W.RateGrid()->width();
    // Window width, grid width and status text after one normal quote: the huge quotes must not
    // change the first, and the normal quote after them must bring back the others.
    const int Width = W.width(), Grid = W.RateGrid()->width();
    const QString Status = W.lblCustInfo->Html();
    ASSERT_LE(Width, W.screen()->availableGeometry().width());
    // 1e15 and 1e308 both print starting with a 1 followed by fifteen zeros, so a single prefix
    // check serves both values.
    for (const double Huge : { 1e15, 1e308 }) {
        Show(Huge, "1000000000000000");
        EXPECT_EQ(W.width(), Width) << Huge;
        // Neither the minimum size hint nor the grid may reach past the window or the quotes page,
        // so the layout cannot force the window wider.
        EXPECT_LE(W.minimumSizeHint().width(), Width) << Huge;
        EXPECT_LE(W.RateGrid()->geometry().right(), W.pgTicks->width()) << Huge;
    }
    Show(1.09400, "1.09400");
    // The grid and the status line follow the quote at the next frame, which a loaded machine may hold back.
    EXPECT_TRUE(WaitFor([&] { return W.RateGrid()->width() == Grid; }, 10000))
        << W.RateGrid()->width() << " for " << Grid;
    EXPECT_TRUE(WaitFor([&] { return W.lblCustInfo->Html() == Status; }, 10000)) << W.lblCustInfo->Html().toStdString();
    EXPECT_EQ(W.width(), Width);
}

// The widgets that received a paint event since they were last taken.
class TPaintedWidgets : public QObject
{
public:
    TPaintedWidgets() { qApp->installEventFilter(this); }
    ~TPaintedWidgets() override { qApp->removeEventFilter(this); }
    std::vector<QPointer<QWidget>> Take() { return std::exchange(FWidgets, {}); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && Watched->isWidgetType())
            FWidgets.emplace_back(static_cast<QWidget*>(Watched));
        return false;
    }

private:
    std::vector<QPointer<QWidget>> FWidgets;
};

// A tick repaints the cells, the chart and the status line that show it, and none of the panels, splitters and
// pages around them.
TEST_F(MainWindow, ATickRepaintsWhatShowsItAndNoneOfTheWindowsAroundIt)
{
    TfrmExplorer& W = OpenLive();
    const int Row = W.RateGrid()->IndexOfSymbol("EURUSD");
    ASSERT_GE(Row, 0);
    // The first tick's wider texts widen their columns, which lays the window out again.
    ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.09400));
    ASSERT_TRUE(WaitFor([&] { return W.lblCustInfo->Html().contains(QString::fromUtf8("1,000.00")); }));
    QTest::qWait(50);
    TPaintedWidgets Painted;
    // From 1.09400 to 1.09410 the profit goes from 1,000.00 to (1.09410 - 1.08400) × 100000 =
    // 1010, shown as "1,010.00", which marks the moment the second tick is in.
    ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.09410));
    ASSERT_TRUE(WaitFor([&] { return W.lblCustInfo->Html().contains(QString::fromUtf8("1,010.00")); }));
    QTest::qWait(50);
    bool Cells = false, Status = false;
    for (const QPointer<QWidget>& P : Painted.Take()) {
        if (!P)
            continue;
        // Entries that turned null are skipped. The grid's viewport and the status label must both
        // be among the painted widgets.
        Cells |= P == W.RateGrid()->viewport();
        Status |= P == W.lblCustInfo;
        // A painted widget fails only when it strictly contains the grid or the status label; the
        // widget itself is excluded by the first comparison.
        const auto Around = [&](const QWidget* Shown) { return P != Shown && P->isAncestorOf(Shown); };
        EXPECT_FALSE(Around(W.RateGrid()) || Around(W.lblCustInfo))
            << P->metaObject()->className() << " " << P->objectName().toStdString();
    }
    EXPECT_TRUE(Cells);
    EXPECT_TRUE(Status);
}

TEST_F(MainWindow, AMarketOrderFromTheQuotesGridAppearsAndItsCloseMovesItToTheHistory)
{
    TfrmExplorer& W = OpenLive();
    const int Row = W.RateGrid()->IndexOfSymbol("EURUSD");
    ASSERT_GE(Row, 0);
    bool Ordered = false;
    // The dialog is answered by the armed handler: the ask cell must preselect buy, OK sends, the
    // wait runs until the confirmation page shows, and RzButton5 then closes it.
    WhenModal([&](QWidget* Modal) {
        auto* Dlg = qobject_cast<TfrmOrderNewDlg*>(Modal);
        ASSERT_NE(Dlg, nullptr);
        EXPECT_TRUE(Dlg->rbBuy0->isChecked()) << "the ask cell buys";
        Dlg->btnOK->click();
        Ordered = WaitFor([&] { return Dlg->Page() == TfrmOrderNewDlg::pgOK; });
        Dlg->RzButton5->click();
    });
    // The cell click returns only after the dialog has closed, so Ordered is already set when it
    // is checked.
    W.RateGrid()->DataCellClick(Row, TVeskRateGrid::ColAsk);
    ASSERT_TRUE(Ordered);
    ASSERT_TRUE(WaitFor([&] { return W.OrderGrid()->DataRowCount() == 2; }));
    // The new position is taken as the last bill of OpenBills, and its ticket is then located in
    // the positions grid.
    const TCustBillItem* Bill = FDM->OpenBills->GetItem(FDM->OpenBills->GetCount() - 1);
    const QString Ticket = QString::fromStdString(Bill->BillId);
    const int BillRow = RowOf(W.OrderGrid(), 0, Ticket);
    ASSERT_GE(BillRow, 0);

    bool Closed = false;
    WhenModal([&](QWidget* Modal) {
        auto* Dlg = qobject_cast<TfrmOrderSellDlg*>(Modal);
        ASSERT_NE(Dlg, nullptr);
        Dlg->btnOK->click();
        Closed = WaitFor([&] { return Dlg->Page() == TfrmOrderSellDlg::pgOK; });
        Dlg->RzButton5->click();
    });
    // A click on the ticket cell of a position opens the close dialog; after it, the ticket leaves
    // the positions grid and shows up in the history grid.
    W.OrderGrid()->DataCellClick(BillRow, 0);
    ASSERT_TRUE(Closed);
    ASSERT_TRUE(WaitFor([&] { return W.OrderGrid()->DataRowCount() == 1; }));
    EXPECT_EQ(RowOf(W.OrderGrid(), 0, Ticket), -1);
    EXPECT_TRUE(WaitFor([&] { return RowOf(W.HistGrid(), 0, Ticket) >= 0; }));
}

TEST_F(MainWindow, TheCloseActionTakesTheSelectedPositionOrTheFirstAndModifyAPendingOrder)
{
    TfrmExplorer& W = OpenLive();
    QStringList Opened;
    // Each call arms one handler that records the dialog's class name and rejects the dialog, so
    // the sequence of opened dialogs can be compared.
    auto Record = [&] {
        WhenModal([&](QWidget* Modal) {
            Opened << Modal->metaObject()->className();
            qobject_cast<QDialog*>(Modal)->reject();
        });
    };
    Record();
    W.actTrade_Close->trigger(); // nothing selected: the first position
    Record();
    // The pending grid gets the focus before the order is selected; Modify then opens the pending
    // order dialog for 900005.
    W.PendOrderGrid()->setFocus();
    W.OrderGridSelect(W.OrderGrid(), "900005", "EL");
    W.actTrade_StopLimitDel->trigger();
    ASSERT_EQ(Opened, (QStringList { "TfrmOrderSellDlg", "TfrmOrderPendDlg" }));
    // A selected ticket that is gone opens nothing.
    W.OrderGridSelect(W.OrderGrid(), "123456", "MO");
    W.actTrade_Close->trigger();
    W.actTrade_StopLimitDel->trigger();
    UWaitPump::Pump(50);
    EXPECT_EQ(Opened.size(), 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowNoTrade, AnAccountThatMayNotTradeHasItsTradeActionsDisabledAndItsCellsOpenNothing)
{
    TfrmExplorer& W = OpenLive();
    // All four trade actions are disabled; close-all stays usable, as does refreshing the account.
    for (QAction* A : { W.actTrade_New, W.actTradePend_New, W.actTrade_Close, W.actTrade_StopLimitDel })
        EXPECT_FALSE(A->isEnabled()) << A->objectName().toStdString();
    EXPECT_TRUE(W.actTrade_CloseALL->isVisible() && W.actTrade_CloseALL->isEnabled())
        << "close-all follows BatchCloseAll alone";
    EXPECT_TRUE(W.actAccountRefresh->isEnabled());
    int Modals = 0;
    QTimer Watch;
    // Any dialog that did open is counted and rejected, so a wrong dialog fails the count instead
    // of blocking the test.
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (auto* Dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++Modals;
            Dlg->reject();
        }
    });
    Watch.start(5);
    W.RateGrid()->DataCellClick(W.RateGrid()->IndexOfSymbol("EURUSD"), TVeskRateGrid::ColAsk);
    // Cells that normally open a dialog: the ask price, a position's ticket and stop column, and a
    // pending order's ticket.
    W.OrderGrid()->DataCellClick(0, 0);
    W.OrderGrid()->DataCellClick(0, TVeskOrderGridS::ColStop);
    W.PendOrderGrid()->DataCellClick(0, 0);
    UWaitPump::Pump(50);
    EXPECT_EQ(Modals, 0);
}

TEST_F(MainWindowNoPending, DisablePendBillDisablesOnlyThePendingOrderAction)
{
    // Open alone is enough, since these enabled states must be right before the window goes live.
    TfrmExplorer& W = Open();
    EXPECT_FALSE(W.actTradePend_New->isEnabled());
    EXPECT_TRUE(W.actTrade_New->isEnabled());
    EXPECT_TRUE(W.actTrade_Close->isEnabled());
}

TEST_F(MainWindow, ClosingAsksAndANoKeepsTheWindowOpen)
{
    TfrmExplorer& W = Open();
    // The fixture's message box handler records each text and returns FAnswer; close() returns
    // false because the answer refused the close.
    FAnswer = QMessageBox::No;
    EXPECT_FALSE(W.close());
    EXPECT_TRUE(W.isVisible());
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QString::fromUtf8("你确定退出 Tarnvale ?"));
    FAnswer = QMessageBox::Yes;
    // Answering yes through the exit command hides the window, and the question is asked a second
    // time.
    W.actSysExit->trigger();
    EXPECT_FALSE(W.isVisible());
    EXPECT_EQ(FMessages.size(), 2);
}

TEST_F(MainWindow, TheForcedLogOutEndsTheRunAtOnceWithoutTheQuestionEvenWhileARequestWaits)
{
    // Both timeouts are 20 s, so only an abort can end the hanging request before the 10 s limit
    // checked below.
    FDM->ClientTrading->Timeout = 20000;
    FDM->ClientTrading->Client()->Timeout = 20000;
    TfrmExplorer& W = Open();
    // The history search waits for a reply that never comes; the log-out arrives meanwhile.
    FDesk.Trading->FailNext(TradeCmd::Historys, 1, TDeskFailMode::Silent);
    // The search click runs inside exec, so its wait is nested in the event loop that the log-out
    // must end; the log-out follows 200 ms later.
    QTimer::singleShot(0, &W, [&] { W.AdvGlowButton1->click(); });
    QTimer::singleShot(200, [&] { FDesk.Trading->ForceLogout(SessionTest::PracticeId); });
    QElapsedTimer Clock;
    Clock.start();
    // exec returns only when the application quits; an exit code of 0 and no messages mean the
    // log-out ended the run without the exit question.
    const int Result = QCoreApplication::exec();
    EXPECT_EQ(Result, 0);
    EXPECT_LT(Clock.elapsed(), 10000) << "the waiting request was aborted";
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
    EXPECT_FALSE(W.isVisible());
    // The search was sent once; it was aborted, not retried.
    EXPECT_EQ(FDesk.Trading->Requests(TradeCmd::Historys), 1);
}

TEST_F(MainWindow, TheWindowsObserverAndSessionEventsGoWithIt)
{
    OpenLive();
    // Counted after going live, so only the window's own observer should go away with the window.
    const int Observers = FDM->Ticks->ObserverCount();
    FWindow.reset();
    EXPECT_EQ(FDM->Ticks->ObserverCount(), Observers - 1);
    // Destroying the window must clear its session callbacks and its MainWindow pointer in the
    // trading client.
    EXPECT_FALSE(FDM->ClientTrading->OnBillsChanged);
    EXPECT_FALSE(FDM->ClientTrading->OnCustomerChanged);
    EXPECT_EQ(FDM->ClientTrading->MainWindow, nullptr);
    // Ticks and pushes after it are handled by the lists alone.
    ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.09));
    FDesk.Trading->PushAccount(SessionTest::PracticeId);
    FDesk.Trading->PushBillList(SessionTest::PracticeId, false);
    UWaitPump::Pump(100);
}

TEST_F(MainWindow, TheSessionsPushesRebuildTheirGridsAndTheCaption)
{
    TfrmExplorer& W = Open();
    // The balance is changed on the desk and then pushed; 12345.5 must show as 12,345.50.
    FDesk.Trading->SetBalance(SessionTest::PracticeId, 12345.5);
    FDesk.Trading->PushAccount(SessionTest::PracticeId);
    ASSERT_TRUE(WaitFor([&] { return W.lblCustInfo->Html().contains(QString::fromUtf8("余额 <B>12,345.50</B>")); }))
        << W.lblCustInfo->Html().toStdString();
    // After the push the caption carries "(模拟账户)" between the title and the account, unlike the
    // caption right after opening.
    EXPECT_EQ(W.windowTitle(), QString::fromUtf8("Tarnvale (模拟账户) P100(Practice)"));
}

TEST_F(MainWindow, TheSidePanelsToggleAndTheToolsStartTheirSettingsCommands)
{
    TfrmExplorer& W = Open();
    // The same action hides and shows both the quotes pages and the account panel together.
    W.actChart_Qihuan->trigger();
    EXPECT_TRUE(W.pgTicks->isHidden());
    EXPECT_TRUE(W.pnCustInfo->isHidden());
    W.actChart_Qihuan->trigger();
    EXPECT_FALSE(W.pgTicks->isHidden());
    EXPECT_FALSE(W.pnCustInfo->isHidden());

    // Both tool commands go through the recording start handler, so FStarted holds the two
    // configured command lines in order.
    W.N17->trigger();
    W.N18->trigger();
    EXPECT_EQ(FStarted, (QStringList { "gnome-calculator", "gedit" }));
}

TEST_F(MainWindow, TheHistorySearchAsksForThePickedPeriodAndFillsTheGrid)
{
    TfrmExplorer& W = Open();
    // The start typed from a click into its year, as a user types a date.
    ClickBefore(W.dtHistStartDate, 1);
    QTest::keyClicks(W.dtHistStartDate, QStringLiteral("20000101"));
    EXPECT_EQ(W.dtHistStartDate->date(), QDate(2000, 1, 1)) << W.dtHistStartDate->text().toStdString();
    ClickBefore(W.dtHistStartTime, 0);
    QTest::keyClicks(W.dtHistStartTime, QStringLiteral("000001"));
    EXPECT_EQ(W.dtHistStartTime->time(), QTime(0, 0, 1)) << W.dtHistStartTime->text().toStdString();
    // End set to tomorrow, so the period reaches past the present moment.
    W.dtHistEndDate->setDate(QDate::currentDate().addDays(1));
    const int Before = FDesk.Trading->Requests(TradeCmd::Historys);
    W.AdvGlowButton1->click();
    // Checked straight after the click with no wait: the search completes its request and fills
    // the list before the click returns.
    EXPECT_EQ(FDesk.Trading->Requests(TradeCmd::Historys), Before + 1);
    EXPECT_EQ(FDM->Historys->GetCount(), 1);
    EXPECT_GE(RowOf(W.HistGrid(), 0, "800001"), 0);
}

TEST_F(MainWindow, TheFirstProductsChartOpensLiveFollowsTicksAndTakesThePeriodActions)
{
    TfrmExplorer& W = OpenLive();
    ASSERT_NE(W.ChartXMng(), nullptr);
    TfrmStockChart* Chart = nullptr;
    // Up to 10 s for the first product's chart to become active and loaded; the failure message
    // prints tabs, chart requests, configured chart host and port, desk port and log.
    ASSERT_TRUE(WaitFor([&] { return (Chart = W.ChartXMng()->ActiveChart()) && Chart->Loaded(); }, 10000))
        << W.ChartXMng()->count() << " tabs, " << FDesk.Desk->ChartRequests() << " requests, chart "
        << FDM->Config->TickCenter_Host << ":" << FDM->Config->TickCenter_Port << " desk "
        << FDesk.Desk->Port(TDeskPort::Chart) << " " << DialogTest::LogText();
    const std::string Symbol = FDM->Products->GetItem(0)->Symbol;
    EXPECT_EQ(Chart->Period(), TfrmExplorer::ChartPeriod);
    // The moved bid only has to differ from the current one; the chart's board quote must then
    // match it within 1e-9.
    const double Bid = Symbol == "XAUUSD" ? 2361.5 : 1.0931;
    ASSERT_TRUE(FDesk.Desk->MoveQuote(Symbol, Bid));
    EXPECT_TRUE(WaitFor([&] { return std::abs(Chart->Chart->BoardQuote().Bid - Bid) < 1e-9; }))
        << Symbol << " " << Chart->Chart->BoardQuote().Bid << " " << FDM->Products->GetItem(0)->Symbol;

    const int Requests = FDesk.Desk->ChartRequests();
    // The period action checks H1, unchecks M30, and makes the chart ask the desk again; the
    // reloaded chart's period is 60.
    W.actChart_period_H1->trigger();
    EXPECT_TRUE(W.actChart_period_H1->isChecked());
    EXPECT_FALSE(W.actChart_period_M30->isChecked());
    ASSERT_TRUE(WaitFor([&] { return FDesk.Desk->ChartRequests() > Requests && Chart->Loaded(); }, 5000));
    EXPECT_EQ(Chart->Period(), 60);
    W.actChart_StockBar2->trigger();
    EXPECT_EQ(Chart->Chart->KStyle(), ksAmericia);
    W.actChart_StockBar->trigger();
    EXPECT_EQ(Chart->Chart->KStyle(), ksBar);
    // Crosshairs toggle: the first trigger shows the cursor, the second hides it.
    W.actChart_CrossHairs->trigger();
    EXPECT_TRUE(Chart->Chart->ShowCursor());
    W.actChart_CrossHairs->trigger();
    EXPECT_FALSE(Chart->Chart->ShowCursor()) << "the crosshair button switches it off again";
}

TEST_F(MainWindow, ThePeriodButtonsFollowTheActiveChart)
{
    TfrmExplorer& W = OpenLive();
    TfrmStockChart* First = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (First = W.ChartXMng()->ActiveChart()) && First->Loaded(); }, 10000));
    W.actChart_period_H1->trigger();
    // The first chart is moved to H1 before the second one opens, so the two tabs differ in
    // period.
    ASSERT_TRUE(WaitFor([&] { return First->Period() == 60 && First->Loaded(); }, 5000));
    // A second chart opens in M30 and becomes the active tab.
    const TProductItem& Other = *FDM->Products->GetItem(1);
    // The second chart opens with ChartPeriod and becomes the current tab; the period buttons must
    // switch to it and switch back when tab 0 is selected again.
    W.ChartXMng()->OpenChart(Other.sName, Other.Symbol, Other.DSymbol, Other.Digit, TfrmExplorer::ChartPeriod);
    ASSERT_EQ(W.ChartXMng()->count(), 2);
    ASSERT_EQ(W.ChartXMng()->currentIndex(), 1);
    EXPECT_TRUE(W.actChart_period_M30->isChecked());
    EXPECT_FALSE(W.actChart_period_H1->isChecked());
    W.ChartXMng()->setCurrentIndex(0);
    EXPECT_TRUE(W.actChart_period_H1->isChecked());
    EXPECT_FALSE(W.actChart_period_M30->isChecked());
}

TEST_F(MainWindow, TheAccountActionsOpenTheirWindowsAndAStatementItsPreview)
{
    TfrmExplorer& W = Open();
    QStringList Opened;
    // Each call arms one handler. When it meets the report dialog and Accept is set, it first arms
    // a handler for the preview, then clicks the report's button; the report is left to close
    // itself, and the preview is recorded and rejected.
    auto Record = [&](bool Accept) {
        WhenModal([&, Accept](QWidget* Modal) {
            Opened << Modal->metaObject()->className();
            if (auto* Rpt = qobject_cast<TfrmAccountRpt*>(Modal); Rpt && Accept) {
                // The preview follows the period dialog.
                WhenModal([&](QWidget* Next) {
                    Opened << Next->metaObject()->className();
                    qobject_cast<QDialog*>(Next)->reject();
                });
                Rpt->AdvGlowButton4->click();
                return;
            }
            qobject_cast<QDialog*>(Modal)->reject();
        });
    };
    Record(false);
    W.actAccountInfo->trigger();
    Record(false);
    W.actAccountPwd->trigger();
    Record(false);
    // Both statement actions open TfrmAccountRpt; only the second goes on to the preview.
    W.actAccountRpt2->trigger();
    Record(true);
    W.actAccountRpt1->trigger();
    EXPECT_EQ(
        Opened,
        (QStringList { "TfrmAccountDlgX", "TfrmAccountPwd", "TfrmAccountRpt", "TfrmAccountRpt", "TfrmReportPreview" }));
}

TEST_F(MainWindow, ABroadcastMessageShowsTheMessagesWindow)
{
    TfrmExplorer& W = Open();
    // The broadcast window exists from construction, hidden, until a mail arrives.
    ASSERT_NE(W.BroadcastDlg(), nullptr);
    EXPECT_FALSE(W.BroadcastDlg()->isVisible());
    FDesk.Trading->PushMail(SessionTest::PracticeId, "Notice", "Closed on Friday");
    EXPECT_TRUE(WaitFor([&] { return W.BroadcastDlg()->isVisible(); }));
    EXPECT_EQ(FDM->Mails->GetCount(), 1);
}

TEST_F(MainWindow, TabCaptionsAndActionsAreTranslatedByTheirNames)
{
    // Translations are added before the window is built and are keyed by form name and object
    // name; a page without a translation keeps its built-in caption.
    FDM->Resources->AddRes("frmExplorer", "tbsNews", "News", true);
    FDM->Resources->AddRes("frmExplorer", "actTrade_New", "Market order", true);
    TfrmExplorer& W = Open();
    EXPECT_EQ(W.sPageControl1->tabText(W.sPageControl1->indexOf(W.tbsNews)), "News");
    EXPECT_EQ(W.actTrade_New->text(), "Market order");
    EXPECT_EQ(W.pgTicks->tabText(0), QString::fromUtf8("交易品种"));
}

TEST_F(MainWindow, ThePendingOrderActionWorksBeforeAnyQuoteRowIsClicked)
{
    TfrmExplorer& W = OpenLive();
    // Going live selects the first quote row, so the pending order action has a symbol without any
    // click.
    ASSERT_FALSE(W.RateGrid()->SelectedSymbol.empty()) << "the grid selects its first row";
    EXPECT_EQ(W.SelSymbol(), W.RateGrid()->SelectedSymbol);
    QString Opened;
    WhenModal([&](QWidget* Modal) {
        Opened = Modal->metaObject()->className();
        qobject_cast<QDialog*>(Modal)->reject();
    });
    W.actTradePend_New->trigger();
    EXPECT_EQ(Opened, "TfrmOrderNewDlg");
}

TEST_F(MainWindow, CloseAllTellsOnceHowManyPositionsStayOpenAndWhy)
{
    TfrmExplorer& W = OpenLive();
    // A 500 ms timeout; the later 600 ms pump passes it, so a second notice sent on timeout would
    // be caught.
    FDM->RequestTimeout = 500;
    // A position the desk does not know gets no result.
    TCustBillItem* Unknown = FDM->OpenBills->AddBill("999999");
    Unknown->Assign(*FDM->OpenBills->GetItem(0));
    Unknown->BillId = "999999";
    W.actTrade_CloseALL->trigger();
    EXPECT_TRUE(FMessages.isEmpty()) << "posted at once, without a question";
    ASSERT_TRUE(WaitFor([&] { return FMessages.size() == 1; }));
    // The one position left open is the terminal-only bill; the desk's own position closed, as the
    // open count of 0 shows.
    EXPECT_TRUE(FMessages[0].startsWith(QString::fromUtf8("平仓所有: 1 个持仓未能平仓"))) << FMessages[0].toStdString();
    EXPECT_EQ(FDesk.Trading->OpenCount(SessionTest::PracticeId), 0);
    UWaitPump::Pump(600);
    EXPECT_EQ(FMessages.size(), 1) << "told once";

    // All closed: nothing to tell.
    FMessages.clear();
    // With the unknown bill gone no position is left, and a close-all then tells nothing.
    FDM->OpenBills->RemoveBillId("999999");
    W.actTrade_CloseALL->trigger();
    UWaitPump::Pump(700);
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(MainWindow, CloseAllAndAnOrderDialogEachGetTheirOwnResultsFromASlowDesk)
{
    TfrmExplorer& W = OpenLive();
    // A 1500 ms timeout, longer than the 600 ms result delay below, so both answers arrive in
    // time.
    FDM->RequestTimeout = 1500;
    // A second position of the desk's, and one only the terminal holds (the desk gives it no result).
    TCustBillItem Second;
    SessionTest::SetBill(Second, "", SessionTest::PracticeId, 1, 1.08502);
    Second.UnitSize = 100000;
    std::string ErrMsg;
    // A second real position; together with the seeded one and the terminal-only one, close-all
    // covers three bills.
    ASSERT_TRUE(FDM->ClientTrading->SendNewBill(&Second, ErrMsg)) << ErrMsg;
    ASSERT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 2; }));
    TCustBillItem* Unknown = FDM->OpenBills->AddBill("999999");
    Unknown->Assign(*FDM->OpenBills->GetItem(0));
    Unknown->BillId = "999999";

    FDesk.Trading->ResultDelayMs = 600;
    TfrmOrderNewDlg Dlg(FDM.get(), &W);
    QString Confirmation;
    // RunModal shows the dialog through the given exec call and runs the body while the dialog is
    // up.
    RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            // Close-all is sent first and the order right after it; the desk answers the close-all
            // results first, and the order's own result comes after them.
            W.actTrade_CloseALL->trigger(); // its results come 600 ms later ...
            Dlg.btnOK->click(); // ... and so does the order's, after them
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() != TfrmOrderNewDlg::pgWaiting; }, 3000));
            EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgOK) << Dlg.Label27->text().toStdString();
            Confirmation = Dlg.Label26->text();
            Dlg.RzButton5->click();
        });
    // The two real positions closed and the new one remains on the desk; the terminal keeps the
    // new one and the unknown one.
    ASSERT_EQ(FDesk.Trading->OpenCount(SessionTest::PracticeId), 1) << "the new position alone";
    ASSERT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 2; }));
    std::string NewTicket;
    // The new ticket is the one that is not 999999.
    for (int I = 0; I < FDM->OpenBills->GetCount(); ++I)
        if (FDM->OpenBills->GetItem(I)->BillId != "999999")
            NewTicket = FDM->OpenBills->GetItem(I)->BillId;
    EXPECT_TRUE(Confirmation.startsWith(QString::fromUtf8("市价订单 #") + QString::fromStdString(NewTicket) + " "))
        << "the order's own result, not a close of the close-all: " << Confirmation.toStdString();
    EXPECT_TRUE(Confirmation.contains(QString::fromUtf8("于价位: 1.08502 成功"))) << Confirmation.toStdString();

    ASSERT_TRUE(WaitFor([&] { return FMessages.size() == 1; }, 3000));
    // One notice, counting only the terminal-only bill and giving its reason as the missing reply.
    EXPECT_EQ(FMessages[0], QString::fromUtf8("平仓所有: 1 个持仓未能平仓\n服务器没有回应"))
        << "only the position that really stayed open, not the two closed nor the new one";
    UWaitPump::Pump(300);
    EXPECT_EQ(FMessages.size(), 1) << "told once";
}

TEST_F(MainWindow, AnOrderAnsweredAfterItsDialogClosedIsToldNamingItOnceNoDialogIsUp)
{
    TfrmExplorer& W = OpenLive();
    const int Before = FDM->OpenBills->GetCount();
    // A 300 ms timeout against a 1500 ms result delay: the dialog gives up and shows its failure
    // page before the answer arrives.
    FDM->RequestTimeout = 300;
    FDesk.Trading->ResultDelayMs = 1500;
    TfrmOrderNewDlg Buy(FDM.get(), &W);
    RunModal(
        Buy, [&] { return Buy.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            Buy.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Buy.Page() == TfrmOrderNewDlg::pgFailed; }));
            Buy.RzButton6->click();
        });
    // The answer comes while another dialog is up: the notice waits until it has closed.
    TfrmOrderNewDlg Other(FDM.get(), &W);
    RunModal(
        Other, [&] { return Other.ExecuteMarket("EURUSD", TTradeType::ttSell); },
        [&] {
            // Inside the second dialog: wait until the late answer has been taken in (no posts
            // left) and the new position exists. Then pump over two notice retries and check that
            // no message has come yet and that the answer did not change this dialog's page.
            ASSERT_TRUE(WaitFor([&] { return FDM->ClientTrading->Posts().Count() == 0; }, 5000)) << "answered";
            EXPECT_EQ(FDM->OpenBills->GetCount(), Before + 1);
            UWaitPump::Pump(2 * TfrmExplorer::NoticeRetryMs);
            EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
            EXPECT_EQ(Other.Page(), TfrmOrderNewDlg::pgMarket) << "nor is it this dialog's";
        });
    // Once the second dialog has closed, the held notice shows, naming the order.
    ASSERT_TRUE(WaitFor([&] { return FMessages.size() == 1; }));
    EXPECT_TRUE(FMessages[0].startsWith(QString::fromUtf8("服务器迟到的回复:\n\n市价订单 #")))
        << FMessages[0].toStdString();
    EXPECT_TRUE(FMessages[0].contains(QString::fromUtf8("买入 1.00 EURUSD \n\n于价位: 1.08502 成功")))
        << FMessages[0].toStdString();
}

// Notices held back while a dialog is up come in the order they were told: what the lists showed of an order,
// then the late answer that came after it.
TEST_F(MainWindow, NoticesHeldBackByADialogComeInTheirOrder)
{
    TfrmExplorer& W = OpenLive();
    auto Bill = std::make_shared<TCustBillItem>();
    Bill->Symbol = "EURUSD";
    Bill->stype = "MO";
    Bill->itype = 1;
    Bill->Amount = 100000;
    // Two answers for the same bill: the first settled through the lists with a known fate, the
    // second a late desk result with ticket and price. Both are fed straight to the client's
    // late-answer handler.
    TClientTrading::TLateAnswer Settled;
    Settled.PostCmd = TradeCmd::NewBill;
    Settled.Bill = Bill;
    Settled.Settled = true;
    Settled.Fate = { true, "100019", 1.08516 };
    TClientTrading::TLateAnswer Late = Settled;
    Late.Settled = false;
    Late.Fate = {};
    // The copy cap of sizeof - 1 leaves the field's last byte untouched.
    std::strncpy(Late.Result.Ticket, "100019", sizeof(Late.Result.Ticket) - 1);
    Late.Result.Price = 1.08516;
    Late.Result.Status = TTradeResultRec::StatusDone;
    TfrmOrderNewDlg Other(FDM.get(), &W);
    RunModal(
        Other, [&] { return Other.ExecuteMarket("EURUSD", TTradeType::ttSell); },
        [&] {
            FDM->ClientTrading->OnLateAnswer(Settled);
            // The second answer comes half a retry after the first, so both are held by the open
            // dialog, and the checks below test the order in which they are released.
            UWaitPump::Pump(TfrmExplorer::NoticeRetryMs / 2);
            FDM->ClientTrading->OnLateAnswer(Late);
            UWaitPump::Pump(2 * TfrmExplorer::NoticeRetryMs);
            EXPECT_TRUE(FMessages.isEmpty());
        });
    // The lists notice comes first, then the late reply, in the order they were given.
    ASSERT_TRUE(WaitFor([&] { return FMessages.size() == 2; }));
    EXPECT_TRUE(FMessages[0].startsWith(QString::fromUtf8("服务器没有回复这笔交易请求, 持仓和挂单列表显示:")))
        << FMessages[0].toStdString();
    EXPECT_TRUE(FMessages[1].startsWith(QString::fromUtf8("服务器迟到的回复:"))) << FMessages[1].toStdString();
    EXPECT_TRUE(FMessages[0].contains(QString::fromUtf8("市价订单 #100019")));
}

TEST_F(MainWindow, ARefusedCloseAllIsToldAtOnceWithTheDesksReason)
{
    TfrmExplorer& W = OpenLive();
    // A 20 s timeout, so a notice within 3 s can only come from the error reply.
    FDM->RequestTimeout = 20000;
    FDesk.Trading->FailNext(TradeCmd::CloseAll, 1, TDeskFailMode::ErrorReply);
    QElapsedTimer Clock;
    Clock.start();
    W.actTrade_CloseALL->trigger();
    ASSERT_TRUE(WaitFor([&] { return FMessages.size() == 1; }, 3000)) << "not only after the timeout";
    EXPECT_LT(Clock.elapsed(), 3000);
    // The expected reason is the resource text for ErrSystem, falling back to the given default
    // text.
    const QString Reason
        = ToQString(FDM->Resources->GetRes("", std::to_string(TDeskTrading::ErrSystem), FromUtf8("交易发生未知错误.")));
    EXPECT_EQ(FMessages[0], QString::fromUtf8("平仓所有: 1 个持仓未能平仓\n") + Reason);
    // After the refusal no close-all receiver is left waiting.
    EXPECT_EQ(FDM->ClientTrading->CloseAllReceiver(), nullptr);

    // The next close-all is answered: the position closes and nothing is told. One that waits is told as such
    // to a second click.
    FMessages.clear();
    FDesk.Trading->ResultDelayMs = 300;
    const int Before = FDesk.Trading->Requests(TradeCmd::CloseAll);
    // Two synchronous clicks: the second finds the first still waiting for its 300 ms delayed
    // result and is told so, and it sends no request.
    W.actTrade_CloseALL->trigger();
    W.actTrade_CloseALL->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QString::fromUtf8("平仓所有还在等待服务器的回复,请稍后再试."));
    FMessages.clear();
    ASSERT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 0; }));
    EXPECT_EQ(FDesk.Trading->Requests(TradeCmd::CloseAll), Before + 1);
    UWaitPump::Pump(100);
    EXPECT_TRUE(FMessages.isEmpty());

    // A close-all waits from the click: also while its post waits for the desk to pass an earlier one.
    TCustBillItem Order;
    // A fresh position is filled by the order rules for EURUSD and sent, so the last part has a
    // position to close.
    ASSERT_TRUE(OrderRules::FillNewOrder(Order, *FDM->Products->GetBySymbol("EURUSD"), *FDM->Customer,
                                         { false, false, "1", false, 0, false, 0, 0 })
                    .Ok());
    std::string ErrMsg;
    ASSERT_TRUE(FDM->ClientTrading->SendNewBill(&Order, ErrMsg)) << ErrMsg;
    ASSERT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 1 && FDM->ClientTrading->Posts().Count() == 0; }));
    // The refresh post is queued first, and the desk delays its replies by 300 ms, so the
    // close-all post must wait behind it.
    ASSERT_TRUE(FDM->ClientTrading->PostCustomerRefresh(FDM->Customer->CustId));
    FDesk.Desk->Config().Faults.ReplyDelayMs = 300;
    // This click at 50 ms can only run while the synchronous trigger below pumps events as its
    // post waits; the single "still waiting" message asserted right after that trigger comes from
    // it.
    QTimer::singleShot(50, &W, [&] { W.actTrade_CloseALL->trigger(); });
    W.actTrade_CloseALL->trigger();
    FDesk.Desk->Config().Faults.ReplyDelayMs = 0;
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QString::fromUtf8("平仓所有还在等待服务器的回复,请稍后再试."));
    EXPECT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 0; }));
    UWaitPump::Pump(100);
    // Two requests in this test in all: the answered close-all and the one from this part's first
    // click.
    EXPECT_EQ(FDesk.Trading->Requests(TradeCmd::CloseAll), Before + 2) << "the second click sent nothing";
}

// Whatever else is open (the broadcast window, which 系统信息 shows too, and a news item), the exit command
// answered 是, the window's own close (Alt+F4) answered 是 and the server's forced log-out each end the run: the
// event loop ends within a second or two, no window of the program stays up and the trading, quote and chart
// links are closed. The question is a modal box, as on screen, so the broadcast window steps aside while it is up.
TEST_P(MainWindowEnd, TheRunEndsWithEveryWindowAndEveryLinkWhateverIsOpen)
{
    TfrmExplorer& W = OpenLive();
    ASSERT_TRUE(WaitFor([&] { return FDesk.Desk->LinkCount(TDeskPort::Chart) == 1; }, 10000));
    ASSERT_EQ(FDesk.Desk->LinkCount(TDeskPort::Trade), 1);
    FDesk.Trading->PushMail(SessionTest::PracticeId, "Notice", "Closed on Friday");
    ASSERT_TRUE(WaitFor([&] { return W.BroadcastDlg()->isVisible(); }));
    W.actSysMessages->trigger();
    auto* News = new TFormNewsDetail(W.NewsGrid());
    News->ShowNews(QStringLiteral("09:30"), QStringLiteral("Headline"), QStringLiteral("<p>Body</p>"));
    ASSERT_TRUE(News->isVisible());
    // The question is answered after 50 ms by a real modal dialog owned by Owner; its text is
    // still recorded and FAnswer returned, so windows react to a modal box as they would on
    // screen.
    SetMessageBoxHandler(
        [this](QWidget* Owner, QMessageBox::Icon, const QString&, const QString& Text, QMessageBox::StandardButtons) {
            FMessages << Text;
            QDialog Box(Owner);
            QTimer::singleShot(50, &Box, &QDialog::accept);
            Box.exec();
            return FAnswer;
        });
    FAnswer = QMessageBox::Yes;
    // The end is started from inside exec, so it runs within the event loop that it must end.
    QTimer::singleShot(0, &W, [&] {
        switch (GetParam()) {
        case TRunEnd::ExitCommand:
            W.actSysExit->trigger();
            break;
        case TRunEnd::WindowClose:
            W.windowHandle()->close();
            break;
        case TRunEnd::ForcedLogOut:
            FDesk.Trading->ForceLogout(SessionTest::PracticeId);
            break;
        }
    });
    // Exits the loop with 99 after 5 s, so a run that does not end fails the code check instead of
    // hanging the test.
    QTimer Stuck;
    Stuck.setSingleShot(true);
    QObject::connect(&Stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    Stuck.start(5000);
    QElapsedTimer Clock;
    Clock.start();
    const int Result = QCoreApplication::exec();
    Stuck.stop();
    EXPECT_EQ(Result, 0) << "the event loop ended by itself";
    EXPECT_LT(Clock.elapsed(), 2000);
    // Only the forced log-out skips the exit question; the other two ends ask it once.
    EXPECT_EQ(FMessages.size(), GetParam() == TRunEnd::ForcedLogOut ? 0 : 1) << FMessages.join('|').toStdString();
    const auto ExpectNoWindow = [](const char* When) {
        for (QWidget* Top : QApplication::topLevelWidgets())
            EXPECT_FALSE(Top->isVisible())
                << When << ": " << Top->metaObject()->className() << " " << Top->objectName().toStdString();
    };
    ExpectNoWindow("when the loop ends");
    // The ended run leaves the wait pump aborted; it is reset so that the wait for links to close
    // can run.
    UWaitPump::ResetAbort();
    const auto Links = [&] {
        return FDesk.Desk->LinkCount(TDeskPort::Trade) + FDesk.Desk->LinkCount(TDeskPort::Quote)
            + FDesk.Desk->LinkCount(TDeskPort::Chart);
    };
    // All trading, quote and chart links must close on the desk within 2 s; windows are then
    // checked again, in case one reappeared.
    EXPECT_TRUE(WaitFor([&] { return Links() == 0; }, 2000))
        << FDesk.Desk->LinkCount(TDeskPort::Trade) << " trading, " << FDesk.Desk->LinkCount(TDeskPort::Quote)
        << " quote, " << FDesk.Desk->LinkCount(TDeskPort::Chart) << " chart links";
    ExpectNoWindow("after it");
}

INSTANTIATE_TEST_SUITE_P(Ends, MainWindowEnd,
                         ::testing::Values(TRunEnd::ExitCommand, TRunEnd::WindowClose, TRunEnd::ForcedLogOut));

// A double click on the quote of a product that cannot be traded opens nothing; a command that cannot act on the
// selected product says why, naming it, on every click, and acts again once a product it can act on is selected.
TEST_F(MainWindowProducts, ACommandThatCannotActOnTheSelectedProductSaysWhy)
{
    TfrmExplorer& W = OpenLive();
    QStringList Opened;
    QTimer Watch;
    // Every dialog that opens is recorded and rejected, so the cases can compare what opened.
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (auto* Dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Opened << Dlg->metaObject()->className();
            Dlg->reject();
        }
    });
    Watch.start(5);
    // USDJPY may only be closed: a double click on its ask opens nothing and says nothing, yet
    // still selects the row.
    GridTest::DoubleClickCell(*W.RateGrid(), W.RateGrid()->IndexOfSymbol("USDJPY"), TVeskRateGrid::ColAsk);
    UWaitPump::Pump(50);
    EXPECT_TRUE(Opened.isEmpty()) << Opened.join('|').toStdString();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
    EXPECT_EQ(W.RateGrid()->SelectedSymbol, "USDJPY");

    // The market order is clicked through its toolbar button, the other commands are triggered;
    // each click is followed by a 50 ms pump.
    QWidget* MarketButton = W.sToolBar1->widgetForAction(W.actTrade_New);
    ASSERT_NE(MarketButton, nullptr);
    const auto Click = [&](QAction* Action) {
        if (Action == W.actTrade_New)
            QTest::mouseClick(MarketButton, Qt::LeftButton);
        else
            Action->trigger();
        UWaitPump::Pump(50);
    };
    const QString CloseOnly = QString::fromUtf8("美元日元: 只能平仓,不能新开订单.");
    const QString NotTradable = QString::fromUtf8("英镑美元: 不可交易.");
    struct TCase
    {
        QAction* Action;
        const char* Symbol;
        QString Says; // empty: the dialog opens
    };
    // Each case clicks twice; where Says is empty both clicks must open the order dialog,
    // otherwise both must give the same message and open nothing.
    const TCase Cases[] = {
        { W.actTrade_New, "USDJPY", CloseOnly },
        { W.actTrade_New, "GBPUSD", NotTradable },
        { W.actTrade_New, "EURUSD", {} },
        { W.actTradePend_New, "USDJPY", CloseOnly },
        { W.actTradePend_New, "GBPUSD", NotTradable },
        { W.actTradePend_New, "EURUSD", {} },
        { W.actChart, "USDCNY", QString::fromUtf8("美元人民币: 没有图表.") },
    };
    for (const TCase& C : Cases) {
        const std::string Name = C.Action->objectName().toStdString() + " on " + C.Symbol;
        SelectQuote(W, C.Symbol);
        Opened.clear();
        FMessages.clear();
        Click(C.Action);
        Click(C.Action);
        if (C.Says.isEmpty()) {
            EXPECT_EQ(Opened, (QStringList { "TfrmOrderNewDlg", "TfrmOrderNewDlg" })) << Name;
            EXPECT_TRUE(FMessages.isEmpty()) << Name << ": " << FMessages.join('|').toStdString();
        } else {
            EXPECT_TRUE(Opened.isEmpty()) << Name << ": " << Opened.join('|').toStdString();
            EXPECT_EQ(FMessages, (QStringList { C.Says, C.Says })) << Name << ": " << FMessages.join('|').toStdString();
        }
    }

    // A chart's buy button is a command too.
    const TProductItem& Yen = *FDM->Products->GetBySymbol("USDJPY");
    // A chart for the close-only USDJPY; its buy callback is called directly and must give the
    // close-only message once, opening nothing.
    W.ChartXMng()->OpenChart(Yen.sName, Yen.Symbol, Yen.DSymbol, Yen.Digit, TfrmExplorer::ChartPeriod);
    TfrmStockChart* Chart = W.ChartXMng()->ActiveChart();
    ASSERT_NE(Chart, nullptr);
    ASSERT_TRUE(Chart->OnSymbolTrade);
    Opened.clear();
    FMessages.clear();
    Chart->OnSymbolTrade(Chart, "USDJPY", TTradeType::ttBuy);
    UWaitPump::Pump(50);
    EXPECT_TRUE(Opened.isEmpty()) << Opened.join('|').toStdString();
    EXPECT_EQ(FMessages, QStringList { CloseOnly });
}

// A calculator or editor command that cannot start is told, naming its program (or, when the setting is empty,
// the setting); it is still started without a shell.
TEST_F(MainWindow, ACalculatorOrEditorThatCannotStartIsToldNamingIt)
{
    TfrmExplorer& W = Open();
    TClientConfig& Config = *FDM->Config;
    struct TCase
    {
        QAction* Action;
        std::string* Setting;
        const char* Line;
        bool Real; // the real start, not the test's
        const char* Says;
    };
    // Three real starts that fail, each naming the program: its first word, with the quoted path
    // containing a space kept as one word, and shell text taken as a word. Then an empty and an
    // all-blank setting, which name the setting, and a valid line, which starts through the
    // recording handler.
    const TCase Cases[] = {
        { W.N17, &Config.CalculatorCommand, "/nonexistent/tarnvale-calculator --mode basic", true,
          "无法启动程序 /nonexistent/tarnvale-calculator." },
        { W.N18, &Config.EditorCommand, "\"/nonexistent/my editor\" notes.txt", true,
          "无法启动程序 /nonexistent/my editor." },
        // The words of a shell line are no command: the program is the first word, which does not exist.
        { W.N17, &Config.CalculatorCommand, "true; gnome-calculator", true, "无法启动程序 true;." },
        { W.N17, &Config.CalculatorCommand, "", false, "没有设置要启动的程序 (user.cfg [userConfig] Calculator)." },
        { W.N18, &Config.EditorCommand, "   ", false, "没有设置要启动的程序 (user.cfg [userConfig] Editor)." },
        { W.N18, &Config.EditorCommand, "gedit", false, nullptr },
    };
    for (const TCase& C : Cases) {
        // Clearing the handler lets the real start run; the other cases record through the test
        // handler.
        if (C.Real)
            SetStartProgramHandler({});
        else
            SetStartProgramHandler([this](const QString& Program, const QStringList& Args) {
                FStarted << (QStringList { Program } + Args).join(' ');
                return true;
            });
        *C.Setting = C.Line;
        FMessages.clear();
        FStarted.clear();
        C.Action->trigger();
        if (C.Says) {
            EXPECT_EQ(FMessages, QStringList { QString::fromUtf8(C.Says) }) << C.Line;
            // In every failing case the recording handler received nothing.
            EXPECT_TRUE(FStarted.isEmpty()) << C.Line;
        } else {
            EXPECT_TRUE(FMessages.isEmpty()) << C.Line << ": " << FMessages.join('|').toStdString();
            EXPECT_EQ(FStarted, QStringList { "gedit" });
        }
    }
}
