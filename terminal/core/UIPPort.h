#pragma once
// The TCP port under every link: an asynchronous client socket with an optional proxy (HTTP tunnel,
// SOCKS4, SOCKS5 with user and password), reporting connect, data, disconnect and errors as events.
// It never splits the data; the link does that.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

class QTcpSocket;

// Raised by Send on a port that is not connected (Winsock's 10057).
class ESocketError : public std::runtime_error
{
public:
    ESocketError(int Code, const std::string& Msg)
        : std::runtime_error(Msg)
        , ErrorCode(Code)
    {
    }
    int ErrorCode;
};

enum TFirewallType { fwNone = 0, fwTunnel = 1, fwSOCKS4 = 2, fwSOCKS5 = 3 };

class TIPPort : public QObject
{
    Q_OBJECT
public:
    static constexpr int ErrNotConnected = 10057;
    static constexpr int ErrTimedOut = 10060;
    static constexpr int ErrRefused = 10061;
    static constexpr int ErrFirewall = 10062;
    static constexpr int ErrHostNotFound = 11001;

    explicit TIPPort(QObject* Parent = nullptr);
    ~TIPPort() override;

    std::string RemoteHost;
    int RemotePort = 0;
    int FirewallType = fwNone;
    std::string FirewallHost;
    int FirewallPort = 0;
    std::string FirewallUser;
    std::string FirewallPassword;
    // Seconds a connect may take before it fails with 10060; 0 leaves it to the system.
    int Timeout = 0;

    bool Connected() const { return FConnected; }
    // Starts a connect; the outcome comes as OnConnected or OnError.
    void Connect();
    // Closes at once; OnDisconnected is raised when the port was connected.
    void Disconnect();
    // Raises ESocketError when not connected.
    void Send(const char* Data, size_t Len);

    std::function<void()> OnConnected;
    std::function<void(const char* Data, size_t Len)> OnDataIn;
    std::function<void()> OnDisconnected;
    std::function<void(int ErrorCode, const std::string& Description)> OnError;

private:
    void SocketConnected();
    void SocketReadyRead();
    void SocketDisconnected();
    void SocketError();
    void ConnectTimedOut();
    void StartSocks4(const std::string& Address);
    void ReadSocks4Reply();
    void CloseSocket();
    void DeliverData();
    void Fail(int Code, const std::string& Description);

    QTcpSocket* FSocket;
    QTimer FConnectTimer;
    bool FConnected = false;
    bool FSocks4Pending = false; // TCP to the proxy is up, its grant not yet read
    bool FDeliverQueued = false;
    unsigned FConnection = 0; // counts established connections
    std::string FReadBuf;
    int FLookupId = -1;
};
