#pragma once
// One quote as the quote feed sends it: 45 bytes, packed, little-endian.

#include <cstdint>
#include <cstring>
#include <string>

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

    // The symbol up to its first NUL (all 8 bytes when there is none).
    std::string SymbolText() const { return std::string(Symbol, strnlen(Symbol, sizeof(Symbol))); }
};
#pragma pack(pop)
static_assert(sizeof(TTickRec) == 45, "a tick is 45 bytes on the wire");
