/*
 * Checks the engine's standard indicator formulas and its window functions against naive reference
 * versions in Ref, which recompute every window bar by bar. The fixture builds a 3000-bar
 * deterministic random walk and feeds it as Close, Open, High, Low and Vol. Check looks up a
 * standard formula by name, compiles and runs it in a TGS pane built on the main engine, and
 * compares each named output series with the reference over the first BarCount bars. The window
 * tests compile HHV, LLV, STD and AVEDEV straight into the main engine at many lengths. The last
 * test compiles every standard formula, then applies a tick and a new bar and runs each one again.
 */
#include "EngineTest.h"
#include "StandardFormulas.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

using TValues = std::vector<double>;

// Reference definitions, computed naively bar by bar (no running sums), to check the engine against.
namespace Ref {

double Div(double A, double B)
{
    // A zero divisor yields 0 rather than infinity, which matches the engine's C/0 result in the
    // interpreter tests.
    return B == 0 ? 0 : A / B;
}

std::size_t Start(std::size_t I, int N)
{
    // Gives the first index of the N-bar window ending at I, clamped to 0 while the window is not
    // yet full: I=4, N=3 gives 2 and I=1, N=3 gives 0. Any N below 1, such as -1, also gives 0, so
    // the window reaches back to bar 0.
    return N >= 1 && I + 1 >= std::size_t(N) ? I + 1 - std::size_t(N) : 0;
}

TValues Map(const TValues& A, const TValues& B, const std::function<double(double, double)>& F)
{
    // Combines A and B element by element; B must hold at least A.size() values.
    TValues out(A.size());
    for (std::size_t i = 0; i < A.size(); ++i) {
        out[i] = F(A[i], B[i]);
    }
    return out;
}

TValues Ma(const TValues& X, int N)
{
    TValues out(X.size());
    for (std::size_t i = 0; i < X.size(); ++i) {
        double sum = 0;
        for (std::size_t j = Start(i, N); j <= i; ++j) {
            sum += X[j];
        }
        // Divides by the number of bars actually in the window, so a window that is still filling
        // averages what it has: with N=5, bar 2 is the mean of bars 0 to 2 and bar 0 is X[0].
        out[i] = sum / double(i - Start(i, N) + 1);
    }
    return out;
}

TValues Sum(const TValues& X, int N)
{
    TValues out(X.size());
    for (std::size_t i = 0; i < X.size(); ++i) {
        for (std::size_t j = Start(i, N); j <= i; ++j) {
            // The result vector starts at zero, so each bar is simply the sum of its window, which
            // may still be partial.
            out[i] += X[j];
        }
    }
    return out;
}

// Weights 2/(i+1) while the window fills, then 2/(N+1).
TValues Ema(const TValues& X, int N)
{
    TValues out(X.size());
    // Bar 0 seeds the average with its own value, so X must not be empty.
    out[0] = X[0];
    for (std::size_t i = 1; i < X.size(); ++i) {
        // With N=12, bar 1 has alpha 2/2 = 1 and just copies X[1], bar 2 uses 2/3, and from bar 12
        // on the weight stays at 2/13.
        const double alpha = i < std::size_t(N) ? 2.0 / double(i + 1) : 2.0 / (N + 1);
        out[i] = alpha * X[i] + (1 - alpha) * out[i - 1];
    }
    return out;
}

TValues Sma(const TValues& X, int N, int M)
{
    TValues out(X.size());
    // Bar 0 is X[0]/N, not X[0]: with N=3, the first K of KDJ is a third of the first RSV.
    out[0] = X[0] / N;
    for (std::size_t i = 1; i < X.size(); ++i) {
        // Each bar weights the new value by M and the previous result by N-M. This needs a
        // non-empty X.
        out[i] = (M * X[i] + (N - M) * out[i - 1]) / N;
    }
    return out;
}

TValues Extreme(const TValues& X, int N, bool Highest)
{
    TValues out(X.size());
    for (std::size_t i = 0; i < X.size(); ++i) {
        out[i] = X[i];
        for (std::size_t j = Start(i, N); j <= i; ++j) {
            // Starts from the bar's own value and scans its window, taking the maximum when
            // Highest is set and the minimum otherwise.
            out[i] = Highest ? std::max(out[i], X[j]) : std::min(out[i], X[j]);
        }
    }
    return out;
}

TValues Ref(const TValues& X, int N)
{
    TValues out(X.size());
    for (std::size_t i = 0; i < X.size(); ++i) {
        // Shifts the series back by N bars, and repeats bar 0 until that many bars exist: with
        // N=1, bars 0 and 1 both hold X[0].
        out[i] = i < std::size_t(N) ? X[0] : X[i - std::size_t(N)];
    }
    return out;
}

// Sample standard deviation or mean absolute deviation of the last N values; the first N-1 bars repeat bar N-1.
TValues Spread(const TValues& X, int N, bool MeanAbsolute)
{
    TValues out(X.size());
    // Only full windows are computed here, so N must be at least 1 and no larger than X.size().
    for (std::size_t i = std::size_t(N) - 1; i < X.size(); ++i) {
        double mean = 0;
        for (std::size_t j = i + 1 - std::size_t(N); j <= i; ++j) {
            // The mean is built up from the values already divided by N.
            mean += X[j] / N;
        }
        double acc = 0;
        for (std::size_t j = i + 1 - std::size_t(N); j <= i; ++j) {
            acc += MeanAbsolute ? std::fabs(X[j] - mean) : (X[j] - mean) * (X[j] - mean);
        }
        // STD divides the squared deviations by N-1, which is why the window test leaves STD out
        // at length 1. AVEDEV divides the absolute deviations by N.
        out[i] = MeanAbsolute ? acc / N : std::sqrt(acc / (N - 1));
    }
    // Bars before the first full window are filled from the first full window's result.
    for (std::size_t i = 0; i + 1 < std::size_t(N); ++i) {
        out[i] = out[std::size_t(N) - 1];
    }
    return out;
}

} // namespace Ref

// The fixture builds the same bars for every test, and it keeps them so the reference versions can
// read them.
class TIndicatorTest : public TEngineTest
{
protected:
    // This is longer than the longest window used in the length test, 700. The extremes test also
    // uses lengths around it and beyond it.
    static constexpr int BarCount = 3000;

    TIndicatorTest()
    {
        // A deterministic random walk.
        std::uint64_t seed = 12345;
        // This is a 64-bit linear congruential step. Its top 53 bits are scaled into [0, 1), so
        // each run produces the same sequence.
        auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return double(seed >> 11) / double(1ULL << 53);
        };
        double price = 100;
        for (int i = 0; i < BarCount; ++i) {
            // Each open lies within half a unit of the previous close.
            const double open = price + (next() - 0.5);
            // Each close moves by less than one unit either way and is never allowed to drop below
            // 1.
            price = std::max(1.0, price + (next() - 0.5) * 2);
            C.push_back(price);
            O.push_back(open);
            // High sits above both open and close, and low sits below both, each by a random
            // amount under one unit.
            H.push_back(std::max(open, price) + next());
            L.push_back(std::min(open, price) - next());
            // Volume is a whole number from 1000 up to, but not including, 10000.
            V.push_back(std::floor(1000 + next() * 9000));
        }
        // The series are fed under capitalised names but read back in lower case, such as "close"
        // in the tick test.
        Feed("Close", C);
        Feed("Open", O);
        Feed("High", H);
        Feed("Low", L);
        Feed("Vol", V);
    }

    // Runs one standard indicator in a pane that shares the main engine's bars.
    void Check(const char* Name, const std::map<std::string, TValues>& Expected)
    {
        // The name must match the formula's Name exactly, including case.
        const auto it = std::find_if(StandardFormulas.begin(), StandardFormulas.end(),
                                     [&](const TStandardFormula& f) { return std::string(f.Name) == Name; });
        ASSERT_NE(it, StandardFormulas.end());
        // The pane reads the main engine's bars but keeps its own program and variables.
        TGS pane(&Engine);
        ASSERT_TRUE(pane.CompileText(it->Text)) << Name << ": " << pane.ErrorText;
        // Execute returns the number of lines it completed, so a value equal to the program size
        // means no line stopped the run.
        EXPECT_EQ(pane.Execute(), int(pane.Program.size())) << Name << ": " << pane.ErrorText;
        EXPECT_TRUE(pane.TakeMessages().empty()) << Name;
        for (const auto& [series, values] : Expected) {
            const Tbian* s = pane.GetVar(series);
            ASSERT_NE(s, nullptr) << Name << "." << series;
            // Only the first BarCount values of each output series are compared.
            ExpectSeries(TValues(s->Values.begin(), s->Values.begin() + BarCount), values,
                         std::string(Name) + "." + series);
        }
    }

    // These hold the generated inputs, in the same order they are fed, for the reference
    // computations.
    TValues C, O, H, L, V;
};

// Short and long windows are computed in different ways; the spreads are carried over thousands of bars.
TEST_F(TIndicatorTest, WindowsOfEveryLengthAgreeWithTheirDefinition)
{
    // Lengths run from a one-bar window up to 700. Each pass recompiles the main engine, so the
    // names A, B, D and S are reused.
    for (const int n : { 1, 2, 9, 32, 33, 120, 700 }) {
        const std::string N = std::to_string(n);
        // STD is compiled only from length 2 up, because the sample deviation divides by n-1.
        ASSERT_TRUE(Engine.CompileText("A:=HHV(H," + N + ");B:=LLV(L," + N + ");D:=AVEDEV(C," + N + ");"
                                       + (n >= 2 ? "S:=STD(C," + N + ");" : std::string())))
            << Engine.ErrorText;
        ExpectSeries(Values("a"), Ref::Extreme(H, n, true), "HHV " + N);
        ExpectSeries(Values("b"), Ref::Extreme(L, n, false), "LLV " + N);
        if (n >= 2) {
            ExpectSeries(Values("s"), Ref::Spread(C, n, false), "STD " + N);
        }
        ExpectSeries(Values("d"), Ref::Spread(C, n, true), "AVEDEV " + N);
    }
}

// A window as long as the bars or longer, or a negative length, reaches back to bar 0.
TEST_F(TIndicatorTest, ExtremesOfWindowsReachingTheFirstBar)
{
    // The reference Start clamps every one of these lengths to bar 0: -1 because it is below 1,
    // and the others because they reach past the start once the bar index is small enough.
    for (const int n : { -1, BarCount - 1, BarCount, BarCount + 2000 }) {
        const std::string N = std::to_string(n);
        ASSERT_TRUE(Engine.CompileText("A:=HHV(H," + N + ");B:=LLV(L," + N + ");")) << Engine.ErrorText;
        ExpectSeries(Values("a"), Ref::Extreme(H, n, true), "HHV " + N);
        ExpectSeries(Values("b"), Ref::Extreme(L, n, false), "LLV " + N);
    }
}

TEST_F(TIndicatorTest, Ma)
{
    // Expected series are keyed by the lower-case names the engine stores.
    Check("MA",
          { { "ma5", Ref::Ma(C, 5) },
            { "ma10", Ref::Ma(C, 10) },
            { "ma20", Ref::Ma(C, 20) },
            { "ma60", Ref::Ma(C, 60) } });
}

TEST_F(TIndicatorTest, Ema)
{
    Check("EMA", { { "e12", Ref::Ema(C, 12) }, { "e50", Ref::Ema(C, 50) } });
}

TEST_F(TIndicatorTest, Macd)
{
    // DIF is the 12-bar EMA minus the 26-bar EMA, and DEA is the 9-bar EMA of DIF.
    const TValues dif = Ref::Map(Ref::Ema(C, 12), Ref::Ema(C, 26), std::minus<>());
    const TValues dea = Ref::Ema(dif, 9);
    Check("MACD", { { "dif", dif }, { "dea", dea }, { "macd", Ref::Map(dif, dea, [](double a, double b) {
                                                          return (a - b) * 2;
                                                      }) } });
}

TEST_F(TIndicatorTest, Kdj)
{
    // When a 9-bar window has equal high and low, Div makes RSV 0 instead of dividing by zero.
    const TValues llv = Ref::Extreme(L, 9, false);
    const TValues hhv = Ref::Extreme(H, 9, true);
    TValues rsv(C.size());
    for (std::size_t i = 0; i < C.size(); ++i) {
        rsv[i] = Ref::Div(C[i] - llv[i], hhv[i] - llv[i]) * 100;
    }
    // K smooths RSV with weight 1 of 3, D smooths K the same way, and J is then 3K - 2D.
    const TValues k = Ref::Sma(rsv, 3, 1);
    const TValues d = Ref::Sma(k, 3, 1);
    Check("KDJ", { { "rsv", rsv }, { "k", k }, { "d", d }, { "j", Ref::Map(k, d, [](double a, double b) {
                                                                 return 3 * a - 2 * b;
                                                             }) } });
}

TEST_F(TIndicatorTest, Rsi)
{
    // Bar 0's previous close is its own close, so both up and all are 0 there and Div makes the
    // first RSI 0.
    const TValues lc = Ref::Ref(C, 1);
    const TValues up = Ref::Map(C, lc, [](double a, double b) { return std::max(a - b, 0.0); });
    const TValues all = Ref::Map(C, lc, [](double a, double b) { return std::fabs(a - b); });
    // Each of the two moves is smoothed with weight 1 of 6 before taking the ratio.
    Check("RSI", { { "rsi1", Ref::Map(Ref::Sma(up, 6, 1), Ref::Sma(all, 6, 1), [](double a, double b) {
                         return Ref::Div(a, b) * 100;
                     }) } });
}

TEST_F(TIndicatorTest, Boll)
{
    const TValues mid = Ref::Ma(C, 20);
    const TValues std = Ref::Spread(C, 20, false);
    // The bands lie two sample standard deviations of 20 closes above and below the 20-bar mean.
    Check("BOLL",
          { { "boll", mid },
            { "ub", Ref::Map(mid, std, [](double m, double s) { return m + 2 * s; }) },
            { "lb", Ref::Map(mid, std, [](double m, double s) { return m - 2 * s; }) } });
}

TEST_F(TIndicatorTest, Cci)
{
    TValues typ(C.size());
    for (std::size_t i = 0; i < C.size(); ++i) {
        // The typical price is the mean of high, low and close.
        typ[i] = (H[i] + L[i] + C[i]) / 3;
    }
    const TValues ma = Ref::Ma(typ, 14);
    const TValues dev = Ref::Spread(typ, 14, true);
    TValues cci(C.size());
    for (std::size_t i = 0; i < C.size(); ++i) {
        // The deviation is scaled by 0.015, and a zero deviation gives a CCI of 0 through Div.
        cci[i] = Ref::Div(typ[i] - ma[i], 0.015 * dev[i]);
    }
    Check("CCI", { { "cci", cci } });
}

TEST_F(TIndicatorTest, Wr)
{
    const TValues hhv = Ref::Extreme(H, 10, true);
    const TValues llv = Ref::Extreme(L, 10, false);
    TValues wr(C.size());
    for (std::size_t i = 0; i < C.size(); ++i) {
        // A zero 10-bar range gives a WR of 0 through Div.
        wr[i] = Ref::Div(100 * (hhv[i] - C[i]), hhv[i] - llv[i]);
    }
    Check("WR", { { "wr1", wr } });
}

TEST_F(TIndicatorTest, Bias)
{
    Check("BIAS",
          { { "bias1", Ref::Map(C, Ref::Ma(C, 6), [](double c, double m) { return Ref::Div(c - m, m) * 100; }) } });
}

TEST_F(TIndicatorTest, Psy)
{
    const TValues lc = Ref::Ref(C, 1);
    // This marks 1 for each bar whose close rose over the previous close, and 0 otherwise. Bar 0
    // compares with itself, so it is 0.
    const TValues up = Ref::Map(C, lc, [](double a, double b) { return double(a > b); });
    TValues psy = Ref::Sum(up, 12);
    for (double& p : psy) {
        // The count is always divided by 12, even while the 12-bar window is still filling.
        p = p / 12 * 100;
    }
    Check("PSY", { { "psy", psy }, { "psyma", Ref::Ma(psy, 6) } });
}

TEST_F(TIndicatorTest, Dmi)
{
    const std::size_t n = C.size();
    TValues tr(n), dmp(n), dmm(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Bar 0 uses its own close, high and low as the previous ones, so its true range is H-L
        // and both of its movements are 0.
        const double pc = C[i == 0 ? 0 : i - 1];
        tr[i] = std::max({ H[i] - L[i], std::fabs(H[i] - pc), std::fabs(L[i] - pc) });
        const double hd = H[i] - H[i == 0 ? 0 : i - 1];
        const double ld = L[i == 0 ? 0 : i - 1] - L[i];
        // Only the larger positive movement counts. When the two are equal, both sides get 0.
        dmp[i] = hd > 0 && hd > ld ? hd : 0;
        dmm[i] = ld > 0 && ld > hd ? ld : 0;
    }
    // The sums run over 14 bars, or fewer while the window fills, as in Ref::Sum.
    tr = Ref::Sum(tr, 14);
    dmp = Ref::Sum(dmp, 14);
    dmm = Ref::Sum(dmm, 14);
    TValues pdi(n), mdi(n), dx(n);
    for (std::size_t i = 0; i < n; ++i) {
        pdi[i] = Ref::Div(dmp[i] * 100, tr[i]);
        mdi[i] = Ref::Div(dmm[i] * 100, tr[i]);
        dx[i] = Ref::Div(std::fabs(mdi[i] - pdi[i]), mdi[i] + pdi[i]) * 100;
    }
    const TValues adx = Ref::Ma(dx, 6);
    // ADXR averages ADX with ADX from 6 bars back. Ref repeats bar 0 for the first 6 bars.
    const TValues adxr = Ref::Map(adx, Ref::Ref(adx, 6), [](double a, double b) { return (a + b) / 2; });
    Check("DMI", { { "pdi", pdi }, { "mdi", mdi }, { "adx", adx }, { "adxr", adxr } });
}

TEST_F(TIndicatorTest, Obv)
{
    TValues obv(C.size());
    double total = 0;
    for (std::size_t i = 0; i < C.size(); ++i) {
        // Bar 0 compares its close with itself and adds nothing. After that, volume is added on a
        // rise and subtracted on a fall.
        const double pc = C[i == 0 ? 0 : i - 1];
        total += C[i] > pc ? V[i] : C[i] < pc ? -V[i] : 0;
        obv[i] = total;
    }
    Check("OBV", { { "obv", obv }, { "maobv", Ref::Ma(obv, 30) } });
}

TEST_F(TIndicatorTest, AllStandardIndicatorsCompileAndRunOnTicks)
{
    // Each pane is kept on the heap so that every compiled program stays alive until the ticks
    // have been applied.
    std::vector<std::unique_ptr<TGS>> panes;
    for (const auto& formula : StandardFormulas) {
        panes.push_back(std::make_unique<TGS>(&Engine));
        ASSERT_TRUE(panes.back()->CompileText(formula.Text)) << formula.Name;
    }
    // a tick changes the last bar, a new bar appends one: every program runs through again
    Engine.AddValue("close", false, C.back() + 1);
    // The second call appends a new bar holding the original last close.
    Engine.AddValue("close", true, C.back());
    for (const char* input : { "open", "high", "low", "vol" }) {
        // Each other input also gets a new bar that copies its last bar, so every input ends with
        // BarCount + 1 bars.
        Engine.AddValue(input, true, Engine.FindVar(input)->Values[BarCount - 1]);
    }
    for (auto& pane : panes) {
        EXPECT_EQ(pane->Execute(), int(pane->Program.size()));
        // Each pane sees the new bar through the shared close series.
        EXPECT_EQ(pane->GetVar("close")->Count, BarCount + 1);
    }
    // The indices follow the order of StandardFormulas: the first entry is named "ma", and the
    // third declares MACD's parameters and lines.
    EXPECT_EQ(panes[0]->TECHNAME, "ma");
    EXPECT_EQ(panes[2]->Params, (std::vector<std::string> { "short=12", "long=26", "mid=9" }));
    EXPECT_EQ(panes[2]->DrawList,
              (std::vector<std::string> { "syline=dif::colorwhite,", "syline=dea::coloryellow,",
                                          "syline=macd::colorstick" }));
}

} // namespace
