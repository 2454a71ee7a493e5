/*
 * Implements the shared helpers declared in ToolsUtils.h: program folder and path handling through
 * /proc, text splitting, lot lists, decimal rounding and formatting, cent arithmetic, time
 * formatting, MD5 digests and process lookup and termination. Rounding and formatting share one
 * scheme. RoundDecimalFast works on a 15-digit integer mantissa and gives up outside its range or
 * near a tie, and RoundDecimal then decides on the 15-significant-digit text form. FormatAmount,
 * RoundHalfAway, RoundPrice, TCents::Of and the lot formatting all rest on this pair. The program
 * folder lives in one function-local string that SetAppDir fills and that GetAppDir and the
 * process helpers read.
 */
#include "ToolsUtils.h"

#include "IniFile.h"
#include "TMemoryStream.h"
#include "UDbcs.h"
#include "UStreamPacker.h"
#include "UWaitPump.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The single separator that the path helpers search for, join with and trim.
constexpr char Sep = '/';

// Holds the folder chosen by SetAppDir. It is a function-local static, so it exists on first use;
// empty means no override.
std::string& AppDirOverride()
{
    static std::string Dir;
    return Dir;
}

// Gives the link's target, or the empty text when reading the link fails.
std::string ReadLink(const std::string& Path)
{
    std::error_code Ec;
    std::string Target = std::filesystem::read_symlink(Path, Ec).string();
    return Ec ? std::string() : Target;
}

// A number rounded on its 15-significant-digit decimal form, so 2.675 rounds as written.
struct TDecimal
{
    // Set only when the rounded digits are not all zero, so -0.004 at two decimals comes out as
    // 0.00 without a sign.
    bool Negative = false;
    std::string Int = "0"; // no leading zeros except a single "0"
    std::string Frac; // exactly the requested digits
};

TDecimal RoundDecimal(double Value, int Digits, bool TiesEven)
{
    TDecimal R;
    R.Frac.assign(Digits, '0');
    if (Value == 0 || !std::isfinite(Value))
        return R;
    char Buf[40];
    // Precision 14 gives one digit before the point and 14 after it: 2.675 becomes
    // 2.67500000000000e+00.
    const auto Res = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(Value), std::chars_format::scientific, 14);
    const std::string Sci(Buf, Res.ptr);
    const size_t E = Sci.find('e');
    std::string Mant = Sci.substr(0, 1) + Sci.substr(2, E - 2); // 15 digits
    // The exponent plus one. An exponent of 2 means three integer digits; an exponent of -3 gives
    // -2, so the first significant digit sits two places past the point.
    const int IntDigits = std::stoi(Sci.substr(E + 1)) + 1; // digits before the point
    const int Keep = IntDigits + Digits; // digits kept of Mant
    // A negative Keep puts the first significant digit beyond the digit after the last kept one,
    // so the value is below half a unit and rounds to zero: 0.0004 at two decimals gives Keep -1.
    if (Keep < 0)
        return R;
    // When more than 15 digits are kept, the mantissa is padded with zeros and Next is 0, so no
    // rounding happens.
    std::string Kept = Keep <= 15 ? Mant.substr(0, Keep) : Mant + std::string(Keep - 15, '0');
    const int Next = Keep < 15 ? Mant[Keep] - '0' : 0;
    const bool RestNonZero = Keep + 1 < 15 && Mant.find_first_not_of('0', Keep + 1) != std::string::npos;
    const bool LastOdd = !Kept.empty() && (Kept.back() - '0') % 2 == 1;
    // Rounds up past half, and rounds up at exactly half unless ties-to-even is asked for and the
    // last kept digit is even. For 2.665 at two decimals, Kept is "266" and Next is 5: it stays
    // 2.66 with TiesEven and becomes 2.67 without it.
    if (Next > 5 || (Next == 5 && (RestNonZero || !TiesEven || LastOdd))) {
        int I = static_cast<int>(Kept.size()) - 1;
        // The carry runs through trailing nines: 9.995 at two decimals keeps "999", which becomes
        // "000", and the leading 1 makes it "1000", that is 10.00.
        for (; I >= 0 && Kept[I] == '9'; --I)
            Kept[I] = '0';
        if (I >= 0)
            ++Kept[I];
        else
            Kept.insert(Kept.begin(), '1');
    }
    // Left-pads so there are at least one integer digit and Digits fraction digits. For 0.006 at
    // two decimals, Keep is 0 and rounding up gives "1", which is padded to "001", that is 0.01.
    if (static_cast<int>(Kept.size()) < Digits + 1)
        Kept.insert(0, Digits + 1 - Kept.size(), '0');
    R.Int = Kept.substr(0, Kept.size() - Digits);
    R.Frac = Kept.substr(Kept.size() - Digits);
    // Strips leading zeros but never the last character, so "00" becomes "0".
    R.Int.erase(0, std::min(R.Int.find_first_not_of('0'), R.Int.size() - 1));
    R.Negative = Value < 0 && (R.Int != "0" || R.Frac.find_first_not_of('0') != std::string::npos);
    return R;
}

// Parses the rounded digits as text. The appended "0" keeps a digit after the point when Frac is
// empty, and if parsing fails the result stays 0.
double DecimalToDouble(const TDecimal& D)
{
    const std::string Text = (D.Negative ? "-" : "") + D.Int + "." + D.Frac + "0";
    double V = 0;
    std::from_chars(Text.data(), Text.data() + Text.size(), V);
    return V;
}

// Puts a comma before each group of three digits counted from the right: "1234567" becomes
// "1,234,567".
std::string GroupThousands(const std::string& Int)
{
    std::string Out;
    for (size_t I = 0; I < Int.size(); ++I) {
        if (I > 0 && (Int.size() - I) % 3 == 0)
            Out += ',';
        Out += Int[I];
    }
    return Out;
}

// The same rounding without building the decimal form as text: the 15-digit mantissa as an integer (at most
// one off in its last digit); false where that digit could change the result, so the text form decides.
constexpr double Pow10[] = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

// On success, Scaled holds the magnitude times 10^Digits rounded to an integer. It gives up
// outside [1e-8, 1e14), when the kept digits would reach the uncertain 15th one, or within one
// unit of a tie.
bool RoundDecimalFast(double Value, int Digits, uint64_t& Scaled)
{
    static constexpr uint64_t IntPow10[] = { 1ULL,
                                             10ULL,
                                             100ULL,
                                             1000ULL,
                                             10000ULL,
                                             100000ULL,
                                             1000000ULL,
                                             10000000ULL,
                                             100000000ULL,
                                             1000000000ULL,
                                             10000000000ULL,
                                             100000000000ULL,
                                             1000000000000ULL,
                                             10000000000000ULL,
                                             100000000000000ULL,
                                             1000000000000000ULL };
    const double A = std::fabs(Value);
    if (!(A >= 1e-8 && A < 1e14))
        return false;
    // The decimal exponent from the binary one (perhaps one too small; the loop corrects it).
    int E = (std::ilogb(A) * 1233) >> 12;
    uint64_t M = 0;
    for (int Try = 0; Try < 2; ++Try) {
        const int P = 14 - E;
        if (P < 0 || P > 22)
            return false;
        // With E right, this yields a 15-digit integer: 2.675 times 1e14 gives 267500000000000.
        M = static_cast<uint64_t>(std::llround(A * Pow10[P]));
        if (M < IntPow10[14])
            --E;
        else if (M >= IntPow10[15])
            ++E;
        else
            break;
    }
    // Two tries can still leave the mantissa outside 15 digits; then the text form decides.
    if (M < IntPow10[14] || M >= IntPow10[15])
        return false;
    const int Keep = E + 1 + Digits; // digits of the mantissa kept
    if (Keep > 14)
        return false; // the uncertain last digit would be kept
    if (Keep < 0) {
        Scaled = 0;
        return true;
    }
    // Div splits the kept digits from the tail. For 2.675 at two decimals, Keep is 3 and Div is
    // 10^12, so Tail equals Half and the tie goes to the text form.
    const uint64_t Div = IntPow10[15 - Keep];
    const uint64_t Tail = M % Div;
    const uint64_t Half = Div / 2;
    if (Tail + 1 >= Half && Tail <= Half + 1)
        return false; // at or next to a tie
    // Away from a tie, half-away and ties-to-even agree. For 2.6751, Tail is above Half, so 267
    // becomes 268.
    Scaled = M / Div + (Tail > Half ? 1 : 0);
    return true;
}

// Value rounded half away from zero to Digits decimals, as RoundDecimal gives it, written out.
void WriteScaled(uint64_t Scaled, int Digits, bool Negative, bool Grouped, std::string& Out)
{
    char Buf[48];
    char* const End = Buf + sizeof Buf;
    // Characters go in from the end of the buffer backwards. The scaled value has at most 15
    // digits, which fit with their commas, the point and up to MaxPriceDigits decimals.
    char* P = End;
    // Captured before the loops use up Scaled, so a value that rounds to zero prints without a
    // minus sign.
    const bool NonZero = Scaled != 0;
    for (int I = 0; I < Digits; ++I) {
        *--P = static_cast<char>('0' + Scaled % 10);
        Scaled /= 10;
    }
    if (Digits > 0)
        *--P = '.';
    int Count = 0;
    // A do-while loop, so a zero integer part still writes "0".
    do {
        if (Grouped && Count > 0 && Count % 3 == 0)
            *--P = ',';
        *--P = static_cast<char>('0' + Scaled % 10);
        Scaled /= 10;
        ++Count;
    } while (Scaled > 0);
    if (Negative && NonZero)
        Out += '-';
    Out.append(P, End);
}

// Most values take the integer path. Zero, values out of its range and near-ties take the
// decimal-text path, with the same half-away rule.
std::string FormatDecimal(int Decimals, bool BlankForZero, std::string_view Prefix, double Value, bool Grouped)
{
    if (Value == 0 && BlankForZero)
        return std::string();
    if (std::isnan(Value))
        return std::string(Prefix) + "NAN";
    if (std::isinf(Value))
        return std::string(Prefix) + (Value > 0 ? "INF" : "-INF");
    // Decimals outside 0..MaxPriceDigits are clamped: -1 formats with no decimals and 9 with
    // seven.
    Decimals = std::clamp(Decimals, 0, MaxPriceDigits);
    uint64_t Scaled = 0;
    if (Value != 0 && RoundDecimalFast(Value, Decimals, Scaled)) {
        std::string Out(Prefix);
        WriteScaled(Scaled, Decimals, Value < 0, Grouped, Out);
        return Out;
    }
    const TDecimal D = RoundDecimal(Value, Decimals, false);
    std::string Out(Prefix);
    if (D.Negative)
        Out += '-';
    Out += Grouped ? GroupThousands(D.Int) : D.Int;
    if (!D.Frac.empty())
        Out += "." + D.Frac;
    return Out;
}

// Each entry is read as an integer count, multiplied by Factor and rewritten with at least the
// factor's decimals: "15" at 0.01 becomes "0.15".
void RewriteAsLots(TStringList& List, double Factor)
{
    const int Decimals = LotFactorDecimals(Factor);
    for (std::string& Item : List)
        Item = FormatLotValue(StrToInt(Item) * Factor, Decimals);
}

std::string TwoDigits(int V)
{
    // Only the last two decimal digits are written: 7 gives "07" and 123 gives "23".
    return std::string { static_cast<char>('0' + V / 10 % 10), static_cast<char>('0' + V % 10) };
}

std::string FormatTimeOfDay(TDateTime Value, bool WithSeconds)
{
    const TDateTimeParts P = DecodeDateTime(Value);
    std::string Text = TwoDigits(P.Hour) + ":" + TwoDigits(P.Minute);
    if (WithSeconds)
        Text.append(":").append(TwoDigits(P.Second));
    return Text;
}

std::string FormatDatePattern(std::string_view Pattern, char DateSeparator, TDateTime Value, bool Seconds)
{
    // Zero or an invalid value gives the empty text. A value below 1 has no date part, so only the
    // time is printed.
    if (Value == 0 || !IsValidDateTime(Value))
        return std::string();
    if (Value < 1)
        return FormatTimeOfDay(Value, Seconds);
    const TDateTimeParts P = DecodeDateTime(Value);
    std::string Out;
    for (size_t I = 0; I < Pattern.size();) {
        const std::string_view Rest = Pattern.substr(I);
        // Tokens are matched case-sensitively. "mm" is always the month and minutes are "nn"; a
        // lone "y" or "yy" is copied as it stands.
        if (Rest.starts_with("yyyy")) {
            // Century, then year within the century: 1999 writes "19" and then "99".
            Out += TwoDigits(P.Year / 100) + TwoDigits(P.Year);
            I += 4;
            continue;
        }
        const std::pair<const char*, int> Fields[]
            = { { "mm", P.Month }, { "dd", P.Day }, { "hh", P.Hour }, { "nn", P.Minute }, { "ss", P.Second } };
        bool Matched = false;
        for (const auto& [Token, Number] : Fields)
            if (Rest.starts_with(Token)) {
                Out += TwoDigits(Number);
                I += 2;
                Matched = true;
                break;
            }
        if (Matched)
            continue;
        // Any other character is copied as it is, except that "/" becomes DateSeparator.
        Out += Pattern[I] == '/' ? DateSeparator : Pattern[I];
        ++I;
    }
    return Out;
}

bool ProcessAlive(int Pid)
{
    // Signal 0 sends nothing; it only checks that the process exists and may be signalled.
    if (::kill(Pid, 0) != 0)
        return false;
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    std::getline(Stat, Line);
    // The state letter follows ") " after the command name, which may itself contain ")", hence
    // rfind. A zombie (Z) counts as ended. An unreadable stat file counts as alive.
    const size_t Paren = Line.rfind(')');
    return Paren == std::string::npos || Paren + 2 >= Line.size() || Line[Paren + 2] != 'Z';
}

std::string BaseName(const std::string& Path)
{
    const size_t P = Path.rfind(Sep);
    return P == std::string::npos ? Path : Path.substr(P + 1);
}

} // namespace

std::string GetExeFileName()
{
    return ReadLink("/proc/self/exe");
}

std::string GetAppDir()
{
    // A folder set by SetAppDir wins over the executable's.
    if (!AppDirOverride().empty())
        return AppDirOverride();
    const std::string Exe = GetExeFileName();
    const size_t P = Exe.rfind(Sep);
    // The slice keeps the separator and ExcludeBackslash then removes it. A name without any
    // separator gives the empty text.
    return P == std::string::npos ? std::string() : ExcludeBackslash(Exe.substr(0, P + 1));
}

void SetAppDir(const std::string& Dir)
{
    // An empty Dir clears the override; any other Dir loses one trailing separator.
    AppDirOverride() = Dir.empty() ? Dir : ExcludeBackslash(Dir);
}

std::string ExcludeBackslash(std::string_view Path)
{
    // The separator is never the second byte of a double-byte character, so the last byte tells.
    if (!Path.empty() && Path.back() == Sep && !IsTrailByte(Path, Path.size() - 1))
        Path.remove_suffix(1);
    return std::string(Path);
}

std::string NormalizePath(std::string_view Path)
{
    // A backslash byte can be the second byte of a double-byte character: only whole characters change.
    std::string Slashed(Path);
    // Stepping by CharSizeAt skips the second byte of each double-byte character, so only a
    // backslash that stands alone is replaced.
    for (size_t I = 0; I < Slashed.size(); I += CharSizeAt(Slashed, I))
        if (Slashed[I] == '\\')
            Slashed[I] = Sep;
    std::string Out;
    // One pass only halves each run: "///" becomes "//", and "////" becomes "//".
    for (size_t I = 0; I < Slashed.size(); ++I) {
        Out += Slashed[I];
        if (Slashed[I] == Sep && I + 1 < Slashed.size() && Slashed[I + 1] == Sep)
            ++I;
    }
    return Out;
}

std::string JoinPath(const std::vector<std::string>& Parts)
{
    std::string Joined;
    for (const std::string& Part : Parts)
        Joined += Part + Sep;
    // Two passes collapse runs of up to four separators. A part "a/" followed by "/b" joins to
    // "a///b/", then becomes "a//b/", then "a/b/", and finally "a/b". An empty Parts gives the
    // empty text.
    return ExcludeBackslash(NormalizePath(NormalizePath(Joined)));
}

void TrimAtNul(std::string& S)
{
    // Drops everything from the first NUL on; without a NUL, S is unchanged.
    const size_t P = S.find('\0');
    if (P != std::string::npos)
        S.resize(P);
}

namespace {

// Head := the trimmed text before the first Delimiter, Text := the trimmed text after it; an absent
// delimiter leaves the whole trimmed text as head.
void CutAtFirst(std::string& Text, std::string_view Delimiter, std::string& Head)
{
    const size_t P = AnsiFind(Text, Delimiter);
    if (P == std::string::npos) {
        Head = Trim(Text);
        Text.clear();
        return;
    }
    Head = Trim(std::string_view(Text).substr(0, P));
    Text = Trim(std::string_view(Text).substr(P + Delimiter.size()));
}

} // namespace

void SplitHead(std::string& Text, char Delimiter, std::string& Head)
{
    // The one-character view points at the parameter, which lives for the whole call.
    CutAtFirst(Text, std::string_view(&Delimiter, 1), Head);
}

void SplitHeadStr(std::string& Text, std::string_view Delimiter, std::string& Head)
{
    CutAtFirst(Text, Delimiter, Head);
    // Only the text form moves the rest up into an empty head.
    if (Head.empty()) {
        Head = std::move(Text);
        // A moved-from string is valid but unspecified, so it is cleared explicitly.
        Text.clear();
    }
}

void ExtractBetween(std::string& Text, std::string_view StartTag, std::string_view EndTag, std::string& Value)
{
    // An absent tag cuts nothing: the text stays, the value is then empty.
    const size_t P = AnsiFind(Text, StartTag);
    // Without the start tag, the end tag is searched for in the whole text: "x]y" with "[" and "]"
    // gives Value "x" and Text "y".
    std::string Rest = P == std::string::npos ? Text : Text.substr(P + StartTag.size());
    const size_t E = AnsiFind(Rest, EndTag);
    if (E == std::string::npos) {
        Value.clear();
        Text = Trim(Rest);
        return;
    }
    Value = Trim(std::string_view(Rest).substr(0, E));
    Text = Trim(std::string_view(Rest).substr(E + EndTag.size()));
}

void SplitString(std::string_view Text, std::string_view Delimiter, TStringList& List, bool KeepEmpty)
{
    List.clear();
    // "a,,b," split on "," gives "a","b", or "a","","b" with KeepEmpty; the empty text after the
    // final comma is never added.
    for (size_t P = AnsiFind(Text, Delimiter); P != std::string_view::npos; P = AnsiFind(Text, Delimiter)) {
        if (P > 0 || KeepEmpty)
            List.emplace_back(Text.substr(0, P));
        Text.remove_prefix(P + Delimiter.size());
    }
    if (!Text.empty())
        List.emplace_back(Text);
}

void FillIntStrings(const std::vector<int32_t>& Values, TStringList& List, int32_t Maximum)
{
    List.clear();
    for (int32_t V : Values) {
        // Maximum 0 means no limit. Otherwise the copy stops at the first value above Maximum, and
        // later smaller values are not looked at.
        if (Maximum != 0 && V > Maximum)
            break;
        List.push_back(IntToStr(V));
    }
}

void FillLotStrings(const std::vector<int32_t>& Values, TStringList& List, double Factor, int32_t Maximum)
{
    FillIntStrings(Values, List, Maximum);
    RewriteAsLots(List, Factor);
}

void FillIntStringsFromText(std::string_view Text, std::string_view Delimiter, TStringList& List, int32_t Maximum,
                            bool KeepEmpty)
{
    TStringList Parts;
    SplitString(Text, Delimiter, Parts, KeepEmpty);
    List.clear();
    // With no limit, the parts are taken as split, without being parsed.
    if (Maximum == 0) {
        List = std::move(Parts);
        return;
    }
    for (const std::string& Part : Parts) {
        if (StrToInt(Part) > Maximum)
            break;
        List.push_back(Part);
    }
    // Maximum itself is added in front when no entry has its text: "1,5,10,50" with 20 gives
    // "20","1","5","10".
    if (IndexOfText(List, IntToStr(Maximum)) < 0)
        List.insert(List.begin(), IntToStr(Maximum));
}

void FillLotStringsFromText(std::string_view Text, std::string_view Delimiter, TStringList& List, double Factor,
                            int32_t Maximum, bool KeepEmpty)
{
    FillIntStringsFromText(Text, Delimiter, List, Maximum, KeepEmpty);
    RewriteAsLots(List, Factor);
}

int IndexOfFloatStr(const TStringList& List, double Value)
{
    // Returns the first entry within a tolerance of Value. When nothing matches, a non-empty list
    // gives 0 and an empty one gives -1.
    for (size_t I = 0; I < List.size(); ++I) {
        const double Item = StrToFloat(List[I]);
        // The sums that give Value carry binary noise well above 1e-16 (7 x 0.1 is 0.7000000000000001).
        const double Epsilon = std::max(std::min(std::fabs(Item), std::fabs(Value)) * 1e-9, 1e-9);
        if (std::fabs(Item - Value) <= Epsilon)
            return static_cast<int>(I);
    }
    return List.empty() ? -1 : 0;
}

std::string FormatLotValue(double Value, int MinDecimals)
{
    // Plain and with the factor's decimals, so that every reader takes the text back as the value it was
    // written from (0.15 at a factor of 0.01 is not "0.2").
    const int Decimals = Value < 0.1 ? 2 : (Value <= 9 ? 1 : 0);
    return FormatAmountPlain(std::max(Decimals, MinDecimals), false, "", Value);
}

int LotFactorDecimals(double Factor)
{
    // Returns the fewest decimals at which ties-to-even rounding leaves Factor unchanged within a
    // relative 1e-12: 0.25 gives 2 and 0.125 gives 3. A factor that needs more than 6 gives 7.
    for (int D = 0; D < 7; ++D)
        if (std::fabs(RoundPrice(Factor, D) - Factor) <= 1e-12 * std::max(1.0, std::fabs(Factor)))
            return D;
    return 7;
}

namespace {

// Value rounded to Digits decimals, as the double nearest the rounded decimal. Where the fast rounding is sure
// (no tie, so both tie rules agree) that is the scaled integer over the power of ten: both are exact, so their
// quotient is the nearest double, as reading the decimal text gives it; else the text decides.
double RoundToDouble(double Value, int Digits, bool TiesEven)
{
    if (!std::isfinite(Value))
        return Value;
    // A zero (an account's commission, a bill's interest) is a plain zero, as its text reads, without the text.
    if (Value == 0)
        return 0.0;
    // Negative Digits behave as 0.
    Digits = std::max(Digits, 0);
    uint64_t Scaled = 0;
    // Above 15 digits, the text form decides.
    if (Digits <= 15 && RoundDecimalFast(Value, Digits, Scaled)) {
        const double Rounded = static_cast<double>(Scaled) / Pow10[Digits];
        // The sign goes only on a nonzero result, so -0.004 at two decimals gives 0.0, not -0.0.
        return Value < 0 && Scaled != 0 ? -Rounded : Rounded;
    }
    return DecimalToDouble(RoundDecimal(Value, Digits, TiesEven));
}

} // namespace

double RoundHalfAway(double Value, int Digits)
{
    return RoundToDouble(Value, Digits, false);
}

double RoundPrice(double Value, int Digits)
{
    // Ties go to the even digit: 2.665 at two decimals gives 2.66, where RoundHalfAway gives 2.67.
    return RoundToDouble(Value, Digits, true);
}

TCents TCents::Of(double Amount)
{
    // NaN becomes zero cents.
    if (std::isnan(Amount))
        return TCents();
    uint64_t Scaled = 0;
    if (std::isinf(Amount)) {
        // Infinity saturates; the sign is applied at the end.
        Scaled = INT64_MAX;
    } else if (!RoundDecimalFast(Amount, 2, Scaled)) {
        // Beyond the fast rounding's range, or at a tie: the decimal form's digits, held at the bound.
        const TDecimal D = RoundDecimal(Amount, 2, false);
        Scaled = 0;
        // Builds the integer from the rounded digits and holds it at INT64_MAX once another digit
        // would overflow; the test then keeps it there. For 123.455, a tie, the digits "123" and
        // "46" give 12346.
        for (const char Digit : D.Int + D.Frac)
            Scaled = Scaled > (INT64_MAX - 9) / 10 ? INT64_MAX : Scaled * 10 + static_cast<uint64_t>(Digit - '0');
    }
    const int64_t Count = static_cast<int64_t>(std::min<uint64_t>(Scaled, INT64_MAX));
    // Count is at most INT64_MAX, so its negation cannot overflow.
    return TCents(Amount < 0 ? -Count : Count);
}

TCents TCents::operator+(TCents Other) const
{
    int64_t Sum = 0;
    // Overflow needs both operands to share a sign, so FCount's sign picks the bound.
    if (__builtin_add_overflow(FCount, Other.FCount, &Sum))
        return TCents(FCount > 0 ? INT64_MAX : -INT64_MAX);
    // Without overflow the sum can still be -2^63, as with -(2^63 - 1) plus -1; this pulls it up
    // to keep the range symmetric.
    return TCents(std::max(Sum, -INT64_MAX));
}

TCents TCents::operator-(TCents Other) const
{
    // Both are within +-(2^63 - 1), so the negation is too.
    return *this + TCents(-Other.FCount);
}

std::string FormatAmount(int Decimals, bool BlankForZero, std::string_view Prefix, double Value)
{
    return FormatDecimal(Decimals, BlankForZero, Prefix, Value, true);
}

std::string FormatAmountPlain(int Decimals, bool BlankForZero, std::string_view Prefix, double Value)
{
    return FormatDecimal(Decimals, BlankForZero, Prefix, Value, false);
}

int DecimalsOfUnit(double Unit)
{
    // Compared after scaling by 10000: 1 gives 0 decimals, 0.5 gives 1, 0.01 gives 2, 0.001 gives
    // 3 and anything smaller gives 4.
    const double U = Unit * 10000;
    return U >= 10000 ? 0 : U >= 1000 ? 1 : U >= 100 ? 2 : U >= 10 ? 3 : 4;
}

int32_t NowUnix()
{
    const time_t Now = std::time(nullptr);
    std::tm Local {};
    localtime_r(&Now, &Local);
    // tm_gmtoff is the local offset east of UTC in seconds, daylight saving included. Adding it
    // makes the count read as local clock time. The result is narrowed to 32 bits.
    return static_cast<int32_t>(Now + Local.tm_gmtoff);
}

int GetLocalTimeZone()
{
    tzset();
    // tzset fills timezone with the standard offset in seconds west of UTC, so negating it gives
    // hours east: UTC+8 has -28800, which gives 8, and +5:30 gives 5.
    return static_cast<int>(-timezone / 3600);
}

TDateTime ConvertTimeZone(int FromZone, int ToZone, TDateTime Value)
{
    // TDateTime counts days, so hours become fractions of a day: going from zone 0 to zone 8 adds
    // 8/24.
    return Value + (ToZone - FromZone) / 24.0;
}

std::string FormatDateTimeSep(std::string_view Pattern, char DateSeparator, TDateTime Value)
{
    return FormatDatePattern(Pattern, DateSeparator, Value, true);
}

std::string FormatDateTimeSepShort(std::string_view Pattern, char DateSeparator, TDateTime Value)
{
    return FormatDatePattern(Pattern, DateSeparator, Value, false);
}

std::string FormatUnixTime(int64_t UnixSeconds, std::string_view Pattern, char DateSeparator)
{
    // Always formatted with seconds, through FormatDateTimeSep.
    return FormatDateTimeSep(Pattern, DateSeparator, UnixToDateTime(UnixSeconds));
}

std::string IfThenStr(bool Flag, const std::string& IfTrue, const std::string& IfFalse)
{
    return Flag ? IfTrue : IfFalse;
}

std::string MD5Hex(std::string_view Bytes)
{
    // Hashes the raw bytes; toHex gives lower-case digits.
    const QByteArray Digest = QCryptographicHash::hash(
        QByteArrayView(Bytes.data(), static_cast<qsizetype>(Bytes.size())), QCryptographicHash::Md5);
    return Digest.toHex().toStdString();
}

std::string MD5Hex16(std::string_view Text)
{
    // Trims and upper-cases before hashing, so " abc" and "ABC" give the same 16 digits.
    return MD5Hex(AnsiUpperCase(Trim(Text))).substr(0, 16);
}

std::string GetPasswordHash(std::string_view Password)
{
    // Because of that folding, letter case and surrounding blanks in the password never change the
    // hash.
    return MD5Hex16(Password).substr(0, 16);
}

bool IniReadBool(const std::string& FileName, std::string_view Section, std::string_view Key, bool Default)
{
    // Opens and reads the file on each call.
    return TIniFile(FileName).ReadBool(Section, Key, Default);
}

std::string GetFileVersionStr(const std::string&, int& Major, int& Minor, int& Release, int& Build)
{
    Major = Minor = Release = Build = 0;
    return std::string();
}

std::string GetProcessExeName(int Pid, bool FullPath)
{
    // A pid of zero or below gives the empty text.
    if (Pid <= 0)
        return std::string();
    const std::string Proc = "/proc/" + std::to_string(Pid);
    struct stat St
    {
    };
    // The /proc entry's owner must equal this program's real user id; other users' processes give
    // the empty text.
    if (::stat(Proc.c_str(), &St) != 0 || St.st_uid != ::getuid())
        return std::string();
    std::string Exe = ReadLink(Proc + "/exe");
    // A running program whose file was replaced meanwhile still counts as that program.
    constexpr std::string_view Deleted = " (deleted)";
    if (Exe.ends_with(Deleted))
        Exe.resize(Exe.size() - Deleted.size());
    const size_t P = Exe.rfind(Sep);
    if (Exe.empty() || P == std::string::npos)
        return std::string();
    std::error_code Ec;
    // The program folder is canonicalised so that a relative or symlinked folder compares with the
    // resolved path in the exe link. Whole paths are compared, so executables in subfolders do not
    // match.
    const auto AppDir = std::filesystem::weakly_canonical(GetAppDir(), Ec);
    if (Ec || std::filesystem::path(Exe.substr(0, P)) != AppDir)
        return std::string();
    return FullPath ? Exe : Exe.substr(P + 1);
}

int FindProcessByName(std::string_view ExeName)
{
    std::error_code Ec;
    for (const auto& Entry : std::filesystem::directory_iterator("/proc", Ec)) {
        const std::string Name = Entry.path().filename().string();
        // Only all-digit entries in /proc are processes.
        if (Name.empty() || Name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int Pid = std::stoi(Name);
        // This process is skipped, and the first match in directory order wins.
        if (Pid != ::getpid() && SameText(BaseName(GetProcessExeName(Pid, false)), ExeName))
            return Pid;
    }
    return 0;
}

void TerminateProcessWait(int Pid, int WaitMs)
{
    // Only a process that passes the owner and folder checks is signalled.
    if (GetProcessExeName(Pid, true).empty())
        return;
    ::kill(Pid, SIGTERM);
    // SIGTERM first. If the process has neither ended nor become a zombie within WaitMs, it gets
    // SIGKILL.
    if (!UWaitPump::WaitFor([Pid] { return !ProcessAlive(Pid); }, WaitMs))
        ::kill(Pid, SIGKILL);
}

void KillProcessByName(std::string_view ExeName, int WaitMs)
{
    // Only the first matching process is ended; a result of 0 means none was found.
    if (const int Pid = FindProcessByName(ExeName))
        TerminateProcessWait(Pid, WaitMs);
}

void PackStream(TMemoryStream& Stream)
{
    // An empty stream is left as it is, with no size header.
    if (Stream.Size() == 0)
        return;
    std::string Packed;
    TStreamPacker().Pack(Stream.Bytes(), Packed);
    Stream.Clear();
    Stream.Write(Packed);
}

void UnpackStream(TMemoryStream& Stream)
{
    std::string Plain;
    TStreamPacker().Unpack(Stream.Bytes(), Plain);
    Stream.Clear();
    Stream.Write(Plain);
    // Rewinds so that reading starts at the first unpacked byte.
    Stream.SetPosition(0);
}

bool IsAlnumChar(char C)
{
    // Digits and letters from A to X in either case.
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'X') || (C >= 'a' && C <= 'x');
}

bool IsValidIdCardNo(std::string_view S)
{
    // Exactly 18 characters, each accepted by IsAlnumChar.
    return S.size() == 18 && std::all_of(S.begin(), S.end(), IsAlnumChar);
}

bool IsPhoneChar(char C)
{
    return (C >= '0' && C <= '9') || C == '-';
}

bool IsValidPhone(std::string_view S)
{
    // At least seven characters, each a digit or a hyphen, with no upper limit on length.
    return S.size() >= 7 && std::all_of(S.begin(), S.end(), IsPhoneChar);
}
