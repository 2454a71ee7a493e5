/*
 * Byte-level helpers for double-byte text: a lead byte 0x81..0xFE followed by a trail byte
 * 0x40..0xFE other than 0x7F makes one two-byte character, and any other byte stands alone. Every
 * routine walks from the start with GbkCharLen, because a trail byte may look like an ASCII
 * letter.
 */
#include "GbkText.h"

namespace {

bool IsLead(unsigned char C)
{
    return C >= 0x81 && C <= 0xFE;
}

bool IsTrail(unsigned char C)
{
    return C >= 0x40 && C <= 0xFE && C != 0x7F;
}

template <class F> std::string MapAscii(std::string_view Text, F Map)
{
    std::string out(Text);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t len = GbkCharLen(out, i);
        // Only single bytes are mapped: in the bytes 0xB0 0x41, the 0x41 is a trail byte, not "A",
        // and stays as it is.
        if (len == 1) {
            out[i] = Map(out[i]);
        }
        i += len;
    }
    return out;
}

char LowerAscii(char C)
{
    return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

} // namespace

std::size_t GbkCharLen(std::string_view Text, std::size_t Pos)
{
    if (Pos + 1 < Text.size() && IsLead(static_cast<unsigned char>(Text[Pos]))
        && IsTrail(static_cast<unsigned char>(Text[Pos + 1]))) {
        return 2;
    }
    return 1;
}

bool GbkIsTrail(std::string_view Text, std::size_t Pos)
{
    // A byte cannot tell by itself whether it is a trail, so characters are counted from the
    // start; the result is true when Pos is the second byte of a pair.
    std::size_t i = 0;
    while (i < Pos) {
        const std::size_t len = GbkCharLen(Text, i);
        if (i + len > Pos) {
            return true;
        }
        i += len;
    }
    return false;
}

std::string GbkLower(std::string_view Text)
{
    return MapAscii(Text, LowerAscii);
}

std::string GbkUpper(std::string_view Text)
{
    return MapAscii(Text, [](char C) { return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; });
}

std::string_view GbkCut(std::string_view Text, std::size_t MaxLen)
{
    if (Text.size() <= MaxLen) {
        return Text;
    }
    std::size_t i = 0;
    // Stops before a pair that would cross MaxLen: "a" followed by a pair, cut to 2, gives "a".
    while (i < MaxLen) {
        const std::size_t len = GbkCharLen(Text, i);
        if (i + len > MaxLen) {
            break;
        }
        i += len;
    }
    return Text.substr(0, i);
}

bool GbkSameText(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) {
        return false;
    }
    for (std::size_t i = 0; i < A.size();) {
        const std::size_t len = GbkCharLen(A, i);
        if (len == 2 ? A.substr(i, 2) != B.substr(i, 2) : LowerAscii(A[i]) != LowerAscii(B[i])) {
            return false;
        }
        i += len;
    }
    return true;
}
