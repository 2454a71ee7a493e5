/*
 * Carries request and reply over the framed link. Each request takes a free slot, writes the
 * slot's id into a six-byte header (four bytes of id, then two of command, in host byte order),
 * and pumps the event loop until DoClientRevData files a frame with that id into the slot. Posts
 * carry id 0 and do not wait. Any frame that no waiting slot claims goes to OnRecvMessage.
 */
#include "UIPTrading.h"

#include "USysDebugLog.h"
#include "UWaitPump.h"

#include <QElapsedTimer>
#include <QPointer>

#include <cstring>

using USysDebugLog::LogMsg;

namespace {

constexpr uint32_t SlotBits = 8;
constexpr uint32_t SlotMask = (1u << SlotBits) - 1;

// Keeps Index + 1 in the low byte and raises the use count above it by one. For slot index 4, Id 5
// becomes 0x105 (261), then 0x205 (517).
uint32_t NextId(uint32_t Id, int Index)
{
    return ((Id >> SlotBits) + 1) << SlotBits | static_cast<uint32_t>(Index + 1);
}

} // namespace

TIPClientTrading::TIPClientTrading(QObject* Owner)
    : TIPClientBase(Owner)
{
    for (int I = 0; I < SlotCount; ++I)
        FSlots[I].Id = static_cast<uint32_t>(I + 1); // use count 0 until the first request
}

const std::string& TIPClientTrading::ProbeData()
{
    static const std::string Zeros(ProbeSize, '\0');
    return Zeros;
}

int TIPClientTrading::SlotOfId(uint32_t Id)
{
    // A low byte of 0 or above SlotCount gives -1, so 0 and 256 give -1, while 261 gives slot 4.
    const int Index = static_cast<int>(Id & SlotMask) - 1;
    return Index >= 0 && Index < SlotCount ? Index : -1;
}

bool TIPClientTrading::EnsureConnected()
{
    // The connect waits: the client may be gone when it returns.
    QPointer<TIPClientTrading> Self(this);
    if (!GetConnected())
        SetActive(true);
    return Self && GetConnected();
}

int TIPClientTrading::GetFreeSlot()
{
    // Searches round-robin from the slot after the last one handed out and skips slots still held
    // by waiting, possibly nested, requests. With FLastSlot at 0, the first request gets slot 1.
    for (int Step = 1; Step <= SlotCount; ++Step) {
        const int Index = (FLastSlot + Step) % SlotCount;
        if (!FSlots[Index].InUse) {
            FLastSlot = Index;
            return Index;
        }
    }
    LogMsg("!!! Error TIPClientTrading Message pool to small");
    return -1;
}

void TIPClientTrading::BuildPayload(uint32_t Id, uint16_t Cmd, const void* Data, size_t Len)
{
    FPayload.resize(HeaderSize + Len);
    std::memcpy(FPayload.data(), &Id, sizeof(Id));
    std::memcpy(FPayload.data() + sizeof(Id), &Cmd, sizeof(Cmd));
    if (Len)
        std::memcpy(FPayload.data() + HeaderSize, Data, Len);
}

bool TIPClientTrading::Request(uint16_t Cmd, const void* Data, size_t Len, uint16_t& ReplyCmd, const char*& ReplyData,
                               size_t& ReplyLen)
{
    ReplyCmd = 0;
    ReplyLen = 0;
    ReplyData = nullptr;
    QPointer<TIPClientTrading> Self(this);
    // Checks the halt flag again because a connect pumps the event loop, where SetHalted may run.
    if (FHalted || !EnsureConnected() || FHalted)
        return false;
    const int Index = GetFreeSlot();
    if (Index < 0)
        return false;
    TMessageSlot& Slot = FSlots[Index];
    // The new use count makes a late reply to the slot's previous request fail the id check in
    // DoClientRevData.
    Slot.Id = NextId(Slot.Id, Index);
    Slot.InUse = true;
    Slot.Replied = false;
    try {
        BuildPayload(Slot.Id, Cmd, Data, Len);
        SendPayload(FPayload);
    } catch (...) {
        LogMsg("Client.SetDataToSend Error");
        // SendPayload raises on a send error, and the slot is released so it stays usable.
        Slot.InUse = false;
        return false;
    }
    // Ends on the reply, on a halt, on destruction of the client, or after Timeout ms. Requests
    // started by handlers during the wait take other slots.
    const bool Got = UWaitPump::WaitFor([&] { return !Self || Slot.Replied || FHalted; }, Timeout);
    if (!Self)
        return false;
    Slot.InUse = false;
    if (!Got || !Slot.Replied)
        return false;
    // The reply holds at least HeaderSize bytes because shorter frames are dropped on receipt. The
    // command is the two bytes after the id.
    std::memcpy(&ReplyCmd, Slot.Reply.data() + sizeof(uint32_t), sizeof(ReplyCmd));
    ReplyData = Slot.Reply.data() + HeaderSize;
    ReplyLen = Slot.Reply.size() - HeaderSize;
    return true;
}

bool TIPClientTrading::PostData(uint16_t Cmd, const void* Data, size_t Len)
{
    if (FHalted || !EnsureConnected() || FHalted)
        return false;
    try {
        // Id 0 never matches a slot, so an answer to a post reaches OnRecvMessage.
        BuildPayload(0, Cmd, Data, Len);
        SendPayload(FPayload);
    } catch (...) {
        return false;
    }
    return true;
}

bool TIPClientTrading::TestServer(const std::string& Host, int Port, int& ElapsedMs)
{
    if (Host.empty() || Port == 0)
        return false;
    const std::string SavedHost = RemoteHost;
    const int SavedPort = RemotePort;
    QPointer<TIPClientTrading> Self(this);
    SetActive(false);
    TIPClientBase::Port().Timeout = 1;
    RemoteHost = Host;
    RemotePort = Port;
    SetActive(true);
    if (!Self || !GetConnected())
        return false;
    bool Ok = false;
    QElapsedTimer Clock;
    Clock.start();
    try {
        uint16_t ReplyCmd;
        const char* ReplyData;
        size_t ReplyLen;
        Ok = Request(ProbeCmd, ProbeData().data(), ProbeData().size(), ReplyCmd, ReplyData, ReplyLen)
            && ReplyCmd == ProbeCmd;
    } catch (...) {
        Ok = false;
    }
    // Times only the probe request, not the connect before it.
    ElapsedMs = static_cast<int>(Clock.elapsed());
    if (!Self)
        return false;
    SetActive(false);
    RemoteHost = SavedHost;
    RemotePort = SavedPort;
    return Ok;
}

void TIPClientTrading::SetHalted(bool Value)
{
    FHalted = Value;
}

void TIPClientTrading::DoClientRevData(const char* Data, size_t Len)
{
    // A frame shorter than the header has no id or command, so it reaches neither a slot nor the
    // base handler.
    if (Len < HeaderSize) {
        LogMsg("TIPClientTrading.DoClientRevData short frame dropped: " + std::to_string(Len) + " bytes");
        return;
    }
    uint32_t Id;
    uint16_t Cmd;
    std::memcpy(&Id, Data, sizeof(Id));
    std::memcpy(&Cmd, Data + sizeof(Id), sizeof(Cmd));
    // Only the in-use slot whose current id matches exactly claims the frame. Id 0, a stale use
    // count or a slot that gave up sends it to OnRecvMessage with the header stripped.
    const int Index = Id ? SlotOfId(Id) : -1;
    if (Index >= 0 && FSlots[Index].InUse && FSlots[Index].Id == Id) {
        TMessageSlot& Slot = FSlots[Index];
        Slot.Reply.assign(Data, Len);
        Slot.Replied = true;
    } else
        Deliver(Id, Cmd, Data + HeaderSize, Len - HeaderSize);
    // The base handler gets every frame that has a header, claimed or not, with the header still
    // in place.
    TIPClientBase::DoClientRevData(Data, Len);
}

void TIPClientTrading::Deliver(uint32_t Id, uint16_t Cmd, const char* Data, size_t Len)
{
    if (OnRecvMessage)
        OnRecvMessage(this, Id, Cmd, Data, Len);
}
