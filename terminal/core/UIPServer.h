#pragma once
// The client side of every framed TCP link: payloads (optionally packed) end with "SendOK", incoming bytes
// are cut into frames at that marker, and a timer keeps the link alive and reconnects it after a drop.

#include "UFrameSplitter.h"
#include "UIPPort.h"
#include "UStreamPacker.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

class TIPClientBase : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimerInterval = 5000;
    static constexpr int DefaultConnectWait = 5000;
    static constexpr std::string_view KeepAliveFrame = "\rSendOK";

    explicit TIPClientBase(QObject* Owner = nullptr);
    ~TIPClientBase() override;

    bool Packed = false;
    // The timer keeps the link alive and reconnects it.
    bool AutoReconnect = false;
    int ProxyType = fwNone;
    int ProxyPort = 0;
    std::string ProxyUser;
    std::string ProxyPassword;
    std::string ProxyHost;
    int RemotePort = 0;
    std::string RemoteHost;
    // How long a connect waits for the port.
    int ConnectWait = DefaultConnectWait;

    void SetTimerInterval(int Ms) { FTimer.setInterval(Ms); }
    int TimerInterval() const { return FTimer.interval(); }
    bool TimerRunning() const { return FTimer.isActive(); }

    bool GetConnected() const { return FPort.Connected(); }
    // The link was brought up and should stay up.
    bool Active() const { return FActive; }
    bool HasError() const { return FHasError; }
    // Connects (waiting, pumping the event loop) or disconnects; RemoteHost, RemotePort and the proxy first.
    void SetActive(bool Value);
    // One frame; logs "Send Data failed" on error; never connects by itself.
    void Send(const void* Data, size_t Len);
    void TimerTick();

    std::function<void(TIPClientBase* Sender, const std::string& Host, int Port)> OnConnected;
    std::function<void(TIPClientBase* Sender, const std::string& Host, int Port)> OnDisconnected;
    std::function<void(TIPClientBase* Sender, const std::string& Host, int Port, const char* Data, size_t Len)>
        OnRecvData;

protected:
    // Once per complete incoming frame (unpacked when Packed).
    virtual void DoClientRevData(const char* Data, size_t Len);
    // Packs when Packed, appends the marker and hands the frame to the port; raises on error.
    void SendPayload(std::string_view Payload);
    TIPPort& Port() { return FPort; }
    const std::string& PortHost() const { return FPort.RemoteHost; }
    int PortPort() const { return FPort.RemotePort; }

private:
    void Connect();
    void Disconnect();
    void PortConnected();
    void PortDisconnected();
    void PortError(int Code, const std::string& Description);
    void FrameIn(std::string_view Frame);

    TIPPort FPort;
    TFrameSplitter FSplitter;
    TStreamPacker FPacker;
    QTimer FTimer;
    bool FActive = false;
    bool FHasError = false;
    bool FConnectSignalled = false;
    bool FConnecting = false;
    std::string FPackBuf;
    std::deque<std::string> FUnpackBufs; // one per nesting depth of frame handling
    size_t FFrameDepth = 0;
};
