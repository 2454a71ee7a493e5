/*
 * Wraps one QTcpSocket and turns its signals into the port's callbacks. HTTP and SOCKS5 proxies go
 * through Qt's proxy support. SOCKS4 is done here: the host is resolved to IPv4, the socket
 * connects to the proxy, sends the CONNECT request and reads the 8-byte grant before the link
 * counts as connected. Incoming data is handed on from a queued call. FConnection marks each
 * connection, so delivery stops when a handler reconnects.
 */
#include "UIPPort.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QSignalBlocker>
#include <QTcpSocket>

namespace {

// Winsock numbers where the system has one, so log lines read as they always did.
int ErrorCodeOf(QAbstractSocket::SocketError Error)
{
    switch (Error) {
    case QAbstractSocket::ConnectionRefusedError:
        return TIPPort::ErrRefused;
    case QAbstractSocket::HostNotFoundError:
        return TIPPort::ErrHostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return TIPPort::ErrTimedOut;
    case QAbstractSocket::NetworkError:
        return 10065;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        return TIPPort::ErrFirewall;
    default:
        return 10000 + static_cast<int>(Error);
    }
}

constexpr size_t Socks4ReplySize = 8;
constexpr uint8_t Socks4Granted = 0x5A;

// CONNECT request of SOCKS4: version 4, command 1, port (big-endian), IPv4 address, user id, NUL.
std::string Socks4Request(uint32_t Ip4, uint16_t Port, const std::string& User)
{
    std::string Req;
    Req.push_back(4);
    Req.push_back(1);
    Req.push_back(static_cast<char>(Port >> 8));
    Req.push_back(static_cast<char>(Port & 0xFF));
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Req.push_back(static_cast<char>((Ip4 >> Shift) & 0xFF));
    Req += User;
    Req.push_back('\0');
    return Req;
}

QNetworkProxy ProxyOf(const TIPPort& Port)
{
    const auto Host = QString::fromStdString(Port.FirewallHost);
    const auto User = QString::fromStdString(Port.FirewallUser);
    const auto Password = QString::fromStdString(Port.FirewallPassword);
    const auto P = static_cast<quint16>(Port.FirewallPort);
    // SOCKS4 falls to the default and leaves Qt without a proxy, because StartSocks4 connects to
    // the proxy address itself.
    switch (Port.FirewallType) {
    case fwTunnel:
        return QNetworkProxy(QNetworkProxy::HttpProxy, Host, P, User, Password);
    case fwSOCKS5:
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, Host, P, User, Password);
    default:
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
}

} // namespace

TIPPort::TIPPort(QObject* Parent)
    : QObject(Parent)
    , FSocket(new QTcpSocket(this))
{
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Every slot catches: nothing may leave a Qt signal by an exception.
    auto Guarded = [this](void (TIPPort::*Handler)()) {
        return [this, Handler] {
            try {
                (this->*Handler)();
            } catch (...) {
            }
        };
    };
    connect(FSocket, &QTcpSocket::connected, this, Guarded(&TIPPort::SocketConnected));
    connect(FSocket, &QTcpSocket::readyRead, this, Guarded(&TIPPort::SocketReadyRead));
    connect(FSocket, &QTcpSocket::disconnected, this, Guarded(&TIPPort::SocketDisconnected));
    connect(FSocket, &QTcpSocket::errorOccurred, this, Guarded(&TIPPort::SocketError));
    FConnectTimer.setSingleShot(true);
    connect(&FConnectTimer, &QTimer::timeout, this, Guarded(&TIPPort::ConnectTimedOut));
}

TIPPort::~TIPPort()
{
    OnConnected = nullptr;
    OnDataIn = nullptr;
    OnDisconnected = nullptr;
    OnError = nullptr;
    if (FLookupId >= 0)
        QHostInfo::abortHostLookup(FLookupId);
    CloseSocket();
}

void TIPPort::CloseSocket()
{
    // Quietly: the caller reports what the close means.
    const QSignalBlocker Quiet(FSocket);
    FSocket->abort();
}

void TIPPort::Connect()
{
    // Any earlier connection, lookup or timer is torn down first, so the port runs one attempt at
    // a time.
    Disconnect();
    FSocket->setProxy(ProxyOf(*this));
    if (Timeout > 0)
        FConnectTimer.start(Timeout * 1000);
    if (FirewallType != fwSOCKS4) {
        FSocket->connectToHost(QString::fromStdString(RemoteHost), static_cast<quint16>(RemotePort));
        return;
    }
    QHostAddress Address;
    if (Address.setAddress(QString::fromStdString(RemoteHost))) {
        StartSocks4(RemoteHost);
        return;
    }
    // SOCKS4 carries an IPv4 address: resolve the name here first.
    FLookupId = QHostInfo::lookupHost(QString::fromStdString(RemoteHost), this, [this](const QHostInfo& Info) {
        FLookupId = -1;
        // Only an IPv4 result will do; a name with IPv6 addresses only fails as host not found.
        for (const QHostAddress& A : Info.addresses())
            if (A.protocol() == QAbstractSocket::IPv4Protocol) {
                StartSocks4(A.toString().toStdString());
                return;
            }
        Fail(ErrHostNotFound, "Host not found");
    });
}

void TIPPort::StartSocks4(const std::string& Address)
{
    QHostAddress A(QString::fromStdString(Address));
    bool Ok = false;
    // A plain IPv6 literal parses as a QHostAddress but has no IPv4 form, so Ok stays false.
    A.toIPv4Address(&Ok);
    if (!Ok) {
        Fail(ErrHostNotFound, "SOCKS4 needs an IPv4 address");
        return;
    }
    FSocks4Pending = true;
    FReadBuf = Socks4Request(A.toIPv4Address(), static_cast<uint16_t>(RemotePort), FirewallUser);
    FSocket->connectToHost(QString::fromStdString(FirewallHost), static_cast<quint16>(FirewallPort));
}

void TIPPort::Disconnect()
{
    FConnectTimer.stop();
    if (FLookupId >= 0) {
        QHostInfo::abortHostLookup(FLookupId);
        FLookupId = -1;
    }
    FSocks4Pending = false;
    FDeliverQueued = false;
    // OnDisconnected is raised only for a link that was up, not for an abandoned attempt.
    const bool WasConnected = FConnected;
    FConnected = false;
    CloseSocket();
    if (WasConnected && OnDisconnected)
        OnDisconnected();
}

void TIPPort::Send(const char* Data, size_t Len)
{
    if (!FConnected)
        throw ESocketError(ErrNotConnected, "Socket is not connected");
    if (Len && FSocket->write(Data, static_cast<qint64>(Len)) != static_cast<qint64>(Len))
        throw ESocketError(10055, FSocket->errorString().toStdString());
}

void TIPPort::SocketConnected()
{
    // On the SOCKS4 path the TCP connect reaches only the proxy, so the request is sent and the
    // grant awaited instead of reporting connected.
    if (FSocks4Pending) {
        FSocket->write(FReadBuf.data(), static_cast<qint64>(FReadBuf.size()));
        return;
    }
    FConnectTimer.stop();
    FConnected = true;
    // A new number per established connection lets DeliverData notice a reconnect made from inside
    // a handler.
    ++FConnection;
    if (OnConnected)
        OnConnected();
}

void TIPPort::ReadSocks4Reply()
{
    // Nothing is read until all 8 reply bytes are there; the next readyRead calls again.
    if (FSocket->bytesAvailable() < static_cast<qint64>(Socks4ReplySize))
        return;
    char Reply[Socks4ReplySize];
    FSocket->read(Reply, Socks4ReplySize);
    FSocks4Pending = false;
    // A grant has 0 in byte 0 and Socks4Granted in byte 1; any other reply fails with the firewall
    // error.
    if (Reply[0] != 0 || static_cast<uint8_t>(Reply[1]) != Socks4Granted) {
        Fail(ErrFirewall, "SOCKS4 request rejected");
        return;
    }
    SocketConnected();
    // Bytes sent right behind the grant are already buffered and bring no new readyRead, so they
    // are delivered here.
    if (FConnected && FSocket->bytesAvailable() > 0)
        SocketReadyRead();
}

void TIPPort::SocketReadyRead()
{
    if (FSocks4Pending) {
        ReadSocks4Reply();
        return;
    }
    // Handled from a queued call, not inside readyRead: Qt does not raise readyRead again while one runs,
    // so a handler that waits for a reply in a nested loop would never see it.
    if (FDeliverQueued)
        return;
    FDeliverQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                DeliverData();
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}

void TIPPort::DeliverData()
{
    // A Disconnect before the queued call ran cleared the flag, so the call does nothing.
    if (!FDeliverQueued)
        return;
    FDeliverQueued = false;
    const unsigned Connection = FConnection;
    // The handler may close the port or connect it anew: stop reading as soon as it did.
    while (FConnected && Connection == FConnection && FSocket->bytesAvailable() > 0) {
        // All buffered bytes are read at once; the loop picks up bytes that arrive while the
        // handler runs.
        FReadBuf.resize(static_cast<size_t>(FSocket->bytesAvailable()));
        const qint64 Got = FSocket->read(FReadBuf.data(), static_cast<qint64>(FReadBuf.size()));
        if (Got <= 0)
            break;
        if (OnDataIn)
            OnDataIn(FReadBuf.data(), static_cast<size_t>(Got));
    }
}

void TIPPort::SocketDisconnected()
{
    // A close before the link was up reports only the SOCKS4 case; other failed attempts come
    // through SocketError.
    if (!FConnected) {
        if (FSocks4Pending)
            Fail(ErrFirewall, "SOCKS4 proxy closed the connection");
        return;
    }
    // What arrived before the close is still delivered, then the drop is reported.
    FDeliverQueued = true;
    DeliverData();
    if (FConnected)
        Disconnect();
}

void TIPPort::SocketError()
{
    const auto Error = FSocket->error();
    // A peer's close is a disconnect, not an error.
    if (Error == QAbstractSocket::RemoteHostClosedError && FConnected)
        return;
    Fail(ErrorCodeOf(Error), FSocket->errorString().toStdString());
}

void TIPPort::ConnectTimedOut()
{
    // The timeout also covers the SOCKS4 grant, because FConnected stays false until the grant is
    // read.
    if (!FConnected)
        Fail(ErrTimedOut, "Connection timed out");
}

void TIPPort::Fail(int Code, const std::string& Description)
{
    const bool WasConnected = FConnected;
    // Only a failed attempt is torn down here; an error on a live link is only reported.
    if (!WasConnected) {
        FConnectTimer.stop();
        FSocks4Pending = false;
        CloseSocket();
    }
    if (OnError)
        OnError(Code, Description);
}
