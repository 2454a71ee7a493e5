// Compile and run times of the standard indicators, and one chart's full recompute after a tick.
#include "StandardFormulas.h"
#include "gongsi.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A main pane holding a random walk of Bars bars, as the chart control feeds it.
std::unique_ptr<TGS> MakeMainPane(int Bars)
{
    auto engine = std::make_unique<TGS>();
    std::uint64_t seed = 7;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / double(1ULL << 53);
    };
    std::vector<double> date, time, open, high, low, close, vol;
    double price = 100;
    for (int i = 0; i < Bars; ++i) {
        const double o = price + next() - 0.5;
        price = std::max(1.0, price + (next() - 0.5) * 2);
        date.push_back(20120101 + i / 240);
        time.push_back(930 + i % 240);
        open.push_back(o);
        high.push_back(std::max(o, price) + next());
        low.push_back(std::min(o, price) - next());
        close.push_back(price);
        vol.push_back(1000 + std::floor(next() * 9000));
    }
    const std::vector<std::pair<const char*, std::vector<double>*>> inputs
        = { { "close", &close }, { "date", &date }, { "time", &time }, { "open", &open },
            { "high", &high },   { "low", &low },   { "vol", &vol } };
    for (const auto& [name, values] : inputs) {
        engine->AppendData(name, values->data(), int(values->size()));
    }
    return engine;
}

void CompileStandard(benchmark::State& State)
{
    const auto& formula = StandardFormulas[std::size_t(State.range(0))];
    auto engine = MakeMainPane(10);
    std::vector<std::string> lines;
    std::string text = formula.Text;
    for (std::size_t start = 0, p = 0; p != std::string::npos; start = p + 1) {
        p = text.find('\n', start);
        lines.push_back(text.substr(start, p == std::string::npos ? p : p - start));
    }
    std::vector<std::string> program;
    for (auto _ : State) {
        benchmark::DoNotOptimize(engine->Compile(lines, program));
    }
    State.SetLabel(formula.Name);
}

// One indicator run over all bars; the counter is the time per bar and program line.
void RunStandard(benchmark::State& State)
{
    const auto& formula = StandardFormulas[std::size_t(State.range(0))];
    const int bars = int(State.range(1));
    auto main = MakeMainPane(bars);
    TGS pane(main.get());
    if (!pane.CompileText(formula.Text)) {
        State.SkipWithError("compile failed");
        return;
    }
    for (auto _ : State) {
        benchmark::DoNotOptimize(pane.Execute());
    }
    State.SetLabel(formula.Name);
    State.counters["per_bar_line"]
        = benchmark::Counter(double(bars) * double(pane.Program.size()),
                             benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["lines"] = double(pane.Program.size());
}

// After a tick: the main pane (price bars with MA) and three indicator panes run again.
void FullRecompute(benchmark::State& State)
{
    const int bars = int(State.range(0));
    auto main = MakeMainPane(bars);
    main->CompileText(StandardFormulas[0].Text); // MA over the price bars
    std::vector<std::unique_ptr<TGS>> panes;
    for (const char* name : { "MACD", "KDJ", "RSI" }) {
        for (const auto& formula : StandardFormulas) {
            if (std::string(formula.Name) == name) {
                panes.push_back(std::make_unique<TGS>(main.get()));
                panes.back()->CompileText(formula.Text);
            }
        }
    }
    double last = main->FindVar("close")->Values[std::size_t(bars - 1)];
    for (auto _ : State) {
        last += 0.01;
        main->AddValue("close", false, last);
        benchmark::DoNotOptimize(main->Execute());
        for (auto& pane : panes) {
            benchmark::DoNotOptimize(pane->Execute());
        }
    }
}

void StandardArgs(benchmark::internal::Benchmark* B)
{
    for (int i = 0; i < int(StandardFormulas.size()); ++i) {
        for (const int bars : { 1500, 20000 }) {
            B->Args({ i, bars });
        }
    }
}

} // namespace

BENCHMARK(CompileStandard)->DenseRange(0, int(StandardFormulas.size()) - 1);
BENCHMARK(RunStandard)->Apply(StandardArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullRecompute)->Arg(1500)->Arg(20000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
