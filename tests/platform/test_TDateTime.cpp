// The platform's date-time: values that name no date (NaN, infinities, out of the calendar) are never decoded.

#include "TDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(DateTime, OnlyFiniteValuesInsideTheCalendarAreDates)
{
    struct TCase
    {
        TDateTime Value;
        bool Valid;
    };
    // Both ends of years 1 to 9999 are dates, and so is zero; one day before or after them is not,
    // nor are huge, NaN or infinite values.
    const TCase Cases[] = {
        { 0, true },
        { EncodeDateTime(2026, 3, 31, 23, 59, 59, 999), true },
        { EncodeDateTime(1, 1, 1), true },
        { EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), true },
        { EncodeDateTime(1, 1, 1) - 1, false },
        { EncodeDateTime(9999, 12, 31) + 1, false },
        { 1e300, false },
        { -1e20, false },
        { std::numeric_limits<double>::quiet_NaN(), false },
        { std::numeric_limits<double>::infinity(), false },
        { -std::numeric_limits<double>::infinity(), false },
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(IsValidDateTime(C.Value), C.Valid) << C.Value;
}

TEST(DateTime, AValueThatIsNoDateDecodesAsDayZero)
{
    // NaN, infinity and magnitudes far outside the calendar, such as 9.3e18, all give the parts of
    // value 0, which is 30 December 1899 at midnight.
    for (const TDateTime Value :
         { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300, 9.3e18 }) {
        const TDateTimeParts P = DecodeDateTime(Value);
        EXPECT_EQ(P.Year, 1899) << Value;
        EXPECT_EQ(P.Month, 12) << Value;
        EXPECT_EQ(P.Day, 30) << Value;
        EXPECT_EQ(P.Hour + P.Minute + P.Second + P.MSec, 0) << Value;
    }
    // The last millisecond of year 9999 still decodes in full.
    const TDateTimeParts Last = DecodeDateTime(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(Last.Year, 9999);
    EXPECT_EQ(Last.MSec, 999);
}

} // namespace
