/*
 * Turns text into numbers and numbers into text with fixed rules that do not depend on the locale.
 * Trimming treats every byte up to 32 as blank. Integers take decimal or "$"/"0x" hexadecimal
 * within 32 bits. Floats go through from_chars and to_chars, and FormatC runs printf formatting
 * under the C locale for the calling thread only.
 */
#include "SysUtils.h"

#include "UDbcs.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <locale.h>

namespace {

bool IsBlank(char C)
{
    // The cast keeps bytes from 128 up as non-blank, so multibyte text is never trimmed.
    return static_cast<unsigned char>(C) <= 32;
}

// The "C" locale for the calling thread while the object lives; the process's own locale stays as it is.
class TPlainLocale
{
public:
    TPlainLocale()
        : FBefore(uselocale(Plain()))
    {
    }
    ~TPlainLocale() { uselocale(FBefore); }
    TPlainLocale(const TPlainLocale&) = delete;
    TPlainLocale& operator=(const TPlainLocale&) = delete;

private:
    static locale_t Plain()
    {
        // One C locale object is made at the first use and shared by every later call.
        static const locale_t Locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return Locale;
    }

    locale_t FBefore;
};

} // namespace

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

std::string TrimLeft(std::string_view S)
{
    size_t B = 0;
    while (B < S.size() && IsBlank(S[B]))
        ++B;
    return std::string(S.substr(B));
}

std::string TrimRight(std::string_view S)
{
    size_t E = S.size();
    while (E > 0 && IsBlank(S[E - 1]))
        --E;
    return std::string(S.substr(0, E));
}

std::string Trim(std::string_view S)
{
    return TrimRight(TrimLeft(S));
}

bool TryStrToInt(std::string_view S, int32_t& Value)
{
    size_t I = 0;
    // Only leading spaces are skipped; any trailing text fails, so "12 " gives false.
    while (I < S.size() && S[I] == ' ')
        ++I;
    bool Negative = false;
    if (I < S.size() && (S[I] == '-' || S[I] == '+'))
        Negative = S[I++] == '-';
    int Base = 10;
    // The sign comes before the prefix: "-$10" gives -16. A prefix with no digits, as in "0x",
    // fails at the next check.
    if (I < S.size() && S[I] == '$') {
        Base = 16;
        ++I;
    } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
        Base = 16;
        I += 2;
    }
    if (I == S.size())
        return false;
    int64_t Acc = 0;
    for (; I < S.size(); ++I) {
        const int D = Base == 16 ? HexDigit(S[I]) : (S[I] >= '0' && S[I] <= '9' ? S[I] - '0' : -1);
        if (D < 0)
            return false;
        Acc = Acc * Base + D;
        // The limit is checked after each digit, so Acc never overflows. A negative decimal may
        // reach 2147483648, so "-2147483648" is accepted.
        if (Acc > (Base == 16 ? int64_t(0xFFFFFFFF) : int64_t(INT32_MAX) + (Negative ? 1 : 0)))
            return false;
    }
    if (Base == 16)
        Acc = static_cast<int32_t>(static_cast<uint32_t>(Acc));
    Value = static_cast<int32_t>(Negative ? -Acc : Acc);
    return true;
}

int32_t StrToInt(std::string_view S)
{
    int32_t V = 0;
    if (!TryStrToInt(S, V))
        throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
    return V;
}

int32_t StrToIntDef(std::string_view S, int32_t Default)
{
    int32_t V = 0;
    return TryStrToInt(S, V) ? V : Default;
}

bool TryStrToFloat(std::string_view S, double& Value)
{
    // from_chars, not strtod: the C locale of a Qt program follows the user's and may use a comma.
    std::string T = Trim(S);
    if (!T.empty() && T[0] == '+')
        T.erase(0, 1);
    // from_chars takes no "+", so one is removed here, and a second one, as in "++1", is rejected.
    if (T.empty() || T[0] == '+')
        return false;
    double V = 0;
    const auto [End, Ec] = std::from_chars(T.data(), T.data() + T.size(), V, std::chars_format::general);
    // Text left over fails: "1.5x" gives false.
    if (Ec != std::errc() || End != T.data() + T.size())
        return false;
    Value = V;
    return true;
}

double StrToFloat(std::string_view S)
{
    double V = 0;
    if (!TryStrToFloat(S, V))
        throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
    return V;
}

double StrToFloatDef(std::string_view S, double Default)
{
    double V = 0;
    return TryStrToFloat(S, V) ? V : Default;
}

std::string IntToStr(int64_t Value)
{
    return std::to_string(Value);
}

std::string FloatToStr(double Value)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    char Buf[40];
    // Fifteen significant digits in general form: 0.1 gives "0.1" and 1e20 gives "1e+20".
    const auto Res = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::general, 15);
    return std::string(Buf, Res.ptr);
}

std::string FormatC(const char* Pattern, ...)
{
    va_list Args;
    va_start(Args, Pattern);
    std::string Text = FormatCV(Pattern, Args);
    va_end(Args);
    return Text;
}

std::string FormatCV(const char* Pattern, va_list Args)
{
    const TPlainLocale Plain;
    // Most texts are short numbers: one pass into the stack, a second only for a longer one.
    char Small[128];
    va_list Copy;
    va_copy(Copy, Args);
    const int Len = std::vsnprintf(Small, sizeof Small, Pattern, Copy);
    va_end(Copy);
    // A formatting error or an empty result gives "".
    if (Len <= 0)
        return {};
    if (static_cast<size_t>(Len) < sizeof Small)
        return std::string(Small, static_cast<size_t>(Len));
    std::string Text(static_cast<size_t>(Len), '\0');
    // Args itself is used here since only Copy was consumed; the size + 1 lets vsnprintf write its
    // terminator into the string's own closing byte.
    std::vsnprintf(Text.data(), Text.size() + 1, Pattern, Args);
    return Text;
}

int IndexOfText(const TStringList& List, std::string_view S)
{
    // The first match ignoring case wins; -1 when none matches.
    for (size_t I = 0; I < List.size(); ++I)
        if (SameText(List[I], S))
            return static_cast<int>(I);
    return -1;
}
