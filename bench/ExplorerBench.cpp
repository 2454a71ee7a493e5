// The main window against a desk on its own thread: a quote feed of 10,000 ticks/s over 20 products with 50
// positions and the window's chart, or five charts of its first product (the GUI thread's CPU and a tick's way
// from the desk to the end of the window's repaint), the start to the login window, and the resident memory
// signed in with five charts.

#include "QtBenchMain.h"
#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UAppDM.h"
#include "UDeskSim.h"
#include "UDeskTrading.h"
#include "UExplorer.h"
#include "UProducts.h"
#include "UPropertyRecord.h"
#include "USoftDistribution.h"
#include "UStockChart.h"
#include "UTickContainer.h"
#include "UTickUpdateObserver.h"
#include "UVeskChartXMng.h"
#include "UVeskOrderGridS.h"
#include "UVeskRateGrid.h"
#include "UWaitPump.h"
#include "UloginX.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <time.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int ProductCount = 20;
constexpr int PositionCount = 50;
constexpr int MeasureSeconds = 10;
constexpr int Width = 1920;
constexpr int Height = 1080;
const char* const AccountId = "B2000";
const char* const Password = "bench";

// Ends of the window's repaints: after the whole notify of an update request that painted something (one
// that was held back for a later frame paints nothing), so the paint is done.
class TBenchApp : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* Receiver, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++FPaintEvents;
        const bool Update = Event->type() == QEvent::UpdateRequest && Watched
            && (Receiver == Watched || Receiver == Watched->windowHandle());
        const long Before = FPaintEvents;
        const bool Result = QApplication::notify(Receiver, Event);
        if (Update && FPaintEvents != Before && OnPainted)
            OnPainted();
        return Result;
    }
    QWidget* Watched = nullptr;
    std::function<void()> OnPainted;

private:
    long FPaintEvents = 0;
};

TBenchApp& App()
{
    return *static_cast<TBenchApp*>(QCoreApplication::instance());
}

// Quoted in dollars (XXXUSD), so every tick moves the positions' profit and margin and the account's figures
// as it does on a real desk.
std::vector<TDeskProduct> Products()
{
    std::vector<TDeskProduct> List;
    for (int I = 0; I < ProductCount; ++I) {
        std::string Symbol = "S";
        Symbol += std::to_string(10 + I);
        Symbol += "USD";
        List.push_back({ Symbol, 5, 1.0 + I * 0.05, 2 });
    }
    return List;
}

TDeskTradingConfig Dealing()
{
    TDeskTradingConfig Config;
    Config.Accounts = { TDeskTradingConfig::MakeAccount(AccountId, 0, Password, "C01", 10000000, "Bench") };
    const std::vector<TDeskProduct> List = Products();
    for (int I = 0; I < PositionCount; ++I) {
        TDeskSeedBill B;
        B.BillId = std::to_string(900000 + I);
        B.CustId = AccountId;
        B.Symbol = List[size_t(I % ProductCount)].Symbol;
        B.Type = I % 2;
        B.Amount = 100000; // one lot: the desk keeps whole lots
        B.Price = List[size_t(I % ProductCount)].StartPrice;
        Config.Bills.push_back(B);
    }
    return Config;
}

// When the desk sent a tick, for matching it on the terminal's side.
struct TSent
{
    std::string Symbol;
    double Bid;
    TClock::time_point At;
};

// The desk and its dealing live on their own thread, so the GUI thread's figures are the terminal's alone.
class TDeskThread : public QThread
{
public:
    // TicksPerSecond over the products (0: no feed), sent once a millisecond as one frame of those due.
    explicit TDeskThread(int TicksPerSecond)
        : FRate(TicksPerSecond)
    {
        start();
        Ready = FReady.get_future().get();
    }
    ~TDeskThread() override
    {
        quit();
        wait();
    }

    bool Ready = false;
    int TradePort = 0, QuotePort = 0, ChartPort = 0;
    std::atomic<bool> Recording { false };
    std::atomic<long> SentCount { 0 };
    std::mutex Lock;
    std::deque<TSent> Sent;

protected:
    void run() override
    {
        // The desk's own walk runs on a coarse timer that falls behind on a busy machine; the feed here is
        // paced by the clock so the rate holds.
        TDeskConfig Config;
        Config.QuoteRate = 0;
        Config.Products = Products();
        TDeskSim Desk(Config);
        std::string Error;
        const bool Started = Desk.Start(Error);
        TDeskTrading Trading(Dealing());
        Trading.Attach(Desk);
        std::vector<TTickRec> Walk;
        for (const TDeskProduct& P : Config.Products) {
            TTickRec T {};
            std::memcpy(T.Symbol, P.Symbol.data(), std::min(P.Symbol.size(), sizeof T.Symbol));
            T.Bid = T.High = T.Low = P.StartPrice;
            Walk.push_back(T);
        }
        QElapsedTimer Clock;
        Clock.start();
        long Fed = 0;
        std::uint64_t Seed = 11;
        std::vector<TTickRec> Frame;
        QTimer Pace;
        Pace.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Pace, &QTimer::timeout, &Pace, [&] {
            const long Due = long(double(Clock.nsecsElapsed()) * 1e-9 * FRate);
            Frame.clear();
            for (; Fed < Due && Frame.size() < 1000; ++Fed) {
                Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
                TTickRec& T = Walk[size_t(Seed >> 33) % Walk.size()];
                T.Trend = (Seed >> 20) & 1 ? 1 : -1;
                T.Bid += T.Trend * 0.00001;
                T.Ask = T.Bid + 0.00002;
                T.High = std::max(T.High, T.Bid);
                T.Low = std::min(T.Low, T.Bid);
                Frame.push_back(T);
            }
            if (Frame.empty())
                return;
            if (Recording) {
                const TClock::time_point Now = TClock::now();
                const std::lock_guard<std::mutex> Guard(Lock);
                for (const TTickRec& T : Frame)
                    Sent.push_back({ T.SymbolText(), T.Bid, Now });
                SentCount += long(Frame.size());
            }
            Desk.SendQuotes(Frame.data(), Frame.size());
        });
        if (FRate > 0)
            Pace.start(1);
        TradePort = Desk.Port(TDeskPort::Trade);
        QuotePort = Desk.Port(TDeskPort::Quote);
        ChartPort = Desk.Port(TDeskPort::Chart);
        FReady.set_value(Started);
        if (Started)
            exec();
        Desk.Stop();
    }

private:
    int FRate;
    std::promise<bool> FReady;
};

void WriteDistribution(const TDeskThread& Desk)
{
    TSoftDistribution D;
    D.SoftName = "Tarnvale";
    D.TradeHostName = "Main";
    D.TradeHost = D.TradeHostB = "127.0.0.1";
    D.TradePort = Desk.TradePort;
    D.TickPort = Desk.QuotePort;
    D.DataHost = "127.0.0.1";
    D.DataPort = Desk.ChartPort;
    TMemoryStream S;
    PropRecord::WriteRecord(D, S);
    std::ofstream(JoinPath({ GetAppDir(), "Distribution.dst" }), std::ios::binary) << S.Bytes() << std::string(8, '\0');
}

double ThreadCpuSeconds()
{
    timespec T {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

double ResidentBytes()
{
    std::ifstream Statm("/proc/self/statm");
    long Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return double(Resident) * 4096.0;
}

void Pump(int Ms)
{
    QEventLoop Loop;
    QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
    Loop.exec();
}

double Percentile(std::vector<double> Values, double Fraction)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    return Values[std::min(Values.size() - 1, size_t(Fraction * double(Values.size())))];
}

// Signed in and loaded, the window shown and live with its chart loaded; empty Error when it all happened.
struct TSignedIn
{
    explicit TSignedIn(TDeskThread& Desk, std::string& Error)
    {
        SetAppDir(Dir.path().toStdString());
        WriteDistribution(Desk);
        DM.RequestTimeout = 20000;
        DM.DataModuleCreate();
        int Line = 1, Group = 0;
        if (!DM.Login(AccountId, Password, 0, Line, Group, Error) || !DM.LoadAccountData(Error, {}, {}, {})) {
            Error = "sign-in failed: " + Error;
            return;
        }
        Window = std::make_unique<TfrmExplorer>(&DM);
        Window->resize(Width, Height);
        Window->show();
        Window->Timer_IdleTimer();
        TVeskChartXMng& Charts = *Window->ChartXMng();
        if (!UWaitPump::WaitFor([&] { return Charts.ActiveChart() && Charts.ActiveChart()->Loaded(); }, 10000))
            Error = "the window's chart did not load";
        else if (!Charts.ActiveChart()->isVisible())
            Error = "the window's chart is not visible";
        else if (Window->RateGrid()->DataRowCount() != ProductCount)
            Error = "the quotes do not list every product";
        else if (Window->OrderGrid()->DataRowCount() != PositionCount)
            Error = "the positions are not all listed";
    }
    ~TSignedIn()
    {
        Window.reset();
        DM.DataModuleDestroy();
        SetAppDir({});
    }
    QTemporaryDir Dir;
    TAppDM DM;
    std::unique_ptr<TfrmExplorer> Window;
};

void BM_WindowUnderQuoteFeed(benchmark::State& State)
{
    // The argument: ticks a second the desk quotes.
    TDeskThread Desk(int(State.range(0)));
    if (!Desk.Ready) {
        State.SkipWithError("the desk did not start");
        return;
    }
    Desk.Recording = true;
    std::string Error;
    TSignedIn Session(Desk, Error);
    // The second argument: charts of the first product (the window's own in M30 and others in more periods),
    // every one folding its ticks; the last opened is the one shown.
    TVeskChartXMng& Tabs = *Session.Window->ChartXMng();
    const TProductItem& First = *Session.DM.Products->GetItem(0);
    const int Periods[] = { 1, 5, 15, 60 };
    for (int I = 1; I < State.range(1) && Error.empty(); ++I) {
        Tabs.OpenChart(First.sName, First.Symbol, First.DSymbol, First.Digit, Periods[I - 1]);
        if (!UWaitPump::WaitFor([&] { return Tabs.ActiveChart() && Tabs.ActiveChart()->Loaded(); }, 10000))
            Error = "a chart did not load";
    }
    if (!Error.empty()) {
        State.SkipWithError(Error.c_str());
        return;
    }
    // Each tick the terminal handled, with when the desk sent it, waits for the window's next repaint.
    std::vector<TClock::time_point> Pending;
    std::vector<double> Latencies;
    bool Measuring = false;
    long Handled = 0, Unmatched = 0, Paints = 0;
    TTickUpdateObserver Observer;
    Observer.OnTickUpdateEvent = [&](TTickUpdateObserver*, const TTickRec& Tick) {
        const std::string Symbol = Tick.SymbolText();
        const std::lock_guard<std::mutex> Guard(Desk.Lock);
        while (!Desk.Sent.empty()) {
            const TSent S = Desk.Sent.front();
            Desk.Sent.pop_front();
            if (S.Symbol == Symbol && S.Bid == Tick.Bid) {
                if (Measuring) {
                    Pending.push_back(S.At);
                    ++Handled;
                }
                return;
            }
        }
        ++Unmatched;
    };
    Session.DM.Ticks->AddObserver(&Observer);
    App().Watched = Session.Window.get();
    App().OnPainted = [&] {
        const TClock::time_point Now = TClock::now();
        for (const TClock::time_point& At : Pending)
            Latencies.push_back(std::chrono::duration<double, std::milli>(Now - At).count());
        Pending.clear();
        if (Measuring)
            ++Paints;
    };
    Pump(1000);
    double Cpu = 0, Wall = 0, SentRate = 0;
    for (auto _ : State) {
        Pending.clear();
        Latencies.clear();
        Handled = Unmatched = Paints = 0;
        Measuring = true;
        const long Sent0 = Desk.SentCount;
        const double Cpu0 = ThreadCpuSeconds();
        const TClock::time_point Wall0 = TClock::now();
        Pump(MeasureSeconds * 1000);
        Cpu = ThreadCpuSeconds() - Cpu0;
        Wall = std::chrono::duration<double>(TClock::now() - Wall0).count();
        Measuring = false;
        SentRate = double(Desk.SentCount - Sent0) / Wall;
    }
    App().OnPainted = {};
    App().Watched = nullptr;
    Session.DM.Ticks->RemoveObserver(&Observer);
    Desk.Recording = false;
    if (Latencies.empty() || Paints == 0) {
        State.SkipWithError("no tick reached the screen");
        return;
    }
    State.counters["desk_ticks_per_s"] = SentRate;
    State.counters["ticks_per_s"] = double(Handled) / Wall;
    State.counters["unmatched"] = double(Unmatched);
    State.counters["paints_per_s"] = double(Paints) / Wall;
    State.counters["gui_cpu_s_per_s"] = Cpu / Wall;
    State.counters["p50_ms"] = Percentile(Latencies, 0.50);
    State.counters["p99_ms"] = Percentile(Latencies, 0.99);
    State.counters["max_ms"] = Percentile(Latencies, 1.0);
    State.counters["chart_tabs"] = Tabs.count();
}
BENCHMARK(BM_WindowUnderQuoteFeed)
    ->Args({ 10000, 1 })
    ->Args({ 10000, 5 })
    ->Args({ 2000, 1 })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the data module's creation (reading the installation files) to the login window shown and painted.
void BM_StartToLoginWindow(benchmark::State& State)
{
    TDeskThread Desk(0);
    if (!Desk.Ready) {
        State.SkipWithError("the desk did not start");
        return;
    }
    QTemporaryDir Dir;
    SetAppDir(Dir.path().toStdString());
    WriteDistribution(Desk);
    bool Shown = true;
    double First = -1;
    for (auto _ : State) {
        const TClock::time_point Start = TClock::now();
        TAppDM DM;
        DM.DataModuleCreate();
        {
            TfrmLoginX Login(&DM);
            Login.show();
            Shown = UWaitPump::WaitFor([&] { return Login.windowHandle() && Login.windowHandle()->isExposed(); }, 5000)
                && Shown;
            QApplication::processEvents();
            const double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
            State.SetIterationTime(Seconds);
            if (First < 0)
                First = Seconds;
        }
        DM.DataModuleDestroy();
    }
    SetAppDir({});
    if (!Shown) {
        State.SkipWithError("the login window was not shown");
        return;
    }
    // The first run pays for the fonts, styles and the like, as a real start does.
    State.counters["first_ms"] = First * 1000.0;
}
BENCHMARK(BM_StartToLoginWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The process's resident memory signed in with the window and five charts open (the desk's share included).
void BM_SignedInFiveChartsMemory(benchmark::State& State)
{
    TDeskThread Desk(0);
    if (!Desk.Ready) {
        State.SkipWithError("the desk did not start");
        return;
    }
    std::string Error;
    std::unique_ptr<TSignedIn> Session;
    int Charts = 0;
    for (auto _ : State) {
        Session = std::make_unique<TSignedIn>(Desk, Error);
        if (!Error.empty())
            break;
        // The window opened the first product's chart; four more of other products.
        TVeskChartXMng& Tabs = *Session->Window->ChartXMng();
        for (int I = 1; I < 5 && Error.empty(); ++I) {
            Session->Window->OpenChart(nullptr, Session->DM.Products->GetItem(I)->Symbol);
            if (!UWaitPump::WaitFor([&] { return Tabs.ActiveChart() && Tabs.ActiveChart()->Loaded(); }, 10000))
                Error = "a chart did not load";
        }
        Pump(500);
        Charts = Tabs.count();
    }
    if (!Error.empty()) {
        State.SkipWithError(Error.c_str());
        return;
    }
    State.counters["resident_MiB"] = ResidentBytes() / (1024.0 * 1024.0);
    State.counters["chart_tabs"] = Charts;
}
BENCHMARK(BM_SignedInFiveChartsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<TBenchApp>(argc, argv);
}
