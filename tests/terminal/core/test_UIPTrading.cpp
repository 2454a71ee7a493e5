// The trading link: request ids and reply slots, nested requests, late replies, posts, pushes and the probe.

#include "LinkTestSupport.h"
#include "UDeskSim.h"
#include "UIPTrading.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace LinkTest;

namespace {

constexpr uint16_t EchoCmd = 100;
constexpr uint16_t EchoReply = 101;

struct TMessage
{
    uint32_t Id;
    uint16_t Cmd;
    std::string Data;
};

class TTradingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        std::string Error;
        ASSERT_TRUE(Desk.Start(Error)) << Error;
        Desk.SetHandler(EchoCmd, [](TDeskSim& D, const TDeskRequest& R) { D.Reply(R, EchoReply, R.Data); });
        Desk.OnRequest = [this](const TDeskRequest& R) { Requests.push_back({ R.Id, R.Cmd }); };
        Client.Packed = true;
        Client.RemoteHost = "127.0.0.1";
        Client.RemotePort = Desk.Port(TDeskPort::Trade);
        Client.OnRecvMessage = [this](TIPClientTrading*, uint32_t Id, uint16_t Cmd, const char* Data, size_t Len) {
            Messages.push_back({ Id, Cmd, std::string(Data, Len) });
        };
    }

    bool Echo(const std::string& Text, std::string* Reply = nullptr)
    {
        uint16_t ReplyCmd;
        const char* ReplyData;
        size_t ReplyLen;
        const bool Ok = Client.Request(EchoCmd, Text.data(), Text.size(), ReplyCmd, ReplyData, ReplyLen);
        if (Ok && Reply)
            Reply->assign(ReplyData, ReplyLen);
        return Ok && ReplyCmd == EchoReply;
    }

    TDeskSim Desk { TDeskConfig {} };
    TIPClientTrading Client;
    std::vector<std::pair<uint32_t, uint16_t>> Requests;
    std::vector<TMessage> Messages;
};

TEST_F(TTradingTest, RequestConnectsAndGetsItsReply)
{
    std::string Reply;
    ASSERT_TRUE(Echo("hello desk", &Reply));
    EXPECT_TRUE(Client.GetConnected());
    EXPECT_EQ(Reply, "hello desk");
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(TIPClientTrading::SlotOfId(Requests[0].first), 1);
    EXPECT_EQ(Client.LastSlot(), 1);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TTradingTest, SlotsAreTakenInTurnAndIdsChangeWithEveryUse)
{
    for (int I = 0; I < TIPClientTrading::SlotCount + 1; ++I)
        ASSERT_TRUE(Echo("x"));
    ASSERT_EQ(Requests.size(), 101u);
    EXPECT_EQ(TIPClientTrading::SlotOfId(Requests[98].first), 99);
    EXPECT_EQ(TIPClientTrading::SlotOfId(Requests[99].first), 0); // the search wrapped
    EXPECT_EQ(TIPClientTrading::SlotOfId(Requests[100].first), 1);
    EXPECT_NE(Requests[100].first, Requests[0].first);
}

TEST_F(TTradingTest, HundredNestedRequestsAndTheNextFailsWithTheLogLine)
{
    TLogTail Log;
    Desk.Config().Faults.ReplyDelayMs = 150;
    int Started = 0, Succeeded = 0;
    bool ExtraFailed = false;
    std::function<void()> Nest = [&] {
        const int Me = ++Started;
        if (Me <= TIPClientTrading::SlotCount)
            QTimer::singleShot(0, [&] { Nest(); }); // starts the next one inside this one's wait
        const bool Ok = Echo("n" + std::to_string(Me));
        if (Me == TIPClientTrading::SlotCount + 1)
            ExtraFailed = !Ok;
        else if (Ok)
            ++Succeeded;
    };
    ASSERT_TRUE(Echo("connect first"));
    Nest();
    EXPECT_EQ(Started, 101);
    EXPECT_TRUE(ExtraFailed);
    EXPECT_EQ(Succeeded, 100);
    EXPECT_EQ(Log.Count("!!! Error TIPClientTrading Message pool to small"), 1);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TTradingTest, LateReplyReachesOnRecvMessage)
{
    Desk.Config().Faults.ReplyDelayMs = 200;
    Client.Timeout = 50;
    EXPECT_FALSE(Echo("too slow"));
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return !Messages.empty(); }, 2000));
    EXPECT_EQ(Messages[0].Cmd, EchoReply);
    EXPECT_EQ(Messages[0].Data, "too slow");
    EXPECT_EQ(Messages[0].Id, Requests.at(0).first) << "passed on with the id of the request that gave up";
    EXPECT_NE(Messages[0].Id, 0u);
    // The slot is free again and the link still works.
    Desk.Config().Faults.ReplyDelayMs = 0;
    Client.Timeout = TIPClientTrading::DefaultTimeout;
    EXPECT_TRUE(Echo("in time"));
}

TEST_F(TTradingTest, PushesAndPostsCarryIdZero)
{
    ASSERT_TRUE(Client.PostData(6501, nullptr, 0));
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return !Requests.empty(); }, 2000));
    EXPECT_EQ(Requests[0], std::make_pair(0u, uint16_t(6501)));
    Desk.Push(5105, "changed bills");
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return !Messages.empty(); }, 2000));
    EXPECT_EQ(Messages[0].Cmd, 5105);
    EXPECT_EQ(Messages[0].Data, "changed bills");
    EXPECT_EQ(Messages[0].Id, 0u);
}

TEST_F(TTradingTest, RequestAndPostFailWhenNoServerAnswers)
{
    Client.RemotePort = ClosedPort();
    EXPECT_FALSE(Echo("nobody there"));
    EXPECT_FALSE(Client.PostData(6501, nullptr, 0));
}

TEST_F(TTradingTest, ShortAndBadFramesAreDroppedWithALogLine)
{
    ASSERT_TRUE(Echo("up"));
    TLogTail Log;
    Desk.SendBadFrame(TDeskPort::Trade, TBadFrame::Short);
    Desk.SendBadFrame(TDeskPort::Trade, TBadFrame::NotPacked);
    Desk.SendBadFrame(TDeskPort::Trade, TBadFrame::Oversize);
    Desk.Push(5106, "after the bad ones");
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return !Messages.empty(); }, 2000));
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Cmd, 5106);
    EXPECT_EQ(Log.Count("short frame dropped: 3 bytes"), 1);
    EXPECT_EQ(Log.Count("Application Error: "), 2);
    EXPECT_TRUE(Echo("still up"));
}

TEST_F(TTradingTest, ProbeAnswersAgainstTheDeskAndRestoresTheLink)
{
    Client.RemoteHost = "saved.host";
    Client.RemotePort = 4321;
    int Elapsed = -1;
    EXPECT_TRUE(Client.TestServer("127.0.0.1", Desk.Port(TDeskPort::Trade), Elapsed));
    EXPECT_GE(Elapsed, 0);
    EXPECT_FALSE(Client.GetConnected());
    EXPECT_EQ(Client.RemoteHost, "saved.host");
    EXPECT_EQ(Client.RemotePort, 4321);
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].second, TIPClientTrading::ProbeCmd);
}

TEST_F(TTradingTest, ProbeFailsAgainstAClosedPort)
{
    int Elapsed = -1;
    const int Port = ClosedPort();
    EXPECT_FALSE(Client.TestServer("127.0.0.1", Port, Elapsed));
    EXPECT_EQ(Elapsed, -1);
    EXPECT_EQ(Client.RemotePort, Port); // a failed connect leaves the probed address in place
}

TEST_F(TTradingTest, ProbeWithoutHostOrPortLeavesTheLinkAlone)
{
    ASSERT_TRUE(Echo("up"));
    int Elapsed = -1;
    EXPECT_FALSE(Client.TestServer("", Desk.Port(TDeskPort::Trade), Elapsed));
    EXPECT_FALSE(Client.TestServer("127.0.0.1", 0, Elapsed));
    EXPECT_TRUE(Client.GetConnected());
    EXPECT_EQ(Desk.Accepted(TDeskPort::Trade), 1);
}

TEST(TTradingWire, RequestAndPostBytes)
{
    EnsureApp();
    TRawPeer Peer;
    TIPClientTrading Client;
    Client.RemoteHost = "127.0.0.1";
    Client.RemotePort = Peer.Port();
    Client.Timeout = 30;
    uint16_t ReplyCmd;
    const char* ReplyData;
    size_t ReplyLen;
    EXPECT_FALSE(Client.Request(0x1234, "xy", 2, ReplyCmd, ReplyData, ReplyLen)); // nobody answers
    ASSERT_TRUE(Client.PostData(0x0147, "z", 1));
    // Slot 1's first id is 0x00000102 (slot + 1 in the low byte, use count 1 above it).
    const std::string Expected = Bytes({ 0x02, 0x01, 0x00, 0x00, 0x34, 0x12, 'x', 'y' }) + "SendOK"
        + Bytes({ 0x00, 0x00, 0x00, 0x00, 0x47, 0x01, 'z' }) + "SendOK";
    ASSERT_TRUE(Peer.WaitReceived(Expected.size()));
    EXPECT_EQ(Peer.Received, Expected);
}

TEST(TTradingWire, LateReplyIsNotTakenForTheNextRequestOfItsSlot)
{
    EnsureApp();
    TRawPeer Peer;
    TIPClientTrading Client;
    Client.RemoteHost = "127.0.0.1";
    Client.RemotePort = Peer.Port();
    std::vector<TMessage> Messages;
    Client.OnRecvMessage = [&](TIPClientTrading*, uint32_t Id, uint16_t Cmd, const char* Data, size_t Len) {
        Messages.push_back({ Id, Cmd, std::string(Data, Len) });
    };
    uint16_t ReplyCmd;
    const char* ReplyData;
    size_t ReplyLen;
    // One unanswered request on every slot: slot 1 (id 0x102) first, slot 0 last.
    Client.Timeout = 0;
    for (int I = 0; I < TIPClientTrading::SlotCount; ++I)
        ASSERT_FALSE(Client.Request(7, nullptr, 0, ReplyCmd, ReplyData, ReplyLen));
    ASSERT_TRUE(Peer.WaitConnected());
    // Slot 1 serves again, now as id 0x202; the answer to its first use comes before its own.
    Client.Timeout = 2000;
    QTimer::singleShot(0, [&] {
        Peer.Write(Bytes({ 0x02, 0x01, 0x00, 0x00, 0x07, 0x00, 'o', 'l', 'd' }) + "SendOK"
                   + Bytes({ 0x02, 0x02, 0x00, 0x00, 0x08, 0x00, 'n', 'e', 'w' }) + "SendOK");
    });
    ASSERT_TRUE(Client.Request(8, nullptr, 0, ReplyCmd, ReplyData, ReplyLen));
    EXPECT_EQ(ReplyCmd, 8);
    EXPECT_EQ(std::string(ReplyData, ReplyLen), "new");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Id, 0x102u);
    EXPECT_EQ(Messages[0].Cmd, 7);
    EXPECT_EQ(Messages[0].Data, "old");
    EXPECT_TRUE(Peer.Received.ends_with(Bytes({ 0x02, 0x02, 0x00, 0x00, 0x08, 0x00 }) + "SendOK"));
}

TEST(TTradingWire, ClientClosedDuringItsConnectWait)
{
    EnsureApp();
    TRawPeer Peer;
    auto* Client = new TIPClientTrading;
    Client->RemoteHost = "127.0.0.1";
    Client->RemotePort = Peer.Port();
    Client->Timeout = 200;
    // The window that owns the link closes while the request still connects.
    QTimer::singleShot(0, [&] {
        delete Client;
        Client = nullptr;
    });
    uint16_t ReplyCmd;
    const char* ReplyData;
    size_t ReplyLen;
    EXPECT_FALSE(Client->Request(0x1234, "xy", 2, ReplyCmd, ReplyData, ReplyLen));
    EXPECT_EQ(Client, nullptr);
}

} // namespace
