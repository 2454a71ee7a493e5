// The desk's bytes on the wire, pinned by hand-written frames (not by the terminal's code), and its faults.

#include "TestApp.h"
#include "UDeskSim.h"
#include "UWaitPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Drives a TDeskSim over local TCP sockets with a bare client and compares what arrives with
// frames written out byte by byte. A packed frame is a four-byte unpacked size, a zlib stream and
// the SendOK marker; an unpacked one is the plain bytes and the marker. The plain part starts with
// a four-byte request id and a two-byte command, both little-endian. UWaitPump runs the Qt event
// loop while a test waits. Later tests cover ini and switch parsing and the seeded quote walk.
std::string Bytes(std::initializer_list<int> List)
{
    std::string S;
    for (int B : List)
        S.push_back(static_cast<char>(B));
    return S;
}

// Every frame, packed or not, ends with these six bytes, which is how the tests know a frame is
// complete.
const std::string Marker = "SendOK";

void EnsureApp()
{
    TestSupport::TestApp();
}

// A bare client: writes bytes as given and keeps what comes back.
class TRawClient
{
public:
    // Connects at once and pumps events for up to 2000 ms. Connected reports only the client side,
    // so tests that send from the desk also wait for the desk's LinkCount.
    explicit TRawClient(int Port)
    {
        QObject::connect(&FSocket, &QTcpSocket::readyRead, [this] {
            Received += FSocket.readAll().toStdString();
            ++Reads;
        });
        QObject::connect(&FSocket, &QTcpSocket::disconnected, [this] { Closed = true; });
        FSocket.connectToHost("127.0.0.1", static_cast<quint16>(Port));
        Connected = UWaitPump::WaitFor([this] { return FSocket.state() == QAbstractSocket::ConnectedState; }, 2000);
    }
    void Write(const std::string& Bytes)
    {
        FSocket.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
        FSocket.flush();
    }
    bool WaitReceived(size_t N, int Ms = 2000)
    {
        return UWaitPump::WaitFor([&] { return Received.size() >= N; }, Ms);
    }
    bool Connected = false;
    bool Closed = false;
    int Reads = 0;
    std::string Received;

private:
    QTcpSocket FSocket;
};

// Inflates a packed frame (size field, zlib stream, marker) with zlib itself.
std::string UnpackFrame(const std::string& Frame)
{
    EXPECT_GE(Frame.size(), 10u);
    EXPECT_EQ(Frame.substr(Frame.size() - 6), Marker);
    int32_t Size;
    std::memcpy(&Size, Frame.data(), 4);
    std::string Plain(static_cast<size_t>(Size), '\0');
    uLongf Len = static_cast<uLongf>(Size);
    // The zlib stream is everything between the size field and the marker, hence the frame size
    // minus 10. Len comes back as the bytes actually inflated.
    const int Rc = uncompress(reinterpret_cast<Bytef*>(Plain.data()), &Len,
                              reinterpret_cast<const Bytef*>(Frame.data() + 4), Frame.size() - 10);
    EXPECT_EQ(Rc, Z_OK);
    Plain.resize(Len);
    return Plain;
}

class TDeskTest : public ::testing::Test
{
protected:
    void Start(bool Packed = true)
    {
        EnsureApp();
        Config.Packed = Packed;
        // A quote rate of 0 keeps the quote port quiet unless a test sends quotes itself or raises
        // the rate, so exact-byte checks on it see only their own frame.
        Config.QuoteRate = 0;
        Desk = std::make_unique<TDeskSim>(Config);
        std::string Error;
        ASSERT_TRUE(Desk->Start(Error)) << Error;
    }
    TDeskConfig Config;
    std::unique_ptr<TDeskSim> Desk;
};

// Probe request id 0x11223344, command FFFF, data "abcd", packed as a stored (uncompressed) zlib block.
const std::string PackedProbe
    = Bytes({ 0x0A, 0x00, 0x00, 0x00, // unpacked size 10
              0x78, 0x01, // zlib header
              0x01, 0x0A, 0x00, 0xF5, 0xFF, // last stored block, 10 bytes
              0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 0x14, 0xCD, 0x04, 0x33 })
    + // Adler-32
    Marker;

TEST_F(TDeskTest, AnswersTheProbeWithItsIdAndCommand)
{
    Start();
    TRawClient Client(Desk->Port(TDeskPort::Trade));
    ASSERT_TRUE(Client.Connected);
    Client.Write(PackedProbe);
    ASSERT_TRUE(
        UWaitPump::WaitFor([&] { return Client.Received.size() > 6 && Client.Received.ends_with(Marker); }, 2000));
    EXPECT_EQ(UnpackFrame(Client.Received), Bytes({ 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 'a', 'b', 'c', 'd' }));
}

TEST_F(TDeskTest, UnpackedPushAndQuoteFrameBytes)
{
    Start(false);
    TRawClient Trade(Desk->Port(TDeskPort::Trade));
    TRawClient Quote(Desk->Port(TDeskPort::Quote));
    ASSERT_TRUE(Trade.Connected && Quote.Connected);
    // The desk must have accepted the quote link before SendQuotes, or the quote would have no
    // link to go to.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->LinkCount(TDeskPort::Quote) == 1; }, 2000));
    Desk->Push(5105, "ab");
    // A push carries request id 0 and the command little-endian: 5105 is 0x13F1, sent as F1 13.
    // With Packed false there is no size field and no zlib.
    const std::string Push = Bytes({ 0, 0, 0, 0, 0xF1, 0x13, 'a', 'b' }) + Marker;
    ASSERT_TRUE(Trade.WaitReceived(Push.size()));
    EXPECT_EQ(Trade.Received, Push);
    // A handler can push to the link that asked.
    Trade.Received.clear();
    // Request 5 with command 306 (0x0132) reaches this handler. Its PushTo answers on the same
    // link with command 301 (0x012D) and id 0, not the request's id.
    Desk->SetHandler(306, [](TDeskSim& D, const TDeskRequest& R) { D.PushTo(*R.Link, 301, "c"); });
    Trade.Write(Bytes({ 5, 0, 0, 0, 0x32, 0x01 }) + Marker);
    const std::string Pushed = Bytes({ 0, 0, 0, 0, 0x2D, 0x01, 'c' }) + Marker;
    ASSERT_TRUE(Trade.WaitReceived(Pushed.size()));
    EXPECT_EQ(Trade.Received, Pushed);

    TTickRec Tick;
    std::memset(&Tick, 0, sizeof(Tick));
    std::memcpy(Tick.Symbol, "AB", 2);
    Tick.Bid = 1.5;
    Tick.Trend = 1;
    Desk->SendQuotes(&Tick, 1);
    // Each tick takes 8+8+28+1 = 45 bytes after the five-byte header, the size the streaming test
    // counts on.
    const std::string Quoted = Bytes({ 0x91, 0x01, 0, 0, 0 }) + // command 401, unused
        Bytes({ 'A', 'B', 0, 0, 0, 0, 0, 0 }) + // Symbol
        Bytes({ 0, 0, 0, 0, 0, 0, 0xF8, 0x3F }) + // Bid 1.5
        std::string(28, '\0') + Bytes({ 0x01 }) + Marker; // Ask..Time, Trend
    ASSERT_TRUE(Quote.WaitReceived(Quoted.size()));
    EXPECT_EQ(Quote.Received, Quoted);
}

TEST_F(TDeskTest, KeepAliveIsCountedAndNotAnswered)
{
    Start();
    int Requests = 0;
    Desk->OnRequest = [&](const TDeskRequest&) { ++Requests; };
    TRawClient Client(Desk->Port(TDeskPort::Chart));
    ASSERT_TRUE(Client.Connected);
    // Two keep-alives, each the single byte 0x0D closed by the marker, are sent in one write, so
    // the desk must split them itself.
    Client.Write(Bytes({ 0x0D }) + Marker + Bytes({ 0x0D }) + Marker);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->KeepAlives(TDeskPort::Chart) == 2; }, 2000));
    UWaitPump::Pump(30);
    EXPECT_EQ(Client.Received, "");
    EXPECT_EQ(Requests, 0);
}

TEST_F(TDeskTest, BadFramesAreTheBytesTheyClaimToBe)
{
    Start();
    TRawClient Client(Desk->Port(TDeskPort::Trade));
    ASSERT_TRUE(Client.Connected);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->LinkCount(TDeskPort::Trade) == 1; }, 2000));
    // NotPacked puts text where the zlib stream should be, under a size field of 16. Oversize
    // claims 0x04000001 bytes (01 00 00 04) ahead of an eight-byte zlib stream.
    Desk->SendBadFrame(TDeskPort::Trade, TBadFrame::NotPacked);
    Desk->SendBadFrame(TDeskPort::Trade, TBadFrame::Oversize);
    const std::string Expected = Bytes({ 0x10, 0, 0, 0 }) + "this is no zlib" + Marker
        + Bytes({ 0x01, 0, 0, 0x04, 0x78, 0x9C, 0x03, 0, 0, 0, 0, 0x01 }) + Marker;
    ASSERT_TRUE(Client.WaitReceived(Expected.size()));
    EXPECT_EQ(Client.Received, Expected);
    Client.Received.clear();
    // Short is a valid packed frame whose plain part is only 3 bytes, fewer than the 6 of id and
    // command.
    Desk->SendBadFrame(TDeskPort::Trade, TBadFrame::Short);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Client.Received.ends_with(Marker); }, 2000));
    EXPECT_EQ(UnpackFrame(Client.Received), Bytes({ 1, 2, 3 }));
}

TEST_F(TDeskTest, FrameThatDoesNotUnpackIsReported)
{
    Start();
    std::vector<std::string> Errors;
    Desk->OnBadFrame = [&](TDeskPort, const std::string& E) { Errors.push_back(E); };
    TRawClient Client(Desk->Port(TDeskPort::Trade));
    ASSERT_TRUE(Client.Connected);
    // A frame claiming 16 bytes but holding 3 that are not zlib comes first, then a good probe.
    // The bad one must be reported once, and the link must still answer the probe.
    Client.Write(Bytes({ 0x10, 0, 0, 0, 1, 2, 3 }) + Marker + PackedProbe);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Client.Received.ends_with(Marker); }, 2000));
    EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(TDeskTest, FaultsDelayCutAndDrop)
{
    // A reply waits 120 ms and is then written 4 bytes at a time, 5 ms apart. The desk drops the
    // link after 600 ms.
    Config.Faults.ReplyDelayMs = 120;
    Config.Faults.ChunkSize = 4;
    Config.Faults.ChunkDelayMs = 5;
    Config.Faults.DropAfterMs = 600;
    Start();
    TRawClient Client(Desk->Port(TDeskPort::Trade));
    ASSERT_TRUE(Client.Connected);
    QElapsedTimer Clock;
    Clock.start();
    Client.Write(PackedProbe);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Client.Received.ends_with(Marker); }, 2000));
    EXPECT_GE(Clock.elapsed(), 110);
    EXPECT_GT(Client.Reads, 1); // it came in pieces
    EXPECT_EQ(UnpackFrame(Client.Received), Bytes({ 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 'a', 'b', 'c', 'd' }));
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Client.Closed; }, 3000));
    EXPECT_GE(Clock.elapsed(), 550);
}

TEST(TDeskConfig, ReadsTheIniAndTheSwitches)
{
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("desk.ini").toStdString();
    // EURUSD gives Digits 5, StartPrice 1.085 and SpreadPoints 3 in that order, while XAUUSD
    // leaves the spread out.
    std::ofstream(File) << "[Desk]\nTradePort=1234\nQuoteRate=50\n[Products]\nEURUSD=5,1.085,3\nXAUUSD=2,2350\n"
                           "[Faults]\nChunkSize=7\n";
    TDeskConfig C;
    std::string Error;
    ASSERT_TRUE(C.LoadFromFile(File, Error)) << Error;
    EXPECT_EQ(C.TradePort, 1234);
    EXPECT_EQ(C.QuoteRate, 50);
    EXPECT_EQ(C.Faults.ChunkSize, 7u);
    ASSERT_EQ(C.Products.size(), 2u);
    EXPECT_EQ(C.Products[0].Symbol, "EURUSD");
    EXPECT_EQ(C.Products[0].Digits, 5);
    EXPECT_EQ(C.Products[0].SpreadPoints, 3);
    EXPECT_EQ(C.Products[1].StartPrice, 2350);
    // Switches are applied over the values read from the ini. An unknown switch or a negative
    // delay makes ApplyArguments return false.
    ASSERT_TRUE(C.ApplyArguments({ "--reply-delay=40", "--drop-after=9", "--bad-frame-every=3" }, Error)) << Error;
    EXPECT_EQ(C.Faults.ReplyDelayMs, 40);
    EXPECT_EQ(C.Faults.DropAfterMs, 9);
    EXPECT_EQ(C.Faults.BadFrameEvery, 3);
    EXPECT_FALSE(C.ApplyArguments({ "--no-such=1" }, Error));
    EXPECT_FALSE(C.ApplyArguments({ "--reply-delay=-5" }, Error));

    // Opening the ofstream truncates the file, so only this bad product line is read, and the
    // error must name the product.
    std::ofstream(File) << "[Products]\nEURUSD=five,1.0\n";
    EXPECT_FALSE(TDeskConfig().LoadFromFile(File, Error));
    EXPECT_NE(Error.find("EURUSD"), std::string::npos);
    EXPECT_TRUE(TDeskConfig().LoadFromFile(TARNVALE_BIN_DIR "/desksim.ini", Error)) << Error;
}

TEST(TQuoteWalk, StaysOnThePriceGridAndRepeatsWithItsSeed)
{
    const std::vector<TDeskProduct> Products = { { "EURUSD", 5, 1.085, 2 }, { "USDJPY", 3, 151.2, 4 } };
    // Two walks with the same products and seed 7 must give byte-identical ticks, compared with
    // memcmp over the whole record.
    TQuoteWalk A(Products, 7), B(Products, 7);
    for (int I = 0; I < 500; ++I) {
        const TTickRec Ta = A.Next(100), Tb = B.Next(100);
        ASSERT_EQ(std::memcmp(&Ta, &Tb, sizeof(Ta)), 0);
        const bool Yen = std::string(Ta.Symbol) == "USDJPY";
        // A point is 10 to the minus digits: 0.00001 for EURUSD with 5 digits and 0.001 for USDJPY
        // with 3. The spread must be exactly 2 or 4 of them.
        const double Point = Yen ? 0.001 : 0.00001;
        const double Bid = Ta.Bid, Ask = Ta.Ask, High = Ta.High, Low = Ta.Low;
        EXPECT_NEAR(Bid / Point, std::round(Bid / Point), 1e-6);
        EXPECT_NEAR((Ask - Bid) / Point, Yen ? 4 : 2, 1e-6);
        EXPECT_LE(Low, Bid);
        EXPECT_GE(High, Bid);
        // Unary plus makes the field a plain value for EXPECT_EQ, which binds its arguments by
        // reference. Time must be the 100 given to Next.
        EXPECT_EQ(+Ta.Time, 100);
    }
}

// A step the desk could not deal on is not made: the market stays where it was, also at the ceiling of prices.
TEST(TQuoteWalk, AStepThatCouldNotBePlacedIsNotMade)
{
    const struct
    {
        const char* Name;
        double Start;
        bool Refuse;
    } Cases[] = {
        { "refused by the check", 1.09, true },
        { "at the ceiling", 1000000.00, false },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Two digits and no spread. The check passed to Next refuses a step by returning a
        // non-empty string.
        TQuoteWalk Walk({ { "EURUSD", 2, Case.Start, 0 } }, 7);
        int Asked = 0;
        for (int I = 0; I < 200; ++I) {
            const TTickRec Tick = Walk.Next(100, [&](const TTickRec&) {
                ++Asked;
                return std::string(Case.Refuse ? "no" : "");
            });
            const double Bid = Tick.Bid, High = Tick.High;
            // Refused steps keep bid and high at or below the start. At 1000000.00, no step may go
            // above that price even when the check allows it.
            EXPECT_LE(Bid, Case.Refuse ? Case.Start : 1000000.00);
            EXPECT_LE(High, Case.Refuse ? Case.Start : 1000000.00);
        }
        double Bid = 0, Ask = 0;
        ASSERT_TRUE(Walk.Quote("EURUSD", Bid, Ask));
        if (Case.Refuse) {
            EXPECT_EQ(Bid, Case.Start);
            EXPECT_GT(Asked, 0);
        }
    }
}

TEST_F(TDeskTest, StreamsQuotesAtItsRate)
{
    Config.Products = { { "EURUSD", 5, 1.085, 2 } };
    Config.TicksPerFrame = 2;
    Start();
    Desk->SetQuoteRate(200);
    TRawClient Client(Desk->Port(TDeskPort::Quote));
    ASSERT_TRUE(Client.Connected);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Client.Received.find(Marker) != std::string::npos; }, 2000));
    const std::string First = Client.Received.substr(0, Client.Received.find(Marker) + Marker.size());
    const std::string Plain = UnpackFrame(First);
    // With TicksPerFrame 2, the frame holds the five-byte header and two 45-byte ticks, 95 bytes
    // in all, and the single product fills the first tick.
    ASSERT_EQ(Plain.size(), 5u + 2 * 45);
    EXPECT_EQ(Plain.substr(0, 5), Bytes({ 0x91, 0x01, 0, 0, 0 }));
    EXPECT_EQ(Plain.substr(5, 8), Bytes({ 'E', 'U', 'R', 'U', 'S', 'D', 0, 0 }));
}

} // namespace
