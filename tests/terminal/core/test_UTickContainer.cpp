// The quote store: which ticks it keeps, the 30-tick history, the arrival stamp and the observer fan-out.

#include "LinkTestSupport.h"
#include "UDeskSim.h"
#include "UTickContainer.h"
#include "UTickUpdateObserver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace LinkTest;

namespace {

// A fixed clock makes the arrival stamp predictable. It is stored little-endian as 78 56 34 12.
constexpr int32_t ClockNow = 0x12345678;

// One tick as the feed sends it, written out: "EURUSD" NUL-padded, Bid 1.5, Ask 2.0, High 2.5, Low 1.25,
// Time 7 (ignored by the store), Trend -1.
const std::string TickBytes = Bytes({ 'E',  'U', 'R', 'U', 'S', 'D', 0,    0, // Symbol
                                      0,    0,   0,   0,   0,   0,   0xF8, 0x3F, // Bid 1.5
                                      0,    0,   0,   0,   0,   0,   0x00, 0x40, // Ask 2.0
                                      0,    0,   0,   0,   0,   0,   0x04, 0x40, // High 2.5
                                      0,    0,   0,   0,   0,   0,   0xF4, 0x3F, // Low 1.25
                                      0x07, 0,   0,   0, // Time
                                      0xFF }); // Trend

// Zeroing first leaves the unused symbol bytes and fields at zero. An eight-character symbol fills
// the field with no terminator.
TTickRec MakeTick(const char* Symbol, double Bid)
{
    TTickRec T;
    std::memset(&T, 0, sizeof(T));
    std::memcpy(T.Symbol, Symbol, std::min(std::strlen(Symbol), sizeof(T.Symbol)));
    T.Bid = Bid;
    T.Ask = Bid + 0.0002;
    return T;
}

// Appends the raw bytes of each record, so a frame's size is a whole multiple of sizeof(TTickRec).
// Two ticks are checked to be 90 bytes.
std::string Frame(std::initializer_list<TTickRec> Ticks)
{
    std::string S;
    for (const TTickRec& T : Ticks)
        S.append(reinterpret_cast<const char*>(&T), sizeof(T));
    return S;
}

// Records what reaches it; can be told to fail.
class TRecorder : public TTickUpdateObserver
{
public:
    explicit TRecorder(std::vector<std::string>* Order = nullptr, const char* Name = "")
        : FOrder(Order)
        , FName(Name)
    {
        // The order is fixed: store the tick, note the name, run During, then throw if asked. The
        // name is therefore recorded even for a throwing observer.
        OnTickUpdateEvent = [this](TTickUpdateObserver*, const TTickRec& T) {
            Ticks.push_back(T);
            if (FOrder)
                FOrder->push_back(FName);
            if (During)
                During();
            if (Throw)
                throw std::runtime_error("observer broke");
        };
    }
    std::vector<TTickRec> Ticks;
    bool Throw = false;
    std::function<void()> During; // runs inside the observer call

private:
    std::vector<std::string>* FOrder;
    const char* FName;
};

class TTickStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        // The store stamps each tick with this clock instead of the time carried in the tick.
        Store.Clock = [] { return ClockNow; };
        Store.AddSymbol("EURUSD", "EUR/USD", 0.0001, 1);
        Store.AddSymbol("XAUUSD", "Gold", 0.01, 10);
        Store.AddObserver(&Observer);
        Activate();
    }
    // Active without a feed: the flag alone lets ticks in.
    void Activate()
    {
        Store.Port = ClosedPort();
        Store.Host = "127.0.0.1";
        Store.FeedClient().ConnectWait = 200;
        Store.SetActive(true);
    }
    void Feed(const std::string& Data, uint16_t Cmd = TTickContainer::QuoteCmd)
    {
        // Calls the receive handler directly, as if the feed client had delivered the data, so no
        // socket is needed.
        Store.OnIPClientRecvDataX(&Store.FeedClient(), "127.0.0.1", 1, Cmd, Data.data(), Data.size());
    }

    TTickContainer Store;
    TRecorder Observer;
};

TEST_F(TTickStoreTest, HandMadeTickIsStoredWithTheArrivalTime)
{
    Feed(TickBytes);
    ASSERT_EQ(Observer.Ticks.size(), 1u);
    const TTickRec& T = Observer.Ticks[0];
    EXPECT_STREQ(std::string(T.Symbol, 8).c_str(), "EURUSD");
    EXPECT_EQ(+T.Bid, 1.5);
    EXPECT_EQ(+T.Ask, 2.0);
    EXPECT_EQ(+T.High, 2.5);
    EXPECT_EQ(+T.Low, 1.25);
    EXPECT_EQ(+T.Time, ClockNow);
    EXPECT_EQ(+T.Trend, -1);
    char Buf[100];
    size_t Len = 0;
    EXPECT_TRUE(Store.WriteToBuf(Buf, sizeof(Buf), Len));
    std::string Expected = TickBytes;
    const std::string Stamp = Bytes({ 0x78, 0x56, 0x34, 0x12 });
    // Offset 40 is after the 8-byte symbol and four doubles: the Time field, which the store has
    // replaced with the clock value.
    Expected.replace(40, 4, Stamp);
    EXPECT_EQ(std::string(Buf, Len), Expected);
}

TEST_F(TTickStoreTest, FramesOfWholeTicksOnly)
{
    TLogTail Log;
    const std::string Two = Frame({ MakeTick("EURUSD", 1.1), MakeTick("XAUUSD", 2300) });
    ASSERT_EQ(Two.size(), 90u);
    // 91 bytes is not a whole number of ticks, so the whole frame is rejected and one failure line
    // is logged.
    Feed(Two + "x"); // 91 bytes: none
    EXPECT_TRUE(Observer.Ticks.empty());
    EXPECT_EQ(Log.Count("TTickContainer.OnIPClientRecvDataX  Failed"), 1);
    // Another command and empty data are ignored without a log line.
    Feed(Two, 402); // another command
    Feed(""); // no data
    EXPECT_TRUE(Observer.Ticks.empty());
    EXPECT_EQ(Log.Count("TTickContainer.OnIPClientRecvDataX  Failed"), 1);
    Feed(Two);
    ASSERT_EQ(Observer.Ticks.size(), 2u);
    EXPECT_EQ(+Observer.Ticks[0].Bid, 1.1);
    EXPECT_EQ(+Observer.Ticks[1].Bid, 2300);
}

TEST_F(TTickStoreTest, WhichTicksAreKept)
{
    struct TCase
    {
        const char* Name;
        TTickRec Tick;
        bool Kept;
    };
    // Symbols match ignoring case but must be exact, not a prefix. A zero or NaN bid is dropped,
    // and a negative one is kept.
    const std::vector<TCase> Cases = {
        { "registered symbol", MakeTick("EURUSD", 1.2), true },
        { "symbol in another case", MakeTick("eurUsd", 1.3), true },
        { "negative bid", MakeTick("XAUUSD", -5), true },
        { "zero bid", MakeTick("EURUSD", 0), false },
        { "bid not a number", MakeTick("EURUSD", std::numeric_limits<double>::quiet_NaN()), false },
        { "unregistered symbol", MakeTick("GBPUSD", 1.25), false },
        { "registered name as a prefix", MakeTick("EURUSDX", 1.2), false },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const size_t Before = Observer.Ticks.size();
        Feed(Frame({ C.Tick }));
        EXPECT_EQ(Observer.Ticks.size(), Before + (C.Kept ? 1 : 0));
    }
    TSymbolTicks* Eur = nullptr;
    ASSERT_TRUE(Store.FindSymbol("eurusd", Eur));
    // EURUSD keeps only the two accepted ticks, 1.2 and 1.3.
    EXPECT_EQ(Eur->TickCount(), 2);
}

TEST_F(TTickStoreTest, EachSymbolKeepsItsNewest30Ticks)
{
    // 31 ticks into a history of 30 drop the oldest, so the history runs from bid 2 to bid 31.
    for (int I = 1; I <= 31; ++I)
        Feed(Frame({ MakeTick("XAUUSD", I) }));
    TSymbolTicks* Gold = nullptr;
    ASSERT_TRUE(Store.FindSymbol("XAUUSD", Gold));
    ASSERT_EQ(Gold->TickCount(), 30);
    EXPECT_EQ(+Gold->GetTick(0).Bid, 2);
    EXPECT_EQ(+Gold->GetTick(29).Bid, 31);
    TTickRec Last;
    ASSERT_TRUE(Store.GetLastTick("xauusd", Last));
    EXPECT_EQ(+Last.Bid, 31);
    Gold->DeleteTick(0);
    // An index past the end is ignored, so only the first delete shortens the history.
    Gold->DeleteTick(99);
    EXPECT_EQ(+Gold->GetTick(0).Bid, 3);
    EXPECT_EQ(Gold->TickCount(), 29);
}

TEST_F(TTickStoreTest, ThrowingObserverIsLoggedAndTheOthersStillRun)
{
    std::vector<std::string> Order;
    TRecorder First(&Order, "first"), Broken(&Order, "broken"), Last(&Order, "last");
    Broken.Throw = true;
    Store.RemoveObserver(&Observer);
    Store.AddObserver(&First);
    Store.AddObserver(&Broken);
    Store.AddObserver(&Last);
    TLogTail Log;
    Feed(Frame({ MakeTick("EURUSD", 1.1), MakeTick("EURUSD", 1.2) }));
    // A throw is caught for each observer and each tick. The observers after it still run in their
    // order, and each throw is logged once.
    EXPECT_EQ(Order, (std::vector<std::string> { "first", "broken", "last", "first", "broken", "last" }));
    EXPECT_EQ(Log.Count("!!! Except TTickContainer.DoUpdateTick  TTickUpdateObserver"), 2);
}

TEST_F(TTickStoreTest, AnObserverRemovedDuringATickIsSkippedAndTheOthersStillGetIt)
{
    std::vector<std::string> Order;
    TRecorder Leaving(&Order, "leaving"), Next(&Order, "next"), Remover(&Order, "remover"), Removed(&Order, "removed");
    Store.RemoveObserver(&Observer);
    for (TRecorder* R : { &Leaving, &Next, &Remover, &Removed })
        Store.AddObserver(R);
    Leaving.During = [&] { Store.RemoveObserver(&Leaving); };
    Remover.During = [&] { Store.RemoveObserver(&Removed); };
    Feed(Frame({ MakeTick("EURUSD", 1.1), MakeTick("EURUSD", 1.2) }));
    // An observer that removes itself still finishes its call, and the later ones still get the
    // tick. One removed before its turn is skipped, both now and for the next tick.
    EXPECT_EQ(Order, (std::vector<std::string> { "leaving", "next", "remover", "next", "remover" }));
    EXPECT_EQ(Store.ObserverCount(), 2);
}

TEST_F(TTickStoreTest, ObserversRegisterOnce)
{
    TRecorder Other;
    // Adding an observer twice keeps one entry, and removing one that was never added changes
    // nothing.
    Store.AddObserver(&Observer);
    Store.RemoveObserver(&Other);
    EXPECT_EQ(Store.ObserverCount(), 1);
    Feed(Frame({ MakeTick("EURUSD", 1.1) }));
    EXPECT_EQ(Observer.Ticks.size(), 1u);
    Store.RemoveObserver(&Observer);
    Feed(Frame({ MakeTick("EURUSD", 1.1) }));
    EXPECT_EQ(Observer.Ticks.size(), 1u);
}

TEST_F(TTickStoreTest, NewSymbolHasNoLastTickAndAddSymbolKeepsAnEntry)
{
    TSymbolTicks* Entry = Store.AddSymbol("USDJPY", "", 0.001, 1);
    // A point of 0.001 gives 3 digits and a point of 0 gives 0. Adding an existing symbol in any
    // case returns the same entry and leaves its fields as they were.
    EXPECT_EQ(Entry->Digit, 3);
    EXPECT_EQ(Entry->MaxCount, 30);
    EXPECT_EQ(Store.AddSymbol("usdjpy", "other", 1, 5), Entry);
    EXPECT_EQ(Entry->DSymbol, "");
    EXPECT_EQ(Store.AddSymbol("ZERO", "", 0, 1)->Digit, 0);
    TTickRec Tick = MakeTick("SENTINEL", 9);
    // With no ticks stored, or no such symbol, GetLastTick returns false and leaves the output
    // unwritten.
    EXPECT_FALSE(Store.GetLastTick("USDJPY", Tick));
    EXPECT_FALSE(Store.GetLastTick("NOSUCH", Tick));
    EXPECT_EQ(+Tick.Bid, 9); // not written
}

TEST_F(TTickStoreTest, InactiveStoreIgnoresTicks)
{
    // Once inactive, the store drops incoming ticks, so nothing is stored and there is no last
    // tick.
    Store.SetActive(false);
    Feed(Frame({ MakeTick("EURUSD", 1.1) }));
    EXPECT_TRUE(Observer.Ticks.empty());
    TTickRec Tick;
    EXPECT_FALSE(Store.GetLastTick("EURUSD", Tick));
}

TEST_F(TTickStoreTest, FirstFeedConnectThatFailsIsNotRetried)
{
    // After a failed first connect the store stays active, but the client is neither connected nor
    // active and no retry timer runs.
    EXPECT_TRUE(Store.Active());
    EXPECT_FALSE(Store.FeedClient().GetConnected());
    EXPECT_FALSE(Store.FeedClient().Active());
    EXPECT_FALSE(Store.FeedClient().TimerRunning());
}

TEST(TTickStoreFeed, TicksFromTheDeskReachTheObservers)
{
    EnsureApp();
    TDeskConfig Config;
    Config.QuoteRate = 0;
    TDeskSim Desk(Config);
    std::string Error;
    ASSERT_TRUE(Desk.Start(Error)) << Error;
    TTickContainer Store;
    TRecorder Observer;
    Store.AddSymbol("EURUSD", "", 0.0001, 1);
    Store.AddObserver(&Observer);
    Store.Host = "127.0.0.1";
    Store.Port = Desk.Port(TDeskPort::Quote);
    Store.SetActive(true);
    ASSERT_TRUE(Store.FeedClient().GetConnected());
    // The desk must see the link before it sends, or the quotes could go out before the store is
    // listening.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk.LinkCount(TDeskPort::Quote) == 1; }, 2000));
    TLogTail Log;
    const TTickRec Ticks[] = { MakeTick("EURUSD", 1.1), MakeTick("GBPUSD", 1.2), MakeTick("EURUSD", 1.3) };
    // The malformed frame logs one application error and delivers nothing. GBPUSD is not
    // registered, so two of the three quotes reach the observer.
    Desk.SendBadFrame(TDeskPort::Quote, TBadFrame::NotPacked);
    Desk.SendQuotes(Ticks, 3);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Observer.Ticks.size() == 2; }, 2000));
    EXPECT_EQ(+Observer.Ticks[1].Bid, 1.3);
    EXPECT_EQ(Log.Count("Application Error: "), 1);
    // Deactivating the store also closes the feed connection.
    Store.SetActive(false);
    EXPECT_FALSE(Store.FeedClient().GetConnected());
}

} // namespace
