#include "UDbcs.h"

#include <algorithm>

namespace {

char FoldAscii(char C, bool Upper)
{
    if (Upper && C >= 'a' && C <= 'z')
        return static_cast<char>(C - 'a' + 'A');
    if (!Upper && C >= 'A' && C <= 'Z')
        return static_cast<char>(C - 'A' + 'a');
    return C;
}

// Steps a text's folding by one byte: the byte folded unless it is the second byte of a double-byte
// character. Trail carries whether the next byte is such a second byte.
char FoldedAt(std::string_view S, size_t I, bool& Trail, bool Upper)
{
    const char C = S[I];
    const bool WasTrail = Trail;
    Trail = !WasTrail && IsLeadByte(static_cast<unsigned char>(C)) && I + 1 < S.size();
    return WasTrail ? C : FoldAscii(C, Upper);
}

std::string FoldCase(std::string_view S, bool Upper)
{
    std::string Result(S);
    bool Trail = false;
    for (size_t I = 0; I < S.size(); ++I)
        Result[I] = FoldedAt(S, I, Trail, Upper);
    return Result;
}

} // namespace

bool IsLeadByte(unsigned char C)
{
    return C >= 0x81 && C <= 0xFE;
}

size_t CharSizeAt(std::string_view S, size_t Index)
{
    return IsLeadByte(static_cast<unsigned char>(S[Index])) && Index + 1 < S.size() ? 2 : 1;
}

bool IsTrailByte(std::string_view S, size_t Index)
{
    if (Index >= S.size())
        return false;
    size_t I = 0;
    while (I < Index)
        I += CharSizeAt(S, I);
    return I != Index;
}

size_t AnsiFind(std::string_view S, std::string_view Sub, size_t From)
{
    if (Sub.empty())
        return std::string_view::npos;
    // A match must start and end on whole characters: it never takes half of a double-byte character.
    for (size_t I = 0; I < S.size(); I += CharSizeAt(S, I))
        if (I >= From && S.compare(I, Sub.size(), Sub) == 0
            && (I + Sub.size() >= S.size() || !IsTrailByte(S, I + Sub.size())))
            return I;
    return std::string_view::npos;
}

size_t AnsiPos(std::string_view Sub, std::string_view S)
{
    const size_t P = AnsiFind(S, Sub);
    return P == std::string_view::npos ? 0 : P + 1;
}

bool AnsiContains(std::string_view S, std::string_view Sub)
{
    return AnsiFind(S, Sub) != std::string_view::npos;
}

std::string AnsiUpperCase(std::string_view S)
{
    return FoldCase(S, true);
}

std::string AnsiLowerCase(std::string_view S)
{
    return FoldCase(S, false);
}

int CompareText(std::string_view A, std::string_view B)
{
    // Called for every product and position on every tick: compares in place, without folded copies.
    bool TrailA = false, TrailB = false;
    const size_t Common = std::min(A.size(), B.size());
    for (size_t I = 0; I < Common; ++I) {
        const auto CA = static_cast<unsigned char>(FoldedAt(A, I, TrailA, true));
        const auto CB = static_cast<unsigned char>(FoldedAt(B, I, TrailB, true));
        if (CA != CB)
            return CA < CB ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool SameText(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    // Keys are mostly ASCII: compared in place up to the first byte above it, where the character walk takes
    // over (every byte before it was a character of its own, so the walk starts on a character).
    for (size_t I = 0; I < A.size(); ++I) {
        const auto CA = static_cast<unsigned char>(A[I]), CB = static_cast<unsigned char>(B[I]);
        if ((CA | CB) >= 0x80)
            return CompareText(A.substr(I), B.substr(I)) == 0;
        if (CA != CB && FoldAscii(static_cast<char>(CA), true) != FoldAscii(static_cast<char>(CB), true))
            return false;
    }
    return true;
}

std::string AnsiTruncate(std::string_view S, size_t MaxBytes)
{
    size_t End = 0;
    while (End < S.size() && End + CharSizeAt(S, End) <= MaxBytes)
        End += CharSizeAt(S, End);
    return std::string(S.substr(0, End));
}
