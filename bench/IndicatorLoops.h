// Plain single-pass loops computing six standard indicators, the yardstick of the formula engine's speed and
// values: each loop makes one pass over the bars and writes every output line the indicator's formula draws.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct TBars
{
    std::vector<double> Open, High, Low, Close;
};

// The output lines of one indicator, by the names its formula gives them.
using TLoopLines = std::vector<std::pair<std::string, std::vector<double>>>;

namespace IndicatorLoops {

// The mean of the last N values (fewer at the start), kept as a running sum.
struct TMa
{
    explicit TMa(int N)
        : N(N)
    {
    }
    double Next(const double* X, std::size_t I)
    {
        Sum += X[I];
        if (I >= std::size_t(N)) {
            Sum -= X[I - std::size_t(N)];
        }
        return Sum / double(I + 1 < std::size_t(N) ? I + 1 : std::size_t(N));
    }
    int N;
    double Sum = 0;
};

// Exponential average: weight 2/(i+1) while the window fills, then 2/(N+1).
struct TEma
{
    explicit TEma(int N)
        : Alpha(2.0 / (N + 1))
        , N(N)
    {
    }
    double Next(double X, std::size_t I)
    {
        if (I == 0) {
            Value = X;
        } else if (I < std::size_t(N)) {
            Value = (2 * X + double(I - 1) * Value) / double(I + 1);
        } else {
            Value += Alpha * (X - Value);
        }
        return Value;
    }
    double Alpha;
    int N;
    double Value = 0;
};

// Smoothed average with weight M of N, starting from X[0] / N.
struct TSma
{
    TSma(int N, int M)
        : N(N)
        , M(M)
    {
    }
    double Next(double X, std::size_t I)
    {
        Value = I == 0 ? X / N : (M * X + (N - M) * Value) / N;
        return Value;
    }
    double N;
    double M;
    double Value = 0;
};

// The highest (or lowest) of the last N values; the extreme is searched again only when it leaves the window.
template <bool Highest>
struct TExtreme
{
    explicit TExtreme(int N)
        : N(N)
    {
    }
    double Next(const double* X, std::size_t I)
    {
        const std::size_t start = I + 1 >= std::size_t(N) ? I + 1 - std::size_t(N) : 0;
        auto better = [](double A, double B) { return Highest ? A > B : A < B; };
        if (I == 0 || At < start) {
            At = start;
            for (std::size_t j = start + 1; j <= I; ++j) {
                At = better(X[j], X[At]) ? j : At;
            }
        } else if (better(X[I], X[At])) {
            At = I;
        }
        return X[At];
    }
    int N;
    std::size_t At = 0;
};

inline double Div(double A, double B)
{
    return B == 0 ? 0 : A / B;
}

inline void Ma(const TBars& B, TLoopLines& Out)
{
    const std::size_t n = B.Close.size();
    TMa a(5), b(10), c(20), d(60);
    for (std::size_t i = 0; i < n; ++i) {
        Out[0].second[i] = a.Next(B.Close.data(), i);
        Out[1].second[i] = b.Next(B.Close.data(), i);
        Out[2].second[i] = c.Next(B.Close.data(), i);
        Out[3].second[i] = d.Next(B.Close.data(), i);
    }
}

inline void Ema(const TBars& B, TLoopLines& Out)
{
    const std::size_t n = B.Close.size();
    TEma a(12), b(50);
    for (std::size_t i = 0; i < n; ++i) {
        Out[0].second[i] = a.Next(B.Close[i], i);
        Out[1].second[i] = b.Next(B.Close[i], i);
    }
}

inline void Macd(const TBars& B, TLoopLines& Out)
{
    const std::size_t n = B.Close.size();
    TEma fast(12), slow(26), signal(9);
    for (std::size_t i = 0; i < n; ++i) {
        const double dif = fast.Next(B.Close[i], i) - slow.Next(B.Close[i], i);
        const double dea = signal.Next(dif, i);
        Out[0].second[i] = dif;
        Out[1].second[i] = dea;
        Out[2].second[i] = (dif - dea) * 2;
    }
}

inline void Kdj(const TBars& B, TLoopLines& Out)
{
    const std::size_t n = B.Close.size();
    TExtreme<true> high(9);
    TExtreme<false> low(9);
    TSma k(3, 1), d(3, 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double ll = low.Next(B.Low.data(), i);
        const double rsv = Div(B.Close[i] - ll, high.Next(B.High.data(), i) - ll) * 100;
        const double kv = k.Next(rsv, i);
        const double dv = d.Next(kv, i);
        Out[0].second[i] = kv;
        Out[1].second[i] = dv;
        Out[2].second[i] = 3 * kv - 2 * dv;
    }
}

inline void Rsi(const TBars& B, TLoopLines& Out)
{
    const std::size_t n = B.Close.size();
    TSma up(6, 1), all(6, 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double change = B.Close[i] - B.Close[i ? i - 1 : 0];
        Out[0].second[i] = Div(up.Next(std::max(change, 0.0), i), all.Next(change < 0 ? -change : change, i)) * 100;
    }
}

// Middle line the 20-bar mean; the bands two sample standard deviations of the last 20 closes away, from
// running sums of the values and their squares; the first 19 bars take bar 19's deviation.
inline void Boll(const TBars& B, TLoopLines& Out)
{
    constexpr std::size_t N = 20;
    const std::size_t n = B.Close.size();
    TMa mid { int(N) };
    double sum = 0;
    double squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = B.Close[i];
        const double m = mid.Next(B.Close.data(), i);
        sum += x;
        squares += x * x;
        if (i >= N) {
            const double old = B.Close[i - N];
            sum -= old;
            squares -= old * old;
        }
        double deviation = 0;
        if (i + 1 >= N) {
            deviation = std::sqrt(std::max(0.0, (squares - sum * sum / N) / (N - 1)));
            if (i + 1 == N) {
                for (std::size_t j = 0; j < i; ++j) {
                    Out[1].second[j] = Out[0].second[j] + 2 * deviation;
                    Out[2].second[j] = Out[0].second[j] - 2 * deviation;
                }
            }
        }
        Out[0].second[i] = m;
        Out[1].second[i] = m + 2 * deviation;
        Out[2].second[i] = m - 2 * deviation;
    }
}

struct TLoop
{
    const char* Formula; // the standard formula the loop computes
    std::vector<const char*> Lines;
    void (*Run)(const TBars&, TLoopLines&);
};

inline const std::vector<TLoop>& Loops()
{
    static const std::vector<TLoop> loops = {
        { "MA", { "ma5", "ma10", "ma20", "ma60" }, Ma },  { "EMA", { "e12", "e50" }, Ema },
        { "MACD", { "dif", "dea", "macd" }, Macd },       { "RSI", { "rsi1" }, Rsi },
        { "KDJ", { "k", "d", "j" }, Kdj },                { "BOLL", { "boll", "ub", "lb" }, Boll },
    };
    return loops;
}

} // namespace IndicatorLoops
