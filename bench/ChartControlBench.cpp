// The chart control at 1920 x 1080 as a chart frame sets it up (board on the right, the main pane with the MA
// overlay, MACD and KDJ windows below it) on 1,489 bars of 30 minutes: a full Redraw with every bar or about 250
// bars in view, a crosshair mouse move with the render it causes, and one tick folded into the last candle.
#include "GP.h"
#include "QtBenchMain.h"
#include "StandardFormulas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Bars = 1489;
constexpr int Width = 1920;
constexpr int Height = 1080;

const char* Formula(const std::string& Name)
{
    for (const auto& formula : StandardFormulas) {
        if (Name == formula.Name) {
            return formula.Text;
        }
    }
    return "";
}

// Runs the event loop until Done holds or a second has passed.
template <class F> bool PumpUntil(F Done)
{
    QElapsedTimer timer;
    timer.start();
    while (!Done() && timer.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return Done();
}

// A shown, focused control with the frame's settings and a random walk of 30-minute bars, EURUSD-like.
std::unique_ptr<TGP> MakeChart(int Scale)
{
    auto gp = std::make_unique<TGP>();
    gp->resize(Width, Height);
    gp->SetBoradWidth(120);
    gp->SetShowBoard(true);
    gp->SetShowHighLow(false);
    gp->SetShowBar3d(false);
    gp->SetLineColor(181);
    gp->SetShowHint(true);
    gp->SetDigits(5);
    gp->SetFormatStr("%7.5f");
    gp->SetStkName("EURUSD");
    gp->SetStkLabel("EURUSD");
    gp->SetZhouQi(wsMin30);
    gp->show();
    gp->activateWindow();
    gp->setFocus();
    PumpUntil([&] { return gp->windowHandle() && gp->windowHandle()->isExposed() && gp->hasFocus(); });

    gp->Window(0).CompileText(Formula("MA"));
    gp->Window(1).CompileText(Formula("MACD"));
    gp->Window(2).CompileText(Formula("KDJ"));
    std::vector<double> date, time, open, high, low, close;
    double price = 1.085;
    std::uint64_t seed = 11;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / double(1ULL << 53) - 0.5;
    };
    for (int i = 0; i < Bars; ++i) {
        const double o = price;
        price = std::max(0.5, price + next() * 0.002);
        const QDate day = QDate(2024, 1, 1).addDays(i / 48);
        date.push_back(day.year() * 10000 + day.month() * 100 + day.day());
        time.push_back(i % 48 / 2 * 100 + i % 2 * 30);
        open.push_back(o);
        close.push_back(price);
        high.push_back(std::max(o, price) + std::abs(next()) * 0.001);
        low.push_back(std::min(o, price) - std::abs(next()) * 0.001);
    }
    gp->SetSeries("date", date.data(), Bars, false);
    gp->SetSeries("time", time.data(), Bars, false);
    gp->SetSeries("open", open.data(), Bars, false);
    gp->SetSeries("high", high.data(), Bars, false);
    gp->SetSeries("low", low.data(), Bars, false);
    gp->SetSeries("close", close.data(), Bars, true);
    // The scale setter refuses 1; zooming out reaches it.
    gp->SetScale(std::max(Scale, 2));
    if (Scale < 2) {
        gp->ZoomOut();
    }
    gp->BoardQuote().Bid = price;
    gp->BoardQuote().Ask = price + 0.0002;
    QCoreApplication::processEvents();
    return gp;
}

// Bars in view after a Redraw: from the first visible bar to the last bar.
int VisibleBars(TGP& Gp)
{
    return Gp.MainPane().GetDataCount() - Gp.LeftBar();
}

bool Ready(benchmark::State& State, TGP& Gp)
{
    if (!Gp.hasFocus() || Gp.MainPane().GetDataCount() != Bars || Gp.Window(1).DrawList.empty()
        || Gp.Window(2).DrawList.empty()) {
        State.SkipWithError("the chart is not shown, focused and filled");
        return false;
    }
    return true;
}

// Redraw renders into the control's image; the paint that follows copies it to the window.
void BM_Redraw(benchmark::State& State)
{
    auto gp = MakeChart(int(State.range(0)));
    if (!Ready(State, *gp)) {
        return;
    }
    for (auto _ : State) {
        gp->Redraw();
        gp->repaint();
    }
    State.counters["visible_bars"] = VisibleBars(*gp);
}
BENCHMARK(BM_Redraw)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

// The pointer crosses the main pane with the crosshair on; each move is delivered and painted.
void BM_CrosshairMove(benchmark::State& State)
{
    auto gp = MakeChart(int(State.range(0)));
    if (!Ready(State, *gp)) {
        return;
    }
    gp->SetShowCursor(true);
    int x = 100;
    int rendered = 0;
    for (auto _ : State) {
        x = x >= 1600 ? 100 : x + 7;
        const QPointF at(x, 300);
        QMouseEvent move(QEvent::MouseMove, at, gp->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(gp.get(), &move);
        QCoreApplication::processEvents();
        rendered += gp->CursorX() == x;
    }
    if (rendered != int(State.iterations())) {
        State.SkipWithError("a move did not reach the crosshair");
    }
    State.counters["visible_bars"] = VisibleBars(*gp);
}
BENCHMARK(BM_CrosshairMove)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

// A tick folded into the last candle as the chart frame does it (high and low replaced, then the close with the
// recompute of the three windows and the Redraw), painted; the counters give the median and the 99th percentile.
void BM_TickOnLastCandle(benchmark::State& State)
{
    auto gp = MakeChart(int(State.range(0)));
    if (!Ready(State, *gp)) {
        return;
    }
    const int last = Bars - 1;
    const double high = gp->MainPane().FindVar("high")->Values[std::size_t(last)];
    const double low = gp->MainPane().FindVar("low")->Values[std::size_t(last)];
    double close = gp->MainPane().FindVar("close")->Values[std::size_t(last)];
    std::vector<double> times;
    int step = 0;
    for (auto _ : State) {
        close += (step++ % 7 - 3) * 0.00001;
        const auto start = std::chrono::steady_clock::now();
        gp->SetValue("high", false, std::max(high, close), false);
        gp->SetValue("low", false, std::min(low, close), false);
        gp->SetValue("close", false, close, true);
        QCoreApplication::processEvents();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        State.SetIterationTime(took.count());
        times.push_back(took.count() * 1e3);
    }
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    State.counters["median_ms"] = times[times.size() / 2];
    State.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    State.counters["visible_bars"] = VisibleBars(*gp);
}
BENCHMARK(BM_TickOnLastCandle)->Arg(1)->Arg(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
