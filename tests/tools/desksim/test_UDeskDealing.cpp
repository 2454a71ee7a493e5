// The desk deals as a real one, driven over 127.0.0.1 with records as the terminal sends them: amounts from
// the contract and the account's lot factor, the margin checks of placing and of a fill, prices within the
// ceiling, products that open nothing, partial closes and close-all by the open amount, one server clock, and
// balances and statements in exact cents whose summary adds up. Driven by ticks, it
// deals on its own: stop-loss and take-profit, pending fills at the market within the free margin, the forced
// sell, each close reaching the terminal as a close does and told by a message; its log holds every request.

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
#include "UMails.h"
#include "USYSParams.h"
#include "UTextCodec.h"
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
        // Named as the shipped desk names them; the yen has no name and is shown by its symbol.
        Config.Products[0].Name = "欧元美元";
        Config.Products[2].Name = "黄金";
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

    // A fresh dealing with Bills on the desk's starting quotes, Id signed in.
    TClient& Restart(std::vector<TDeskSeedBill> Bills, const std::string& Id = "F1")
    {
        Clients.clear();
        Trading.reset();
        Desk->MoveQuote("EURUSD", 1.08500);
        Desk->MoveQuote("USDJPY", 151.200);
        Desk->MoveQuote("XAUUSD", 2350.00);
        Dealing.Bills = std::move(Bills);
        Open();
        return SignIn(Id);
    }

    // The product as the terminal's grids name it (UTF-8).
    static std::string GridName(const std::string& Symbol)
    {
        return Symbol == "EURUSD" ? "欧元美元" : Symbol == "XAUUSD" ? "黄金" : Symbol;
    }

    // A message of the desk on a bill names its product as the grids do, not by a symbol they do not show.
    static void ExpectNamed(const TMailItem& Mail, const std::string& Symbol)
    {
        const QString Content = ToQString(Mail.content);
        EXPECT_TRUE(Content.contains(QString::fromUtf8(GridName(Symbol)))) << Printable(Mail.content);
        if (GridName(Symbol) != Symbol) {
            EXPECT_FALSE(Content.contains(QString::fromStdString(Symbol))) << Printable(Mail.content);
        }
    }

    // Moves the market to Bid: with the product's spread when Ask is 0, else a tick of that bid and ask as the
    // control line places it (more decimals than the product has, or no number at all).
    void MoveTo(const std::string& Symbol, double Bid, double Ask)
    {
        if (Ask == 0) {
            ASSERT_TRUE(Desk->MoveQuote(Symbol, Bid));
            return;
        }
        TTickRec Tick {};
        std::memcpy(Tick.Symbol, Symbol.data(), std::min(Symbol.size(), sizeof(Tick.Symbol)));
        Tick.Bid = Bid;
        Tick.High = Bid;
        Tick.Low = Bid;
        Tick.Ask = Ask;
        Desk->MoveQuote(Tick);
    }

    // The first pushed record of Cmd that Match accepts.
    template <class T, class TMatch> static bool Pushed(const TClient& C, uint16_t Cmd, T& Item, TMatch Match)
    {
        for (const std::string& Bytes : C.Frames(Cmd))
            if (ReadRecord(Bytes, Item) && Match(Item))
                return true;
        return false;
    }

    // What the terminal reads of a close the desk made on its own: the position gone (state closed), the closed
    // trade at Price with its profit, and a message naming the ticket with Subject (UTF-8). No trade result goes
    // out: no dialog asked for it.
    void ExpectDeskClose(const TClient& C, const std::string& Ticket, double Price, double Profit,
                         const std::string& Subject)
    {
        SCOPED_TRACE(Ticket + " " + Subject);
        EXPECT_EQ(Trading->FindOpen(Ticket), nullptr);
        TCustBillItem Bill;
        EXPECT_TRUE(Pushed(C, TradeCmd::BillsChanged, Bill,
                           [&](const TCustBillItem& B) { return B.BillId == Ticket && B.State == 3; }));
        TCustHistoryItem Closed;
        ASSERT_TRUE(Pushed(C, TradeCmd::HistorysAdded, Closed,
                           [&](const TCustHistoryItem& H) { return H.OPENBILLID == Ticket; }));
        EXPECT_NEAR(Closed.CLOSEPRICE, Price, 1e-9);
        EXPECT_NEAR(Closed.MTMPL, Profit, 1e-6);
        TMailItem Mail;
        ASSERT_TRUE(Pushed(C, TradeCmd::Mails, Mail,
                           [&](const TMailItem& M) { return M.subject == FromUtf8(Subject + " #" + Ticket); }));
        EXPECT_TRUE(ToQString(Mail.content).contains(QString::fromStdString(Ticket))) << Printable(Mail.content);
        EXPECT_EQ(ToQString(Mail.content).split("\r\n").size(), 3) << "the bill, what the desk did, the profit";
        ExpectNamed(Mail, Closed.SYMBOL);
        for (const uint16_t Result :
             { TradeCmd::ResultNew, TradeCmd::ResultClose, TradeCmd::ResultPending, TradeCmd::ResultCloseAll })
            EXPECT_TRUE(C.Frames(Result).empty()) << Result;
    }

    // After the desk's own closes of Profits: the balance the last account push carries, the history, and a
    // statement from the first balance whose lines add up to it.
    void ExpectBooked(TClient& C, double FirstBalance, const std::vector<std::pair<std::string, double>>& Profits,
                      const std::string& Id = "F1")
    {
        double Booked = 0;
        for (const auto& [Ticket, Profit] : Profits)
            Booked += Profit;
        const double Balance = Trading->FindAccount(Id)->Balance;
        EXPECT_NEAR(Balance, FirstBalance + Booked, 1e-6);
        if (!Profits.empty()) {
            ASSERT_FALSE(C.Frames(TradeCmd::Customer).empty());
            TCustomerItem Pushed;
            ASSERT_TRUE(ReadRecord(C.Frames(TradeCmd::Customer).back(), Pushed));
            EXPECT_NEAR(Pushed.Balance, Balance, 1e-6);
        }
        TCustHistorys Trades;
        ASSERT_TRUE(PeriodList<TCustBill_Query>(C, TradeCmd::Historys, Id, 0, 0, Trades));
        for (const auto& [Ticket, Profit] : Profits) {
            bool Found = false;
            for (int I = 0; I < Trades.GetCount(); ++I)
                Found |= Trades.GetItem(I)->OPENBILLID == Ticket;
            EXPECT_TRUE(Found) << Ticket;
        }
        TCustFundSumms List;
        ASSERT_TRUE(Summary(C, Id, 0, 0, List));
        const TCustFundSummItem& S = *List.GetItem(0);
        EXPECT_NEAR(S.Balance_Start, FirstBalance, 1e-6);
        EXPECT_NEAR(S.Amount_PL, Booked, 1e-6);
        EXPECT_NEAR(S.Balance_Start + S.Amount_PL, S.Balance_End, 1e-6);
        EXPECT_NEAR(S.Balance_End, Balance, 1e-6);
    }

    static std::string Printable(const std::string& Text) { return ToQString(Text).toStdString(); }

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

// An entry or level that is no price within the order checks' ceiling is refused, in an order as in a change, and
// nothing is placed or changed (0 is no level).
TEST_F(DeskDealingTest, AnOrderOrChangeWithAPriceBeyondTheCeilingIsRefused)
{
    ASSERT_TRUE(Started);
    Dealing.Bills = { { "900001", "F1", "EURUSD", 1, "MO", 100000, 0, 1.08400 } };
    Open();
    TClient& C = SignIn("F1");
    const struct
    {
        const char* Kind;
        double Entry, Stop, Limit;
    } Cases[] = {
        { "EL", 1000000.01, 0, 0 },   { "ES", 1e304, 0, 0 }, { "EL", std::nan(""), 0, 0 },
        { "MO", 0, std::nan(""), 0 }, { "MO", 0, 0, 1e12 },  { "EL", 1.08000, -1.07, 0 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Kind) + " " + std::to_string(Case.Entry) + " " + std::to_string(Case.Stop) + " "
                     + std::to_string(Case.Limit));
        C.Received.clear();
        TCustBillItem O;
        O.Symbol = "EURUSD";
        O.itype = 1;
        O.stype = Case.Kind;
        O.State = Case.Kind == std::string("MO") ? 1 : 2;
        O.Qty = 1;
        O.OpenPrice = Case.Entry;
        O.Stop = Case.Stop;
        O.Limit = Case.Limit;
        C.Send(0, TradeCmd::NewBill, RecordBytes(O));
        const uint16_t ResultCmd = O.State == 1 ? TradeCmd::ResultNew : TradeCmd::ResultPending;
        ASSERT_TRUE(C.WaitFrames(ResultCmd, 1));
        EXPECT_EQ(Result(C.Frames(ResultCmd).front()).ErrorCode, 30009);
    }
    EXPECT_EQ(Trading->OpenCount("F1") + Trading->PendingCount("F1"), 1);
    for (const double Stop : { std::nan(""), 1e7 }) {
        C.Received.clear();
        TCustBillItem Change;
        Change.BillId = "900001";
        Change.Stop = Stop;
        C.Send(5, TradeCmd::ModifyBill, RecordBytes(Change));
        ASSERT_TRUE(C.WaitFrames(TradeCmd::Ok, 1)) << Stop;
        EXPECT_EQ(Result(C.Frames(TradeCmd::Ok).front()).ErrorCode, 30009) << Stop;
        EXPECT_EQ(Trading->FindOpen("900001")->Stop, 0) << Stop;
    }
}

// The free margin after the fill counts the new position at the quote: 9.20 lots need 9,982.09 of 10,000 but lose
// 18.40 of spread at once (-0.49 left), 9.19 lots leave 10.38.
TEST_F(DeskDealingTest, AMarketOrderWhoseSpreadLeavesTheFreeMarginNegativeIsRefused)
{
    ASSERT_TRUE(Started);
    Dealing.Accounts = { Account("H1", 10000, 1000) };
    Open();
    TClient& C = SignIn("H1");
    const struct
    {
        int32_t Side;
        int32_t Qty;
        bool Done;
    } Cases[] = {
        { 1, 920, false },
        { 0, 920, false },
        { 1, 919, true },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Side) + " " + std::to_string(Case.Qty));
        const TTradeResultRec R = Order(C, "EURUSD", Case.Side, Case.Qty);
        EXPECT_EQ(R.Status == TTradeResultRec::StatusDone, Case.Done);
        EXPECT_EQ(R.ErrorCode, Case.Done ? 0 : TDeskTrading::ErrNoMargin);
    }
    EXPECT_EQ(Trading->OpenCount("H1"), 1);
    EXPECT_NEAR(Trading->FreeMargin("H1"), 10000 - 9190 * 1.08501 - 18.38, 1e-6);
    EXPECT_GE(Trading->FreeMargin("H1"), 0);
}

// A pending order is placed by its margin at its entry (the quote with its side there), which the free margin must
// hold; its spread is lost only at the fill, whose own rule applies then. On 10,000 without pending margin: 9.20
// lots bought at a limit of 1.08400 need 9,972.71 and are placed, 9.30 (10,081.11) are not; a sell limit of 9.20
// at 1.09000 needs 10,028.09, a sell stop at 1.08000 9,936.09. The buy's fill at its entry also loses 18.40 of
// spread: once the balance is 9,990, the free margin no longer covers it, and it is cancelled with the margin
// error's text.
TEST_F(DeskDealingTest, APendingOrderIsPlacedByItsMarginAtItsEntryAndFilledByTheFillsRule)
{
    ASSERT_TRUE(Started);
    Dealing.Accounts = { Account("H1", 10000, 1000) };
    Dealing.SysParams = { { "ServerTimeZone", "-5" }, { "PendBillUseMrg", "0" } };
    Open();
    TClient& C = SignIn("H1");
    const struct
    {
        int32_t Side;
        const char* Kind;
        int32_t Qty;
        double Entry;
        double Margin; // 0: refused
    } Cases[] = {
        { 1, "EL", 920, 1.08400, 9200 * 1.08399 },
        { 1, "EL", 930, 1.08400, 0 },
        { 0, "EL", 920, 1.09000, 0 },
        { 0, "ES", 920, 1.08000, 9200 * 1.08001 },
    };
    std::string Limit;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Kind) + " " + std::to_string(Case.Qty) + " at " + std::to_string(Case.Entry));
        TCustBillItem Bill;
        const TTradeResultRec R = Order(C, "EURUSD", Case.Side, Case.Qty, &Bill, Case.Kind, Case.Entry);
        EXPECT_EQ(R.ErrorCode, Case.Margin == 0 ? TDeskTrading::ErrNoMargin : 0);
        if (Case.Margin != 0) {
            EXPECT_NEAR(Bill.usedMrg, Case.Margin, 1e-6);
            if (Limit.empty())
                Limit = Bill.BillId;
        }
    }
    EXPECT_EQ(Trading->PendingCount("H1"), 2);
    ASSERT_TRUE(Trading->SetBalance("H1", 9990));
    C.Received.clear();
    ASSERT_TRUE(Desk->MoveQuote("EURUSD", 1.08398));
    ASSERT_TRUE(C.WaitFrames(TradeCmd::Mails, 1));
    EXPECT_EQ(Trading->FindPending(Limit), nullptr);
    EXPECT_EQ(Trading->FindOpen(Limit), nullptr);
    EXPECT_EQ(Trading->PendingCount("H1"), 1) << "the sell stop waits";
    TMailItem Mail;
    ASSERT_TRUE(ReadRecord(C.Frames(TradeCmd::Mails).front(), Mail));
    EXPECT_EQ(Mail.subject, FromUtf8("挂单取消 #" + Limit));
    EXPECT_TRUE(ToQString(Mail.content).endsWith(QString::fromUtf8("交易保证金不足，交易失败.")))
        << Printable(Mail.content);
    EXPECT_TRUE(ToQString(Mail.content).contains("-1.11")) << Printable(Mail.content);
    EXPECT_EQ(Trading->OpenCount("H1"), 0);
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

// A balance set on the desk (its control line's "account ID balance=N") is the one typed, in cents, whatever the
// one before; the difference is booked as an adjustment, so the statement shows it and its opening balance stays
// the one before; setting the same balance books nothing. One whose cents, or the adjustment's, would no longer be
// exact is refused and changes nothing.
TEST_F(DeskDealingTest, ABalanceSetOnTheDeskIsBookedAsAnAdjustmentTheStatementShows)
{
    ASSERT_TRUE(Started);
    Open();
    TClient& C = SignIn("T1");
    const struct
    {
        double Set;
        double Booked; // the movement, 0 for none
        double Balance;
        const char* Refused = "";
    } Steps[] = {
        { 12345.678, 2345.68, 12345.68 },
        { 12345.68, 0, 12345.68 },
        { 9000, -3345.68, 9000 },
        { 10606, 1606, 10606 },
        { 4640.125, -5965.87, 4640.13 },
        { 0, -4640.13, 0 },
        { 4640.125, 4640.13, 4640.13 },
        { 1e13, 0, 4640.13, "balance not below 10000000000000 in size" },
        { -1e308, 0, 4640.13, "balance not below 10000000000000 in size" },
        { std::nan(""), 0, 4640.13, "balance not below 10000000000000 in size" },
        { 9999999999999.99, 9999999995359.86, 9999999999999.99 },
        { -1, 0, 9999999999999.99, "an adjustment of 10000000000000 or more in size" },
        { 0.004, -9999999999999.99, 0 },
    };
    double Adjusted = 0;
    int Moves = 0;
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Set);
        C.Received.clear();
        std::string Why;
        const bool Done = Trading->SetBalance("T1", Step.Set, &Why);
        ASSERT_EQ(Why, Step.Refused);
        ASSERT_EQ(Done, Why.empty());
        EXPECT_DOUBLE_EQ(Trading->FindAccount("T1")->Balance, Step.Balance);
        // As the control line pushes it after the change.
        Trading->PushAccount("T1");
        ASSERT_TRUE(C.WaitFrames(TradeCmd::Customer, 1));
        TCustomerItem Pushed;
        ASSERT_TRUE(ReadRecord(C.Frames(TradeCmd::Customer).front(), Pushed));
        EXPECT_DOUBLE_EQ(Pushed.Balance, Step.Balance);
        Adjusted += Step.Booked;
        Moves += Step.Booked != 0 ? 1 : 0;
        TCustFund_Query Funds;
        Funds.CustId = "T1";
        Funds.stype = "AD";
        TCustFunds List;
        ASSERT_TRUE(ReadList(Query(C, TradeCmd::Funds, Funds), List));
        ASSERT_EQ(List.GetCount(), Moves);
        if (Step.Booked != 0) {
            const TCustFundItem& Last = *List.GetItem(List.GetCount() - 1);
            EXPECT_DOUBLE_EQ(Last.AMOUNT, Step.Booked);
            EXPECT_DOUBLE_EQ(Last.LASTAMOUNT, Step.Balance);
            EXPECT_DOUBLE_EQ(Last.BEFAMOUNT, RoundHalfAway(Step.Balance - Step.Booked, 2));
            EXPECT_NEAR(Last.DTLOG, Trading->ServerNow(), 5 * Second);
        }
        // To the cent, also near the bound.
        TCustFundSumms Summaries;
        ASSERT_TRUE(Summary(C, "T1", 0, 0, Summaries));
        const TCustFundSummItem& S = *Summaries.GetItem(0);
        EXPECT_NEAR(S.Balance_Start, 10000, 0.005);
        EXPECT_NEAR(S.Amount_AD, Adjusted, 0.005);
        EXPECT_NEAR(S.Balance_Start + S.Amount_AD, S.Balance_End, 0.005);
        EXPECT_NEAR(S.Balance_End, Step.Balance, 0.005);
    }
    std::string Why;
    EXPECT_FALSE(Trading->SetBalance("NOBODY", 1, &Why));
    EXPECT_EQ(Why, "no account NOBODY");
}

// A stop-loss and a take-profit on each side, reached exactly and jumped past: each closes at the tick's market
// (a gapped stop-loss worse than its level, a take-profit at its level or better); short of it nothing happens.
// A pending entry the tick fills past its own level is closed by that tick; a profit is booked in cents.
TEST_F(DeskDealingTest, StopLossAndTakeProfitCloseAtTheMarketOfTheTickThatReachedThem)
{
    ASSERT_TRUE(Started);
    const struct
    {
        const char* Name;
        int32_t Side;
        double Stop, Limit;
        double Bid; // the tick's bid; the ask is two points above
        bool Closes;
        double Price;
        double Profit;
        const char* Subject;
        const char* Kind = "MO";
        double Entry = 0; // 0: 1.08400 for a buy, 1.08600 for a sell
        const char* Symbol = "EURUSD";
        const char* Account = "F1";
        int32_t Amount = 100000;
        double Ask = 0; // not 0: the ask of a tick placed as given
    } Cases[] = {
        { "buy stop-loss reached", 1, 1.08300, 0, 1.08300, true, 1.08300, -100, "止损平仓" },
        { "buy stop-loss gapped", 1, 1.08300, 0, 1.08000, true, 1.08000, -400, "止损平仓" },
        { "buy stop-loss short of it", 1, 1.08300, 1.08700, 1.08301, false, 0, 0, "" },
        { "buy take-profit reached", 1, 1.08300, 1.08700, 1.08700, true, 1.08700, 300, "止盈平仓" },
        { "buy take-profit gapped", 1, 0, 1.08700, 1.09000, true, 1.09000, 600, "止盈平仓" },
        { "sell stop-loss reached by the ask", 0, 1.08700, 0, 1.08698, true, 1.08700, -100, "止损平仓" },
        { "sell stop-loss gapped", 0, 1.08700, 1.08300, 1.09000, true, 1.09002, -402, "止损平仓" },
        { "sell stop-loss short of it", 0, 1.08700, 0, 1.08697, false, 0, 0, "" },
        { "sell take-profit reached by the ask", 0, 0, 1.08300, 1.08298, true, 1.08300, 300, "止盈平仓" },
        { "sell take-profit gapped", 0, 1.08700, 1.08300, 1.08000, true, 1.08002, 598, "止盈平仓" },
        { "buy limit filled past its stop-loss", 1, 1.08250, 0, 1.08000, true, 1.08000, -2, "止损平仓", "EL", 1.08300 },
        { "buy stop filled past its take-profit", 1, 0, 1.08800, 1.09000, true, 1.09000, -2, "止盈平仓", "ES",
          1.08600 },
        { "sell limit filled past its stop-loss", 0, 1.08750, 0, 1.09000, true, 1.09002, -2, "止损平仓", "EL",
          1.08700 },
        { "yen take-profit of 0.3 lot", 1, 0, 151.217, 151.217, true, 151.217, 3.37, "止盈平仓", "MO", 151.200,
          "USDJPY", "T1", 30000 },
        // The desk deals on the tick as it placed it, at the product's digits.
        { "buy stop-loss reached by a bid of more decimals", 1, 1.08300, 0, 1.083004, true, 1.08300, -100, "止损平仓",
          "MO", 0, "EURUSD", "F1", 100000, 1.083024 },
        { "sell stop-loss reached by an ask of more decimals", 0, 1.08700, 0, 1.086976, true, 1.08700, -100, "止损平仓",
          "MO", 0, "EURUSD", "F1", 100000, 1.086996 },
        { "a tick of no number closes nothing", 1, 1.08300, 1.08700, std::nan(""), false, 0, 0, "", "MO", 0, "EURUSD",
          "F1", 100000, 1.08300 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const double Open = Case.Entry != 0 ? Case.Entry : Case.Side == 1 ? 1.08400 : 1.08600;
        TClient& C = Restart({ { "900001", Case.Account, Case.Symbol, Case.Side, Case.Kind, Case.Amount, 0, Open,
                                 Case.Stop, Case.Limit } },
                             Case.Account);
        MoveTo(Case.Symbol, Case.Bid, Case.Ask);
        if (!Case.Closes) {
            UWaitPump::Pump(50);
            EXPECT_NE(Trading->FindOpen("900001"), nullptr);
            EXPECT_TRUE(C.Frames(TradeCmd::HistorysAdded).empty());
            EXPECT_TRUE(C.Frames(TradeCmd::Mails).empty());
            continue;
        }
        ASSERT_TRUE(C.WaitFrames(TradeCmd::HistorysAdded, 1));
        ASSERT_TRUE(C.WaitFrames(TradeCmd::Mails, Case.Kind == std::string("MO") ? 1 : 2)) << "the fill, the close";
        EXPECT_EQ(Trading->FindPending("900001"), nullptr);
        ExpectDeskClose(C, "900001", Case.Price, Case.Profit, Case.Subject);
        ExpectBooked(C, 10000, { { "900001", Case.Profit } }, Case.Account);
    }
}

// A stop entry the market jumps past fills at the market, a limit at its price or better; the margin is the
// fill's, at the rate of the tick that filled it.
TEST_F(DeskDealingTest, PendingEntriesFillAtTheMarketWithTheMarginOfTheFill)
{
    ASSERT_TRUE(Started);
    const struct
    {
        const char* Name;
        int32_t Side;
        const char* Kind;
        double Entry;
        double Bid;
        bool Fills;
        double Price;
        double Ask = 0; // not 0: the ask of a tick placed as given (Bid rounds to the product's digits)
    } Cases[] = {
        { "buy stop jumped past", 1, "ES", 1.08600, 1.09000, true, 1.09002 },
        { "buy stop reached", 1, "ES", 1.08600, 1.08598, true, 1.08600 },
        { "buy limit better", 1, "EL", 1.08300, 1.08000, true, 1.08002 },
        { "buy limit short of it", 1, "EL", 1.08300, 1.08299, false, 0 },
        { "sell stop jumped past", 0, "ES", 1.08300, 1.08000, true, 1.08000 },
        { "sell limit better", 0, "EL", 1.08700, 1.09000, true, 1.09000 },
        { "buy limit reached by an ask of more decimals", 1, "EL", 1.08300, 1.082976, true, 1.08300, 1.082996 },
        { "sell stop reached by a bid of more decimals", 0, "ES", 1.08300, 1.083004, true, 1.08300, 1.083024 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TClient& C = Restart({ { "900001", "F1", "EURUSD", Case.Side, Case.Kind, 100000, 0, Case.Entry } });
        MoveTo("EURUSD", Case.Bid, Case.Ask);
        const double Bid = RoundPrice(Case.Bid, 5);
        UWaitPump::Pump(50);
        if (!Case.Fills) {
            EXPECT_NE(Trading->FindPending("900001"), nullptr);
            EXPECT_TRUE(C.Frames(TradeCmd::BillsChanged).empty());
            continue;
        }
        ASSERT_TRUE(C.WaitFrames(TradeCmd::BillsChanged, 1));
        EXPECT_EQ(Trading->FindPending("900001"), nullptr);
        TCustBillItem Left, Opened;
        EXPECT_TRUE(Pushed(C, TradeCmd::PendBillsChanged, Left, [](const TCustBillItem& B) { return B.State == 1; }));
        ASSERT_TRUE(ReadRecord(C.Frames(TradeCmd::BillsChanged).front(), Opened));
        EXPECT_EQ(Opened.BillId, "900001");
        EXPECT_EQ(Opened.State, 1);
        EXPECT_NEAR(Opened.OpenPrice, Case.Price, 1e-9);
        // One lot at leverage 100 and the mid price of the filling tick.
        const double Margin = 1000 * (Bid + 0.00001);
        EXPECT_NEAR(Opened.usedMrg, Margin, 1e-6);
        EXPECT_FALSE(C.Frames(TradeCmd::Customer).empty());
        const double Floating = (Case.Side == 1 ? Bid - Case.Price : Case.Price - Bid - 0.00002) * 100000;
        EXPECT_NEAR(Trading->FreeMargin("F1"), 10000 + Floating - Margin, 1e-6);
        // Told by a message as the desk's closes are, the fill price on the line of what it did.
        ASSERT_TRUE(C.WaitFrames(TradeCmd::Mails, 1));
        TMailItem Mail;
        ASSERT_TRUE(ReadRecord(C.Frames(TradeCmd::Mails).front(), Mail));
        EXPECT_EQ(Mail.subject, FromUtf8("挂单成交 #900001"));
        const QStringList Lines = ToQString(Mail.content).split("\r\n");
        ASSERT_GE(Lines.size(), 2) << Printable(Mail.content);
        EXPECT_TRUE(Lines[0].contains("#900001")) << Printable(Mail.content);
        EXPECT_TRUE(Lines[1].contains(QString::number(Case.Price, 'f', 5))) << Printable(Mail.content);
        ExpectNamed(Mail, "EURUSD");
        EXPECT_TRUE(C.Frames(TradeCmd::HistorysAdded).empty()) << "a fill is no close";
    }
}

// 60-lot limits on a balance of 100,000 reached by one tick. Three without pending margin: the first fills, the
// two its margin leaves uncovered are cancelled with the margin error's text. One with pending margin (accepted
// with its 64,980 of margin counted): its own margin is free for its fill. A 9.22-lot limit on 10,000 whose margin
// of 9,994.57 fits but whose spread of 18.44 would leave -13.01.
TEST_F(DeskDealingTest, APendingFillTheFreeMarginDoesNotCoverIsCancelledWithTheMarginErrorsText)
{
    ASSERT_TRUE(Started);
    const struct
    {
        const char* PendingMargin;
        double Balance;
        int32_t Amount;
        double Entry, Bid;
        std::vector<std::string> Orders;
        std::vector<std::string> Cancelled;
        const char* FreeAfter; // the cancelled fills' free margin, as their message tells it
        double Margin; // of the one that fills, at the mid price of the tick
    } Cases[] = {
        { "0",
          100000,
          6000000,
          1.08300,
          1.08200,
          { "900001", "900002", "900003" },
          { "900002", "900003" },
          "-30081.20",
          64920.6 },
        { "1", 100000, 6000000, 1.08300, 1.08200, { "900001" }, {}, "", 64920.6 },
        { "0", 10000, 922000, 1.08450, 1.08400, { "900001" }, { "900001" }, "-13.01", 0 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string("PendBillUseMrg ") + Case.PendingMargin + " amount " + std::to_string(Case.Amount));
        Dealing.Accounts = { Account("F1", Case.Balance, 1000) };
        Dealing.SysParams = { { "ServerTimeZone", "-5" }, { "PendBillUseMrg", Case.PendingMargin } };
        std::vector<TDeskSeedBill> Limits;
        for (const std::string& Ticket : Case.Orders)
            Limits.push_back({ Ticket, "F1", "EURUSD", 1, "EL", Case.Amount, 0, Case.Entry });
        TClient& C = Restart(Limits);
        ASSERT_TRUE(Desk->MoveQuote("EURUSD", Case.Bid));
        // Every order is told: a fill as a cancellation.
        ASSERT_TRUE(C.WaitFrames(TradeCmd::Mails, Case.Orders.size()));
        const int Filled = static_cast<int>(Case.Orders.size() - Case.Cancelled.size());
        EXPECT_EQ(Trading->OpenCount("F1"), Filled);
        EXPECT_EQ(Trading->PendingCount("F1"), 0);
        EXPECT_EQ(Trading->FindOpen("900001") != nullptr, Filled == 1);
        EXPECT_NEAR(Trading->FreeMargin("F1"), Case.Balance - Filled * (Case.Margin + Case.Amount * 0.00002), 1e-6);
        EXPECT_GE(Trading->FreeMargin("F1"), 0);
        EXPECT_EQ(C.Frames(TradeCmd::Mails).size(), Case.Orders.size());
        for (const std::string& Ticket : Case.Cancelled) {
            TCustBillItem Cancelled;
            EXPECT_TRUE(Pushed(C, TradeCmd::PendBillsChanged, Cancelled, [&](const TCustBillItem& B) {
                return B.BillId == Ticket;
            })) << Ticket;
            EXPECT_EQ(Cancelled.State, 4) << Ticket;
            TMailItem Mail;
            ASSERT_TRUE(Pushed(C, TradeCmd::Mails, Mail, [&](const TMailItem& M) {
                return M.subject == FromUtf8("挂单取消 #" + Ticket);
            })) << Ticket;
            EXPECT_TRUE(ToQString(Mail.content).endsWith(QString::fromUtf8("交易保证金不足，交易失败.")))
                << Printable(Mail.content);
            EXPECT_TRUE(ToQString(Mail.content).contains(Case.FreeAfter)) << Printable(Mail.content);
            ExpectNamed(Mail, "EURUSD");
        }
        EXPECT_TRUE(C.Frames(TradeCmd::HistorysAdded).empty()) << "a cancelled order books nothing";
        EXPECT_NEAR(Trading->FindAccount("F1")->Balance, Case.Balance, 1e-9);
    }
}

// Three positions; the risk rate falls to the forced-sell level of 70%: the desk closes the largest loss first
// until the rate is above the level again, or every position when it never is, at an equity about zero (a rate
// that rounds to 0.00) or below it too.
TEST_F(DeskDealingTest, TheForcedSellClosesTheLargestLossFirstUntilTheRiskRateIsAboveItsLevel)
{
    ASSERT_TRUE(Started);
    Dealing.SysParams = { { "ServerTimeZone", "-5" }, { "Account_ForceSell", "70" } };
    const struct
    {
        double Balance;
        double EuroBid;
        std::vector<std::string> Closed; // in the order the desk closes them
    } Cases[] = {
        { 10000, 1.07500, {} }, // 88.67%: red on the terminal, not yet sold
        { 10000, 1.07000, { "900002" } }, // 61.91%, then 101.02%
        { 10000, 1.06500, { "900002", "900003" } }, // 35.15%, 57.35%, then 181.57%
        { 10000, 1.05000, { "900002", "900001", "900003" } }, // below zero to the last position
        { 12530.20, 1.05000, { "900002", "900001", "900003" } }, // an equity of 0.20 on 5,605: 0.00%
        { 12529.80, 1.05000, { "900002", "900001", "900003" } }, // -0.20: -0.00%
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Balance) + " " + std::to_string(Case.EuroBid));
        Dealing.Accounts = { Account("F1", Case.Balance, 100000) };
        // Margins 1,085, 2,170 and 2,350 on a balance of 10,000.
        TClient& C = Restart({ { "900001", "F1", "EURUSD", 1, "MO", 100000, 0, 1.08500 },
                               { "900002", "F1", "EURUSD", 1, "MO", 200000, 0, 1.08500 },
                               { "900003", "F1", "XAUUSD", 0, "MO", 100, 0, 2350.00 } });
        // The gold sell loses 2,030 at the ask of 2,370.30: 142% is no forced sell.
        ASSERT_TRUE(Desk->MoveQuote("XAUUSD", 2370.00));
        UWaitPump::Pump(20);
        ASSERT_EQ(Trading->OpenCount("F1"), 3);
        ASSERT_TRUE(Desk->MoveQuote("EURUSD", Case.EuroBid));
        ASSERT_TRUE(C.WaitFrames(TradeCmd::Mails, Case.Closed.size()));
        UWaitPump::Pump(20);
        ASSERT_EQ(C.Frames(TradeCmd::HistorysAdded).size(), Case.Closed.size());
        std::vector<std::pair<std::string, double>> Profits;
        for (size_t I = 0; I < Case.Closed.size(); ++I) {
            TCustHistoryItem Closed;
            ASSERT_TRUE(ReadRecord(C.Frames(TradeCmd::HistorysAdded)[I], Closed));
            EXPECT_EQ(Closed.OPENBILLID, Case.Closed[I]) << "closed in order of their loss";
            const bool Gold = Closed.OPENBILLID == "900003";
            const double Price = Gold ? 2370.30 : Case.EuroBid;
            const double Profit = Gold ? -2030 : (Case.EuroBid - 1.08500) * Closed.AMOUNT;
            ExpectDeskClose(C, Closed.OPENBILLID, Price, Profit, "强制平仓");
            Profits.emplace_back(Closed.OPENBILLID, Profit);
        }
        EXPECT_EQ(Trading->OpenCount("F1"), static_cast<int>(3 - Case.Closed.size()));
        const double Rate = Trading->MarginLevel("F1");
        EXPECT_TRUE(Rate == 0 ? Trading->OpenCount("F1") == 0 : Rate > 70) << Rate;
        ExpectBooked(C, Case.Balance, Profits);
    }
}

// The forced sell closes only at a risk rate at or below its level: a rate of no number (here of a margin that is
// none) sells nothing, neither the position of the tick's product nor another.
TEST_F(DeskDealingTest, ARiskRateOfNoNumberSellsNothing)
{
    ASSERT_TRUE(Started);
    Dealing.SysParams = { { "ServerTimeZone", "-5" }, { "Account_ForceSell", "70" } };
    TClient& C = Restart({ { "900003", "F1", "XAUUSD", 0, "MO", 100, 0, 2350.00 } });
    TCustBillItem Bill;
    SetEurUsdBuy(Bill, "900001", "F1", 1.08500);
    Bill.usedMrg = std::nan("");
    Trading->AddBill(Bill);
    ASSERT_TRUE(Desk->MoveQuote("EURUSD", 1.08400));
    UWaitPump::Pump(50);
    EXPECT_EQ(Trading->OpenCount("F1"), 2);
    EXPECT_TRUE(C.Frames(TradeCmd::HistorysAdded).empty());
    EXPECT_EQ(Trading->FindAccount("F1")->Balance, 10000);
}

// The log holds every request with what it was answered, close-all included, and no password digest.
TEST_F(DeskDealingTest, TheLogHoldsEveryRequestWithItsAnswer)
{
    ASSERT_TRUE(Started);
    Dealing.Bills = { { "900001", "F1", "EURUSD", 1, "MO", 100000, 0, 1.08400 } };
    Open();
    std::vector<std::string> Lines;
    Trading->OnLog = [&](const std::string& Line) { Lines.push_back(Line); };
    TClient& C = SignIn("F1");
    const auto Has = [&](const std::string& Start) {
        return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& L) { return L.rfind(Start, 0) == 0; });
    };
    C.Send(0, TradeCmd::CloseAll, "F1");
    ASSERT_TRUE(C.WaitFrames(TradeCmd::ResultCloseAll, 1));
    C.Send(0, TradeCmd::CloseAll, "F1");
    C.Send(0, TradeCmd::ClientReady, "");
    C.Send(3, TradeCmd::Customer, "NOBODY");
    ASSERT_TRUE(C.WaitFrames(TradeCmd::Error, 1));
    for (const std::string& Line : {
             std::string("request 306 (sign-in) from a link not signed in: CustId=F1 itype=0"),
             std::string("answer 306: reply 103 (0 bytes)"),
             std::string("request 5307 (close all) from F1: F1"),
             std::string("answer 5307: result 5306 ticket="),
             std::string("answer 5307: nothing: no open position"),
             std::string("request 301 (account) from F1: NOBODY"),
             std::string("answer 301: reply 102 error 20003"),
             std::string("request 6501 (client ready) from F1:"),
             std::string("answer 6501: nothing"),
         })
        EXPECT_TRUE(Has(Line)) << Line;
    for (const std::string& Line : Lines)
        EXPECT_EQ(Line.find(GetPasswordHash("pw")), std::string::npos) << Line;
    // The line probe is the desk's own: the program logs it beside the dealing's requests.
    EXPECT_TRUE(TDeskTrading::Deals(TradeCmd::CloseAll));
    EXPECT_FALSE(TDeskTrading::Deals(TDeskSim::ProbeCmd));
}

} // namespace
