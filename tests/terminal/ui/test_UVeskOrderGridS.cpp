// The account grids against the desk's records: the open positions with their formats, colours, clicks and
// tick updates, the pending orders' kinds, the closed trades' markers and the account figures.

#include "GridTestSupport.h"

#include "UTextCodec.h"
#include "UVeskAccountInfoGrid.h"
#include "UVeskGridModel.h"
#include "UVeskHistOrderGrid.h"
#include "UVeskOrderGridS.h"
#include "UVeskPendOrderGridS.h"

#include <QSignalSpy>
#include <QTest>

#include <set>

namespace {

using namespace GridTest;

// The expected foreground colours of the margin column: Up for a positive figure, Down for a
// negative one and Normal for zero.
const QColor Up(0xFF, 0x50, 0x50);
const QColor Down(0x00, 0xFF, 0xFF);
const QColor Normal(0xFF, 0xFF, 0xFF);

// GetCellText takes the column first and the row second; this collects one row's display texts
// across all the data columns.
QStringList RowTexts(const TVeskColGrid& Grid, int Row)
{
    QStringList Texts;
    for (int C = 0; C < Grid.DataColCount(); ++C)
        Texts << Grid.GetCellText(C, Row);
    return Texts;
}

// The expected texts include Chinese, so each literal is decoded as UTF-8.
QStringList Utf8List(std::initializer_list<const char*> Texts)
{
    QStringList List;
    for (const char* T : Texts)
        List << QString::fromUtf8(T);
    return List;
}

QColor FontColor(const TVeskColGrid& Grid, int Row, int Col)
{
    // Reads the colour from the model's ForegroundRole, the same role the view paints with.
    return Grid.Model().data(Grid.Model().index(Row, Col), Qt::ForegroundRole).value<QColor>();
}

void DoubleClick(TVeskColGrid& Grid, int Row, int Col)
{
    DoubleClickCell(Grid, Row, Col);
}

class AccountGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Net.SeedAccount();
        Net.SignInAndLoad();
        // XAUUSD is removed from the products that the grids are given.
        Net.DropProduct("XAUUSD");
    }
    TGridSession Net;
};

class OrderGridTest : public AccountGridTest
{
protected:
    void SetUp() override
    {
        AccountGridTest::SetUp();
        // Style, resources and products are set before the bills, so the rows are built with them.
        // The handlers are set first as well, so the selection that SetBills raises is recorded.
        Grid.ApplyStyle();
        Grid.SetResources(&Net.Resources);
        Grid.SetProducts(&Net.Products);
        // Each selection is recorded with its id and kind; the first row gives "select B1 MO".
        Grid.OnBillSelected = [this](QObject*, const std::string& Id, const std::string& Kind) {
            Events.push_back("select " + Id + " " + Kind);
        };
        Grid.OnBillCloseTradeEvent = [this](QObject*, const std::string& Id) { Events.push_back("close " + Id); };
        Grid.OnBillStopLimit = [this](QObject*, const std::string& Id, TTradePendType Type) {
            Events.push_back((Type == TTradePendType::tpStop ? "stop " : "limit ") + Id);
        };
        Grid.SetBills(&Net.OpenBills);
        // A visible grid with a real size lets the double-clicks land on cells.
        Grid.resize(800, 300);
        Grid.show();
    }
    TVeskOrderGridS Grid;
    std::vector<std::string> Events;
};

// Without a language list each grid shows its built-in titles; the grid is as wide as its columns and its
// margin; the first two columns are left-aligned.
TEST(AccountGridColumns, EachGridHasItsTitlesWidthsAndWidth)
{
    // Makes sure the application exists before any widget is built.
    TestSupport::TestApp();
    const struct
    {
        const char* Name;
        std::function<std::unique_ptr<TVeskColGrid>()> Make;
        std::vector<const char*> Titles;
        std::vector<int> Widths;
        int Width;
    } Cases[] = {
        { "open positions",
          [] { return std::make_unique<TVeskOrderGridS>(); },
          { "订单", "时间", "商品", "类型", "数量", "持仓价", "平仓价", "止损", "止盈", "利润", "保证金", "加工费",
            "利息" },
          { 80, 80, 60, 40, 50, 55, 55, 55, 50, 50, 55, 55, 55 },
          740 },
        { "pending orders",
          [] { return std::make_unique<TVeskPendOrderGridS>(); },
          { "订单", "商品", "类型", "数量", "建仓价", "平仓价", "止损", "止盈", "保证金", "利润", "加工费", "利息",
            "时间" },
          { 80, 60, 50, 50, 55, 55, 55, 55, 50, 50, 55, 55, 120 },
          792 },
        { "history",
          [] { return std::make_unique<TVeskHistOrderGrid>(); },
          { "订单", "商品", "类型", "数量", "开仓时间", "建仓价", "止损", "止盈", "平仓时间", "平仓价", "利润",
            "加工费", "利息" },
          { 80, 60, 40, 50, 100, 55, 55, 55, 100, 50, 83, 50, 50 },
          833 },
    };
    // For each grid this checks the 13 titles, widths and alignments, then the total width. Open
    // positions sum to exactly 740; pending orders sum to 790 against 792; history sums to 828
    // against 833.
    for (const auto& C : Cases) {
        const std::unique_ptr<TVeskColGrid> Grid = C.Make();
        ASSERT_EQ(Grid->DataColCount(), 13) << C.Name;
        for (int Col = 0; Col < 13; ++Col) {
            // The unsigned index reads the vectors without sign conversions.
            const size_t I = static_cast<size_t>(Col);
            EXPECT_EQ(Grid->Model().headerData(Col, Qt::Horizontal, Qt::DisplayRole).toString(),
                      QString::fromUtf8(C.Titles[I]))
                << C.Name << " " << Col;
            EXPECT_EQ(Grid->columnWidth(Col), C.Widths[I]) << C.Name << " " << Col;
            EXPECT_EQ(Grid->Model().headerData(Col, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                          & Qt::AlignHorizontal_Mask,
                      Col < 2 ? Qt::AlignLeft : Qt::AlignRight)
                << C.Name << " " << Col;
        }
        EXPECT_EQ(Grid->width(), C.Width) << C.Name;
    }
}

TEST_F(OrderGridTest, EveryPositionIsARowInTheGridsFormats)
{
    // The four positions give four rows. The first is checked whole, the second only in the
    // columns that partial closing affects.
    ASSERT_EQ(Grid.DataRowCount(), 4);
    EXPECT_EQ(RowTexts(Grid, 0),
              Utf8List({ "B1", "2024.03.05 09:30", "欧元美元", "买入", "1.0", "1.08500", "1.08500", "", "1.09500",
                         "0.00", "1,085.00", "1,234.50", "0.00" }));
    // Partly closed: 0.05 of 0.1 lot open; the sell side closes at the ask.
    EXPECT_EQ(RowTexts(Grid, 1).mid(3, 7), Utf8List({ "卖出", "0.05", "1.08600", "1.08502", "1.09000", "", "4.90" }));
    EXPECT_EQ(RowTexts(Grid, 2)[4], "2.0");
    // Row 2 has a zero close price, which is shown blank.
    EXPECT_EQ(RowTexts(Grid, 2)[TVeskOrderGridS::ColClosePrice], "") << "a zero close price is blank";
    EXPECT_EQ(RowTexts(Grid, 3), QStringList(13, QString())) << "a product the account may not trade: a blank row";
    // Only the selection of the first row, raised by SetBills, has been recorded so far.
    EXPECT_EQ(Events, std::vector<std::string>({ "select B1 MO" }));
    for (int C = 0; C < 13; ++C)
        EXPECT_EQ(Grid.Model().headerData(C, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                      & Qt::AlignHorizontal_Mask,
                  C < 2 ? Qt::AlignLeft : Qt::AlignRight)
            << C;
}

TEST_F(OrderGridTest, TheMarginColumnIsColouredBySign)
{
    EXPECT_EQ(FontColor(Grid, 0, TVeskOrderGridS::ColMargin), Up);
    EXPECT_EQ(RowTexts(Grid, 1)[TVeskOrderGridS::ColMargin], "-5.00");
    EXPECT_EQ(FontColor(Grid, 1, TVeskOrderGridS::ColMargin), Down);
    EXPECT_EQ(FontColor(Grid, 2, TVeskOrderGridS::ColMargin), Normal) << "0.00";
    // The profit column is not coloured by sign; row 0's profit reads 0.00 in Normal.
    EXPECT_EQ(FontColor(Grid, 0, TVeskOrderGridS::ColProfit), Normal);
}

// The ticks of a frame are taken as they come and shown once, by the latest prices: each cell whose text
// moved is announced once, the others not at all.
TEST_F(OrderGridTest, TheTicksOfAFrameShowTheirSymbolsLatestCloseProfitAndMarginOnce)
{
    // UpdateTick only stores each tick; nothing reaches the model until ShowTicks.
    Net.OnTick = [this](const TTickRec& Tick) { Grid.UpdateTick(Tick); };
    Net.StartQuotes();
    const QStringList Before[] = { RowTexts(Grid, 0), RowTexts(Grid, 1), RowTexts(Grid, 2) };
    QSignalSpy Changes(&Grid.Model(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(Net.SendTick("EURUSD", 1.08600, 1.08620, 1));
    // The second EURUSD tick supersedes the first, so only its prices must show.
    ASSERT_TRUE(Net.SendTick("EURUSD", 1.08700, 1.08720, 1));
    EXPECT_EQ(Changes.count(), 0) << "nothing is shown before the frame";
    EXPECT_EQ(RowTexts(Grid, 0), Before[0]);
    Grid.ShowTicks();
    // The buy in row 0 closes at the bid (1.08700), and the sell in row 1 closes at the ask
    // (1.08720).
    EXPECT_EQ(RowTexts(Grid, 0)[TVeskOrderGridS::ColClosePrice], "1.08700");
    EXPECT_EQ(RowTexts(Grid, 0)[TVeskOrderGridS::ColProfit], "200.00");
    EXPECT_EQ(RowTexts(Grid, 1)[TVeskOrderGridS::ColClosePrice], "1.08720");
    EXPECT_EQ(RowTexts(Grid, 1)[TVeskOrderGridS::ColProfit], "-6.00");
    // Row 2 is unchanged by the EURUSD ticks.
    EXPECT_EQ(RowTexts(Grid, 2), Before[2]);
    std::set<std::pair<int, int>> Moved, Announced;
    for (int Row = 0; Row < 3; ++Row)
        for (int Col = 0; Col < Grid.DataColCount(); ++Col)
            if (RowTexts(Grid, Row)[Col] != Before[Row][Col])
                Moved.emplace(Row, Col);
    // Each dataChanged must cover a single cell, and no cell may be announced twice. The announced
    // set must then equal the set of cells whose text changed.
    for (const QList<QVariant>& C : Changes) {
        EXPECT_EQ(C[0].toModelIndex(), C[1].toModelIndex()) << "one cell an announcement";
        EXPECT_TRUE(Announced.emplace(C[0].toModelIndex().row(), C[0].toModelIndex().column()).second)
            << "announced twice";
    }
    EXPECT_EQ(Announced, Moved);
    EXPECT_TRUE(Moved.count({ 0, TVeskOrderGridS::ColClosePrice }) && Moved.count({ 1, TVeskOrderGridS::ColProfit }));

    Changes.clear();
    // A second ShowTicks with no new ticks announces nothing.
    Grid.ShowTicks();
    EXPECT_EQ(Changes.count(), 0) << "a frame without ticks";
    // A USDJPY tick touches no row here, so nothing is announced.
    ASSERT_TRUE(Net.SendTick("USDJPY", 151.3, 151.32, 1));
    Grid.ShowTicks();
    EXPECT_EQ(Changes.count(), 0) << "no position of that symbol";
}

TEST_F(OrderGridTest, DoubleClicksAskForCloseStopOrLimit)
{
    const struct
    {
        int Row;
        int Col;
        const char* Event;
    } Cases[] = { { 0, 0, "close B1" },
                  { 0, 4, "close B1" },
                  { 1, TVeskOrderGridS::ColStop, "stop B2" },
                  { 1, TVeskOrderGridS::ColLimit, "limit B2" },
                  { 2, 12, "close B3" } };
    // Selection events are filtered out, because clicking another row also changes the selection.
    for (const auto& C : Cases) {
        Events.clear();
        DoubleClick(Grid, C.Row, C.Col);
        std::vector<std::string> Raised;
        for (const std::string& E : Events)
            if (!E.starts_with("select"))
                Raised.push_back(E);
        EXPECT_EQ(Raised, std::vector<std::string>({ C.Event }));
    }
    // Without a stop/limit handler those columns do nothing, and never close.
    Grid.OnBillStopLimit = nullptr;
    Events.clear();
    DoubleClick(Grid, 0, TVeskOrderGridS::ColStop);
    DoubleClick(Grid, 0, TVeskOrderGridS::ColLimit);
    // With the handler gone, the stop and limit columns raise only the selection of row 0.
    EXPECT_EQ(Events, std::vector<std::string>({ "select B1 MO" })) << "only the row change";
}

TEST_F(OrderGridTest, AnEmptyListLeavesOneBlankRowThatDoesNothing)
{
    TCustBills None(false);
    Events.clear();
    Grid.SetBills(&None);
    // No data rows remain, yet the model keeps one blank row. A double-click on it raises nothing,
    // not even a selection.
    EXPECT_EQ(Grid.DataRowCount(), 0);
    EXPECT_EQ(Grid.Model().rowCount(), 1);
    EXPECT_EQ(RowTexts(Grid, 0), QStringList(13, QString()));
    DoubleClick(Grid, 0, 0);
    EXPECT_TRUE(Events.empty());
}

TEST_F(AccountGridTest, PendingOrdersShowTheirKindAndLeaveTheOpenColumnsEmpty)
{
    // Built without ApplyStyle. Each kind gets its own type text, and the columns that only open
    // positions fill stay empty.
    TVeskPendOrderGridS Grid;
    Grid.SetResources(&Net.Resources);
    Grid.SetProducts(&Net.Products);
    std::vector<std::string> Asked;
    Grid.OnBillPendViewEvent = [&](QObject*, const std::string& Id) { Asked.push_back(Id); };
    Grid.SetBills(&Net.PendBills);
    ASSERT_EQ(Grid.DataRowCount(), 5);
    EXPECT_EQ(
        RowTexts(Grid, 0),
        Utf8List({ "P1", "欧元美元", "卖出止损", "1.0", "1.07000", "", "", "", "", "", "", "", "2024.03.05 09:30" }));
    EXPECT_EQ(RowTexts(Grid, 1).mid(2, 6), Utf8List({ "卖出限价", "1.0", "1.09000", "", "1.09500", "" }));
    EXPECT_EQ(RowTexts(Grid, 2).mid(2, 6), Utf8List({ "买入止损", "0.5", "1.27000", "", "", "1.28000" }));
    EXPECT_EQ(RowTexts(Grid, 3)[2], QString::fromUtf8("买入限价"));
    EXPECT_EQ(RowTexts(Grid, 4)[2], "") << "another kind has no type text";
    Grid.resize(800, 300);
    Grid.show();
    // A double-click on row 2 asks to view that order, P3.
    DoubleClick(Grid, 2, 9);
    EXPECT_EQ(Asked, std::vector<std::string>({ "P3" }));
    // Ticks change nothing in this grid.
    QSignalSpy Changes(&Grid.Model(), &QAbstractItemModel::dataChanged);
    // Even a default tick causes no dataChanged in this grid.
    Grid.UpdateTick(TTickRec {});
    EXPECT_EQ(Changes.count(), 0);
}

TEST_F(AccountGridTest, ClosedTradesCarryTheirProfitMarker)
{
    TVeskHistOrderGrid Grid;
    Grid.SetProducts(&Net.Products);
    Grid.SetHistory(&Net.Historys);
    ASSERT_EQ(Grid.DataRowCount(), 3);
    EXPECT_EQ(RowTexts(Grid, 0),
              Utf8List({ "H1", "欧元美元", "买入", "12.0", "2024.03.05 09:30", "1.08500", "", "", "2024.03.06 16:05",
                         "1.08625", "1,500.00", "12.50", "" }));
    // Unlike a zero close price, a zero profit is shown as 0.00.
    EXPECT_EQ(RowTexts(Grid, 1)[10], "0.00") << "zero profit is shown";
    EXPECT_EQ(RowTexts(Grid, 2)[10], "-7.25");
    // The marker is the pixmap in column 0's DecorationRole. It carries the up marker for a profit
    // of zero or more and the down marker for a negative profit.
    const auto Marker = [&](int Row) {
        return Grid.Model().data(Grid.Model().index(Row, 0), Qt::DecorationRole).value<QPixmap>().toImage();
    };
    EXPECT_EQ(Marker(0), Grid.UpBitmap().toImage());
    EXPECT_EQ(Marker(1), Grid.UpBitmap().toImage()) << "profit 0 carries the up marker";
    EXPECT_EQ(Marker(2), Grid.DownBitmap().toImage());
    EXPECT_NE(Grid.UpBitmap().toImage(), Grid.DownBitmap().toImage());
}

TEST_F(AccountGridTest, TheAccountGridShowsTheFiguresUnderItsMergedTitle)
{
    TVeskAccountInfoGrid Grid;
    Grid.ApplyStyle();
    Grid.SetCustomer(&Net.Customer);
    Grid.SetResources(&Net.Resources);
    Grid.LoadColumnTitles();
    // The title of column 0 spans the grid, and column 1's header is empty.
    EXPECT_EQ(Grid.Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8("基本信息资料"));
    EXPECT_EQ(Grid.Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "");
    ASSERT_EQ(Grid.DataRowCount(), 8);
    QStringList Captions, Values;
    for (int R = 0; R < 8; ++R) {
        Captions << Grid.GetCellText(0, R);
        Values << Grid.GetCellText(1, R);
    }
    EXPECT_EQ(Captions, Utf8List({ "P100", "余额", "净值", "冻结", "盈亏", "已用保证金", "可用保证金", "风险率" }));
    EXPECT_EQ(Values, Utf8List({ "Practice", "10,000.00", "10,000.00", "0.00", "0.00", "0.00", "10,000.00", "0.00%" }));
    // The resource at index 7 reads 风险率, the same text as row 7's caption.
    EXPECT_EQ(Net.Resources.GetRes("TVeskAccountInfoGrid", "TVeskAccountInfoGrid_GridTitle(7)", "x"),
              FromUtf8("风险率"));
    // Captions are bold and values are not.
    EXPECT_TRUE(Grid.Model().data(Grid.Model().index(3, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(Grid.Model().data(Grid.Model().index(3, 1), Qt::FontRole).value<QFont>().bold());

    Net.Customer.Equity = 10250;
    Net.Customer.usedMrg = 500;
    QSignalSpy Changes(&Grid.Model(), &QAbstractItemModel::dataChanged);
    Grid.RefreshValues();
    EXPECT_EQ(Grid.GetCellText(1, 2), "10,250.00");
    // 10,250 of equity over 500 of used margin is 20.5, which shows as 2,050.00%.
    EXPECT_EQ(Grid.GetCellText(1, 7), "2,050.00%");
    // A single announcement spans column 1 only, so the captions are not announced again.
    ASSERT_EQ(Changes.count(), 1);
    EXPECT_EQ(Changes[0][0].toModelIndex().column(), 1);
    EXPECT_EQ(Changes[0][1].toModelIndex().column(), 1);
}

} // namespace
