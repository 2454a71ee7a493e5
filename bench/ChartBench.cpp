// One main pane of 1920 x 540 with 1489 candles and four MA lines drawn into an image, and the reading of
// one 1489-bar history answer.
#include "ImageCanvas.h"
#include "QtBenchMain.h"
#include "UChartData.h"
#include "gongsi.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 48 bars a day, so the 1,489 bars cover 31 whole days and one bar more.
constexpr int Bars = 1489;

void BM_DrawMainPane(benchmark::State& State)
{
    TGS engine;
    engine.FsMode = false;
    engine.PricePane = true;
    engine.SetAxes(true, true, false, true);
    engine.Digits = 5;
    engine.ZhouQi = wsMin30;
    std::vector<double> date, time, open, high, low, close;
    double price = 1.085;
    std::uint64_t seed = 11;
    // A fixed seed gives the same series on every run; the top 53 bits become a value in [-0.5,
    // 0.5).
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / double(1ULL << 53) - 0.5;
    };
    for (int i = 0; i < Bars; ++i) {
        const double o = price;
        // A close moves less than 0.001 from the one before and never falls below 0.5.
        price = std::max(0.5, price + next() * 0.002);
        date.push_back(20240101 + i / 48);
        // HHMM of the bar start: i = 0 gives 0, i = 3 gives 130, i = 47 gives 2330.
        time.push_back(i % 48 / 2 * 100 + i % 2 * 30);
        open.push_back(o);
        close.push_back(price);
        // High and low lie up to 0.0005 beyond the larger and the smaller of open and close.
        high.push_back(std::max(o, price) + std::abs(next()) * 0.001);
        low.push_back(std::min(o, price) - std::abs(next()) * 0.001);
    }
    for (const auto& [n, v] : { std::pair { "date", &date },
                                { "time", &time },
                                { "open", &open },
                                { "high", &high },
                                { "low", &low },
                                { "close", &close } }) {
        // The vectors live until the function ends, so it does not matter whether AppendData
        // copies them.
        engine.AppendData(n, v->data(), int(v->size()));
    }
    engine.CompileText("MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);MA4:MA(CLOSE,60);");
    QImage image(1920, 540, QImage::Format_RGB32);
    for (auto _ : State) {
        // The caller's background fill is not the renderer's work.
        State.PauseTiming();
        image.fill(Qt::black);
        State.ResumeTiming();
        // Reset on every round, so each Draw starts from the same empty plot rectangle.
        engine.PlotRect = {};
        TImageCanvas canvas(image);
        canvas.SetBrushColor(0x000000);
        // A bar width of 1865 / 1489 × 0.999 ≈ 1.2513 px fits all 1,489 bars into the width less
        // 55 px.
        engine.Draw(canvas, 0, double(1920 - 55) / Bars * 0.999, 900, 200);
        // Keeps the drawn pixels observable, so the drawing cannot be optimised away.
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawMainPane)->Unit(benchmark::kMillisecond);

void BM_ParseHistoryAnswer(benchmark::State& State)
{
    TChartDataContainer store;
    store.SetRequest(TChartRequest::Make("EURUSD", 30, 5));
    const TChartRequest& echo = store.Request();
    // The answer starts with the bytes of the store's own request, followed by one record per bar.
    std::string answer(reinterpret_cast<const char*>(&echo), sizeof echo);
    const uint32_t now = uint32_t(QDateTime::currentSecsSinceEpoch());
    for (int i = 0; i < Bars; ++i) {
        // Each record holds a 4-byte start and five doubles, 44 bytes; the starts step 1800 s
        // apart, the last one 1800 s before now.
        const uint32_t start = now - uint32_t(Bars - i) * 1800;
        const double values[5] = { 1.08 + i * 1e-5, 1.07, 1.09, 1.085, 100 };
        answer.append(reinterpret_cast<const char*>(&start), 4);
        answer.append(reinterpret_cast<const char*>(values), sizeof values);
    }
    for (auto _ : State) {
        // The whole answer goes in one call, with no connection and an empty name, on every round.
        store.ClientData(nullptr, "", 0, answer.data(), answer.size());
        benchmark::DoNotOptimize(store.Count());
    }
}
BENCHMARK(BM_ParseHistoryAnswer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QGuiApplication>(argc, argv);
}
