/*
 * Reads a typed box text in one pass before any conversion: an optional leading minus, digits and
 * at most one point, counting decimals and significant digits, so each limit is checked first and
 * TryStrToFloat only sees text that already fits the rule. TypedNumberReason turns each refusal
 * into the text shown beside the box, with the limit it broke filled in.
 */
#include "UTypedNumber.h"

#include "SysUtils.h"
#include "ToolsUtils.h"
#include "UTextCodec.h"

#include <cctype>
#include <cmath>

TTypedNumber ReadTypedNumber(std::string_view Text, int MaxDecimals, double& Value)
{
    const std::string T = Trim(Text);
    if (T.empty())
        return TTypedNumber::Empty;
    // A minus counts only at the front; one anywhere else fails the digit test below.
    size_t At = T[0] == '-' ? 1 : 0;
    int Digits = 0; // significant: leading zeros do not count
    int Decimals = 0;
    bool Point = false;
    bool AnyDigit = false;
    for (; At < T.size(); ++At) {
        const char C = T[At];
        // Only the first point is skipped; a second one reaches the digit test, so "1.2.3" is
        // NotANumber.
        if (C == '.' && !Point) {
            Point = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(C)))
            return TTypedNumber::NotANumber;
        AnyDigit = true;
        Decimals += Point ? 1 : 0;
        // Counting starts at the first nonzero digit: "007.50" gives 3 significant digits and 2
        // decimals, "0.05" gives 1 and 2.
        Digits += Digits > 0 || C != '0' ? 1 : 0;
    }
    // Text such as "-", "." or "-." holds no digit and is reported as a number still being typed.
    if (!AnyDigit)
        return TTypedNumber::Unfinished;
    // Decimals are checked before digits, so "0.123" with MaxDecimals 2 reports TooManyDecimals.
    if (MaxDecimals >= 0 && Decimals > MaxDecimals)
        return TTypedNumber::TooManyDecimals;
    if (Digits > MaxSignificantDigits)
        return TTypedNumber::TooManyDigits;
    double V = 0;
    if (!TryStrToFloat(T, V) || !std::isfinite(V))
        return TTypedNumber::NotANumber;
    // Value is written only on Ok; every refusal leaves the caller's value as it was.
    Value = V;
    return TTypedNumber::Ok;
}

std::string TypedNumberReason(TTypedNumber Check, int MaxDecimals)
{
    switch (Check) {
    case TTypedNumber::Ok:
        break;
    case TTypedNumber::Empty:
        return FromUtf8("须填写数字");
    case TTypedNumber::Unfinished:
        return FromUtf8("数字不完整");
    case TTypedNumber::NotANumber:
        return FromUtf8("只能输入数字和小数点");
    case TTypedNumber::TooManyDecimals:
        return FromUtf8("最多 ") + IntToStr(MaxDecimals) + FromUtf8(" 位小数");
    case TTypedNumber::TooManyDigits:
        return FromUtf8("最多 ") + IntToStr(MaxSignificantDigits) + FromUtf8(" 位数字");
    }
    // Ok, and any value outside the listed cases, gives no reason.
    return std::string();
}
