// The bar store: answers read from hand-made bytes, ticks folded by the period rules, and the history
// protocol end to end against the simulated desk on 127.0.0.1.
#include "GuiTestApp.h"
#include "UChartData.h"
#include "UDeskSim.h"
#include "UWaitPump.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstring>
#include <limits>

namespace {

uint32_t At(const char* Iso)
{
    // The ISO text is read as an absolute instant, moved to UTC and cut to 32-bit epoch seconds,
    // so every "Z" string below gives the exact second the store compares against.
    return uint32_t(QDateTime::fromString(QString::fromLatin1(Iso), Qt::ISODate).toUTC().toSecsSinceEpoch());
}

// Appends the raw in-memory bytes of Value in host byte order: 4 bytes for a uint32_t and 8 for a
// double, so each record's width follows the declared types of the TChartData fields passed in.
template <class T> void Put(std::string& Out, T Value)
{
    Out.append(reinterpret_cast<const char*>(&Value), sizeof Value);
}

// An answer: the echoed record, then bar records of start, open, low, high, close, volume.
std::string Answer(const TChartRequest& Echo, const std::vector<TChartData>& Bars, size_t Trailing = 0)
{
    // The echo goes first, byte for byte, because the store compares it with its own request
    // before reading any bar; the fields of each bar are then written in wire order, with low
    // before high.
    std::string out(reinterpret_cast<const char*>(&Echo), sizeof Echo);
    for (const TChartData& b : Bars) {
        Put(out, b.StartTime);
        Put(out, b.Open);
        Put(out, b.Low);
        Put(out, b.High);
        Put(out, b.Close);
        Put(out, b.Volume);
    }
    // The trailing filler is shorter than a whole bar record in the tests that use it (20 bytes),
    // so the reader must stop at the last complete record instead of reading a partial one.
    out.append(Trailing, '\x55');
    return out;
}

TTickRec Tick(const char* Symbol, uint32_t Time, double Bid)
{
    // The record is zeroed first so that unset fields and the rest of the symbol array compare
    // equal; a symbol as long as the array is copied without a terminator.
    TTickRec t;
    std::memset(&t, 0, sizeof t);
    std::memcpy(t.Symbol, Symbol, std::min(std::strlen(Symbol), sizeof t.Symbol));
    t.Bid = Bid;
    // Ask is always Bid plus 0.0002; the assertions below only look at how the bid moves the bar.
    t.Ask = Bid + 0.0002;
    t.Time = int32_t(Time);
    return t;
}

class TChartDataTest : public ::testing::Test
{
protected:
    // Every test starts from an EURUSD request with period 30 and a clock pinned to 2024-06-01
    // 12:00 UTC, so the five-year cutoff is fixed at 2019-06-01 12:00 whatever the real date is.
    TChartDataTest()
    {
        GuiTestApp();
        Store.Symbol = "EURUSD";
        Store.SetRequest(TChartRequest::Make("EURUSD", 30, 5));
        Store.Clock = [] { return QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC); };
        // Histories counts the answers the store accepts; a rejected answer must leave it
        // unchanged.
        Store.OnHistory = [this](TChartDataContainer*) { ++Histories; };
        // Each tick callback records the bar start, whether the bar is new, and RefA plus RefB, so
        // one number shows that both reference values were passed through.
        Store.OnTick
            = [this](TChartDataContainer*, const TTickRec&, TChartData& Bar, bool IsNew, double RefA, double RefB) {
                  Ticks.push_back({ Bar.StartTime, IsNew, RefA + RefB });
              };
    }

    // Bytes go straight into the receive handler with no link, an empty host and port 0, as if
    // they had arrived over the network, so parsing is tested without a socket.
    void Load(const std::string& Bytes) { Store.ClientData(nullptr, "", 0, Bytes.data(), Bytes.size()); }
    // Switches the period, then loads one flat bar with volume 10; a loaded answer replaces the
    // store, so each fold case starts from exactly one bar. The ASSERT only returns from this
    // helper, not from the calling test.
    void LoadOne(int Period, uint32_t Start, double Price = 1.1)
    {
        Store.SetRequest(TChartRequest::Make("EURUSD", Period, 5));
        Load(Answer(Store.Request(), { { Start, Price, Price, Price, Price, 10 } }));
        ASSERT_EQ(Store.Count(), 1);
    }

    struct TSeen
    {
        uint32_t Start;
        bool IsNew;
        // The fold test passes 1 and 2 as the reference values, so 3 is expected here.
        double Refs;
    };

    TChartDataContainer Store;
    int Histories = 0;
    std::vector<TSeen> Ticks;
};

TEST_F(TChartDataTest, AnAnswerIsReadRecordByRecordSkippingJunkAndSorted)
{
    const uint32_t t0 = At("2024-05-01T10:00:00Z");
    // Out of order, a zero low with volume, a zero volume, an old bar, then 20 trailing bytes.
    Load(Answer(Store.Request(),
                { { t0 + 3600, 1.2, 1.1, 1.3, 1.25, 5 },
                  { t0, 1.0, 0.9, 1.1, 1.05, 7 },
                  { t0 + 1800, 1.0, 0, 1.1, 1.05, 9 },
                  { t0 + 7200, 1.3, 1.2, 1.4, 1.35, 0 },
                  { At("2019-05-31T12:00:00Z"), 1.0, 0.9, 1.1, 1.0, 3 } },
                20));
    // The whole answer raises the history callback once, not once per bar.
    EXPECT_EQ(Histories, 1);
    // Of the five bars, two are dropped: the one with a zero low (t0+1800) and the 2019-05-31 bar,
    // which is older than the cutoff. The bar with zero volume at t0+7200 is kept.
    ASSERT_EQ(Store.Count(), 3);
    // t0 was the second record on the wire, so sorting by start time puts it first.
    EXPECT_EQ(Store.GetItem(0)->StartTime, t0);
    EXPECT_DOUBLE_EQ(Store.GetItem(0)->Open, 1.0);
    EXPECT_DOUBLE_EQ(Store.GetItem(0)->Low, 0.9);
    EXPECT_DOUBLE_EQ(Store.GetItem(0)->High, 1.1);
    EXPECT_DOUBLE_EQ(Store.GetItem(0)->Close, 1.05);
    EXPECT_DOUBLE_EQ(Store.GetItem(0)->Volume, 7);
    EXPECT_EQ(Store.GetItem(1)->StartTime, t0 + 3600);
    EXPECT_EQ(Store.GetItem(2)->StartTime, t0 + 7200);
    EXPECT_EQ(Store.Last(), Store.GetItem(2));
    // An index past the end, or below zero, gives a null pointer and not an error.
    EXPECT_EQ(Store.GetItem(3), nullptr);
    EXPECT_EQ(Store.GetItem(-1), nullptr);
}

TEST_F(TChartDataTest, TheFiveYearCutoffCountsCalendarYearsFromTheLocalClock)
{
    // Now is 2024-06-01 12:00: the cutoff is 2019-06-01 12:00.
    Load(Answer(Store.Request(),
                { { At("2019-06-01T11:59:59Z"), 1, 1, 1, 1, 1 }, { At("2019-06-01T12:00:00Z"), 2, 2, 2, 2, 1 } }));
    // 11:59:59 is one second before the cutoff and is dropped; 12:00:00 exactly is kept, so the
    // cutoff is inclusive.
    ASSERT_EQ(Store.Count(), 1);
    EXPECT_DOUBLE_EQ(Store.GetItem(0)->Open, 2);
}

TEST_F(TChartDataTest, AnswersThatDoNotMatchTheRequestAreIgnored)
{
    Load(Answer(Store.Request(), { { At("2024-05-01T10:00:00Z"), 1, 1, 1, 1, 1 } }));
    ASSERT_EQ(Store.Count(), 1);
    TChartRequest otherPeriod = TChartRequest::Make("EURUSD", 60, 5);
    TChartRequest otherSymbol = TChartRequest::Make("GBPUSD", 30, 5);
    // Answers echoing another period or another symbol are rejected entirely: the bars already
    // held stay, and no history is reported.
    Load(Answer(otherPeriod, {}));
    Load(Answer(otherSymbol, {}));
    // Cut to 147 bytes, the answer is one byte shorter than the 148-byte request record that the
    // frame test lays out after the command word, so not even the echo is complete.
    Load(Answer(Store.Request(), {}).substr(0, 147));
    EXPECT_EQ(Histories, 1);
    EXPECT_EQ(Store.Count(), 1);
    // The symbol in other letter case is the same symbol; an answer without bars empties the store.
    Load(Answer(TChartRequest::Make("eurusd", 30, 5), {}));
    EXPECT_EQ(Histories, 2);
    EXPECT_EQ(Store.Count(), 0);
}

// The kept range is indices 99 through 1599, which is 1501 bars, so these assertions together fix
// DefaultMaxBars. All 1600 bars are newer than the 2019 cutoff, so only the cap removes bars, and
// it removes the oldest first.
TEST_F(TChartDataTest, ALongAnswerNeitherWrapsNorOverflowsAndKeepsTheNewestBars)
{
    // 1500 bars would count 10 in a 16-bit length.
    std::vector<TChartData> bars;
    const uint32_t t0 = At("2024-01-01T00:00:00Z");
    for (uint32_t i = 0; i < 1600; ++i) {
        bars.push_back({ t0 + i * 1800, 1.0 + i, 1.0 + i, 1.0 + i, 1.0 + i, 1 });
    }
    Load(Answer(Store.Request(), bars));
    ASSERT_EQ(Store.Count(), TChartDataContainer::DefaultMaxBars);
    EXPECT_EQ(Store.GetItem(0)->StartTime, t0 + 99 * 1800);
    EXPECT_EQ(Store.Last()->StartTime, t0 + 1599 * 1800);
}

// Same says whether the tick folds into the loaded bar. NewStart is read only when Same is false.
struct TFoldCase
{
    int Period;
    const char* BarStart;
    const char* Tick;
    bool Same;
    const char* NewStart; // the start of the bar the tick begins
};

TEST_F(TChartDataTest, TicksFoldIntoTheLastBarOrStartOneByThePeriodRules)
{
    // Worked cases: M15 at 10:15:30 opens the 10:15 bar. An M30 tick on the next day at 10:10
    // opens that day's 10:00 bar. A D1 tick at 05:59 on the following day still folds into the
    // loaded day, but 06:00 opens a bar stamped at midnight. The week of 2024-03-03 (a Sunday)
    // holds until Saturday, and the month breaks on the calendar month. Period 10 never folds, and
    // its new bar starts at the tick's own time.
    const std::vector<TFoldCase> cases = {
        { 1, "2024-03-05T10:07:00Z", "2024-03-05T10:07:59Z", true, "" },
        { 1, "2024-03-05T10:07:00Z", "2024-03-05T10:08:00Z", false, "2024-03-05T10:08:00Z" },
        { 5, "2024-03-05T10:05:00Z", "2024-03-05T10:09:59Z", true, "" },
        { 15, "2024-03-05T10:00:00Z", "2024-03-05T10:15:30Z", false, "2024-03-05T10:15:00Z" },
        { 30, "2024-03-05T10:00:00Z", "2024-03-05T10:29:59Z", true, "" },
        { 30, "2024-03-05T10:00:00Z", "2024-03-05T10:30:00Z", false, "2024-03-05T10:30:00Z" },
        { 30, "2024-03-05T10:00:00Z", "2024-03-06T10:10:00Z", false, "2024-03-06T10:00:00Z" }, // another day
        { 60, "2024-03-05T10:00:00Z", "2024-03-05T10:59:59Z", true, "" },
        { 60, "2024-03-05T10:00:00Z", "2024-03-05T11:00:00Z", false, "2024-03-05T11:00:00Z" },
        { 240, "2024-03-05T00:00:00Z", "2024-03-05T03:59:00Z", true, "" },
        { 240, "2024-03-05T00:00:00Z", "2024-03-05T04:00:00Z", false, "2024-03-05T04:00:00Z" },
        { 1440, "2024-03-05T00:00:00Z", "2024-03-06T05:59:00Z", true, "" },
        { 1440, "2024-03-05T00:00:00Z", "2024-03-06T06:00:00Z", false, "2024-03-06T00:00:00Z" },
        { 10080, "2024-03-03T00:00:00Z", "2024-03-09T23:00:00Z", true, "" }, // Saturday
        { 10080, "2024-03-03T00:00:00Z", "2024-03-10T00:30:00Z", false, "2024-03-10T00:00:00Z" }, // Sunday
        { 43200, "2024-01-01T00:00:00Z", "2024-01-31T23:59:00Z", true, "" },
        { 43200, "2024-01-01T00:00:00Z", "2024-02-01T00:00:00Z", false, "2024-02-01T00:00:00Z" },
        { 10, "2024-03-05T10:00:00Z", "2024-03-05T10:00:00Z", false, "2024-03-05T10:00:00Z" }, // never the same
    };
    for (const TFoldCase& fc : cases) {
        // LoadOne reloads the store, so both the recorded ticks and the bars start fresh for each
        // case.
        Ticks.clear();
        LoadOne(fc.Period, At(fc.BarStart));
        Store.UpdateTick(Tick("EURUSD", At(fc.Tick), 1.2), 1, 2);
        ASSERT_EQ(Ticks.size(), 1u) << fc.Period << " " << fc.Tick;
        EXPECT_EQ(Ticks[0].IsNew, !fc.Same) << fc.Period << " " << fc.Tick;
        EXPECT_DOUBLE_EQ(Ticks[0].Refs, 3);
        if (fc.Same) {
            EXPECT_EQ(Store.Count(), 1) << fc.Period;
            // The loaded bar was flat at 1.1, so a fold at 1.2 must raise both the close and the
            // high.
            EXPECT_DOUBLE_EQ(Store.Last()->Close, 1.2);
            EXPECT_DOUBLE_EQ(Store.Last()->High, 1.2);
        } else {
            ASSERT_EQ(Store.Count(), 2) << fc.Period;
            EXPECT_EQ(Store.Last()->StartTime, At(fc.NewStart)) << fc.Period << " " << fc.Tick;
            EXPECT_DOUBLE_EQ(Store.Last()->Open, 1.2);
            // A new bar starts at the tick's bid with zero volume; the tick adds no volume.
            EXPECT_DOUBLE_EQ(Store.Last()->Volume, 0);
        }
    }
}

TEST_F(TChartDataTest, TicksBeforeTheFirstAnswerOrOfAnotherSymbolAreDropped)
{
    // Before any answer there is no bar to fold into, so the tick neither creates one nor reports
    // anything.
    Store.UpdateTick(Tick("EURUSD", At("2024-03-05T10:00:00Z"), 1.2), 0, 0);
    EXPECT_EQ(Store.Count(), 0);
    LoadOne(30, At("2024-03-05T10:00:00Z"));
    // A tick of another symbol is ignored: there is no callback, and the close stays at the loaded
    // 1.1.
    Store.UpdateTick(Tick("GBPUSD", At("2024-03-05T10:01:00Z"), 1.5), 0, 0);
    EXPECT_TRUE(Ticks.empty());
    EXPECT_DOUBLE_EQ(Store.Last()->Close, 1.1);
    // Symbols compare without regard to case; a falling price pulls the low.
    Store.UpdateTick(Tick("eurusd", At("2024-03-05T10:02:00Z"), 1.05), 0, 0);
    ASSERT_EQ(Ticks.size(), 1u);
    EXPECT_DOUBLE_EQ(Store.Last()->Low, 1.05);
    EXPECT_DOUBLE_EQ(Store.Last()->High, 1.1);
}

TEST_F(TChartDataTest, AFirstFoldIntoABarWithoutLowSetsTheLow)
{
    // A history bar never has a zero low; one whose low was cleared takes the bid.
    LoadOne(30, At("2024-03-05T10:00:00Z"));
    // Setting the low to zero by hand reproduces a bar without a low, which a history answer can
    // never deliver.
    Store.Last()->Low = 0;
    Store.UpdateTick(Tick("EURUSD", At("2024-03-05T10:05:00Z"), 1.3), 0, 0);
    // The first fold takes the bid as the low instead of keeping 0 as the minimum, and the high
    // rises from 1.1 to 1.3.
    EXPECT_DOUBLE_EQ(Store.Last()->Low, 1.3);
    EXPECT_DOUBLE_EQ(Store.Last()->High, 1.3);
}

TEST_F(TChartDataTest, BarsWithABadPriceAreDroppedLikeZeroPrices)
{
    const uint32_t t0 = At("2024-05-01T10:00:00Z");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Each bad bar sits between two good ones; the price of the field named is replaced.
    const std::vector<TChartData> bad = {
        { 0, nan, 1.0, 1.2, 1.1, 1 },  { 0, 1.1, nan, 1.2, 1.1, 1 },  { 0, 1.1, 1.0, nan, 1.1, 1 },
        { 0, 1.1, 1.0, 1.2, nan, 1 },  { 0, inf, 1.0, 1.2, 1.1, 1 },  { 0, 1.1, 1.0, inf, 1.1, 1 },
        { 0, 1.1, -inf, 1.2, 1.1, 1 }, { 0, -1.1, 1.0, 1.2, 1.1, 1 }, { 0, 1.1, -1.0, 1.2, 1.1, 1 },
        { 0, 1.1, 1.3, 1.2, 1.1, 1 }, // high below low
    };
    // b is a copy, so setting its start time leaves the case list unchanged. Each load replaces
    // the store, and a count of 2 shows that only the bad middle bar was dropped.
    for (TChartData b : bad) {
        b.StartTime = t0 + 1800;
        Load(Answer(Store.Request(), { { t0, 1.0, 0.9, 1.1, 1.05, 7 }, b, { t0 + 3600, 1.0, 0.9, 1.1, 1.05, 7 } }));
        ASSERT_EQ(Store.Count(), 2) << b.Open << " " << b.Low << " " << b.High << " " << b.Close;
        EXPECT_EQ(Store.Last()->StartTime, t0 + 3600);
    }
    // A doji (high equal to low) is a good bar.
    Load(Answer(Store.Request(), { { t0, 1.0, 1.0, 1.0, 1.0, 7 } }));
    EXPECT_EQ(Store.Count(), 1);
}

TEST_F(TChartDataTest, ATickWithoutAUsablePriceIsDropped)
{
    LoadOne(30, At("2024-03-05T10:00:00Z"));
    // Zero, negative, NaN and infinite bids are each tried twice: once inside the held bar (10:05)
    // and once in the next period (11:05). Neither may fold into a bar or start a new one.
    for (double bid :
         { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        Store.UpdateTick(Tick("EURUSD", At("2024-03-05T10:05:00Z"), bid), 0, 0);
        Store.UpdateTick(Tick("EURUSD", At("2024-03-05T11:05:00Z"), bid), 0, 0);
    }
    // No callback and still one bar with its 1.1 prices, so no bad bid got through either path.
    EXPECT_TRUE(Ticks.empty());
    ASSERT_EQ(Store.Count(), 1);
    EXPECT_DOUBLE_EQ(Store.Last()->Low, 1.1);
    EXPECT_DOUBLE_EQ(Store.Last()->Close, 1.1);
}

TEST_F(TChartDataTest, ALateTickFoldsIntoTheHeldBarOfItsPeriodOrIsDropped)
{
    // M30 bars at 10:00, 10:30 and 11:30 (11:00 is missing).
    const uint32_t t0 = At("2024-03-05T10:00:00Z");
    // Start times t0, t0+1800 and t0+5400 are 10:00, 10:30 and 11:30, leaving 11:00 empty.
    Load(Answer(
        Store.Request(),
        { { t0, 1.0, 1.0, 1.0, 1.0, 1 }, { t0 + 1800, 1.0, 1.0, 1.0, 1.0, 1 }, { t0 + 5400, 1.0, 1.0, 1.0, 1.0, 1 } }));
    // Into the 10:30 bar: its high and close follow, the last bar is untouched.
    Store.UpdateTick(Tick("EURUSD", At("2024-03-05T10:45:00Z"), 1.3), 0, 0);
    // Before every held bar, and in the missing 11:00 bar: dropped.
    Store.UpdateTick(Tick("EURUSD", At("2024-03-05T09:59:59Z"), 1.4), 0, 0);
    // 11:10 falls in the absent 11:00 period, and the tick is dropped rather than a bar inserted
    // between held ones.
    Store.UpdateTick(Tick("EURUSD", At("2024-03-05T11:10:00Z"), 1.5), 0, 0);
    ASSERT_EQ(Store.Count(), 3);
    EXPECT_DOUBLE_EQ(Store.GetItem(0)->High, 1.0);
    EXPECT_DOUBLE_EQ(Store.GetItem(1)->High, 1.3);
    EXPECT_DOUBLE_EQ(Store.GetItem(1)->Close, 1.3);
    EXPECT_DOUBLE_EQ(Store.Last()->High, 1.0);
    // The chart copies the last bar on a tick: a fold into an older bar reports nothing.
    EXPECT_TRUE(Ticks.empty());
    // A tick of the last bar's period still folds into it, a newer one starts the next bar.
    Store.UpdateTick(Tick("EURUSD", At("2024-03-05T11:40:00Z"), 0.9), 0, 0);
    Store.UpdateTick(Tick("EURUSD", At("2024-03-05T12:00:00Z"), 1.2), 0, 0);
    ASSERT_EQ(Store.Count(), 4);
    EXPECT_DOUBLE_EQ(Store.GetItem(2)->Low, 0.9);
    // Start times must still rise strictly, whatever path each tick took.
    for (int i = 1; i < Store.Count(); ++i) {
        EXPECT_LT(Store.GetItem(i - 1)->StartTime, Store.GetItem(i)->StartTime);
    }
}

class TChartHistoryTest : public TChartDataTest
{
protected:
    TChartHistoryTest()
    {
        // The desk simulator serves EURUSD and XAUUSD; the EURUSD history is later expected to
        // close at 1.085.
        TDeskConfig config;
        config.QuoteRate = 0;
        config.Products = { { "EURUSD", 5, 1.085, 2 }, { "XAUUSD", 2, 2350.0, 30 } };
        Desk = std::make_unique<TDeskSim>(config);
        std::string error;
        EXPECT_TRUE(Desk->Start(error)) << error;
        // The real clock replaces the pinned one, because the simulator builds its bars around the
        // current time and a 2024 clock would cut them differently.
        Store.Clock = [] { return QDateTime::currentDateTime(); };
        Store.RemoteHost = "127.0.0.1";
        Store.RemotePort = Desk->Port(TDeskPort::Chart);
        Store.Link().ConnectWait = 2000;
    }

    bool Request(int Wanted = -1)
    {
        // Succeeds only when the desk has seen a new request and the store has reported at least
        // target answers. Target defaults to one more than now, and WaitFor gives up and returns
        // false after 5000.
        const int before = Desk->ChartRequests();
        const int target = Wanted < 0 ? Histories + 1 : Wanted;
        Store.RequestHistory();
        return UWaitPump::WaitFor([&] { return Histories >= target && Desk->ChartRequests() > before; }, 5000);
    }

    std::unique_ptr<TDeskSim> Desk;
};

TEST_F(TChartHistoryTest, TheRequestFrameIsTheCommandAndTheRecordWithItsTimeFieldCleared)
{
    TChartRequest request = TChartRequest::Make("XAUUSD", 240, 2, -5);
    // Although Reserved96 is filled with 'x', every byte of the expected frame outside the
    // command, symbol, period, digits and time zone is zero, so the filler never reaches the wire.
    std::memset(request.Reserved96, 'x', sizeof request.Reserved96);
    Store.SetRequest(request);
    Store.Symbol = "XAUUSD";
    ASSERT_TRUE(Request());
    std::string expected("\x64\x00\x00\x00", 4);
    expected += std::string(68, '\0');
    expected += std::string("XAUUSD\0\0\0\0\0\0", 12);
    expected += std::string("\xF0\x00\x00\x00", 4); // 240 minutes
    expected += std::string("\x02\x00\x00\x00", 4); // digits
    // -5 as a little-endian two's-complement 32-bit value is FB FF FF FF.
    expected += std::string("\xFB\xFF\xFF\xFF", 4); // time zone -5
    expected += std::string(4 + 8 + 44, '\0');
    EXPECT_EQ(Desk->LastChartRequest(), expected);
    // The desk's default answer holds 300 bars.
    EXPECT_EQ(Store.Count(), 300);
}

TEST_F(TChartHistoryTest, HistoryEndsAtTheStartPriceAndFollowsTheTicksTheDeskSent)
{
    ASSERT_TRUE(Request());
    ASSERT_EQ(Store.Count(), 300);
    for (int i = 1; i < Store.Count(); ++i) {
        ASSERT_LT(Store.GetItem(i - 1)->StartTime, Store.GetItem(i)->StartTime);
        EXPECT_GT(Store.GetItem(i)->Low, 0);
        // Every simulated bar has a positive low at or below both its open and its close.
        EXPECT_LE(Store.GetItem(i)->Low, std::min(Store.GetItem(i)->Open, Store.GetItem(i)->Close));
    }
    EXPECT_NEAR(Store.Last()->Close, 1.085, 1e-9);

    // A tick the desk sends becomes part of the next answer.
    const TTickRec tick
        = Tick("EURUSD",
               uint32_t(QDateTime::currentDateTime().toSecsSinceEpoch() + QDateTime::currentDateTime().offsetFromUtc()),
               1.09123);
    Desk->SendQuotes(&tick, 1);
    ASSERT_TRUE(Request());
    EXPECT_NEAR(Store.Last()->Close, 1.09123, 1e-9);
    // The last bar starts at the desk's own M30 bucket for the tick, so store and desk agree on
    // the bar start.
    EXPECT_EQ(Store.Last()->StartTime, TDeskChart::BarStart(30, uint32_t(tick.Time)));
}

TEST_F(TChartHistoryTest, AnEchoOfAnotherPeriodIsIgnoredAndALowerCaseSymbolAccepted)
{
    Desk->Config().Faults.ChartWrongEcho = 1;
    Store.RequestHistory();
    // The first request is answered with a wrong echo; waiting for the desk to count it makes sure
    // the next fault setting applies only to the second answer.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->ChartRequests() == 1; }, 5000));
    Desk->Config().Faults.ChartWrongEcho = 2;
    // Answers come in order: when the second is in, the first was read and ignored.
    ASSERT_TRUE(Request(1));
    // Only one answer was accepted, so the one with the wrong echo raised no callback.
    EXPECT_EQ(Histories, 1);
    EXPECT_EQ(Store.Count(), 300);
}

TEST_F(TChartHistoryTest, JunkBarsUnsortedBarsAndTrailingBytesLeaveTheGoodBarsInOrder)
{
    Desk->Config().Faults.ChartJunkBars = true;
    Desk->Config().Faults.ChartUnsorted = true;
    Desk->Config().Faults.ChartTrailingBytes = 20;
    ASSERT_TRUE(Request());
    ASSERT_EQ(Store.Count(), 300);
    const std::vector<TDeskBar> sent = Desk->Chart().Bars("EURUSD", 30, 300);
    // Bar by bar, the store matches the desk's own 300 bars in start time and close: junk removed,
    // order restored, trailing bytes ignored.
    for (int i = 0; i < Store.Count(); ++i) {
        EXPECT_EQ(Store.GetItem(i)->StartTime, sent[size_t(i)].Start);
        EXPECT_DOUBLE_EQ(Store.GetItem(i)->Close, sent[size_t(i)].Close);
    }
}

TEST_F(TChartHistoryTest, TheCutoffDropsTheOlderBarsOfTheAnswer)
{
    Store.SetRequest(TChartRequest::Make("EURUSD", 1440, 5));
    // Moving the clock five years ahead, less 100 days, puts the cutoff about 100 days before now.
    // Of 300 daily bars, roughly 100 should therefore remain.
    const QDateTime clock = QDateTime::currentDateTime().addYears(5).addDays(-100);
    Store.Clock = [clock] { return clock; };
    ASSERT_TRUE(Request());
    // The cutoff is computed the same way the store computes it: the same date five years earlier,
    // at the same time, read as UTC.
    const int64_t cutoff = QDateTime(clock.date().addYears(-5), clock.time(), Qt::UTC).toSecsSinceEpoch();
    int kept = 0;
    for (const TDeskBar& b : Desk->Chart().Bars("EURUSD", 1440, 300)) {
        kept += int64_t(b.Start) >= cutoff;
    }
    // The range 90 to 110 only checks that the shifted clock cut near 100; the count itself must
    // match exactly.
    EXPECT_GT(kept, 90);
    EXPECT_LT(kept, 110);
    EXPECT_EQ(Store.Count(), kept);
}

TEST_F(TChartHistoryTest, MoreBarsThanOneAnswerHoldsAreAllReadAndTheNewestKept)
{
    Desk->Config().HistoryBars = 1600;
    ASSERT_TRUE(Request());
    ASSERT_EQ(Store.Count(), TChartDataContainer::DefaultMaxBars);
    const std::vector<TDeskBar> sent = Desk->Chart().Bars("EURUSD", 30, 1600);
    // Index 99 is the oldest bar kept once the newest DefaultMaxBars of the 1600 bars are
    // retained.
    EXPECT_EQ(Store.GetItem(0)->StartTime, sent[99].Start);
    EXPECT_EQ(Store.Last()->StartTime, sent.back().Start);
}

TEST_F(TChartHistoryTest, AnUnknownSymbolOrPeriodGetsAnEmptyAnswer)
{
    ASSERT_TRUE(Request());
    ASSERT_EQ(Store.Count(), 300);
    Store.SetRequest(TChartRequest::Make("NOPE", 30, 5));
    // An unknown symbol still gets an answer, with no bars, so Request succeeds and the store
    // empties.
    ASSERT_TRUE(Request());
    EXPECT_EQ(Store.Count(), 0);
    Store.SetRequest(TChartRequest::Make("EURUSD", 7, 5));
    ASSERT_TRUE(Request());
    EXPECT_EQ(Store.Count(), 0);
}

TEST_F(TChartHistoryTest, ADelayedAnswerArrivesAndAMissingOneChangesNothing)
{
    Desk->Config().Faults.ChartDelayMs = 100;
    ASSERT_TRUE(Request());
    EXPECT_EQ(Store.Count(), 300);
    Desk->Config().Faults.ChartDelayMs = 0;
    Desk->Config().Faults.ChartNoAnswer = true;
    Store.SetRequest(TChartRequest::Make("XAUUSD", 30, 2));
    // The request reaches the desk but nothing comes back. The store keeps the 300 EURUSD bars
    // although its request now names XAUUSD.
    Store.RequestHistory();
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->ChartRequests() == 2; }, 5000));
    EXPECT_EQ(Histories, 1);
    EXPECT_EQ(Store.Count(), 300);
}

TEST_F(TChartHistoryTest, NoConnectionMeansNothingIsSent)
{
    const int port = Desk->Port(TDeskPort::Chart);
    // The port is kept from before the stop, so the store dials a port where nothing listens;
    // ConnectWait of 50 keeps the failed attempt short.
    Desk->Stop();
    Store.RemotePort = port;
    Store.Link().ConnectWait = 50;
    Store.RequestHistory();
    EXPECT_FALSE(Store.Link().GetConnected());
    EXPECT_EQ(Histories, 0);
}

} // namespace
