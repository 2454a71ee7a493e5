// The chart tabs: one 1489-bar history answer loaded into a chart with its indicators (the frame's whole
// DoHistory), the resident memory of five such charts at 1920 x 1080, and a quote frame's way from its arrival
// to the end of the visible chart's redraw with five tabs of its symbol open.
#include "QtBenchMain.h"
#include "ToolsUtils.h"
#include "UDeskSim.h"
#include "UTickContainer.h"
#include "UTickUpdateObserver.h"
#include "UVeskChartXMng.h"
#include "UWaitPump.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int Bars = 1489;
constexpr int Width = 1920;
constexpr int Height = 1080;

// A program folder with the shipped library and a template of MA, MACD and KDJ.
const std::string& ProgramFolder()
{
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string shipped = JoinPath({ GetAppDir(), "Chart.ind" });
        const std::string folder = dir.path().toStdString();
        QFile::copy(QString::fromStdString(shipped), QString::fromStdString(JoinPath({ folder, "Chart.ind" })));
        std::ofstream(JoinPath({ folder, "chartind.dat" }), std::ios::binary) << "MA\r\nMACD\r\nKDJ\r\n";
        SetAppDir(folder);
        return folder;
    }();
    return path;
}

// The resident set of this process in bytes.
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0;
}

std::string HistoryAnswer(const TChartRequest& Request)
{
    std::string out(reinterpret_cast<const char*>(&Request), sizeof Request);
    const uint32_t now = uint32_t(QDateTime::currentSecsSinceEpoch());
    const uint32_t first = now / 1800 * 1800 - uint32_t(Bars - 1) * 1800;
    double price = 1.085;
    std::uint64_t seed = 7;
    for (int i = 0; i < Bars; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double step = (double(seed >> 11) / double(1ULL << 53) - 0.5) * 0.002;
        const uint32_t t = first + uint32_t(i) * 1800;
        const double open = price, close = price + step;
        const double high = std::max(open, close) + 0.0003, low = std::min(open, close) - 0.0003, volume = 10;
        price = close;
        char rec[44];
        std::memcpy(rec, &t, 4);
        std::memcpy(rec + 4, &open, 8);
        std::memcpy(rec + 12, &low, 8);
        std::memcpy(rec + 20, &high, 8);
        std::memcpy(rec + 28, &close, 8);
        std::memcpy(rec + 36, &volume, 8);
        out.append(rec, sizeof rec);
    }
    return out;
}

void BM_DoHistory(benchmark::State& State)
{
    ProgramFolder();
    TVeskChartXMng tabs;
    tabs.ConnectWait = 1;
    tabs.resize(Width, Height);
    tabs.show();
    // No chart server: the chart opens empty and the answer is handed to its bar store.
    tabs.OpenChart("EURUSD", "EURUSD", "EURUSD", 5, 30);
    TfrmStockChart& frame = *tabs.ActiveChart();
    const std::string answer = HistoryAnswer(frame.ChartData().Request());
    for (auto _ : State) {
        frame.ChartData().ClientData(nullptr, std::string(), 0, answer.data(), answer.size());
    }
    State.counters["bars"] = frame.Chart->MainPane().GetDataCount();
    State.counters["windows"] = frame.Chart->TechWindows();
}
BENCHMARK(BM_DoHistory)->Unit(benchmark::kMillisecond);

// Five tabs of one symbol, filled from a desk on 127.0.0.1 with 1489-bar answers.
struct TFiveCharts
{
    static std::unique_ptr<TDeskSim> MakeDesk()
    {
        TDeskConfig config;
        config.QuoteRate = 0;
        config.HistoryBars = Bars;
        config.Products = { { "EURUSD", 5, 1.085, 2 } };
        auto desk = std::make_unique<TDeskSim>(config);
        std::string error;
        desk->Start(error);
        return desk;
    }

    explicit TFiveCharts(std::unique_ptr<TDeskSim> ADesk = MakeDesk())
        : Desk(std::move(ADesk))
    {
        Tabs = std::make_unique<TVeskChartXMng>();
        Tabs->Host = "127.0.0.1";
        Tabs->Port = Desk->Port(TDeskPort::Chart);
        Tabs->resize(Width, Height);
        Tabs->show();
        Tabs->AddEmptyChart();
        for (int period : { 1, 5, 15, 30, 60 }) {
            Tabs->OpenChart("EURUSD", "EURUSD", "EURUSD", 5, period);
            UWaitPump::WaitFor([&] { return Tabs->ActiveChart()->Loaded(); }, 10000);
        }
    }
    std::unique_ptr<TDeskSim> Desk;
    std::unique_ptr<TVeskChartXMng> Tabs;
};

void BM_FiveChartsMemory(benchmark::State& State)
{
    ProgramFolder();
    // Fonts, styles and the like are loaded once by the first chart window; it stays, so the figure below is not
    // hidden in memory a freed warm-up would leave to be reused.
    TfrmStockChart warm;
    warm.resize(Width, Height);
    warm.show();
    warm.Chart->Redraw();
    // The desk's own memory is not the charts'.
    std::unique_ptr<TDeskSim> desk = TFiveCharts::MakeDesk();
    const double before = ResidentBytes();
    std::unique_ptr<TFiveCharts> charts;
    for (auto _ : State) {
        charts = std::make_unique<TFiveCharts>(std::move(desk));
    }
    const double after = ResidentBytes();
    State.counters["MiB_per_chart"] = (after - before) / 5 / (1024.0 * 1024.0);
    State.counters["tabs"] = charts->Tabs->count();
}
BENCHMARK(BM_FiveChartsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TickToScreen(benchmark::State& State)
{
    ProgramFolder();
    TFiveCharts charts;
    TTickContainer ticks;
    ticks.Host = "127.0.0.1";
    ticks.Port = charts.Desk->Port(TDeskPort::Quote);
    ticks.AddSymbol("EURUSD", "EURUSD", 0.00001, 1);
    charts.Tabs->TickContainer = &ticks;
    using TClock = std::chrono::steady_clock;
    TClock::time_point arrived, drawn;
    auto& feed = ticks.FeedClient();
    auto deliver = feed.OnRecvDataX;
    feed.OnRecvDataX = [&](TIPClientX* Sender, const std::string& H, int P, uint16_t Cmd, const char* Data,
                           size_t Len) {
        arrived = TClock::now();
        deliver(Sender, H, P, Cmd, Data, Len);
    };
    TTickUpdateObserver observer;
    int seen = 0;
    observer.OnTickUpdateEvent = [&](TTickUpdateObserver*, const TTickRec& Tick) {
        charts.Tabs->UpdateTick(Tick, 0, 0);
        ++seen;
    };
    ticks.AddObserver(&observer);
    ticks.SetActive(true);
    UWaitPump::WaitFor([&] { return ticks.FeedClient().GetConnected(); }, 5000);
    double bid = 1.085;
    for (auto _ : State) {
        bid = bid == 1.085 ? 1.0851 : 1.085;
        const int target = seen + 1;
        charts.Desk->MoveQuote("EURUSD", bid);
        UWaitPump::WaitFor([&] { return seen >= target; }, 5000);
        // The chart draws the tick in the paint it asked for.
        QCoreApplication::processEvents();
        drawn = TClock::now();
        State.SetIterationTime(std::chrono::duration<double>(drawn - arrived).count());
    }
    ticks.SetActive(false);
    ticks.RemoveObserver(&observer);
}
BENCHMARK(BM_TickToScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
