#pragma once
// One quote as the quote feed sends it: 45 bytes, packed, little-endian.

#include <cstdint>

#pragma pack(push, 1)
struct TTickRec
{
    char Symbol[8]; // NUL-padded
    double Bid;
    double Ask;
    double High;
    double Low;
    int32_t Time;  // Unix seconds
    int8_t Trend;  // 1 up, -1 down, 0 unchanged
};
#pragma pack(pop)
static_assert(sizeof(TTickRec) == 45, "a tick is 45 bytes on the wire");
