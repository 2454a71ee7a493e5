/*
 * Stores incoming quote ticks per symbol and fans them out to observers. Each TSymbolTicks keeps
 * its ticks in a ring buffer under its own mutex. TTickContainer owns the feed client, whose
 * frames go through OnIPClientRecvDataX and HandleTick. HandleTick stamps each tick with its
 * arrival time, stores it in the first entry whose symbol matches, and then calls DoUpdateTick for
 * the observers. The list lock is taken before the observer lock, so code holding both should keep
 * that order.
 */
#include "UTickContainer.h"

#include "TDateTime.h"
#include "ToolsUtils.h"
#include "UDbcs.h"
#include "USysDebugLog.h"
#include "UVeskCollection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

int32_t LocalClockSeconds()
{
    // Turns the local wall-clock time into whole seconds since 1970.
    return static_cast<int32_t>(DateTimeToUnix(NowDateTime()));
}

} // namespace

const TPropTable& TSymbolTicks::GetPropTable() const
{
    static const TPropTable Table({
        Prop("Symbol", &TSymbolTicks::Symbol),
        Prop("DSymbol", &TSymbolTicks::DSymbol),
        Prop("Pips", &TSymbolTicks::Pips),
        Prop("dUnit", &TSymbolTicks::dUnit),
        Prop("Digit", &TSymbolTicks::Digit),
    });
    return Table;
}

// Copies the ticks in oldest-to-newest order, which is why FFirst can restart at 0. With a limit,
// the ring is sized once to MaxCount (0 → 30). Without one, it doubles (0 → 16 → 32).
void TSymbolTicks::Grow()
{
    const size_t Capacity
        = MaxCount > 0 ? std::max(static_cast<size_t>(MaxCount), FCount + 1) : std::max<size_t>(16, FRing.size() * 2);
    std::vector<TTickRec> Bigger(Capacity);
    for (size_t I = 0; I < FCount; ++I)
        Bigger[I] = Slot(I);
    FRing.swap(Bigger);
    FFirst = 0;
}

const TTickRec& TSymbolTicks::AppendTick(const TTickRec& Tick)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    // With MaxCount 30 and 30 ticks held, FFirst moves past the oldest and FCount drops to 29. No
    // growth follows, and the new tick reuses the freed slot. The loop also trims several ticks if
    // MaxCount was lowered.
    if (MaxCount > 0)
        while (FCount >= static_cast<size_t>(MaxCount)) {
            FFirst = (FFirst + 1) % FRing.size();
            --FCount;
        }
    if (FCount == FRing.size())
        Grow();
    TTickRec& Stored = Slot(FCount++);
    Stored = Tick;
    return Stored;
}

void TSymbolTicks::AddTick(const TTickRec& Tick, bool& Matched)
{
    Matched = SameText(Tick.SymbolText(), Symbol);
    if (Matched)
        AppendTick(Tick);
}

bool TSymbolTicks::GetLastTick(TTickRec& Tick) const
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (FCount == 0)
        return false;
    Tick = Slot(FCount - 1);
    return true;
}

int TSymbolTicks::TickCount() const
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    return static_cast<int>(FCount);
}

const TTickRec& TSymbolTicks::GetTick(int Index) const
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    return Slot(static_cast<size_t>(Index));
}

void TSymbolTicks::DeleteTick(int Index)
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (Index < 0 || static_cast<size_t>(Index) >= FCount)
        return;
    // Shifts each later tick down one place, so the order is kept and the ring's capacity is
    // unchanged.
    for (size_t I = static_cast<size_t>(Index); I + 1 < FCount; ++I)
        Slot(I) = Slot(I + 1);
    --FCount;
}

void TSymbolTicks::ClearTicks()
{
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    // Keeps the allocated ring for reuse.
    FCount = 0;
    FFirst = 0;
}

// Clock defaults to the local clock. Every frame the feed delivers is routed to
// OnIPClientRecvDataX.
TTickContainer::TTickContainer()
    : Clock(LocalClockSeconds)
    , FFeedClient(std::make_unique<TIPClientX>())
{
    FFeedClient->Packed = true;
    FFeedClient->AutoReconnect = true;
    FFeedClient->OnRecvDataX = [this](TIPClientX* Sender, const std::string& H, int P, uint16_t Cmd, const char* Data,
                                      size_t Len) { OnIPClientRecvDataX(Sender, H, P, Cmd, Data, Len); };
}

TTickContainer::~TTickContainer()
{
    // Clearing FActive first stops any fan-out in progress. The client is destroyed under the list
    // lock, so a HandleTick that holds that lock finishes first.
    SetActive(false);
    const TListLock<TCollectionEx> Guard(*this);
    FFeedClient.reset();
    const std::lock_guard<std::recursive_mutex> Observers(FObserverLock);
    FObservers.clear();
}

void TTickContainer::SetActive(bool Value)
{
    FActive = Value;
    if (!Value) {
        FFeedClient->SetActive(false);
        return;
    }
    // Connection settings are copied only when the link is down. A failed connect is swallowed and
    // leaves FActive true.
    if (FFeedClient->GetConnected())
        return;
    FFeedClient->RemoteHost = Host;
    FFeedClient->RemotePort = Port;
    FFeedClient->ProxyType = ProxyType;
    FFeedClient->ProxyHost = ProxyHost;
    FFeedClient->ProxyPort = ProxyPort;
    FFeedClient->ProxyUser = ProxyUser;
    FFeedClient->ProxyPassword = ProxyPassword;
    try {
        FFeedClient->SetActive(true);
    } catch (...) {
    }
}

TSymbolTicks* TTickContainer::AddSymbol(const std::string& Symbol, const std::string& DSymbol, double dUnit, int Pips)
{
    const TListLock<TCollectionEx> Guard(*this);
    TSymbolTicks* Entry = nullptr;
    // The first case-insensitive match wins, and its dUnit, Pips and MaxCount are left as they
    // were.
    if (FindSymbol(Symbol, Entry))
        return Entry;
    Entry = Add();
    Entry->Symbol = Symbol;
    Entry->DSymbol = DSymbol;
    Entry->dUnit = dUnit;
    Entry->Pips = Pips;
    // Digit and MaxCount are fixed when the entry is made. A later change to the container's
    // MaxCount does not reach existing entries.
    Entry->Digit = dUnit != 0 ? DecimalsOfUnit(dUnit) : 0;
    Entry->MaxCount = MaxCount;
    return Entry;
}

bool TTickContainer::FindSymbol(const std::string& Symbol, TSymbolTicks*& Entry) const
{
    const TListLock<TCollectionEx> Guard(*this);
    for (int I = 0; I < GetCount(); ++I)
        if (SameText(Items(I)->Symbol, Symbol)) {
            Entry = Items(I);
            return true;
        }
    return false;
}

bool TTickContainer::GetLastTick(const std::string& Symbol, TTickRec& Tick) const
{
    const TListLock<TCollectionEx> Guard(*this);
    TSymbolTicks* Entry = nullptr;
    return FindSymbol(Symbol, Entry) && Entry->GetLastTick(Tick);
}

void TTickContainer::AddObserver(TVeskCollection* Observer)
{
    const std::lock_guard<std::recursive_mutex> Guard(FObserverLock);
    if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end())
        FObservers.push_back(Observer);
}

void TTickContainer::RemoveObserver(TVeskCollection* Observer)
{
    const std::lock_guard<std::recursive_mutex> Guard(FObserverLock);
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

int TTickContainer::ObserverCount() const
{
    const std::lock_guard<std::recursive_mutex> Guard(FObserverLock);
    return static_cast<int>(FObservers.size());
}

bool TTickContainer::WriteToBuf(char* Buf, size_t MaxLen, size_t& Len) const
{
    const TListLock<TCollectionEx> Guard(*this);
    Len = 0;
    TTickRec Tick;
    // Entries without ticks are skipped. The loop stops once the next tick would not fit, so Len
    // is always a whole number of ticks.
    for (int I = 0; I < GetCount() && Len + sizeof(Tick) <= MaxLen; ++I)
        if (Items(I)->GetLastTick(Tick)) {
            std::memcpy(Buf + Len, &Tick, sizeof(Tick));
            Len += sizeof(Tick);
        }
    return true;
}

void TTickContainer::DoUpdateTick(const TTickRec& Tick)
{
    const std::lock_guard<std::recursive_mutex> Guard(FObserverLock);
    // Over a copy: an observer may remove itself or another while the tick goes round; the others still
    // get it, and a removed one is not called any more.
    const std::vector<TVeskCollection*> Registered = FObservers;
    for (TVeskCollection* Observer : Registered) {
        // Checked before each observer, so deactivating partway through skips the remaining ones.
        if (!FActive)
            break;
        if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end())
            continue;
        try {
            bool Changed = false;
            // The Changed answer is not used. An exception is logged, and the loop moves on to the
            // next observer.
            Observer->OnTickUpdate(Tick, Changed);
        } catch (...) {
            USysDebugLog::LogMsg(std::string("!!! Except TTickContainer.DoUpdateTick  ") + Observer->ClassName());
        }
    }
}

void TTickContainer::OnIPClientRecvDataX(TIPClientX*, const std::string&, int, uint16_t Cmd, const char* Data,
                                         size_t Len)
{
    if (Cmd != QuoteCmd || Len == 0)
        return;
    // Any frame that is not a whole number of ticks is dropped entirely. For example, two ticks
    // give Len = 2 * sizeof(TTickRec).
    if (Len % sizeof(TTickRec) != 0) {
        USysDebugLog::LogMsg("TTickContainer.OnIPClientRecvDataX  Failed");
        return;
    }
    // Every tick of one frame arrived at the same moment.
    const int32_t Now = Clock ? Clock() : LocalClockSeconds();
    TTickRec Tick;
    for (size_t At = 0; At < Len; At += sizeof(Tick)) {
        std::memcpy(&Tick, Data + At, sizeof(Tick));
        HandleTick(Tick, Now);
    }
}

void TTickContainer::HandleTick(TTickRec& Tick, int32_t Now)
{
    // A tick with a zero or NaN bid is never stored or passed on. Any time the feed sent is
    // replaced by the arrival stamp.
    if (Tick.Bid == 0 || std::isnan(Tick.Bid))
        return;
    Tick.Time = Now;
    const TListLock<TCollectionEx> Guard(*this);
    // Only the first matching entry stores the tick. The fan-out runs while the list lock is still
    // held.
    for (int I = 0; I < GetCount() && FActive; ++I) {
        bool Matched = false;
        Items(I)->AddTick(Tick, Matched);
        if (Matched) {
            DoUpdateTick(Tick);
            return;
        }
    }
}
