#pragma once
// The quote store: receives the quote feed over its own link, keeps the newest ticks of every registered
// symbol and hands each accepted tick to the registered observers, in registration order.

#include "UIPClientX.h"
#include "USerializer.h"
#include "UTickRec.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TVeskCollection;

// The ticks of one symbol, oldest to newest, at most MaxCount of them (0: no limit).
class TSymbolTicks : public TCollectionItemEx
{
public:
    std::string Symbol;
    std::string DSymbol;
    int32_t Pips = 0;
    double dUnit = 0;
    int32_t Digit = 0;
    int MaxCount = 0;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TSymbolTicks"; }

    // Appends a copy as the newest tick, dropping the oldest beyond MaxCount; gives the stored copy.
    const TTickRec& AppendTick(const TTickRec& Tick);
    // Appends Tick when its symbol is this entry's (ignoring case).
    void AddTick(const TTickRec& Tick, bool& Matched);
    bool GetLastTick(TTickRec& Tick) const;
    int TickCount() const;
    // Oldest first; Index must be below TickCount.
    const TTickRec& GetTick(int Index) const;
    // An index outside the list is ignored.
    void DeleteTick(int Index);
    void ClearTicks();

private:
    TTickRec& Slot(size_t Index) { return FRing[(FFirst + Index) % FRing.size()]; }
    const TTickRec& Slot(size_t Index) const { return FRing[(FFirst + Index) % FRing.size()]; }
    void Grow();

    // A ring: no allocation per tick once it holds MaxCount.
    std::vector<TTickRec> FRing;
    size_t FFirst = 0;
    size_t FCount = 0;
    mutable std::recursive_mutex FLock;
};

class TTickContainer : public TCollectionExT<TSymbolTicks>
{
public:
    static constexpr uint16_t QuoteCmd = 401;
    static constexpr int DefaultMaxCount = 30;

    TTickContainer();
    ~TTickContainer() override;
    const char* ClassName() const override { return "TTickContainer"; }

    int Port = 0;
    int MaxCount = DefaultMaxCount;
    std::string Host;
    int ProxyType = 0;
    int ProxyPort = 0;
    std::string ProxyUser;
    std::string ProxyPassword;
    std::string ProxyHost;
    // The arrival stamp: the local clock in seconds since 1970, counted as if it were UTC.
    std::function<int32_t()> Clock;

    TIPClientX& FeedClient() { return *FFeedClient; }
    bool Active() const { return FActive; }
    // True connects the feed (Host, Port, proxy) when it is down; False stops the ticks and disconnects.
    void SetActive(bool Value);

    // The entry of Symbol, made when there is none; an existing one is returned unchanged.
    TSymbolTicks* AddSymbol(const std::string& Symbol, const std::string& DSymbol, double dUnit, int Pips);
    bool FindSymbol(const std::string& Symbol, TSymbolTicks*& Entry) const;
    TSymbolTicks* GetSymbolTicks(int Index) const { return Items(Index); }
    bool GetLastTick(const std::string& Symbol, TTickRec& Tick) const;

    void AddObserver(TVeskCollection* Observer);
    void RemoveObserver(TVeskCollection* Observer);
    void LockObservers() const { FObserverLock.lock(); }
    void UnlockObservers() const { FObserverLock.unlock(); }
    int ObserverCount() const;

    // The newest tick of every entry that has one, 45 bytes each, as far as MaxLen allows; always true.
    bool WriteToBuf(char* Buf, size_t MaxLen, size_t& Len) const override;
    // The observer fan-out of one stored tick.
    virtual void DoUpdateTick(const TTickRec& Tick);
    // The feed's data: command 401 frames of whole ticks.
    void OnIPClientRecvDataX(TIPClientX* Sender, const std::string& Host, int Port, uint16_t Cmd, const char* Data,
                             size_t Len);

private:
    void HandleTick(TTickRec& Tick, int32_t Now);

    std::unique_ptr<TIPClientX> FFeedClient;
    std::vector<TVeskCollection*> FObservers;
    mutable std::recursive_mutex FObserverLock;
    bool FActive = false;
};
