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

// The range of the calendar: 0001-01-01 00:00 to 9999-12-31 23:59:59.999.
constexpr TDateTime MinDateTime = -693593.0;
constexpr TDateTime MaxDateTime = 2958465.99999999;

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour = 0, int Minute = 0, int Second = 0, int MSec = 0);
// True for a finite value inside the calendar's range; anything else (NaN, infinities, values read from a
// peer or a file that no date has) names no date and must not be decoded.
bool IsValidDateTime(TDateTime Value);
// Rounded to the millisecond; the time of a negative value is that of its absolute fraction. A value that is
// not valid gives the parts of day 0 (1899-12-30 00:00).
TDateTimeParts DecodeDateTime(TDateTime Value);
// Seconds since 1970-01-01 00:00 of the value taken as UTC, and back (no zone shift).
int64_t DateTimeToUnix(TDateTime Value);
TDateTime UnixToDateTime(int64_t Seconds);
// The local clock, as a date-time.
TDateTime NowDateTime();
