// The built-in functions of the formula language and their registration in the engine's function table.
#include "gongsi.h"

#include "FormulaSyntax.h"
#include "FormulaText.h"
#include "UDbcs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace {

// Selects which TGS member handles a registered name; Reserved names get no handler at all, and
// Unsupported names get a handler that only reports the name as unsupported.
enum class TBody : std::uint8_t {
    Reserved,
    Window,
    Stat,
    Unary,
    Pair,
    Run,
    Sma,
    If,
    Between,
    Range,
    Input,
    Const,
    RefDate,
    Finance,
    DynaInfo,
    Rgb,
    Draw,
    Unsupported
};

// One registration: the name as the formula writes it and the body that evaluates it.
struct TEntry
{
    // Registered as written; the handler compares an upper-cased copy against its upper-case
    // names, so "ma" reaches the "MA" branch.
    const char* Name;
    TBody Body;
};

// The registration order fixes each name's slot.
constexpr std::array<TEntry, 113> Registry = { {
    { "drawk", TBody::Reserved },
    { "techname", TBody::Reserved },
    { "techtitle", TBody::Reserved },
    { "IndexA", TBody::Reserved },
    { "IndexADV", TBody::Reserved },
    { "IndexDEC", TBody::Reserved },
    { "IndexC", TBody::Reserved },
    { "IndexH", TBody::Reserved },
    { "IndexL", TBody::Reserved },
    { "IndexO", TBody::Reserved },
    { "IndexV", TBody::Reserved },
    { "capital", TBody::Reserved },
    { "totalcapital", TBody::Reserved },
    { "advance", TBody::Reserved },
    { "decline", TBody::Reserved },
    { "h", TBody::Reserved },
    { "l", TBody::Reserved },
    { "o", TBody::Reserved },
    { "c", TBody::Reserved },
    { "v", TBody::Reserved },
    { "high", TBody::Reserved },
    { "low", TBody::Reserved },
    { "open", TBody::Reserved },
    { "close", TBody::Reserved },
    { "vol", TBody::Reserved },
    { "amount", TBody::Reserved },
    { "year", TBody::Reserved },
    { "month", TBody::Reserved },
    { "day", TBody::Reserved },
    { "week", TBody::Reserved },
    { "hour", TBody::Reserved },
    { "minute", TBody::Reserved },
    { "fromopen", TBody::Reserved },
    { "barslastcount", TBody::Run },
    { "rgb", TBody::Rgb },
    { "exist", TBody::Run },
    { "downnday", TBody::Run },
    { "upnday", TBody::Run },
    { "nday", TBody::Run },
    { "every", TBody::Run },
    { "const", TBody::Const },
    { "refdate", TBody::RefDate },
    { "finance", TBody::Finance },
    { "dynainfo", TBody::DynaInfo },
    { "ema", TBody::Window },
    { "wma", TBody::Window },
    { "xma", TBody::Window },
    { "expma", TBody::Window },
    { "hhv", TBody::Window },
    { "llv", TBody::Window },
    { "ma", TBody::Window },
    { "sma", TBody::Sma },
    { "dma", TBody::Window },
    { "ref", TBody::Window },
    { "if", TBody::If },
    { "var", TBody::Stat },
    { "varp", TBody::Stat },
    { "std", TBody::Stat },
    { "stdp", TBody::Stat },
    { "devsq", TBody::Stat },
    { "avedev", TBody::Stat },
    { "max", TBody::Pair },
    { "min", TBody::Pair },
    { "sum", TBody::Window },
    { "pow", TBody::Pair },
    { "mod", TBody::Pair },
    { "cross", TBody::Pair },
    { "sin", TBody::Unary },
    { "abs", TBody::Unary },
    { "cos", TBody::Unary },
    { "sqrt", TBody::Unary },
    { "log", TBody::Unary },
    { "tan", TBody::Unary },
    { "exp", TBody::Unary },
    { "reverse", TBody::Unary },
    { "acos", TBody::Unary },
    { "sgn", TBody::Unary },
    { "ln", TBody::Unary },
    { "not", TBody::Unary },
    { "atan", TBody::Unary },
    { "asin", TBody::Unary },
    { "ployline", TBody::Draw },
    { "stickline", TBody::Draw },
    { "drawkline", TBody::Draw },
    { "drawicon", TBody::Draw },
    { "drawtext", TBody::Draw },
    { "partline", TBody::Draw },
    { "colorstick", TBody::Draw },
    { "volstick", TBody::Draw },
    { "twr", TBody::Draw },
    { "btx", TBody::Draw },
    { "backset", TBody::Window },
    { "barscount", TBody::Unary },
    { "barslast", TBody::Unary },
    { "barssince", TBody::Unary },
    { "count", TBody::Window },
    { "hhvbars", TBody::Window },
    { "llvbars", TBody::Window },
    { "filter", TBody::Window },
    { "sumbars", TBody::Window },
    { "range", TBody::Range },
    { "ceiling", TBody::Unary },
    { "floor", TBody::Unary },
    { "intpart", TBody::Unary },
    { "between", TBody::Between },
    { "last", TBody::Run },
    { "input", TBody::Input },
    { "forecast", TBody::Window },
    { "slope", TBody::Window },
    { "winner", TBody::Unsupported },
    { "cost", TBody::Unsupported },
    { "peak", TBody::Unsupported },
    { "trough", TBody::Unsupported },
} };

// Trigonometry takes and returns degrees; these convert to and from the radians the standard
// library uses.
constexpr double DegToRad = std::numbers::pi / 180.0;
constexpr double RadToDeg = 180.0 / std::numbers::pi;

// Start of the window of N bars ending at bar I. Every built-in over the last N bars (MA, SUM, WMA, HHV, LLV,
// HHVBARS, LLVBARS, COUNT, the statistics, NDAY, EXIST, BACKSET) takes this window: the bar itself and the N-1
// bars before it, fewer at the start; N below 1 means every bar from 0, except that HHV and LLV over 0 bars are
// X itself. The counts back to a bar (BARSLAST, BARSSINCE, HHVBARS, LLVBARS) are distances, 0 at the bar itself.
std::int64_t WindowStart(std::int64_t I, std::int64_t N)
{
    // Example: I = 5, N = 3 gives 3 (bars 3, 4, 5); I = 1, N = 3 gives 0 (bars 0 and 1 only); N =
    // 0 or negative gives 0.
    return N >= 1 ? std::max<std::int64_t>(0, I - N + 1) : 0;
}

// Running mean of up to N bars (fewer at the start).
class TRunningMa
{
public:
    explicit TRunningMa(std::int64_t N)
        : FN(N)
    {
    }
    // Must be called once for each bar in order from 0, since the sum of the window is carried
    // between calls.
    double Next(const double* X, std::int64_t I)
    {
        FSum += I >= FN ? X[I] - X[I - FN] : X[I];
        // Example N = 3: bar 0 divides by 1, bar 1 by 2, bar 2 and later by 3.
        return FSum / double(I < FN - 1 ? I + 1 : FN);
    }

private:
    // Window length, used both as the lag of the leaving bar and as the full divisor.
    std::int64_t FN;
    // Sum of the bars now inside the window.
    double FSum = 0;
};

// Linearly weighted mean, the newest bar weighted N (at the start, bar k weighted k+1).
class TRunningWma
{
public:
    explicit TRunningWma(std::int64_t N)
        : FN(N)
    {
    }
    // Like TRunningMa, it carries sums, so it must see bars 0, 1, 2 and on in order.
    double Next(const double* X, std::int64_t I)
    {
        const double n = double(FN);
        // Before the window fills, the weights are 1 to I+1, and their total is (I+1)(I+2)/2; for
        // I = 2 that is 6.
        if (I < FN) {
            FWeighted += double(I + 1) * X[I];
            FWindow += X[I];
            return FWeighted / (double(I + 1) * double(I + 2) / 2);
        }
        // Subtracting the plain sum of the previous N bars lowers each old weight by one, which
        // drops the oldest bar (weight 1) out. Adding n·X[I] brings the new bar in at weight N.
        FWeighted += n * X[I] - FWindow;
        // Slides the plain sum forward, so it again holds the N bars before the next call's bar.
        FWindow += X[I] - X[I - FN];
        return FWeighted / (n * (n + 1) / 2);
    }

private:
    std::int64_t FN;
    // Sum of each bar in the window times its weight.
    double FWeighted = 0;
    double FWindow = 0; // sum of the N bars before the current one
};

// For every bar, the index of the first best value of its window (monotonic queue, no allocation per bar).
template <class Better, class Emit>
void SlidingExtreme(const double* X, int Bars, std::int64_t N, std::vector<int>& Work, Better IsBetter, Emit Out)
{
    // A short window keeps only the index of its best value and searches again when that leaves the window,
    // which costs fewer mispredicted branches than the queue; a long window keeps the queue, so no bar costs N.
    constexpr std::int64_t ShortWindow = 32;
    // N below 1 means a window from bar 0 and always takes the queue path, as do windows longer
    // than 32.
    if (N >= 1 && N <= ShortWindow) {
        int at = 0;
        for (int i = 0; i < Bars; ++i) {
            const int start = int(WindowStart(i, N));
            // The kept best has left the window, so the window is searched again from its start. A
            // later bar replaces it only when strictly better, so the earliest of equal values
            // wins.
            if (at < start) {
                at = start;
                for (int j = start + 1; j <= i; ++j) {
                    at = IsBetter(X[j], X[at]) ? j : at;
                }
            } else if (IsBetter(X[i], X[at])) {
                at = i;
            }
            Out(i, at);
        }
        return;
    }
    // Work is caller-owned scratch, reused across calls. It holds indices whose values fall from
    // head to tail, so the head is always the window's best.
    Work.resize(std::size_t(Bars));
    std::size_t head = 0;
    std::size_t tail = 0;
    for (int i = 0; i < Bars; ++i) {
        // Only strictly worse entries are dropped, so an earlier equal value stays ahead of bar i
        // and the first best is reported.
        while (tail > head && IsBetter(X[i], X[Work[tail - 1]])) {
            --tail;
        }
        Work[tail++] = i;
        // The bar just pushed lies inside its own window, so this stops before head passes tail.
        while (Work[head] < WindowStart(i, N)) {
            ++head;
        }
        Out(i, Work[head]);
    }
}

// Out[i] = the first best value of X over the window of N bars ending at bar i (every bar from 0 when N is below
// 1 or above Bars). The windows are cut into blocks of N bars: the best from a block's start up to i, kept in Out,
// and the best from i to its block's end, carried backwards, make any window's best with one comparison, so no bar
// waits on the bar before it as a running search does. On ties the earlier bar wins.
template <class Better>
void WindowBest(const double* X, double* Out, int Bars, std::int64_t N, Better IsBetter)
{
    // No bars: Out is left untouched.
    if (Bars <= 0) {
        return;
    }
    // With N of 1 or more but below Bars, the blocks are N bars long. Otherwise a single block is
    // used, and the forward pass alone gives the running best from bar 0.
    const int block = N >= 1 && N < Bars ? int(N) : Bars;
    for (int start = 0; start < Bars; start += block) {
        const int end = std::min(start + block, Bars);
        double best = X[start];
        Out[start] = best;
        for (int i = start + 1; i < end; ++i) {
            best = IsBetter(X[i], best) ? X[i] : best;
            Out[i] = best;
        }
    }
    // One block means every window starts at bar 0, which the prefix already covers.
    if (block == Bars) {
        return;
    }
    // The window ending at bar i starts at s = i - N + 1; the best of X[s .. its block's end] goes before the
    // best of the block holding i, which Out holds until bar i is written.
    for (int start = (Bars - 1) / block * block; start >= 0; start -= block) {
        const int end = std::min(start + block, Bars);
        double best = X[end - 1];
        for (int s = end - 1; s >= start; --s) {
            // Walking back, X[s] replaces the suffix best unless it is strictly worse, so on equal
            // values the earlier bar is kept.
            best = IsBetter(best, X[s]) ? best : X[s];
            // Example N = 3, X = 1,5,2,4,3: the forward pass gives Out = 1,5,5,4,4. Then s = 2
            // gives Out[4] = best(4, 2) = 4, and s = 1 gives Out[3] = best(4, 5) = 5, matching
            // windows 2,4,3 and 5,2,4.
            const int i = s + block - 1;
            if (i < Bars) {
                // Windows whose end lies past the last bar, from the final partial block, are
                // skipped.
                Out[i] = IsBetter(Out[i], best) ? Out[i] : best;
            }
        }
    }
}

// Least-squares slope of X over the window of N bars ending at bar I (0 for a single bar).
double SlopeAt(const double* X, std::int64_t I, std::int64_t N)
{
    // Fits a line against t = 0 .. m-1 inside the window. Example X = 1,3,5: m = 3, st = 3, sy =
    // 9, stt = 5, sty = 13, giving (39-27)/(15-9) = 2.
    const std::int64_t start = WindowStart(I, N);
    const double m = double(I - start + 1);
    double st = 0;
    double sy = 0;
    double stt = 0;
    double sty = 0;
    for (std::int64_t k = start; k <= I; ++k) {
        const double t = double(k - start);
        st += t;
        sy += X[k];
        stt += t * t;
        sty += t * X[k];
    }
    // The least-squares denominator; over distinct t it is zero only when the window holds one
    // bar.
    const double d = m * stt - st * st;
    return d == 0 ? 0 : (m * sty - st * sy) / d;
}

} // namespace

// Fills this result's output with the window highest (Highest true) or lowest of X, through
// WindowBest. Ties keep the earlier bar.
void TGS::TResult::Best(const double* X, std::int64_t N, bool Highest)
{
    if (Highest) {
        WindowBest(X, FOut, FBars, N, [](double A, double B) { return A > B; });
    } else {
        WindowBest(X, FOut, FBars, N, [](double A, double B) { return A < B; });
    }
}

// Adds every Registry name in order. Each non-reserved name gets a handler that captures its body
// and upper-cased name, and sends the call to the matching member. The members report their own
// errors and return their result.
void TGS::RegisterFunctions()
{
    for (const auto& entry : Registry) {
        const TBody body = entry.Body;
        TFuncHandler handler;
        // Reserved names are still added, so that they keep their slot, but with an empty handler.
        if (body != TBody::Reserved) {
            handler = [this, body, func = AnsiUpperCase(entry.Name)](std::string& Name, std::string& FuncName,
                                                                      TFuncArgs& Args) {
                switch (body) {
                case TBody::Window:
                    return WindowFunc(Name, Args, func);
                case TBody::Stat:
                    return StatFunc(Name, Args, func);
                case TBody::Unary:
                    return UnaryFunc(Name, Args, func);
                case TBody::Pair:
                    return PairFunc(Name, Args, func);
                case TBody::Run:
                    return RunFunc(Name, Args, func);
                case TBody::Sma:
                    return Sma(Name, Args);
                case TBody::If:
                    return If(Name, Args);
                case TBody::Between:
                case TBody::Range:
                    return Between(Name, Args, body == TBody::Range);
                case TBody::Input:
                    return Input(Name, Args);
                case TBody::Const:
                    return Const(Name, Args);
                case TBody::RefDate:
                    return RefDate(Name, Args);
                case TBody::Finance:
                    return TableValue(Name, Args, FinanceData);
                case TBody::DynaInfo:
                    return TableValue(Name, Args, DynaInfoData);
                case TBody::Rgb:
                    return Rgb(Name, Args);
                case TBody::Draw:
                    return DrawDirective(Name, FuncName, Args);
                // Reserved is listed only so every enumerator is covered; no handler is built for
                // it.
                case TBody::Unsupported:
                case TBody::Reserved:
                    break;
                }
                return Unsupported(func);
            };
        }
        // Registered under the name as written in Registry.
        Functions.AddFunc(entry.Name, {}, std::move(handler));
    }
}

// Reads the two-argument form (series, constant length). It returns the series, or nullptr after
// reporting whichever of the two is undefined.
const Tbian* TGS::SeriesAndLength(const TFuncArgs& Args, double& Length)
{
    // The length is resolved first, so a formula missing both is told about the length.
    if (!TryConst(Args[1], Length)) {
        Fail(Args[1] + FormulaText(TFormulaText::Undefined));
        return nullptr;
    }
    // Reached only when the length resolved, so at most one error is reported.
    const Tbian* source = GetVar(Args[0]);
    if (!source) {
        Fail(Args[0] + FormulaText(TFormulaText::Undefined));
    }
    return source;
}

// Evaluates the windowed built-ins over the series in Args[0]. The length in Args[1] must be a
// constant and is truncated to N. It writes one value per bar into a new result named Name, and
// returns false only when an argument is undefined or N is below 1 where that is not allowed.
bool TGS::WindowFunc(std::string& Name, TFuncArgs& Args, const std::string& Func)
{
    double length = 0;
    const Tbian* source = SeriesAndLength(Args, length);
    if (!source) {
        return false;
    }
    // Truncated, so a length of 2.9 is 2; DMA and SUMBARS also read the untruncated length.
    const std::int64_t N = SafeTrunc(length);
    // These names divide by N or take a window of N bars, so they reject N below 1; the others
    // give N below 1 a meaning of their own.
    static constexpr std::array<std::string_view, 5> NeedLength = { "MA", "WMA", "FORECAST", "XMA", "SLOPE" };
    if (N < 1 && std::find(NeedLength.begin(), NeedLength.end(), Func) != NeedLength.end()) {
        return Fail(Func + "(X,N) " + FormulaText(TFormulaText::BelowOne));
    }
    const double* X = source->Values.data();
    const int n = Bars();
    // FILTER and BACKSET write only the bars they mark, and they are the only names here that pass
    // false.
    TResult r(*this, Name, source->Count, { source }, Func != "FILTER" && Func != "BACKSET");
    if (Func == "MA") {
        TRunningMa ma(N);
        for (int i = 0; i < n; ++i) {
            r.Set(i, ma.Next(X, i));
        }
    } else if (Func == "SUM") {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            // With N below 1 nothing leaves, so the result is the running total from bar 0.
            // Example N = 2, X = 1,2,3 gives 1,3,5.
            sum += X[i] - (N >= 1 && i >= N ? X[i - N] : 0.0);
            r.Set(i, sum);
        }
    } else if (Func == "EMA" || Func == "EXPMA") {
        // While fewer than N bars are in, the weight is 2/(i+1); then 2/(N+1).
        r.Set(0, X[0]);
        // Bars before full are built by the growing weight; from full on, Recur applies the fixed
        // weights. For N = 3 these are 2/4 and 2/4, which sum to 1.
        const int full = int(std::clamp<std::int64_t>(N, 1, n));
        for (int i = 1; i < full; ++i) {
            // Bar 1 gives (2·X[1] + 0)/2 = X[1]; bar 2 gives (2·X[2] + X[1]... )/3, so each bar
            // averages in the value before it.
            r.Set(i, (2 * X[i] + double(i - 1) * r.Get(i - 1)) / double(i + 1));
        }
        r.Recur(X, 2 / double(N + 1), double(N - 1) / double(N + 1), full);
    } else if (Func == "DMA") {
        r.Set(0, X[0]);
        // DMA takes its weight unrounded from the length argument, and the previous value gets 1
        // minus it, from bar 1 on.
        r.Recur(X, length, 1 - length, 1);
    } else if (Func == "WMA" || Func == "FORECAST") {
        TRunningWma wma(N);
        TRunningMa ma(N);
        const bool forecast = Func == "FORECAST";
        for (int i = 0; i < n; ++i) {
            const double w = wma.Next(X, i);
            // 3·WMA - 2·MA over the same bars is the value the least-squares line takes at bar i.
            // For two bars a, b: a+2b - (a+b) = b.
            r.Set(i, forecast ? 3 * w - 2 * ma.Next(X, i) : w);
        }
    } else if (Func == "XMA") {
        // XMA averages a window centred on bar i, with w bars on each side, so it uses later bars.
        // N = 5 gives w = 2 (five bars), N = 4 gives w = 1 (three bars); windows shrink at both
        // ends.
        const std::int64_t w = N - N / 2 - 1;
        double sum = 0;
        std::int64_t lo = 0;
        std::int64_t hi = -1;
        for (int i = 0; i < n; ++i) {
            // Widens to the right until the window reaches i + w or the last bar, then drops bars
            // left of i - w. The mean divides by the bars actually held.
            for (; hi < std::min<std::int64_t>(n - 1, i + w); sum += X[++hi]) { }
            for (; lo < i - w; sum -= X[lo++]) { }
            r.Set(i, sum / double(hi - lo + 1));
        }
    } else if (Func == "SLOPE") {
        for (int i = 0; i < n; ++i) {
            r.Set(i, SlopeAt(X, i, N));
        }
    } else if (Func == "REF") {
        for (int i = 0; i < n; ++i) {
            const std::int64_t j = i - N;
            // A lag N of 0 or more holds bar 0 for the first N bars; N = 2 gives X[0], X[0], X[0],
            // X[1]. A negative N reads ahead, and gives 0 past the last bar.
            r.Set(i, N >= 0 && i < N ? X[0] : j < n ? X[j] : 0.0);
        }
    } else if ((Func == "HHV" || Func == "LLV") && N == 0) {
        for (int i = 0; i < n; ++i) {
            r.Set(i, X[i]);
        }
    } else if (Func == "HHV" || Func == "LLV") {
        // A negative N falls here, and WindowBest then gives the running best from bar 0.
        r.Best(X, N, Func == "HHV");
    } else if (Func == "HHVBARS") {
        // Distance back to the first highest bar of the window; X = 3,1,3 with N = 3 gives 2 at
        // bar 2, because bar 0 is found before bar 2.
        SlidingExtreme(
            X, n, N, FWork, [](double a, double b) { return a > b; }, [&](int i, int j) { r.Set(i, i - j); });
    } else if (Func == "LLVBARS") {
        SlidingExtreme(
            X, n, N, FWork, [](double a, double b) { return a < b; }, [&](int i, int j) { r.Set(i, i - j); });
    } else if (Func == "COUNT") {
        std::int64_t count = 0;
        for (int i = 0; i < n; ++i) {
            // Bars with X above 0 enter the count, and the bar N back leaves it; with N below 1
            // the count runs from bar 0.
            count += (X[i] > 0) - (N >= 1 && i >= N && X[i - N] > 0);
            r.Set(i, double(count));
        }
    } else if (Func == "FILTER") {
        std::int64_t given = -1;
        for (int i = 0; i < n; ++i) {
            // Marks a bar with X above 0 only if more than N bars have passed since the last mark.
            // With N = 2 and X positive throughout, bars 0, 3, 6 are marked.
            if ((given < 0 || i - given > N) && X[i] > 0) {
                r.Set(i, 1);
                given = i;
            }
        }
    } else if (Func == "BACKSET") {
        // Walking back, the latest bar with X = 1 reaches furthest: its window starts first.
        std::int64_t reach = std::numeric_limits<std::int64_t>::max();
        for (int i = n - 1; i >= 0; --i) {
            if (X[i] == 1) {
                // reach holds the window start of the nearest bar at or after i whose X equals
                // exactly 1. Equal windows of later bars start later, so this start is the
                // earliest, and bar i lies in one of those windows when it lies in this one.
                reach = WindowStart(i, N);
            }
            if (reach <= i) {
                r.Set(i, 1);
            }
        }
    } else if (Func == "SUMBARS") {
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            int j = i;
            // Adds bars backwards from i until the total exceeds the untruncated length. With
            // length 10 and X = 4,4,4, bar 2 stops at j = 0 with a total of 12.
            for (; j >= 0 && (sum += X[j]) <= length; --j) { }
            // The distance back to the bar that pushed the total past the length; when the total
            // never exceeds it, the result is i.
            r.Set(i, j >= 0 ? i - j : i);
        }
    }
    return true;
}

// Evaluates VAR, VARP, STD, STDP, DEVSQ and AVEDEV over a window of N bars. Each bar from N-1 on
// gets its window's value, and the bars before copy the first full window's value.
bool TGS::StatFunc(std::string& Name, TFuncArgs& Args, const std::string& Func)
{
    double length = 0;
    const Tbian* source = SeriesAndLength(Args, length);
    if (!source) {
        return false;
    }
    const std::int64_t N = SafeTrunc(length);
    // Sample variance divides by N-1, so VAR and STD need two bars.
    const bool sample = Func == "STD" || Func == "VAR";
    if (N < (sample ? 2 : 1)) {
        return Fail(Func + "(X,N) " + FormulaText(sample ? TFormulaText::BelowTwo : TFormulaText::BelowOne));
    }
    const double* X = source->Values.data();
    const int n = Bars();
    // A window longer than the data leaves the result with no values written, and this call still
    // succeeds.
    TResult r(*this, Name, source->Count, { source }, N <= n);
    if (N > n) {
        return true;
    }
    const int w = int(N);
    const bool avedev = Func == "AVEDEV";
    const bool root = Func == "STD" || Func == "STDP";
    // VAR and STD divide by w-1, DEVSQ by 1, and VARP, STDP and AVEDEV by w. AVEDEV uses perBar
    // instead, on its sum of absolute deviations.
    const double divisor = sample ? w - 1 : Func == "DEVSQ" ? 1 : w;
    // The window's mean and sum of squared deviations are carried from bar to bar and worked out afresh every
    // Exact bars, so rounding never builds up; the mean absolute deviation needs the whole window at each bar.
    constexpr int Exact = 256;
    const double perBar = 1.0 / w;
    const double scale = 1.0 / divisor;
    double mean = 0;
    double squares = 0;
    for (int i = w - 1; i < n; ++i) {
        // The first window, at i = w-1, is always computed in full, so the sliding update below,
        // which reads X[i - w], never runs at bar w-1.
        bool exact = avedev || (i - w + 1) % Exact == 0;
        if (!exact) {
            const double in = X[i];
            // The bar leaving the window as X[i] enters.
            const double out = X[i - w];
            const double next = mean + (in - out) * perBar;
            // Sliding update of the sum of squared deviations when one bar leaves and one enters.
            // It is clamped at 0 because rounding can push it slightly negative.
            squares = std::max(0.0, squares + (in - out) * (in - next + out - mean));
            mean = next;
            // A carried sum of squares that is small beside the values has lost its digits: work it out afresh.
            exact = squares < 1e-7 * w * std::max(1.0, mean * mean);
        }
        if (exact) {
            double sum = 0;
            for (int j = i - w + 1; j <= i; ++j) {
                sum += X[j];
            }
            mean = sum / w;
            double acc = 0;
            for (int j = i - w + 1; j <= i; ++j) {
                acc += avedev ? std::fabs(X[j] - mean) : (X[j] - mean) * (X[j] - mean);
            }
            squares = acc;
        }
        // Example: a window 2, 4 has mean 3 and squares 2, so VAR = 2, VARP = 1, DEVSQ = 2, and
        // STD = 1.414.
        const double value = avedev ? squares * perBar : root ? std::sqrt(squares * scale) : squares * scale;
        r.Set(i, value);
        // Bars before the first full window have no window of their own; they take its value.
        if (i == w - 1) {
            for (int j = 0; j < i; ++j) {
                r.Set(j, r.Get(i));
            }
        }
    }
    return true;
}

// Applies a one-argument function to an operand bar by bar, through TResult::Map. BARSCOUNT,
// BARSLAST and BARSSINCE instead walk the bars to count distances.
bool TGS::UnaryFunc(std::string& Name, TFuncArgs& Args, const std::string& Func)
{
    TOperand x;
    if (!ResolveOperand(Args[0], x)) {
        return false;
    }
    const int n = Bars();
    TResult r(*this, Name, GetDataCount(), { x.Source }, true);
    auto each = [&](auto F) { r.Map(x, F); };
    if (Func == "SIN") {
        // SIN, COS and TAN read the argument as degrees: SIN(30) is 0.5.
        each([](double v) { return std::sin(v * DegToRad); });
    } else if (Func == "COS") {
        each([](double v) { return std::cos(v * DegToRad); });
    } else if (Func == "TAN") {
        each([](double v) { return std::tan(v * DegToRad); });
    } else if (Func == "ASIN") {
        // In degrees, as SIN, COS and TAN take them, so each undoes its partner.
        each([](double v) { return std::asin(v) * RadToDeg; });
    } else if (Func == "ACOS") {
        each([](double v) { return std::acos(v) * RadToDeg; });
    } else if (Func == "ATAN") {
        each([](double v) { return std::atan(v) * RadToDeg; });
    } else if (Func == "ABS") {
        each([](double v) { return std::fabs(v); });
    } else if (Func == "SQRT") {
        each([](double v) { return std::sqrt(v); });
    } else if (Func == "EXP") {
        each([](double v) { return std::exp(v); });
    } else if (Func == "LOG") {
        // LOG is base 10 and LN is natural.
        each([](double v) { return std::log10(v); });
    } else if (Func == "LN") {
        each([](double v) { return std::log(v); });
    } else if (Func == "REVERSE") {
        each([](double v) { return -v; });
    } else if (Func == "CEILING") {
        each([](double v) { return std::ceil(v); });
    } else if (Func == "FLOOR") {
        each([](double v) { return std::floor(v); });
    } else if (Func == "INTPART") {
        each([](double v) { return std::trunc(v); });
    } else if (Func == "NOT") {
        // 1 where the value is exactly 0, else 0.
        each([](double v) { return double(v == 0); });
    } else if (Func == "SGN") {
        // -1, 0 or 1 by the value's sign.
        each([](double v) { return double((v > 0) - (v < 0)); });
    } else if (Func == "BARSCOUNT") {
        // Counts bars from 1 and ignores the operand's values.
        for (int i = 0; i < n; ++i) {
            r.Set(i, i + 1);
        }
    } else if (Func == "BARSLAST") {
        int latest = -1;
        for (int i = 0; i < n; ++i) {
            // Distance back to the latest bar with a value above 0; it is 0 at that bar and before
            // any such bar.
            latest = x.At(i) > 0 ? i : latest;
            r.Set(i, latest >= 0 ? i - latest : 0);
        }
    } else if (Func == "BARSSINCE") {
        int first = -1;
        for (int i = 0; i < n; ++i) {
            // Distance from the first bar with a value above 0; it is 0 up to and at that bar.
            r.Set(i, first >= 0 ? i - first : 0);
            first = first < 0 && x.At(i) > 0 ? i : first;
        }
    }
    return true;
}

// Combines two operands bar by bar through TResult::Map, except CROSS, which compares each bar
// with the one before.
bool TGS::PairFunc(std::string& Name, TFuncArgs& Args, const std::string& Func)
{
    TOperand a;
    TOperand b;
    if (!ResolveOperand(Args[0], a) || !ResolveOperand(Args[1], b)) {
        return false;
    }
    const int n = Bars();
    TResult r(*this, Name, GetDataCount(), { a.Source, b.Source }, true);
    auto each = [&](auto F) { r.Map(a, b, F); };
    if (Func == "MAX") {
        // On equal values MAX and MIN return the first argument.
        each([](double x, double y) { return x > y ? x : y; });
    } else if (Func == "MIN") {
        each([](double x, double y) { return x > y ? y : x; });
    } else if (Func == "POW") {
        each([](double x, double y) { return std::pow(x, y); });
    } else if (Func == "MOD") {
        each([](double x, double y) {
            // Both are truncated to integers and the sign follows the dividend, so MOD(-7.5, 3) is
            // -1. A divisor that truncates to 0 gives 0.
            const std::int64_t d = SafeTrunc(y);
            return d == 0 ? 0.0 : double(SafeTrunc(x) % d);
        });
    } else if (Func == "CROSS") {
        for (int i = 0; i < n; ++i) {
            // 1 at the bar where a passes above b: strictly below on the bar before and strictly
            // above now. Touching does not count, and bar 0 is always 0.
            r.Set(i, i > 0 && a.At(i - 1) < b.At(i - 1) && a.At(i) > b.At(i));
        }
    }
    return true;
}

// SMA(X, N, M): weight M/N on the new bar and (N-M)/N on the previous result, from bar 1 on. N and
// M are both truncated, and N must be at least 1.
bool TGS::Sma(std::string& Name, TFuncArgs& Args)
{
    const Tbian* source = GetVar(Args[0]);
    if (!source) {
        return false;
    }
    double length = 0;
    double weight = 0;
    if (!TryConst(Args[1], length)) {
        return Fail(Args[1] + FormulaText(TFormulaText::NotDefined));
    }
    if (!TryConst(Args[2], weight)) {
        return Fail(Args[2] + FormulaText(TFormulaText::NotDefined));
    }
    const double N = double(SafeTrunc(length));
    const double M = double(SafeTrunc(weight));
    if (N < 1) {
        return Fail("SMA(X,N,M) " + FormulaText(TFormulaText::BelowOne));
    }
    const double* X = source->Values.data();
    TResult r(*this, Name, source->Count, { source }, true);
    // The seed is X[0]/N, not X[0]; with N = 3, X[0] = 9, bar 0 is 3.
    r.Set(0, X[0] / N);
    r.Recur(X, M / N, (N - M) / N, 1);
    return true;
}

// Picks, bar by bar, the second argument where the condition series is non-zero (negative
// included) and the third where it is exactly 0.
bool TGS::If(std::string& Name, TFuncArgs& Args)
{
    const Tbian* condition = GetVar(Args[0]);
    TOperand a;
    TOperand b;
    if (!condition || !ResolveOperand(Args[1], a) || !ResolveOperand(Args[2], b)) {
        return false;
    }
    const double* X = condition->Values.data();
    const int n = Bars();
    TResult r(*this, Name, GetDataCount(), { condition, a.Source, b.Source }, true);
    for (int i = 0; i < n; ++i) {
        r.Set(i, X[i] == 0 ? b.At(i) : a.At(i));
    }
    return true;
}

bool TGS::RunFunc(std::string& Name, TFuncArgs& Args, const std::string& Func)
{
    // NDAY reads two series, X and Y; every other name here reads one.
    const int series = Func == "NDAY" ? 2 : 1;
    // BARSLASTCOUNT takes no constant, so N stays 0. LAST takes two constants (A, B), and the rest
    // take one (N).
    const int constants = Func == "BARSLASTCOUNT" ? 0 : Func == "LAST" ? 2 : 1;
    std::array<const Tbian*, 2> xs {};
    std::array<double, 2> values {};
    for (int k = 0; k < series; ++k) {
        xs[std::size_t(k)] = GetVar(Args[std::size_t(k)]);
        if (!xs[std::size_t(k)]) {
            return Fail(Args[std::size_t(k)] + FormulaText(TFormulaText::Undefined));
        }
    }
    for (int k = 0; k < constants; ++k) {
        if (!TryConst(Args[std::size_t(series + k)], values[std::size_t(k)])) {
            return Fail(Args[std::size_t(series + k)] + FormulaText(TFormulaText::Undefined));
        }
    }
    const std::int64_t N = SafeTrunc(values[0]);
    if (N < 1 && Func == "EXIST") {
        return Fail("EXIST(X,N) " + FormulaText(TFormulaText::BelowOne));
    }
    const double* X = xs[0]->Values.data();
    // Y is read only by NDAY, the only name that fills xs[1].
    const double* Y = xs[1] ? xs[1]->Values.data() : nullptr;
    const int n = Bars();
    TResult r(*this, Name, xs[0]->Count, { xs[0], xs[1] });
    if (Func == "BARSLASTCOUNT") {
        std::int64_t c = 0;
        for (int i = 0; i < n; ++i) {
            // Length of the current run of non-zero bars; a 0 resets it.
            c = X[i] != 0 ? c + 1 : 0;
            r.Set(i, double(c));
        }
    } else if (Func == "UPNDAY" || Func == "DOWNNDAY") {
        const bool up = Func == "UPNDAY";
        std::int64_t c = 0;
        for (int i = 1; i < n; ++i) {
            // Counts consecutive strict rises (or falls for DOWNNDAY). Bar 0 has no bar before it
            // and is never written.
            c = (up ? X[i] > X[i - 1] : X[i] < X[i - 1]) ? c + 1 : 0;
            // N = 3 needs three rises in a row, which means four bars.
            r.Set(i, c >= N);
        }
    } else if (Func == "NDAY" || Func == "EXIST") {
        // NDAY: X > Y at every one of the last N bars; EXIST: X > 0 at one of them at least.
        const bool nday = Func == "NDAY";
        auto hit = [&](std::int64_t j) { return nday ? X[j] > Y[j] : X[j] > 0; };
        std::int64_t c = 0;
        for (int i = 0; i < n; ++i) {
            // With N below 1 the window is empty: no bar is counted.
            c += N < 1 ? 0 : hit(i) - (i >= N && hit(i - N));
            // NDAY needs all N bars, so it is 0 until N bars exist; EXIST needs any one of them.
            r.Set(i, nday ? c == N : c > 0);
        }
    } else if (Func == "EVERY") {
        std::int64_t c = 0;
        for (int i = 0; i < n; ++i) {
            // Only X exactly equal to 1 continues the run; with N of 0 or below, every bar is 1.
            c = X[i] == 1 ? c + 1 : 0;
            r.Set(i, c >= N);
        }
    } else if (Func == "LAST") {
        // X held from A bars ago through B bars ago.
        const std::int64_t A = N;
        const std::int64_t B = SafeTrunc(values[1]);
        // Nothing is written unless A is greater than B and B is greater than 0.
        if (A > B && B > 0) {
            std::int64_t c = 0;
            for (int i = 0; i < n; ++i) {
                c = X[i] == 1 ? c + 1 : 0;
                if (i + B < n) {
                    // Written at bar t = i + B: X was 1 for the A-B+1 bars from t-A to t-B. With A
                    // = 5 and B = 2, bar 7 needs X = 1 at bars 2 to 5.
                    r.Set(int(i + B), c >= A - B + 1 && i + B >= A);
                }
            }
        }
    }
    return true;
}

// 1 where the first operand lies strictly between the other two. BETWEEN takes the bounds in
// either order; RANGE requires the second operand below the third. The bounds themselves give 0.
bool TGS::Between(std::string& Name, TFuncArgs& Args, bool Range)
{
    std::array<TOperand, 3> o;
    for (std::size_t k = 0; k < o.size(); ++k) {
        if (!ResolveOperand(Args[k], o[k])) {
            return false;
        }
    }
    const int n = Bars();
    TResult r(*this, Name, GetDataCount(), { o[0].Source, o[1].Source, o[2].Source }, true);
    for (int i = 0; i < n; ++i) {
        const double a = o[0].At(i);
        const double b = o[1].At(i);
        const double c = o[2].At(i);
        r.Set(i, Range ? b < a && a < c : (b < a && a < c) || (c < a && a < b));
    }
    return true;
}

// Records an INPUT(min, max, default, current) parameter: its value is the fourth argument's text.
// It also fills the first input slot that has no name yet, and when every slot is named only the
// parameter is added.
bool TGS::Input(std::string& Name, TFuncArgs& Args)
{
    AddParam(Name, Args[3]);
    const auto slot = std::find_if(InputSlots.begin(), InputSlots.end(), [](const Param& p) { return p.Name.empty(); });
    if (slot != InputSlots.end()) {
        slot->Name = Name;
        slot->Min = InputInteger(Args[0]);
        slot->Max = InputInteger(Args[1]);
        slot->Default = InputInteger(Args[2]);
        slot->Current = InputInteger(Args[3]);
    }
    return true;
}

// Stores the series' value at the last bar as a parameter, fixed to three decimals, instead of a
// series.
bool TGS::Const(std::string& Name, TFuncArgs& Args)
{
    const Tbian* source = GetVar(Args[0]);
    if (!source) {
        return Fail(Args[0] + FormulaText(TFormulaText::Undefined));
    }
    // With no bars, index 0 is read instead of -1.
    AddParam(Name, FormatFixed(source->Values[std::size_t(std::max(Bars() - 1, 0))], 3));
    return true;
}

// Stores as a parameter the value of the series at the first bar whose date matches the constant.
// Without a match nothing is stored and the call still succeeds.
bool TGS::RefDate(std::string& Name, TFuncArgs& Args)
{
    const Tbian* date = Inputs().Find("date");
    if (!date) {
        return Fail(FormulaText(TFormulaText::NoDate));
    }
    const Tbian* source = GetVar(Args[0]);
    if (!source) {
        return Fail(Args[0] + FormulaText(TFormulaText::Undefined));
    }
    double day = 0;
    if (!TryConst(Args[1], day)) {
        return Fail(Args[1] + FormulaText(TFormulaText::Undefined));
    }
    // The constant is truncated and 19000000 is added before it is compared with the truncated
    // date values.
    const std::int64_t wanted = SafeTrunc(day) + 19000000;
    // Only bars present in both the chart and the date series are searched.
    const int n = std::min(Bars(), date->Count);
    for (int i = 0; i < n; ++i) {
        if (SafeTrunc(date->Values[std::size_t(i)]) == wanted) {
            AddParam(Name, FormatFixed(source->Values[std::size_t(i)], 3));
            break;
        }
    }
    return true;
}

// Stores as a parameter one entry of a float table, chosen by a constant key. It returns false,
// with no message, when the table is empty, the key is not a constant, or the key is out of range.
bool TGS::TableValue(std::string& Name, TFuncArgs& Args, std::span<const float> Table)
{
    double key = 0;
    if (Table.empty() || !TryConst(Args[0], key)) {
        return false;
    }
    const std::int64_t k = SafeTrunc(key);
    // Keys run from 1 to 64 and must index into the table; entry 0 is never read.
    if (k < 1 || k > 64 || std::size_t(k) >= Table.size()) {
        return false;
    }
    // Stored without leading blanks so that the value reads back by name.
    AddParam(Name, FormatFixed(Table[std::size_t(k)], 3));
    return true;
}

// Builds a colour parameter from three constants, each truncated and clamped to 0..255.
bool TGS::Rgb(std::string& Name, TFuncArgs& Args)
{
    std::array<int, 3> rgb {};
    for (std::size_t k = 0; k < rgb.size(); ++k) {
        double value = 0;
        if (!TryConst(Args[k], value)) {
            return Fail(Args[k] + FormulaText(TFormulaText::Undefined));
        }
        rgb[k] = int(std::clamp<std::int64_t>(SafeTrunc(value), 0, 255));
    }
    char colour[16];
    // Written as COLOR followed by the third, second and first values in two-digit hex, so
    // RGB(255, 0, 16) gives COLOR1000FF. Twelve characters with the terminator fit in 16.
    std::snprintf(colour, sizeof colour, "COLOR%02X%02X%02X", rgb[2], rgb[1], rgb[0]);
    AddParam(Name, colour);
    return true;
}

// Produces no series: it appends the call as text, "FuncName=first,second,...", to DrawList.
bool TGS::DrawDirective(std::string& /*Name*/, std::string& FuncName, TFuncArgs& Args)
{
    // The first argument is always kept; later empty arguments are left out without a comma.
    std::string entry = FuncName + "=" + Args[0];
    for (std::size_t k = 1; k < Args.size(); ++k) {
        if (!Args[k].empty()) {
            entry.append(",").append(Args[k]);
        }
    }
    DrawList.push_back(std::move(entry));
    return true;
}

// Reports the upper-cased name as unsupported and returns whatever Fail returns.
bool TGS::Unsupported(const std::string& Func)
{
    return Fail(FormulaText(TFormulaText::Unsupported) + Func + FormulaText(TFormulaText::FuncTail));
}
