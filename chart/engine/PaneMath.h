// Number helpers shared by the pane renderer and the drawn objects: saturating truncation.
#pragma once

#include <algorithm>
#include <cmath>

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

} // namespace PaneMath
