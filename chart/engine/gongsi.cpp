/*
 * Runs chart formula programs over named per-bar input series and collects what a pane draws.
 * Inputs live in a list that the engine owns, or that it shares with a host engine when it is an
 * overlay. Program lines are prepared once into TRunLine records and then run in order, each
 * filling a variable series, recording a parameter or adding a draw directive. Date and time words
 * become series derived from the "date" and "time" inputs, recomputed at the start of each run.
 * Inputs assigned during a run are shadowed by copies, which DrawVar returns afterwards.
 */
#include "gongsi.h"

#include "FormulaSyntax.h"
#include "FormulaText.h"
#include "UDbcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Expression text is cut to this many bytes by AnsiTruncate before it is parsed.
constexpr std::size_t MaxExpression = 1000;
constexpr std::size_t MaxArgs = 20;
// AppendData rejects any single batch longer than this for a series that already exists, even when
// the total would fit.
constexpr int MaxAppend = 19998;
// AddValue refuses to add or overwrite once a series holds this many bars.
constexpr int MaxAddValue = 19999;

// Output lines whose style names no colour take these in turn, and RunProgram restarts the cycle
// for each run.
constexpr std::array<const char*, 6> ColorTurn
    = { "colorwhite", "coloryellow", "colormagenta", "colorgreen", "colorgray", "colorblue" };

// Searched in this order; a compiled line holds one operator and maybe the sign of its right operand.
constexpr std::array<std::string_view, 12> RunOperators
    = { ">=", "<=", "+", "*", "/", "<", ">", "=", "|", "&", "^", "-" };

struct TColorName
{
    std::string_view Name;
    TColor Colour;
};

// Colours are packed with red in the low byte and blue in the high byte, as COLORRED 0x0000FF and
// COLORBLUE 0xFF0000 show.
constexpr std::array<TColorName, 16> ColorNames = { {
    { "COLORBLACK", 0x000000 },
    { "COLORBLUE", 0xFF0000 },
    { "COLORGREEN", 0x00FF00 },
    { "COLORCYAN", 0xFFFF00 },
    { "COLORRED", 0x0000FF },
    { "COLORMAGENTA", 0xFF00FF },
    { "COLORBROWN", 0x000080 },
    { "COLORLIGHTGRAY", 0xC0C0C0 },
    { "COLORGRAY", 0x808080 },
    { "COLORLIGHTBLUE", 0x800000 },
    { "COLORLIGHTGREEN", 0x008000 },
    { "COLORLIGHTCYAN", 0x808000 },
    { "COLORLIGHTRED", 0x000080 },
    { "COLORLIGHTMAGENTA", 0x800080 },
    { "COLORYELLOW", 0x00FFFF },
    { "COLORWHITE", 0xFFFFFF },
} };

// The result for any colour word that is not recognised.
constexpr TColor White = 0xFFFFFF;

// A name in lower case; names from the interpreter already are, and are then not copied.
class TLowerName
{
public:
    // An upper-case ASCII letter or any byte 0x80 or above sends the name through AnsiLowerCase.
    // Otherwise FView points at the caller's text, which must then outlive this object.
    explicit TLowerName(std::string_view Name)
        : FView(Name)
    {
        const bool lower = std::none_of(Name.begin(), Name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
        });
        if (!lower) {
            FCopy = AnsiLowerCase(Name);
            FView = FCopy;
        }
    }
    // FView may point into FCopy, so a copy would point into the buffer of the object it was
    // copied from.
    TLowerName(const TLowerName&) = delete;
    TLowerName& operator=(const TLowerName&) = delete;
    operator std::string_view() const { return FView; }

private:
    std::string FCopy;
    std::string_view FView;
};

// Resolve tries these short names only after the name as written finds nothing.
std::string_view Alias(std::string_view Name)
{
    if (Name == "h") {
        return "high";
    }
    if (Name == "l") {
        return "low";
    }
    if (Name == "o") {
        return "open";
    }
    if (Name == "c") {
        return "close";
    }
    if (Name == "v") {
        return "vol";
    }
    return Name;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t Y, unsigned M, unsigned D)
{
    Y -= M <= 2;
    const std::int64_t era = (Y >= 0 ? Y : Y - 399) / 400;
    const auto yoe = static_cast<unsigned>(Y - era * 400);
    const unsigned doy = (153 * (M > 2 ? M - 3 : M + 9) + 2) / 5 + D - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The table allows February 29 so that the leap test below can decide it: a February 29 in a year
// divisible by 100 but not by 400 fails.
bool ValidDate(std::int64_t Y, std::int64_t M, std::int64_t D)
{
    static constexpr std::array<int, 12> Days = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (M < 1 || M > 12 || D < 1 || D > Days[std::size_t(M - 1)]) {
        return false;
    }
    const bool leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
    return M != 2 || D <= 28 || leap;
}

// Every stored input value passes through here, so inputs never hold NaN or infinity.
double Finite(double Value)
{
    return std::isfinite(Value) ? Value : 0.0;
}

// The integer that "&" and "|" combine bit by bit: truncated, and 0 for a value that is not finite.
std::int64_t BitValue(double Value)
{
    return std::isfinite(Value) ? SafeTrunc(Value) : 0;
}

} // namespace

// --- TResult ---

TGS::TResult::TResult(TGS& Engine, const std::string& Name, int Count, std::initializer_list<const Tbian*> Reads,
                      bool EveryBarWritten)
    : FTarget(Engine.NewVar(Name, Count))
    , FOut(FTarget->Values.data())
    , FBars(Engine.Bars())
{
    // When the target is also an operand, for example in "a:=a+1", results go to the engine's
    // scratch buffer, so the operand is read unchanged while bars are written. They are copied
    // back only in the destructor.
    if (std::find(Reads.begin(), Reads.end(), FTarget) != Reads.end()) {
        Engine.FScratch.resize(Tbian::Capacity);
        FOut = Engine.FScratch.data();
    }
    // With an unknown operator BinaryOp writes no bar, so the bars are zeroed first. When every
    // bar will be written, the fill is skipped.
    if (!EveryBarWritten) {
        std::fill_n(FOut, FBars, 0.0);
    }
}

TGS::TResult::~TResult()
{
    if (FOut != FTarget->Values.data()) {
        std::copy_n(FOut, FBars, FTarget->Values.data());
    }
}

// Computes R[i] = A*X[i] + B*R[i-1] from From onward. FOut[From-1] must already hold the previous
// result, so From must be at least 1.
void TGS::TResult::Recur(const double* X, double A, double B, int From)
{
    // Four bars a step: R[i+k] is reached from R[i-1] through B^(k+1), so the chain of dependent operations is a
    // quarter as long; a step whose values are not all finite is done again bar by bar, storing them as 0.
    const double b2 = B * B;
    const double b3 = b2 * B;
    const double b4 = b2 * b2;
    int i = From;
    // Carried in a register: read back from memory, the last value would lengthen the chain by a load.
    double prev = FOut[i - 1];
    // Example with A=1, B=0.5, prev=2 and every X equal to 1: t0=1, r0=1+0.5*2=2, t1=1+0.5=1.5,
    // r1=1.5+0.25*2=2. This matches the bar-by-bar recurrence, which gives 2 and 2.
    for (; i + 4 <= FBars; i += 4) {
        const double t0 = A * X[i];
        const double t1 = A * X[i + 1] + B * t0;
        const double t2 = A * X[i + 2] + B * t1;
        const double t3 = A * X[i + 3] + B * t2;
        const double r0 = t0 + B * prev;
        const double r1 = t1 + b2 * prev;
        const double r2 = t2 + b3 * prev;
        const double r3 = t3 + b4 * prev;
        // A single non-finite r makes the sum non-finite. Since prev is unchanged, the loop below
        // restarts at the first bar of the group.
        if (!std::isfinite(r0 + r1 + r2 + r3)) {
            break;
        }
        FOut[i] = r0;
        FOut[i + 1] = r1;
        FOut[i + 2] = r2;
        FOut[i + 3] = r3;
        prev = r3;
    }
    // This also handles the zero to three bars left over after the groups of four.
    for (; i < FBars; ++i) {
        Set(i, A * X[i] + B * FOut[i - 1]);
    }
}

// --- construction ---

TGS::TGS(TGS* SharedWith)
{
    Functions.OnMessage = [this](const std::string& Text) { QueueMessage(Text); };
    // An overlay shares the host's input list and data blocks. FHost marks it so that ClearAll
    // leaves the shared inputs alone.
    if (SharedWith) {
        FInputs = SharedWith->FInputs;
        DynaInfoData = SharedWith->DynaInfoData;
        FinanceData = SharedWith->FinanceData;
        IndexData = SharedWith->IndexData;
        FHost = SharedWith;
    } else {
        FOwnInputs = std::make_unique<TbianList>();
        FInputs = FOwnInputs.get();
    }
    RegisterFunctions();
}

TGS::~TGS() = default;

void TGS::SetAxes(bool Top, bool Bottom, bool Left, bool Right)
{
    ShowTop = Top;
    ShowBottom = Bottom;
    ShowLeft = Left;
    ShowRight = Right;
}

// --- series ---

int TGS::GetDataCount() const
{
    // The first input series sets the bar count for the whole engine. With no inputs the count is
    // 0, and RunProgram then refuses to run.
    return FInputs->Count() > 0 ? FInputs->Item(0)->Count : 0;
}

int TGS::Bars() const
{
    return std::clamp(GetDataCount(), 0, Tbian::Capacity);
}

Tbian* TGS::AppendData(std::string_view Name, const double* Values, int Count)
{
    const std::string name = AnsiLowerCase(Name);
    // A null Values pointer or a negative Count appends nothing.
    Count = Values ? std::max(Count, 0) : 0;
    Tbian* series = FInputs->Find(name);
    const int held = series ? series->Count : 0;
    // Example: a series holding 19990 bars and a batch of 20 gives 20010, more than Capacity, so
    // ErrorText is set and nothing is written. For a name not yet held, nullptr is returned.
    if ((series && Count > MaxAppend) || held + Count > Tbian::Capacity) {
        ErrorText = FormulaText(TFormulaText::Overflow);
        return series;
    }
    if (!series) {
        series = FInputs->Add(std::make_unique<Tbian>(name, 0));
    }
    for (int i = 0; i < Count; ++i) {
        series->Values[std::size_t(held + i)] = Finite(Values[i]);
    }
    series->Count = held + Count;
    return series;
}

Tbian* TGS::AddValue(std::string_view Name, bool Append, double Value)
{
    const std::string name = AnsiLowerCase(Name);
    Tbian* series = FInputs->Find(name);
    if (!series) {
        series = FInputs->Add(std::make_unique<Tbian>(name, 0));
    }
    if (series->Count >= MaxAddValue) {
        ErrorText = FormulaText(TFormulaText::Overflow);
        return series;
    }
    // With Append false the last bar is overwritten in place. On an empty series the value is
    // appended instead.
    if (!Append && series->Count > 0) {
        series->Values[std::size_t(series->Count - 1)] = Finite(Value);
    } else {
        series->Values[std::size_t(series->Count++)] = Finite(Value);
    }
    return series;
}

// Inputs are searched before variables, so a variable named like an input is never found here. An
// input shadowed in the current run returns its copy.
Tbian* TGS::FindVar(std::string_view Name) const
{
    const TLowerName name(Name);
    if (Tbian* series = FInputs->Find(name)) {
        const auto shadow = std::find_if(FShadows.begin(), FShadows.end(),
                                         [series](const auto& s) { return s.first == series; });
        return shadow == FShadows.end() ? series : shadow->second;
    }
    return Vars.Find(name);
}

Tbian* TGS::GetVar(std::string_view Name)
{
    return Resolve(Name, true);
}

// The order is the name, then its alias ("c" to "close"), then close standing in for a missing
// high, low or open, then a derived date or time series. For example, "h" with no high input gives
// the close series.
Tbian* TGS::Resolve(std::string_view Name, bool DeriveMissing)
{
    const TLowerName lower(Name);
    const std::string_view name = lower;
    if (Tbian* series = FindVar(name)) {
        return series;
    }
    const std::string_view alias = Alias(name);
    if (alias != name) {
        if (Tbian* series = FindVar(alias)) {
            return series;
        }
    }
    if (alias == "high" || alias == "low" || alias == "open") {
        if (Tbian* close = FindVar("close")) {
            return close;
        }
    }
    return DeriveMissing ? Derive(name) : nullptr;
}

Tbian* TGS::NewVar(std::string_view Name, int Count)
{
    // Derivation is off here, so assigning to a word like "year" makes a plain variable instead of
    // computing one.
    Tbian* series = Resolve(Name, false);
    // Only while a run is under way does an assigned input get a shadow. Outside a run the input
    // series itself is resized.
    if (series && FRunning && FInputs->Find(series->Name) == series) {
        // An input assigned in a run: later lines of the run read a computed copy under a name of its own.
        const std::string shadowName = "@" + series->Name;
        Tbian* shadow = Vars.Find(shadowName);
        if (!shadow) {
            shadow = Vars.Add(std::make_unique<Tbian>(shadowName, Count));
        }
        // The shadow named "@close" for close is kept in Vars and reused by later runs.
        FShadows.emplace_back(series, shadow);
        series = shadow;
    }
    if (series) {
        series->SetCount(Count);
        // Once assigned, a series that was derived is no longer recomputed from date or time.
        std::erase_if(FDerived, [series](const TDerivedSeries& d) { return d.Series == series; });
        return series;
    }
    // New variables are stored under the lower-case name, which is what Find matches.
    return Vars.Add(std::make_unique<Tbian>(AnsiLowerCase(Name), Count));
}

Tbian* TGS::Derive(std::string_view LowerName)
{
    static constexpr std::array<std::pair<std::string_view, TDerived>, 8> Names = { {
        { "datetoday", TDerived::DateToDay },
        { "year", TDerived::Year },
        { "month", TDerived::Month },
        { "day", TDerived::Day },
        { "week", TDerived::Week },
        { "hour", TDerived::Hour },
        { "minute", TDerived::Minute },
        { "fromopen", TDerived::FromOpen },
    } };
    const auto it = std::find_if(Names.begin(), Names.end(), [&](const auto& n) { return n.first == LowerName; });
    if (it == Names.end()) {
        return nullptr;
    }
    // Kinds from Hour onward read the "time" input and the others read "date". This relies on the
    // order of TDerived.
    const bool fromTime = it->second >= TDerived::Hour;
    const Tbian* source = FInputs->Find(fromTime ? "time" : "date");
    if (!source) {
        return nullptr;
    }
    Tbian* series = Vars.Add(std::make_unique<Tbian>(std::string(LowerName), source->Count));
    // The series is registered so that RefreshDerived recomputes it from the current inputs before
    // each run.
    FDerived.push_back({ series, it->second });
    ComputeDerived(FDerived.back());
    return series;
}

void TGS::ComputeDerived(const TDerivedSeries& Item)
{
    const bool fromTime = Item.Kind >= TDerived::Hour;
    const Tbian* source = FInputs->Find(fromTime ? "time" : "date");
    if (!source) {
        return;
    }
    // DateToDay counts days from this epoch, so the day after it gives 1.
    static const std::int64_t Epoch = DaysFromCivil(1990, 12, 19);
    Tbian& out = *Item.Series;
    out.SetCount(source->Count);
    for (int i = 0; i < out.Count; ++i) {
        const std::int64_t v = SafeTrunc(source->Values[std::size_t(i)]);
        double value = 0;
        if (fromTime) {
            // Time is read as hhmm. For example, 1435 gives Hour 14, Minute 35, and FromOpen
            // 14*60+35-570 = 305.
            const std::int64_t hour = v / 100;
            const std::int64_t minute = v % 100;
            value = double(Item.Kind == TDerived::Hour         ? hour
                               : Item.Kind == TDerived::Minute ? minute
                                                               : hour * 60 + minute - 570);
        } else {
            // Date is read as yyyymmdd. Year, Month and Day are taken even from an invalid date,
            // while DateToDay and Week give 0 for it.
            const std::int64_t y = v / 10000;
            const std::int64_t m = v % 10000 / 100;
            const std::int64_t d = v % 100;
            const bool valid = ValidDate(y, m, d);
            const std::int64_t days = valid ? DaysFromCivil(y, unsigned(m), unsigned(d)) : 0;
            switch (Item.Kind) {
            case TDerived::DateToDay:
                value = valid ? double(days - Epoch) : 0;
                break;
            case TDerived::Year:
                value = double(y);
                break;
            case TDerived::Month:
                value = double(m);
                break;
            case TDerived::Day:
                value = double(d);
                break;
            default: // day of the week, 1 = Sunday; 1970-01-01 was a Thursday
                value = valid ? double(((days + 4) % 7 + 7) % 7 + 1) : 0;
                break;
            }
        }
        out.Values[std::size_t(i)] = value;
    }
}

void TGS::RefreshDerived()
{
    for (const auto& item : FDerived) {
        ComputeDerived(item);
    }
}

// --- constants, parameters, colours ---

std::optional<std::string> TGS::ParamValue(std::string_view Name) const
{
    // Parameters are stored as "name=value", and the first line whose key matches without regard
    // to case wins. Lines without "=" are skipped.
    for (const auto& line : Params) {
        const auto eq = line.find('=');
        const std::string_view key = std::string_view(line).substr(0, eq == std::string::npos ? 0 : eq);
        if (eq != std::string::npos && (key == Name || SameText(key, Name))) {
            return line.substr(eq + 1);
        }
    }
    return std::nullopt;
}

bool TGS::TryConst(std::string_view Name, double& Value)
{
    return Constant(Name, Value, false);
}

// The lookup order is financial words, index words, the oldest bar of a series, a stored
// parameter, and then the name read as a decimal number.
bool TGS::Constant(std::string_view Name, double& Value, bool NoSeries)
{
    Value = 0;
    const TLowerName lower(Name);
    const std::string_view name = lower;
    auto entry = [](std::span<const float> Table, std::size_t Index, double& Out) {
        if (Index >= Table.size()) {
            return false;
        }
        Out = Finite(Table[Index]);
        return true;
    };
    if (!FinanceData.empty()) {
        if (name == "capital" && entry(FinanceData, 7, Value)) {
            Value /= 100;
            return true;
        }
        if (name == "totalcapital" && entry(FinanceData, 1, Value)) {
            Value /= 100;
            return true;
        }
    }
    if (!IndexData.empty()) {
        if (name == "advance" || name == "decline") {
            // A series of that name takes the word: it is then no constant.
            return (NoSeries || !GetVar(name)) && entry(IndexData, name == "advance" ? 1 : 2, Value);
        }
        static constexpr std::array<std::string_view, 8> IndexWords
            = { "indexa", "indexadv", "indexdec", "indexc", "indexh", "indexl", "indexo", "indexv" };
        const auto it = std::find(IndexWords.begin(), IndexWords.end(), name);
        // The word's position in IndexWords is its index into IndexData. A zero entry counts as
        // absent, and the lookup continues below.
        if (it != IndexWords.end() && entry(IndexData, std::size_t(it - IndexWords.begin()), Value) && Value != 0) {
            return true;
        }
        Value = 0;
    }
    if (const Tbian* series = NoSeries ? nullptr : GetVar(name)) {
        // A series used as a constant gives its oldest bar, index 0.
        Value = series->Values[0];
        return true;
    }
    const auto stored = ParamValue(name);
    // A parameter "n=14" makes "n" give 14, and a literal such as "2.5" parses as itself.
    return ParseDecimal(stored ? *stored : name, Value);
}

TColor TGS::ColorFromName(std::string_view Word) const
{
    std::string upper = AnsiUpperCase(Word);
    // A word without "COLOR" is taken as a parameter name, and its stored value is then matched as
    // a colour word exactly as stored.
    if (upper.find("COLOR") == std::string::npos) {
        upper = ParamValue(Word).value_or(std::string());
        if (upper.empty()) {
            return White;
        }
    }
    for (const auto& named : ColorNames) {
        if (upper == named.Name) {
            return named.Colour;
        }
    }
    // "COLOR" followed by six hex digits is read as a packed colour, so COLOR0000FF equals
    // COLORRED.
    if (upper.size() == 11 && upper.starts_with("COLOR")) {
        TColor colour = 0;
        for (const char c : std::string_view(upper).substr(5)) {
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                                                   : -1;
            if (digit < 0) {
                return White;
            }
            colour = colour * 16 + TColor(digit);
        }
        return colour;
    }
    return White;
}

std::string TGS::GetField(std::string_view Text, std::string_view Delimiter, int Index)
{
    // Index counts from 1. A zero or negative index gives an empty string, as does an index past
    // the last field.
    if (Index < 1) {
        return {};
    }
    auto fields = SplitFields(Text, Delimiter, std::size_t(Index));
    return std::size_t(Index) <= fields.size() ? std::move(fields[std::size_t(Index) - 1]) : std::string();
}

// --- interpreter ---

bool TGS::ResolveOperand(const std::string& Text, TOperand& Operand)
{
    // A series is tried first, through aliases and derived names. A constant is looked up only
    // afterwards, with NoSeries set because the series lookup has already failed.
    Operand.Source = GetVar(Text);
    if (Operand.Source) {
        Operand.Series = Operand.Source->Values.data();
        return true;
    }
    Operand.Series = nullptr;
    return Constant(Text, Operand.Constant, true);
}

// Returns false only when an operand cannot be resolved. An unknown operator still succeeds,
// leaving a zeroed result sized to the first input's bar count.
bool TGS::BinaryOp(const std::string& ResultName, const std::string& A, const std::string& B, const std::string& Op)
{
    TOperand a;
    TOperand b;
    if (!ResolveOperand(A, a) || !ResolveOperand(B, b)) {
        return false;
    }
    const bool known = std::find(RunOperators.begin(), RunOperators.end(), Op) != RunOperators.end();
    TResult r(*this, ResultName, GetDataCount(), { a.Source, b.Source }, known);
    auto apply = [&](auto F) { r.Map(a, b, F); };
    const char c0 = Op.empty() ? '\0' : Op[0];
    const bool orEqual = Op.size() == 2 && Op[1] == '=';
    switch (c0) {
    case '|':
        apply([](double x, double y) { return double(BitValue(x) | BitValue(y)); });
        break;
    case '&':
        // Both sides are truncated first, so 6.9 & 3 gives 6 & 3 = 2.
        apply([](double x, double y) { return double(BitValue(x) & BitValue(y)); });
        break;
    case '>':
        orEqual ? apply([](double x, double y) { return double(x >= y); })
                : apply([](double x, double y) { return double(x > y); });
        break;
    case '<':
        orEqual ? apply([](double x, double y) { return double(x <= y); })
                : apply([](double x, double y) { return double(x < y); });
        break;
    case '=':
        apply([](double x, double y) { return double(x == y); });
        break;
    case '+':
        apply([](double x, double y) { return x + y; });
        break;
    case '-':
        apply([](double x, double y) { return x - y; });
        break;
    case '*':
        apply([](double x, double y) { return x * y; });
        break;
    case '/':
        apply([](double x, double y) { return y == 0 ? 0.0 : x / y; });
        break;
    case '^':
        apply([](double x, double y) { return std::pow(x, y); });
        break;
    default:
        break;
    }
    return true;
}

void TGS::AddSyline(const std::string& Name, std::string Style)
{
    // With an empty style, the first output line "ma" gives "syline=ma::colorwhite,".
    if (Style.find("color") == std::string::npos) {
        Style = std::string(ColorTurn[std::size_t(FColorTurn)]) + "," + Style;
        FColorTurn = (FColorTurn + 1) % int(ColorTurn.size());
    }
    DrawList.push_back("syline=" + Name + "::" + Style);
}

void TGS::AddParam(const std::string& Name, const std::string& Value)
{
    Params.push_back(Name + "=" + Value);
}

int TGS::Execute()
{
    // Overlays run after the host with the host's StkName. Only the host's result is returned.
    const int result = RunProgram();
    for (const auto& overlay : FOverlays) {
        overlay->StkName = StkName;
        overlay->Execute();
        // The pane's title names the last overlay, as one program of them all would.
        if (!overlay->TECHNAME.empty()) {
            TECHNAME = overlay->TECHNAME;
        }
        if (!overlay->TECHTITLE.empty()) {
            TECHTITLE = overlay->TECHTITLE;
        }
    }
    return result;
}

int TGS::RunProgram()
{
    // -1 means there was nothing to run: no program lines, or no bars.
    if (Program.empty() || GetDataCount() == 0) {
        return -1;
    }
    DrawList.clear();
    Params.clear();
    for (auto& slot : InputSlots) {
        slot.Name.clear();
    }
    FColorTurn = 0;
    // Derived series are recomputed before the run so that they follow the current date and time
    // inputs.
    RefreshDerived();
    FShadows.clear();
    FDrawShadows.clear();
    FRunning = true;
    const int result = RunLines();
    FRunning = false;
    // What the run computed for an input stays what the pane draws under that name.
    FDrawShadows = std::move(FShadows);
    FShadows.clear();
    return result;
}

Tbian* TGS::DrawVar(std::string_view Name)
{
    Tbian* series = GetVar(Name);
    const auto shadow
        = std::find_if(FDrawShadows.begin(), FDrawShadows.end(), [series](const auto& s) { return s.first == series; });
    return shadow == FDrawShadows.end() ? series : shadow->second;
}

TGS::TRunLine TGS::PrepareLine(const std::string& Line) const
{
    TRunLine out;
    // The whole line is lower-cased, so names, functions and styles all compare in lower case.
    // Lines starting with "*", "#" or "{" are skipped.
    const std::string lower = AnsiLowerCase(Line);
    const std::string_view text = TrimText(lower);
    if (text.empty() || text[0] == '*' || text[0] == '#' || text[0] == '{') {
        return out;
    }
    const THead head = FindHead(text);
    out.Name = head.Found() ? text.substr(0, head.Pos) : std::string_view();
    out.Output = head.Output(text);
    std::string e(AnsiTruncate(head.Found() ? text.substr(head.Pos + head.Len) : text, MaxExpression));
    if (const auto sp = StylePos(e); sp != std::string::npos) {
        out.Style = e.substr(sp + 1);
        e.resize(sp);
    }
    // These heads keep the rest of the line as plain text rather than an expression.
    if (out.Name == "techtitle" || out.Name == "drawk" || out.Name == "techname") {
        out.Kind = out.Name == "techtitle" ? TRunKind::TechTitle
            : out.Name == "drawk"          ? TRunKind::DrawK
                                           : TRunKind::TechName;
        out.A = std::move(e);
        return out;
    }
    const auto open = e.find('(');
    const auto close = e.find(')');
    // An opening parenthesis before any closing one makes a call. Arguments run up to the first
    // ")" and are split by commas, so "ma(close,5)" gives function "ma" with arguments "close" and
    // "5".
    if (open != std::string::npos && (close == std::string::npos || open < close)) {
        out.Kind = TRunKind::Call;
        out.Func = e.substr(0, open);
        const auto inner
            = std::string_view(e).substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        auto fields = SplitFields(inner, ",", MaxArgs);
        std::move(fields.begin(), fields.end(), out.Args.begin());
        return out;
    }
    const auto op = std::find_if(RunOperators.begin(), RunOperators.end(),
                                 [&](std::string_view o) { return e.find(o) != std::string::npos; });
    if (op != RunOperators.end()) {
        out.Kind = TRunKind::Operator;
        // The line splits at the first place the chosen operator occurs, so the sign of the right
        // operand stays with that operand.
        const auto at = e.find(*op);
        out.A = e.substr(0, at);
        out.B = e.substr(at + op->size());
        out.Func = *op;
        return out;
    }
    out.Kind = TRunKind::Value;
    out.A = std::move(e);
    return out;
}

// Returns the index of the line that stopped the run, or the line count when every line ran.
int TGS::RunLines()
{
    // Each line is read once per program; a run only looks up its names and computes.
    if (FRunProgram != Program) {
        FRunLines.clear();
        for (const auto& line : Program) {
            FRunLines.push_back(PrepareLine(line));
        }
        FRunProgram = Program;
    }
    for (std::size_t line = 0; line < FRunLines.size(); ++line) {
        const int i = int(line);
        TRunLine& run = FRunLines[line];
        switch (run.Kind) {
        case TRunKind::Skip:
            continue;
        case TRunKind::TechTitle:
            TECHTITLE = run.A;
            continue;
        case TRunKind::DrawK:
            DRAWK = run.A == "true" ? 1 : 0;
            continue;
        case TRunKind::TechName:
            TECHNAME = run.A;
            continue;
        default:
            break;
        }
        if (run.Output) {
            AddSyline(run.Name, run.Style);
        }
        if (run.Kind != TRunKind::Value && run.Name.empty()) {
            // A line without head is named after its place, so that later runs use the same name.
            run.Name = "@tt_" + std::to_string(i);
            // Program and FRunProgram are changed together, so the rewrite does not look like a
            // new program and does not force the lines to be prepared again.
            Program[line] = "@TT_" + std::to_string(i) + ":=" + Program[line];
            FRunProgram[line] = Program[line];
        }
        if (run.Kind == TRunKind::Call) {
            if (!run.Handler) {
                // The handler is looked up once per prepared line and reused by later runs.
                run.Handler = Functions.FindFunc(run.Func);
            }
            const TFuncHandler* handler = run.Handler;
            // A missing handler, an empty one, or one that returns false stops the run at this
            // line.
            if (!handler || !*handler || !(*handler)(run.Name, run.Func, run.Args)) {
                return i;
            }
            continue;
        }
        if (run.Kind == TRunKind::Operator) {
            if (!BinaryOp(run.Name, run.A, run.B, run.Func)) {
                // The message gives the formula file, the one-based line number and the line's
                // text.
                QueueMessage(FormulaFile + "\r\n" + FormulaText(TFormulaText::LineNo) + std::to_string(i + 1)
                                 + FormulaText(TFormulaText::RunError) + Program[line],
                             true);
                return i;
            }
            continue;
        }
        double constant = 0;
        // A named value line copies a series into its target. A named constant is instead recorded
        // as a parameter, so "n:=14" adds "n=14" for Constant to find later.
        if (!run.Name.empty()) {
            if (const Tbian* series = GetVar(run.A)) {
                const int count = series->Count;
                Tbian* target = NewVar(run.Name, count);
                if (target != series) {
                    target->SetData(series->Values.data(), count);
                }
            } else if (TryConst(run.A, constant)) {
                AddParam(run.Name, run.A);
            }
        } else if (GetVar(run.A) || TryConst(run.A, constant)) {
            AddSyline(run.A, run.Style);
        }
    }
    return int(FRunLines.size());
}

// --- lifecycle ---

bool TGS::CompileOverlays(const std::vector<std::string>& Texts)
{
    // Earlier variables and overlays are dropped before compiling.
    ClearVars();
    bool ok = true;
    for (const std::string& text : Texts) {
        auto overlay = std::make_unique<TGS>(this);
        overlay->StkName = StkName;
        // ok comes last, so every text is compiled even after one has failed.
        ok = overlay->CompileText(text) && ok;
        // One that does not compile still has its message to give.
        FOverlays.push_back(std::move(overlay));
    }
    // All compiled overlays, and the host program, run once here.
    Execute();
    return ok;
}

void TGS::ClearVars()
{
    // The input series and the drawn objects are kept. Only the program, its variables and its
    // overlays go.
    FOverlays.clear();
    DrawList.clear();
    FDrawShadows.clear();
    Vars.Clear();
    FDerived.clear();
    Params.clear();
    Source.clear();
    Program.clear();
    FormulaFile.clear();
    TECHNAME.clear();
    TECHTITLE.clear();
    StkName.clear();
    StkLabel.clear();
    Week.clear();
    DRAWK = -1;
    FQueuedMessages.clear();
}

void TGS::ClearAll()
{
    // Only an engine that owns its inputs clears them. The program text and the overlays
    // themselves stay, while each overlay's state is cleared through its own ClearAll.
    if (!FHost) {
        FInputs->Clear();
    }
    for (const auto& overlay : FOverlays) {
        overlay->ClearAll();
    }
    FDrawShadows.clear();
    Vars.Clear();
    FDerived.clear();
    DrawList.clear();
    DRAWK = -1;
    TECHNAME.clear();
    TECHTITLE.clear();
    StkName.clear();
    StkLabel.clear();
    Week.clear();
}

void TGS::ClearDrawings()
{
    HotDrawing = nullptr;
    Drawings.clear();
}

bool TGS::SetAdjustMode(TQuanStyle Mode)
{
    QuanStyle = Mode;
    return false;
}

// ShowError queues its text as a message, while Fail stores it in ErrorText. Both return false.
bool TGS::ShowError(const std::string& Text)
{
    QueueMessage(Text);
    return false;
}

bool TGS::Fail(std::string Text)
{
    ErrorText = std::move(Text);
    return false;
}
