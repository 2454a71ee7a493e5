#pragma once
// Small stand-ins of the platform's string and number routines: the string list, trimming, the
// conversions that raise EConvertError on a text that is not a number, and printf with a decimal point.

#include <cstdarg>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised by a conversion of a text that is not a number ("'x' is not a valid integer value").
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using TStringList = std::vector<std::string>;

// Trimming removes bytes with codes up to 32 (never a byte of a double-byte character).
std::string Trim(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);

// Decimal with optional sign and leading blanks, or hexadecimal after "$" or "0x".
// The value of one hexadecimal digit, or -1.
int HexDigit(char C);

int32_t StrToInt(std::string_view S);
int32_t StrToIntDef(std::string_view S, int32_t Default);
bool TryStrToInt(std::string_view S, int32_t& Value);
// Decimal point ".", optional exponent; leading and trailing blanks allowed.
double StrToFloat(std::string_view S);
double StrToFloatDef(std::string_view S, double Default);
bool TryStrToFloat(std::string_view S, double& Value);
std::string IntToStr(int64_t Value);
// Shortest text of up to 15 significant digits, as the platform's FloatToStr.
std::string FloatToStr(double Value);
// printf of Pattern in the "C" locale, whatever locale the program runs under: a Qt program hands the user's
// to the C library, whose printf would then write some decimals with a comma.
std::string FormatC(const char* Pattern, ...) __attribute__((format(printf, 1, 2)));
std::string FormatCV(const char* Pattern, va_list Args) __attribute__((format(printf, 1, 0)));

// Index of the first item equal to S ignoring case, -1 when absent.
int IndexOfText(const TStringList& List, std::string_view S);
