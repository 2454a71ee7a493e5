// Frames through pack, send, split and unpack over loopback, and ticks through the quote store's fan-out.

#include "QtBenchMain.h"
#include "UDeskSim.h"
#include "UIPServer.h"
#include "UTickContainer.h"
#include "UTickUpdateObserver.h"
#include "UWaitPump.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int FramesPerBatch = 1000;

TDeskConfig QuietDesk()
{
    TDeskConfig Config;
    Config.QuoteRate = 0;
    return Config;
}

// A desk without a quote stream and a packed link to its trading port.
struct TLoopback
{
    TDeskSim Desk { QuietDesk() };
    TIPClientBase Client;

    // False (and the benchmark skipped) when the link does not come up.
    bool Start(benchmark::State& State)
    {
        std::string Error;
        if (!Desk.Start(Error)) {
            State.SkipWithError(Error.c_str());
            return false;
        }
        Client.Packed = true;
        Client.RemoteHost = "127.0.0.1";
        Client.RemotePort = Desk.Port(TDeskPort::Trade);
        Client.SetActive(true);
        if (!UWaitPump::WaitFor([&] { return Desk.LinkCount(TDeskPort::Trade) == 1; }, 2000)) {
            State.SkipWithError("the link did not come up");
            return false;
        }
        return true;
    }
};

// The terminal's link sends packed frames; the desk splits and unpacks them and counts.
void BM_FramesToDesk(benchmark::State& State)
{
    TLoopback L;
    long Received = 0;
    L.Desk.OnRequest = [&](const TDeskRequest&) { ++Received; };
    if (!L.Start(State))
        return;
    TIPClientBase& Client = L.Client;
    std::string Payload(static_cast<size_t>(State.range(0)), '\0');
    for (size_t I = 0; I < Payload.size(); ++I)
        Payload[I] = static_cast<char>("trade payload "[I % 14]);
    long Sent = 0;
    for (auto _ : State) {
        for (int I = 0; I < FramesPerBatch; ++I)
            Client.Send(Payload.data(), Payload.size());
        Sent += FramesPerBatch;
        UWaitPump::WaitFor([&] { return Received >= Sent; }, 10000);
    }
    State.SetItemsProcessed(Received);
    State.counters["frames/s"] = benchmark::Counter(static_cast<double>(Received), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramesToDesk)->Arg(64)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);

// The desk pushes packed frames; the terminal's link splits and unpacks them.
void BM_FramesFromDesk(benchmark::State& State)
{
    TLoopback L;
    long Received = 0;
    L.Client.OnRecvData = [&](TIPClientBase*, const std::string&, int, const char*, size_t) { ++Received; };
    if (!L.Start(State))
        return;
    TDeskSim& Desk = L.Desk;
    const std::string Data(static_cast<size_t>(State.range(0)), 'p');
    long Sent = 0;
    for (auto _ : State) {
        for (int I = 0; I < FramesPerBatch; ++I)
            Desk.Push(5105, Data);
        Sent += FramesPerBatch;
        UWaitPump::WaitFor([&] { return Received >= Sent; }, 10000);
    }
    State.SetItemsProcessed(Received);
    State.counters["frames/s"] = benchmark::Counter(static_cast<double>(Received), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramesFromDesk)->Arg(64)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);

// 401 frames of 100 ticks over 20 symbols into a store with four observers.
void BM_TickFanOut(benchmark::State& State)
{
    constexpr int Symbols = 20, TicksPerFrame = 100, Observers = 4;
    TTickContainer Store;
    Store.Clock = [] { return 1700000000; };
    char Names[Symbols][8] = {};
    for (int S = 0; S < Symbols; ++S) {
        std::snprintf(Names[S], sizeof(Names[S]), "SYM%03d", S);
        Store.AddSymbol(Names[S], "", 0.0001, 1);
    }
    std::vector<std::unique_ptr<TTickUpdateObserver>> List;
    long Seen = 0;
    for (int O = 0; O < Observers; ++O) {
        List.push_back(std::make_unique<TTickUpdateObserver>());
        List.back()->OnTickUpdateEvent = [&](TTickUpdateObserver*, const TTickRec&) { ++Seen; };
        Store.AddObserver(List.back().get());
    }
    // Active without a feed link: the flag alone lets ticks in.
    Store.Host = "127.0.0.1";
    Store.Port = 1;
    Store.FeedClient().ConnectWait = 1;
    Store.SetActive(true);
    std::string Frame(TicksPerFrame * sizeof(TTickRec), '\0');
    for (int I = 0; I < TicksPerFrame; ++I) {
        TTickRec T {};
        std::memcpy(T.Symbol, Names[I % Symbols], sizeof(T.Symbol));
        T.Bid = 1.1 + I * 0.0001;
        T.Ask = T.Bid + 0.0002;
        std::memcpy(Frame.data() + I * sizeof(T), &T, sizeof(T));
    }
    long Ticks = 0;
    for (auto _ : State) {
        Store.OnIPClientRecvDataX(&Store.FeedClient(), "", 0, TTickContainer::QuoteCmd, Frame.data(), Frame.size());
        Ticks += TicksPerFrame;
    }
    benchmark::DoNotOptimize(Seen);
    State.SetItemsProcessed(Ticks);
    State.counters["ticks/s"] = benchmark::Counter(static_cast<double>(Ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TickFanOut);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QCoreApplication>(argc, argv);
}
