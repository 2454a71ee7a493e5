// The base of the grids with the fonts this system has: every column as wide as the widest text it shows
// (titles and cells, in their own fonts, the table's width the least), the grid as wide as its columns, and
// the selection shown only where the look asks for it.

#include "GridTestSupport.h"
#include "TPaintedRegion.h"

#include "UVeskAccountInfoGrid.h"
#include "UVeskGridModel.h"
#include "UVeskHistOrderGrid.h"
#include "UVeskOrderGridS.h"
#include "UVeskPendOrderGridS.h"
#include "UVeskRSSNewsGrid.h"
#include "UVeskRateGrid.h"

#include "UFormNewsDetail.h"

#include <QHeaderView>
#include <QImage>
#include <QScreen>

#include <utility>

namespace {

using namespace GridTest;

// The demo desk's five products: 5, 3 and 2 digits, the index on the reference page.
std::vector<TDeskProduct> DeskProducts()
{
    return { Product("EURUSD", 5, 1.08500, 0, 1, "欧元美元", "1.08000"),
             Product("GBPUSD", 5, 1.26500, 1, 1, "英镑美元", "1.30000"),
             Product("USDJPY", 3, 151.200, 2, 2, "美元日元", "140.000"),
             Product("XAUUSD", 2, 2350.00, 3, 1, "黄金", "2000.00"),
             Product("USDX", 3, 104.500, 1000, 1, "美元指数", "110.000") };
}

TTickRec Tick(const char* Symbol, double Bid, double Ask)
{
    return MakeTick(Symbol, Bid, Ask, -1);
}

// Shown at the width it asks for and painted: the columns in which a text had to be cut.
std::vector<int> CutAfterPaint(TVeskColGrid& Grid)
{
    Grid.resize(Grid.sizeHint().width(), 400);
    Grid.show();
    Grid.viewport()->grab();
    Grid.horizontalHeader()->viewport()->grab();
    return Grid.CutColumns();
}

int SumOfColumns(const TVeskColGrid& Grid)
{
    int Sum = 0;
    for (int C = 0; C < Grid.DataColCount(); ++C)
        Sum += Grid.columnWidth(C);
    return Sum;
}

class GridWidths : public ::testing::Test
{
protected:
    GridWidths()
        : Net(DeskProducts())
    {
    }
    void SetUp() override
    {
        Net.SeedAccount();
        Net.SignInAndLoad();
    }
    // A grid set up as the main window sets its grids up: the dark look, the texts and the products it shows.
    template <class TGrid> std::unique_ptr<TGrid> Styled(std::unique_ptr<TGrid> Grid = std::make_unique<TGrid>())
    {
        Grid->ApplyStyle();
        Grid->SetResources(&Net.Resources);
        Grid->SetProducts(&Net.Products);
        return Grid;
    }
    // Every product's prices, as the quote feed gives them, into a quotes grid.
    void Quote(TVeskRateGrid& Grid)
    {
        const TTickRec Ticks[]
            = { Tick("EURUSD", 1.08512, 1.08514), Tick("GBPUSD", 1.26503, 1.26506), Tick("USDJPY", 151.213, 151.215),
                Tick("XAUUSD", 2350.37, 2350.67), Tick("USDX", 104.512, 104.517) };
        for (const TTickRec& T : Ticks) {
            double Ref3 = 0, Ref4 = 0;
            Net.RefPrices(T.SymbolText(), Ref3, Ref4);
            Grid.UpdateTick(T, Ref3, Ref4);
        }
        Grid.ShowTicks();
    }
    TGridSession Net;
};

TEST_F(GridWidths, NoTextOfAnyGridIsCutWithTheFallbackFont)
{
    const struct
    {
        const char* Name;
        std::function<std::unique_ptr<TVeskColGrid>()> Make;
        int Extra;
    } Cases[] = {
        { "quotes",
          [this] {
              auto G = Styled<TVeskRateGrid>();
              Quote(*G);
              return G;
          },
          2 },
        { "reference quotes",
          [this] {
              auto G = std::make_unique<TVeskRateGrid>();
              G->SetPage(1);
              G = Styled(std::move(G));
              Quote(*G);
              return G;
          },
          2 },
        { "open positions",
          [this] {
              auto G = Styled<TVeskOrderGridS>();
              G->SetBills(&Net.OpenBills);
              return G;
          },
          0 },
        { "pending orders",
          [this] {
              auto G = Styled<TVeskPendOrderGridS>();
              G->SetBills(&Net.PendBills);
              return G;
          },
          2 },
        { "history",
          [this] {
              auto G = Styled<TVeskHistOrderGrid>();
              G->SetHistory(&Net.Historys);
              return G;
          },
          5 },
        { "news",
          [] {
              auto G = std::make_unique<TVeskRSSNewsGrid>();
              G->ApplyStyle();
              G->FillFromFeed(
                  { { QStringLiteral("March 5, 2014 09:30:00"),
                      QString::fromUtf8("美元指数在非农就业数据公布后走高，黄金价格回落至两周低点附近"), QString() } });
              return G;
          },
          2 },
        { "account",
          [this] {
              auto G = std::make_unique<TVeskAccountInfoGrid>();
              G->ApplyStyle();
              G->SetCustomer(&Net.Customer);
              G->SetResources(&Net.Resources);
              G->LoadColumnTitles();
              return G;
          },
          2 },
    };
    for (const auto& C : Cases) {
        const std::unique_ptr<TVeskColGrid> Grid = C.Make();
        ASSERT_GT(Grid->DataRowCount(), 0) << C.Name;
        EXPECT_EQ(CutAfterPaint(*Grid), std::vector<int>()) << C.Name;
        EXPECT_EQ(Grid->GridWidth(), SumOfColumns(*Grid) + C.Extra) << C.Name;
    }
}

// The table's widths stay the least; a wider price widens its column when it arrives, and the grid with it.
TEST_F(GridWidths, AWiderTextWidensItsColumnAndTheGrid)
{
    const auto Quotes = Styled<TVeskRateGrid>();
    TVeskRateGrid& Grid = *Quotes;
    const int Widths[] = { 16, 90, 50, 50, 40, 25 };
    for (int C = 0; C < 6; ++C)
        EXPECT_GE(Grid.columnWidth(C), Widths[C]) << C;
    EXPECT_EQ(Grid.columnWidth(TVeskRateGrid::ColArrow), 16);
    EXPECT_EQ(Grid.columnWidth(TVeskRateGrid::ColChart), 25);
    Quote(Grid);
    const int Bid = Grid.columnWidth(TVeskRateGrid::ColBid), Width = Grid.GridWidth();
    Grid.UpdateTick(Tick("XAUUSD", 123456.78, 123457.08), 0, 2000);
    Grid.ShowTicks();
    EXPECT_GT(Grid.columnWidth(TVeskRateGrid::ColBid), Bid);
    EXPECT_GT(Grid.GridWidth(), Width);
    EXPECT_EQ(Grid.GridWidth(), SumOfColumns(Grid) + 2);
    EXPECT_EQ(CutAfterPaint(Grid), std::vector<int>());
}

// A column follows the texts it shows now: a narrower price where the widest stood narrows it back. A quote
// wider than any true price (15 significant digits) widens it no further and is cut, so the grid, which cannot
// scroll sideways, keeps to its window.
TEST_F(GridWidths, AColumnNarrowsBackAndAQuoteBeyondAnyTruePriceIsCut)
{
    const auto Quotes = Styled<TVeskRateGrid>();
    TVeskRateGrid& Grid = *Quotes;
    Quote(Grid);
    const int Bid = Grid.columnWidth(TVeskRateGrid::ColBid), Width = Grid.GridWidth();
    const auto Show = [&](double Price) {
        Grid.UpdateTick(Tick("XAUUSD", Price, Price), 0, 2000);
        Grid.ShowTicks();
        return Grid.columnWidth(TVeskRateGrid::ColBid);
    };
    EXPECT_GT(Show(123456.78), Bid);
    EXPECT_EQ(Show(2351.00), Bid);
    EXPECT_EQ(Grid.GridWidth(), Width);

    const int TruePrice = Show(1234567890123.45);
    EXPECT_EQ(CutAfterPaint(Grid), std::vector<int>()) << "a true price shows whole";
    const int Huge = Show(1e15);
    EXPECT_GE(Huge, TruePrice);
    EXPECT_EQ(Show(1e308), Huge);
    EXPECT_EQ(Grid.GridWidth(), SumOfColumns(Grid) + 2);
    using C = TVeskRateGrid;
    EXPECT_EQ(CutAfterPaint(Grid), std::vector<int>({ C::ColBid, C::ColAsk, C::ColChange }));
    EXPECT_EQ(Show(2351.00), Bid);
    EXPECT_EQ(Grid.GridWidth(), Width);
}

// The rows that held the widest quote go with a reload of fewer rows: the columns are as wide as a grid that
// only ever showed the rows left, and with the rows back as before the wide quote came.
TEST_F(GridWidths, AColumnNarrowsBackWhenTheRowOfItsWidestTextGoes)
{
    const auto Widths = [](const TVeskColGrid& G) {
        std::vector<int> W;
        for (int C = 0; C < G.DataColCount(); ++C)
            W.push_back(G.columnWidth(C));
        return W;
    };
    auto Reference = std::make_unique<TVeskRateGrid>();
    Reference->SetPage(1);
    Reference = Styled(std::move(Reference));
    Quote(*Reference);

    const auto Quotes = Styled<TVeskRateGrid>();
    TVeskRateGrid& Grid = *Quotes;
    Quote(Grid);
    const std::vector<int> Before = Widths(Grid);
    Grid.UpdateTick(Tick("XAUUSD", 1234567890.12, 1234567890.42), 0, 2000);
    Grid.ShowTicks();
    ASSERT_GT(Grid.columnWidth(TVeskRateGrid::ColBid), Before[TVeskRateGrid::ColBid]);

    Grid.SetPage(1);
    Grid.ReloadProducts();
    Quote(Grid);
    ASSERT_EQ(Grid.DataRowCount(), Reference->DataRowCount());
    EXPECT_EQ(Widths(Grid), Widths(*Reference));
    EXPECT_EQ(Grid.GridWidth(), Reference->GridWidth());

    Grid.SetPage(0);
    Grid.ReloadProducts();
    Quote(Grid);
    EXPECT_EQ(Widths(Grid), Before);
}

using TestSupport::TPaintedRegion;

// Each tick repaints only the cells of its row that it changed, nothing of the grid around them, and the screen
// then shows what a whole repaint of the grid shows.
TEST_F(GridWidths, ATickRepaintsOnlyItsCellsAndTheScreenShowsAWholeRepaint)
{
    const auto Quotes = Styled<TVeskRateGrid>();
    TVeskRateGrid& Grid = *Quotes;
    Quote(Grid);
    Grid.resize(Grid.sizeHint().width(), 300);
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    QCoreApplication::processEvents();
    TPaintedRegion Painted, Around;
    Grid.viewport()->installEventFilter(&Painted);
    Grid.installEventFilter(&Around);
    const auto Cells = [&](int Row, int First, int Last) {
        return Grid.visualRect(Grid.Model().index(Row, First)) | Grid.visualRect(Grid.Model().index(Row, Last));
    };
    using C = TVeskRateGrid;
    const struct
    {
        const char* Name;
        TTickRec Tick;
        int Row, LastCol;
    } Ticks[] = {
        { "bid and ask", Tick("GBPUSD", 1.26504, 1.26507), 1, C::ColAsk },
        { "the change too", Tick("GBPUSD", 1.27000, 1.27003), 1, C::ColChange },
        { "another row", Tick("USDJPY", 151.214, 151.216), 2, C::ColChange },
    };
    for (const auto& T : Ticks) {
        double Ref3 = 0, Ref4 = 0;
        Net.RefPrices(T.Tick.SymbolText(), Ref3, Ref4);
        Grid.UpdateTick(T.Tick, Ref3, Ref4);
        Painted.Take();
        Around.Take();
        Grid.ShowTicks();
        QCoreApplication::processEvents();
        const QRegion Region = Painted.Take();
        EXPECT_EQ(Around.Take(), QRegion()) << T.Name;
        EXPECT_TRUE(Region.contains(Cells(T.Row, C::ColBid, C::ColAsk))) << T.Name;
        EXPECT_EQ(Region.subtracted(Cells(T.Row, C::ColArrow, T.LastCol)), QRegion()) << T.Name;
        const QImage Shown = Grid.screen()->grabWindow(Grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage Whole = Grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(Shown, Whole) << T.Name;
    }
}

// Below its last row and right of its last column the grid shows its own colour, not the window's under it.
TEST_F(GridWidths, TheRoomBesideTheCellsShowsTheGridsColour)
{
    QWidget Window;
    QPalette Light = Window.palette();
    Light.setColor(QPalette::Window, Qt::white);
    Window.setPalette(Light);
    Window.setAutoFillBackground(true);
    const auto Quotes = Styled<TVeskRateGrid>();
    TVeskRateGrid& Grid = *Quotes;
    Grid.setParent(&Window);
    Quote(Grid);
    Grid.setGeometry(10, 10, Grid.sizeHint().width() + 60, 400);
    Window.resize(Grid.width() + 20, 420);
    // The window is painted white first: what the grid leaves unpainted shows as white.
    Grid.hide();
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    QCoreApplication::processEvents();
    Grid.show();
    QCoreApplication::processEvents();
    // What the screen shows, the viewport's part of it.
    const QImage Shot = Window.screen()
                            ->grabWindow(Window.winId())
                            .toImage()
                            .copy(QRect(Grid.viewport()->mapTo(&Window, QPoint(0, 0)), Grid.viewport()->size()));
    const QRect Last = Grid.visualRect(Grid.Model().index(Grid.DataRowCount() - 1, Grid.DataColCount() - 1));
    ASSERT_LT(Last.bottom() + 10, Shot.height());
    ASSERT_LT(Last.right() + 10, Shot.width());
    for (const QPoint At :
         { QPoint(2, Last.bottom() + 5), QPoint(Last.right() + 5, 2), QPoint(Shot.width() - 3, Shot.height() - 3) })
        EXPECT_EQ(Shot.pixelColor(At), ColorFromBGR(Grid.Look.ColumnColor)) << At.x() << "," << At.y();
    Grid.setParent(nullptr);
}

} // namespace

namespace {

// The dark look shows no selection but in the pending-order grid: a selected row keeps its band colour.
TEST_F(GridWidths, OnlyThePendingOrderGridShowsItsSelection)
{
    const auto Open = Styled<TVeskOrderGridS>();
    Open->SetBills(&Net.OpenBills);
    const auto Pending = Styled<TVeskPendOrderGridS>();
    Pending->SetBills(&Net.PendBills);
    const QColor Selection(0x35, 0x35, 0x35);
    const struct
    {
        const char* Name;
        TVeskColGrid* Grid;
        bool Shown;
    } Cases[] = { { "open positions", Open.get(), false }, { "pending orders", Pending.get(), true } };
    for (const auto& C : Cases) {
        C.Grid->resize(900, 300);
        C.Grid->show();
        C.Grid->setFocus();
        C.Grid->selectRow(1);
        const QImage Shot = C.Grid->viewport()->grab().toImage();
        const QRect Cell = C.Grid->visualRect(C.Grid->Model().index(1, 0));
        const QColor Band = C.Grid->CellBrushColor(1, 0);
        ASSERT_NE(Band, Selection);
        // A pixel of the cell beside its text: the brush it was painted with.
        EXPECT_EQ(Shot.pixelColor(Cell.right() - 2, Cell.top() + 2), C.Shown ? Selection : Band) << C.Name;
    }
}

} // namespace
