#include "UFillText.h"

std::string FillText(std::string_view Pattern, std::initializer_list<std::string_view> Args)
{
    std::string Result;
    Result.reserve(Pattern.size());
    auto Next = Args.begin();
    // "%" (0x25) is never a byte of a double-byte character, so a byte scan cannot split one.
    for (size_t I = 0; I < Pattern.size(); ++I) {
        const char C = Pattern[I];
        const char After = I + 1 < Pattern.size() ? Pattern[I + 1] : '\0';
        if (C != '%' || (After != 's' && After != 'd' && After != '%')) {
            Result += C;
            continue;
        }
        ++I;
        if (After == '%')
            Result += '%';
        else if (Next != Args.end())
            Result += *Next++;
    }
    return Result;
}
