/*
 * Text helpers of the formula language: finding an assignment head and a style part, splitting
 * fields with one quoted part kept whole, trimming, replacing, and turning decimal text into
 * numbers and back; quote state and double-byte steps decide what counts as a match.
 */
#include "FormulaSyntax.h"

#include "SysUtils.h"
#include "UDbcs.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Stands in for the first quoted part while SplitFields looks for delimiters, so a delimiter
// inside the quotes is not seen; the quoted text is put back into every field afterwards.
constexpr std::string_view FieldMarker = "@@_f";

// Position of the first Pattern at or after From outside single quotes.
std::size_t FindOutsideQuotes(std::string_view Text, std::string_view Pattern, std::size_t From = 0)
{
    // Quotes are tracked from the start, even before From, so the state at From is right; the step
    // is CharSizeAt, so the second byte of a double-byte character is never compared as a pattern
    // byte.
    bool quoted = false;
    for (std::size_t i = 0; i < Text.size();) {
        if (Text[i] == '\'') {
            quoted = !quoted;
        } else if (!quoted && i >= From && Text.substr(i, Pattern.size()) == Pattern) {
            return i;
        }
        i += CharSizeAt(Text, i);
    }
    return std::string_view::npos;
}

} // namespace

THead FindHead(std::string_view Text)
{
    THead head;
    // ":=" is looked for first, so "A:=1" gets a two-byte head rather than an output head at its
    // ":".
    if (const auto p = FindOutsideQuotes(Text, ":="); p != std::string_view::npos) {
        head.Pos = p;
        head.Len = 2;
    } else if (const auto q = FindOutsideQuotes(Text, ":"); q != std::string_view::npos) {
        head.Pos = q;
        head.Len = 1;
    } else if (const auto e = FindOutsideQuotes(Text, "=");
               e != std::string_view::npos && (e == 0 || (Text[e - 1] != '<' && Text[e - 1] != '>'))) {
        head.Pos = e;
        head.Len = 1;
    }
    return head;
}

std::size_t StylePos(std::string_view Expression)
{
    std::size_t style = std::string_view::npos;
    // Walks back from the end to the last ")", and each "," met moves the result left:
    // "MA(C,5),COLORRED,LINETHICK2" gives the "," right after ")".
    for (std::size_t i = Expression.size(); i-- > 0;) {
        if (Expression[i] == ')') {
            break;
        }
        if (Expression[i] == ',') {
            style = i;
        }
    }
    return style;
}

std::vector<std::string> SplitFields(std::string_view Text, std::string_view Delimiter, std::size_t MaxFields)
{
    std::string text(Text);
    std::string quoted;
    // Only the first pair of quotes is protected; an unclosed quote protects everything after it.
    if (const auto q1 = text.find('\''); q1 != std::string::npos) {
        const auto q2 = text.find('\'', q1 + 1);
        quoted = text.substr(q1, q2 == std::string::npos ? std::string::npos : q2 - q1 + 1);
        text = ReplaceAll(text, quoted, FieldMarker);
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    // An empty delimiter gives no fields; once MaxFields are taken, the rest is dropped: "a,b,c"
    // with 2 gives "a" and "b".
    while (fields.size() < MaxFields && !Delimiter.empty()) {
        const auto p = text.find(Delimiter, start);
        fields.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) {
            break;
        }
        start = p + Delimiter.size();
    }
    if (!quoted.empty()) {
        for (auto& field : fields) {
            field = ReplaceAll(field, FieldMarker, quoted);
        }
    }
    return fields;
}

std::string_view TrimText(std::string_view Text)
{
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= 32) {
        Text.remove_prefix(1);
    }
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= 32) {
        Text.remove_suffix(1);
    }
    return Text;
}

std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To)
{
    std::string out;
    // An empty From would be found at the same place forever, so the text comes back unchanged.
    if (From.empty()) {
        return std::string(Text);
    }
    std::size_t start = 0;
    for (auto p = Text.find(From); p != std::string_view::npos; p = Text.find(From, start)) {
        out.append(Text.substr(start, p - start)).append(To);
        start = p + From.size();
    }
    out.append(Text.substr(start));
    return out;
}

std::int64_t SafeTrunc(double Value)
{
    // The value is clamped before the cast, since casting a double outside the int64 range is
    // undefined; infinities end at plus or minus 9e15.
    constexpr double Limit = 9.0e15;
    if (std::isnan(Value)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::trunc(std::fmax(-Limit, std::fmin(Limit, Value))));
}

bool ParseDecimal(std::string_view Text, double& Value)
{
    Value = 0;
    int digits = 0;
    int points = 0;
    // "-" is allowed only as the first byte, so "1e5", "+1" and "1-2" are refused before
    // from_chars sees them.
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else if (c != '-' || i != 0) {
            return false;
        }
    }
    if (digits == 0 || points > 1) {
        return false;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (error != std::errc() || end != Text.data() + Text.size() || !std::isfinite(value)) {
        return false;
    }
    Value = value;
    return true;
}

std::int32_t InputInteger(std::string_view Text)
{
    double value = 0;
    ParseDecimal(Text, value);
    // Value stays 0 when ParseDecimal refuses the text: "3.9" gives 3, "-2.7" gives -2, "abc"
    // gives 0, and "99999999999" gives INT32_MAX.
    return std::int32_t(std::clamp<std::int64_t>(SafeTrunc(value), INT32_MIN, INT32_MAX));
}

std::string FormatFixed(double Value, int Decimals)
{
    // A NaN or an infinity prints as zero, for example "0.00" with two decimals.
    return FormatC("%.*f", Decimals, std::isfinite(Value) ? Value : 0.0);
}
