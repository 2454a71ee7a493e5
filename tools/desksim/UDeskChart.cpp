/*
 * Serves made-up price history for the desk simulator. RecordTick keeps the bids of incoming ticks
 * for each known product. Bars turns those ticks into bars of one period and puts a seeded random
 * path before them, covering the time before the start time. Answer parses a history request,
 * builds its bars through Bars, applies the configured chart faults, and writes the echoed request
 * followed by the raw bars. Products are matched by symbol without regard to case.
 */
#include "UDeskChart.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr uint32_t SecondsPerDay = 86400;
// Once a product holds this many ticks, the older half is dropped before the next tick is kept.
constexpr size_t KeptTicks = 200000; // per product
// Periods are in minutes; 10080 is handled as a week starting on Sunday and 43200 as a calendar
// month.
constexpr std::array<int, 11> Periods = { 1, 5, 10, 15, 30, 60, 120, 240, 1440, 10080, 43200 };

// Appends the value's bytes as they lie in memory, so the output uses the host's byte order.
template <class T> void AppendValue(std::string& Buf, T Value)
{
    Buf.append(reinterpret_cast<const char*>(&Value), sizeof(Value));
}

// For example, Value 1.23456 with Point 0.001 gives 1.235, up to floating-point error.
double RoundTo(double Value, double Point)
{
    return std::round(Value / Point) * Point;
}

QDate DateOf(uint32_t T)
{
    return QDateTime::fromSecsSinceEpoch(T, Qt::UTC).date();
}

uint32_t SecondsOf(const QDate& Date)
{
    return static_cast<uint32_t>(QDateTime(Date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
}

// Bars go out in the order Start, Open, Low, High, Close, Volume.
void AppendBar(std::string& Out, const TDeskBar& Bar)
{
    AppendValue(Out, Bar.Start);
    AppendValue(Out, Bar.Open);
    AppendValue(Out, Bar.Low);
    AppendValue(Out, Bar.High);
    AppendValue(Out, Bar.Close);
    AppendValue(Out, Bar.Volume);
}

} // namespace

TDeskChart::TDeskChart(const std::vector<TDeskProduct>& Products, unsigned Seed, int32_t StartTime)
    : FProducts(Products)
    , FSeed(Seed)
    , FStartTime(StartTime)
{
}

bool TDeskChart::KnownPeriod(int Period)
{
    return std::find(Periods.begin(), Periods.end(), Period) != Periods.end();
}

// For a 15-minute period Length is 900, so T 1000 gives 900. For weeks, T on day 9 (a Saturday)
// gives (9+4)/7*7 = 7, minus 4 = day 3, the Sunday before.
uint32_t TDeskChart::BarStart(int Period, uint32_t T)
{
    if (Period == 43200) {
        const QDate D = DateOf(T);
        return SecondsOf(QDate(D.year(), D.month(), 1));
    }
    if (Period == 10080) {
        // 1 January 1970 was a Thursday: weeks begin on the Sunday before.
        const uint32_t Days = T / SecondsPerDay;
        return (Days + 4) / 7 * 7 * SecondsPerDay - 4 * SecondsPerDay;
    }
    const uint32_t Length = static_cast<uint32_t>(Period) * 60;
    return T / Length * Length;
}

// A month bar starts on the 1st, so stepping one month back from it gives the previous 1st.
uint32_t TDeskChart::PreviousStart(int Period, uint32_t Start)
{
    if (Period == 43200)
        return SecondsOf(DateOf(Start).addMonths(-1));
    if (Period == 10080)
        return Start - 7 * SecondsPerDay;
    return Start - static_cast<uint32_t>(Period) * 60;
}

// The request symbol is read as Latin-1 and compared without regard to case; the first matching
// product wins, and null is returned if none matches.
const TDeskProduct* TDeskChart::Find(std::string_view Symbol) const
{
    const QString Wanted = QString::fromLatin1(Symbol.data(), static_cast<qsizetype>(Symbol.size()));
    for (const TDeskProduct& P : FProducts)
        if (Wanted.compare(QString::fromStdString(P.Symbol), Qt::CaseInsensitive) == 0)
            return &P;
    return nullptr;
}

// Ticks for unknown symbols are dropped. Ticks are filed under the product's own spelling, so
// symbols that differ only in case share one list.
void TDeskChart::RecordTick(const TTickRec& Tick)
{
    const TDeskProduct* Product = Find(Tick.SymbolText());
    if (!Product)
        return;
    std::vector<TTickPoint>& Ticks = FTicks[Product->Symbol];
    if (Ticks.size() >= KeptTicks)
        Ticks.erase(Ticks.begin(), Ticks.begin() + static_cast<std::ptrdiff_t>(KeptTicks / 2));
    Ticks.push_back({ static_cast<uint32_t>(Tick.Time), Tick.Bid });
}

std::vector<TDeskBar> TDeskChart::Bars(std::string_view Symbol, int Period, int Count) const
{
    const TDeskProduct* Product = Find(Symbol);
    if (!Product || !KnownPeriod(Period) || Count <= 0)
        return {};
    // Digits 5 gives a point of 0.00001.
    const double Point = std::pow(10.0, -Product->Digits);

    // Bars from the ticks the desk sent.
    std::vector<TDeskBar> Live;
    const auto Ticks = FTicks.find(Product->Symbol);
    if (Ticks != FTicks.end())
        for (const TTickPoint& T : Ticks->second) {
            const uint32_t Start = BarStart(Period, T.Time);
            // A tick whose bar start is not after the last bar's start, including an out-of-order
            // tick, is folded into the last bar.
            if (!Live.empty() && Live.back().Start >= Start) {
                TDeskBar& B = Live.back();
                B.High = std::max(B.High, T.Bid);
                B.Low = std::min(B.Low, T.Bid);
                B.Close = T.Bid;
                B.Volume += 1;
            } else {
                Live.push_back({ Start, T.Bid, T.Bid, T.Bid, T.Bid, 1 });
            }
        }

    // Before the desk started: a seeded path walked backwards from the start price.
    const int Earlier = std::max(0, Count - static_cast<int>(Live.size()));
    std::vector<TDeskBar> Path;
    Path.reserve(static_cast<size_t>(Earlier));
    // The same seed, period and symbol give the same random path on every call.
    std::seed_seq Seeds { FSeed, static_cast<unsigned>(Period),
                          static_cast<unsigned>(std::hash<std::string>()(Product->Symbol)) };
    std::mt19937 Random(Seeds);
    // Longer periods move further: for 60 minutes Scale is 7, so steps reach ±42 points and wicks
    // up to 21.
    const int Scale = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(Period))));
    std::uniform_int_distribution<int> Step(-6 * Scale, 6 * Scale);
    std::uniform_int_distribution<int> Wick(0, 3 * Scale);
    std::uniform_int_distribution<int> Volume(1, 500);
    // Each step first goes one period back, so the generated bars end just before the bar that
    // holds the start time. Each bar's open becomes the close of the bar before it, which keeps
    // the path unbroken.
    uint32_t Start = BarStart(Period, static_cast<uint32_t>(FStartTime));
    double Close = RoundTo(Product->StartPrice, Point);
    for (int K = 0; K < Earlier; ++K) {
        Start = PreviousStart(Period, Start);
        // Open never falls below ten points, and Low never below one point.
        const double Open = std::max(10 * Point, RoundTo(Close - Step(Random) * Point, Point));
        TDeskBar B;
        B.Start = Start;
        B.Open = Open;
        B.Close = Close;
        B.High = RoundTo(std::max(Open, Close) + Wick(Random) * Point, Point);
        B.Low = std::max(Point, RoundTo(std::min(Open, Close) - Wick(Random) * Point, Point));
        B.Volume = Volume(Random);
        Path.push_back(B);
        Close = Open;
    }
    // The path was built newest first; reversed, it runs oldest first, and the live bars follow
    // it.
    std::reverse(Path.begin(), Path.end());
    Path.insert(Path.end(), Live.begin(), Live.end());
    // Only the newest Count bars are kept.
    if (Path.size() > static_cast<size_t>(Count))
        Path.erase(Path.begin(), Path.end() - Count);
    return Path;
}

// The payload is a four-byte command followed by a request of RequestSize bytes; a shorter payload
// or another command gets no answer. The symbol is read from offset 68, at most 12 bytes up to a
// zero byte, and the period from offset 80.
bool TDeskChart::Answer(std::string_view Payload, const TDeskConfig& Config, int32_t Now, std::string& Out) const
{
    int32_t Cmd = 0;
    if (Payload.size() < sizeof(Cmd) + RequestSize)
        return false;
    std::memcpy(&Cmd, Payload.data(), sizeof(Cmd));
    if (Cmd != HistoryCmd)
        return false;
    std::string Echo(Payload.substr(sizeof(Cmd), RequestSize));
    const std::string Symbol(Echo.c_str() + 68, strnlen(Echo.c_str() + 68, 12));
    int32_t Period = 0;
    std::memcpy(&Period, Echo.data() + 80, sizeof(Period));

    const TDeskFaults& F = Config.Faults;
    // These faults alter only the echoed request; the bars are still built from the real symbol
    // and period.
    if (F.ChartWrongEcho == 1) {
        const int32_t Other = Period == 1 ? 5 : 1;
        std::memcpy(Echo.data() + 80, &Other, sizeof(Other));
    } else if (F.ChartWrongEcho == 2) {
        for (size_t I = 68; I < 80 && Echo[I] != '\0'; ++I)
            Echo[I] = static_cast<char>(std::tolower(static_cast<unsigned char>(Echo[I])));
    }
    std::vector<TDeskBar> List = Bars(Symbol, Period, Config.HistoryBars);
    // Inserts, in the middle of the list, a copy of the newest bar one second later with Low 0. It
    // also appends, at the end, a copy of the oldest bar dated 6 × 366 days before Now.
    if (F.ChartJunkBars && !List.empty()) {
        TDeskBar ZeroLow = List.back();
        ZeroLow.Start += 1;
        ZeroLow.Low = 0;
        TDeskBar Old = List.front();
        Old.Start = static_cast<uint32_t>(Now) - 6 * 366 * SecondsPerDay;
        List.insert(List.begin() + static_cast<std::ptrdiff_t>(List.size() / 2), ZeroLow);
        List.push_back(Old);
    }
    if (F.ChartUnsorted)
        std::reverse(List.begin(), List.end());
    Out = Echo;
    Out.reserve(Echo.size() + List.size() * BarSize + static_cast<size_t>(F.ChartTrailingBytes));
    for (const TDeskBar& B : List)
        AppendBar(Out, B);
    // A negative trailing count adds nothing.
    Out.append(static_cast<size_t>(std::max(0, F.ChartTrailingBytes)), '\xAB');
    return true;
}
