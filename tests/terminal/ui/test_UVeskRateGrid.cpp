// The quotes grid against the desk: pages of the product list, the texts and colours a tick gives its row and
// their return after the highlight, the arrow as drawn, titles from the language list, and what double clicks
// and single clicks raise.

#include "GridTestSupport.h"

#include "UTextCodec.h"
#include "UVeskGridModel.h"
#include "UVeskRateGrid.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace GridTest;

// Tests the quotes grid against a signed-in session in which each SendTick runs through the
// fixture's OnTick handler. That handler looks up the reference prices, calls UpdateTick and then
// ShowTicks, so every tick is displayed before the test reads cells. The select, trade and chart
// callbacks record each raised event as a string in Events, which the tests compare with what they
// expect. The highlight timer runs at 10 ms, and most tests stop it and call HighlightTimer() by
// hand to step the return from highlight colour to Normal. Pixel checks grab the viewport to read
// the painted arrow.
const QColor Up(0xFF, 0x50, 0x50); // $5050FF
const QColor Down(0x00, 0xFF, 0xFF); // $FFFF00
// Normal is the colour that bid and ask return to after a highlight; page 1's name column also
// uses it.
const QColor Normal(0xFF, 0xFF, 0xFF);

class RateGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The session must be signed in and loaded before the grid is given its resources and
        // products below.
        Net.SignInAndLoad();
        Grid.ApplyStyle();
        Grid.SetResources(&Net.Resources);
        // A 10 ms interval lets the running-timer test finish quickly; the other highlight tests
        // stop the timer instead.
        Grid.HighlightTimerObject().setInterval(10);
        Grid.OnSymbolSelected = [this](QObject* Sender, const std::string& Symbol) {
            EXPECT_EQ(Sender, &Grid);
            Events.push_back("select " + Symbol);
        };
        // The trade type is recorded as its integer: the double-click table shows 0 from bid, 1
        // from ask and 2 from name.
        Grid.OnSymbolTrade = [this](QObject*, const std::string& Symbol, TTradeType Type) {
            Events.push_back("trade " + Symbol + " " + std::to_string(static_cast<int>(Type)));
        };
        Grid.OnSymbolNewChart = [this](QObject*, const std::string& Symbol) { Events.push_back("chart " + Symbol); };
        Grid.SetProducts(&Net.Products);
        Grid.resize(300, 300);
        Grid.show();
        // Each tick is shown at once, so a test can read the cells straight after SendTick
        // returns.
        Net.OnTick = [this](const TTickRec& Tick) {
            double Ref3 = 0, Ref4 = 0;
            Net.RefPrices(Tick.SymbolText(), Ref3, Ref4);
            Grid.UpdateTick(Tick, Ref3, Ref4);
            Grid.ShowTicks();
        };
        // Quotes start last, after every handler is in place, so no tick arrives unhandled.
        Net.StartQuotes();
    }
    // GetCellText takes the column first; these helpers take the row first.
    QString Text(int Row, int Col) const { return Grid.GetCellText(Col, Row); }
    QColor Color(int Row, int Col) const
    {
        return Grid.Model().data(Grid.Model().index(Row, Col), Qt::ForegroundRole).value<QColor>();
    }
    QPoint CellCentre(int Row, int Col) const { return Grid.visualRect(Grid.Model().index(Row, Col)).center(); }
    // The arrow cell as painted: the colour at its centre and near its top left corner.
    std::pair<QColor, QColor> Arrow(int Row)
    {
        const QImage Shot = Grid.viewport()->grab().toImage();
        const QPoint C = CellCentre(Row, TVeskRateGrid::ColArrow);
        // The point 4 pixels up and left of the centre tells the arrows apart: an upward arrow
        // leaves it empty, while a downward one covers it.
        return { Shot.pixelColor(C), Shot.pixelColor(C + QPoint(-4, -4)) };
    }
    void DoubleClick(int Row, int Col) { DoubleClickCell(Grid, Row, Col); }

    TGridSession Net;
    TVeskRateGrid Grid;
    std::vector<std::string> Events;
};

TEST_F(RateGridTest, PageZeroHoldsTheTradableProductsWithNamesAndChartIcons)
{
    ASSERT_EQ(Grid.DataRowCount(), 4);
    const char* Names[] = { "欧元美元", "英镑美元", "美元日元", "美元人民币" };
    for (int R = 0; R < 4; ++R)
        EXPECT_EQ(Text(R, TVeskRateGrid::ColName), QString::fromUtf8(Names[R])) << R;
    // Every row has a chart icon except row 3.
    for (int R = 0; R < 4; ++R)
        EXPECT_EQ(Grid.Model()
                      .data(Grid.Model().index(R, TVeskRateGrid::ColChart), TVeskGridModel::CentredPictureRole)
                      .isValid(),
                  R != 3)
            << "USDCNY has no chart icon; row " << R;
    EXPECT_EQ(Text(0, TVeskRateGrid::ColBid), "") << "empty until the first tick";
    // Loading the products selects the first row and raises exactly one select event.
    EXPECT_EQ(Grid.SelectedSymbol, "EURUSD");
    EXPECT_EQ(Events, std::vector<std::string>({ "select EURUSD" }));
    // The untradable row is grey outside bid and ask; the name column of page 0 is yellow.
    EXPECT_EQ(Color(1, TVeskRateGrid::ColName), QColor(0xBF, 0xCD, 0xDB));
    EXPECT_EQ(Color(0, TVeskRateGrid::ColName), QColor(0xCA, 0xCA, 0x00));
    EXPECT_EQ(Grid.GetRowTrend(1), 100);
    EXPECT_EQ(Grid.GetRowTrend(2), 100) << "close only is not tradable for the trend colour";
}

TEST_F(RateGridTest, PageOneHoldsTheReferenceProductsAndNoPageTheRest)
{
    // The page is set before the products so that the list is filtered to page 1.
    TVeskRateGrid Ref;
    Ref.SetPage(1);
    Ref.ApplyStyle();
    Ref.SetProducts(&Net.Products);
    ASSERT_EQ(Ref.DataRowCount(), 2);
    EXPECT_EQ(Ref.Rows().Row(0).Symbol, "USDX");
    EXPECT_EQ(Ref.Rows().Row(1).Symbol, "AUDUSD");
    // Symbol lookup ignores case: "audusd" finds row 1, and XAUUSD is on neither page.
    EXPECT_EQ(Ref.IndexOfSymbol("xauusd"), -1);
    EXPECT_EQ(Grid.IndexOfSymbol("xauusd"), -1);
    EXPECT_EQ(Ref.IndexOfSymbol("audusd"), 1);
    EXPECT_FALSE(
        Ref.Model().data(Ref.Model().index(0, TVeskRateGrid::ColChart), TVeskGridModel::CentredPictureRole).isValid());
    EXPECT_EQ(Ref.Model().data(Ref.Model().index(0, TVeskRateGrid::ColName), Qt::ForegroundRole).value<QColor>(),
              Normal);

    // An empty list: one blank row, no selection.
    TProducts None;
    // An empty product list has no data rows, yet the model still shows one blank row.
    TVeskRateGrid Empty;
    Empty.SetProducts(&None);
    EXPECT_EQ(Empty.DataRowCount(), 0);
    EXPECT_EQ(Empty.Model().rowCount(), 1);
    EXPECT_EQ(Empty.SelectedSymbol, "");
}

TEST_F(RateGridTest, ATickShowsItsPricesChangeAndArrowHighlightedUntilTheTimerHasRunTwice)
{
    Grid.HighlightTimerObject().stop(); // passes by hand
    ASSERT_TRUE(Net.SendTick("EURUSD", 1.09080, 1.09100, 1));
    EXPECT_EQ(Text(0, TVeskRateGrid::ColBid), "1.09080");
    EXPECT_EQ(Text(0, TVeskRateGrid::ColAsk), "1.09100");
    // With the stopped timer, only explicit HighlightTimer() calls move the highlight on.
    EXPECT_EQ(Text(0, TVeskRateGrid::ColChange), "1.00") << "(1.0908 - 1.08) / 1.08 = 1.00 %";
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Up);
    EXPECT_EQ(Color(0, TVeskRateGrid::ColAsk), Up);
    EXPECT_EQ(Color(0, TVeskRateGrid::ColChange), Normal);
    auto [Centre, Corner] = Arrow(0);
    EXPECT_EQ(Centre, Up);
    EXPECT_NE(Corner, Up) << "an upward arrow leaves its top corners empty";

    // One timer call is not enough; the highlight ends on the second.
    Grid.HighlightTimer(); // 700: still highlighted
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Up);
    // The spy starts after the first call, so it counts only the reset, which comes as one range
    // from bid to ask.
    QSignalSpy Changes(&Grid.Model(), &QAbstractItemModel::dataChanged);
    Grid.HighlightTimer(); // 200: normal again
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Normal);
    ASSERT_EQ(Changes.count(), 1);
    EXPECT_EQ(Changes[0][0].toModelIndex(), Grid.Model().index(0, TVeskRateGrid::ColBid));
    EXPECT_EQ(Changes[0][1].toModelIndex(), Grid.Model().index(0, TVeskRateGrid::ColAsk));
    // Further calls with no new tick change nothing and announce nothing.
    Grid.HighlightTimer();
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Normal) << "stays normal until the next tick";
    EXPECT_EQ(Changes.count(), 1);

    // A falling tick: the down colour and a downward arrow.
    ASSERT_TRUE(Net.SendTick("EURUSD", 1.07460, 1.07480, -1));
    // (1.0746 - 1.08) / 1.08 = -0.005, shown as -0.50 %.
    EXPECT_EQ(Text(0, TVeskRateGrid::ColChange), "-0.50");
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Down);
    std::tie(Centre, Corner) = Arrow(0);
    EXPECT_EQ(Centre, Down);
    EXPECT_EQ(Corner, Down);
}

TEST_F(RateGridTest, ATickWithoutTrendLosesItsHighlightOnTheNextPass)
{
    Grid.HighlightTimerObject().stop();
    ASSERT_TRUE(Net.SendTick("EURUSD", 1.08100, 1.08120, 0));
    // A tick without a trend is still highlighted, here in the down colour, and a single pass
    // clears it.
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Down);
    QSignalSpy Changes(&Grid.Model(), &QAbstractItemModel::dataChanged);
    Grid.HighlightTimer();
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Normal);
    EXPECT_EQ(Changes.count(), 1) << "the cells are told that their colour changed";
}

TEST_F(RateGridTest, TheRunningTimerEndsTheHighlight)
{
    ASSERT_TRUE(Net.SendTick("EURUSD", 1.09080, 1.09100, 1));
    // The running 10 ms timer has up to 2 s to bring the bid back to Normal.
    EXPECT_TRUE(UWaitPump::WaitFor([&] { return Color(0, TVeskRateGrid::ColBid) == Normal; }, 2000));
}

TEST_F(RateGridTest, AZeroReferenceLeavesTheChangeEmptyAndAZeroAskBlank)
{
    Grid.HighlightTimerObject().stop(); // only the ticks change cells
    // A zero ask shows as a blank cell rather than "0".
    ASSERT_TRUE(Net.SendTick("USDJPY", 151.250, 0, 1));
    EXPECT_EQ(Text(2, TVeskRateGrid::ColBid), "151.250");
    EXPECT_EQ(Text(2, TVeskRateGrid::ColAsk), "");
    EXPECT_EQ(Text(2, TVeskRateGrid::ColChange), "");
    // A tick at the reference price: change 0 is blank.
    ASSERT_TRUE(Net.SendTick("EURUSD", 1.08000, 1.08020, -1));
    EXPECT_EQ(Text(0, TVeskRateGrid::ColChange), "");
    // A symbol the grid does not show changes nothing.
    QSignalSpy Changes(&Grid.Model(), &QAbstractItemModel::dataChanged);
    // XAUUSD is not on page 0, so the tick announces no change at all.
    ASSERT_TRUE(Net.SendTick("XAUUSD", 2351.00, 2351.30, 1));
    EXPECT_EQ(Changes.count(), 0);
}

// A burst of ticks between two frames is shown once, by its latest tick: bid to change in one announcement,
// the arrow only when it turns; a frame without ticks announces nothing.
TEST_F(RateGridTest, TheTicksOfAFrameAreShownOnceByTheLatest)
{
    Grid.HighlightTimerObject().stop(); // only the ticks change cells
    QSignalSpy Changes(&Grid.Model(), &QAbstractItemModel::dataChanged);
    // UpdateTick only queues the tick; the cells stay empty until ShowTicks runs.
    Grid.UpdateTick(MakeTick("EURUSD", 1.09000, 1.09020, -1), 1.08, 1.08);
    Grid.UpdateTick(MakeTick("EURUSD", 1.09080, 1.09100, 1), 1.08, 1.08);
    Grid.UpdateTick(MakeTick("XAUUSD", 2351.00, 2351.30, 1), 0, 2340);
    EXPECT_EQ(Changes.count(), 0) << "nothing is shown before the frame";
    EXPECT_EQ(Text(0, TVeskRateGrid::ColBid), "");
    const auto Announced = [&] {
        std::vector<std::pair<QModelIndex, QModelIndex>> List;
        for (const QList<QVariant>& C : Changes)
            List.emplace_back(C[0].toModelIndex(), C[1].toModelIndex());
        Changes.clear();
        return List;
    };
    const auto Cells = [&](int FirstCol, int LastCol) {
        return std::pair(Grid.Model().index(0, FirstCol), Grid.Model().index(0, LastCol));
    };
    // Only EURUSD's latest tick is applied. Bid through change is announced as one range and the
    // arrow separately, because it turns.
    Grid.ShowTicks();
    EXPECT_EQ(Text(0, TVeskRateGrid::ColBid), "1.09080");
    EXPECT_EQ(Text(0, TVeskRateGrid::ColAsk), "1.09100");
    EXPECT_EQ(Text(0, TVeskRateGrid::ColChange), "1.00");
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Up);
    EXPECT_EQ(Announced(),
              (std::vector { Cells(TVeskRateGrid::ColBid, TVeskRateGrid::ColChange),
                             Cells(TVeskRateGrid::ColArrow, TVeskRateGrid::ColArrow) }))
        << "the arrow pointed down before the first tick";
    EXPECT_EQ(Arrow(0).first, Up);

    // A frame with no queued ticks announces nothing.
    Grid.ShowTicks();
    EXPECT_TRUE(Announced().empty());

    // The same prices falling: the texts stay, the highlight and the arrow turn.
    Grid.UpdateTick(MakeTick("EURUSD", 1.09080, 1.09100, -1), 1.08, 1.08);
    Grid.ShowTicks();
    EXPECT_EQ(Announced(),
              (std::vector { Cells(TVeskRateGrid::ColBid, TVeskRateGrid::ColAsk),
                             Cells(TVeskRateGrid::ColArrow, TVeskRateGrid::ColArrow) }));
    EXPECT_EQ(Color(0, TVeskRateGrid::ColBid), Down);
    EXPECT_EQ(Arrow(0).first, Down);
}

TEST_F(RateGridTest, TitlesAreTheDefaultsLearnedUnderTheClassName)
{
    // With no stored titles, loading writes the defaults into Resources under the class name, one
    // key per column.
    Grid.LoadColumnTitles();
    const char* Titles[] = { "", "商品", "卖价", "买价", "涨跌%", "图表" };
    for (int C = 0; C < 6; ++C) {
        EXPECT_EQ(Grid.Model().headerData(C, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8(Titles[C]));
        const std::string Key = "TVeskRateGrid_GridTitle(" + std::to_string(C) + ")";
        // The default "other" is ignored because the title key was stored by the load.
        EXPECT_EQ(Net.Resources.GetRes("TVeskRateGrid", Key, "other"), FromUtf8(Titles[C])) << Key << " was learned";
    }
    // Stored titles override the defaults on the next load.
    Net.Resources.AddRes("TVeskRateGrid", "TVeskRateGrid_GridTitle(2)", "Bid", true);
    Grid.LoadColumnTitles();
    EXPECT_EQ(Grid.Model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Bid");
}

TEST_F(RateGridTest, DoubleClicksRaiseTradeAndChartEventsByCell)
{
    const struct
    {
        int Row;
        int Col;
        // An empty string in this table means the double-click raises no event.
        const char* Event; // empty: nothing
    } Cases[] = {
        { 0, TVeskRateGrid::ColBid, "trade EURUSD 0" },
        { 0, TVeskRateGrid::ColAsk, "trade EURUSD 1" },
        { 0, TVeskRateGrid::ColName, "trade EURUSD 2" },
        { 0, TVeskRateGrid::ColChart, "chart EURUSD" },
        { 1, TVeskRateGrid::ColBid, "" }, // State 0: grey, opens nothing
        { 1, TVeskRateGrid::ColChart, "chart GBPUSD" },
        { 2, TVeskRateGrid::ColAsk, "trade USDJPY 1" }, // close only may still be traded
        { 3, TVeskRateGrid::ColChart, "" }, // USDCNY has no chart
    };
    for (const auto& C : Cases) {
        DoubleClick(C.Row, C.Col);
        std::vector<std::string> Raised;
        // Double-clicks also select their row, so select events are filtered out before comparing.
        for (const std::string& E : Events)
            if (!E.starts_with("select"))
                Raised.push_back(E);
        EXPECT_EQ(Raised, C.Event[0] ? std::vector<std::string>({ C.Event }) : std::vector<std::string>())
            << C.Row << "," << C.Col;
        Events.clear();
    }
}

TEST_F(RateGridTest, ASingleClickOnlySelectsTheRow)
{
    Events.clear();
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, CellCentre(2, TVeskRateGrid::ColBid));
    // The pump delivers any event the click queued before Events is read.
    UWaitPump::Pump(20);
    EXPECT_EQ(Events, std::vector<std::string>({ "select USDJPY" }));
    EXPECT_EQ(Grid.SelectedSymbol, "USDJPY");
}

TEST_F(RateGridTest, TheBlankRowOfAnEmptyGridIsNoDataRow)
{
    TProducts None;
    Grid.SetProducts(&None);
    Events.clear();
    DoubleClick(0, TVeskRateGrid::ColBid);
    DoubleClick(0, TVeskRateGrid::ColChart);
    // A direct CellClick on the empty grid also raises nothing.
    Grid.CellClick(1, TVeskRateGrid::ColAsk);
    EXPECT_TRUE(Events.empty());
}

} // namespace
