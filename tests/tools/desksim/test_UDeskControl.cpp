// The desk's control channel over its local port: ticks that move the desk's market, pushes and counts on
// command, errors with their reason (ticks beyond the ceiling or the books' exact range, balances beyond it),
// answers that reach a console which shut its side, numbers with a point in a comma locale, and the product
// settings of the desk's ini file as the product list carries them.

#include "DeskTestClient.h"
#include "TCommaNumbers.h"
#include "UDeskControl.h"
#include "UDeskNews.h"
#include "UDeskSim.h"
#include "UDeskTrading.h"

#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UMails.h"
#include "UProducts.h"
#include "UPropertyRecord.h"
#include "UTextCodec.h"
#include "UTradeCommands.h"
#include "UTradeResultRec.h"
#include "UWaitPump.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace DeskTest;

// Creates the process's one QCoreApplication the first time a test needs it, since the Qt sockets
// of the desk, the control port and the clients need an application object. Later calls find the
// instance and do nothing. The object is never deleted, so it serves every test in the process.
void EnsureApp()
{
    // Static, because QCoreApplication keeps referring to the argc and argv it was given for as
    // long as it lives; locals would be gone once this returns.
    static int Argc = 1;
    static char Name[] = "tests";
    static char* Argv[] = { Name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(Argc, Argv);
}

// Each test gets a fresh desk with two products, a trading layer holding the single account A1, a
// control channel on a port the system picks, and a console client already connected to that
// channel.
class DeskControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        TDeskConfig Config;
        // Unpacked, as TClient::AllFrames splits replies at the marker without unpacking them.
        Config.Packed = false;
        // The tests that find nothing on a quote link but the ticks they send rely on the desk
        // sending no quotes of its own at this rate.
        Config.QuoteRate = 0;
        // Symbol, digits, opening price and spread in points: EURUSD starts at a 1.08500 bid and,
        // with 2 points at 5 digits, a 1.08502 ask, which the refusal tests expect to find
        // unchanged.
        Config.Products = { { "EURUSD", 5, 1.08500, 2 }, { "XAUUSD", 2, 2350.00, 30 } };
        Desk = std::make_unique<TDeskSim>(Config);
        std::string Error;
        // An ASSERT in SetUp stops the test at once, so a desk that fails to start reports its
        // error instead of letting later steps use it.
        ASSERT_TRUE(Desk->Start(Error)) << Error;
        TDeskTradingConfig Dealing;
        // A1's password pw is what SignIn hashes, and its starting balance of 10000 is what the
        // refusal tests expect to stay untouched.
        Dealing.Accounts = { TDeskTradingConfig::MakeAccount("A1", 0, "pw", "C01", 10000, "Holder") };
        Trading = std::make_unique<TDeskTrading>(std::move(Dealing));
        // Attached so the desk's market moves reach the trading layer, which is what lets a tick
        // line close or fill positions.
        Trading->Attach(*Desk);
        Control = std::make_unique<TDeskControl>(*Desk, *Trading);
        // Port 0 lets the system choose a free port; Port() then gives the one actually bound,
        // which the console connects to.
        ASSERT_TRUE(Control->Listen(0, Error)) << Error;
        Console = std::make_unique<TClient>(Control->Port());
        ASSERT_TRUE(Console->Connected);
    }
    // Teardown goes from the console inward: the console link closes first, the control channel
    // goes before the trading layer and desk it was built over, and the desk is stopped last.
    void TearDown() override
    {
        Console.reset();
        Control.reset();
        Trading.reset();
        Desk->Stop();
    }
    // One command line over the port, its answer line.
    std::string Ask(const std::string& Line)
    {
        // Cleared first so the answer returned holds only this line's reply, not leftovers of
        // earlier ones.
        Console->Received.clear();
        Console->Write(Line + "\n");
        // A reply ends with a newline, so this waits for a whole line.
        EXPECT_TRUE(UWaitPump::WaitFor([&] { return Console->Received.ends_with("\n"); }, 2000)) << Line;
        // Drops the newline. If nothing came, size() - 1 wraps to the largest size_t and substr
        // returns the empty string, so the caller's comparison fails instead of throwing.
        return Console->Received.substr(0, Console->Received.size() - 1);
    }
    // A trading link signed in as A1.
    std::unique_ptr<TClient> SignIn()
    {
        auto Trade = std::make_unique<TClient>(Desk->Port(TDeskPort::Trade));
        EXPECT_TRUE(Trade->Connected);
        TCustomerItem Login;
        Login.CustId = "A1";
        Login.password = GetPasswordHash("pw");
        // A login frame built by hand: request id 7, the login command, the customer record
        // carrying A1 and the hash of pw, then the marker.
        Trade->Write(ValueBytes<uint32_t>(7) + ValueBytes<uint16_t>(TradeCmd::Login) + RecordBytes(Login) + Marker);
        std::string Payload;
        EXPECT_TRUE(Trade->WaitFrame(TradeCmd::LoginOk, Payload));
        // WaitFrame returns the first frame of a command among everything received, so the login
        // traffic is dropped here to keep later waits on the test's own frames.
        Trade->Received.clear();
        return Trade;
    }

    std::unique_ptr<TDeskSim> Desk;
    std::unique_ptr<TDeskTrading> Trading;
    std::unique_ptr<TDeskControl> Control;
    std::unique_ptr<TClient> Console;
};

// Each tick goes out as the desk placed it: at the product's digits, widening the day's range (high and low
// given or not), and the desk's market is that tick.
TEST_F(DeskControlTest, ATickLineGoesToEveryQuoteLinkAsOneTickAtTheProductsDigits)
{
    TClient Quote(Desk->Port(TDeskPort::Quote));
    ASSERT_TRUE(Quote.Connected);
    // Connected only says the client's side is up; waiting until the desk counts the link makes
    // sure the ticks below are sent to it.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->LinkCount(TDeskPort::Quote) == 1; }, 2000));
    // Worked cases: in the first, the high rises to the bid 1.08612 while the low stays at the
    // opening 1.08500. The third rounds 1.084123 and 1.084346 to 1.08412 and 1.08435 at 5 digits
    // and, lying inside the range the second set, keeps high 1.09 and low 1.08. The last rounds
    // the given low 2349.991 to 2349.99 at gold's 2 digits.
    const struct
    {
        const char* Line;
        const char* Answer;
        const char* Symbol;
        double Bid, Ask, High, Low;
        int Trend;
    } Cases[] = {
        { "tick EURUSD 1.08612 1.08634", "OK", "EURUSD", 1.08612, 1.08634, 1.08612, 1.08500, 0 },
        { "tick EURUSD 1.08612 1.08634 -1 1.09 1.08", "OK", "EURUSD", 1.08612, 1.08634, 1.09, 1.08, -1 },
        { "tick EURUSD 1.084123 1.084346 1", "OK placed at 1.08412 1.08435", "EURUSD", 1.08412, 1.08435, 1.09, 1.08,
          1 },
        { "tick XAUUSD 2351.234 2351.5", "OK placed at 2351.23 2351.50", "XAUUSD", 2351.23, 2351.50, 2351.23, 2350.00,
          0 },
        { "tick XAUUSD 2349.996 2350.2 0 2352 2349.991", "OK placed at 2350.00 2350.20", "XAUUSD", 2350.00, 2350.20,
          2352.00, 2349.99, 0 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        // Cleared per case so the size checks below count this case's frame only.
        Quote.Received.clear();
        EXPECT_EQ(Ask(C.Line), C.Answer);
        // A quote frame is a 5-byte header, the 45-byte tick, then the marker; the exact size
        // after the wait also shows that only one frame went out for the line.
        ASSERT_TRUE(UWaitPump::WaitFor([&] { return Quote.Received.size() >= 5 + 45 + Marker.size(); }, 2000));
        ASSERT_EQ(Quote.Received.size(), 5 + 45 + Marker.size());
        TTickRec Tick;
        // The tick record starts right after the 5-byte header.
        std::memcpy(&Tick, Quote.Received.data() + 5, sizeof(Tick));
        EXPECT_EQ(Quote.Received.substr(0, 2), std::string("\x91\x01", 2));
        EXPECT_EQ(Tick.SymbolText(), C.Symbol);
        // The very doubles the decimal texts give, so the terminal's rounding keeps them (read by value: the
        // record is packed).
        const double Sent[] = { Tick.Bid, Tick.Ask, Tick.High, Tick.Low };
        EXPECT_EQ(Sent[0], C.Bid);
        EXPECT_EQ(Sent[1], C.Ask);
        EXPECT_EQ(Sent[2], C.High);
        EXPECT_EQ(Sent[3], C.Low);
        EXPECT_EQ(Tick.Trend, C.Trend);
        EXPECT_NE(Tick.Time, 0);
        double Bid = 0, Offer = 0;
        // The desk's own market now stands at the placed bid and ask, not at the unrounded text.
        ASSERT_TRUE(Desk->CurrentQuote(C.Symbol, Bid, Offer));
        EXPECT_EQ(Bid, C.Bid);
        EXPECT_EQ(Offer, C.Ask);
    }

    // The rate line echoes the new rate and stores it in the desk's config; it is then set back to
    // 0, as SetUp had it.
    EXPECT_EQ(Ask("rate 25"), "OK 25");
    EXPECT_EQ(Desk->Config().QuoteRate, 25);
    EXPECT_EQ(Ask("rate 0"), "OK 0");
}

TEST_F(DeskControlTest, ABadLineIsAnsweredWithItsReasonAndChangesNothing)
{
    // Parse errors first, then bounds. Prices must be finite, above 0 after rounding to the
    // product's digits (0.000004 becomes 0 at 5 decimals) and at most 1000000. A comma is not read
    // as a point. Balances must stay below 10000000000000 in size, either sign. A product line is
    // refused whole.
    const struct
    {
        const char* Line;
        const char* Answer;
    } Cases[] = {
        { "   ", "ERR empty command" },
        { "launch rockets", "ERR unknown command launch (try help)" },
        { "tick EURUSD", "ERR too few arguments" },
        { "tick EURUSD one 1.2", "ERR bad symbol, price or trend" },
        { "tick LONGSYMBOL 1 1", "ERR bad symbol, price or trend" },
        { "tick EURUSD 1 1 5", "ERR bad symbol, price or trend" },
        { "tick EURUSD nan 1.08", "ERR bid is no price above 0" },
        { "tick EURUSD 1.08 inf", "ERR ask is no price above 0" },
        { "tick EURUSD -1.08 1.08", "ERR bid is no price above 0" },
        { "tick EURUSD 1.08612 1.08600", "ERR ask below the bid" },
        { "tick EURUSD 0.000004 0.000004", "ERR bid is no price above 0 at 5 decimals" },
        { "tick EURUSD 1.08 1.09 0 nan 1.07", "ERR high is no price above 0" },
        { "tick EURUSD 1.08 1.09 0 1.1 0", "ERR low is no price above 0" },
        { "tick EURUSD 1e304 1e304", "ERR bid is above 1000000" },
        { "tick EURUSD 1e12 1e12", "ERR bid is above 1000000" },
        { "tick EURUSD 1.08 1000000.01", "ERR ask is above 1000000" },
        { "tick EURUSD 1.08 1.09 0 1e7 1.07", "ERR high is above 1000000" },
        { "tick EURUSD 1,08500 1,08502", "ERR bad symbol, price or trend" },
        { "tick GBPUSD nan nan", "ERR bid is no price above 0" },
        { "rate -3", "ERR usage: rate FRAMES_PER_SECOND" },
        { "product NOPE seq=1", "ERR no product NOPE" },
        { "product EURUSD seq=1000 state=7", "ERR bad setting state=7" },
        { "product EURUSD colour=red", "ERR bad setting colour=red" },
        { "product EURUSD price=inf", "ERR bad setting price=inf" },
        { "account NOBODY", "ERR no account NOBODY" },
        { "account A1 balance=lots", "ERR bad setting balance=lots" },
        { "account A1 balance=nan", "ERR bad setting balance=nan" },
        { "account A1 balance=-inf", "ERR bad setting balance=-inf" },
        { "account A1 balance=1e308", "ERR balance not below 10000000000000 in size" },
        { "account A1 balance=1e20", "ERR balance not below 10000000000000 in size" },
        { "account A1 balance=-1e13", "ERR balance not below 10000000000000 in size" },
        { "account A1 balance=9999999999999.999", "ERR balance not below 10000000000000 in size" },
        { "account A1 balance=1.7976931348623157e308", "ERR balance not below 10000000000000 in size" },
        { "stray A1 100001 nan", "ERR bad ticket or price" },
        { "stray A1 100001 -inf", "ERR bad ticket or price" },
        { "drop sideways", "ERR usage: drop trade|quote|chart" },
        { "requests many", "ERR usage: requests CMD" },
    };
    // A quote link is connected so the checks below can show that no refused tick reached it.
    TClient Quote(Desk->Port(TDeskPort::Quote));
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->LinkCount(TDeskPort::Quote) == 1; }, 2000));
    for (const auto& C : Cases)
        EXPECT_EQ(Ask(C.Line), C.Answer) << C.Line;
    // The desk's own entry refuses such a tick by the same rule.
    TTickRec Odd {};
    // The desk's own entry point: a tick record with a NaN bid gets the same reason text as the
    // control line.
    std::memcpy(Odd.Symbol, "EURUSD", 6);
    Odd.Bid = std::nan("");
    Odd.High = 1.08;
    Odd.Low = 1.08;
    Odd.Ask = 1.08;
    EXPECT_EQ(Desk->MoveQuote(Odd).Refused, "bid is no price above 0");
    // A walk to a negative price is refused with false.
    EXPECT_FALSE(Desk->MoveQuote("EURUSD", -1));
    // No refused tick went out, nor moved the market.
    UWaitPump::Pump(50);
    EXPECT_EQ(Quote.Received, "");
    double Bid = 0, Offer = 0;
    ASSERT_TRUE(Desk->CurrentQuote("EURUSD", Bid, Offer));
    EXPECT_EQ(Bid, 1.08500);
    EXPECT_EQ(Offer, 1.08502);
    EXPECT_EQ(Trading->FindAccount("A1")->Balance, 10000);
    // The refused product change kept the earlier settings, also those before the bad one.
    EXPECT_EQ(Desk->Config().Products[0].Seq, -1);
    EXPECT_EQ(Desk->Config().Products[0].State, 1);
    // help lists the usage lines, the tick's among them.
    EXPECT_NE(Ask("help").find("tick SYMBOL BID ASK"), std::string::npos);
}

TEST_F(DeskControlTest, PushesReachTheSignedInAccountAndRequestsAreCounted)
{
    auto Trade = SignIn();
    // requests CMD answers how many trading requests of that command the desk has taken; after the
    // sign-in one of 306 has been counted and none of 6021.
    EXPECT_EQ(Ask("requests 306"), "OK 1");
    EXPECT_EQ(Ask("requests 6021"), "OK 0");

    // A changed product list: settings, then the push of the whole list.
    EXPECT_EQ(Ask("product XAUUSD seq=2000 state=0 name=黄金 ref3=2340.5 ref4=2345.25 pips=5 unit=0.1 damount=100"),
              "OK");
    // The settings line changes the product but pushes nothing; this line then sends the whole
    // list to the signed-in link.
    EXPECT_EQ(Ask("products"), "OK");
    std::string Payload;
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::Products, Payload));
    TProducts Products;
    // Read back as the terminal reads it; gold is the second item, since the list keeps the
    // config's order.
    ASSERT_TRUE(Products.ReadFromBuf(Payload.data(), Payload.size(), true));
    ASSERT_EQ(Products.GetCount(), 2);
    const TProductItem* Gold = Products.Items(1);
    EXPECT_EQ(Gold->Symbol, "XAUUSD");
    EXPECT_EQ(Gold->Seq, 2000);
    EXPECT_EQ(Gold->State, 0);
    EXPECT_EQ(Gold->sName, "\xBB\xC6\xBD\xF0"); // GBK
    EXPECT_EQ(Gold->reserved_3, "2340.5");
    EXPECT_EQ(Gold->reserved_4, "2345.25");
    EXPECT_EQ(Gold->Pips, 5);
    EXPECT_DOUBLE_EQ(Gold->dUnit, 0.1);
    EXPECT_EQ(Gold->DAmount, 100);
    EXPECT_EQ(Gold->bCanOpen, 0) << "a product of state 0 opens nothing";
    // EURUSD was given no settings, so it shows the defaults: a DAmount of 100000 and its symbol
    // as its name.
    EXPECT_EQ(Products.Items(0)->DAmount, 100000);
    EXPECT_EQ(Products.Items(0)->Seq, 0); // the list position when not set
    EXPECT_EQ(Products.Items(0)->sName, "EURUSD");

    // positions and pending answer with the count and push the full list, which for A1 with
    // nothing open is an empty payload.
    EXPECT_EQ(Ask("positions A1"), "OK 0");
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::BillsFull, Payload));
    EXPECT_EQ(Payload, "");
    EXPECT_EQ(Ask("pending A1"), "OK 0");
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::PendBillsFull, Payload));

    // A balance change pushes A1's customer record with the new balance.
    EXPECT_EQ(Ask("account A1 balance=1234.5"), "OK");
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::Customer, Payload));
    TCustomerItem Account;
    size_t Used = 0;
    ASSERT_TRUE(PropRecord::ReadRecordFromBuf(Account, Payload.data(), Payload.size(), Used));
    EXPECT_DOUBLE_EQ(Account.Balance, 1234.5);

    // The text on both sides of the bar reaches the link in the mail frame.
    EXPECT_EQ(Ask("mail A1 Margin call | Please add funds"), "OK");
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::Mails, Payload));
    EXPECT_NE(Payload.find("Margin call"), std::string::npos);
    EXPECT_NE(Payload.find("Please add funds"), std::string::npos);
    // logout makes the desk push a forced logout to the signed-in link.
    EXPECT_EQ(Ask("logout A1"), "OK");
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::ForcedLogout, Payload));

    // drop trade closes the desk's trading links; Closed is set by the client's disconnected
    // signal.
    EXPECT_EQ(Ask("drop trade"), "OK");
    EXPECT_TRUE(UWaitPump::WaitFor([&] { return Trade->Closed; }, 2000));
}

// `echo LINE | nc -q1 ...` sends its line and shuts its side at once; the answer still comes back.
TEST_F(DeskControlTest, AConsoleThatShutsItsSideAtOnceStillGetsItsAnswer)
{
    // A raw POSIX socket, because the test must half-close: it sends the line, then shuts only its
    // writing side, as the nc line above does.
    const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(Fd, 0);
    sockaddr_in Address {};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(static_cast<uint16_t>(Control->Port()));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)), 0);
    const std::string Line = "rate 7\n";
    ASSERT_EQ(::send(Fd, Line.data(), Line.size(), 0), static_cast<ssize_t>(Line.size()));
    // The desk now reads end of stream right behind the line and must still answer before closing.
    ASSERT_EQ(::shutdown(Fd, SHUT_WR), 0);
    ::fcntl(Fd, F_SETFL, O_NONBLOCK);
    std::string Answer;
    bool Ended = false;
    UWaitPump::WaitFor(
        [&] {
            char Buffer[256];
            // More than 0 is answer bytes, 0 is the desk closing its side, and -1 (nothing yet)
            // keeps the wait going.
            const ssize_t Count = ::recv(Fd, Buffer, sizeof(Buffer), 0);
            if (Count > 0)
                Answer.append(Buffer, static_cast<size_t>(Count));
            // Set on each pass, so it ends true only when the last recv saw the orderly close.
            Ended = Count == 0;
            return Ended;
        },
        2000);
    ::close(Fd);
    EXPECT_EQ(Answer, "OK 7\n");
    EXPECT_TRUE(Ended) << "the desk closes its side after the answer";
    // The line took effect although the console had already shut its side.
    EXPECT_EQ(Desk->Config().QuoteRate, 7);
}

// A price above the ceiling, or a tick at which the account's closes could book an amount whose cents are no
// longer exact, is refused and changes nothing: no close, fill or forced sell (a sell's take-profit, a buy limit, a
// gold position an odd euro rate would sell), no push, the balance and market as they were. Below it the desk deals.
TEST_F(DeskControlTest, AHugeTickOrOneTheBooksCannotHoldIsRefusedAndChangesNothing)
{
    auto Trade = SignIn();
    TClient Quote(Desk->Port(TDeskPort::Quote));
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->LinkCount(TDeskPort::Quote) == 1; }, 2000));
    // Side 1 buys and 0 sells; state 1 is an open market position and 2 a pending entry limit.
    // 900002 sells at 1.08500 with a take-profit of 1.08000, 900003 buys 2,000,000,000 at 1.07000,
    // and 900004 waits to buy at 1.08000.
    const struct
    {
        const char* Ticket;
        const char* Symbol;
        int32_t Side;
        int32_t State;
        int32_t Amount;
        double Price, Limit;
    } Bills[] = {
        { "900001", "XAUUSD", 1, 1, 100, 2350.00, 0 },
        { "900002", "EURUSD", 0, 1, 100000, 1.08500, 1.08000 },
        { "900003", "EURUSD", 1, 1, 2000000000, 1.07000, 0 },
        { "900004", "EURUSD", 1, 2, 100000, 1.08000, 0 },
    };
    for (const auto& B : Bills) {
        TCustBillItem Bill;
        Bill.BillId = B.Ticket;
        Bill.CustId = "A1";
        Bill.Symbol = B.Symbol;
        Bill.itype = B.Side;
        Bill.stype = B.State == 1 ? "MO" : "EL";
        Bill.State = B.State;
        Bill.Amount = B.Amount;
        Bill.OpenPrice = B.Price;
        Bill.Limit = B.Limit;
        Bill.usedMrg = 100;
        Trading->AddBill(Bill);
    }
    std::vector<std::string> Log;
    // Every log line the trading layer writes from here on is kept, so the checks can show that
    // refused ticks logged nothing.
    Trading->OnLog = [&](const std::string& Line) { Log.push_back(Line); };
    // The first four fail the price bounds alone; the last has plain prices, but dealing at them
    // could book beyond the bound.
    const struct
    {
        const char* Line;
        const char* Answer;
    } Cases[] = {
        { "tick EURUSD 1e15 1e15", "ERR bid is above 1000000" },
        { "tick EURUSD 1e304 1e304", "ERR bid is above 1000000" },
        { "tick EURUSD 1.07000 1e308", "ERR ask is above 1000000" },
        { "tick EURUSD 1e-300 1.07", "ERR bid is no price above 0 at 5 decimals" },
        // 2,000,000,000 euros bought at 1.07000 gain 11,999,860,000,000 at 6,001.
        { "tick EURUSD 6001 6001", "ERR A1 could book 10000000000000 or more in size" },
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Ask(C.Line), C.Answer) << C.Line;
    UWaitPump::Pump(50);
    EXPECT_EQ(Quote.Received, "");
    EXPECT_EQ(Trade->Received, "");
    // All three positions and the pending order are still there: nothing closed or filled.
    EXPECT_EQ(Trading->OpenCount("A1"), 3);
    EXPECT_EQ(Trading->PendingCount("A1"), 1);
    EXPECT_EQ(Trading->FindAccount("A1")->Balance, 10000);
    double Bid = 0, Offer = 0;
    ASSERT_TRUE(Desk->CurrentQuote("EURUSD", Bid, Offer));
    EXPECT_EQ(Bid, 1.08500);
    EXPECT_EQ(Offer, 1.08502);
    EXPECT_TRUE(Log.empty());
    // Its 30,000,000 of profit on top.
    EXPECT_EQ(Ask("account A1 balance=9999990000000"),
              "ERR the positions of A1 could then book 10000000000000 or more in size");
    // At the 1.08500 bid the big buy stands (1.08500 - 1.07000) × 2,000,000,000 = 30,000,000 up,
    // so a balance of 9,999,990,000,000 would have made 10,000,020,000,000.
    EXPECT_EQ(Trading->FindAccount("A1")->Balance, 10000);

    // Within the bounds the desk deals again: the sell's take-profit, the limit's fill.
    EXPECT_EQ(Ask("tick EURUSD 1.07900 1.07902"), "OK");
    EXPECT_EQ(Trading->OpenCount("A1"), 3);
    EXPECT_EQ(Trading->PendingCount("A1"), 0);
    // A euro tick leaves the gold buy untouched.
    EXPECT_NE(Trading->FindOpen("900001"), nullptr);
    // No log line of this dealing names an infinity or a NaN.
    for (const std::string& Line : Log)
        for (const char* Odd : { "inf", "nan" })
            EXPECT_EQ(QString::fromStdString(Line).indexOf(Odd, 0, Qt::CaseInsensitive), -1) << Line;
}

// Under a locale that writes a comma, the control line's answers, the log, the desk's messages and the product
// list still write numbers with a point, and the control line reads them so.
TEST_F(DeskControlTest, NumbersAreWrittenAndReadWithAPointInACommaLocale)
{
    auto Trade = SignIn();
    std::vector<std::string> Log;
    Trading->OnLog = [&](const std::string& Line) { Log.push_back(Line); };
    TCustBillItem Bill;
    // One lot bought at 1.08400 with a take-profit at 1.08600, which the 1.08612 tick below
    // reaches.
    SetEurUsdBuy(Bill, "900001", "A1", 1.08400);
    Bill.Limit = 1.08600;
    Trading->AddBill(Bill);
    // The comma locale holds while Comma lives, which is the whole test; the probe confirms that
    // printf now writes a comma.
    const TestSupport::TCommaNumbers Comma;
    ASSERT_TRUE(Comma.Ok);
    char Probe[8];
    std::snprintf(Probe, sizeof(Probe), "%.1f", 1.5);
    ASSERT_STREQ(Probe, "1,5") << "the comma locale is in force";

    // The control line still reads only a point: the comma form is refused, the point form
    // accepted and rounded.
    EXPECT_EQ(Ask("tick EURUSD 1,08412 1,08435"), "ERR bad symbol, price or trend");
    EXPECT_EQ(Ask("tick EURUSD 1.084123 1.084346"), "OK placed at 1.08412 1.08435");
    // From 10000 this is an adjustment of 2345.678, which the log writes to cents as 2345.68, with
    // a balance of 12345.68.
    EXPECT_EQ(Ask("account A1 balance=12345.678"), "OK");
    // The bid 1.08612 reaches the take-profit; the mail reports the profit (1.08612 - 1.08400) ×
    // 100000 = 212.00 with a point.
    EXPECT_EQ(Ask("tick EURUSD 1.08612 1.08614"), "OK");
    std::string Payload;
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::Mails, Payload));
    TMailItem Mail;
    size_t Used = 0;
    ASSERT_TRUE(PropRecord::ReadRecordFromBuf(Mail, Payload.data(), Payload.size(), Used));
    EXPECT_TRUE(ToQString(Mail.content).contains("1.08612")) << ToQString(Mail.content).toStdString();
    EXPECT_TRUE(ToQString(Mail.content).contains(QString::fromUtf8("盈亏 212.00")))
        << ToQString(Mail.content).toStdString();
    EXPECT_EQ(Ask("products"), "OK");
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::Products, Payload));
    TProducts Products;
    ASSERT_TRUE(Products.ReadFromBuf(Payload.data(), Payload.size(), true));
    ASSERT_GE(Products.GetCount(), 1);
    // The product list writes EURUSD's price with a point too.
    EXPECT_EQ(Products.Items(0)->reserved_3, "1.085000");

    EXPECT_NE(std::find(Log.begin(), Log.end(), "desk adjustment A1: 2345.68, balance 12345.68"), Log.end());
    // A digit, a comma and a digit in a log line would be a number written the locale's way.
    static const QRegularExpression CommaNumber(QStringLiteral("\\d,\\d"));
    for (const std::string& Line : Log)
        EXPECT_FALSE(QString::fromStdString(Line).contains(CommaNumber)) << Line;
}

// A tick line moves the desk's own market, so it deals on it: here a stop-loss executes at the tick's bid.
TEST_F(DeskControlTest, ATickLineMovesTheDesksMarketWhichExecutesAStopLoss)
{
    auto Trade = SignIn();
    TCustBillItem Bill;
    SetEurUsdBuy(Bill, "900001", "A1", 1.08400);
    Bill.Stop = 1.08300;
    Trading->AddBill(Bill);
    // A bid of 1.08301 is still above the 1.08300 stop, so the position stays open.
    EXPECT_EQ(Ask("tick EURUSD 1.08301 1.08303"), "OK");
    UWaitPump::Pump(50);
    EXPECT_EQ(Trading->OpenCount("A1"), 1);
    // This bid is below the stop; the history record below shows the close at this bid, 1.08000,
    // not at the stop.
    EXPECT_EQ(Ask("tick EURUSD 1.08000 1.08003"), "OK");
    double Bid = 0, Offer = 0;
    ASSERT_TRUE(Desk->CurrentQuote("EURUSD", Bid, Offer));
    EXPECT_DOUBLE_EQ(Bid, 1.08000);
    EXPECT_NEAR(Offer, 1.08003, 1e-9) << "the tick's spread";
    // The walk goes on with the product's own spread.
    ASSERT_TRUE(Desk->MoveQuote("EURUSD", 1.08100));
    ASSERT_TRUE(Desk->CurrentQuote("EURUSD", Bid, Offer));
    EXPECT_EQ(Offer, 1.08102);
    // Counted after the walk, the position is gone, closed by the 1.08000 tick.
    EXPECT_EQ(Trading->OpenCount("A1"), 0);
    std::string Payload;
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::HistorysAdded, Payload));
    TCustHistoryItem Closed;
    size_t Used = 0;
    ASSERT_TRUE(PropRecord::ReadRecordFromBuf(Closed, Payload.data(), Payload.size(), Used));
    EXPECT_DOUBLE_EQ(Closed.CLOSEPRICE, 1.08000);
    EXPECT_TRUE(Trade->WaitFrame(TradeCmd::Mails, Payload));
    // A symbol the desk does not quote is still sent on, and the answer says the desk's market has
    // no such product.
    EXPECT_EQ(Ask("tick GBPUSD 1.26 1.2601"), "OK sent; the desk does not quote GBPUSD");
}

TEST_F(DeskControlTest, AddedCommandsAnswerLikeTheBuiltIns)
{
    // The handler gets the parsed line and fills Reply; true answers OK with the reply, and false
    // answers ERR with the usage text given here.
    Control->AddCommand("echo", "echo TEXT", [](const TDeskCommandLine& C, std::string& Reply) {
        Reply = C.Rest(1).toStdString();
        return !Reply.empty();
    });
    // Rest(1) is the text after the first word, with its inner spaces kept.
    EXPECT_EQ(Ask("echo  two   words"), "OK two   words");
    // Command names match in any case; with no text the handler returns false, so the answer is
    // the usage.
    EXPECT_EQ(Ask("ECHO"), "ERR usage: echo TEXT");
    // Two lines in one write get two answers in order.
    Console->Received.clear();
    Console->Write("echo a\necho b\n");
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Console->Received == "OK a\nOK b\n"; }, 2000)) << Console->Received;
}

TEST_F(DeskControlTest, TheNewsHostsFaultsAreSetOverTheChannel)
{
    TDeskNews News;
    // AddCommands puts the news host's lines on this channel; they then write straight into News's
    // fields.
    News.AddCommands(*Control);
    EXPECT_EQ(Ask("news fault delay 700"), "OK");
    EXPECT_EQ(News.Fault, TDeskNewsFault::Delay);
    EXPECT_EQ(News.DelayMs, 700);
    EXPECT_EQ(Ask("news fault 404"), "OK");
    EXPECT_EQ(News.Fault, TDeskNewsFault::NotFound);
    // An unknown fault and a negative delay are both refused.
    EXPECT_EQ(Ask("news fault sideways").substr(0, 3), "ERR");
    EXPECT_EQ(Ask("news fault delay -5").substr(0, 3), "ERR");
    EXPECT_EQ(News.Fault, TDeskNewsFault::NotFound) << "a refused line changes nothing";
    EXPECT_EQ(Ask("news requests"), "OK 0");
}

TEST_F(DeskControlTest, TradeFaultsAndMissingRepliesAreSetOverTheChannel)
{
    auto Trade = SignIn();
    // Each call clears the link and sends a market buy of one lot for A1 as request 8, so each
    // wait below sees only this order's reply.
    const auto SendOrder = [&] {
        TCustBillItem Order;
        Order.CustId = "A1";
        Order.Symbol = "EURUSD";
        Order.itype = 1;
        Order.stype = "MO";
        Order.Qty = 1;
        Order.State = 1;
        Trade->Received.clear();
        Trade->Write(ValueBytes<uint32_t>(8) + ValueBytes<uint16_t>(TradeCmd::NewBill) + RecordBytes(Order) + Marker);
    };
    const auto Result = [](const std::string& Payload) {
        // Zeroed, then filled with at most the record's size, so a short malformed reply leaves
        // the rest at zero rather than reading past the payload.
        TTradeResultRec R {};
        std::memcpy(&R, Payload.data(), std::min(Payload.size(), sizeof(R)));
        return R;
    };
    std::string Payload;

    // A refuse fault answers the next order with that error code and a status other than done.
    EXPECT_EQ(Ask("fault order refuse 30010"), "OK");
    SendOrder();
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::ResultNew, Payload));
    ASSERT_EQ(Payload.size(), sizeof(TTradeResultRec));
    EXPECT_EQ(Result(Payload).ErrorCode, 30010);
    EXPECT_NE(Result(Payload).Status, TTradeResultRec::StatusDone);

    // A malformed reply is shorter than the result record.
    EXPECT_EQ(Ask("fault order malformed"), "OK");
    SendOrder();
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::ResultNew, Payload));
    EXPECT_LT(Payload.size(), sizeof(TTradeResultRec));

    // The request name matches in any case; silent sends no reply at all, which the 300 ms wait
    // shows.
    EXPECT_EQ(Ask("fault ORDER silent"), "OK");
    SendOrder();
    EXPECT_FALSE(Trade->WaitFrame(TradeCmd::ResultNew, Payload, 300));
    // A fault holds for one request only.
    SendOrder();
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::ResultNew, Payload));
    EXPECT_EQ(Result(Payload).Status, TTradeResultRec::StatusDone);

    Trade->Received.clear();
    // stray pushes a result for a ticket and price the link never asked for.
    EXPECT_EQ(Ask("stray A1 T77 1.25"), "OK");
    ASSERT_TRUE(Trade->WaitFrame(TradeCmd::ResultNew, Payload));
    EXPECT_STREQ(Result(Payload).Ticket, "T77");
    EXPECT_DOUBLE_EQ(Result(Payload).Price, 1.25);

    // delay sets how long, in ms, the trading layer holds results back.
    EXPECT_EQ(Ask("delay 250"), "OK");
    EXPECT_EQ(Trading->ResultDelayMs, 250);

    // A request without a reply, then one answered as usual.
    const auto AskParams = [&] {
        Trade->Received.clear();
        Trade->Write(ValueBytes<uint32_t>(9) + ValueBytes<uint16_t>(TradeCmd::SYSParams) + Marker);
    };
    // With a count of 1, only the first of the two params requests below goes unanswered.
    EXPECT_EQ(Ask("fail 2041 1"), "OK");
    AskParams();
    EXPECT_FALSE(Trade->WaitFrame(TradeCmd::SYSParams, Payload, 300));
    AskParams();
    EXPECT_TRUE(Trade->WaitFrame(TradeCmd::SYSParams, Payload));

    // An unknown request name, a code that is no number, an unknown fault, a missing fault, a
    // negative delay, a price that is no number, an over-long ticket and an unknown fail mode.
    const struct
    {
        const char* Line;
        const char* Answer;
    } Bad[] = {
        { "fault sideways refuse 1", "ERR no such trade request sideways" },
        { "fault order refuse none", "ERR bad code" },
        { "fault order explode", "ERR bad fault explode" },
        { "fault order", "ERR too few arguments" },
        { "delay -1", "ERR usage: delay MS" },
        { "stray A1 T1 cheap", "ERR bad ticket or price" },
        { "stray A1 TICKETTOOLONG 1", "ERR bad ticket or price" },
        { "fail 2041 1 loud", "ERR usage: fail CMD COUNT [silent|error]" },
    };
    for (const auto& C : Bad)
        EXPECT_EQ(Ask(C.Line), C.Answer) << C.Line;
    EXPECT_EQ(Trading->ResultDelayMs, 250) << "a refused line changes nothing";
}

TEST(DeskProductSettingsTest, TheIniNamesAProductsListSettings)
{
    // Each ofstream temporary is flushed and closed at the end of its statement, so the file is
    // whole before LoadFromFile reads it.
    QTemporaryDir Dir;
    const std::string Name = QDir(Dir.path()).filePath("desk.ini").toStdString();
    // [Products] gives each symbol its digits and price; [ProductInfo] gives settings as
    // SYMBOL\Key.
    std::ofstream(Name, std::ios::binary) << "[Products]\nUSDX=3,104.5\nEURUSD=5,1.085\n"
                                             "[ProductInfo]\nUSDX\\Seq=1000\nUSDX\\Name=美元指数\nUSDX\\Ref4=104.1\n"
                                             "EURUSD\\State=2\nEURUSD\\Unit=0.0001\nEURUSD\\DAmount=100\n";
    TDeskConfig Config;
    std::string Error;
    ASSERT_TRUE(Config.LoadFromFile(Name, Error)) << Error;
    ASSERT_EQ(Config.Products.size(), 2u);
    // The test does not rely on the list's order; each product is picked by its symbol.
    const TDeskProduct& Index = Config.Products[0].Symbol == "USDX" ? Config.Products[0] : Config.Products[1];
    const TDeskProduct& Euro = Config.Products[0].Symbol == "USDX" ? Config.Products[1] : Config.Products[0];
    EXPECT_EQ(Index.Seq, 1000);
    // The name stays UTF-8 in the config.
    EXPECT_EQ(Index.Name, "美元指数");
    EXPECT_EQ(Index.Ref4, "104.1");
    // Settings left unset take defaults: state 1 and a DAmount of 100000.
    EXPECT_EQ(Index.State, 1);
    EXPECT_EQ(Euro.State, 2);
    EXPECT_DOUBLE_EQ(Euro.Unit, 0.0001);
    EXPECT_EQ(Euro.DAmount, 100);
    EXPECT_EQ(Index.DAmount, 100000);

    // Rewriting truncates the file; a State of 3 fails the whole load, and the error names the
    // key.
    std::ofstream(Name, std::ios::binary) << "[Products]\nEURUSD=5,1.085\n[ProductInfo]\nEURUSD\\State=3\n";
    TDeskConfig Bad;
    EXPECT_FALSE(Bad.LoadFromFile(Name, Error));
    EXPECT_EQ(Error, "bad product setting: EURUSD\\State");
}

} // namespace
