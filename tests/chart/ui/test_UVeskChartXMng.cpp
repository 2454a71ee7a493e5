// The chart tabs and their frames shown offscreen against the simulated desk on 127.0.0.1: opening charts,
// the bars and request, ticks folded into the chart, period changes, the tab limits and close buttons, the
// indicator template, a closed chart port and junk answers.
#include "StockChartSeries.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UDbcs.h"
#include "UDeskSim.h"
#include "UTextCodec.h"
#include "UVeskChartXMng.h"
#include "UWaitPump.h"
#include "WhenModal.h"

#include <QDialog>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

using namespace TestSupport;

namespace {

// Zero-initialising the record pads a short symbol with zeros. A symbol as long as the field is
// copied without a terminator and anything longer is cut. Ask sits a fixed 0.0002 above Bid, and
// High and Low both equal Bid.
TTickRec Tick(const std::string& Symbol, uint32_t Time, double Bid)
{
    TTickRec t {};
    std::memcpy(t.Symbol, Symbol.data(), std::min(Symbol.size(), sizeof t.Symbol));
    t.Bid = Bid;
    t.Ask = Bid + 0.0002;
    t.High = Bid;
    t.Low = Bid;
    t.Time = int32_t(Time);
    return t;
}

class TChartTabsTest : public ::testing::Test
{
protected:
    TChartTabsTest()
    {
        // The shipped library, as the program finds it beside itself.
        EXPECT_TRUE(WriteFile(JoinPath({ GetAppDir(), "Chart.ind" }), ReadFile(BinPath("Chart.ind"))));
        TDeskConfig config;
        config.QuoteRate = 0;
        config.Products = { { "EURUSD", 5, 1.085, 2 }, { "XAUUSD", 2, 2350.0, 30 } };
        // The simulated desk is started before any chart exists, so Make can read its chart port.
        Desk = std::make_unique<TDeskSim>(config);
        std::string error;
        EXPECT_TRUE(Desk->Start(error)) << error;
    }

    // Kept apart from the constructor so a test can first set desk faults, stop the desk or write
    // a template file. The window is shown and exposed because the chart images and hit rectangles
    // depend on a real size. AddEmptyChart gives the first tab, which the first Open fills.
    void Make()
    {
        Mng = std::make_unique<TVeskChartXMng>();
        Mng->Host = "127.0.0.1";
        Mng->Port = Desk->Port(TDeskPort::Chart);
        Mng->ConnectWait = 2000;
        Mng->resize(1000, 600);
        Mng->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Mng.get()));
        Mng->AddEmptyChart();
    }

    // Opens a chart and waits for its bars.
    bool Open(const std::string& Symbol, int Period, const std::string& Name = "")
    {
        // Requiring a new request makes the wait ignore a chart that was already loaded before
        // this call. Digits are 2 for XAUUSD and 5 for anything else.
        const int before = Desk->ChartRequests();
        Mng->OpenChart(Name.empty() ? Symbol : Name, Symbol, Symbol, Symbol == "XAUUSD" ? 2 : 5, Period);
        return UWaitPump::WaitFor([&] { return Desk->ChartRequests() > before && Active().Loaded(); }, 5000);
    }

    TfrmStockChart& Active() { return *Mng->ActiveChart(); }
    TGP& Chart() { return *Mng->ActiveChart()->Chart; }
    std::string Caption(int Index) { return FromQString(Mng->tabText(Index)); }
    // tabsClosable alone is not enough: the button of a lone tab exists but is hidden.
    bool Closable(int Index)
    {
        QWidget* button = Mng->tabBar()->tabButton(Index, QTabBar::RightSide);
        return Mng->tabsClosable() && button && !button->isHidden();
    }
    double Series(const char* Name, int Index) { return Chart().MainPane().FindVar(Name)->Values[size_t(Index)]; }

    std::unique_ptr<TDeskSim> Desk;
    std::unique_ptr<TVeskChartXMng> Mng;
};

TEST_F(TChartTabsTest, AChartOpensInTheEmptyTabWithTheBarsTheDeskSentForTheRequestItGot)
{
    Make();
    ASSERT_EQ(Mng->count(), 1);
    EXPECT_FALSE(Closable(0));
    ASSERT_TRUE(Open("XAUUSD", 240, "Gold"));
    EXPECT_EQ(Mng->count(), 1);
    EXPECT_EQ(Caption(0), "Gold,H4");
    EXPECT_FALSE(Closable(0));

    // The request is little-endian. A 4-byte value is followed by 68 zero bytes, the symbol padded
    // to 12 bytes, then 240, 2 and 8 as 4-byte ints, then 56 zero bytes: 152 bytes in all.
    std::string expected("\x64\x00\x00\x00", 4);
    expected += std::string(68, '\0');
    expected += std::string("XAUUSD\0\0\0\0\0\0", 12);
    expected += std::string("\xF0\x00\x00\x00", 4); // 240 minutes
    expected += std::string("\x02\x00\x00\x00", 4); // digits
    expected += std::string("\x08\x00\x00\x00", 4); // time zone 8
    expected += std::string(4 + 8 + 44, '\0');
    EXPECT_EQ(Desk->LastChartRequest(), expected);

    // The desk regenerates the same 300 bars it sent, so the chart's series can be compared index
    // by index.
    const std::vector<TDeskBar> sent = Desk->Chart().Bars("XAUUSD", 240, 300);
    ASSERT_EQ(Chart().MainPane().GetDataCount(), int(sent.size()));
    for (int i : { 0, 150, 299 }) {
        EXPECT_EQ(Series("date", i), BarDateNumber(sent[size_t(i)].Start));
        EXPECT_EQ(Series("time", i), BarTimeNumber(sent[size_t(i)].Start));
        EXPECT_DOUBLE_EQ(Series("open", i), sent[size_t(i)].Open);
        EXPECT_DOUBLE_EQ(Series("high", i), sent[size_t(i)].High);
        EXPECT_DOUBLE_EQ(Series("low", i), sent[size_t(i)].Low);
        EXPECT_DOUBLE_EQ(Series("close", i), sent[size_t(i)].Close);
    }
    // Two digits give a two-decimal price format.
    EXPECT_EQ(Chart().FormatStr(), "%7.2f");
    EXPECT_EQ(Chart().ZhouQi(), wsH4);
    EXPECT_EQ(Chart().StkName(), "Gold");
    EXPECT_EQ(Chart().StkLabel(), "XAUUSD");
    // No template: MA, an overlay of the price pane.
    EXPECT_EQ(Chart().IndicatorNames(), std::vector<std::string> { "MA" });
    EXPECT_EQ(Chart().TechWindows(), 1);
    EXPECT_EQ(Chart().MainPane().Overlays().size(), 1u);
}

TEST_F(TChartTabsTest, ATickInsideTheLastBarRedrawsOnlyTheLastCandleItsPriceLineTheBoardAndTheOverlayEnd)
{
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    const int n = Chart().MainPane().GetDataCount();
    const double high = Series("high", n - 1), low = Series("low", n - 1), close = Series("close", n - 1);
    const std::vector<TDeskBar> sent = Desk->Chart().Bars("EURUSD", 30, 300);
    const QImage before = Chart().Image().copy();
    // The bid is chosen to change the close but neither extreme. For example, with high 1.0900,
    // low 1.0880 and close 1.0900, the bid is 1.0890. If the close were below the high, the bid
    // would be the high itself.
    const double bid = close == high ? (high + low) / 2 : high;
    Mng->UpdateTick(Tick("EURUSD", sent.back().Start + 1, bid), 1.08, 1.07);
    const QImage after = Chart().Image().copy();

    ASSERT_EQ(Chart().MainPane().GetDataCount(), n);
    EXPECT_DOUBLE_EQ(Series("close", n - 1), bid);
    EXPECT_DOUBLE_EQ(Series("high", n - 1), high);
    EXPECT_DOUBLE_EQ(Series("low", n - 1), low);
    EXPECT_DOUBLE_EQ(Chart().BoardQuote().Bid, bid);

    const TGS& main = Chart().MainPane();
    // Pixels right of chartW belong to the quote board.
    const int chartW = Chart().width() - Chart().BoradWidth();
    // The left edge of the bar before the last: the overlay's last segment starts at its middle.
    const int lastBars = main.PlotRect.Left + int((n - 2 - main.FirstBar) * main.BarWidth) - 1;
    std::set<int> lineRows;
    bool boardChanged = false, lastBarChanged = false;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) {
                continue;
            }
            if (x >= chartW) {
                boardChanged = true;
            } else if (x >= lastBars) {
                lastBarChanged = true;
            } else {
                lineRows.insert(y);
            }
        }
    }
    EXPECT_TRUE(boardChanged);
    EXPECT_TRUE(lastBarChanged);
    // Left of the last bars only the old and the new price line with their labels changed: at most two bands
    // of rows, each as tall as a label.
    ASSERT_FALSE(lineRows.empty());
    std::vector<std::pair<int, int>> bands;
    // Consecutive changed rows merge into bands. For example, rows {100,101,102,200,201} give the
    // bands (100,102) and (200,201).
    for (int y : lineRows) {
        if (bands.empty() || y > bands.back().second + 1) {
            bands.emplace_back(y, y);
        } else {
            bands.back().second = y;
        }
    }
    EXPECT_LE(bands.size(), 2u);
    for (const auto& [first, last] : bands) {
        EXPECT_LE(last - first, 16) << first;
    }
}

TEST_F(TChartTabsTest, ATickPastThePeriodStartsANewBar)
{
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    const int n = Chart().MainPane().GetDataCount();
    // Bars with count 1 gives the start of the last bar sent. Adding 30 minutes gives the start of
    // the next M30 bar.
    const uint32_t next = Desk->Chart().Bars("EURUSD", 30, 1).back().Start + 30 * 60;
    // The tick comes 65 seconds into the next period. The new bar's date and time are the period
    // start, not the tick's time, and all four prices equal the tick's bid.
    Mng->UpdateTick(Tick("EURUSD", next + 65, 1.09), 0, 0);
    ASSERT_EQ(Chart().MainPane().GetDataCount(), n + 1);
    EXPECT_EQ(Series("date", n), BarDateNumber(next));
    EXPECT_EQ(Series("time", n), BarTimeNumber(next));
    for (const char* name : { "open", "high", "low", "close" }) {
        EXPECT_DOUBLE_EQ(Series(name, n), 1.09) << name;
    }
    // Another symbol's tick changes nothing.
    Mng->UpdateTick(Tick("XAUUSD", next + 3600, 2400), 0, 0);
    EXPECT_EQ(Chart().MainPane().GetDataCount(), n + 1);
}

TEST_F(TChartTabsTest, TwoQuickPeriodChangesLoadOnlyTheLastAnswer)
{
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    int loads = 0;
    TChartDataContainer& store = Active().ChartData();
    auto load = store.OnHistory;
    // Wrapping OnHistory counts how many answers are actually loaded while still loading each one.
    store.OnHistory = [&](TChartDataContainer* Sender) {
        ++loads;
        load(Sender);
    };
    // A 50 ms delay keeps both period requests in flight at once.
    Desk->Config().Faults.ChartDelayMs = 50;
    Mng->SetPeriod(60);
    Mng->SetPeriod(240);
    // The caption follows the last period at once, before any answer arrives.
    EXPECT_EQ(Caption(0), "EURUSD,H4");
    // Three requests: the one from Open and one for each period change.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->ChartRequests() == 3 && Active().Loaded(); }, 5000));
    UWaitPump::Pump(150); // the first answer comes first; room for a stray one
    // Only the H4 answer was loaded, which shows the earlier H1 answer was dropped.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(Chart().ZhouQi(), wsH4);
    const std::vector<TDeskBar> sent = Desk->Chart().Bars("EURUSD", 240, 300);
    EXPECT_EQ(Series("time", 0), BarTimeNumber(sent.front().Start));
    EXPECT_EQ(Series("date", 0), BarDateNumber(sent.front().Start));
}

TEST_F(TChartTabsTest, FiveTabsAtMostAnOpenChartIsReactivatedAndCloseButtonsShowWithTwoTabs)
{
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    ASSERT_TRUE(Open("XAUUSD", 30));
    EXPECT_EQ(Mng->count(), 2);
    EXPECT_TRUE(Closable(0));
    EXPECT_TRUE(Closable(1));

    // The same symbol (in any case) and period: its tab again, nothing asked.
    const int requests = Desk->ChartRequests();
    // The symbol is matched regardless of case, and with the same period the existing tab is made
    // current without a new request.
    Mng->OpenChart("EURUSD", "eurusd", "EURUSD", 5, 30);
    EXPECT_EQ(Mng->currentIndex(), 0);
    EXPECT_EQ(Desk->ChartRequests(), requests);

    // A period change keeps the period the tab was opened with for matching.
    Mng->SetPeriod(60);
    EXPECT_EQ(Caption(0), "EURUSD,H1");
    Mng->setCurrentIndex(1);
    // Tab 0, now showing H1, still matches M30 because it was opened with M30. Opening EURUSD at
    // 60 therefore makes a new, third tab.
    Mng->OpenChart("EURUSD", "EURUSD", "EURUSD", 5, 30);
    EXPECT_EQ(Mng->currentIndex(), 0);
    ASSERT_TRUE(Open("EURUSD", 60));
    EXPECT_EQ(Mng->count(), 3);
    ASSERT_TRUE(Open("XAUUSD", 60));
    ASSERT_TRUE(Open("XAUUSD", 1440));
    ASSERT_EQ(Mng->count(), 5);

    // Five tabs: nothing at all, not even the reactivation of an open chart.
    Mng->OpenChart("GBPUSD", "GBPUSD", "GBPUSD", 5, 30);
    Mng->OpenChart("EURUSD", "EURUSD", "EURUSD", 5, 30);
    Mng->AddEmptyChart();
    EXPECT_EQ(Mng->count(), 5);
    EXPECT_EQ(Mng->currentIndex(), 4);

    // Closing with the close buttons down to one tab hides the last button.
    for (int left = 5; left > 1; --left) {
        QWidget* button = Mng->tabBar()->tabButton(0, QTabBar::RightSide);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(Mng->count(), left - 1);
    }
    EXPECT_FALSE(Closable(0));
    EXPECT_EQ(Caption(0), "XAUUSD,D1");
}

TEST_F(TChartTabsTest, ChartsOpenedWhileANewTabWaitsOnItsLinkKeepTheLimitAndOneTabPerSymbolAndPeriod)
{
    Make();
    // The first Open fills the empty tab, so four periods make four tabs.
    for (int period : { 30, 60, 240, 1440 }) {
        ASSERT_TRUE(Open("EURUSD", period));
    }
    bool waited = false;
    // The single shot runs inside the wait of the OpenChart below, while the fifth tab is still
    // connecting. waited proves it fired during that call.
    QTimer::singleShot(0, Mng.get(), [&] {
        waited = true;
        // The fifth tab is still on its way: a second XAUUSD,M30 and a sixth tab are refused.
        Mng->OpenChart("XAUUSD", "XAUUSD", "XAUUSD", 2, 30);
        Mng->OpenChart("XAUUSD", "XAUUSD", "XAUUSD", 2, 60);
    });
    Mng->OpenChart("XAUUSD", "XAUUSD", "XAUUSD", 2, 30);
    EXPECT_TRUE(waited);
    ASSERT_EQ(Mng->count(), 5);
    int gold = 0;
    for (int i = 0; i < Mng->count(); ++i) {
        gold += Caption(i) == "XAUUSD,M30";
    }
    EXPECT_EQ(gold, 1);
    EXPECT_EQ(Caption(Mng->currentIndex()), "XAUUSD,M30");
}

TEST_F(TChartTabsTest, ATabClosedWhileItsFrameWaitsOnTheLinkClosesWhenTheWaitIsOver)
{
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    ASSERT_TRUE(Open("XAUUSD", 30));
    // QPointer turns null once the tab is deleted, which shows exactly when the close takes
    // effect.
    QPointer<TVeskChartTabSheet> tab = Mng->Tab(1);
    Desk->DropLinks(TDeskPort::Chart);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return !tab->FChart->ChartData().Link().GetConnected(); }, 5000));
    bool waiting = false;
    QTimer::singleShot(0, Mng.get(), [&] {
        // SetPeriod must reconnect the dropped link, and the close request arrives while the frame
        // is waiting on it. The tab stays alive until that wait returns.
        waiting = tab->FChart->Busy();
        emit Mng->tabCloseRequested(1);
        EXPECT_TRUE(tab) << "freed inside the wait";
    });
    Mng->SetPeriod(60);
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(tab);
    EXPECT_EQ(Mng->count(), 1);
    EXPECT_EQ(Caption(0), "EURUSD,M30");
}

TEST_F(TChartTabsTest, ATemplateWithMacdAndKdjGivesTwoIndicatorWindowsThatDraw)
{
    // The template lists names in mixed case, and they are matched without regard to case.
    ASSERT_TRUE(WriteFile(JoinPath({ GetAppDir(), "chartind.dat" }), "macd\r\nKDJ\r\n"));
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    EXPECT_EQ(Chart().IndicatorNames(), (std::vector<std::string> { "MACD", "KDJ" }));
    // Three windows: the price pane and one for each template indicator. The price pane carries no
    // program, so the default MA is not added.
    ASSERT_EQ(Chart().TechWindows(), 3);
    EXPECT_TRUE(Chart().MainPane().Program.empty());
    const QImage image = Chart().Image();
    int top = Chart().WinHeight(0);
    for (int k : { 1, 2 }) {
        TGS& window = Chart().Window(k);
        EXPECT_TRUE(SameText(window.TECHNAME, k == 1 ? "MACD" : "KDJ")) << window.TECHNAME;
        EXPECT_FALSE(window.DrawList.empty());
        // Below the title and left of the axis, beside the background and the grid (the commonest two colours),
        // the lines leave hundreds of pixels.
        std::map<QRgb, int> colours;
        // The 16 rows skip the window title. Sorting counts in descending order and adding up
        // everything after the two largest colours leaves only the pixels of the drawn lines.
        for (int y = top + 16; y < top + Chart().WinHeight(k); ++y) {
            for (int x = 0; x < window.PlotRect.Right; ++x) {
                ++colours[image.pixel(x, y)];
            }
        }
        std::vector<int> counts;
        for (const auto& [colour, n] : colours) {
            counts.push_back(n);
        }
        std::sort(counts.rbegin(), counts.rend());
        int lines = 0;
        for (size_t i = 2; i < counts.size(); ++i) {
            lines += counts[i];
        }
        EXPECT_GT(lines, 500) << k;
        top += Chart().WinHeight(k);
    }
}

TEST_F(TChartTabsTest, AClosedChartPortGivesACaptionAndAnEmptyChart)
{
    const int port = Desk->Port(TDeskPort::Chart);
    Desk->Stop();
    Make();
    // The desk is stopped, so the port recorded before Stop is set again. A 50 ms connect wait
    // lets the failure come quickly.
    Mng->Port = port;
    Mng->ConnectWait = 50;
    Mng->OpenChart("Gold", "XAUUSD", "XAUUSD", 2, 30);
    // The caption is still set even though no request was sent and no bars arrived.
    EXPECT_EQ(Caption(0), "Gold,M30");
    EXPECT_FALSE(Active().Loaded());
    EXPECT_EQ(Chart().MainPane().GetDataCount(), 0);
    EXPECT_EQ(Desk->ChartRequests(), 0);
}

TEST_F(TChartTabsTest, JunkBarsOfAnAnswerNeverReachTheChart)
{
    // Junk bars, an unsorted answer and seven trailing bytes together. The chart must still hold
    // exactly the clean 300 bars in order, each with a positive low.
    Desk->Config().Faults.ChartJunkBars = true;
    Desk->Config().Faults.ChartUnsorted = true;
    Desk->Config().Faults.ChartTrailingBytes = 7;
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    const std::vector<TDeskBar> sent = Desk->Chart().Bars("EURUSD", 30, 300);
    ASSERT_EQ(Chart().MainPane().GetDataCount(), int(sent.size()));
    for (int i = 0; i < int(sent.size()); ++i) {
        ASSERT_DOUBLE_EQ(Series("close", i), sent[size_t(i)].Close) << i;
        ASSERT_GT(Series("low", i), 0) << i;
    }
}

TEST_F(TChartTabsTest, SellAndBuyOnTheBoardAskForATradeOnlyOnceTheHistoryIsIn)
{
    Make();
    std::vector<std::pair<std::string, TTradeType>> trades;
    Mng->OnSymbolTrade
        = [&](QObject*, const std::string& Symbol, TTradeType Type) { trades.emplace_back(Symbol, Type); };
    // With no answer the history never arrives. Redraw lays out the board so SellRect has a
    // position to click.
    Desk->Config().Faults.ChartNoAnswer = true;
    Mng->OpenChart("Gold", "XAUUSD", "XAUUSD", 2, 30);
    ASSERT_FALSE(Active().Loaded());
    Chart().Redraw();
    QTest::mouseClick(&Chart(), Qt::LeftButton, {}, Chart().SellRect().center());
    EXPECT_TRUE(trades.empty());

    Desk->Config().Faults.ChartNoAnswer = false;
    // Turning answers back on and changing the period sends a fresh request, which is then loaded.
    Mng->SetPeriod(60);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Active().Loaded(); }, 5000));
    QTest::mouseClick(&Chart(), Qt::LeftButton, {}, Chart().SellRect().center());
    QTest::mouseClick(&Chart(), Qt::LeftButton, {}, Chart().BuyRect().center());
    // Trades report the symbol, XAUUSD, not the display name Gold.
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(trades[0], std::make_pair(std::string("XAUUSD"), TTradeType::ttSell));
    EXPECT_EQ(trades[1], std::make_pair(std::string("XAUUSD"), TTradeType::ttBuy));
}

TEST_F(TChartTabsTest, TheActiveChartIsReportedWithItsNameAndPeriodWhenTabsChange)
{
    Make();
    std::vector<std::pair<std::string, int>> active;
    // Each report carries the display name given to OpenChart and the period.
    Mng->OnChartActiveEvent = [&](const std::string& Name, int Period) { active.emplace_back(Name, Period); };
    ASSERT_TRUE(Open("EURUSD", 30, "Euro"));
    ASSERT_TRUE(Open("XAUUSD", 60, "Gold"));
    Mng->setCurrentIndex(0);
    ASSERT_FALSE(active.empty());
    EXPECT_EQ(active.back(), std::make_pair(std::string("Euro"), 30));
    Mng->setCurrentIndex(1);
    EXPECT_EQ(active.back(), std::make_pair(std::string("Gold"), 60));
}

TEST_F(TChartTabsTest, IndicatorOptionsSaveTheLibraryOnOkAndEveryChartRebuilds)
{
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    ASSERT_TRUE(Open("XAUUSD", 30));
    const std::string file = JoinPath({ GetAppDir(), "Chart.ind" });
    // The library's MA becomes a pane of its own.
    Mng->Indicators().Find("MA")->MainWin = false;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Mng->Tab(i)->FChart->Chart->TechWindows(), 1);
    }
    // The dialog is accepted directly, without any edit. Accepting is what saves the library file
    // and rebuilds every open chart.
    WhenModal([](QWidget* Dialog) { static_cast<QDialog*>(Dialog)->accept(); });
    Mng->IndicatorOptions();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Mng->Tab(i)->FChart->Chart->TechWindows(), 2) << i;
    }
    TIndicators saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    ASSERT_TRUE(saved.Find("MA"));
    EXPECT_FALSE(saved.Find("MA")->MainWin);

    // Cancel: nothing saved, nothing rebuilt.
    Mng->Indicators().Find("MA")->MainWin = true;
    WhenModal([](QWidget* Dialog) { static_cast<QDialog*>(Dialog)->reject(); });
    Mng->IndicatorOptions();
    EXPECT_EQ(Chart().TechWindows(), 2);
    ASSERT_TRUE(saved.LoadFromFile(file));
    EXPECT_FALSE(saved.Find("MA")->MainWin);
}

TEST_F(TChartTabsTest, ADamagedLibraryIsToldOnceAndSavedOverOnlyWhenTheUserAgreesKeepingTheOldFile)
{
    const std::string file = JoinPath({ GetAppDir(), "Chart.ind" });
    const std::string shipped = ReadFile(BinPath("Chart.ind"));
    // Cutting the last 20 bytes damages the file, and a stale backup is removed first so its
    // absence later can be checked.
    const std::string damaged = shipped.substr(0, shipped.size() - 20);
    ASSERT_TRUE(WriteFile(file, damaged));
    QFile::remove(QString::fromStdString(file + ".bak"));
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::No;
    SetMessageBoxHandler(
        [&](QWidget*, QMessageBox::Icon, const QString&, const QString& Text, QMessageBox::StandardButtons) {
            boxes << Text;
            return answer;
        });
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    QTest::qWait(20);
    // The damage is reported once, in a single box, when the library is loaded.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("已损坏")));
    TIndicators whole;
    std::string error;
    ASSERT_TRUE(whole.LoadFromText(shipped, error));
    // The damaged text still yields as many indicators as the whole shipped one.
    EXPECT_EQ(Mng->Indicators().GetCount(), whole.GetCount()) << "every indicator read whole is kept";

    // No: the file stays as it was, the charts take the edited library all the same.
    Mng->Indicators().Find("MA")->MainWin = false;
    WhenModal([](QWidget* Dialog) { static_cast<QDialog*>(Dialog)->accept(); });
    Mng->IndicatorOptions();
    // Saving over a damaged file asks first, in a box that names the backup path. Answering No
    // leaves the file untouched and creates no backup, but the charts are still rebuilt.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains(QString::fromStdString(file + ".bak")));
    EXPECT_EQ(ReadFile(file), damaged);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file + ".bak")));
    EXPECT_EQ(Chart().TechWindows(), 2);

    // Yes: the old file is kept beside it and the library written whole; the next save asks no more.
    answer = QMessageBox::Yes;
    WhenModal([](QWidget* Dialog) { static_cast<QDialog*>(Dialog)->accept(); });
    Mng->IndicatorOptions();
    ASSERT_EQ(boxes.size(), 3);
    // Answering Yes moves the damaged text into the .bak file and writes the whole library.
    EXPECT_EQ(ReadFile(file + ".bak"), damaged);
    TIndicators saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    EXPECT_EQ(saved.GetCount(), whole.GetCount());
    EXPECT_FALSE(saved.Find("MA")->MainWin);
    WhenModal([](QWidget* Dialog) { static_cast<QDialog*>(Dialog)->accept(); });
    Mng->IndicatorOptions();
    // Once the file has been written whole, a later save asks nothing more.
    EXPECT_EQ(boxes.size(), 3);
    SetMessageBoxHandler({});
}

TEST_F(TChartTabsTest, AChartInABackgroundTabKeepsNoImageAndDrawsAgainWhenShown)
{
    Make();
    ASSERT_TRUE(Open("EURUSD", 30));
    ASSERT_TRUE(Open("XAUUSD", 30));
    TGP& first = *Mng->Tab(0)->FChart->Chart;
    // A chart in a background tab holds a null image. Showing its tab draws it again at the
    // widget's full size.
    EXPECT_TRUE(first.Image().isNull());
    Mng->setCurrentIndex(0);
    ASSERT_EQ(first.Image().size(), first.size());
    // Drawn again: the board shows the symbol's name in the board's colours, not one flat fill.
    std::set<QRgb> colours;
    // The board strip's top 60 rows must hold more than one colour, which a single flat fill would
    // not give.
    for (int x = first.width() - first.BoradWidth(); x < first.width(); ++x) {
        for (int y = 0; y < 60; ++y) {
            colours.insert(first.Image().pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 1u);
}

} // namespace
