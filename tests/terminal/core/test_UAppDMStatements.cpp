// The two account statements against the simulated desk: the datasets with the desk's figures in their
// order, the failed-query notice, templates of our format and foreign ones, the exports, and a second
// statement while one waits.

#include "SessionTestSupport.h"
#include "TLogTail.h"
#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UAppDM.h"
#include "UClientTrading.h"
#include "UCustBillItem.h"
#include "UPropertyRecord.h"
#include "UReport.h"
#include "USoftDistribution.h"
#include "UTradeCommands.h"
#include "UWaitPump.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

using namespace SessionTest;

namespace {

const TDateTime Day = EncodeDateTime(2026, 3, 20);

TDeskTradingConfig SeededDealing()
{
    TDeskTradingConfig Config = DealingConfig();
    Config.StatementDay = Day;
    return Config;
}

class StatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDesk.Started);
        DebugRun = false;
        ClientDebug = false;
        TSoftDistribution D;
        D.TradeHostName = "Main";
        D.TradeHost = D.TradeHostB = "127.0.0.1";
        D.TradePort = FDesk.Port();
        D.TickPort = FDesk.Desk->Port(TDeskPort::Quote);
        TMemoryStream S;
        PropRecord::WriteRecord(D, S);
        std::ofstream(Path("Distribution.dst"), std::ios::binary) << S.Bytes() << std::string(8, '\0');
        FDM = std::make_unique<TAppDM>();
        FDM->RequestTimeout = 3000;
        FDM->DataModuleCreate();
        int Line = 0, Group = 0;
        std::string Err;
        ASSERT_TRUE(FDM->Login(PracticeId, PracticePassword, 0, Line, Group, Err)) << Err;
        ASSERT_TRUE(FDM->LoadAccountData(Err, {}, {}, {})) << Err;
        FDM->Report->OnPreview = [this](TReport& R) {
            ++FPreviews;
            Capture(R);
        };
    }
    void TearDown() override
    {
        FDM.reset();
        ClientDebug = false;
    }

    std::string Path(const std::string& Name) const { return JoinPath({ GetAppDir(), Name }); }

    // What the preview saw, copied while the tables still live.
    void Capture(TReport& R)
    {
        if (TMemTable* Customer = R.FindDataSet("DBCustomer"))
            FPassword = Customer->FieldByName("password").AsString();
        FBlocks = R.Blocks();
        FNotices = R.Notices();
        FNames.clear();
        for (const auto& D : R.DataSets())
            FNames.push_back(D.first);
        FVariables = R.Variables();
    }

    const TReportBlock* Block(const char* Caption) const
    {
        for (const TReportBlock& B : FBlocks)
            if (B.Caption == QString::fromUtf8(Caption))
                return &B;
        return nullptr;
    }

    static QStringList Column(const TReportBlock& B, const char* Header)
    {
        const qsizetype C = B.Headers.indexOf(QString::fromUtf8(Header));
        QStringList Out;
        for (const QStringList& Row : B.Rows)
            Out << Row.value(C);
        return Out;
    }

    TTestDesk FDesk { "127.0.0.1", 0, SeededDealing() };
    std::unique_ptr<TAppDM> FDM;
    int FPreviews = 0;
    std::vector<TReportBlock> FBlocks;
    QStringList FNotices;
    std::vector<std::string> FNames;
    std::map<std::string, TDateTime> FVariables;
    std::string FPassword = "not captured";
};

TEST_F(StatementTest, TheTransactionsStatementListsThePeriodsMovementsByTime)
{
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    ASSERT_EQ(FPreviews, 1);
    EXPECT_EQ(FNames, (std::vector<std::string> { "DBCompany", "DBCustomer", "DBFundSummary", "DBFundList" }));
    EXPECT_DOUBLE_EQ(FVariables.at("startdt"), Day - 30);
    EXPECT_DOUBLE_EQ(FVariables.at("enddt"), Day + 1);
    EXPECT_TRUE(FNotices.isEmpty());
    const TReportBlock* Funds = Block("资金明细");
    ASSERT_NE(Funds, nullptr);
    // The desk sends them out of time order; the movement 40 days back is outside the period. The closed
    // trades' profits are movements of their own.
    EXPECT_EQ(Column(*Funds, "类型"), (QStringList { "DP", "CF", "PL", "PL", "PL", "WH", "ZZ" }));
    EXPECT_EQ(Column(*Funds, "金额"),
              (QStringList { "5,000.00", "(8.40)", "(300.00)", "(100.00)", "500.00", "(1,200.00)", "12.00" }));
    EXPECT_EQ(Column(*Funds, "时间").first(), "2026-02-28 12:00:00");
    ASSERT_FALSE(Funds->Totals.isEmpty());
    EXPECT_EQ(Funds->Totals.value(Funds->Headers.indexOf(QString::fromUtf8("金额"))), "3,903.60");
    const TReportBlock* Summary = Block("资金摘要");
    ASSERT_NE(Summary, nullptr);
    ASSERT_EQ(Summary->Rows.size(), 1u);
    // Deposits, withdrawals and adjustments are one figure (a kind the summary has no line of is an
    // adjustment), so the opening balance and the lines give the closing one.
    EXPECT_EQ(Column(*Summary, "出入金及调整"), QStringList { "3,812.00" });
    EXPECT_EQ(Column(*Summary, "盈亏"), QStringList { "100.00" });
    EXPECT_EQ(Column(*Summary, "手续费"), QStringList { "(8.40)" });
    EXPECT_EQ(Column(*Summary, "期初余额"), QStringList { "6,096.40" });
    EXPECT_EQ(Column(*Summary, "期末余额"), QStringList { "10,000.00" });
    const QStringList Footer = FDM->Report->Footer();
    ASSERT_EQ(Footer.size(), 2);
    EXPECT_EQ(Footer[0], "Prepared by: Tarnvale Desk 1 Harbour Row, Tarnvale");
    EXPECT_TRUE(Footer[1].contains("BRANTMOOR"));
    // Bands of the other statement are not shown.
    EXPECT_EQ(Block("平仓交易"), nullptr);
    EXPECT_EQ(Block("挂单"), nullptr);
    EXPECT_TRUE(FDM->Report->DataSets().empty()); // the tables are gone with the statement
}

TEST_F(StatementTest, AnEmptyPeriodGivesAnEmptyButListedMovementBand)
{
    FDM->ShowTradeStatement(Day + 10, Day + 20);
    const TReportBlock* Funds = Block("资金明细");
    ASSERT_NE(Funds, nullptr);
    EXPECT_TRUE(Funds->Rows.empty());
    EXPECT_TRUE(FNotices.isEmpty());
}

TEST_F(StatementTest, TheSingleStatementShowsClosedTradesPositionsAndOrdersInTheirOrder)
{
    std::string Err;
    TCustBillItem Position, Order;
    SetBill(Position, "", PracticeId, 1, 1.0851).Amount = 300000;
    Position.Qty = 3;
    SetBill(Order, "", PracticeId, 2, 1.0700).Amount = 300000;
    Order.Qty = 3;
    ASSERT_TRUE(FDM->ClientTrading->SendNewBill(&Position, Err)) << Err;
    // One order at a time: the next once the first is answered.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return FDM->OpenBills->GetCount() == 1; }, 2000));
    ASSERT_TRUE(FDM->ClientTrading->SendNewBill(&Order, Err)) << Err;
    ASSERT_TRUE(
        UWaitPump::WaitFor([&] { return FDM->OpenBills->GetCount() == 1 && FDM->PendBills->GetCount() == 1; }, 2000));
    FDM->OpenBills->GetItem(0)->CloseAmount = 100000; // one lot of three closed

    FDM->ShowSingleStatement(Day - 30, Day + 1);
    ASSERT_EQ(FPreviews, 1);
    EXPECT_EQ(FNames,
              (std::vector<std::string> { "DBCompany", "DBCustomer", "DBFundSummary", "DBHistoryList", "DBCustBills",
                                          "DBCustPendBills" }));
    const TReportBlock* History = Block("平仓交易");
    ASSERT_NE(History, nullptr);
    // By close time: 9, 5 and 3 days back; the trade 45 days back is outside.
    EXPECT_EQ(Column(*History, "平仓时间"),
              (QStringList { "2026-03-11 12:00:00", "2026-03-15 12:00:00", "2026-03-17 12:00:00" }));
    EXPECT_EQ(Column(*History, "商品"), (QStringList { "GBPUSD", "EURUSD", "EURUSD" }));
    EXPECT_EQ(Column(*History, "买卖"), (QStringList { "买", "卖", "买" }));
    EXPECT_EQ(Column(*History, "手数"), (QStringList { "1.00", "1.00", "2.00" }));
    EXPECT_EQ(Column(*History, "平仓价"), (QStringList { "1.2650", "1.0840", "1.0835" }));
    EXPECT_EQ(Column(*History, "盈亏"), (QStringList { "(300.00)", "(100.00)", "500.00" }));
    EXPECT_EQ(History->Totals, (QStringList { "合计", "", "4.00", "", "", "", "", "", "0.00", "100.00" }));
    const TReportBlock* Bills = Block("持仓单");
    ASSERT_NE(Bills, nullptr);
    EXPECT_EQ(Column(*Bills, "手数"), QStringList { "2.00" });
    EXPECT_EQ(Column(*Bills, "数量"), QStringList { "200000" }) << "the open amount";
    const TReportBlock* Pending = Block("挂单");
    ASSERT_NE(Pending, nullptr);
    EXPECT_EQ(Column(*Pending, "手数"), QStringList { "3.00" });
    // The kind's text as the pending-order grid shows it, and no level where there is none.
    EXPECT_EQ(Column(*Pending, "类型"), QStringList { QString::fromUtf8("买入限价") });
    EXPECT_EQ(Column(*Pending, "挂单价"), QStringList { "1.0700" });
    EXPECT_EQ(Column(*Pending, "止损"), QStringList { "" });
    const TReportBlock* Customer = Block("账户");
    ASSERT_NE(Customer, nullptr);
    EXPECT_EQ(Column(*Customer, "账号"), QStringList { QString::fromStdString(PracticeId) });
    // The account's password digest never reaches a statement.
    EXPECT_EQ(FPassword, "");
}

TEST_F(StatementTest, AFailedQueryIsSaidAboveTheBandsAndLogged)
{
    struct TCase
    {
        uint16_t Cmd;
        bool Single;
        const char* Caption;
    };
    const TCase Cases[] = {
        { TradeCmd::FundSummary, false, "资金摘要" },
        { TradeCmd::Funds, false, "资金明细" },
        { TradeCmd::Historys, true, "平仓交易" },
    };
    for (const TCase& C : Cases) {
        FPreviews = 0;
        const TestSupport::TLogTail Log;
        FDesk.Trading->FailNext(C.Cmd, 1);
        if (C.Single)
            FDM->ShowSingleStatement(Day - 30, Day + 1);
        else
            FDM->ShowTradeStatement(Day - 30, Day + 1);
        ASSERT_EQ(FPreviews, 1) << C.Caption;
        EXPECT_EQ(FNotices, QStringList { QString::fromUtf8("未能载入: ") + QString::fromUtf8(C.Caption) });
        const TReportBlock* Failed = Block(C.Caption);
        ASSERT_NE(Failed, nullptr);
        EXPECT_TRUE(Failed->Rows.empty());
        EXPECT_NE(Block("账户"), nullptr); // the rest of the statement is there
        EXPECT_EQ(Log.Count("the query of"), 1) << C.Caption;
    }
}

// The notice names the band as the statement's own template captions it, not as the template held before.
TEST_F(StatementTest, AFailedQuerysNoticeNamesTheBandOfTheTemplateShown)
{
    std::ofstream(Path("zub_RptCustTrade_cs.dat"), std::ios::binary)
        << "TARNVALE-REPORT 1\nTitle=Mine\nBand=DBFundList|Moves|list|Amount=Sum\n";
    FDesk.Trading->FailNext(TradeCmd::Funds, 1);
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    ASSERT_EQ(FPreviews, 1);
    EXPECT_EQ(FNotices, QStringList { QString::fromUtf8("未能载入: Moves") });
    ASSERT_EQ(FBlocks.size(), 1u);
    EXPECT_EQ(FBlocks[0].Caption, "Moves");
    EXPECT_TRUE(FBlocks[0].Rows.empty());
}

TEST_F(StatementTest, ASecondStatementWhileOneWaitsIsIgnored)
{
    FDesk.Desk->Config().Faults.ReplyDelayMs = 100;
    int Inner = 0;
    FDM->Report->OnPreview = [&](TReport& R) {
        ++FPreviews;
        Capture(R);
    };
    // A tick or a click during the wait starts the second one.
    QTimer::singleShot(20, [&] {
        Inner = FDM->StatementRunning() ? 1 : -1;
        FDM->ShowSingleStatement(Day - 30, Day + 1);
    });
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    EXPECT_EQ(Inner, 1);
    EXPECT_EQ(FPreviews, 1);
    EXPECT_NE(Block("资金明细"), nullptr);
    EXPECT_EQ(Block("平仓交易"), nullptr);
    EXPECT_FALSE(FDM->StatementRunning());
}

TEST_F(StatementTest, ATemplateFileOfOurFormatIsUsedAndKeptAForeignOneIgnored)
{
    std::ofstream(Path("zub_RptCustSingle_cs.dat"), std::ios::binary)
        << "TARNVALE-REPORT 1\nTitle=Mine [startdt]\nBand=DBFundList|Moves|list|Amount=Sum;dtLog=When\n";
    FDM->ShowSingleStatement(Day - 30, Day + 1);
    // The single statement's template lists no band of its datasets.
    EXPECT_TRUE(FBlocks.empty());
    EXPECT_EQ(FDM->Report->Title(), "Mine 2026-02-18");
    // Without a file of its own, the transactions statement uses the template now held.
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    ASSERT_EQ(FBlocks.size(), 1u);
    EXPECT_EQ(FBlocks[0].Caption, "Moves");
    EXPECT_EQ(FBlocks[0].Headers, (QStringList { "Sum", "When" }));
    EXPECT_EQ(FBlocks[0].Rows.size(), 7u) << "four movements and the profits of three closed trades";

    // A file of another report program is logged and left alone; the held template stays.
    std::ofstream(Path("zub_RptCustTrade_cs.dat"), std::ios::binary) << "<?xml version=\"1.0\"?><TfrxReport/>";
    const TestSupport::TLogTail Log;
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    EXPECT_EQ(FPreviews, 3);
    ASSERT_EQ(FBlocks.size(), 1u);
    EXPECT_EQ(FBlocks[0].Caption, "Moves");
    EXPECT_EQ(Log.Count("zub_RptCustTrade_cs.dat ignored"), 1);
}

TEST_F(StatementTest, TheDeveloperKeyOpensTheDesignerWithTheDatasetsAndThePeriod)
{
    ClientDebug = true;
    int Designs = 0;
    FDM->Report->OnDesign = [&](TReport& R) {
        ++Designs;
        Capture(R);
    };
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    EXPECT_EQ(Designs, 1);
    EXPECT_EQ(FPreviews, 0);
    EXPECT_EQ(FNames.size(), 4u);
    EXPECT_EQ(FVariables.size(), 2u);
}

} // namespace
