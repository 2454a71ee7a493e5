/*
 * Converts between calendar parts, the local clock, Unix seconds and the day-count TDateTime,
 * using std::chrono's civil calendar counted from the 1899-12-30 epoch. Decoding checks
 * IsValidDateTime before any cast to whole days, and encoding and decoding agree to the
 * millisecond.
 */
#include "TDateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr int64_t MSecsPerDay = 86400000;
const std::chrono::sys_days Epoch = std::chrono::sys_days(std::chrono::year(1899) / 12 / 30);

} // namespace

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec)
{
    using namespace std::chrono;
    const sys_days Date = sys_days(year(Year) / month(static_cast<unsigned>(Month)) / day(static_cast<unsigned>(Day)));
    const double Days = static_cast<double>((Date - Epoch).count());
    const double Time = ((Hour * 60.0 + Minute) * 60.0 + Second + MSec / 1000.0) / 86400.0;
    // A negative value carries its time as a subtracted fraction: 1899-12-29 12:00 has Days -1 and
    // Time 0.5, so it encodes as -1.5.
    return Days >= 0 ? Days + Time : Days - Time;
}

bool IsValidDateTime(TDateTime Value)
{
    return std::isfinite(Value) && Value >= MinDateTime && Value <= MaxDateTime;
}

TDateTimeParts DecodeDateTime(TDateTime Value)
{
    using namespace std::chrono;
    // Never cast a value outside the calendar: the conversion to whole days would be undefined.
    if (!IsValidDateTime(Value))
        return {};
    const double Whole = std::trunc(Value);
    int64_t Days = static_cast<int64_t>(Whole);
    // The fraction is taken as an absolute value and rounded. For example, 0.9999999999 rounds to
    // 86400000 ms, and the next step carries that into the following day so the hour never reaches
    // 24.
    int64_t MSecs = std::llround(std::fabs(Value - Whole) * MSecsPerDay);
    if (MSecs >= MSecsPerDay) {
        MSecs -= MSecsPerDay;
        Days += Value >= 0 ? 1 : -1;
    }
    const year_month_day Ymd { Epoch + days(Days) };
    TDateTimeParts P;
    P.Year = static_cast<int>(Ymd.year());
    P.Month = static_cast<int>(static_cast<unsigned>(Ymd.month()));
    P.Day = static_cast<int>(static_cast<unsigned>(Ymd.day()));
    P.Hour = static_cast<int>(MSecs / 3600000);
    P.Minute = static_cast<int>(MSecs / 60000 % 60);
    P.Second = static_cast<int>(MSecs / 1000 % 60);
    P.MSec = static_cast<int>(MSecs % 1000);
    return P;
}

int64_t DateTimeToUnix(TDateTime Value)
{
    // Example: 25569.5 gives 0.5 × 86400 = 43200 seconds, noon on 1970-01-01.
    return std::llround((Value - UnixDateDelta) * 86400.0);
}

TDateTime UnixToDateTime(int64_t Seconds)
{
    return UnixDateDelta + static_cast<double>(Seconds) / 86400.0;
}

TDateTime NowDateTime()
{
    timespec Ts {};
    clock_gettime(CLOCK_REALTIME, &Ts);
    std::tm Local {};
    localtime_r(&Ts.tv_sec, &Local);
    // tm counts years from 1900 and months from 0, hence the additions; the milliseconds come from
    // the nanoseconds of the same clock reading.
    return EncodeDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min,
                          Local.tm_sec, static_cast<int>(Ts.tv_nsec / 1000000));
}
