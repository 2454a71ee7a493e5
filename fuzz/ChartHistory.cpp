// The bar store on a history answer and the ticks after it: the bars stay in time order and none has a price
// the chart cannot scale to.
//   byte 0        the period (one of the request periods, or 10, which never folds)
//   bytes 1..2    the length of the answer's bar part in bytes (the rest of the input when shorter)
//   then          the bar records of the answer (44 bytes each, a trailing piece as sent)
//   then          ticks of 12 bytes: int32 seconds from the last bar's start, float64 bid

#include "UChartData.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t Periods[] = { 1, 5, 15, 30, 60, 240, 1440, 10080, 43200, 10 };

void Check(TChartDataContainer& Store)
{
    for (int i = 0; i < Store.Count(); ++i) {
        const TChartData& Bar = *Store.GetItem(i);
        for (const double Price : { Bar.Open, Bar.Low, Bar.High, Bar.Close })
            if (!std::isfinite(Price) || Price <= 0)
                std::abort();
        if (Bar.High < Bar.Low)
            std::abort();
        if (i > 0 && Store.GetItem(i - 1)->StartTime > Bar.StartTime)
            std::abort();
    }
}

} // namespace

TARNVALE_FUZZ_TARGET(ChartHistory)
{
    if (Size < 3)
        return 0;
    FuzzSupport::EnsureApp();
    FuzzSupport::WorkFolder(); // the log of dropped ticks stays in the fuzzing process's folder
    TChartDataContainer Store;
    Store.Symbol = "EURUSD";
    Store.SetRequest(TChartRequest::Make("EURUSD", Periods[Data[0] % std::size(Periods)], 5));
    Store.Clock = [] { return QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC); };
    const size_t BarBytes = std::min<size_t>(size_t(Data[1]) | size_t(Data[2]) << 8, Size - 3);
    std::string Answer(reinterpret_cast<const char*>(&Store.Request()), sizeof(TChartRequest));
    Answer.append(reinterpret_cast<const char*>(Data + 3), BarBytes);
    Store.ClientData(nullptr, "", 0, Answer.data(), Answer.size());
    Check(Store);
    for (size_t At = 3 + BarBytes; At + 12 <= Size; At += 12) {
        int32_t Offset;
        double Bid;
        std::memcpy(&Offset, Data + At, sizeof Offset);
        std::memcpy(&Bid, Data + At + 4, sizeof Bid);
        TTickRec Tick;
        std::memset(&Tick, 0, sizeof Tick);
        std::memcpy(Tick.Symbol, "EURUSD", 6);
        const int64_t Base = Store.Last() ? int64_t(Store.Last()->StartTime) : 0;
        Tick.Time = int32_t(uint32_t(Base + Offset));
        Tick.Bid = Bid;
        Tick.Ask = Bid;
        const int Before = Store.Count();
        Store.UpdateTick(Tick, 0, 0);
        if (Store.Count() > Before + 1)
            std::abort();
        Check(Store);
    }
    return 0;
}
