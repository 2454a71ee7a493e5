// Number helpers shared by the pane renderer and the drawn objects: saturating truncation and formatting.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace PaneMath {

// Coordinates saturate here; anything beyond lies far outside every bitmap.
constexpr double FarCoord = 1 << 22;

// Truncation towards zero into an int that never wraps (not-a-number gives 0).
inline int Trunc(double Value)
{
    if (!(Value == Value)) {
        return 0;
    }
    return int(std::clamp(std::trunc(Value), -FarCoord, FarCoord));
}

// Truncation towards zero over the whole int range (dates as yyyymmdd, times as hhmm).
inline int TruncInt(double Value)
{
    if (!(Value == Value)) {
        return 0;
    }
    return int(std::clamp(std::trunc(Value), -2147483648.0, 2147483647.0));
}

// printf formatting of numbers into a string of any length.
template <typename... TArgs> std::string Format(const char* Pattern, TArgs... Args)
{
    char small[64];
    const int n = std::snprintf(small, sizeof small, Pattern, Args...);
    if (n < 0) {
        return {};
    }
    if (n < int(sizeof small)) {
        return std::string(small, std::size_t(n));
    }
    std::string out(std::size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), Pattern, Args...);
    out.resize(std::size_t(n));
    return out;
}

} // namespace PaneMath
