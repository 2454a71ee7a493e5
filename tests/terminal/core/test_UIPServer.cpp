// The framed link: the exact bytes it sends, how it cuts what it receives, bad frames, keep-alive, reconnect.

#include "UIPServer.h"
#include "LinkTestSupport.h"
#include "UDeskSim.h"

#include <gtest/gtest.h>

#include <vector>

using namespace LinkTest;

namespace {

// The six bytes that end every frame, both ways.
const std::string Marker = "SendOK";
// zlib stream (default level) of "ABC", written out: header 78 9C, fixed-Huffman block, Adler-32 018D00C7.
const std::string PackedABC
    = Bytes({ 0x03, 0x00, 0x00, 0x00, 0x78, 0x9C, 0x73, 0x74, 0x72, 0x06, 0x00, 0x01, 0x8D, 0x00, 0xC7 });

// Connect expects SetActive(true) to have connected by the time it returns; its ASSERT leaves only
// this helper.
class TLinkTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }

    void Connect(TIPClientBase& Client, int Port)
    {
        Client.RemoteHost = "127.0.0.1";
        Client.RemotePort = Port;
        Client.SetActive(true);
        ASSERT_TRUE(Client.GetConnected());
    }

    // Each frame is copied with its length, so empty frames and binary bytes are kept as received.
    void Collect(TIPClientBase& Client)
    {
        Client.OnRecvData = [this](TIPClientBase*, const std::string&, int, const char* Data, size_t Len) {
            Frames.emplace_back(Data, Len);
        };
    }

    // Pumps events for up to Ms ms until at least N frames have arrived.
    bool WaitFrames(size_t N, int Ms = 2000)
    {
        return UWaitPump::WaitFor([&] { return Frames.size() >= N; }, Ms);
    }

    std::vector<std::string> Frames;
};

// An unpacked send writes the payload and then the marker, and an empty payload writes the marker
// alone, 3 + 6 + 6 = 15 bytes in all.
TEST_F(TLinkTest, SendFramesThePayloadWithTheMarker)
{
    TRawPeer Peer;
    TIPClientBase Client;
    Connect(Client, Peer.Port());
    ASSERT_TRUE(Peer.WaitConnected());
    Client.Send("ABC", 3);
    Client.Send("", 0);
    ASSERT_TRUE(Peer.WaitReceived(9 + 6));
    EXPECT_EQ(Peer.Received, "ABC" + Marker + Marker);
}

// Packed, "ABC" goes out as a 4-byte little-endian size (3) and then the zlib stream, followed by
// the marker. The empty payload adds only a marker, 15 + 12 bytes in all.
TEST_F(TLinkTest, PackedSendWritesSizeThenZlibStream)
{
    TRawPeer Peer;
    TIPClientBase Client;
    Client.Packed = true;
    Connect(Client, Peer.Port());
    ASSERT_TRUE(Peer.WaitConnected());
    Client.Send("ABC", 3);
    Client.Send("", 0); // an empty payload stays empty when packed
    ASSERT_TRUE(Peer.WaitReceived(PackedABC.size() + 12));
    EXPECT_EQ(Peer.Received, PackedABC + Marker + Marker);
}

// Sending with no link logs one failure line and returns; nothing is thrown.
TEST_F(TLinkTest, SendWhileDisconnectedLogs)
{
    TLogTail Log;
    TIPClientBase Client;
    Client.Send("ABC", 3);
    EXPECT_EQ(Log.Count("Send Data failed"), 1);
}

struct TSplitCase
{
    const char* Name;
    std::vector<std::string> Segments;
    std::vector<std::string> Expected;
};

// Frames are cut only at the full marker, even when the marker is split across reads ("Sen" +
// "dOK", "S" + "e" + "ndO" + "K"). A marker at the very start gives one empty frame.
TEST_F(TLinkTest, IncomingBytesAreCutAtTheMarker)
{
    const std::vector<TSplitCase> Cases = {
        { "two frames in one segment", { "first" + Marker + "second" + Marker }, { "first", "second" } },
        { "one frame over many segments",
          { "on", "e fr", "ame of", " many", " pieces" + Marker },
          { "one frame of many pieces" } },
        { "marker split across segments", { "abcSen", "dOK", "xyzS", "e", "ndO", "K" }, { "abc", "xyz" } },
        { "empty frame", { Marker + "after" + Marker }, { "", "after" } },
    };
    for (const TSplitCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRawPeer Peer;
        TIPClientBase Client;
        Collect(Client);
        Connect(Client, Peer.Port());
        ASSERT_TRUE(Peer.WaitConnected());
        for (const std::string& Segment : C.Segments) {
            Peer.Write(Segment);
            UWaitPump::Pump(15); // lets each piece arrive on its own
        }
        ASSERT_TRUE(WaitFrames(C.Expected.size()));
        // The extra 20 ms lets any stray frame arrive before the list is compared.
        UWaitPump::Pump(20);
        EXPECT_EQ(Frames, C.Expected);
        Frames.clear();
    }
}

// A received packed frame is unpacked before the handler sees it.
TEST_F(TLinkTest, PackedFrameIsUnpacked)
{
    TRawPeer Peer;
    TIPClientBase Client;
    Client.Packed = true;
    Collect(Client);
    Connect(Client, Peer.Port());
    ASSERT_TRUE(Peer.WaitConnected());
    Peer.Write(PackedABC + Marker);
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_EQ(Frames[0], "ABC");
}

// Each bad frame is logged once and dropped, the link stays up, and the good frame after it still
// arrives. The declared size 0x04000001, read little-endian, is 67,108,865, one byte over 64 MiB.
// Two bytes are too few for the size field. An empty frame is an error when packed. A declared 9
// against a stream that unpacks to 3 is also refused.
TEST_F(TLinkTest, BadFrameIsLoggedAndTheNextOneArrives)
{
    const std::vector<std::pair<const char*, std::string>> Cases = {
        { "not a zlib stream", Bytes({ 0x10, 0, 0, 0 }) + "garbage!" },
        { "declared size above 64 MiB", Bytes({ 0x01, 0, 0, 0x04, 0x78, 0x9C, 0x03, 0, 0, 0, 0, 0x01 }) },
        { "shorter than the size field", Bytes({ 0x05, 0 }) },
        { "empty frame", "" },
        { "stream shorter than declared", Bytes({ 0x09, 0, 0, 0 }) + PackedABC.substr(4) },
    };
    for (const auto& [Name, Bad] : Cases) {
        SCOPED_TRACE(Name);
        TLogTail Log;
        TRawPeer Peer;
        TIPClientBase Client;
        Client.Packed = true;
        Collect(Client);
        Connect(Client, Peer.Port());
        ASSERT_TRUE(Peer.WaitConnected());
        Peer.Write(Bad + Marker + PackedABC + Marker);
        ASSERT_TRUE(WaitFrames(1));
        EXPECT_EQ(Frames, std::vector<std::string> { "ABC" });
        EXPECT_EQ(Log.Count("Application Error: "), 1);
        EXPECT_TRUE(Client.GetConnected());
        Frames.clear();
    }
}

// An exception thrown in the handler is caught and logged with its message, and the next frame is
// still delivered.
TEST_F(TLinkTest, HandlerErrorIsLoggedAndTheLinkGoesOn)
{
    TLogTail Log;
    TRawPeer Peer;
    TIPClientBase Client;
    Client.OnRecvData = [this](TIPClientBase*, const std::string&, int, const char* Data, size_t Len) {
        Frames.emplace_back(Data, Len);
        if (Frames.size() == 1)
            throw std::runtime_error("handler broke");
    };
    Connect(Client, Peer.Port());
    ASSERT_TRUE(Peer.WaitConnected());
    Peer.Write("one" + Marker + "two" + Marker);
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(Log.Count("Application Error: handler broke"), 1);
}

// A failed connect ends inside SetActive. Even with AutoReconnect the client is left inactive with
// no timer and an error flag, OnConnected is never called, and one error line is logged.
TEST_F(TLinkTest, ConnectToClosedPortFailsAndStaysIdle)
{
    TLogTail Log;
    TIPClientBase Client;
    Client.AutoReconnect = true;
    int Connected = 0;
    Client.OnConnected = [&](TIPClientBase*, const std::string&, int) { ++Connected; };
    Client.RemoteHost = "127.0.0.1";
    Client.RemotePort = ClosedPort();
    Client.SetActive(true);
    EXPECT_FALSE(Client.GetConnected());
    EXPECT_FALSE(Client.Active());
    EXPECT_FALSE(Client.TimerRunning());
    EXPECT_TRUE(Client.HasError());
    EXPECT_EQ(Connected, 0);
    EXPECT_EQ(Log.Count("!!Error: 10061"), 1);
}

// SetActive(true) on a link that is already open neither reconnects nor calls OnConnected again.
// The callback also checks the host and port it is given.
TEST_F(TLinkTest, SecondConnectOnAnOpenLinkDoesNothing)
{
    TRawPeer Peer;
    TIPClientBase Client;
    int Connected = 0;
    Client.OnConnected = [&](TIPClientBase*, const std::string& Host, int Port) {
        ++Connected;
        EXPECT_EQ(Host, "127.0.0.1");
        EXPECT_EQ(Port, Peer.Port());
    };
    Connect(Client, Peer.Port());
    Client.SetActive(true);
    EXPECT_EQ(Connected, 1);
    EXPECT_EQ(Peer.Accepted, 1);
}

// One tick and a 60 ms pump with a 20 ms interval are enough to send a keep-alive. With
// AutoReconnect, the first seven bytes must match the listed ones even though Packed is set.
// Without AutoReconnect nothing at all is sent.
TEST_F(TLinkTest, KeepAliveIsSentUnpackedOnlyWhileAutoReconnect)
{
    for (bool Auto : { true, false }) {
        SCOPED_TRACE(Auto ? "auto reconnect" : "no auto reconnect");
        TRawPeer Peer;
        TIPClientBase Client;
        Client.Packed = true;
        Client.AutoReconnect = Auto;
        Client.SetTimerInterval(20);
        Connect(Client, Peer.Port());
        ASSERT_TRUE(Peer.WaitConnected());
        Client.TimerTick();
        UWaitPump::Pump(60);
        if (Auto)
            EXPECT_EQ(Peer.Received.substr(0, 7), Bytes({ 0x0D, 0x53, 0x65, 0x6E, 0x64, 0x4F, 0x4B }));
        else
            EXPECT_EQ(Peer.Received, "");
    }
}

// Adds a desk simulator, started after the base setup, so its trade port can be used for real
// links.
class TDeskLinkTest : public TLinkTest
{
protected:
    void SetUp() override
    {
        TLinkTest::SetUp();
        std::string Error;
        ASSERT_TRUE(Desk.Start(Error)) << Error;
    }
    TDeskSim Desk { TDeskConfig {} };
};

// After the desk drops the link, OnDisconnected fires once and the client stays Active but
// unconnected. A single hand-driven TimerTick reconnects before it returns, so the desk counts two
// accepted links and the timer keeps running.
TEST_F(TDeskLinkTest, DroppedLinkReconnectsOnTheNextTimerTick)
{
    TIPClientBase Client;
    Client.AutoReconnect = true;
    Client.SetTimerInterval(60 * 1000); // ticks are driven by hand here
    int Connected = 0, Disconnected = 0;
    Client.OnConnected = [&](TIPClientBase*, const std::string&, int) { ++Connected; };
    Client.OnDisconnected = [&](TIPClientBase*, const std::string&, int) { ++Disconnected; };
    Connect(Client, Desk.Port(TDeskPort::Trade));
    ASSERT_EQ(Connected, 1);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk.LinkCount(TDeskPort::Trade) == 1; }, 2000));
    Desk.DropLinks(TDeskPort::Trade);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Disconnected > 0; }, 2000));
    // Pumping for 30 ms more shows that the drop is reported only once.
    UWaitPump::Pump(30);
    EXPECT_EQ(Disconnected, 1);
    EXPECT_TRUE(Client.Active());
    EXPECT_FALSE(Client.GetConnected());
    Client.TimerTick();
    EXPECT_TRUE(Client.GetConnected());
    EXPECT_EQ(Connected, 2);
    EXPECT_EQ(Disconnected, 1);
    EXPECT_TRUE(Client.TimerRunning());
    EXPECT_EQ(Desk.Accepted(TDeskPort::Trade), 2);
}

// With a 30 ms timer, the client reconnects on its own after the drop, and keep-alives then reach
// the desk.
TEST_F(TDeskLinkTest, DroppedLinkComesBackByItself)
{
    TIPClientBase Client;
    Client.AutoReconnect = true;
    Client.SetTimerInterval(30);
    int Connected = 0;
    Client.OnConnected = [&](TIPClientBase*, const std::string&, int) { ++Connected; };
    Connect(Client, Desk.Port(TDeskPort::Trade));
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk.LinkCount(TDeskPort::Trade) == 1; }, 2000));
    Desk.DropLinks(TDeskPort::Trade);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Connected == 2; }, 3000));
    EXPECT_TRUE(UWaitPump::WaitFor([&] { return Desk.KeepAlives(TDeskPort::Trade) > 0; }, 3000));
}

// SetActive(false) stops the timer even with AutoReconnect, so no reconnect follows.
TEST_F(TDeskLinkTest, DisconnectStopsTheTimerAndLeavesTheLinkIdle)
{
    TIPClientBase Client;
    Client.AutoReconnect = true;
    Connect(Client, Desk.Port(TDeskPort::Trade));
    ASSERT_TRUE(Client.TimerRunning());
    Client.SetActive(false);
    EXPECT_FALSE(Client.GetConnected());
    EXPECT_FALSE(Client.Active());
    EXPECT_FALSE(Client.TimerRunning());
}

// The desk writes in 3-byte pieces 1 ms apart, and each push must still arrive as one unpacked
// frame. The six bytes before the pushed text are skipped by substr(6).
TEST_F(TDeskLinkTest, FramesCutIntoSmallPiecesArriveWhole)
{
    Desk.Config().Faults.ChunkSize = 3;
    Desk.Config().Faults.ChunkDelayMs = 1;
    TIPClientBase Client;
    Client.Packed = true;
    Collect(Client);
    Connect(Client, Desk.Port(TDeskPort::Trade));
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk.LinkCount(TDeskPort::Trade) == 1; }, 2000));
    Desk.Push(7, "a push cut into pieces of three bytes");
    Desk.Push(8, "and one more");
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(Frames[0].substr(6), "a push cut into pieces of three bytes");
    EXPECT_EQ(Frames[1].substr(6), "and one more");
}

} // namespace
