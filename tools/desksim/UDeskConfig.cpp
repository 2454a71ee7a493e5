/*
 * Fills a TDeskConfig from an ini file and from "--name=value" switches. Both are driven by one
 * table that pairs each ini key with its switch name and a setter for one numeric field.
 * LoadFromFile applies every table key found in the file, then replaces the product list from
 * [Products] when that section has entries, then applies the per-symbol [ProductInfo] settings to
 * those products. ApplyArguments overwrites fields by switch name, and Usage lists the same names.
 * Both stop at the first bad value, and fields set before it stay changed.
 */
#include "UDeskConfig.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cmath>
#include <functional>
#include <type_traits>

namespace {

using TSetter = std::function<bool(TDeskConfig&, const QString&)>;

// A setter of one non-negative number; Get gives the field.
template <class TGet> TSetter NumberSetter(TGet Get)
{
    // Parses the text as a 64-bit integer, refuses a negative one, then casts it to the field's
    // own type. A bool field such as Packed therefore becomes true for any non-zero number, and
    // "0" makes it false.
    return [Get](TDeskConfig& C, const QString& V) {
        bool Ok = false;
        const long long N = V.toLongLong(&Ok);
        if (!Ok || N < 0)
            return false;
        auto& Field = Get(C);
        // decltype of the reference Field is a reference type, so remove_reference_t yields the
        // field's plain type as the cast target.
        Field = static_cast<std::remove_reference_t<decltype(Field)>>(N);
        return true;
    };
}

// The lambda returns a reference to the member Expr names, so each table row writes straight into
// that field. Expr may be a nested member such as Faults.ChunkSize.
#define DESK_FIELD(Expr) NumberSetter([](TDeskConfig & C) -> auto& { return C.Expr; })

// One table for the ini keys ("Section/Key") and the switches ("--name").
struct TOption
{
    const char* IniKey;
    const char* Switch;
    TSetter Set;
};

// A function-local static, built on the first call and shared by the ini reader, the switch parser
// and Usage. A row added here is accepted in all three.
const std::vector<TOption>& Options()
{
    static const std::vector<TOption> Table = {
        { "Desk/TradePort", "trade-port", DESK_FIELD(TradePort) },
        { "Desk/QuotePort", "quote-port", DESK_FIELD(QuotePort) },
        { "Desk/ChartPort", "chart-port", DESK_FIELD(ChartPort) },
        { "Desk/ControlPort", "control-port", DESK_FIELD(ControlPort) },
        { "Desk/ControlStdin", "control-stdin", DESK_FIELD(ControlStdin) },
        { "Desk/NewsPort", "news-port", DESK_FIELD(NewsPort) },
        { "Desk/Packed", "packed", DESK_FIELD(Packed) },
        { "Desk/QuoteRate", "quote-rate", DESK_FIELD(QuoteRate) },
        { "Desk/TicksPerFrame", "ticks-per-frame", DESK_FIELD(TicksPerFrame) },
        { "Desk/Seed", "seed", DESK_FIELD(Seed) },
        { "Desk/HistoryBars", "history-bars", DESK_FIELD(HistoryBars) },
        { "Faults/ReplyDelayMs", "reply-delay", DESK_FIELD(Faults.ReplyDelayMs) },
        { "Faults/DropAfterMs", "drop-after", DESK_FIELD(Faults.DropAfterMs) },
        { "Faults/ChunkSize", "chunk-size", DESK_FIELD(Faults.ChunkSize) },
        { "Faults/ChunkDelayMs", "chunk-delay", DESK_FIELD(Faults.ChunkDelayMs) },
        { "Faults/BadFrameEvery", "bad-frame-every", DESK_FIELD(Faults.BadFrameEvery) },
        { "Faults/ChartDelayMs", "chart-delay", DESK_FIELD(Faults.ChartDelayMs) },
        { "Faults/ChartNoAnswer", "chart-no-answer", DESK_FIELD(Faults.ChartNoAnswer) },
        { "Faults/ChartWrongEcho", "chart-wrong-echo", DESK_FIELD(Faults.ChartWrongEcho) },
        { "Faults/ChartJunkBars", "chart-junk-bars", DESK_FIELD(Faults.ChartJunkBars) },
        { "Faults/ChartUnsorted", "chart-unsorted", DESK_FIELD(Faults.ChartUnsorted) },
        { "Faults/ChartTrailingBytes", "chart-trailing-bytes", DESK_FIELD(Faults.ChartTrailingBytes) },
    };
    return Table;
}

// "digits,start price[,spread points]"
bool ParseProduct(const QString& Symbol, const QStringList& Parts, TDeskProduct& Product)
{
    // The symbol is the ini key and may be at most seven characters. QSettings gives a
    // comma-separated value as a list. For example "5,1.085,3" sets Digits 5, StartPrice 1.085 and
    // SpreadPoints 3, while "5,1.085" keeps the default spread of 2.
    if (Symbol.isEmpty() || Symbol.size() > 7 || Parts.size() < 2 || Parts.size() > 3)
        return false;
    // OkSpread starts true, so an absent third part passes the final test.
    bool OkDigits = false, OkPrice = false, OkSpread = true;
    Product.Symbol = Symbol.toStdString();
    Product.Digits = Parts[0].trimmed().toInt(&OkDigits);
    Product.StartPrice = Parts[1].trimmed().toDouble(&OkPrice);
    if (Parts.size() == 3)
        Product.SpreadPoints = Parts[2].trimmed().toInt(&OkSpread);
    return OkDigits && OkPrice && OkSpread && Product.Digits >= 0 && Product.Digits <= 8 && Product.StartPrice > 0
        && std::isfinite(Product.StartPrice);
}

// Trims the text and accepts it only within Min..Max inclusive; on failure Value is left as it
// was.
bool ToInt(const QString& Text, int Min, int Max, int& Value)
{
    bool Ok = false;
    const int N = Text.trimmed().toInt(&Ok);
    if (!Ok || N < Min || N > Max)
        return false;
    Value = N;
    return true;
}

bool ToDouble(const QString& Text, double Min, double& Value)
{
    bool Ok = false;
    const double N = Text.trimmed().toDouble(&Ok);
    if (!Ok || !std::isfinite(N) || N < Min)
        return false;
    Value = N;
    return true;
}

} // namespace

// The name is trimmed and lower-cased, so "Digits" and " DIGITS" both match. Seq may be -1
// (meaning the list position), state is limited to 0..2, damount must be at least 1 and price at
// least 1e-9.
bool SetProductValue(TDeskProduct& Product, const QString& Name, const QString& Value)
{
    const QString Key = Name.trimmed().toLower();
    if (Key == "seq")
        return ToInt(Value, -1, 1 << 30, Product.Seq);
    if (Key == "state")
        return ToInt(Value, 0, 2, Product.State);
    if (Key == "pips")
        return ToInt(Value, 0, 1 << 20, Product.Pips);
    if (Key == "digits")
        return ToInt(Value, 0, 8, Product.Digits);
    if (Key == "damount")
        return ToInt(Value, 1, 1 << 30, Product.DAmount);
    if (Key == "spread")
        return ToInt(Value, 0, 1 << 20, Product.SpreadPoints);
    if (Key == "unit")
        return ToDouble(Value, 0, Product.Unit);
    if (Key == "price")
        return ToDouble(Value, 1e-9, Product.StartPrice);
    // The three text settings accept any value, so only an unknown name fails here.
    if (Key == "name")
        Product.Name = Value.trimmed().toStdString();
    else if (Key == "ref3")
        Product.Ref3 = Value.trimmed().toStdString();
    else if (Key == "ref4")
        Product.Ref4 = Value.trimmed().toStdString();
    else
        return false;
    return true;
}

bool TDeskConfig::LoadFromFile(const std::string& FileName, std::string& Error)
{
    const QString Name = QString::fromStdString(FileName);
    // Checked first because QSettings reads a missing file as an empty one without reporting it.
    if (!QFileInfo::exists(Name)) {
        Error = "no such file: " + FileName;
        return false;
    }
    QSettings Ini(Name, QSettings::IniFormat);
    for (const TOption& O : Options())
        if (Ini.contains(O.IniKey) && !O.Set(*this, Ini.value(O.IniKey).toString())) {
            Error = std::string("bad value of ") + O.IniKey;
            return false;
        }
    Ini.beginGroup("Products");
    const QStringList Symbols = Ini.childKeys();
    // The configured products are replaced only when the file names at least one. An ini without
    // [Products] keeps the list already in Products.
    if (!Symbols.isEmpty())
        Products.clear();
    for (const QString& Symbol : Symbols) {
        TDeskProduct Product;
        if (!ParseProduct(Symbol, Ini.value(Symbol).toStringList(), Product)) {
            Error = "bad product line: " + Symbol.toStdString();
            return false;
        }
        Products.push_back(Product);
    }
    Ini.endGroup();
    // [ProductInfo] SYMBOL\Setting=value for the products above
    Ini.beginGroup("ProductInfo");
    // Only products present at this point are looked up, each under a group named by its symbol
    // with the same spelling. Groups for other symbols are never read.
    for (TDeskProduct& Product : Products) {
        Ini.beginGroup(QString::fromStdString(Product.Symbol));
        for (const QString& Key : Ini.childKeys()) {
            const QVariant Value = Ini.value(Key);
            // An unquoted value containing commas arrives from QSettings as a list; joining it
            // with commas gives SetProductValue one text again.
            const QString Text
                = Value.typeId() == QMetaType::QStringList ? Value.toStringList().join(",") : Value.toString();
            if (!SetProductValue(Product, Key, Text)) {
                Error = "bad product setting: " + Product.Symbol + "\\" + Key.toStdString();
                return false;
            }
        }
        Ini.endGroup();
    }
    return true;
}

bool TDeskConfig::ApplyArguments(const QStringList& Args, std::string& Error)
{
    for (const QString& Arg : Args) {
        // Eq is -1 without '='; left(-1) then keeps the whole argument and mid(2) drops the
        // leading "--". For example "--quote-rate=20" gives Name "quote-rate" and value "20". A
        // switch without '=' never matches, so it is reported as unknown.
        const qsizetype Eq = Arg.indexOf('=');
        const QString Name = Arg.left(Eq).mid(2);
        bool Known = false;
        for (const TOption& O : Options())
            if (Arg.startsWith("--") && Eq > 0 && Name == O.Switch) {
                Known = true;
                if (!O.Set(*this, Arg.mid(Eq + 1))) {
                    Error = "bad value: " + Arg.toStdString();
                    return false;
                }
            }
        if (!Known) {
            Error = "unknown switch: " + Arg.toStdString();
            return false;
        }
    }
    return true;
}

std::string TDeskConfig::Usage()
{
    std::string Text = "desksim [--config=FILE] [--install=FOLDER] [--name=VALUE ...]; names:";
    for (const TOption& O : Options())
        Text += std::string(" ") + O.Switch;
    return Text;
}
