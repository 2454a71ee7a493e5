/*
 * Runs the simulated desk, with one listener per configured port accepting TDeskLinks and keeping
 * them per port until they close. Trade payloads are split into request id and command, then
 * dispatched to registered handlers, which answer through Reply. Chart payloads are answered by
 * FChart. The quote timer drives FWalk, sends each frame of ticks to every quote link, records the
 * ticks in the chart and tells the quote listeners. The config's Faults are applied on sends:
 * chunking, reply and chart delays, link drops and bad quote frames. Stop tears everything down
 * and runs again from the destructor.
 */
#include "UDeskSim.h"

#include <QDateTime>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>

namespace {

constexpr int MsPerSecond = 1000;

// Appends the value's raw bytes in the machine's own byte order.
template <class T> void AppendValue(std::string& Buf, T Value)
{
    Buf.append(reinterpret_cast<const char*>(&Value), sizeof(Value));
}

// Builds frames the terminal cannot decode: a length prefix followed by text that is not a zlib
// stream, or a prefix above 64 MiB with a short body. Short yields nothing here, because
// SendBadFrame handles that kind separately.
std::string BadFrameBytes(TBadFrame Kind)
{
    std::string Frame;
    switch (Kind) {
    case TBadFrame::NotPacked:
        AppendValue<int32_t>(Frame, 16);
        Frame += "this is no zlib";
        break;
    case TBadFrame::Oversize:
        AppendValue<int32_t>(Frame, 64 * 1024 * 1024 + 1);
        Frame += std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
        break;
    case TBadFrame::Short:
        break;
    }
    return Frame;
}

} // namespace

// Local wall-clock time as seconds since the epoch with the UTC offset added. Example: 12:00 UTC
// at +08:00 yields the seconds of 20:00.
int32_t TDeskSim::LocalSeconds()
{
    const QDateTime Now = QDateTime::currentDateTime();
    return static_cast<int32_t>(Now.toSecsSinceEpoch() + Now.offsetFromUtc());
}

TDeskSim::TDeskSim(TDeskConfig Config, QObject* Parent)
    : QObject(Parent)
    , FConfig(std::move(Config))
    , FWalk(FConfig.Products, FConfig.Seed)
    , FChart(FConfig.Products, FConfig.Seed, LocalSeconds())
{
    // A probe request is echoed back under the same command with its own data.
    SetHandler(ProbeCmd, [](TDeskSim& Desk, const TDeskRequest& R) { Desk.Reply(R, ProbeCmd, R.Data); });
    connect(&FQuoteTimer, &QTimer::timeout, this, [this] { QuoteTick(); });
}

TDeskSim::~TDeskSim()
{
    Stop();
}

bool TDeskSim::Start(std::string& Error)
{
    const std::array<int, 3> Ports = { FConfig.TradePort, FConfig.QuotePort, FConfig.ChartPort };
    for (size_t I = 0; I < FListeners.size(); ++I) {
        auto* Server = new QTcpServer(this);
        if (!Server->listen(QHostAddress(QString::fromStdString(FConfig.Host)), static_cast<quint16>(Ports[I]))) {
            Error = "cannot listen on port " + std::to_string(Ports[I]) + ": " + Server->errorString().toStdString();
            delete Server;
            // Stop removes the listeners already opened, so a failure leaves no port started.
            Stop();
            return false;
        }
        const auto Which = static_cast<TDeskPort>(I);
        connect(Server, &QTcpServer::newConnection, this, [this, Which] { Accept(Which); });
        FListeners[I].Server = Server;
    }
    // The quote timer starts only after every listener is up.
    SetQuoteRate(FConfig.QuoteRate);
    return true;
}

void TDeskSim::Stop()
{
    FQuoteTimer.stop();
    for (TListener& L : FListeners) {
        for (TDeskLink* Link : L.Links) {
            // OnClosed is cleared first so that deleting a link cannot re-enter and erase from the
            // list being walked.
            Link->OnClosed = nullptr;
            delete Link;
        }
        L.Links.clear();
        delete L.Server;
        L.Server = nullptr;
    }
}

int TDeskSim::Port(TDeskPort Which) const
{
    const TListener& L = Listener(Which);
    return L.Server ? L.Server->serverPort() : 0;
}

void TDeskSim::SetHandler(uint16_t Cmd, THandler Handler)
{
    FHandlers[Cmd] = std::move(Handler);
}

void TDeskSim::RemoveHandler(uint16_t Cmd)
{
    FHandlers.erase(Cmd);
}

void TDeskSim::Accept(TDeskPort Which)
{
    TListener& L = Listener(Which);
    // Each link takes Packed from the config. Quote links get no OnPayload, so their incoming
    // frames only count keep-alives.
    while (QTcpSocket* Socket = L.Server->nextPendingConnection()) {
        auto* Link = new TDeskLink(Socket, FConfig.Packed, this);
        L.Links.push_back(Link);
        ++FAccepted[static_cast<size_t>(Which)];
        // On close, the link's keep-alive count moves into FClosedKeepAlives before the link
        // leaves the list, so KeepAlives stays cumulative. deleteLater is used because the call is
        // still running inside the link.
        Link->OnClosed = [this, Which](TDeskLink& Closed) {
            TListener& Owner = Listener(Which);
            FClosedKeepAlives[static_cast<size_t>(Which)] += Closed.KeepAlives();
            Owner.Links.erase(std::remove(Owner.Links.begin(), Owner.Links.end(), &Closed), Owner.Links.end());
            Closed.deleteLater();
        };
        Link->OnBadFrame = [this, Which](TDeskLink&, const std::string& Error) {
            if (OnBadFrame)
                OnBadFrame(Which, Error);
        };
        if (Which == TDeskPort::Trade)
            Link->OnPayload = [this](TDeskLink& From, std::string_view Payload) { TradePayload(From, Payload); };
        if (Which == TDeskPort::Chart)
            Link->OnPayload = [this](TDeskLink& From, std::string_view Payload) { ChartPayload(From, Payload); };
        if (FConfig.Faults.DropAfterMs > 0)
            QTimer::singleShot(FConfig.Faults.DropAfterMs, Link, [Link] { Link->Close(); });
    }
}

void TDeskSim::TradePayload(TDeskLink& Link, std::string_view Payload)
{
    // The first TradeHeaderSize bytes hold the request id and then the command; the rest becomes
    // Data.
    if (Payload.size() < TradeHeaderSize) {
        if (OnBadFrame)
            OnBadFrame(TDeskPort::Trade, "frame shorter than its header");
        return;
    }
    TDeskRequest Request { &Link, 0, 0, Payload.substr(TradeHeaderSize) };
    // Read in host byte order, matching the way AppendValue writes replies.
    std::memcpy(&Request.Id, Payload.data(), sizeof(Request.Id));
    std::memcpy(&Request.Cmd, Payload.data() + sizeof(Request.Id), sizeof(Request.Cmd));
    // OnRequest sees every request, including those without a handler, which get no reply.
    if (OnRequest)
        OnRequest(Request);
    const auto Handler = FHandlers.find(Request.Cmd);
    if (Handler != FHandlers.end())
        Handler->second(*this, Request);
}

void TDeskSim::Reply(const TDeskRequest& Request, uint16_t Cmd, std::string_view Data)
{
    std::string Payload;
    Payload.reserve(TradeHeaderSize + Data.size());
    AppendValue(Payload, Request.Id);
    AppendValue(Payload, Cmd);
    Payload.append(Data);
    TDeskLink* Link = Request.Link;
    if (FConfig.Faults.ReplyDelayMs <= 0) {
        SendTo(*Link, Payload);
        return;
    }
    // Payload is copied into the lambda, and the link is the context, so a link gone before the
    // delay receives nothing.
    QTimer::singleShot(FConfig.Faults.ReplyDelayMs, Link, [this, Link, Payload] { SendTo(*Link, Payload); });
}

void TDeskSim::BuildPush(uint16_t Cmd, std::string_view Data)
{
    FPayload.clear();
    // A push puts 0 where a reply puts the request id.
    AppendValue<uint32_t>(FPayload, 0);
    AppendValue(FPayload, Cmd);
    FPayload.append(Data);
}

void TDeskSim::Push(uint16_t Cmd, std::string_view Data)
{
    BuildPush(Cmd, Data);
    ForEachLink(TDeskPort::Trade, [this](TDeskLink& Link) { SendTo(Link, FPayload); });
}

void TDeskSim::PushTo(TDeskLink& Link, uint16_t Cmd, std::string_view Data)
{
    BuildPush(Cmd, Data);
    SendTo(Link, FPayload);
}

void TDeskSim::SendQuotes(const TTickRec* Ticks, size_t Count)
{
    // A quote frame is a 2-byte command, a 2-byte zero and a 1-byte zero, followed by the raw tick
    // records. Example: 3 ticks give 5 + 3 × sizeof(TTickRec) bytes.
    FPayload.clear();
    AppendValue<uint16_t>(FPayload, QuoteCmd);
    AppendValue<uint16_t>(FPayload, 0);
    AppendValue<uint8_t>(FPayload, 0);
    FPayload.append(reinterpret_cast<const char*>(Ticks), Count * sizeof(TTickRec));
    for (size_t I = 0; I < Count; ++I)
        FChart.RecordTick(Ticks[I]);
    ForEachLink(TDeskPort::Quote, [this](TDeskLink& Link) { SendTo(Link, FPayload); });
}

void TDeskSim::SendRaw(TDeskPort Which, std::string_view Bytes)
{
    // Chunking from the faults applies here as in SendTo, but the bytes skip packing and the end
    // marker.
    ForEachLink(Which, [this, Bytes](TDeskLink& Link) {
        Link.ChunkSize = FConfig.Faults.ChunkSize;
        Link.ChunkDelayMs = FConfig.Faults.ChunkDelayMs;
        Link.SendRaw(Bytes);
    });
}

void TDeskSim::SendBadFrame(TDeskPort Which, TBadFrame Kind)
{
    // The short stub goes out as a payload, so it still gets packing and the end marker; the other
    // kinds are sent raw with only the marker added.
    if (Kind == TBadFrame::Short) {
        const std::string_view Stub("\x01\x02\x03", 3);
        ForEachLink(Which, [this, Stub](TDeskLink& Link) { SendTo(Link, Stub); });
        return;
    }
    const std::string Frame = BadFrameBytes(Kind) + std::string(TFrameSplitter::EndMarker);
    SendRaw(Which, Frame);
}

void TDeskSim::DropLinks(TDeskPort Which)
{
    // Closing removes the link from the list: work on a copy.
    const std::vector<TDeskLink*> Links = Listener(Which).Links;
    for (TDeskLink* Link : Links)
        Link->Close();
}

void TDeskSim::SetQuoteRate(int FramesPerSecond)
{
    FConfig.QuoteRate = FramesPerSecond;
    FQuoteTimer.stop();
    // A rate of zero or less, or no products, leaves quotes stopped. Example: 30 frames per second
    // gives a 33 ms interval, and above 1000 the interval stays at 1 ms.
    if (FramesPerSecond > 0 && FWalk.Count() > 0)
        FQuoteTimer.start(std::max(1, MsPerSecond / FramesPerSecond));
}

int TDeskSim::LinkCount(TDeskPort Which) const
{
    return static_cast<int>(Listener(Which).Links.size());
}

int TDeskSim::KeepAlives(TDeskPort Which) const
{
    // Counts from closed links are kept separately, so the total also covers links already gone.
    int Count = FClosedKeepAlives[static_cast<size_t>(Which)];
    for (const TDeskLink* Link : Listener(Which).Links)
        Count += Link->KeepAlives();
    return Count;
}

void TDeskSim::QuoteTick()
{
    ++FQuoteFrames;
    const int Every = FConfig.Faults.BadFrameEvery;
    // Every BadFrameEvery-th frame is replaced by an undecodable one instead of ticks. Example:
    // with 10, frames 10, 20 and 30 are bad.
    if (Every > 0 && FQuoteFrames % static_cast<unsigned>(Every) == 0) {
        SendBadFrame(TDeskPort::Quote, TBadFrame::NotPacked);
        return;
    }
    FTicks.clear();
    const int32_t Now = LocalSeconds();
    // A frame holds at least one tick even when TicksPerFrame is zero or negative, and each tick
    // passes CheckTick inside the walk.
    for (int I = 0; I < std::max(1, FConfig.TicksPerFrame); ++I)
        FTicks.push_back(FWalk.Next(Now, [this](const TTickRec& Tick) { return CheckTick(Tick); }));
    SendQuotes(FTicks.data(), FTicks.size());
    // The loop walks a copy, so listeners that run it never iterate FTicks directly.
    const std::vector<TTickRec> Sent = FTicks;
    for (const TTickRec& Tick : Sent)
        TellQuoteListeners(Tick);
}

void TDeskSim::TellQuoteListeners(const TTickRec& Tick)
{
    // Listeners whose owner is gone are dropped first. The copy lets a listener add others during
    // the calls, and each Owner is checked again in case one listener destroys another's owner.
    std::erase_if(FQuoteListeners, [](const TQuoteListener& L) { return !L.Owner; });
    const std::vector<TQuoteListener> Listeners = FQuoteListeners;
    for (const TQuoteListener& L : Listeners)
        if (L.Owner)
            L.Call(Tick);
}

bool TDeskSim::CurrentQuote(const std::string& Symbol, double& Bid, double& Ask) const
{
    return FWalk.Quote(Symbol, Bid, Ask);
}

bool TDeskSim::MoveQuote(const std::string& Symbol, double Bid)
{
    TTickRec Tick;
    // TickAt fails for an unknown symbol; otherwise the result says whether the placed tick was
    // quoted.
    if (!FWalk.TickAt(Symbol, Bid, LocalSeconds(), Tick))
        return false;
    return MoveQuote(Tick).Quoted;
}

TDeskSim::TPlacedTick TDeskSim::MoveQuote(const TTickRec& Tick)
{
    TPlacedTick Placed;
    Placed.Tick = Tick;
    // Place fills Refused when the check rejects the tick, and a refused tick is returned unsent.
    // An accepted tick reaches the quote links even when it is not Quoted, but only quoted ticks
    // reach the listeners.
    Placed.Quoted = FWalk.Place(Placed.Tick, Placed.Refused, [this](const TTickRec& Next) { return CheckTick(Next); });
    if (!Placed.Refused.empty())
        return Placed;
    SendQuotes(&Placed.Tick, 1);
    if (Placed.Quoted)
        TellQuoteListeners(Placed.Tick);
    return Placed;
}

void TDeskSim::SetTickCheck(QObject* Owner, TQuoteWalk::TTickCheck Check)
{
    FTickCheckOwner = Owner;
    FTickCheck = std::move(Check);
}

std::string TDeskSim::CheckTick(const TTickRec& Tick) const
{
    // With no live owner or no check set, every tick passes with an empty reason.
    return FTickCheckOwner && FTickCheck ? FTickCheck(Tick) : std::string();
}

void TDeskSim::AddQuoteListener(QObject* Owner, std::function<void(const TTickRec& Tick)> Listener)
{
    FQuoteListeners.push_back({ Owner, std::move(Listener) });
}

void TDeskSim::ChartPayload(TDeskLink& Link, std::string_view Payload)
{
    // Stored and counted before the fault checks, so a request left unanswered still shows.
    FLastChartRequest.assign(Payload);
    ++FChartRequests;
    std::string Answer;
    if (FConfig.Faults.ChartNoAnswer || !FChart.Answer(Payload, FConfig, LocalSeconds(), Answer))
        return;
    if (FConfig.Faults.ChartDelayMs <= 0) {
        SendTo(Link, Answer);
        return;
    }
    // The QPointer lets the delayed answer notice a link deleted in the meantime, because the
    // timer's context is the desk, not the link.
    QPointer<TDeskLink> Target(&Link);
    QTimer::singleShot(FConfig.Faults.ChartDelayMs, this, [this, Target, Answer] {
        if (Target)
            SendTo(*Target, Answer);
    });
}

void TDeskSim::SendTo(TDeskLink& Link, std::string_view Payload)
{
    // Fault chunking is copied onto the link before each send, so a config change takes effect on
    // the next frame.
    Link.ChunkSize = FConfig.Faults.ChunkSize;
    Link.ChunkDelayMs = FConfig.Faults.ChunkDelayMs;
    Link.SendPayload(Payload);
}

void TDeskSim::ForEachLink(TDeskPort Which, const std::function<void(TDeskLink&)>& Action)
{
    // Works on a copy, because an action may close a link and remove it from the list.
    const std::vector<TDeskLink*> Links = Listener(Which).Links;
    for (TDeskLink* Link : Links)
        Action(*Link);
}
