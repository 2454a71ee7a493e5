// Compile and run times of the standard indicators, plain single-pass loops computing six of them on the same
// bars (which also check the engine's values), and one chart's full recompute after a tick.
#include "IndicatorLoops.h"
#include "StandardFormulas.h"
#include "gongsi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A random walk of Bars bars.
TBars MakeBars(int Bars, std::vector<double>& Date, std::vector<double>& Time, std::vector<double>& Vol)
{
    // The seed is fixed, so every call with the same Bars yields the same series, and the pane
    // built by MakeMainPane holds exactly the bars that MakeBars(Bars) returns to RunLoop.
    std::uint64_t seed = 7;
    // A 64-bit linear congruential step; the top 53 bits divided by 2^53 give a value in [0, 1).
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / double(1ULL << 53);
    };
    TBars bars;
    double price = 100;
    for (int i = 0; i < Bars; ++i) {
        // The open lies within 0.5 of the previous close.
        const double o = price + next() - 0.5;
        // The close moves by at most 1 either way and is floored at 1.
        price = std::max(1.0, price + (next() - 0.5) * 2);
        // There are 240 bars per date step, and the time counts up from 930 within it; for
        // example, bar 241 gets the base date plus 1 and time 931.
        Date.push_back(20120101 + i / 240);
        Time.push_back(930 + i % 240);
        bars.Open.push_back(o);
        // High is never below the open or the close, and low is never above either.
        bars.High.push_back(std::max(o, price) + next());
        bars.Low.push_back(std::min(o, price) - next());
        bars.Close.push_back(price);
        // Volume is a whole number from 1000 to 9999.
        Vol.push_back(1000 + std::floor(next() * 9000));
    }
    return bars;
}

// Drops the date, time and volume series; the bars match the pane's because the seed is fixed.
TBars MakeBars(int Bars)
{
    std::vector<double> date, time, vol;
    return MakeBars(Bars, date, time, vol);
}

// A main pane holding the random walk of Bars bars, as the chart control feeds it.
std::unique_ptr<TGS> MakeMainPane(int Bars)
{
    auto engine = std::make_unique<TGS>();
    std::vector<double> date, time, vol;
    TBars bars = MakeBars(Bars, date, time, vol);
    const std::vector<std::pair<const char*, std::vector<double>*>> inputs
        = { { "close", &bars.Close }, { "date", &date }, { "time", &time }, { "open", &bars.Open },
            { "high", &bars.High },   { "low", &bars.Low }, { "vol", &vol } };
    for (const auto& [name, values] : inputs) {
        engine->AppendData(name, values->data(), int(values->size()));
    }
    return engine;
}

// An unknown name falls back to the first standard formula, so a misspelled name runs MA instead
// of failing.
const TStandardFormula& Formula(const std::string& Name)
{
    for (const auto& formula : StandardFormulas) {
        if (Name == formula.Name) {
            return formula;
        }
    }
    return StandardFormulas[0];
}

// An inverted iteration-invariant rate turns Bars per iteration into time per bar; for example,
// 20000 bars in 2 ms per iteration reports 100 ns.
void PerBar(benchmark::State& State, int Bars)
{
    State.counters["per_bar"]
        = benchmark::Counter(double(Bars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CompileStandard(benchmark::State& State)
{
    const auto& formula = StandardFormulas[std::size_t(State.range(0))];
    // Ten bars are enough, because only compilation is timed.
    auto engine = MakeMainPane(10);
    std::vector<std::string> lines;
    std::string text = formula.Text;
    // Splits the text at each newline: for "a\nb", p=1 gives "a", then start=2 and p=npos take the
    // rest, "b", and the loop ends; a trailing newline adds an empty last line.
    for (std::size_t start = 0, p = 0; p != std::string::npos; start = p + 1) {
        p = text.find('\n', start);
        lines.push_back(text.substr(start, p == std::string::npos ? p : p - start));
    }
    // The output program is reused across iterations.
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
    // A formula that does not compile is reported and skipped rather than timed.
    if (!pane.CompileText(formula.Text)) {
        State.SkipWithError("compile failed");
        return;
    }
    for (auto _ : State) {
        benchmark::DoNotOptimize(pane.Execute());
    }
    State.SetLabel(formula.Name);
    PerBar(State, bars);
    // Divides the time by bars times compiled program lines.
    State.counters["per_bar_line"]
        = benchmark::Counter(double(bars) * double(pane.Program.size()),
                             benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["lines"] = double(pane.Program.size());
}

// The engine's run of one of the six indicators that a plain loop also computes.
void RunEngine(benchmark::State& State)
{
    // range(0) indexes the six loops, and range(1) is the bar count, as LoopArgs pairs them.
    const auto& loop = IndicatorLoops::Loops()[std::size_t(State.range(0))];
    const int bars = int(State.range(1));
    auto main = MakeMainPane(bars);
    TGS pane(main.get());
    if (!pane.CompileText(Formula(loop.Formula).Text)) {
        State.SkipWithError("compile failed");
        return;
    }
    for (auto _ : State) {
        benchmark::DoNotOptimize(pane.Execute());
    }
    State.SetLabel(loop.Formula);
    PerBar(State, bars);
}

// The plain loop of one indicator on the same bars; before timing, its values check the engine's (relative
// 1e-9 once the longest window has filled).
void RunLoop(benchmark::State& State)
{
    const auto& loop = IndicatorLoops::Loops()[std::size_t(State.range(0))];
    const int bars = int(State.range(1));
    const TBars data = MakeBars(bars);
    TLoopLines out;
    for (const char* line : loop.Lines) {
        // Adds one zeroed series of Bars values per line name, in the order Run fills Out[0],
        // Out[1] and so on.
        out.emplace_back(line, std::vector<double>(std::size_t(bars)));
    }
    loop.Run(data, out);
    auto main = MakeMainPane(bars);
    TGS pane(main.get());
    pane.CompileText(Formula(loop.Formula).Text);
    // Comparison starts at bar 200, past the 60-bar window of MA60, the longest of the six loops.
    constexpr int WarmUp = 200;
    for (const auto& [name, values] : out) {
        const Tbian* series = pane.FindVar(name);
        // Setting series to null ends the scan at the first mismatch; a line name the pane lacks
        // also leaves it null.
        for (int i = WarmUp; series && i < bars; ++i) {
            const double want = values[std::size_t(i)];
            // The tolerance is relative above magnitude 1 and absolute below; for example, want =
            // 100 allows 1e-7 and want = 0.5 allows 1e-9.
            if (std::fabs(series->Values[std::size_t(i)] - want) > 1e-9 * std::max(1.0, std::fabs(want))) {
                series = nullptr;
            }
        }
        if (!series) {
            State.SkipWithError(("engine and loop differ on " + name).c_str());
            return;
        }
    }
    for (auto _ : State) {
        loop.Run(data, out);
        // DoNotOptimize and ClobberMemory keep the loop's writes from being optimized away.
        benchmark::DoNotOptimize(out.front().second.data());
        benchmark::ClobberMemory();
    }
    State.SetLabel(loop.Formula);
    PerBar(State, bars);
}

// Six loops times two sizes give twelve runs.
void LoopArgs(benchmark::internal::Benchmark* B)
{
    for (int i = 0; i < int(IndicatorLoops::Loops().size()); ++i) {
        for (const int bars : { 1500, 20000 }) {
            B->Args({ i, bars });
        }
    }
}

// After a tick: the main pane (price bars with MA) and three indicator panes run again.
void FullRecompute(benchmark::State& State)
{
    const int bars = int(State.range(0));
    auto main = MakeMainPane(bars);
    main->CompileText(StandardFormulas[0].Text); // MA over the price bars
    std::vector<std::unique_ptr<TGS>> panes;
    // Each name gets one pane per matching formula, so a name with no match adds no pane.
    for (const char* name : { "MACD", "KDJ", "RSI" }) {
        for (const auto& formula : StandardFormulas) {
            if (std::string(formula.Name) == name) {
                panes.push_back(std::make_unique<TGS>(main.get()));
                panes.back()->CompileText(formula.Text);
            }
        }
    }
    // The last close is the starting point of the simulated ticks.
    double last = main->FindVar("close")->Values[std::size_t(bars - 1)];
    for (auto _ : State) {
        // Each iteration raises the last close by 0.01 and then runs the main pane before the
        // three indicator panes.
        last += 0.01;
        main->AddValue("close", false, last);
        benchmark::DoNotOptimize(main->Execute());
        for (auto& pane : panes) {
            benchmark::DoNotOptimize(pane->Execute());
        }
    }
}

// The same pairing as LoopArgs, over every standard formula.
void StandardArgs(benchmark::internal::Benchmark* B)
{
    for (int i = 0; i < int(StandardFormulas.size()); ++i) {
        for (const int bars : { 1500, 20000 }) {
            B->Args({ i, bars });
        }
    }
}

} // namespace

// One compile run per formula index.
BENCHMARK(CompileStandard)->DenseRange(0, int(StandardFormulas.size()) - 1);
BENCHMARK(RunStandard)->Apply(StandardArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunEngine)->Apply(LoopArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunLoop)->Apply(LoopArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullRecompute)->Arg(1500)->Arg(20000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
