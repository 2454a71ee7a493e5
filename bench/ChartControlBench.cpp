// The chart control at 1920 x 1080 as a chart frame sets it up (board on the right, the main pane with the MA
// overlay, MACD and KDJ windows below it) on 1,489 bars of 30 minutes: a full Redraw with every bar or about 250
// bars in view, a crosshair mouse move with the render it causes, one tick folded into the last candle, the same
// frame drawn by a bare QPainter, and the four measured side by side in one run with their ratios.
#include "GP.h"
#include "QtBenchMain.h"
#include "StandardFormulas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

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

// The chart's frame drawn by hand with a bare QPainter from the panes' series and ranges: grid and value
// labels, candles, every line and stick of the draw lists, series labels, date axis, crosshair, board texts.
class TBareFrame : public QWidget
{
public:
    // Shown before the chart, which then takes the focus its crosshair needs.
    TBareFrame()
        : FImage(Width, Height, QImage::Format_RGB32)
    {
        resize(Width, Height);
        setAttribute(Qt::WA_OpaquePaintEvent);
        show();
    }

    void Draw(TGP& Gp)
    {
        FImage.fill(Qt::black);
        QPainter p(&FImage);
        p.setFont(QFont("WenQuanYi Zen Hei", 11));
        const int chartW = Width - Gp.BoradWidth();
        const int plotW = chartW - 55;
        const double barW = Gp.Scale();
        const int first = Gp.MainPane().FirstBar;
        const int count = Gp.MainPane().GetDataCount();
        int top = 0;
        for (int k = 0; k < Gp.TechWindows(); ++k) {
            TGS& e = Gp.Window(k);
            const int h = Gp.WinHeight(k);
            const double ppu = (h - 33) / double(e.Max - e.Min);
            const auto row = [&](double V) { return int(top + h - 18 - (V - e.Min) * ppu); };
            const auto x = [&](int I) { return int((I - first) * barW); };
            p.setPen(QPen(QColor(0x80, 0, 0), 1, Qt::DotLine));
            for (int y = top + 15; y < top + h - 18; y += 40) {
                p.drawLine(0, y, plotW, y);
                p.drawText(plotW + 6, y + 4, QString::number(e.Max - (y - top - 15) / ppu, 'f', 5));
            }
            p.setPen(Qt::white);
            p.drawText(2, top + 12, QStringLiteral("EURUSD(30分钟) MA5:1.08500 MA10:1.08500 MA20:1.08500"));
            for (const std::string& line : e.DrawList) {
                const std::string head = TGS::GetField(line, "::", 1);
                const std::string kind = TGS::GetField(head, "=", 1), args = TGS::GetField(head, "=", 2);
                if (kind == "drawkline") {
                    const Tbian* o = e.FindVar("open");
                    const Tbian* c = e.FindVar("close");
                    const Tbian* hi = e.FindVar("high");
                    const Tbian* lo = e.FindVar("low");
                    for (int i = first; i < count; ++i) {
                        const bool up = c->Values[i] > o->Values[i];
                        p.setPen(up ? QColor(0xFF, 0x50, 0x50) : QColor(0, 0xFF, 0xFF));
                        p.drawLine(x(i), row(hi->Values[i]), x(i), row(lo->Values[i]));
                        p.fillRect(QRect(QPoint(x(i), row(std::max(o->Values[i], c->Values[i]))),
                                         QPoint(x(i), row(std::min(o->Values[i], c->Values[i])))),
                                   up ? Qt::black : Qt::cyan);
                    }
                } else if (const Tbian* v = e.GetVar(TGS::GetField(args, ",", 1))) {
                    if (kind == "colorstick") {
                        for (int i = first; i < count; ++i) {
                            p.setPen(v->Values[i] > 0 ? Qt::red : Qt::cyan);
                            p.drawLine(x(i), row(v->Values[i]), x(i), row(0));
                        }
                    } else {
                        std::vector<QPoint> points;
                        for (int i = first; i < count; ++i) {
                            points.emplace_back(x(i), row(v->Values[i]));
                        }
                        p.setPen(Qt::yellow);
                        p.drawPolyline(points.data(), int(points.size()));
                    }
                }
            }
            top += h;
        }
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        for (int i = first; i < count; i += 8) {
            p.drawLine(int((i - first) * barW), Height - 18, int((i - first) * barW), Height - 13);
            p.drawText(int((i - first) * barW) - 2, Height - 4, QStringLiteral("12:30"));
        }
        p.drawLine(700, 0, 700, Height);
        p.drawLine(0, 300, plotW, 300);
        for (int r = 0; r < 14; ++r) {
            p.drawText(chartW + 2, 20 + r * 24, QStringLiteral("最高: 1.08500"));
        }
    }

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        QPainter painter(this);
        painter.drawImage(Event->rect().topLeft(), FImage, Event->rect());
    }

private:
    QImage FImage;
};

// A bare QPainter drawing the chart's frame, then painted: the floor a full Redraw is measured against.
void BM_BareQPainterFrame(benchmark::State& State)
{
    TBareFrame bare;
    auto gp = MakeChart(1);
    if (!Ready(State, *gp)) {
        return;
    }
    for (auto _ : State) {
        bare.Draw(*gp);
        bare.repaint();
    }
}
BENCHMARK(BM_BareQPainterFrame)->Unit(benchmark::kMillisecond);

// Redraw, crosshair move, tick and the bare frame, one of each per round on 1,489 bars in view, so that the
// ratios come from the same run: crosshair / redraw, tick (median) / redraw, redraw / bare frame. Each is the
// GUI thread's CPU time, which a busy machine does not inflate as it does the wall clock.
void BM_SideBySide(benchmark::State& State)
{
    TBareFrame bare;
    auto gp = MakeChart(1);
    if (!Ready(State, *gp)) {
        return;
    }
    gp->SetShowCursor(true);
    const int last = Bars - 1;
    const double high = gp->MainPane().FindVar("high")->Values[std::size_t(last)];
    const double low = gp->MainPane().FindVar("low")->Values[std::size_t(last)];
    double close = gp->MainPane().FindVar("close")->Values[std::size_t(last)];
    std::vector<double> redraw, move, tick, floor;
    const auto cpuMs = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    const auto timed = [&](std::vector<double>& Into, auto&& Step) {
        const double start = cpuMs();
        Step();
        Into.push_back(cpuMs() - start);
    };
    int x = 100, step = 0, moved = 0;
    for (auto _ : State) {
        timed(redraw, [&] {
            gp->Redraw();
            gp->repaint();
        });
        timed(move, [&] {
            x = x >= 1600 ? 100 : x + 7;
            const QPointF at(x, 300);
            QMouseEvent event(QEvent::MouseMove, at, gp->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(gp.get(), &event);
            QCoreApplication::processEvents();
            moved += gp->CursorX() == x;
        });
        timed(tick, [&] {
            close += (step++ % 7 - 3) * 0.00001;
            gp->SetValue("high", false, std::max(high, close), false);
            gp->SetValue("low", false, std::min(low, close), false);
            gp->SetValue("close", false, close, true);
            QCoreApplication::processEvents();
        });
        timed(floor, [&] {
            bare.Draw(*gp);
            bare.repaint();
        });
    }
    if (moved != int(State.iterations())) {
        State.SkipWithError("a move did not reach the crosshair");
        return;
    }
    const auto median = [](std::vector<double> V) {
        std::sort(V.begin(), V.end());
        return V.empty() ? 0.0 : V[V.size() / 2];
    };
    const double r = median(redraw), m = median(move), t = median(tick), f = median(floor);
    State.counters["redraw_ms"] = r;
    State.counters["move_ms"] = m;
    State.counters["tick_ms"] = t;
    State.counters["bare_ms"] = f;
    State.counters["move_per_redraw"] = m / r;
    State.counters["tick_per_redraw"] = t / r;
    State.counters["redraw_per_bare"] = r / f;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
