// The desk deals as a real one, driven over 127.0.0.1 with records as the terminal sends them: amounts from
// the contract and the account's lot factor, the margin check, products that open nothing, partial closes and
// close-all by the open amount, one server clock, and statements whose summary adds up.

#include "DeskTestClient.h"
#include "TestApp.h"
#include "ToolsUtils.h"
#include "UAccountRules.h"
#include "UCustBillItem.h"
#include "UCustFunds.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UDeskSim.h"
#include "UDeskTrading.h"
#include "USYSParams.h"
#include "UTradeCommands.h"
#include "UTradeResultRec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace DeskTest;

namespace {

// A day in TDateTime units.
constexpr double Second = 1.0 / 86400;

TDeskAccount Account(const std::string& Id, double Balance, int32_t UnitSize)
{
    TDeskAccount A = TDeskTradingConfig::MakeAccount(Id, 0, "pw", "C01", Balance, Id);
    A.UnitSize = UnitSize;
    return A;
}

template <class T> bool ReadRecord(const std::string& Bytes, T& Item)
{
    size_t Used = 0;
    return PropRecord::ReadRecordFromBuf(Item, Bytes.data(), Bytes.size(), Used);
}

template <class TList> bool ReadList(const std::string& Bytes, TList& List)
{
    return List.ReadFromBuf(Bytes.data(), Bytes.size(), true);
}

TTradeResultRec Result(const std::string& Bytes)
{
    TTradeResultRec R {};
    std::memcpy(&R, Bytes.data(), std::min(Bytes.size(), sizeof(R)));
    return R;
}

class DeskDealingTest : public ::testing::Test
{
protected:
    DeskDealingTest()
    {
        TestSupport::TestApp();
        TDeskConfig Config;
        Config.Packed = false;
        Config.QuoteRate = 0;
        Config.Products = { { "EURUSD", 5, 1.08500, 2 },
                            { "USDJPY", 3, 151.200, 2 },
                            { "XAUUSD", 2, 2350.00, 30 },
                            { "USDX", 3, 104.500, 5 } };
        Config.Products[1].State = 2; // close only
        Config.Products[2].DAmount = 100;
        Config.Products[2].Unit = 0.1;
        Config.Products[3].State = 0; // a reference product
        Desk = std::make_unique<TDeskSim>(Config);
        std::string Error;
        Started = Desk->Start(Error);
        EXPECT_TRUE(Started) << Error;
        // T1 trades tenths (a lot unit of 10,000), F1 whole lots.
        Dealing.Accounts = { Account("T1", 10000, 10000), Account("F1", 10000, 100000) };
        Dealing.SysParams = { { "ServerTimeZone", "-5" } };
    }
    ~DeskDealingTest() override
    {
        Clients.clear();
        Trading.reset();
        Desk->Stop();
    }

    void Open()
    {
        Trading = std::make_unique<TDeskTrading>(Dealing);
        Trading->Attach(*Desk);
    }

    TClient& SignIn(const std::string& Id)
    {
        Clients.push_back(std::make_unique<TClient>(Desk->Port(TDeskPort::Trade)));
        TClient& C = *Clients.back();
        EXPECT_TRUE(C.Connected);
        TCustomerItem Login;
        Login.CustId = Id;
        Login.password = GetPasswordHash("pw");
        C.Send(1, TradeCmd::Login, RecordBytes(Login));
        EXPECT_TRUE(C.WaitFrames(TradeCmd::LoginOk, 1)) << Id;
        C.Received.clear();
        return C;
    }

    // Posts an order as the new-order dialog fills it (Amount from the terminal's own unit, which the desk
    // does not take) and gives its result; Bill gets the pushed position or order when it was done.
    TTradeResultRec Order(TClient& C, const std::string& Symbol, int32_t Side, int32_t Qty,
                          TCustBillItem* Bill = nullptr, const std::string& Kind = "MO", double Entry = 0)
    {
        C.Received.clear();
        TCustBillItem O;
        O.Symbol = Symbol;
        O.itype = Side;
        O.stype = Kind;
        O.State = Kind == "MO" ? 1 : 2;
        O.Qty = Qty;
        O.Amount = Qty * 100000;
        O.OpenPrice = Entry;
        C.Send(0, TradeCmd::NewBill, RecordBytes(O));
        const uint16_t ResultCmd = Kind == "MO" ? TradeCmd::ResultNew : TradeCmd::ResultPending;
        EXPECT_TRUE(C.WaitFrames(ResultCmd, 1)) << Symbol;
        const TTradeResultRec R = Result(C.Frames(ResultCmd).empty() ? "" : C.Frames(ResultCmd).front());
        if (Bill && R.Status == TTradeResultRec::StatusDone) {
            const uint16_t Push = Kind == "MO" ? TradeCmd::BillsChanged : TradeCmd::PendBillsChanged;
            EXPECT_TRUE(C.WaitFrames(Push, 1));
            EXPECT_TRUE(ReadRecord(C.Frames(Push).front(), *Bill));
        }
        return R;
    }

    // Closes Qty units of a position as the close dialog does; Bill gets the pushed rest, Closed the trade.
    TTradeResultRec Close(TClient& C, const std::string& Ticket, int32_t Qty, TCustBillItem* Bill = nullptr,
                          TCustHistoryItem* Closed = nullptr)
    {
        C.Received.clear();
        TCustBillItem Request;
        Request.stype = "CT";
        Request.RefBillId = Ticket;
        Request.Qty = Qty;
        C.Send(0, TradeCmd::CloseBill, RecordBytes(Request));
        EXPECT_TRUE(C.WaitFrames(TradeCmd::ResultClose, 1)) << Ticket;
        const TTradeResultRec R = Result(C.Frames(TradeCmd::ResultClose).front());
        if (R.Status == TTradeResultRec::StatusDone) {
            EXPECT_TRUE(C.WaitFrames(TradeCmd::HistorysAdded, 1));
            if (Bill) {
                EXPECT_TRUE(ReadRecord(C.Frames(TradeCmd::BillsChanged).front(), *Bill));
            }
            if (Closed) {
                EXPECT_TRUE(ReadRecord(C.Frames(TradeCmd::HistorysAdded).front(), *Closed));
            }
        }
        return R;
    }

    // A query of the signed-in account with its reply's data.
    template <class TQuery> std::string Query(TClient& C, uint16_t Cmd, const TQuery& Q)
    {
        C.Received.clear();
        C.Send(9, Cmd, RecordBytes(Q));
        EXPECT_TRUE(C.WaitFrames(Cmd, 1)) << Cmd;
        return C.Frames(Cmd).empty() ? std::string() : C.Frames(Cmd).front();
    }

    // An account's list of a period, asked as the history and statement windows ask for it.
    template <class TQuery, class TList>
    bool PeriodList(TClient& C, uint16_t Cmd, const std::string& Id, TDateTime Start, TDateTime End, TList& List)
    {
        TQuery Q;
        Q.CustId = Id;
        Q.dtStart = Start;
        Q.dtEnd = End;
        return ReadList(Query(C, Cmd, Q), List);
    }

    bool Summary(TClient& C, const std::string& Id, TDateTime Start, TDateTime End, TCustFundSumms& List)
    {
        return PeriodList<TCustFund_Query>(C, TradeCmd::FundSummary, Id, Start, End, List) && List.GetCount() == 1;
    }

    std::unique_ptr<TDeskSim> Desk;
    bool Started = false;
    TDeskTradingConfig Dealing;
    std::unique_ptr<TDeskTrading> Trading;
    std::vector<std::unique_ptr<TClient>> Clients;
};

TEST_F(DeskDealingTest, EveryAmountIsTheOrderedLotUnitsTimesTheAccountsUnitInTheProduct)
{
    ASSERT_TRUE(Started);
    Open();
    const struct
    {
        const char* Account;
        const char* Symbol;
        int32_t Qty;
        int32_t Amount;
        int32_t UnitSize;
        double Unit;
        double Margin; // the amount at leverage 100 times the mid price (the dollar where it is the base)
    } Cases[] = {
        { "T1", "EURUSD", 5, 50000, 10000, 0.0001, 500 * 1.08501 },
        { "T1", "XAUUSD", 10, 100, 10, 0.1, 2350.15 },
        { "F1", "XAUUSD", 1, 100, 100, 0.1, 2350.15 },
        { "F1", "EURUSD", 1, 100000, 100000, 0.0001, 1000 * 1.08501 },
    };
    for (const auto& Case : Cases) {
        TClient& C = SignIn(Case.Account);
        TCustBillItem Bill;
        const TTradeResultRec R = Order(C, Case.Symbol, 1, Case.Qty, &Bill);
        ASSERT_EQ(R.Status, TTradeResultRec::StatusDone) << Case.Account << " " << Case.Symbol << " " << R.ErrorCode;
        EXPECT_EQ(Bill.Qty, Case.Qty) << Case.Symbol;
        EXPECT_EQ(Bill.Amount, Case.Amount) << Case.Account << " " << Case.Symbol;
        EXPECT_EQ(Bill.UnitSize, Case.UnitSize) << Case.Account << " " << Case.Symbol;
        EXPECT_DOUBLE_EQ(Bill.dUnit, Case.Unit) << Case.Symbol;
        EXPECT_NEAR(Bill.usedMrg, Case.Margin, 1e-6) << Case.Account << " " << Case.Symbol;
    }
}

TEST_F(DeskDealingTest, AnOrderWhoseMarginExceedsTheFreeMarginIsRefused)
{
    ASSERT_TRUE(Started);
    Dealing.Accounts = { Account("T1", 1000, 10000) };
    Open();
    TClient& C = SignIn("T1");
    // One lot needs 1,085.01 of 1,000; nine tenths need 976.51; then a tenth more no longer fits.
    EXPECT_EQ(Order(C, "EURUSD", 1, 10).ErrorCode, TDeskTrading::ErrNoMargin);
    EXPECT_EQ(Order(C, "EURUSD", 0, 10, nullptr, "EL", 1.09000).ErrorCode, TDeskTrading::ErrNoMargin);
    EXPECT_EQ(Trading->OpenCount("T1") + Trading->PendingCount("T1"), 0);
    EXPECT_EQ(Order(C, "EURUSD", 1, 9).Status, TTradeResultRec::StatusDone);
    EXPECT_NEAR(Trading->FreeMargin("T1"), 1000 - 976.509 - 90000 * 0.00002, 1e-6);
    const TTradeResultRec Refused = Order(C, "EURUSD", 1, 1);
    EXPECT_EQ(Refused.ErrorCode, TDeskTrading::ErrNoMargin);
    EXPECT_NE(Refused.Status, TTradeResultRec::StatusDone);
    EXPECT_EQ(Trading->OpenCount("T1"), 1);
}

TEST_F(DeskDealingTest, OnlyATradableProductOpensPositionsAndAClosedOnlyOneStillCloses)
{
    ASSERT_TRUE(Started);
    Dealing.Bills = { { "900001", "T1", "USDJPY", 1, "MO", 100000, 0, 151.000 },
                      { "900002", "T1", "USDJPY", 1, "ES", 100000, 0, 151.300 } };
    Open();
    TClient& C = SignIn("T1");
    EXPECT_EQ(Order(C, "USDX", 1, 10).ErrorCode, TDeskTrading::ErrNotTradable) << "a reference product";
    EXPECT_EQ(Order(C, "USDJPY", 1, 10).ErrorCode, TDeskTrading::ErrNotTradable) << "close only";
    EXPECT_EQ(Order(C, "USDJPY", 1, 10, nullptr, "ES", 151.500).ErrorCode, TDeskTrading::ErrNotTradable);
    EXPECT_EQ(Order(C, "EURUSD", 1, 10).Status, TTradeResultRec::StatusDone);

    // The pending order of the close-only product is not filled when the market reaches it.
    ASSERT_TRUE(Desk->MoveQuote("USDJPY", 151.400));
    EXPECT_EQ(Trading->PendingCount("T1"), 1);
    EXPECT_EQ(Close(C, "900001", 10).Status, TTradeResultRec::StatusDone);
    EXPECT_EQ(Trading->FindOpen("900001"), nullptr);
}

TEST_F(DeskDealingTest, APartialCloseLowersTheMarginToThatOfTheRest)
{
    ASSERT_TRUE(Started);
    Open();
    TClient& C = SignIn("T1");
    TCustBillItem Bill;
    ASSERT_EQ(Order(C, "EURUSD", 1, 10, &Bill).Status, TTradeResultRec::StatusDone);
    const double Margin = Bill.usedMrg;
    TCustBillItem Rest;
    TCustHistoryItem Closed;
    ASSERT_EQ(Close(C, Bill.BillId, 3, &Rest, &Closed).Status, TTradeResultRec::StatusDone);
    EXPECT_EQ(Rest.CloseQty, 3);
    EXPECT_EQ(Rest.CloseAmount, 30000);
    EXPECT_NEAR(Rest.usedMrg, Margin * 0.7, 1e-9);
    EXPECT_NEAR(Trading->FindOpen(Bill.BillId)->usedMrg, Margin * 0.7, 1e-9);
    EXPECT_EQ(Closed.QTY, 3);
    EXPECT_EQ(Closed.AMOUNT, 30000);
    ASSERT_EQ(Close(C, Bill.BillId, 7).Status, TTradeResultRec::StatusDone);
    EXPECT_EQ(Trading->OpenCount("T1"), 0);
}

// The history and the statement show the levels a trade was closed with, for a part as for the rest.
TEST_F(DeskDealingTest, AClosedTradeKeepsItsPositionsStopAndLimit)
{
    ASSERT_TRUE(Started);
    Dealing.Bills = { { "900001", "T1", "EURUSD", 1, "MO", 100000, 0, 1.08400, 1.08000, 1.09500 } };
    Open();
    TClient& C = SignIn("T1");
    for (const int32_t Qty : { 3, 7 }) {
        TCustHistoryItem Closed;
        ASSERT_EQ(Close(C, "900001", Qty, nullptr, &Closed).Status, TTradeResultRec::StatusDone) << Qty;
        EXPECT_EQ(Closed.QTY, Qty);
        EXPECT_DOUBLE_EQ(Closed.Stop, 1.08000) << Qty;
        EXPECT_DOUBLE_EQ(Closed.Limit, 1.09500) << Qty;
    }
}

TEST_F(DeskDealingTest, CloseAllClosesEachPositionsOpenAmount)
{
    ASSERT_TRUE(Started);
    Dealing.Bills = { { "900001", "T1", "EURUSD", 0, "MO", 50000, 20000, 1.08700 },
                      { "900002", "T1", "XAUUSD", 1, "MO", 100, 0, 2340.00 },
                      { "900003", "T1", "USDJPY", 1, "MO", 100000, 0, 151.000 },
                      { "900004", "T1", "EURUSD", 1, "EL", 50000, 0, 1.07800 } };
    Open();
    TClient& C = SignIn("T1");
    C.Send(0, TradeCmd::CloseAll, "T1");
    ASSERT_TRUE(C.WaitFrames(TradeCmd::ResultCloseAll, 3));
    for (const std::string& Bytes : C.Frames(TradeCmd::ResultCloseAll))
        EXPECT_EQ(Result(Bytes).Status, TTradeResultRec::StatusDone) << Result(Bytes).ErrorCode;
    EXPECT_EQ(Trading->OpenCount("T1"), 0);
    EXPECT_EQ(Trading->PendingCount("T1"), 1) << "pending orders are no positions";
    std::vector<int32_t> Amounts;
    for (const std::string& Bytes : C.Frames(TradeCmd::HistorysAdded)) {
        TCustHistoryItem Closed;
        ASSERT_TRUE(ReadRecord(Bytes, Closed));
        EXPECT_EQ(Closed.AMOUNT, Closed.QTY * Closed.UNITSIZE) << Closed.OPENBILLID;
        Amounts.push_back(Closed.AMOUNT);
    }
    std::sort(Amounts.begin(), Amounts.end());
    EXPECT_EQ(Amounts, (std::vector<int32_t> { 100, 30000, 100000 }));
}

TEST_F(DeskDealingTest, TradesFundsAndStatementsRunOnTheServersClockSoTheDefaultPeriodHoldsToday)
{
    ASSERT_TRUE(Started);
    // A server zone five hours west of this machine's.
    Dealing.SysParams = { { "ServerTimeZone", std::to_string(GetLocalTimeZone() - 5) } };
    Open();
    TClient& C = SignIn("T1");
    // The terminal's own server clock, from the parameters the desk announces.
    C.Send(2, TradeCmd::SYSParams, "");
    ASSERT_TRUE(C.WaitFrames(TradeCmd::SYSParams, 1));
    TSYSParams Params;
    ASSERT_TRUE(ReadList(C.Frames(TradeCmd::SYSParams).front(), Params));
    TCustBillItem Bill;
    ASSERT_EQ(Order(C, "EURUSD", 1, 10, &Bill).Status, TTradeResultRec::StatusDone);
    EXPECT_NEAR(Bill.dtOpen, Params.ServerNow(), 5 * Second);
    TCustHistoryItem Closed;
    ASSERT_EQ(Close(C, Bill.BillId, 10, nullptr, &Closed).Status, TTradeResultRec::StatusDone);
    EXPECT_NEAR(Closed.CLOSEDT, Params.ServerNow(), 5 * Second);

    // The statement window's default period: from the first of the server's month to the server's now.
    const TDateTime End = Params.ServerNow();
    const TDateTime Start = AccountRules::StatementPeriodStart(End);
    TCustHistorys Trades;
    ASSERT_TRUE(PeriodList<TCustBill_Query>(C, TradeCmd::Historys, "T1", Start, End, Trades));
    ASSERT_EQ(Trades.GetCount(), 1);
    EXPECT_EQ(Trades.GetItem(0)->OPENBILLID, Bill.BillId);
    TCustFunds Moves;
    ASSERT_TRUE(PeriodList<TCustFund_Query>(C, TradeCmd::Funds, "T1", Start, End, Moves));
    ASSERT_EQ(Moves.GetCount(), 1);
    EXPECT_NEAR(Moves.GetItem(0)->DTLOG, Closed.CLOSEDT, Second);
}

TEST_F(DeskDealingTest, ClosesBookTheirProfitAndTheSummaryOfASeededAccountAddsUp)
{
    ASSERT_TRUE(Started);
    Dealing.StatementDay = std::floor(Dealing.ServerNow());
    Open();
    TClient& C = SignIn("T1");
    TCustBillItem Euro, Gold;
    ASSERT_EQ(Order(C, "EURUSD", 1, 10, &Euro).Status, TTradeResultRec::StatusDone);
    ASSERT_EQ(Order(C, "XAUUSD", 0, 5, &Gold).Status, TTradeResultRec::StatusDone);
    ASSERT_TRUE(Desk->MoveQuote("EURUSD", 1.08700));
    ASSERT_TRUE(Desk->MoveQuote("XAUUSD", 2360.00));
    TCustHistoryItem Won, Lost;
    ASSERT_EQ(Close(C, Euro.BillId, 10, nullptr, &Won).Status, TTradeResultRec::StatusDone);
    ASSERT_EQ(Close(C, Gold.BillId, 5, nullptr, &Lost).Status, TTradeResultRec::StatusDone);
    EXPECT_NEAR(Won.MTMPL, 100000 * (1.08700 - 1.08502), 1e-6);
    EXPECT_NEAR(Lost.MTMPL, -50 * (2360.30 - 2350.00), 1e-6);
    const double Balance = Trading->FindAccount("T1")->Balance;
    EXPECT_NEAR(Balance, 10000 + Won.MTMPL + Lost.MTMPL, 1e-6);

    // Each close is a movement of its profit with the balances around it.
    TCustFund_Query Funds;
    Funds.CustId = "T1";
    Funds.stype = "PL";
    TCustFunds Moves;
    ASSERT_TRUE(ReadList(Query(C, TradeCmd::Funds, Funds), Moves));
    const TCustFundItem* Last = Moves.GetCount() > 0 ? Moves.GetItem(Moves.GetCount() - 1) : nullptr;
    ASSERT_NE(Last, nullptr);
    EXPECT_EQ(Last->BILLID, Lost.CLOSEBILLID);
    EXPECT_DOUBLE_EQ(Last->AMOUNT, Lost.MTMPL);
    EXPECT_DOUBLE_EQ(Last->LASTAMOUNT, Balance);
    EXPECT_DOUBLE_EQ(Last->BEFAMOUNT, Balance - Lost.MTMPL);

    // Opening balance and the summary's lines give the closing balance, for every period.
    const TDateTime Now = Trading->ServerNow(), Day = Dealing.StatementDay;
    const struct
    {
        const char* Name;
        TDateTime Start, End;
        bool EndsNow;
    } Periods[] = {
        { "the default period", AccountRules::StatementPeriodStart(Now), Now + Second, true },
        { "six weeks", Day - 42, Day + 1, true },
        { "a past fortnight", Day - 16, Day - 2.25, false },
        { "everything", 0, 0, true },
    };
    for (const auto& P : Periods) {
        TCustFundSumms List;
        ASSERT_TRUE(Summary(C, "T1", P.Start, P.End, List)) << P.Name;
        const TCustFundSummItem& S = *List.GetItem(0);
        const double Lines = S.Amount_DP + S.Amount_WH + S.Amount_PL + S.Amount_PF + S.Amount_CF + S.Amount_FC
            + S.Amount_AD + S.Amount_DV;
        EXPECT_NEAR(S.Balance_Start + Lines, S.Balance_End, 1e-6) << P.Name;
        // A past period ends before the last two days' withdrawal, adjustment and today's closes.
        const double Later = P.EndsNow ? 0 : -1200 + 12 + Won.MTMPL + Lost.MTMPL;
        EXPECT_NEAR(S.Balance_End, Balance - Later, 1e-6) << P.Name;
    }
}

} // namespace
