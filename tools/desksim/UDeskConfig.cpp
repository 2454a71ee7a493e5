#include "UDeskConfig.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <functional>
#include <type_traits>

namespace {

using TSetter = std::function<bool(TDeskConfig&, const QString&)>;

// A setter of one non-negative number; Get gives the field.
template <class TGet> TSetter NumberSetter(TGet Get)
{
    return [Get](TDeskConfig& C, const QString& V) {
        bool Ok = false;
        const long long N = V.toLongLong(&Ok);
        if (!Ok || N < 0)
            return false;
        auto& Field = Get(C);
        Field = static_cast<std::remove_reference_t<decltype(Field)>>(N);
        return true;
    };
}

#define DESK_FIELD(Expr) NumberSetter([](TDeskConfig & C) -> auto& { return C.Expr; })

// One table for the ini keys ("Section/Key") and the switches ("--name").
struct TOption
{
    const char* IniKey;
    const char* Switch;
    TSetter Set;
};

const std::vector<TOption>& Options()
{
    static const std::vector<TOption> Table = {
        { "Desk/TradePort", "trade-port", DESK_FIELD(TradePort) },
        { "Desk/QuotePort", "quote-port", DESK_FIELD(QuotePort) },
        { "Desk/ChartPort", "chart-port", DESK_FIELD(ChartPort) },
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
    if (Symbol.isEmpty() || Symbol.size() > 7 || Parts.size() < 2 || Parts.size() > 3)
        return false;
    bool OkDigits = false, OkPrice = false, OkSpread = true;
    Product.Symbol = Symbol.toStdString();
    Product.Digits = Parts[0].trimmed().toInt(&OkDigits);
    Product.StartPrice = Parts[1].trimmed().toDouble(&OkPrice);
    if (Parts.size() == 3)
        Product.SpreadPoints = Parts[2].trimmed().toInt(&OkSpread);
    return OkDigits && OkPrice && OkSpread && Product.Digits >= 0 && Product.Digits <= 8 && Product.StartPrice > 0;
}

} // namespace

bool TDeskConfig::LoadFromFile(const std::string& FileName, std::string& Error)
{
    const QString Name = QString::fromStdString(FileName);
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
    return true;
}

bool TDeskConfig::ApplyArguments(const QStringList& Args, std::string& Error)
{
    for (const QString& Arg : Args) {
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
