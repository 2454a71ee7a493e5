// The bars of one chart: downloaded from the desk's chart history server over a link of their own, then
// kept current by folding the symbol's ticks into the last bar or a new one, by the period's rules.
#pragma once

#include "UIPServer.h"
#include "UTickRec.h"

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One bar.
struct TChartData
{
    uint32_t StartTime = 0; // Unix seconds
    double Open = 0;
    double Low = 0;
    double High = 0;
    double Close = 0;
    double Volume = 0; // from the history answer; 0 for a bar a tick started
};

#pragma pack(push, 1)
// The history request record: the chart frame fills it, the server echoes it before the bars.
struct TChartRequest
{
    char Reserved0[68];
    char Symbol[12]; // NUL-terminated, at most 11 characters
    int32_t Period; // minutes
    int32_t Digits;
    int32_t TimeZone;
    int32_t Reserved92;
    char Reserved96[8]; // cleared in the copy that is sent
    char Reserved104[44];

    // A zeroed record for Symbol (cut to 11 characters), Period, Digits and TimeZone.
    static TChartRequest Make(std::string_view Symbol, int32_t Period, int32_t Digits, int32_t TimeZone = 8);
    // The symbol up to its first NUL (all 12 bytes when there is none).
    std::string SymbolText() const;
};
#pragma pack(pop)
static_assert(sizeof(TChartRequest) == 148, "the history request record is 148 bytes");

// One bar record of a history answer: 44 bytes, little-endian.
inline constexpr size_t ChartBarRecordSize = 44;
inline constexpr int32_t ChartHistoryCmd = 100;

class TChartDataContainer : public QObject
{
    Q_OBJECT
public:
    // The chart frame's series hold at most this many bars: an answer keeps its newest ones.
    static constexpr int DefaultMaxBars = 1501;
    static constexpr int ConnectAttempts = 4;

    explicit TChartDataContainer(QObject* Owner = nullptr);
    ~TChartDataContainer() override;

    std::string Symbol;
    std::string RemoteHost;
    int RemotePort = 0;
    int ProxyType = 0;
    std::string ProxyHost;
    int ProxyPort = 0;
    std::string ProxyUser;
    std::string ProxyPassword;
    // The daily rollover as a fraction of a day (06:00).
    double DayOpenTime = 0.25;
    int MaxBars = DefaultMaxBars;
    // The local clock (the five-year cutoff reads it); replaceable for tests.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    std::function<void(TChartDataContainer* Sender)> OnHistory;
    std::function<void(TChartDataContainer* Sender, const TTickRec& Tick, TChartData& Bar, bool IsNew, double RefA,
                       double RefB)>
        OnTick;

    void SetRequest(const TChartRequest& Request) { FRequest = Request; }
    const TChartRequest& Request() const { return FRequest; }
    // Connects (up to four attempts) and sends the request; nothing is sent when no connection comes up.
    void RequestHistory();
    void Clear() { FBars.clear(); }
    int Count() const { return int(FBars.size()); }
    TChartData* GetItem(int Index);
    TChartData* Last() { return FBars.empty() ? nullptr : &FBars.back(); }
    // Folds a tick into the bar of its period, or starts a new last bar; a tick without a usable price is
    // dropped, and the bars stay in time order.
    void UpdateTick(const TTickRec& Tick, double RefA, double RefB);
    bool IsSameBar(uint32_t BarStart, uint32_t T) const;
    uint32_t PeriodStart(uint32_t T) const;
    // One received frame of the link: a history answer.
    void ClientData(TIPClientBase* Sender, const std::string& Host, int Port, const char* Data, size_t Len);
    TIPClientBase& Link() { return *FLink; }

private:
    // The local clock minus five calendar years, as Unix seconds.
    int64_t Cutoff() const;
    // A tick older than the last bar: folded into the held bar of its period, else dropped with a log line.
    void FoldLateTick(uint32_t Time, double Price);

    TChartRequest FRequest;
    std::vector<TChartData> FBars;
    TIPClientBase* FLink; // a child: freed first by the destructor
};
