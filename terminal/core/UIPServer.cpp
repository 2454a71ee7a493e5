/*
 * Builds a framed client link on TIPPort. Incoming bytes pass through TFrameSplitter, then through
 * FPacker's unpack when Packed, then to DoClientRevData. SendPayload packs a payload and appends
 * the end marker. Connect copies the settings to the port and waits in UWaitPump::WaitFor until it
 * connects or fails, using a QPointer in case the object is destroyed during that wait. With
 * AutoReconnect, the repeating timer reconnects a dropped active link or sends a keep-alive frame.
 */
#include "UIPServer.h"

#include "USysDebugLog.h"
#include "UWaitPump.h"

#include <QPointer>

#include <exception>

using USysDebugLog::LogMsg;

namespace {

// What the application's own error handler writes for an exception that reached the event loop.
void LogApplicationError(const char* What)
{
    LogMsg(std::string("Application Error: ") + What);
}

} // namespace

TIPClientBase::TIPClientBase(QObject* Owner)
    : QObject(Owner)
{
    FTimer.setInterval(DefaultTimerInterval);
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        try {
            TimerTick();
        } catch (const std::exception& E) {
            LogApplicationError(E.what());
        } catch (...) {
            LogApplicationError("unknown error");
        }
    });
    FPort.OnConnected = [this] { PortConnected(); };
    FPort.OnDisconnected = [this] { PortDisconnected(); };
    FPort.OnError = [this](int Code, const std::string& Description) { PortError(Code, Description); };
    FPort.OnDataIn = [this](const char* Data, size_t Len) { FSplitter.Feed(Data, Len); };
    FSplitter.OnFrame = [this](std::string_view Frame) { FrameIn(Frame); };
    FSplitter.OnOversize = [](size_t Dropped) {
        LogMsg("!!! Frame over " + std::to_string(TFrameSplitter::MaxFrameSize) + " bytes dropped ("
               + std::to_string(Dropped) + " bytes so far)");
    };
}

TIPClientBase::~TIPClientBase()
{
    FTimer.stop();
    // The owner is going away: no event may reach it from the closing port.
    OnConnected = nullptr;
    OnDisconnected = nullptr;
    OnRecvData = nullptr;
    FPort.Disconnect();
}

void TIPClientBase::SetActive(bool Value)
{
    if (Value)
        Connect();
    else
        Disconnect();
}

void TIPClientBase::Connect()
{
    // A connect already waiting (a nested call from its own wait) is not started twice.
    if (FPort.Connected() || FConnecting)
        return;
    // The flags are reset before the port starts, so a signal from an earlier attempt cannot end
    // this wait.
    FConnectSignalled = false;
    FHasError = false;
    FSplitter.Clear();
    FPort.Disconnect();
    FPort.RemoteHost = RemoteHost;
    FPort.RemotePort = RemotePort;
    FPort.FirewallType = ProxyType;
    FPort.FirewallHost = ProxyHost;
    FPort.FirewallPort = ProxyPort;
    FPort.FirewallUser = ProxyUser;
    FPort.FirewallPassword = ProxyPassword;
    FConnecting = true;
    FPort.Connect();
    QPointer<TIPClientBase> Self(this);
    // The condition checks Self first, so it reads no member once the object is destroyed during
    // the wait.
    UWaitPump::WaitFor([&] { return !Self || FConnectSignalled || FPort.Connected() || FHasError; }, ConnectWait);
    if (!Self)
        return;
    // FConnecting is cleared only after the wait, so a nested Connect from inside WaitFor returns
    // at once.
    FConnecting = false;
    if (!FPort.Connected()) {
        // A connect still under way after the wait would come up unseen: give it up.
        FPort.Disconnect();
        return;
    }
    FActive = true;
    if (OnConnected)
        OnConnected(this, FPort.RemoteHost, FPort.RemotePort);
    // OnConnected may destroy the object, so Self is checked before the timer is touched.
    if (Self && AutoReconnect)
        FTimer.start();
}

void TIPClientBase::Disconnect()
{
    // Only a connected link is closed here; after a drop FActive stays set, which lets TimerTick
    // reconnect.
    if (!FPort.Connected())
        return;
    QPointer<TIPClientBase> Self(this);
    FPort.Disconnect();
    if (!Self)
        return;
    FTimer.stop();
    FActive = false;
}

void TIPClientBase::Send(const void* Data, size_t Len)
{
    try {
        // Any failure while packing or sending is logged and swallowed; the caller sees no error.
        SendPayload(std::string_view(static_cast<const char*>(Data), Len));
    } catch (...) {
        LogMsg("Send Data failed");
    }
}

void TIPClientBase::SendPayload(std::string_view Payload)
{
    if (Packed && !Payload.empty()) {
        FPacker.Pack(Payload, FPackBuf);
        Payload = FPackBuf;
    }
    // Both pieces go out in one flush of the socket.
    FPort.Send(Payload.data(), Payload.size());
    FPort.Send(TFrameSplitter::EndMarker.data(), TFrameSplitter::EndMarker.size());
}

void TIPClientBase::TimerTick()
{
    // The timer is stopped during the tick, so a Connect that waits cannot let another tick start
    // inside it.
    FTimer.stop();
    if (AutoReconnect && FActive) {
        QPointer<TIPClientBase> Self(this);
        if (!FPort.Connected())
            Connect();
        else
            try {
                FPort.Send(KeepAliveFrame.data(), KeepAliveFrame.size());
            } catch (...) {
            }
        // Connect may destroy the object while it waits, so the timer is restarted only when the
        // object survives.
        if (!Self)
            return;
    }
    FTimer.start();
}

void TIPClientBase::DoClientRevData(const char* Data, size_t Len)
{
    if (OnRecvData)
        OnRecvData(this, FPort.RemoteHost, FPort.RemotePort, Data, Len);
}

void TIPClientBase::PortConnected()
{
    FConnectSignalled = true;
}

void TIPClientBase::PortDisconnected()
{
    if (OnDisconnected)
        OnDisconnected(this, FPort.RemoteHost, FPort.RemotePort);
}

void TIPClientBase::PortError(int Code, const std::string& Description)
{
    FHasError = true;
    if (Code != TIPPort::ErrNotConnected)
        LogMsg("!!Error: " + std::to_string(Code) + Description);
}

void TIPClientBase::FrameIn(std::string_view Frame)
{
    // Each frame is handled on its own: a bad one is logged and dropped, the link and the next frame go on.
    try {
        if (!Packed) {
            DoClientRevData(Frame.data(), Frame.size());
            return;
        }
        // There is one buffer per nesting level: a handler that runs a nested event loop can
        // receive the next frame while the outer frame's Plain is still in use.
        if (FUnpackBufs.size() <= FFrameDepth)
            FUnpackBufs.emplace_back();
        std::string& Plain = FUnpackBufs[FFrameDepth];
        FPacker.Unpack(Frame, Plain);
        ++FFrameDepth;
        struct TDepthDown
        {
            size_t& Depth;
            // The destructor lowers the depth again even when the handler throws.
            ~TDepthDown() { --Depth; }
        } Down { FFrameDepth };
        DoClientRevData(Plain.data(), Plain.size());
    } catch (const std::exception& E) {
        LogApplicationError(E.what());
    } catch (...) {
        LogApplicationError("unknown error");
    }
}
