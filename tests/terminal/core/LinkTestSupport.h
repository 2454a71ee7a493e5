#pragma once
// Shared by the link tests: the Qt application they need, a reader of the log lines written during a test,
// a bare TCP peer that shows the exact bytes a link sends, and free ports.

#include "TLogTail.h"
#include "TestApp.h"
#include "UWaitPump.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <string>

namespace LinkTest {

inline void EnsureApp()
{
    TestSupport::TestApp();
}

using TestSupport::TLogTail;

// A port on 127.0.0.1 that nothing listens on.
inline int ClosedPort()
{
    QTcpServer Probe;
    Probe.listen(QHostAddress::LocalHost, 0);
    return Probe.serverPort();
}

// Accepts one connection at a time and keeps what it received.
class TRawPeer
{
public:
    TRawPeer()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* S = FServer.nextPendingConnection()) {
                ++Accepted;
                FSocket.reset(S);
                S->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(S, &QTcpSocket::readyRead, [this, S] { Received += S->readAll().toStdString(); });
            }
        });
    }
    int Port() const { return FServer.serverPort(); }
    bool WaitConnected(int Ms = 2000)
    {
        return UWaitPump::WaitFor([this] { return FSocket && FSocket->state() == QAbstractSocket::ConnectedState; },
                                  Ms);
    }
    bool WaitReceived(size_t Bytes, int Ms = 2000)
    {
        return UWaitPump::WaitFor([&] { return Received.size() >= Bytes; }, Ms);
    }
    // One write, flushed, so it leaves as one segment.
    void Write(const std::string& Bytes)
    {
        FSocket->write(Bytes.data(), static_cast<qint64>(Bytes.size()));
        FSocket->flush();
    }
    void Close() { FSocket->abort(); }

    std::string Received;
    int Accepted = 0;

private:
    QTcpServer FServer;
    std::unique_ptr<QTcpSocket> FSocket;
};

inline std::string Bytes(std::initializer_list<int> List)
{
    std::string S;
    for (int B : List)
        S.push_back(static_cast<char>(B));
    return S;
}

} // namespace LinkTest
