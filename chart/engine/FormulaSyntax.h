// Text routines of the formula language shared by the compiler, the interpreter and the built-ins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct THead
{
    std::size_t Pos = std::string_view::npos; // npos: no head
    std::size_t Len = 0; // 2 for ":=", 1 for ":" or "="
    bool Found() const { return Pos != std::string_view::npos; }
    bool Output(std::string_view Text) const { return Found() && Len == 1 && Text[Pos] == ':'; }
};

// Outside quotes: the first ":=", else the first ":", else the first "=" unless it follows "<" or ">".
THead FindHead(std::string_view Text);
// Position of the "," that starts the style: the left-most "," after the last ")" (npos when none).
std::size_t StylePos(std::string_view Expression);
// The fields of Text between Delimiters, at most MaxFields; the first quoted part protects its delimiters.
std::vector<std::string> SplitFields(std::string_view Text, std::string_view Delimiter, std::size_t MaxFields);
// Characters up to 32 removed at both ends.
std::string_view TrimText(std::string_view Text);
// Text with every From replaced by To.
std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To);
// Toward zero; not a number gives 0, values beyond +-9e15 are held there.
std::int64_t SafeTrunc(double Value);
// A decimal number made of an optional "-", digits and at most one "."; anything else is false.
bool ParseDecimal(std::string_view Text, double& Value);
// An INPUT argument as the engine takes it: the decimal number truncated toward zero and held to 32 bits; 0 when
// it is no number.
std::int32_t InputInteger(std::string_view Text);
// printf "%.<Decimals>f" of Value, with a point in every locale (the program reads it back).
std::string FormatFixed(double Value, int Decimals);
