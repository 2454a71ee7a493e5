// The trading session against the simulated desk over 127.0.0.1: sign-in, requests, pushes into the lists,
// trade results to the one registered receiver, and the new sign-in after a reconnect.

#include "SessionTestSupport.h"
#include "TDateTime.h"
#include "ToolsUtils.h"
#include "UClientConfig.h"
#include "UClientTrading.h"
#include "UCompanys.h"
#include "UCustFunds.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UIPTrading.h"
#include "UMails.h"
#include "UProducts.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "UTextCodec.h"
#include "UTickContainer.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace SessionTest;

namespace {

// Drives TClientTrading against the TTestDesk simulator that each fixture starts, over its trade
// port. Each test signs in through TAccountSession, makes the desk answer requests or push command
// frames, then pumps the Qt event loop until a counter, a list or a receiver shows the change. The
// fixture counters are bumped by the session's On...Changed callbacks. TTestReceiver instances,
// registered with SetTradeDlg or SetCloseAllReceiver, capture trade results, refusals, give-ups
// and settled fates, while Posts() shows which posts still wait. ShortTimeout (300 ms) is the
// session and client request timeout, so a reply delayed to 2 * ShortTimeout forces a give-up;
// tests that change delays or timeouts set them back before they end.
constexpr int ShortTimeout = 300;

// Records every receiver callback in arrival order so a test can compare whole sequences; Cmds[i]
// and Results[i] always describe the same delivery. The trade-result test shows that destroying a
// registered receiver clears the session's registration.
class TTestReceiver : public TTradeResultReceiver
{
public:
    // Cmd is the command number of the result frame that was delivered, such as 5302, 5303 or 5306
    // in these tests.
    void DoTradeResult(uint16_t Cmd, const TTradeResultRec& Result) override
    {
        Cmds.push_back(Cmd);
        Results.push_back(Result);
    }
    // Refusals hold the error code the session took from the desk's error frame for a post, for
    // example TDeskTrading::ErrSystem.
    void DoPostRefused(int32_t Code) override { Refusals.push_back(Code); }
    // Sent counts posts reported as gone out; the close tests expect exactly 1 right after a
    // successful SendCloseBill.
    void DoPostSent() override { ++Sent; }
    // GivenUp counts posts whose wait passed the timeout without an answer.
    void DoPostGivenUp() override { ++GivenUp; }
    // Settled holds fates decided from the reloaded lists rather than from a result frame;
    // CarriedOut tells whether the lists show the post as done.
    void DoPostSettled(const TPostFate& Fate) override { Settled.push_back(Fate); }
    std::vector<uint16_t> Cmds;
    std::vector<TTradeResultRec> Results;
    std::vector<int32_t> Refusals;
    int Sent = 0;
    int GivenUp = 0;
    std::vector<TPostFate> Settled;
};

// Stands in for the main window: counts the forced log-out calls.
class TQuitTarget : public QObject
{
    Q_OBJECT
public:
    int Calls = 0;
    // Q_INVOKABLE puts the method in the meta-object so it can be invoked by name on the object
    // set as Session.MainWindow. Because Q_OBJECT sits in a .cpp file, the file ends by including
    // its generated .moc.
    Q_INVOKABLE void WMQuitRequest() { ++Calls; }
};

// Builds the raw bytes of one trade result frame from the struct's in-memory layout, exactly
// sizeof(TTradeResultRec) long. Tests cut it, as with substr(0, 23), to make a frame of the wrong
// length.
std::string TradeResult(const char* Ticket, double Price, uint16_t Status, uint16_t ErrorCode)
{
    // The braces value-initialise the record, so every field not set below reads as zero.
    TTradeResultRec R {};
    // strncpy writes no terminator when the ticket fills the limit; copying at most size-1 bytes
    // into the zeroed buffer keeps the last byte zero. A ticket like "T1" fits and leaves the rest
    // zero.
    std::strncpy(R.Ticket, Ticket, sizeof(R.Ticket) - 1);
    R.Price = Price;
    R.Status = Status;
    R.ErrorCode = ErrorCode;
    // The bytes match what the session reads only while both sides share this TTradeResultRec
    // definition.
    return std::string(reinterpret_cast<const char*>(&R), sizeof(R));
}

// TAccountSession supplies Session, Config, Customer, the lists and the SignIn and SetAccount
// helpers that the tests use unqualified. SetUp points the session at this desk and hooks counters
// into its change callbacks.
class ClientTradingTest : public ::testing::Test, protected TAccountSession
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test when the desk did not start, so no later step waits on
        // a port that never answers.
        ASSERT_TRUE(Desk.Started);
        // The port comes from the desk at run time and must be in the config before any SetActive
        // or SignIn connects.
        Config.Trade_Port = Desk.Port();
        // A short timeout keeps the silent-server and give-up cases quick. The sign-in test checks
        // that the client underneath takes the same value.
        Session.Timeout = ShortTimeout;
        // Each callback only counts. Tests wait for a count to rise, for example BillsEvents == 2,
        // to know a push has been read and applied.
        Session.OnBillsChanged = [this](TClientTrading*) { ++BillsEvents; };
        Session.OnPendBillsChanged = [this](TClientTrading*) { ++PendEvents; };
        Session.OnCustomerChanged = [this](TClientTrading*) { ++CustomerEvents; };
        Session.OnHistorysChanged = [this](TClientTrading*) { ++HistoryEvents; };
        Session.OnMailsChanged = [this](TClientTrading*) { ++MailEvents; };
        Session.OnProductsChanged = [this](TClientTrading*) { ++ProductEvents; };
    }

    // Pumps until Done or a second has passed.
    static bool WaitFor(const std::function<bool()>& Done) { return UWaitPump::WaitFor(Done, 2000); }

    // gtest builds a new fixture for every test, so each test gets its own desk whose Requests
    // counts start at zero; the silent-server test relies on that for its total of 3.
    TTestDesk Desk;
    // These reset with the fixture, so the tests compare against literal counts or against a
    // snapshot taken just before a push.
    int BillsEvents = 0, PendEvents = 0, CustomerEvents = 0, HistoryEvents = 0, MailEvents = 0, ProductEvents = 0;
};

TEST_F(ClientTradingTest, SignInMarksTheAccountOnlineAndTheSessionInAccountMode)
{
    // Before any sign-in the session reports mode 0; a successful sign-in moves it to 1.
    EXPECT_EQ(Session.LoginMode(), 0);
    SignIn();
    EXPECT_EQ(Customer.bOnline, 1);
    EXPECT_EQ(Session.LoginMode(), 1);
    // The desk side agrees that the practice account is online, not only the client's copy of the
    // record.
    EXPECT_TRUE(Desk.Trading->IsOnline(PracticeId));
    // Session.Timeout was set in SetUp before SignIn, so the client created for the link carries
    // the same 300 ms.
    EXPECT_EQ(Session.Client()->Timeout, ShortTimeout);
}

// One refused sign-in: the account to try, its password, the kind passed to SetAccount and the
// code the desk must send back.
struct TSignInCase
{
    const char* Name;
    std::string Id;
    std::string Password;
    int32_t Kind;
    int Code;
};

// Every case must cost exactly one 306 request. A refusal is an answer, so it is not retried the
// way a silent server is. A live id tried as kind 0 is unknown to the practice side.
TEST_F(ClientTradingTest, ARefusedSignInGetsOneTryAndTheServersCode)
{
    const TSignInCase Cases[] = {
        { "wrong password", PracticeId, "wrong", 0, TDeskTrading::ErrWrongPassword },
        { "unknown account", "NOBODY", PracticePassword, 0, TDeskTrading::ErrUnknownAccount },
        { "live id as practice", LiveId, LivePassword, 0, TDeskTrading::ErrUnknownAccount },
    };
    // The link is activated once and reused by all three cases.
    Session.SetActive(true);
    for (const TSignInCase& C : Cases) {
        // Requests counts accumulate over the whole test, so each case measures its own difference
        // from a snapshot.
        const int Before = Desk.Trading->Requests(306);
        SetAccount(C.Id, C.Password, C.Kind);
        int Code = 0;
        // Login reports failure through its return value and puts the desk's code in the out
        // parameter.
        EXPECT_FALSE(Session.Login(&Customer, Code)) << C.Name;
        EXPECT_EQ(Code, C.Code) << C.Name;
        EXPECT_EQ(Desk.Trading->Requests(306) - Before, 1) << C.Name;
        // A refused sign-in leaves the session in mode 0.
        EXPECT_EQ(Session.LoginMode(), 0) << C.Name;
    }
}

TEST_F(ClientTradingTest, ASilentServerGetsThreeTriesAndNoReply)
{
    // SilentLogin makes the desk read sign-in requests without answering them.
    Desk.Trading->SilentLogin = true;
    SetAccount(PracticeId, PracticePassword, 0);
    Session.SetActive(true);
    int Code = 0;
    EXPECT_FALSE(Session.Login(&Customer, Code));
    // ErrNoReply is the session's own code for no answer; it is not a code sent by the desk.
    EXPECT_EQ(Code, TClientTrading::ErrNoReply);
    // Three 306 requests in total, which the fresh desk makes countable from zero: the first try
    // and two more.
    EXPECT_EQ(Desk.Trading->Requests(306), 3);
    EXPECT_EQ(Customer.bOnline, 0);
}

TEST_F(ClientTradingTest, ADroppedLinkIsReconnectedAndSignsInAgainOnce)
{
    SignIn();
    // A 50 ms timer interval makes the reconnect attempts and keep-alives come quickly enough for
    // the waits.
    Session.Client()->SetTimerInterval(50);
    Session.SetActive(false);
    // After SignIn the session counts as signed in, so the new connection sends the automatic
    // sign-in, command 307, rather than the 306 that Login sends.
    Session.SetActive(true); // the timer starts with a connect
    EXPECT_EQ(Desk.Trading->Requests(307), 1) << "every established connection of a signed-in session signs in";
    // Dropping the desk's side of the trade links makes the timer reconnect, and the second link
    // must send exactly one more 307.
    Desk.Desk->DropLinks(TDeskPort::Trade);
    ASSERT_TRUE(WaitFor([&] { return Desk.Trading->Requests(307) == 2; }));
    // 300 ms at a 50 ms interval gives about six ticks on the restored link, which is enough to
    // catch a repeated sign-in.
    UWaitPump::Pump(300); // several timer ticks on a live link: keep-alives, no further sign-in
    EXPECT_EQ(Desk.Trading->Requests(307), 2);
    EXPECT_TRUE(Desk.Trading->IsOnline(PracticeId));
}

// Whatever account record arrived meanwhile, the automatic sign-in after a drop sends the digest the
// account signed in with, so the new link serves requests.
TEST_F(ClientTradingTest, AfterAnAccountPushTheReloginOfADroppedLinkStillSignsIn)
{
    // The account push cases must not change the digest that the later automatic sign-in sends.
    SignIn();
    std::string ErrMsg;
    TCustomerItem Fresh;
    // Reading into Fresh rather than Customer leaves the signed-in record untouched while checking
    // what the desk's record holds.
    ASSERT_TRUE(Session.GetCustomer(PracticeId, &Fresh, ErrMsg)) << ErrMsg;
    EXPECT_EQ(Fresh.password, GetPasswordHash(PracticePassword)) << "the desk's account record carries the digest";
    Session.Client()->SetTimerInterval(50);
    Session.SetActive(false);
    Session.SetActive(true);
    TCustomerItem WithoutPassword;
    WithoutPassword.CustId = PracticeId;
    WithoutPassword.CompId = "C01";
    // Each case delivers an account record another way: the desk's own push, or a hand-built
    // record whose password is empty.
    const struct
    {
        const char* Name;
        std::function<void()> Push;
    } Cases[] = {
        { "the desk's own account push", [&] { Desk.Trading->PushAccount(PracticeId); } },
        { "a record with an empty password", [&] { Desk.Desk->Push(301, ModelTest::RecordOf(WithoutPassword)); } },
    };
    for (const auto& C : Cases) {
        // The snapshot lets each case wait for exactly one more customer event.
        const int Events = CustomerEvents;
        C.Push();
        ASSERT_TRUE(WaitFor([&] { return CustomerEvents == Events + 1; })) << C.Name;
        // After either push, the signed-in record still holds the digest of the practice password,
        // even when the pushed record had none.
        EXPECT_EQ(Customer.password, GetPasswordHash(PracticePassword)) << C.Name;
        // The relogin count is taken per case, because both cases drop the link and each must add
        // exactly one 307.
        const int Relogins = Desk.Trading->Requests(307);
        Desk.Desk->DropLinks(TDeskPort::Trade);
        ASSERT_TRUE(WaitFor([&] { return Desk.Trading->Requests(307) == Relogins + 1; })) << C.Name;
        TCustBills Queried(false);
        // A successful query on the new link shows that the desk accepted the relogin's digest.
        EXPECT_TRUE(Session.QueryBills(PracticeId, 1, &Queried)) << C.Name << ": the new link is signed in";
    }
}

TEST_F(ClientTradingTest, AReconnectBeforeTheFirstSignInSendsNothing)
{
    // Without SignIn the session has no account to sign in with, so reconnecting must send no 307
    // at all.
    Session.Client()->SetTimerInterval(50);
    Session.SetActive(true);
    Desk.Desk->DropLinks(TDeskPort::Trade);
    // Accepted == 2 counts the first link and the reconnected one; GetConnected confirms the
    // client sees the second link up.
    ASSERT_TRUE(WaitFor([&] { return Desk.Desk->Accepted(TDeskPort::Trade) == 2 && Session.GetConnected(); }));
    EXPECT_EQ(Desk.Trading->Requests(307), 0);
}

TEST_F(ClientTradingTest, PositionPushesMergeOrReplaceTheOpenList)
{
    SignIn();
    TCustBills Full(false);
    // The fourth argument of SetBill is the bill state. Here 1 keeps a bill in the open list,
    // while the changes push below uses 3 to take A2 out.
    SetBill(*Full.AddBill("A1"), "A1", PracticeId, 1, 1.1);
    SetBill(*Full.AddBill("A2"), "A2", PracticeId, 1, 1.2);
    // 6030 carries the full open list; ListBytes serialises a list the way the desk sends it.
    Desk.Desk->Push(6030, ModelTest::ListBytes(Full));
    ASSERT_TRUE(WaitFor([&] { return BillsEvents == 1; }));
    EXPECT_EQ(OpenBills.GetCount(), 2);

    // 5105: A1 changed, A2 closed (another state leaves the list), A3 new.
    TCustBills Changed(false);
    SetBill(*Changed.AddBill("A1"), "A1", PracticeId, 1, 1.15);
    SetBill(*Changed.AddBill("A2"), "A2", PracticeId, 3, 1.2);
    SetBill(*Changed.AddBill("A3"), "A3", PracticeId, 1, 1.3);
    // 5105 carries changed records only. Known ids are updated, state 3 removes A2 and the unknown
    // A3 is added.
    Desk.Desk->Push(5105, ModelTest::ListBytes(Changed));
    ASSERT_TRUE(WaitFor([&] { return BillsEvents == 2; }));
    TCustBillItem* Item = nullptr;
    ASSERT_TRUE(OpenBills.FindBillId("A1", Item));
    // A1's price comes from the changes push (1.15), not from the full list (1.1).
    EXPECT_DOUBLE_EQ(Item->OpenPrice, 1.15);
    EXPECT_FALSE(OpenBills.FindBillId("A2", Item));
    EXPECT_TRUE(OpenBills.FindBillId("A3", Item));

    // A changed-records push that does not read changes nothing and raises no event.
    Desk.Desk->Push(5105, "\x05\x00\x00");
    Desk.Desk->Push(6030, ""); // an empty full list: the list empties, the event comes
    ASSERT_TRUE(WaitFor([&] { return BillsEvents == 3; }));
    EXPECT_EQ(OpenBills.GetCount(), 0);
}

// A push cut short is logged and changes nothing that a window would be told about.
TEST_F(ClientTradingTest, APushThatDoesNotReadIsLoggedAndRaisesNoEvent)
{
    SignIn();
    // Two positions are loaded first, so the test can show that a failed read leaves them in
    // place.
    TCustBills Full(false);
    SetBill(*Full.AddBill("A1"), "A1", PracticeId, 1, 1.1);
    SetBill(*Full.AddBill("A2"), "A2", PracticeId, 1, 1.2);
    const std::string Positions = ModelTest::ListBytes(Full);
    Desk.Desk->Push(6030, Positions);
    ASSERT_TRUE(WaitFor([&] { return BillsEvents == 1; }));
    TCustomerItem Account;
    Account.CustId = PracticeId;
    TProducts Pushed;
    Pushed.Add()->Symbol = "AUDUSD";
    // Drops the last byte, leaving each frame one byte short of a complete record or list.
    const auto Cut = [](const std::string& Bytes) { return Bytes.substr(0, Bytes.size() - 1); };
    const struct
    {
        uint16_t Cmd;
        std::string Data;
    } Cases[] = {
        { 6030, Cut(Positions) },
        { 5105, Cut(Positions) },
        { 5106, Cut(Positions) },
        { 301, Cut(ModelTest::RecordOf(Account)) },
        { 2012, Cut(ModelTest::ListBytes(Pushed)) },
        { 5302, std::string(23, '\0') },
    };
    for (const auto& C : Cases) {
        // A log tail is made for each case, and the wait is on the log line because a push that
        // fails to read raises no event that could be waited for.
        const LinkTest::TLogTail Log;
        // The sum covers the four lists these cases target, so an event from any of them fails the
        // case.
        const int Before = BillsEvents + PendEvents + CustomerEvents + ProductEvents;
        Desk.Desk->Push(C.Cmd, C.Data);
        // For example, the cut positions list sent as 6030 must log "unreadable push 6030".
        const std::string Line = "unreadable push " + std::to_string(C.Cmd);
        ASSERT_TRUE(WaitFor([&] { return Log.Count(Line) >= 1; })) << C.Cmd;
        EXPECT_EQ(BillsEvents + PendEvents + CustomerEvents + ProductEvents, Before) << C.Cmd;
    }
    // Neither the cut full list nor the cut changes list replaced or merged anything.
    ASSERT_EQ(OpenBills.GetCount(), 2) << "the old positions stay";
    // The cut 2012 push added no product, and nothing else in this test loads products.
    EXPECT_EQ(Products.GetCount(), 0);
}

TEST_F(ClientTradingTest, PendingPushesMergeAndAFullListStartsEmpty)
{
    SignIn();
    // Pending lists are built with true here, where the open lists use false. The fourth SetBill
    // argument, 2, is the pending state.
    TCustBills Changed(true);
    SetBill(*Changed.AddBill("P1"), "P1", PracticeId, 2, 1.05);
    SetBill(*Changed.AddBill("P2"), "P2", PracticeId, 2, 1.06);
    // 5106 merges changed pending records, so two new ids leave a list of two.
    Desk.Desk->Push(5106, ModelTest::ListBytes(Changed));
    ASSERT_TRUE(WaitFor([&] { return PendEvents == 1; }));
    EXPECT_EQ(PendBills.GetCount(), 2);

    TCustBills Full(true);
    SetBill(*Full.AddBill("P3"), "P3", PracticeId, 2, 1.07);
    // 6031 is the full pending list. The list starts empty, so P1 and P2 go and only P3 stays.
    Desk.Desk->Push(6031, ModelTest::ListBytes(Full));
    ASSERT_TRUE(WaitFor([&] { return PendEvents == 2; }));
    ASSERT_EQ(PendBills.GetCount(), 1);
    EXPECT_EQ(PendBills.GetItem(0)->BillId, "P3");

    // An empty full list still counts as a list: it empties PendBills and raises the third event.
    Desk.Desk->Push(6031, "");
    ASSERT_TRUE(WaitFor([&] { return PendEvents == 3; }));
    EXPECT_EQ(PendBills.GetCount(), 0);
}

TEST_F(ClientTradingTest, AnAccountPushUpdatesTheAccountButKeepsItOnline)
{
    SignIn();
    TCustomerItem Pushed;
    Pushed.CustId = PracticeId;
    Pushed.Balance = 1234.5;
    // The pushed record says offline, but the session keeps the signed-in account online.
    Pushed.bOnline = 0;
    Desk.Desk->Push(301, ModelTest::RecordOf(Pushed));
    ASSERT_TRUE(WaitFor([&] { return CustomerEvents == 1; }));
    EXPECT_DOUBLE_EQ(Customer.Balance, 1234.5);
    // With no open positions in this test, the recalculated equity equals the pushed balance of
    // 1234.5.
    EXPECT_DOUBLE_EQ(Customer.Equity, 1234.5) << "the figures are recalculated";
    EXPECT_EQ(Customer.bOnline, 1);

    Desk.Desk->Push(301, "\xff\xff\xff\x7f"); // a text length past the end
    // A fixed pump replaces the wait, because nothing should happen and there is no event to wait
    // for.
    UWaitPump::Pump(100);
    EXPECT_EQ(CustomerEvents, 1);
    EXPECT_DOUBLE_EQ(Customer.Balance, 1234.5);
}

TEST_F(ClientTradingTest, HistoryAndMailPushesAppend)
{
    SignIn();
    TCustHistorys Closed;
    Closed.Add()->OPENBILLID = "H1";
    // 5108 appends closed records, so the same one-record list sent twice gives two entries.
    Desk.Desk->Push(5108, ModelTest::ListBytes(Closed));
    Desk.Desk->Push(5108, ModelTest::ListBytes(Closed));
    ASSERT_TRUE(WaitFor([&] { return HistoryEvents == 2; }));
    EXPECT_EQ(Historys.GetCount(), 2);
    // 6022 is the full history, which replaces the two appended entries with its one.
    Desk.Desk->Push(6022, ModelTest::ListBytes(Closed));
    ASSERT_TRUE(WaitFor([&] { return HistoryEvents == 3; }));
    EXPECT_EQ(Historys.GetCount(), 1) << "a full list replaces";

    // Mails are appended in arrival order: the first subject is at index 0 and the second body at
    // index 1.
    Desk.Trading->PushMail(PracticeId, "Notice", "Markets close early");
    Desk.Trading->PushMail(PracticeId, "Second", "Body");
    ASSERT_TRUE(WaitFor([&] { return MailEvents == 2; }));
    ASSERT_EQ(Mails.GetCount(), 2);
    EXPECT_EQ(Mails.GetItem(0)->subject, "Notice");
    EXPECT_EQ(Mails.GetItem(1)->content, "Body");
}

// Trade results must reach only the receiver of the post whose ticket and kind they match. Orders
// and closes go to the one trade dialog and close-alls go to the close-all receiver, whatever
// order the frames come in.
TEST_F(ClientTradingTest, TradeResultsReachTheReceiverOfThePostTheyAnswerAndCloseAllsTheCloseAll)
{
    SignIn();
    TTestReceiver First, Second;
    TTestReceiver CloseAll;
    Desk.Desk->Push(5302, TradeResult("T0", 1.0, 5001, 0)); // no post waits: dropped
    Desk.Desk->Push(102, std::string("\x41\x9c\x00\x00", 4)); // no post may be refused: dropped
    // Lets the two unclaimed frames be read before any receiver exists, so they cannot be credited
    // to a later post.
    UWaitPump::Pump(50);
    // The session keeps one trade dialog. Registering Second replaces First, which must end with
    // no results.
    Session.SetTradeDlg(&First);
    Session.SetTradeDlg(&Second); // replaces the first
    Session.SetCloseAllReceiver(&CloseAll);
    // The desk takes the orders, closes and close-alls but answers none: the results come by hand, each for the
    // post it names, whatever order they come in.
    Desk.Trading->FailNext(5301, 1, TDeskFailMode::Silent);
    Desk.Trading->FailNext(5304, 1, TDeskFailMode::Silent);
    Desk.Trading->FailNext(5307, 1, TDeskFailMode::Silent);
    TCustBillItem Order, Close;
    // A market order in state 1. The close below has price 0, stype "CT" and RefBillId "T1", so
    // results naming T1 can answer it.
    SetBill(Order, "", PracticeId, 1, 1.08502);
    SetBill(Close, "", PracticeId, 1, 0);
    Close.stype = "CT";
    Close.RefBillId = "T1";
    std::string ErrMsg;
    ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg)) << ErrMsg;
    ASSERT_TRUE(Session.SendCloseBill(&Close, ErrMsg)) << ErrMsg;
    // All three posts are now waiting, because the desk was told to stay silent on each.
    ASSERT_TRUE(Session.CloseAll(PracticeId));
    // Listing T9 makes the 5303 result for T9 refer to a real open position. Only its ticket tells
    // it apart from the close waiting on T1.
    OpenBills.AddBill("T9");
    Desk.Desk->Push(5303, TradeResult("T9", 1.25, 5001, 0)); // closed another open position: not this close's
    // The five frames for ticket T1 come in a mixed order. Only the first 5303 and 5302 go to
    // Second, both 5306 frames go to the close-all receiver, and 5305 goes to neither.
    for (uint16_t Cmd : { 5306, 5303, 5302, 5305, 5306 })
        Desk.Desk->Push(Cmd, TradeResult("T1", 1.25, 5001, 0));
    Desk.Desk->Push(5302, TradeResult("T2", 0, 0, 30008).substr(0, 23)); // wrong length: ignored
    ASSERT_TRUE(WaitFor([&] { return Second.Results.size() == 2 && CloseAll.Results.size() == 2; }));
    // The extra pump gives any stray delivery time to arrive before the vectors are checked.
    UWaitPump::Pump(50);
    EXPECT_TRUE(First.Results.empty());
    EXPECT_EQ(Second.Cmds, (std::vector<uint16_t> { 5303, 5302 })) << "one result for each post, never a close-all's";
    EXPECT_EQ(CloseAll.Cmds, (std::vector<uint16_t> { 5306, 5306 })) << "never an order's result";
    EXPECT_TRUE(CloseAll.Refusals.empty());
    EXPECT_TRUE(Second.Refusals.empty());
    EXPECT_EQ(Second.Results[0].TicketText(), "T1");
    EXPECT_DOUBLE_EQ(Second.Results[1].Price, 1.25);
    // The order and the close leave Posts() once each has its result. The close-all's 5307 entry
    // stays because the receiver is still registered.
    ASSERT_EQ(Session.Posts().Count(), 1u) << "the close-all still counts its results";
    EXPECT_EQ(Session.Posts().All()[0].Cmd, 5307);
    // Passing the close-all receiver clears the close-all slot and leaves the trade dialog slot
    // alone.
    Session.ClearTradeDlg(&CloseAll);
    EXPECT_EQ(Session.CloseAllReceiver(), nullptr);
    EXPECT_EQ(Session.TradeDlg(), &Second) << "each is unregistered from its own place";

    Session.ClearTradeDlg(&First); // not the registered one: nothing changes
    EXPECT_EQ(Session.TradeDlg(), &Second);
    {
        TTestReceiver Gone;
        Session.SetTradeDlg(&Gone);
    }
    EXPECT_EQ(Session.TradeDlg(), nullptr) << "a destroyed receiver unregisters itself";
    // With no dialog registered, this order result reaches nobody, and Second keeps its two
    // results.
    Desk.Desk->Push(5302, TradeResult("T3", 1.0, 5001, 0));
    UWaitPump::Pump(50);
    EXPECT_EQ(Second.Results.size(), 2u);
}

TEST_F(ClientTradingTest, AMarketOrderAndItsCloseComeBackAsPushes)
{
    SignIn();
    TTestReceiver Dlg;
    Session.SetTradeDlg(&Dlg);
    TCustBillItem Order;
    SetBill(Order, "", PracticeId, 1, 1.08502);
    std::string ErrMsg;
    ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg)) << ErrMsg;
    // The result and the position arrive as separate pushes, so the wait needs both before the
    // ticket can be compared with the listed BillId.
    ASSERT_TRUE(WaitFor([&] { return Dlg.Results.size() == 1 && OpenBills.GetCount() == 1; }));
    EXPECT_EQ(Dlg.Results[0].Status, TTradeResultRec::StatusDone);
    const std::string Ticket = Dlg.Results[0].TicketText();
    EXPECT_EQ(OpenBills.GetItem(0)->BillId, Ticket);
    EXPECT_DOUBLE_EQ(Dlg.Results[0].Price, 1.08502);

    TCustBillItem Close;
    SetBill(Close, "", PracticeId, 1, 0);
    Close.stype = "CT";
    // The close names the ticket the order's result returned.
    Close.RefBillId = Ticket;
    ASSERT_TRUE(Session.SendCloseBill(&Close, ErrMsg)) << ErrMsg;
    ASSERT_TRUE(
        WaitFor([&] { return Dlg.Results.size() == 2 && OpenBills.GetCount() == 0 && Historys.GetCount() == 1; }));
    EXPECT_EQ(Historys.GetItem(0)->OPENBILLID, Ticket);

    // An order for a product the desk does not deal: a result with the server's code.
    TCustBillItem Bad;
    SetBill(Bad, "", PracticeId, 1, 1.0);
    Bad.Symbol = "NOSUCH";
    // SendNewBill succeeds because the refusal comes later as a result frame that carries
    // ErrorCode 30005, not as a failure to send.
    ASSERT_TRUE(Session.SendNewBill(&Bad, ErrMsg));
    ASSERT_TRUE(WaitFor([&] { return Dlg.Results.size() == 3; }));
    EXPECT_EQ(Dlg.Results[2].ErrorCode, 30005);
    EXPECT_NE(Dlg.Results[2].Status, TTradeResultRec::StatusDone);
}

TEST_F(ClientTradingTest, CloseAllClosesEveryPositionAndTheHistoryHoldsThem)
{
    SignIn();
    TTestReceiver Dlg;
    Session.SetTradeDlg(&Dlg);
    std::string ErrMsg;
    // Each order waits for its result before the next one goes. Both orders share product, side
    // and lot size, and an unanswered one of the same kind holds the next, as a later test shows.
    for (double Price : { 1.0851, 1.0852 }) {
        TCustBillItem Order;
        SetBill(Order, "", PracticeId, 1, Price);
        const size_t Before = Dlg.Results.size();
        ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg));
        ASSERT_TRUE(WaitFor([&] { return Dlg.Results.size() == Before + 1; })) << "one order at a time";
    }
    // Results can come before the position pushes, so the list is waited for separately.
    ASSERT_TRUE(WaitFor([&] { return OpenBills.GetCount() == 2; }));
    TTestReceiver CloseAll;
    Session.SetCloseAllReceiver(&CloseAll);
    ASSERT_TRUE(Session.CloseAll(PracticeId));
    // The close-all receiver gets one result for each closed position, two here.
    ASSERT_TRUE(WaitFor([&] { return OpenBills.GetCount() == 0 && CloseAll.Results.size() == 2; }));
    EXPECT_EQ(Dlg.Results.size(), 2u) << "the dialog has its orders' results only";
    // CloseAll returns false while the earlier close-all is still in Posts() counting its results.
    EXPECT_FALSE(Session.CloseAll(PracticeId)) << "a second close-all waits while the first counts its results";
    // The receiver counts no more (as the close-all does once every position is answered).
    Session.ClearTradeDlg(&CloseAll);
    // Registering again gives the refused close-all below a receiver for its refusal.
    Session.SetCloseAllReceiver(&CloseAll);

    // A refused close-all: the desk's error frame reaches the close-all receiver at once.
    Desk.Trading->FailNext(5307, 1, TDeskFailMode::ErrorReply);
    ASSERT_TRUE(Session.CloseAll(PracticeId));
    ASSERT_TRUE(WaitFor([&] { return CloseAll.Refusals.size() == 1; }));
    EXPECT_EQ(CloseAll.Refusals[0], TDeskTrading::ErrSystem);
    // The desk still has no positions: the first close-all closed both, and the refused one had
    // nothing to close.
    EXPECT_EQ(Desk.Trading->OpenCount(PracticeId), 0);

    TCustHistorys Period;
    // A period around now holds the two closed positions.
    ASSERT_TRUE(Session.QueryHistory(PracticeId, 0, NowDateTime() - 1, NowDateTime() + 1, &Period));
    EXPECT_EQ(Period.GetCount(), 2);
    // Period is reused. A query empties its list before filling it, so 0 is not left over from the
    // call before.
    ASSERT_TRUE(Session.QueryHistory(PracticeId, 0, NowDateTime() + 1, NowDateTime() + 2, &Period));
    EXPECT_EQ(Period.GetCount(), 0) << "nothing closed in a later period";
}

TEST_F(ClientTradingTest, ARefusedPostReachesTheOneWhoPostedItAndNoOtherError)
{
    SignIn();
    TTestReceiver Dlg, CloseAll;
    Session.SetTradeDlg(&Dlg);
    Session.SetCloseAllReceiver(&CloseAll);
    TCustBillItem Order;
    SetBill(Order, "", PracticeId, 1, 1.08502);
    std::string ErrMsg;
    ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg)) << ErrMsg;
    ASSERT_TRUE(WaitFor([&] { return Dlg.Results.size() == 1 && OpenBills.GetCount() == 1; }));
    TCustBillItem Close;
    SetBill(Close, "", PracticeId, 1, 0);
    Close.stype = "CT";
    // The close targets the one open position, which stays open because every case below is
    // refused.
    Close.RefBillId = Dlg.Results[0].TicketText();

    struct TCase
    {
        const char* Name;
        uint16_t Refused;
        bool ByCloseAll;
    };
    const TCase Cases[] = {
        { "an order", 5301, false },
        { "a close", 5304, false },
        { "a close of all", 5307, true },
    };
    for (const TCase& C : Cases) {
        Dlg.Refusals.clear();
        CloseAll.Refusals.clear();
        // FailNext with a count of 1 changes only the next request of that command; the later
        // requests in the loop are answered normally.
        Desk.Trading->FailNext(C.Refused, 1, TDeskFailMode::ErrorReply);
        if (C.Refused == 5301)
            ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg)) << C.Name;
        else if (C.Refused == 5304)
            ASSERT_TRUE(Session.SendCloseBill(&Close, ErrMsg)) << C.Name;
        else
            ASSERT_TRUE(Session.CloseAll(PracticeId)) << C.Name;
        // The wait stops at the first refusal, and the pump after it gives a wrongly routed second
        // refusal time to show up.
        ASSERT_TRUE(WaitFor([&] { return Dlg.Refusals.size() + CloseAll.Refusals.size() == 1; })) << C.Name;
        UWaitPump::Pump(50);
        const std::vector<int32_t> Refusal { TDeskTrading::ErrSystem };
        EXPECT_EQ(CloseAll.Refusals, C.ByCloseAll ? Refusal : std::vector<int32_t> {}) << C.Name;
        EXPECT_EQ(Dlg.Refusals, C.ByCloseAll ? std::vector<int32_t> {} : Refusal) << C.Name;
    }
    // None of the three refused posts changed the open list.
    EXPECT_EQ(OpenBills.GetCount(), 1);

    // An error that answers a request which gave up refuses no post.
    Dlg.Refusals.clear();
    CloseAll.Refusals.clear();
    // The silent close-all stays in Posts() with its receiver still registered, ready to take a
    // refusal by mistake.
    Desk.Trading->FailNext(5307, 1, TDeskFailMode::Silent);
    ASSERT_TRUE(Session.CloseAll(PracticeId));
    // The 2501 handler answers with a 102 error frame that the delay below makes arrive late.
    Desk.Desk->SetHandler(
        2501, [](TDeskSim& D, const TDeskRequest& R) { D.Reply(R, 102, std::string("\x42\x9c\x00\x00", 4)); });
    // 2 * ShortTimeout is 600 ms against a 300 ms timeout, so GetCompParams gives up before the
    // error arrives.
    Desk.Desk->Config().Faults.ReplyDelayMs = 2 * ShortTimeout;
    TCompParams Params;
    EXPECT_FALSE(Session.GetCompParams("C1", &Params, ErrMsg));
    // 900 ms lets the 600 ms reply arrive and be read while the close-all still waits.
    UWaitPump::Pump(3 * ShortTimeout);
    Desk.Desk->Config().Faults.ReplyDelayMs = 0;
    EXPECT_TRUE(CloseAll.Refusals.empty()) << "a late error of a request is no post's refusal";
}

// What the desk does with the posts before an order, and the refusal that comes back.
struct TEarlierPostCase
{
    const char* Name;
    uint16_t Earlier; // 323, 6501 or 5307
    bool CloseAllWaits; // a close-all receiver counts on the close-all's answer
    // The fault FailNext applies to the earlier post when EarlierFails is set: ErrorReply answers
    // with an error frame and Silent answers nothing.
    TDeskFailMode EarlierFault;
    bool EarlierFails;
    // The desk's delay on trade results in ms. Above ShortTimeout, the close-all's results come
    // after it has given up.
    int ResultDelayMs;
    // Makes the order after the earlier post be refused with ErrSystem.
    bool OrderRefused;
};

// gtest prints a parameter with this when a case fails, so messages show the case name instead of
// raw bytes.
void PrintTo(const TEarlierPostCase& C, std::ostream* Out)
{
    *Out << C.Name;
}

class ClientTradingEarlierPosts : public ClientTradingTest, public ::testing::WithParamInterface<TEarlierPostCase>
{
};

TEST_P(ClientTradingEarlierPosts, ARefusalIsTakenOnlyForThePostItAnswers)
{
    const TEarlierPostCase& C = GetParam();
    SignIn();
    TTestReceiver Dlg, CloseAll;
    Session.SetTradeDlg(&Dlg);
    TCustBillItem Order;
    SetBill(Order, "", PracticeId, 1, 1.08502);
    std::string ErrMsg;
    // A close-all needs a position to close, so one is opened first. Its result is cleared so that
    // Dlg counts only the order sent after the close-all.
    if (C.Earlier == 5307) {
        ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg)) << ErrMsg;
        ASSERT_TRUE(WaitFor([&] { return Dlg.Results.size() == 1 && OpenBills.GetCount() == 1; }));
        Dlg.Results.clear();
        if (C.CloseAllWaits)
            Session.SetCloseAllReceiver(&CloseAll);
    }
    if (C.EarlierFails)
        Desk.Trading->FailNext(C.Earlier, 1, C.EarlierFault);
    if (C.OrderRefused)
        Desk.Trading->FailNext(5301, 1, TDeskFailMode::ErrorReply);
    // The delay applies to every result, including the order's result.
    Desk.Trading->ResultDelayMs = C.ResultDelayMs;
    switch (C.Earlier) {
    case 323:
        ASSERT_TRUE(Session.PostCustomerRefresh(PracticeId));
        break;
    case 6501:
        ASSERT_TRUE(Session.NotifyClientReady());
        break;
    default:
        ASSERT_TRUE(Session.CloseAll(PracticeId));
    }
    ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg)) << ErrMsg;
    // The order must get exactly one outcome, either a result or a refusal.
    ASSERT_TRUE(WaitFor([&] { return Dlg.Results.size() + Dlg.Refusals.size() == 1; }));
    // The close-all went out and was not made to fail, so the desk closed the position.
    const bool Closed = C.Earlier == 5307 && !C.EarlierFails;
    // Results later than the request timeout come after the close-all was given up: nobody counts them.
    const bool GivenUp = Closed && C.CloseAllWaits && C.ResultDelayMs > ShortTimeout;
    // For example, LateCloseAllThenRefusedOrder gives Closed and GivenUp both true and so 0, while
    // a watched close-all answered in time would give 1.
    const size_t CloseAllResults = Closed && C.CloseAllWaits && !GivenUp ? 1 : 0;
    if (GivenUp) {
        EXPECT_TRUE(WaitFor([&] { return CloseAll.GivenUp == 1 && Desk.Trading->OpenCount(PracticeId) == 0; }));
    }
    EXPECT_TRUE(WaitFor([&] { return CloseAll.Results.size() == CloseAllResults; }));
    UWaitPump::Pump(50);
    if (C.OrderRefused) {
        EXPECT_EQ(Dlg.Refusals, (std::vector<int32_t> { TDeskTrading::ErrSystem }));
        EXPECT_TRUE(Dlg.Results.empty());
    } else {
        EXPECT_TRUE(Dlg.Refusals.empty()) << "the earlier post's refusal is not the order's";
        ASSERT_EQ(Dlg.Results.size(), 1u);
        EXPECT_EQ(Dlg.Results[0].Status, TTradeResultRec::StatusDone);
    }
    EXPECT_TRUE(CloseAll.Refusals.empty()) << "the order's refusal is not the close-all's";
    EXPECT_EQ(CloseAll.Results.size(), CloseAllResults);
    // For example, UnwatchedRefusedCloseAllThenDoneOrder keeps the first position (1) and opens
    // one by the order (1), giving 2. LateCloseAllThenRefusedOrder gives 0 + 0 = 0.
    EXPECT_EQ(OpenBills.GetCount(), (C.Earlier == 5307 && !Closed ? 1 : 0) + (C.OrderRefused ? 0 : 1));
}

// The name generator turns each Name into the test name, which gtest allows only when it contains
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientTradingEarlierPosts,
    ::testing::Values(
        TEarlierPostCase { "RefusedRefreshThenDoneOrder", 323, false, TDeskFailMode::ErrorReply, true, 0, false },
        TEarlierPostCase { "RefreshThenRefusedOrder", 323, false, TDeskFailMode::ErrorReply, false, 0, true },
        TEarlierPostCase { "RefusedReadyNoticeThenDoneOrder", 6501, false, TDeskFailMode::ErrorReply, true, 0, false },
        TEarlierPostCase { "ReadyNoticeThenRefusedOrder", 6501, false, TDeskFailMode::ErrorReply, false, 0, true },
        TEarlierPostCase { "SilentCloseAllThenRefusedOrder", 5307, true, TDeskFailMode::Silent, true, 0, true },
        TEarlierPostCase { "LateCloseAllThenRefusedOrder", 5307, true, TDeskFailMode::Silent, false, 400, true },
        TEarlierPostCase { "UnwatchedRefusedCloseAllThenDoneOrder", 5307, false, TDeskFailMode::ErrorReply, true, 0,
                           false }),
    [](const ::testing::TestParamInfo<TEarlierPostCase>& Info) { return std::string(Info.param.Name); });

// The desk never answers the line probe that must show it past a refresh: the order is not posted, and says so
// with the text of its code once.
TEST_F(ClientTradingTest, AnOrderTheDeskIsNeverSeenPastARefreshForIsRefusedWithTheNetworkTextOnce)
{
    SignIn();
    // An empty handler reads the probe and never replies.
    Desk.Desk->SetHandler(TDeskSim::ProbeCmd, [](TDeskSim&, const TDeskRequest&) {});
    // After the refresh, the next order needs the probe answered before it is posted.
    ASSERT_TRUE(Session.PostCustomerRefresh(PracticeId));
    TCustBillItem Order;
    SetBill(Order, "", PracticeId, 1, 1.08502);
    std::string ErrMsg;
    EXPECT_FALSE(Session.SendNewBill(&Order, ErrMsg));
    // ErrMsg is compared whole, so the network text must appear exactly once.
    EXPECT_EQ(ErrMsg, FromUtf8("网络连接无效或操作超时"));
    // The order never reached the desk.
    EXPECT_EQ(Desk.Trading->Requests(5301), 0);
}

// Opens one market position of Lots lots of EURUSD for the account and returns its ticket.
std::string OpenPosition(TClientTrading& Session, TCustBills& OpenBills, int32_t Lots)
{
    // A local receiver, cleared before returning, so the session is not left with a dialog this
    // function owns.
    TTestReceiver Dlg;
    Session.SetTradeDlg(&Dlg);
    TCustBillItem Order;
    SetBill(Order, "", PracticeId, 1, 1.08502);
    Order.Qty = Lots;
    // Amount is Lots times 100000: one lot gives 100000 and two give 200000.
    Order.Amount = Lots * 100000;
    std::string ErrMsg;
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(Session.SendNewBill(&Order, ErrMsg)) << ErrMsg;
    const int Before = OpenBills.GetCount();
    EXPECT_TRUE(UWaitPump::WaitFor([&] { return Dlg.Results.size() == 1 && OpenBills.GetCount() == Before + 1; },
                                   2000));
    Session.ClearTradeDlg(&Dlg);
    // An empty ticket comes back when no result arrived in time.
    return Dlg.Results.empty() ? std::string() : Dlg.Results[0].TicketText();
}

// A close of Position at price 0 with stype "CT", returned by reference so the call can be used
// inline.
TCustBillItem& SetClose(TCustBillItem& Close, const std::string& Position)
{
    SetBill(Close, "", PracticeId, 1, 0);
    Close.stype = "CT";
    Close.RefBillId = Position;
    return Close;
}

TEST_F(ClientTradingTest, AnUnansweredCloseHoldsOnlyACloseOfItsOwnPositionUntilTheListsSettleIt)
{
    SignIn();
    std::vector<TClientTrading::TLateAnswer> Late;
    // OnLateAnswer reports what became of posts whose dialog gave up, either from the lists or
    // from a late result.
    Session.OnLateAnswer = [&](const TClientTrading::TLateAnswer& A) { Late.push_back(A); };
    const std::string A = OpenPosition(Session, OpenBills, 1);
    const std::string B = OpenPosition(Session, OpenBills, 1);
    std::string ErrMsg;
    TCustBillItem CloseA, CloseB;
    SetClose(CloseA, A);
    SetClose(CloseB, B);
    {
        TTestReceiver Dlg;
        Session.SetTradeDlg(&Dlg);
        // The desk takes A's close and never answers it.
        Desk.Trading->FailNext(5304, 1, TDeskFailMode::Silent);
        ASSERT_TRUE(Session.SendCloseBill(&CloseA, ErrMsg)) << ErrMsg;
        // Sent rises at once, before any answer.
        EXPECT_EQ(Dlg.Sent, 1);
        ErrMsg.clear();
        // The session refuses a second close of A while the first still waits; ErrMsg carries the
        // hold text.
        EXPECT_FALSE(Session.SendCloseBill(&CloseA, ErrMsg)) << "a second close of the same position waits";
        EXPECT_NE(ErrMsg.find(FromUtf8("平仓 #") + A), std::string::npos) << "the hold names the close it waits for";
        // Only one 5304 reached the desk: the held second close was never sent.
        ASSERT_TRUE(WaitFor([&] { return Dlg.GivenUp == 1; }));
        EXPECT_EQ(Desk.Trading->Requests(5304), 1);
    } // the dialog gave up and closed

    // A close of another position goes out: the lists first settle the close nobody answered.
    TTestReceiver DlgB;
    Session.SetTradeDlg(&DlgB);
    // This send first settles A's unanswered close from the lists, before B's close goes out.
    ASSERT_TRUE(Session.SendCloseBill(&CloseB, ErrMsg)) << ErrMsg;
    ASSERT_TRUE(WaitFor([&] { return DlgB.Results.size() == 1; }));
    EXPECT_EQ(DlgB.Results[0].Status, TTradeResultRec::StatusDone) << "the close of B is confirmed as its own";
    // Exactly one late answer, for A's close, which was never carried out because A is still
    // listed.
    ASSERT_EQ(Late.size(), 1u);
    EXPECT_TRUE(Late[0].Settled);
    EXPECT_FALSE(Late[0].Fate.CarriedOut) << "A is still listed: its close was not carried out";
    EXPECT_EQ(Late[0].Bill->RefBillId, A);

    // A's position can be closed again; its close is answered as its own.
    TTestReceiver DlgA;
    Session.SetTradeDlg(&DlgA);
    ASSERT_TRUE(Session.SendCloseBill(&CloseA, ErrMsg)) << ErrMsg;
    ASSERT_TRUE(WaitFor([&] { return DlgA.Results.size() == 1 && OpenBills.GetCount() == 0; }));
    EXPECT_EQ(DlgA.Results[0].Status, TTradeResultRec::StatusDone);
    EXPECT_EQ(DlgB.Results.size(), 1u);
    // Three 5304 requests: A's silent close, B's close and A's second close. The held attempt is
    // not among them.
    EXPECT_EQ(Desk.Trading->Requests(5304), 3);
    Session.ClearTradeDlg(&DlgA);
}

TEST_F(ClientTradingTest, AClosesPositionGoneFromThePushedListSettlesItAndItsLateResultIsStillItsOwn)
{
    SignIn();
    std::vector<TClientTrading::TLateAnswer> Late;
    Session.OnLateAnswer = [&](const TClientTrading::TLateAnswer& A) { Late.push_back(A); };
    const std::string A = OpenPosition(Session, OpenBills, 1);
    // 150 ms is half the timeout, so results come late but within the 300 ms wait.
    Desk.Trading->ResultDelayMs = ShortTimeout / 2;
    TCustBillItem Close;
    SetClose(Close, A);
    std::string ErrMsg;
    TTestReceiver Dlg;
    {
        // A page that waits shows the answer, not the list.
        Session.SetTradeDlg(&Dlg);
        ASSERT_TRUE(Session.SendCloseBill(&Close, ErrMsg)) << ErrMsg;
        ASSERT_TRUE(WaitFor([&] { return Dlg.Results.size() == 1; }));
        // The waiting dialog received the result itself, so nothing was settled from the lists for
        // it.
        EXPECT_TRUE(Dlg.Settled.empty());
        Session.ClearTradeDlg(&Dlg);
    }
    // B is opened, and Close is reused for it.
    const std::string B = OpenPosition(Session, OpenBills, 1);
    SetClose(Close, B);
    {
        // Gone is destroyed before B's delayed result comes.
        TTestReceiver Gone;
        Session.SetTradeDlg(&Gone);
        ASSERT_TRUE(Session.SendCloseBill(&Close, ErrMsg)) << ErrMsg;
    } // its dialog closed before the answer
    // The desk pushes the closed position before its late result: the close is told as carried out at once.
    ASSERT_TRUE(WaitFor([&] { return Late.size() == 1; }));
    EXPECT_TRUE(Late[0].Settled);
    EXPECT_TRUE(Late[0].Fate.CarriedOut);
    // Once settled, B's close no longer holds another close of B.
    EXPECT_EQ(Session.Posts().Holding(5304, &Close), nullptr) << "a settled close holds nothing";
    ASSERT_TRUE(WaitFor([&] { return Late.size() == 2; }));
    // The result that follows is also reported through OnLateAnswer, as a result this time
    // (Settled false) with B's ticket.
    EXPECT_FALSE(Late[1].Settled) << "the late result is told as its own";
    EXPECT_EQ(Late[1].Result.Status, TTradeResultRec::StatusDone);
    EXPECT_EQ(Late[1].Bill->RefBillId, B);
    Desk.Trading->ResultDelayMs = 0;
    // Nothing remains in Posts() after the late result.
    EXPECT_EQ(Session.Posts().Count(), 0u);
}

TEST_F(ClientTradingTest, AnOrderIsHeldOnlyByAnUnansweredOneOfTheSameProductSideAndLots)
{
    SignIn();
    std::vector<TClientTrading::TLateAnswer> Late;
    Session.OnLateAnswer = [&](const TClientTrading::TLateAnswer& A) { Late.push_back(A); };
    TCustBillItem Buy, Other;
    SetBill(Buy, "", PracticeId, 1, 1.08502);
    SetBill(Other, "", PracticeId, 1, 1.08502);
    // Other differs from Buy only in lot size: 2 lots and 200000.
    Other.Qty = 2;
    Other.Amount = 200000;
    std::string ErrMsg;
    {
        TTestReceiver First;
        Session.SetTradeDlg(&First);
        // The first buy gets no answer, and its dialog is destroyed at the end of the block while
        // the post waits.
        Desk.Trading->FailNext(5301, 1, TDeskFailMode::Silent);
        ASSERT_TRUE(Session.SendNewBill(&Buy, ErrMsg)) << ErrMsg;
    } // its dialog closed while it waited
    TTestReceiver Second;
    Session.SetTradeDlg(&Second);
    ErrMsg.clear();
    EXPECT_FALSE(Session.SendNewBill(&Buy, ErrMsg)) << "its result could be taken for the first's";
    // rfind(..., 0) == 0 checks that the message starts with the hold text.
    EXPECT_EQ(ErrMsg.rfind(FromUtf8("上一笔交易请求还没有得到服务器的回复,请稍后再试.\n请查看持仓和挂单列表."), 0), 0u);
    EXPECT_NE(ErrMsg.find(FromUtf8("市价订单")), std::string::npos) << "the hold names the order it waits for";
    EXPECT_NE(ErrMsg.find("EURUSD"), std::string::npos);
    // Two lots differ from the waiting one-lot buy, so this order is not held.
    ASSERT_TRUE(Session.SendNewBill(&Other, ErrMsg)) << "another lot size is told apart: " << ErrMsg;
    ASSERT_TRUE(WaitFor([&] { return Second.Results.size() == 1; }));
    EXPECT_EQ(Second.Results[0].Status, TTradeResultRec::StatusDone);
    // Once its time is over the first is settled from the lists, and the same order goes out again.
    UWaitPump::Pump(ShortTimeout + 50);
    EXPECT_TRUE(Late.empty());
    TTestReceiver Third;
    Session.SetTradeDlg(&Third);
    // The send settles the first buy before going out and reports it through OnLateAnswer before
    // returning, which is why Late can be checked right after.
    ASSERT_TRUE(Session.SendNewBill(&Buy, ErrMsg)) << ErrMsg;
    ASSERT_EQ(Late.size(), 1u) << "the trader is told what became of the first";
    EXPECT_TRUE(Late[0].Settled);
    // The lists hold the two-lot position and no one-lot one, so the first buy was not carried
    // out.
    EXPECT_FALSE(Late[0].Fate.CarriedOut) << "the lists hold only the two-lot order";
    EXPECT_EQ(Late[0].Bill->Qty, 1);
    ASSERT_TRUE(WaitFor([&] { return Third.Results.size() == 1; }));
    EXPECT_EQ(Third.Results[0].Status, TTradeResultRec::StatusDone);
    EXPECT_EQ(Late.size(), 1u) << "the third's result is its own";
    // Two positions: the two-lot order and the third one-lot buy.
    EXPECT_EQ(OpenBills.GetCount(), 2);
    Session.ClearTradeDlg(&Third);
}

TEST_F(ClientTradingTest, AfterTheLinkCameBackThePostsOfTheOldOneAreSettledFromTheListsAndTradingGoesOn)
{
    struct TCase
    {
        const char* Name;
        bool Close; // a close the desk carried out while the link was down, else an order it never answered
    };
    // Both cases share one fixture, so each iteration signs in again and closes its position at
    // the end.
    for (const TCase& C : { TCase { "an unanswered order", false }, TCase { "a close done while down", true } }) {
        SignIn();
        Session.Client()->SetTimerInterval(50);
        std::vector<TClientTrading::TLateAnswer> Late;
        Session.OnLateAnswer = [&](const TClientTrading::TLateAnswer& A) { Late.push_back(A); };
        const std::string Position = C.Close ? OpenPosition(Session, OpenBills, 1) : std::string();
        TTestReceiver Dlg;
        Session.SetTradeDlg(&Dlg);
        TCustBillItem Buy, Close;
        // In the order case Position is empty and Close is never sent.
        SetClose(Close, Position);
        SetBill(Buy, "", PracticeId, 1, 1.08502);
        std::string ErrMsg;
        const int Relogins = Desk.Trading->Requests(307);
        if (C.Close) {
            // A 150 ms result delay lets the drop come after the desk closed the position but
            // before its result is delivered.
            Desk.Trading->ResultDelayMs = 150;
            ASSERT_TRUE(Session.SendCloseBill(&Close, ErrMsg)) << C.Name << ": " << ErrMsg;
            // Dropped once the desk has the close: its result and pushes go nowhere.
            ASSERT_TRUE(WaitFor([&] { return Desk.Trading->OpenCount(PracticeId) == 0; })) << C.Name;
        } else {
            // The desk reads the order and never answers it.
            Desk.Trading->FailNext(5301, 1, TDeskFailMode::Silent);
            ASSERT_TRUE(Session.SendNewBill(&Buy, ErrMsg)) << C.Name << ": " << ErrMsg;
            ASSERT_TRUE(WaitFor([&] { return Desk.Trading->Requests(5301) >= 1; })) << C.Name;
        }
        Desk.Desk->DropLinks(TDeskPort::Trade);
        // After the reconnect the session reloads the lists, settles the old post from them and
        // tells the waiting Dlg through DoPostSettled.
        ASSERT_TRUE(WaitFor([&] { return Dlg.Settled.size() == 1; })) << C.Name;
        EXPECT_EQ(Desk.Trading->Requests(307), Relogins + 1) << C.Name;
        // The close is found carried out and the unanswered order is found not carried out.
        EXPECT_EQ(Dlg.Settled[0].CarriedOut, C.Close) << C.Name;
        // Empty in both cases: the close removed the position and the order never opened one.
        EXPECT_EQ(OpenBills.GetCount(), 0) << C.Name << ": the lists were loaded again";
        Desk.Trading->ResultDelayMs = 0;
        // The next order goes out and is confirmed as its own.
        TTestReceiver Next;
        Session.SetTradeDlg(&Next);
        ASSERT_TRUE(Session.SendNewBill(&Buy, ErrMsg)) << C.Name << ": " << ErrMsg;
        ASSERT_TRUE(WaitFor([&] { return Next.Results.size() == 1 && OpenBills.GetCount() == 1; })) << C.Name;
        EXPECT_EQ(Next.Results[0].Status, TTradeResultRec::StatusDone) << C.Name;
        EXPECT_TRUE(Dlg.Results.empty() && Dlg.Refusals.empty()) << C.Name;
        EXPECT_TRUE(Late.empty()) << C.Name << ": told on the page that waited";
        // Clean for the next case: the position goes again.
        Session.ClearTradeDlg(&Next);
        TTestReceiver Closer;
        Session.SetTradeDlg(&Closer);
        TCustBillItem CloseNext;
        SetClose(CloseNext, Next.Results[0].TicketText());
        ASSERT_TRUE(Session.SendCloseBill(&CloseNext, ErrMsg)) << C.Name << ": " << ErrMsg;
        ASSERT_TRUE(WaitFor([&] { return Closer.Results.size() == 1 && OpenBills.GetCount() == 0; })) << C.Name;
        Session.ClearTradeDlg(&Closer);
        // The lambda captures Late, which dies at the end of the iteration, so the callback is
        // cleared before it could run with a dangling reference.
        Session.OnLateAnswer = nullptr;
    }
}

TEST_F(ClientTradingTest, APostMadeWhileTheLinkSignsInAgainTakesItsOwnRefusal)
{
    // The same sequence runs three times in one fixture; each run signs in again and must leave
    // Posts() empty.
    for (int Run = 0; Run < 3; ++Run) {
        SignIn();
        Session.Client()->SetTimerInterval(60000); // the post itself brings the link back
        Desk.Desk->DropLinks(TDeskPort::Trade);
        // The session must see the link as down, so the order below is what brings it back.
        ASSERT_TRUE(WaitFor([&] { return !Session.GetConnected(); })) << Run;
        // With replies 200 ms late, the refresh fired at 80 ms comes while the new link still
        // waits for its sign-in answer.
        Desk.Desk->Config().Faults.ReplyDelayMs = 200;
        TTestReceiver Dlg;
        Session.SetTradeDlg(&Dlg);
        Desk.Trading->FailNext(5301, 1, TDeskFailMode::ErrorReply);
        const int Refreshes = Desk.Trading->Requests(323);
        bool Refreshed = false;
        // The single shot runs while SendNewBill or the wait pumps events, so the refresh is
        // posted during the relogin.
        QTimer::singleShot(80, [&] { Refreshed = Session.PostCustomerRefresh(PracticeId); });
        TCustBillItem Buy;
        SetBill(Buy, "", PracticeId, 1, 1.08502);
        std::string ErrMsg;
        ASSERT_TRUE(Session.SendNewBill(&Buy, ErrMsg)) << Run << ": " << ErrMsg;
        ASSERT_TRUE(WaitFor([&] { return Dlg.Refusals.size() == 1; })) << Run;
        // PostCustomerRefresh returned false, and no 323 reached the desk.
        EXPECT_FALSE(Refreshed) << Run << ": not sent before the new link was signed in";
        EXPECT_EQ(Desk.Trading->Requests(323), Refreshes) << Run;
        // The order's refusal is the desk's ErrSystem and reached this dialog, not the refresh.
        EXPECT_EQ(Dlg.Refusals[0], TDeskTrading::ErrSystem) << Run;
        Desk.Desk->Config().Faults.ReplyDelayMs = 0;
        UWaitPump::Pump(50);
        EXPECT_EQ(Session.Posts().Count(), 0u) << Run << ": nothing is left to hold the next order";
        Session.ClearTradeDlg(&Dlg);
    }
}

TEST_F(ClientTradingTest, ACloseAllsLateResultIsNeverTakenForALaterCloseAllsAnswer)
{
    SignIn();
    OpenPosition(Session, OpenBills, 1);
    // The terminal's list does not show the position yet: the first close-all goes out with no receiver.
    OpenBills.Clear();
    // The reply delay of 300 ms and the result delay of 450 ms put the first close-all's results
    // after the second close-all has been posted.
    Desk.Desk->Config().Faults.ReplyDelayMs = 300;
    Desk.Trading->ResultDelayMs = 450;
    // Timeouts of 3000 ms keep every post waiting through those delays, so nothing gives up.
    Session.Timeout = 3000;
    Session.Client()->Timeout = 3000;
    // The first close-all goes out with no receiver registered.
    ASSERT_TRUE(Session.CloseAll(PracticeId));
    ASSERT_TRUE(WaitFor([&] { return Desk.Trading->Requests(5307) == 1; }));
    TTestReceiver CloseAll, Dlg;
    Session.SetCloseAllReceiver(&CloseAll);
    // The second close-all is answered with an error frame.
    Desk.Trading->FailNext(5307, 1, TDeskFailMode::ErrorReply);
    ASSERT_TRUE(Session.CloseAll(PracticeId));
    Session.SetTradeDlg(&Dlg);
    TCustBillItem Buy;
    SetBill(Buy, "", PracticeId, 1, 1.08502);
    std::string ErrMsg;
    ASSERT_TRUE(Session.SendNewBill(&Buy, ErrMsg)) << ErrMsg;
    // The order's outcome comes after both close-alls, with their late results and refusal in
    // between.
    ASSERT_TRUE(WaitFor([&] { return Dlg.Results.size() + Dlg.Refusals.size() == 1; }));
    EXPECT_TRUE(Dlg.Refusals.empty()) << "the second close-all's refusal is not the order's";
    ASSERT_EQ(Dlg.Results.size(), 1u);
    EXPECT_EQ(Dlg.Results[0].Status, TTradeResultRec::StatusDone);
    // The error frame reaches the close-all receiver as the second close-all's refusal.
    EXPECT_EQ(CloseAll.Refusals, (std::vector<int32_t> { TDeskTrading::ErrSystem }));
    Desk.Desk->Config().Faults.ReplyDelayMs = 0;
    Desk.Trading->ResultDelayMs = 0;
    Session.Timeout = ShortTimeout;
    Session.Client()->Timeout = ShortTimeout;
    // The first close-all closed the earlier position; the position the desk still holds is the
    // order's.
    EXPECT_EQ(Desk.Trading->OpenCount(PracticeId), 1) << "the desk holds the order's position";
    Session.ClearTradeDlg(&Dlg);
    Session.ClearTradeDlg(&CloseAll);
}

TEST_F(ClientTradingTest, ALateReplyOfAQueryIntoItsOwnListLeavesThePushedListAlone)
{
    SignIn();
    // These two entries stand for the pushed history that a late reply must not replace.
    Historys.Add()->OPENBILLID = "H1";
    Historys.Add()->OPENBILLID = "H2";
    // The reply uses 6022, the same command as the full-history push.
    Desk.Desk->SetHandler(6022, [](TDeskSim& D, const TDeskRequest& R) {
        TCustHistorys Empty;
        D.Reply(R, 6022, ModelTest::ListBytes(Empty));
    });
    // A 600 ms delay against the 300 ms timeout makes QueryHistoryBy give up first.
    Desk.Desk->Config().Faults.ReplyDelayMs = 2 * ShortTimeout;
    TCustBill_Query Query;
    Query.CustId = PracticeId;
    TCustHistorys Own;
    const int Events = HistoryEvents;
    EXPECT_FALSE(Session.QueryHistoryBy(&Query, &Own));
    // 900 ms lets the late 6022 reply arrive and be read.
    UWaitPump::Pump(3 * ShortTimeout);
    Desk.Desk->Config().Faults.ReplyDelayMs = 0;
    EXPECT_EQ(Historys.GetCount(), 2) << "the late reply is no push of the full list";
    EXPECT_EQ(HistoryEvents, Events);
}

TEST_F(ClientTradingTest, PushedProductsCompanyAndParametersReplaceTheirs)
{
    SignIn();
    TProducts Pushed;
    Pushed.Add()->Symbol = "AUDUSD";
    Desk.Desk->Push(2012, ModelTest::ListBytes(Pushed));
    ASSERT_TRUE(WaitFor([&] { return ProductEvents == 1; }));
    ASSERT_EQ(Products.GetCount(), 1);
    EXPECT_EQ(Products.GetItem(0)->Symbol, "AUDUSD");

    int CompanyEvents = 0;
    Session.OnCompanyChanged = [&](TClientTrading*) { ++CompanyEvents; };
    // Online is set before the push so the test can show that the push keeps it.
    Company.Online = 1;
    TCompanyItem PushedCompany;
    PushedCompany.CompId = "C09";
    Desk.Desk->Push(2001, ModelTest::RecordOf(PushedCompany));
    ASSERT_TRUE(WaitFor([&] { return CompanyEvents == 1; }));
    EXPECT_EQ(Company.CompId, "C09");
    EXPECT_EQ(Company.Online, 1) << "kept over the push";

    TSYSParams Params;
    TSYSParamItem* Param = Params.Add();
    Param->ParamId = "DisablePendBill";
    Param->ParamValue = "1";
    Param->State = 1;
    Desk.Desk->Push(2041, ModelTest::ListBytes(Params));
    // The 2041 push replaces SYSParams, and DisablePendBill then reads as true.
    ASSERT_TRUE(WaitFor([&] { return SYSParams.GetParamBool("DisablePendBill", false); }));
}

TEST_F(ClientTradingTest, PendingChangesWaitForTheirTradeReply)
{
    SignIn();
    TCustBillItem Order;
    // State 2 makes this a pending order at 1.0800.
    SetBill(Order, "", PracticeId, 2, 1.0800);
    std::string ErrMsg;
    ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg));
    ASSERT_TRUE(WaitFor([&] { return PendBills.GetCount() == 1; }));
    TCustBillItem Change;
    // Change copies the listed pending bill, so it carries the BillId the desk assigned.
    Change.Assign(*PendBills.GetItem(0));
    Change.Stop = 1.07;
    ASSERT_TRUE(Session.ModifyBill(&Change, ErrMsg)) << ErrMsg;
    // ModifyBill succeeds on the reply; the list only changes when the pending push comes.
    ASSERT_TRUE(WaitFor([&] { return PendBills.GetCount() == 1 && PendBills.GetItem(0)->Stop == 1.07; }));

    ASSERT_TRUE(Session.CancelPending(&Change, ErrMsg)) << ErrMsg;
    ASSERT_TRUE(WaitFor([&] { return PendBills.GetCount() == 0; }));
    ErrMsg.clear();
    EXPECT_FALSE(Session.CancelPending(&Change, ErrMsg)) << "already cancelled";
    // The second cancel fails with resource text 30011, taken from the desk's answer.
    EXPECT_EQ(ErrMsg, Resources.GetResById("", 30011, "x"));
}

TEST_F(ClientTradingTest, TradeRepliesOfEveryShapeGiveTheirTexts)
{
    SignIn();
    struct TCase
    {
        const char* Name;
        uint16_t ReplyCmd;
        std::string Data;
        bool Ok;
        int Code; // 0: no text expected
    };
    // The reply command decides: a 102 reply fails even with a done status, and a body of 5 bytes
    // is not a result and gives 30000.
    const TCase Cases[] = {
        { "done", 101, TradeResult("1", 1.0, 5001, 0), true, 0 },
        { "refused with 101", 101, TradeResult("1", 1.0, 0, 30013), false, 30013 },
        { "other reply, done status", 102, TradeResult("1", 1.0, 5001, 30012), false, 30012 },
        { "wrong length", 101, "12345", false, 30000 },
    };
    TCustBillItem Target;
    SetBill(Target, "X1", PracticeId, 2, 1.0);
    for (const TCase& C : Cases) {
        // The handler captures C by reference, which stays valid for the call in the same
        // iteration.
        Desk.Desk->SetHandler(5203, [&](TDeskSim& D, const TDeskRequest& R) { D.Reply(R, C.ReplyCmd, C.Data); });
        std::string ErrMsg;
        EXPECT_EQ(Session.CancelPending(&Target, ErrMsg), C.Ok) << C.Name;
        if (C.Code) {
            EXPECT_EQ(ErrMsg, Resources.GetResById("", C.Code, "x")) << C.Name;
        }
    }
}

TEST_F(ClientTradingTest, QueriesEmptyTheirListFirstAndFillItFromTheReply)
{
    SignIn();
    TCustBillItem Order;
    SetBill(Order, "", PracticeId, 1, 1.0850);
    std::string ErrMsg;
    ASSERT_TRUE(Session.SendNewBill(&Order, ErrMsg));
    ASSERT_TRUE(WaitFor([&] { return OpenBills.GetCount() == 1; }));

    TCustBills Queried(false);
    // The second argument picks the state: 1 finds the open market position and 2 finds no pending
    // order.
    ASSERT_TRUE(Session.QueryBills(PracticeId, 1, &Queried));
    EXPECT_EQ(Queried.GetCount(), 1);
    ASSERT_TRUE(Session.QueryBills(PracticeId, 2, &Queried));
    EXPECT_EQ(Queried.GetCount(), 0);

    TCustFundItem Deposit;
    Deposit.CUSTID = PracticeId;
    Deposit.FUNDTYPE = "DP";
    Deposit.AMOUNT = 10000;
    Desk.Trading->AddFund(Deposit);
    TCustFund_Query FundQuery;
    FundQuery.CustId = PracticeId;
    TCustFunds Funds;
    // A stale entry shows that QueryFunds empties the list before filling it.
    Funds.Add()->FUNDTYPE = "stale";
    TCustFundSumms Summary;
    EXPECT_TRUE(Session.QueryFunds(&FundQuery, &Funds));
    ASSERT_EQ(Funds.GetCount(), 1);
    EXPECT_EQ(Funds.GetItem(0)->FUNDTYPE, "DP");
    EXPECT_TRUE(Session.QueryFundSummary(&FundQuery, &Summary));
    ASSERT_EQ(Summary.GetCount(), 1);
    // The summary's balance comes from the single 10000 deposit.
    EXPECT_DOUBLE_EQ(Summary.GetItem(0)->Balance, 10000);

    // A dead link: the list is emptied before the request and stays empty.
    ASSERT_TRUE(Session.QueryBills(PracticeId, 1, &Queried));
    Desk.Desk->Stop();
    // With the desk stopped and the session inactive, the query cannot be sent.
    Session.SetActive(false);
    EXPECT_FALSE(Session.QueryBills(PracticeId, 1, &Queried));
    // The list was emptied before the failed request and stays empty.
    EXPECT_EQ(Queried.GetCount(), 0);
}

TEST_F(ClientTradingTest, GetCompanyWithAnUnexpectedReplyLeavesTheTextAlone)
{
    SignIn();
    // 999 is a reply command the session does not expect for this request.
    Desk.Desk->SetHandler(2001, [](TDeskSim& D, const TDeskRequest& R) { D.Reply(R, 999, ""); });
    std::string ErrMsg = "before";
    EXPECT_FALSE(Session.GetCompany("root", &Company, ErrMsg));
    // An unexpected reply fails the call without writing any text.
    EXPECT_EQ(ErrMsg, "before");
}

TEST_F(ClientTradingTest, APasswordChangeSendsTheFortyOneByteRecord)
{
    SignIn();
    std::string Sent;
    Desk.Desk->SetHandler(20, [&](TDeskSim& D, const TDeskRequest& R) {
        // Keeps the request bytes for comparison with the expected record.
        Sent = std::string(R.Data);
        // An empty 101 reply counts as success.
        D.Reply(R, 101, "");
    });
    std::string ErrMsg;
    ASSERT_TRUE(Session.ChangePassword("ABCDEFGHIJKLMNOPQRSTUVWXY", 0, "0123456789abcdef", ErrMsg));
    const std::string Expected
        = std::string("ABCDEFGHIJKLMNOPQRS") + '\0' + '\0' + "0123456789abcdef" + std::string(4, '\0');
    EXPECT_EQ(Sent, Expected);

    Desk.Desk->SetHandler(20,
                          [](TDeskSim& D, const TDeskRequest& R) { D.Reply(R, 102, std::string("\x56\x4e\0\0", 4)); });
    EXPECT_FALSE(Session.ChangePassword(PracticeId, 0, "x", ErrMsg));
    EXPECT_EQ(ErrMsg, Resources.GetResById("", 20054, FromUtf8("修改密码失败"))) << "code 0x4e56";
}

TEST_F(ClientTradingTest, AChangedPasswordIsTheOneThatSignsIn)
{
    SignIn();
    std::string ErrMsg;
    // The old digest is kept so the test can show it no longer signs in.
    const std::string OldDigest = Customer.password;
    ASSERT_TRUE(Session.ChangePassword(PracticeId, 0, GetPasswordHash("fresh one"), ErrMsg)) << ErrMsg;
    // The desk pushes the account afterwards, carrying the new digest as a real server's record does.
    ASSERT_TRUE(WaitFor([&] { return Customer.password == GetPasswordHash("fresh one"); }));
    Customer.password = OldDigest;
    int Code = 0;
    EXPECT_FALSE(Session.Login(&Customer, Code)) << "the old password";
    EXPECT_EQ(Code, TDeskTrading::ErrWrongPassword);
    Customer.password = GetPasswordHash("fresh one");
    EXPECT_TRUE(Session.Login(&Customer, Code)) << Code;
    // Only the signed-in account may change its password; another id fails.
    EXPECT_FALSE(Session.ChangePassword("SOMEONE", 0, GetPasswordHash("x"), ErrMsg)) << "only the own account";
}

TEST_F(ClientTradingTest, TheAccountLoadRequestsReadIntoTheirLists)
{
    SignIn();
    std::string ErrMsg;
    ASSERT_TRUE(Session.GetSYSParams(&SYSParams, ErrMsg)) << ErrMsg;
    // The desk's parameters set PendBillUseMrg to 1.
    EXPECT_EQ(SYSParams.GetParamInt("PendBillUseMrg", 0), 1);
    ASSERT_TRUE(Session.GetCustomer(PracticeId, &Customer, ErrMsg)) << ErrMsg;
    EXPECT_EQ(Customer.CompId, "C01");
    EXPECT_EQ(Customer.bOnline, 1);
    ASSERT_TRUE(Session.GetCompany("C01", &Company, ErrMsg)) << ErrMsg;
    EXPECT_EQ(Company.CompId, "C01");
    ASSERT_TRUE(Session.GetProducts(&Products, ErrMsg)) << ErrMsg;
    EXPECT_EQ(Products.GetCount(), 3);
    // The one product event comes from GetProducts itself.
    EXPECT_EQ(ProductEvents, 1);
    TSymbolTicks* Entry = nullptr;
    // XAUUSD is one of the desk's three products, found in the quote store after the load.
    EXPECT_TRUE(Ticks.FindSymbol("XAUUSD", Entry)) << "every product is registered with the quote store";
    ASSERT_TRUE(Session.GetCompParams("C01", &CompParams, ErrMsg));
    EXPECT_EQ(CompParams.GetCount(), 2);

    // A late account reply is taken as a push.
    Desk.Desk->Config().Faults.ReplyDelayMs = 2 * ShortTimeout;
    const int Before = CustomerEvents;
    EXPECT_FALSE(Session.GetCustomer(PracticeId, &Customer, ErrMsg));
    // The timed-out GetCustomer returns the 10002 text; the late reply then raises a customer
    // event as a push would.
    EXPECT_EQ(ErrMsg, Resources.GetResById("", 10002, "x"));
    ASSERT_TRUE(WaitFor([&] { return CustomerEvents == Before + 1; }));
}

TEST_F(ClientTradingTest, RegistrationGivesTheServersAccount)
{
    // No SignIn: registration runs on an active link without an account.
    Session.SetActive(true);
    TCustomerItem NewCustomer;
    NewCustomer.FirstName = "Wei";
    std::string ErrMsg;
    ASSERT_TRUE(Session.RegisterCustomer(&NewCustomer, ErrMsg)) << ErrMsg;
    // The desk assigns the account id.
    EXPECT_FALSE(NewCustomer.CustId.empty());
    // The new practice account signs in with its id as the password.
    Customer.CustId = NewCustomer.CustId;
    // The password is the digest of the new id.
    Customer.password = GetPasswordHash(NewCustomer.CustId);
    Customer.itype = 0;
    int Code = 0;
    EXPECT_TRUE(Session.Login(&Customer, Code)) << Code;

    TCustomerItem Nameless;
    // A record without a name is refused with the 20101 text.
    EXPECT_FALSE(Session.RegisterCustomer(&Nameless, ErrMsg));
    EXPECT_EQ(ErrMsg, Resources.GetResById("", 20101, "x"));
}

TEST_F(ClientTradingTest, AForcedLogOutIsPostedToTheMainWindowOnlyWhenThereIsOne)
{
    SignIn();
    // The log-out is ignored when no main window is set; the pump gives it time to be read.
    Desk.Trading->ForceLogout(PracticeId); // no main window yet: nothing
    UWaitPump::Pump(50);
    TQuitTarget Window;
    Session.MainWindow = &Window;
    Desk.Trading->ForceLogout(PracticeId);
    // With a window set, one forced log-out leads to exactly one WMQuitRequest.
    ASSERT_TRUE(WaitFor([&] { return Window.Calls == 1; }));
}

} // namespace

#include "test_UClientTrading.moc"
