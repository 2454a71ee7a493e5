/*
 * Keeps one chart's bars. A request record goes out over the container's own link, and the answer
 * comes back through ClientData. ClientData checks the echoed record, drops bars older than five
 * years or with bad prices, sorts the rest, keeps the newest MaxBars and reports OnHistory. After
 * that, UpdateTick folds each tick of Symbol into the last bar, an older held bar or a new last
 * bar, using IsSameBar and PeriodStart, whose rules follow the request's Period. Times are Unix
 * seconds read as UTC calendar values throughout.
 */
#include "UChartData.h"

#include "UDbcs.h"
#include "USysDebugLog.h"

#include <QDate>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int64_t SecondsPerDay = 86400;
// Days from 30 December 1899 to 1 January 1970, and to Sunday 4 March 2012 (the first day of week 0).
constexpr int64_t UnixDayZero = 25569;
constexpr int64_t WeekDayZero = 40972;

QDateTime Calendar(uint32_t T)
{
    return QDateTime::fromSecsSinceEpoch(int64_t(T), Qt::UTC);
}

uint32_t Seconds(const QDate& Date, int Hour = 0, int Minute = 0)
{
    return uint32_t(QDateTime(Date, QTime(Hour, Minute), Qt::UTC).toSecsSinceEpoch());
}

// Whole days from 4 March 2012, truncated towards zero, divided by 7 (towards zero as well).
int64_t WeekIndex(uint32_t T)
{
    // Example: 4 March 2012 00:00 UTC is day 15403 since 1970, and 15403 + 25569 - 40972 = 0, so
    // it falls in week 0; seven days later gives 7 and week 1.
    const int64_t days = int64_t(T) / SecondsPerDay + UnixDayZero - WeekDayZero;
    return days / 7;
}

template <class T> T ReadValue(const char* Data)
{
    T value;
    std::memcpy(&value, Data, sizeof value);
    return value;
}

std::string FieldText(const char* Field, size_t Size)
{
    return std::string(Field, strnlen(Field, Size));
}

// A price the pane can scale to: finite and above zero.
bool IsGoodPrice(double Price)
{
    return std::isfinite(Price) && Price > 0;
}

bool IsGoodBar(const TChartData& Bar)
{
    return IsGoodPrice(Bar.Open) && IsGoodPrice(Bar.Low) && IsGoodPrice(Bar.High) && IsGoodPrice(Bar.Close)
        && Bar.High >= Bar.Low;
}

void FoldPrice(TChartData& Bar, double Price)
{
    if (Bar.High < Price) {
        Bar.High = Price;
    }
    // A Low of 0 counts as unset, so the first price folded in becomes the Low.
    if (Bar.Low == 0 || Bar.Low > Price) {
        Bar.Low = Price;
    }
    Bar.Close = Price;
}

} // namespace

TChartRequest TChartRequest::Make(std::string_view Symbol, int32_t Period, int32_t Digits, int32_t TimeZone)
{
    TChartRequest r;
    // Zeroing the whole packed record clears every reserved field; copying at most 11 bytes of
    // Symbol leaves its last byte NUL.
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.Symbol, Symbol.data(), std::min(Symbol.size(), sizeof r.Symbol - 1));
    r.Period = Period;
    r.Digits = Digits;
    r.TimeZone = TimeZone;
    return r;
}

std::string TChartRequest::SymbolText() const
{
    return FieldText(Symbol, sizeof Symbol);
}

TChartDataContainer::TChartDataContainer(QObject* Owner)
    : QObject(Owner)
    , FRequest(TChartRequest::Make("", 0, 0))
    , FLink(new TIPClientBase(this))
{
    FLink->Packed = true;
    FLink->AutoReconnect = true;
    FLink->OnRecvData = [this](TIPClientBase* Sender, const std::string& Host, int Port, const char* Data, size_t Len) {
        ClientData(Sender, Host, Port, Data, Len);
    };
}

TChartDataContainer::~TChartDataContainer()
{
    delete FLink; // disconnects before the bars go
    FLink = nullptr;
}

TChartData* TChartDataContainer::GetItem(int Index)
{
    return Index < 0 || Index >= Count() ? nullptr : &FBars[size_t(Index)];
}

void TChartDataContainer::RequestHistory()
{
    QPointer<TChartDataContainer> self(this);
    // Each attempt copies the current host and proxy settings into the link, so changes made
    // between calls take effect; the loop ends as soon as the link reports a connection.
    for (int attempt = 0; attempt < ConnectAttempts && !FLink->GetConnected(); ++attempt) {
        FLink->RemoteHost = RemoteHost;
        FLink->RemotePort = RemotePort;
        FLink->ProxyType = ProxyType;
        FLink->ProxyHost = ProxyHost;
        FLink->ProxyPort = ProxyPort;
        FLink->ProxyUser = ProxyUser;
        FLink->ProxyPassword = ProxyPassword;
        FLink->SetActive(true); // pumps events: the container may be gone afterwards
        if (!self) {
            return;
        }
    }
    if (!FLink->GetConnected()) {
        return;
    }
    TChartRequest copy = FRequest;
    std::memset(copy.Reserved96, 0, sizeof copy.Reserved96);
    // The frame is the 4-byte command followed by the 148-byte record, 152 bytes in all, while
    // FRequest keeps its own Reserved96 bytes.
    char frame[sizeof(int32_t) + sizeof(TChartRequest)];
    std::memcpy(frame, &ChartHistoryCmd, sizeof(int32_t));
    std::memcpy(frame + sizeof(int32_t), &copy, sizeof copy);
    FLink->Send(frame, sizeof frame);
}

int64_t TChartDataContainer::Cutoff() const
{
    // The terminal counts local time as if it were UTC.
    const QDateTime now = Clock();
    return QDateTime(now.date().addYears(-5), now.time(), Qt::UTC).toSecsSinceEpoch();
}

void TChartDataContainer::ClientData(TIPClientBase* /*Sender*/, const std::string& /*Host*/, int /*Port*/,
                                     const char* Data, size_t Len)
{
    // A frame shorter than the echoed record is ignored, and the held bars stay as they were.
    if (Len < sizeof(TChartRequest)) {
        return;
    }
    TChartRequest echo;
    std::memcpy(&echo, Data, sizeof echo);
    // An answer for another symbol or period is ignored, so it cannot replace the bars of the
    // current request.
    if (!SameText(echo.SymbolText(), FRequest.SymbolText()) || echo.Period != FRequest.Period) {
        return;
    }
    FBars.clear();
    // Every whole record is read: the count is not held in 16 bits, so a long answer cannot wrap.
    const size_t records = (Len - sizeof(TChartRequest)) / ChartBarRecordSize;
    FBars.reserve(records);
    const int64_t cutoff = Cutoff();
    const char* p = Data + sizeof(TChartRequest);
    for (size_t i = 0; i < records; ++i, p += ChartBarRecordSize) {
        TChartData bar;
        // Each record is a uint32 start followed by five doubles at offsets 4, 12, 20, 28 and 36
        // (Open, Low, High, Close, Volume), filling 44 bytes; a trailing partial record is never
        // read.
        bar.StartTime = ReadValue<uint32_t>(p);
        bar.Open = ReadValue<double>(p + 4);
        bar.Low = ReadValue<double>(p + 12);
        bar.High = ReadValue<double>(p + 20);
        bar.Close = ReadValue<double>(p + 28);
        bar.Volume = ReadValue<double>(p + 36);
        if (int64_t(bar.StartTime) < cutoff || !IsGoodBar(bar)) {
            continue;
        }
        FBars.push_back(bar);
    }
    // A stable sort keeps bars with equal starts in the order the answer sent them.
    std::stable_sort(FBars.begin(), FBars.end(),
                     [](const TChartData& A, const TChartData& B) { return A.StartTime < B.StartTime; });
    if (MaxBars > 0 && FBars.size() > size_t(MaxBars)) {
        // Example: with MaxBars at 1501 and 2000 bars kept, the first 499, the oldest, are erased;
        // a MaxBars of 0 or less keeps them all.
        FBars.erase(FBars.begin(), FBars.end() - MaxBars);
    }
    if (OnHistory) {
        OnHistory(this);
    }
}

void TChartDataContainer::UpdateTick(const TTickRec& Tick, double RefA, double RefB)
{
    // Ticks are matched against the Symbol field, not the request's symbol, and nothing is folded
    // until a history answer has left at least one bar.
    if (!SameText(Tick.SymbolText(), Symbol) || FBars.empty()) {
        return;
    }
    const uint32_t time = uint32_t(Tick.Time);
    const double price = Tick.Bid;
    if (!IsGoodPrice(price)) {
        USysDebugLog::LogMsg("Chart " + Symbol + ": a tick without a usable price is dropped");
        return;
    }
    if (IsSameBar(FBars.back().StartTime, time)) {
        TChartData& bar = FBars.back();
        FoldPrice(bar, price);
        if (OnTick) {
            OnTick(this, Tick, bar, false, RefA, RefB);
        }
        return;
    }
    if (time < FBars.back().StartTime) {
        FoldLateTick(time, price);
        return;
    }
    TChartData bar;
    // The max keeps a new bar from starting before the last one, so FBars stays ordered for the
    // binary search in FoldLateTick.
    bar.StartTime = std::max(PeriodStart(time), FBars.back().StartTime);
    bar.Open = bar.High = bar.Low = bar.Close = price;
    FBars.push_back(bar);
    if (OnTick) {
        OnTick(this, Tick, FBars.back(), true, RefA, RefB);
    }
}

void TChartDataContainer::FoldLateTick(uint32_t Time, double Price)
{
    // The held bar that starts last at or before the tick is the only one its period can be.
    const auto after = std::upper_bound(FBars.begin(), FBars.end(), Time,
                                        [](uint32_t T, const TChartData& Bar) { return T < Bar.StartTime; });
    // upper_bound finds the first bar that starts after the tick; the bar before it is the only
    // candidate, and there is none when the tick precedes every bar.
    if (after == FBars.begin() || !IsSameBar(std::prev(after)->StartTime, Time)) {
        USysDebugLog::LogMsg("Chart " + Symbol + ": a tick of " + std::to_string(Time)
                             + " is older than the last bar and falls into no held bar; dropped");
        return;
    }
    // The chart copies only the last bar on a tick: an older bar is brought up to date by the next answer.
    FoldPrice(*std::prev(after), Price);
}

bool TChartDataContainer::IsSameBar(uint32_t BarStart, uint32_t T) const
{
    const int p = FRequest.Period;
    const QDateTime s = Calendar(BarStart), t = Calendar(T);
    switch (p) {
    case 1:
    case 5:
    case 15:
    case 30:
        // Minute periods compare the date, the hour and the minute bucket: with Period 15, minutes
        // 30 and 44 share bucket 2, and minute 45 starts bucket 3.
        return s.date() == t.date() && s.time().hour() == t.time().hour()
            && s.time().minute() / p == t.time().minute() / p;
    case 60:
    case 240:
        // Example for 240: hours 12 to 15 give 720/240 to 900/240, all 3, so they share a bar,
        // while hour 16 gives 4; with 60, each hour is its own bar.
        return s.date() == t.date() && s.time().hour() * 60 / p == t.time().hour() * 60 / p;
    case 1440: {
        const int64_t nextOpen
            = (int64_t(BarStart) / SecondsPerDay + 1) * SecondsPerDay + int64_t(DayOpenTime * SecondsPerDay + 0.5);
        return T >= BarStart && int64_t(T) < nextOpen;
    }
    case 10080:
        return WeekIndex(BarStart) == WeekIndex(T);
    case 43200:
        return s.date().year() == t.date().year() && s.date().month() == t.date().month();
    default:
        // Any other period matches nothing, so each tick at or after the last bar starts a new bar
        // and older ticks are dropped.
        return false;
    }
}

uint32_t TChartDataContainer::PeriodStart(uint32_t T) const
{
    const int p = FRequest.Period;
    const QDateTime t = Calendar(T);
    switch (p) {
    case 1:
    case 5:
    case 15:
    case 30:
        return Seconds(t.date(), t.time().hour(), t.time().minute() / p * p);
    case 60:
    case 240:
        // Example for 240 at 13:20: 13 * 60 = 780, 780 / 240 * 240 = 720 and 720 / 60 = 12, so the
        // bar starts at 12:00.
        return Seconds(t.date(), t.time().hour() * 60 / p * p / 60);
    case 1440:
        // The daily start is midnight UTC of the tick's date, not the DayOpenTime rollover.
        return Seconds(t.date());
    case 10080:
        // Turns the week index back into seconds: week 0 is day 40972 - 25569 = 15403 since 1970,
        // and each index adds seven days.
        return uint32_t((WeekDayZero + 7 * WeekIndex(T) - UnixDayZero) * SecondsPerDay);
    case 43200:
        return Seconds(QDate(t.date().year(), t.date().month(), 1));
    default:
        return T;
    }
}
