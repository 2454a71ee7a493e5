// The links through real proxy servers on 127.0.0.1: tinyproxy (HTTP tunnel), danted (SOCKS4, SOCKS5) and
// microsocks (SOCKS5 with user and password). A test is skipped only when its proxy program is missing.

#include "LinkTestSupport.h"
#include "UDeskSim.h"
#include "UIPTrading.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace LinkTest;

namespace {

// The command the desk simulator answers by sending back the same command and data (see SetUp).
constexpr uint16_t EchoCmd = 100;

// A proxy program run for one test and stopped with it.
class TProxyServer
{
public:
    // The destructor asks the proxy to stop, waits up to 2 s, kills it if it is still running,
    // then waits up to 1 s more. Proxy is declared after Dir in TProxyTest, so it is destroyed
    // first and stops before its config directory is removed.
    ~TProxyServer()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(2000))
                FProcess.kill();
            FProcess.waitForFinished(1000);
        }
    }
    // The sbin directories are searched as well; an empty result makes the test skip.
    static QString Find(const QString& Name)
    {
        return QStandardPaths::findExecutable(Name, { "/usr/sbin", "/usr/bin", "/sbin", "/bin" });
    }
    // The channels are merged, so Output also holds what the proxy writes to stderr, where the
    // danted config sends its log.
    bool Start(const QString& Program, const QStringList& Args)
    {
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(Program, Args);
        return FProcess.waitForStarted(3000);
    }
    // Until the proxy accepts connections.
    bool WaitListening(int Port)
    {
        // Each try connects for up to 100 ms. A proxy that has exited ends the wait at once, and
        // the state check after it turns that into failure, so the test does not wait the full 5
        // s.
        return UWaitPump::WaitFor(
                   [&] {
                       if (FProcess.state() == QProcess::NotRunning)
                           return true;
                       QTcpSocket S;
                       S.connectToHost("127.0.0.1", static_cast<quint16>(Port));
                       return S.waitForConnected(100);
                   },
                   5000)
            && FProcess.state() != QProcess::NotRunning;
    }
    QString Output() { return QString::fromLocal8Bit(FProcess.readAll()); }

private:
    QProcess FProcess;
};

// Returns true only when the whole UTF-8 text was written.
bool WriteFile(const QString& Name, const QString& Text)
{
    QFile F(Name);
    return F.open(QIODevice::WriteOnly) && F.write(Text.toUtf8()) == Text.toUtf8().size();
}

class TProxyTest : public ::testing::Test
{
protected:
    // The echo handler replies with the request's own data. ProxyPort is a port that nothing
    // listens on; the proxies are told to bind it, and the test with no proxy relies on it staying
    // closed.
    void SetUp() override
    {
        EnsureApp();
        std::string Error;
        ASSERT_TRUE(Desk.Start(Error)) << Error;
        Desk.SetHandler(EchoCmd, [](TDeskSim& D, const TDeskRequest& R) { D.Reply(R, EchoCmd, R.Data); });
        ASSERT_TRUE(Dir.isValid());
        ProxyPort = ClosedPort();
    }

    // One echo request through the proxy; true when the reply came back.
    bool EchoThrough(int Type, const std::string& Host, const std::string& User = "", const std::string& Password = "")
    {
        // A fresh client for each call, with the desk's trade port as the target, so each call
        // makes one new link that the desk counts. The result is true only when the reply data
        // equals what was sent.
        TIPClientTrading Client;
        Client.Packed = true;
        Client.RemoteHost = Host;
        Client.RemotePort = Desk.Port(TDeskPort::Trade);
        Client.ProxyType = Type;
        Client.ProxyHost = "127.0.0.1";
        Client.ProxyPort = ProxyPort;
        Client.ProxyUser = User;
        Client.ProxyPassword = Password;
        const std::string Text = "through the proxy";
        uint16_t ReplyCmd;
        const char* ReplyData;
        size_t ReplyLen;
        return Client.Request(EchoCmd, Text.data(), Text.size(), ReplyCmd, ReplyData, ReplyLen)
            && std::string(ReplyData, ReplyLen) == Text;
    }

    // GTEST_SKIP and ASSERT here return only from this helper, so each caller checks IsSkipped and
    // HasFatalFailure before going on.
    void StartDanted()
    {
        const QString Program = TProxyServer::Find("danted");
        if (Program.isEmpty())
            GTEST_SKIP() << "danted is not installed";
        // danted is set up with no authentication methods and lets only loopback clients through.
        QString Conf = QString("logoutput: stderr\n"
                               "internal: 127.0.0.1 port = %1\n"
                               "external: 127.0.0.1\n"
                               "clientmethod: none\n"
                               "socksmethod: none\n"
                               "%2"
                               "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                               "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n")
                           .arg(ProxyPort)
                           // Run as root, danted must be told whom to become.
                           .arg(geteuid() == 0 ? "user.unprivileged: nobody\n" : "");
        const QString ConfFile = Dir.filePath("danted.conf");
        ASSERT_TRUE(WriteFile(ConfFile, Conf));
        ASSERT_TRUE(Proxy.Start(Program, { "-f", ConfFile, "-p", Dir.filePath("danted.pid"), "-N", "1" }));
        ASSERT_TRUE(Proxy.WaitListening(ProxyPort)) << Proxy.Output().toStdString();
    }

    TDeskSim Desk { TDeskConfig {} };
    QTemporaryDir Dir;
    TProxyServer Proxy;
    int ProxyPort = 0;
};

// An echo through an HTTP tunnel; the desk must have accepted exactly one trade link.
TEST_F(TProxyTest, HttpTunnelThroughTinyproxy)
{
    const QString Program = TProxyServer::Find("tinyproxy");
    if (Program.isEmpty())
        GTEST_SKIP() << "tinyproxy is not installed";
    const QString ConfFile = Dir.filePath("tinyproxy.conf");
    ASSERT_TRUE(WriteFile(
        ConfFile, QString("Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\n").arg(ProxyPort)));
    ASSERT_TRUE(Proxy.Start(Program, { "-d", "-c", ConfFile }));
    ASSERT_TRUE(Proxy.WaitListening(ProxyPort)) << Proxy.Output().toStdString();
    EXPECT_TRUE(EchoThrough(fwTunnel, "127.0.0.1"));
    EXPECT_EQ(Desk.Accepted(TDeskPort::Trade), 1);
}

TEST_F(TProxyTest, Socks4ThroughDanted)
{
    StartDanted();
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_TRUE(EchoThrough(fwSOCKS4, "127.0.0.1"));
    EXPECT_TRUE(EchoThrough(fwSOCKS4, "localhost")); // a name is resolved here: SOCKS4 carries an address
    // Two echoes through the proxy mean two trade links accepted at the desk.
    EXPECT_EQ(Desk.Accepted(TDeskPort::Trade), 2);
}

TEST_F(TProxyTest, Socks5ThroughDanted)
{
    StartDanted();
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_TRUE(EchoThrough(fwSOCKS5, "127.0.0.1"));
}

// microsocks asks for a user and password. The wrong password fails, and since the desk still
// counts only one link, the refused login never reached it.
TEST_F(TProxyTest, Socks5WithUserAndPasswordThroughMicrosocks)
{
    const QString Program = TProxyServer::Find("microsocks");
    if (Program.isEmpty())
        GTEST_SKIP() << "microsocks is not installed";
    ASSERT_TRUE(
        Proxy.Start(Program, { "-i", "127.0.0.1", "-p", QString::number(ProxyPort), "-u", "trader", "-P", "s3cret" }));
    ASSERT_TRUE(Proxy.WaitListening(ProxyPort));
    EXPECT_TRUE(EchoThrough(fwSOCKS5, "127.0.0.1", "trader", "s3cret"));
    EXPECT_FALSE(EchoThrough(fwSOCKS5, "127.0.0.1", "trader", "wrong"));
    EXPECT_EQ(Desk.Accepted(TDeskPort::Trade), 1);
}

// No proxy is started, so every proxy type fails to connect, each logs one error line (three in
// all), and the desk sees no link.
TEST_F(TProxyTest, ProxyThatIsNotThereFailsTheConnect)
{
    TLogTail Log;
    for (int Type : { fwTunnel, fwSOCKS4, fwSOCKS5 }) {
        SCOPED_TRACE(Type);
        EXPECT_FALSE(EchoThrough(Type, "127.0.0.1"));
    }
    EXPECT_EQ(Log.Count("!!Error: "), 3);
    EXPECT_EQ(Desk.Accepted(TDeskPort::Trade), 0);
}

} // namespace
