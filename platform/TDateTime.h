#pragma once
// The platform's date-time value: days since 1899-12-30 as a double, the time of day as the fraction.

#include <cstdint>

using TDateTime = double;

struct TDateTimeParts
{
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// Day 25569 is 1970-01-01.
constexpr TDateTime UnixDateDelta = 25569.0;

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour = 0, int Minute = 0, int Second = 0, int MSec = 0);
// Rounded to the millisecond; the time of a negative value is that of its absolute fraction.
TDateTimeParts DecodeDateTime(TDateTime Value);
// Seconds since 1970-01-01 00:00 of the value taken as UTC, and back (no zone shift).
int64_t DateTimeToUnix(TDateTime Value);
TDateTime UnixToDateTime(int64_t Seconds);
// The local clock, as a date-time.
TDateTime NowDateTime();
