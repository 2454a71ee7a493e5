// The chart's kept frame against a whole drawing: random panes with directives of every kind and drawn objects
// of every style, then ticks, new bars, crosshair moves, scrolls, zooms and resizes. After every step the kept
// frame, updated only where it changed, must show the pixels of a frame drawn afresh from the same state, and
// the same bar under the crosshair (the board's read-out).
//   bytes 0..15   the setup's first bytes (bars, prices, colours, fonts, panes); the rest of the setup (programs,
//                 flags, drawn objects, the view) comes from a generator seeded by them, so short inputs make
//                 rich charts
//   then          steps of three bytes: the kind of step and two values; 16 steps, those the input leaves out
//                 from a generator seeded by it

#include "GPFrame.h"
#include "GPLayout.h"
#include "ImageCanvas.h"
#include "gongsi.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The input read byte by byte; once Size bytes are read, zeros, or with Expand bytes of a generator seeded by them.
class TBytes
{
public:
    TBytes(const uint8_t* Data, size_t Size, bool Expand = false, std::uint64_t Seed = 0xCBF29CE484222325ull)
        : FData(Data)
        , FSize(Size)
        , FExpand(Expand)
        , FSeed(Seed)
    {
    }
    int Next()
    {
        if (FAt < FSize) {
            FSeed = (FSeed ^ FData[FAt]) * 0x100000001B3ull;
            return FData[FAt++];
        }
        if (!FExpand) {
            return 0;
        }
        FSeed ^= FSeed << 13;
        FSeed ^= FSeed >> 7;
        FSeed ^= FSeed << 17;
        return int(FSeed >> 56);
    }
    int Next(int Below) { return Next() % Below; }
    bool Flag() { return Next() & 1; }
    std::uint64_t Seed() const { return FSeed; }

private:
    const uint8_t* FData;
    size_t FSize;
    bool FExpand;
    std::uint64_t FSeed;
    size_t FAt = 0;
};

const char* const Styles[] = {
    "",
    ",COLORRED",
    ",LINEDOT",
    ",LINEDASH,COLORYELLOW",
    ",LINEDASHDOT",
    ",LINEDASHDOTDOT,COLOR00FF80",
    ",LINETHICK2",
    ",LINETHICK3,LINEDOT",
    ",STICK,COLORGREEN",
    ",COLORSTICK",
};

// One statement of every kind the renderer draws: %d the statement's number, %n a length, %s a style.
const char* const Statements[] = {
    "M%d:MA(CLOSE,%n)%s;",
    "D%d:EMA(CLOSE,%n)-EMA(CLOSE,26)%s;",
    "C%d:CONST(CLOSE)%s;",
    "H%d:HHV(HIGH,%n)%s;",
    "K%d:=%n;\nK%d%s;",
    "E%d:CLOSE*-%n%s;",
    "R%d:REF(CLOSE,%n)%s;",
    "I%d:IF(CLOSE>OPEN,HIGH,LOW+%n*0)%s;",
    "STICKLINE(CLOSE>OPEN,HIGH,LOW,COLORRED,COLORGREEN);",
    "VOLSTICK(VOL,OPEN,CLOSE,COLORRED,COLORCYAN);",
    "COLORSTICK(CLOSE-REF(CLOSE,1),COLORRED,COLORGREEN);",
    "PARTLINE(MA(CLOSE,%n),COLORRED,COLORGREEN);",
    "PLOYLINE(CLOSE>REF(CLOSE,%n),CLOSE);",
    "DRAWICON(CLOSE>OPEN,LOW,%n);",
    "DRAWTEXT(CLOSE<OPEN,HIGH,'DN%n');",
    "TWR(CLOSE);",
    "BTX(MA(CLOSE,%n));",
    "BTX(BACKSET(CLOSE>OPEN,%n));",
    "B%d:BACKSET(CLOSE>REF(CLOSE,1),%n)%s;",
    "DRAWKLINE(HIGH,LOW,OPEN,CLOSE);",
    "DRAWK:=TRUE;",
    "TECHNAME:=T%n;",
    "G%d:=RGB(255,%n,0);\nSTICKLINE(CLOSE>OPEN,OPEN,CLOSE,G%d,COLORBLUE);",
    "V%d:VOL%s;",
};

std::string Statement(TBytes& In, int Index)
{
    const char* pattern = Statements[In.Next(int(std::size(Statements)))];
    const int n = 1 + In.Next(30);
    const std::string style = Styles[In.Next(int(std::size(Styles)))];
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] != '%') {
            out += *p;
            continue;
        }
        ++p;
        out += *p == 'd' ? std::to_string(Index) : (*p == 'n' ? std::to_string(n) : style);
    }
    return out;
}

struct TObject
{
    std::int32_t Kind;
    std::uint8_t Style;
    std::int32_t Width;
    std::int32_t Bar1, Bar2;
    double Price1, Price2; // as parts of the price range
};

struct TPaneSetup
{
    std::vector<std::string> Programs; // the pane's own, then for the price pane the overlays
    bool Top = true, Bottom = false, Left = false, Right = true;
    std::vector<TObject> Objects;
};

struct TSetup
{
    int Bars = 0;
    double Base = 1;
    unsigned Seed = 0;
    TKStyple KStyle = ksBar;
    int Digits = 5;
    TColor Back = 0;
    TColor LineColor = 181;
    bool Cursor = false;
    bool Focused = false;
    TWeekStyle Period = wsMin30;
    int FontSize = 9;
    std::vector<TPaneSetup> Panes;
    int Width = 400;
    int Height = 300;
    int Scale = 5;
};

TSetup ReadSetup(TBytes& In)
{
    TSetup s;
    s.Bars = 1 + In.Next() + (In.Flag() ? 200 : 0);
    constexpr double Bases[] = { 1.0851, 105.25, 25000000.0, 0.00004, 1e13 };
    s.Base = Bases[In.Next(int(std::size(Bases)))];
    s.Seed = unsigned(In.Next()) | unsigned(In.Next()) << 8;
    s.KStyle = In.Flag() ? ksAmericia : ksBar;
    s.Digits = In.Next(7);
    constexpr TColor Backs[] = { 0x000000, 0xFF0000, 0xFFFFFF, 0x202020 };
    s.Back = Backs[In.Next(int(std::size(Backs)))];
    s.LineColor = In.Flag() ? 181 : 0xC0C0C0;
    s.Cursor = In.Flag();
    s.Focused = In.Flag();
    s.Period = TWeekStyle(In.Next(int(wsNone) + 1));
    constexpr int Fonts[] = { 9, 8, 5, 3, 12 };
    s.FontSize = Fonts[In.Next(int(std::size(Fonts)))];
    const int panes = 1 + In.Next(3);
    for (int k = 0; k < panes; ++k) {
        TPaneSetup p;
        const int flags = In.Next();
        p.Top = !(flags & 1);
        p.Bottom = k == panes - 1 ? !(flags & 2) : bool(flags & 2);
        p.Left = flags & 4;
        p.Right = !(flags & 8);
        const int programs = k == 0 ? In.Next(4) : 1;
        for (int m = 0; m < programs; ++m) {
            std::string text;
            const int lines = In.Next(4);
            for (int n = 0; n < lines; ++n) {
                text += Statement(In, n + 10 * m) + "\n";
            }
            p.Programs.push_back(text);
        }
        const int objects = In.Next(k == 0 ? 5 : 2);
        for (int n = 0; n < objects; ++n) {
            constexpr std::int32_t Kinds[] = { 2, 7, 10, 11, 19, 20, 24, 5 };
            TObject o {};
            o.Kind = Kinds[In.Next(int(std::size(Kinds)))];
            o.Style = std::uint8_t(In.Next(5));
            o.Width = In.Next(4) == 0 ? 2 : 1;
            o.Bar1 = In.Next() * s.Bars / 200 - 10;
            o.Bar2 = In.Next() * s.Bars / 200 - 10;
            o.Price1 = In.Next() / 160.0 - 0.3;
            o.Price2 = In.Next() / 160.0 - 0.3;
            p.Objects.push_back(o);
        }
        s.Panes.push_back(std::move(p));
    }
    s.Width = 100 + In.Next() * 3 / 2;
    s.Height = 60 + In.Next();
    s.Scale = 1 + In.Next(12);
    return s;
}

// One chart: the panes' engines over the same bars, built alike from a setup.
struct TChart
{
    std::unique_ptr<TGS> Main = std::make_unique<TGS>();
    std::vector<std::unique_ptr<TGS>> Others;
    std::vector<TGS*> Engines;

    void Run()
    {
        for (TGS* e : Engines) {
            e->Execute();
            e->TakeMessages();
        }
    }
};

void Build(TChart& Chart, const TSetup& S)
{
    // A random walk of prices from the setup's seed.
    unsigned seed = S.Seed * 2654435761u + 1;
    const auto random = [&] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65535.0 - 0.5;
    };
    std::vector<double> date, time, open, high, low, close, vol;
    double price = S.Base;
    for (int i = 0; i < S.Bars; ++i) {
        const double o = price;
        price += S.Base * 0.004 * random();
        date.push_back(20240101 + i / 48);
        time.push_back(i % 48 / 2 * 100 + i % 2 * 30);
        open.push_back(o);
        high.push_back(std::max(o, price) + S.Base * 0.001 * (random() + 0.5));
        low.push_back(std::min(o, price) - S.Base * 0.001 * (random() + 0.5));
        close.push_back(price);
        vol.push_back(100 + 50 * random());
    }
    TGS& main = *Chart.Main;
    for (const auto& [name, values] :
         { std::pair { "date", &date }, std::pair { "time", &time }, std::pair { "open", &open },
           std::pair { "high", &high }, std::pair { "low", &low }, std::pair { "close", &close },
           std::pair { "vol", &vol } }) {
        main.AppendData(name, values->data(), int(values->size()));
    }
    for (std::size_t k = 0; k < S.Panes.size(); ++k) {
        if (k > 0) {
            Chart.Others.push_back(std::make_unique<TGS>(&main));
        }
        TGS& e = k == 0 ? main : *Chart.Others.back();
        Chart.Engines.push_back(&e);
        const TPaneSetup& p = S.Panes[k];
        e.SetAxes(p.Top, p.Bottom, p.Left, p.Right);
        e.FsMode = false;
        e.PricePane = k == 0;
        e.ShowCursor = S.Cursor;
        e.KStyle = S.KStyle;
        e.Digits = S.Digits;
        e.LineColor = S.LineColor;
        e.ZhouQi = S.Period;
        if (k == 0) {
            e.StkName = "EURUSD";
            e.Week = WeekStyleCaption(S.Period);
            e.Focused = S.Focused;
            if (!p.Programs.empty()) {
                e.CompileText(p.Programs.front());
                e.CompileOverlays({ p.Programs.begin() + 1, p.Programs.end() });
            }
        } else if (!p.Programs.empty()) {
            e.CompileText(p.Programs.front());
        }
        const double span = S.Base * 0.05;
        for (const TObject& o : p.Objects) {
            auto line = std::make_unique<XXLine>();
            line->Kind = o.Kind;
            line->Colour = 0x00FFFF;
            line->Style = o.Style;
            line->Width = o.Width;
            line->Text = "TXT";
            line->Bars = { o.Bar1, o.Bar2, 0 };
            line->Prices = { float(S.Base + span * (o.Price1 - 0.5)), float(S.Base + span * (o.Price2 - 0.5)), 0 };
            e.Drawings.push_back(std::move(line));
        }
    }
    Chart.Run();
}

// The view as the chart control keeps it: the first bar clamped to the bars, the crosshair inside the plot.
struct TChartView : TViewInput
{
    int Height = 0;
    int CursorX = -1;
    int CursorY = -1;
};

TFramePanes Panes(TChart& Chart, TChartView& V, const TSetup& S)
{
    TGS& main = *Chart.Main;
    V.L = main.ShowLeft ? 55 : 0;
    V.R = main.ShowRight ? 55 : 0;
    V.Count = main.GetDataCount();
    if (V.CursorY != -2 && (V.CursorX < V.L || V.CursorX > V.ChartWidth - V.R)) {
        V.CursorX = V.CursorY = -1;
    }
    const TView fitted = FitView(V);
    V.Scale = fitted.Scale;
    V.LeftBar = fitted.LeftBar;
    V.OldWidth = fitted.OldWidth;
    V.OldScale = fitted.OldScale;
    V.OldLeftBar = V.LeftBar;
    TFramePanes p;
    p.Engines = Chart.Engines;
    const TPaneLayout layout = DefaultPaneLayout(V.Height, int(Chart.Engines.size()));
    for (std::size_t k = 0; k < Chart.Engines.size(); ++k) {
        p.Heights.push_back(layout.WinHeights[k]);
    }
    p.ChartWidth = V.ChartWidth;
    p.FirstBar = V.LeftBar;
    p.Scale = V.Scale;
    p.FontSize = S.FontSize;
    p.Back = S.Back;
    p.CursorX = V.CursorX;
    p.CursorY = V.CursorY;
    return p;
}

void Tick(TChart& Chart, const TSetup& S, int Kind, int Value)
{
    TGS& main = *Chart.Main;
    const int last = main.GetDataCount() - 1;
    const double close = main.FindVar("close")->Values[std::size_t(last)];
    // Small steps that keep the range, and now and then one that widens it.
    const double step = S.Base * (Value < 200 ? 0.00005 * (Value - 100) : 0.002 * (Value - 228));
    const double next = close + step;
    if (Kind == 1 && last + 2 < 19999) {
        for (const char* name : { "date", "time" }) {
            main.AddValue(name, true, main.FindVar(name)->Values[std::size_t(last)] + 1);
        }
        for (const char* name : { "open", "high", "low", "close" }) {
            main.AddValue(name, true, close);
        }
        main.AddValue("vol", true, 100);
    } else {
        main.AddValue("high", false, std::max(main.FindVar("high")->Values[std::size_t(last)], next));
        main.AddValue("low", false, std::min(main.FindVar("low")->Values[std::size_t(last)], next));
        main.AddValue("close", false, next);
        main.AddValue("vol", false, main.FindVar("vol")->Values[std::size_t(last)] + Value % 7);
    }
    Chart.Run();
}

// Aborts, saying where, at the first difference.
void Compare(TGPFrame& Kept, TChart& KeptChart, TChart& Whole, TFramePanes Panes, TColor Back, int Step)
{
    TGPFrame fresh;
    fresh.Resize(Kept.Image().size(), Back);
    Panes.Engines = Whole.Engines;
    fresh.Render(Panes);
    if (KeptChart.Main->CursorBar != Whole.Main->CursorBar) {
        std::fprintf(stderr, "step %d: cursor bar %d, whole %d\n", Step, KeptChart.Main->CursorBar,
                     Whole.Main->CursorBar);
        std::abort();
    }
    const QImage& kept = Kept.Image();
    const QImage& whole = fresh.Image();
    if (kept == whole) {
        return;
    }
    for (int y = 0; y < kept.height(); ++y) {
        for (int x = 0; x < kept.width(); ++x) {
            if (kept.pixel(x, y) != whole.pixel(x, y)) {
                std::fprintf(stderr, "step %d: pixel %d,%d is %06x, whole %06x\n", Step, x, y,
                             unsigned(kept.pixel(x, y) & 0xFFFFFF), unsigned(whole.pixel(x, y) & 0xFFFFFF));
                if (const char* dump = std::getenv("GPFRAME_DUMP")) {
                    kept.save(QString(dump) + "-kept.png");
                    whole.save(QString(dump) + "-whole.png");
                }
                std::abort();
            }
        }
    }
}

} // namespace

TARNVALE_FUZZ_TARGET(GPFrame)
{
    if (Size > 600) {
        return 0; // the setup and a few dozen steps; longer inputs only slow the search
    }
    FuzzSupport::EnsureGuiApp();
    constexpr size_t SetupBytes = 16;
    TBytes setupBytes(Data, std::min(Size, SetupBytes), true);
    const TSetup setup = ReadSetup(setupBytes);
    // The steps the input gives, then more from the generator, so that every chart meets several.
    TBytes in(Size > SetupBytes ? Data + SetupBytes : nullptr, Size > SetupBytes ? Size - SetupBytes : 0, true,
              setupBytes.Seed());
    TChart kept, whole;
    Build(kept, setup);
    Build(whole, setup);
    TChartView view;
    view.ChartWidth = setup.Width;
    view.Height = setup.Height;
    view.Scale = setup.Scale;
    view.OldScale = setup.Scale;
    view.OldWidth = setup.Width;
    view.LeftBar = kept.Main->GetDataCount();
    TGPFrame frame;
    frame.Resize(QSize(view.ChartWidth + 40, view.Height), setup.Back);
    const TFramePanes first = Panes(kept, view, setup);
    frame.Render(first);
    Compare(frame, kept, whole, first, setup.Back, 0);
    for (int steps = 0; steps < 16; ++steps) {
        const int kind = in.Next(8), a = in.Next(), b = in.Next();
        bool data = false;
        switch (kind) {
        case 0:
        case 1:
            // A tick brings the newest bars into view, as the chart control does.
            Tick(kept, setup, kind, a);
            Tick(whole, setup, kind, a);
            view.LeftBar = kept.Main->GetDataCount() + 1;
            data = true;
            break;
        case 2:
            view.CursorX = a * 3 - 4;
            view.CursorY = b * 2 - 2;
            break;
        case 3:
            view.CursorX = a * kept.Main->GetDataCount() / 256;
            view.CursorY = -2;
            break;
        case 4:
            view.CursorX = view.CursorY = -1;
            break;
        case 5:
            view.LeftBar += a - 128;
            data = b & 1;
            break;
        case 6:
            view.Scale = a & 1 ? view.Scale * 2 : std::max(1, view.Scale / 2);
            data = b & 1;
            break;
        case 7:
            view.ChartWidth = 100 + a * 3 / 2;
            view.Height = 60 + b;
            frame.Resize(QSize(view.ChartWidth + 40, view.Height), setup.Back);
            break;
        }
        const TFramePanes panes = Panes(kept, view, setup);
        if (data) {
            frame.Update(panes);
        } else {
            frame.MoveCursor(panes);
        }
        for (TGS* e : kept.Engines) {
            e->TakeMessages();
        }
        Compare(frame, kept, whole, panes, setup.Back, steps + 1);
    }
    return 0;
}
