#pragma once
// General helpers of both programs: program folder and paths, text splitting, lot lists, number, time and
// zone formatting, the password digest, settings, process handling, the packed-stream form and the
// registration form's input checks. The message-box, web and sound routines live in ui/ToolsUtilsUI.h.

#include "SysUtils.h"
#include "TDateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMemoryStream;

// --- Program folder and paths. Paths use the native separator "/"; "\" is turned into it. ---

// The running program's full file name.
std::string GetExeFileName();
// The program folder without a trailing separator: the executable's folder unless SetAppDir chose one.
std::string GetAppDir();
// Makes Dir the program folder (tests use a temporary one); an empty Dir goes back to the executable's.
void SetAppDir(const std::string& Dir);
// Removes one trailing separator.
std::string ExcludeBackslash(std::string_view Path);
// Every "\" becomes "/", then in one left-to-right pass every "//" becomes "/".
std::string NormalizePath(std::string_view Path);
// Each part followed by a separator, normalised twice, the trailing separator removed.
std::string JoinPath(const std::vector<std::string>& Parts);
void TrimAtNul(std::string& S);

// --- Text splitting. Positions are found at character boundaries only. ---

void SplitHead(std::string& Text, char Delimiter, std::string& Head);
void SplitHeadStr(std::string& Text, std::string_view Delimiter, std::string& Head);
void ExtractBetween(std::string& Text, std::string_view StartTag, std::string_view EndTag, std::string& Value);
// Parts are not trimmed; empty parts only with KeepEmpty; an empty remainder is never added.
void SplitString(std::string_view Text, std::string_view Delimiter, TStringList& List, bool KeepEmpty);

// --- Lot lists. Raise EConvertError on a part that is not a number. ---

void FillIntStrings(const std::vector<int32_t>& Values, TStringList& List, int32_t Maximum);
void FillLotStrings(const std::vector<int32_t>& Values, TStringList& List, double Factor, int32_t Maximum);
void FillIntStringsFromText(std::string_view Text, std::string_view Delimiter, TStringList& List, int32_t Maximum,
                            bool KeepEmpty);
void FillLotStringsFromText(std::string_view Text, std::string_view Delimiter, TStringList& List, double Factor,
                            int32_t Maximum, bool KeepEmpty);
int IndexOfFloatStr(const TStringList& List, double Value);
// The display text of a lot value, without grouping: below 0.1 two decimals, up to 9 one, above none, and at
// least MinDecimals.
std::string FormatLotValue(double Value, int MinDecimals = 0);
// The decimals a lot factor needs (0.1: 1, 0.01: 2, 1: 0), at most 7.
int LotFactorDecimals(double Factor);

// --- Numbers. One rounding for the whole program, on the value's 15-digit decimal form. ---

// Half away from zero (amounts and lots).
double RoundHalfAway(double Value, int Digits);
// Ties to even (prices and pips).
double RoundPrice(double Value, int Digits);
// An amount of money in whole cents, each amount taken to the cent as FormatAmount shows it: sums and differences
// of such amounts are integers, so the figures shown add up with the amounts shown (doubles' sums drift a cent
// near 10^12). Exact below 10^13; NaN is 0, and anything beyond int64 is held at +-(2^63 - 1).
class TCents
{
public:
    TCents() = default;
    static TCents Of(double Amount);
    TCents operator+(TCents Other) const;
    TCents operator-(TCents Other) const;
    TCents& operator+=(TCents Other) { return *this = *this + Other; }
    int64_t Count() const { return FCount; }
    // The double nearest the decimal amount.
    double Amount() const { return static_cast<double>(FCount) / 100; }

private:
    explicit TCents(int64_t Count)
        : FCount(Count)
    {
    }
    int64_t FCount = 0;
};
// The significant decimal digits a double keeps: a typed number of more would not be the number held.
inline constexpr int MaxSignificantDigits = 15;
// The most decimals a price has, one limit for products, price boxes and texts: a text shows at most 7.
inline constexpr int MaxPriceDigits = 7;
// Prefix + value with thousands separators and exactly Decimals (0..MaxPriceDigits) decimals, half away from zero;
// empty for 0 when BlankForZero.
std::string FormatAmount(int Decimals, bool BlankForZero, std::string_view Prefix, double Value);
// The same without grouping.
std::string FormatAmountPlain(int Decimals, bool BlankForZero, std::string_view Prefix, double Value);
int DecimalsOfUnit(double Unit);

// --- Time. ---

// The local clock as seconds since 1970 as if it were UTC.
int32_t NowUnix();
// The local standard-time offset in whole hours (truncated toward zero; daylight saving ignored).
int GetLocalTimeZone();
TDateTime ConvertTimeZone(int FromZone, int ToZone, TDateTime Value);
// yyyy mm dd hh nn ss and "/" (the separator); 0 or NaN empty; below 1 the time alone as hh:nn:ss.
std::string FormatDateTimeSep(std::string_view Pattern, char DateSeparator, TDateTime Value);
// As FormatDateTimeSep, but hh:nn for values below 1.
std::string FormatDateTimeSepShort(std::string_view Pattern, char DateSeparator, TDateTime Value);
std::string FormatUnixTime(int64_t UnixSeconds, std::string_view Pattern, char DateSeparator);
std::string IfThenStr(bool Flag, const std::string& IfTrue, const std::string& IfFalse);

// --- Digest. ---

// 32 lower-case hex digits of the MD5 of the bytes.
std::string MD5Hex(std::string_view Bytes);
// The first 16 hex digits of the MD5 of the text trimmed and upper-cased.
std::string MD5Hex16(std::string_view Text);
std::string GetPasswordHash(std::string_view Password);

// --- Settings and version. ---

bool IniReadBool(const std::string& FileName, std::string_view Section, std::string_view Key, bool Default);
// Linux files carry no version resource: always the empty text with the four numbers 0.
std::string GetFileVersionStr(const std::string& FileName, int& Major, int& Minor, int& Release, int& Build);

// --- Processes: only those of the same user whose executable lies in the program folder. ---

// The executable's full path or base name; empty when the process is not such a process.
std::string GetProcessExeName(int Pid, bool FullPath);
// The first such process (not this one) whose executable's base name equals ExeName ignoring case; 0 when none.
int FindProcessByName(std::string_view ExeName);
// Asks the process to end, waits up to WaitMs (pumping events) and then kills it.
void TerminateProcessWait(int Pid, int WaitMs = 5000);
void KillProcessByName(std::string_view ExeName, int WaitMs = 5000);

// --- Packed stream: [int32 size][zlib stream]. UnpackStream raises EPackError. ---

void PackStream(TMemoryStream& Stream);
void UnpackStream(TMemoryStream& Stream);

// --- Registration form checks. ---

bool IsAlnumChar(char C);
bool IsValidIdCardNo(std::string_view S);
bool IsPhoneChar(char C);
bool IsValidPhone(std::string_view S);
