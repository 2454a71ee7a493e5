/*
 * Plays the dealing server behind the simulated desk: it hooks a handler for each listed dealing
 * command into every attached TDeskSim, signs links in as configured accounts, and keeps open and
 * pending bills, closed trades and fund movements in memory. Queries get packed records; orders
 * and closes are checked against the desk's quote, the account's lot unit and its free margin,
 * then answered by a trade result followed by pushes of the changed bill and account. Every tick
 * the desk quotes comes back through a listener that executes levels, fills pending orders and
 * force-closes losses. Failures and faults armed by tests are taken before a command is dealt
 * with.
 */
#include "UDeskTrading.h"

#include "SysUtils.h"
#include "TDateTime.h"
#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UCompanys.h"
#include "UCustBillItem.h"
#include "UCustFunds.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UMails.h"
#include "UOrderRules.h"
#include "UProducts.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "UTextCodec.h"
#include "UTickRec.h"
#include "UTradeCommands.h"
#include "UTradeResultRec.h"

#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Every command the dealing answers (the probe is the desk's own), with its name for the log.
struct TDealingCommand
{
    // The trading command code; Attach registers a handler for it on each desk.
    uint16_t Cmd;
    // Printed in the request log by CommandName.
    const char* Name;
};
// Attach, the destructor and Deals all walk this table, so a command Dispatch handles must also be
// listed here or no desk ever routes it to this object.
constexpr TDealingCommand DealingCommands[] = {
    { TradeCmd::ChangePassword, "password change" },
    { TradeCmd::Customer, "account" },
    { TradeCmd::Register, "registration" },
    { TradeCmd::Login, "sign-in" },
    { TradeCmd::Relogin, "sign-in again" },
    { TradeCmd::CustomerRefresh, "account refresh" },
    { TradeCmd::Company, "company" },
    { TradeCmd::Products, "products" },
    { TradeCmd::SYSParams, "system parameters" },
    { TradeCmd::CompParams, "company parameters" },
    { TradeCmd::CancelPending, "cancel pending" },
    { TradeCmd::ModifyBill, "modify" },
    { TradeCmd::NewBill, "new order" },
    { TradeCmd::CloseBill, "close" },
    { TradeCmd::CloseAll, "close all" },
    { TradeCmd::FundSummary, "fund summary" },
    { TradeCmd::Funds, "fund movements" },
    { TradeCmd::Bills, "bills" },
    { TradeCmd::Historys, "history" },
    { TradeCmd::ClientReady, "client ready" },
};

// Modifications and cancellations are answered by a trade result in a reply, orders and closes by a push.
bool AnsweredByReply(uint16_t Cmd)
{
    // TakeTradeFault and Reply use this to choose between replying with the result bytes and
    // pushing them, and to print an Ok reply as a trade result.
    return Cmd == TradeCmd::ModifyBill || Cmd == TradeCmd::CancelPending;
}

// Bill states as the records carry them: SeedBills and NewBill choose open or pending,
// ClosePosition marks a bill closed, and CancelPending and CancelUncovered mark it cancelled just
// before its last record is packed.
constexpr int32_t StateOpen = 1;
constexpr int32_t StatePending = 2;
constexpr int32_t StateClosed = 3;
constexpr int32_t StateCancelled = 4;

// Error codes go out either as the int32 body of an error reply or as the code inside a trade
// result.
constexpr int32_t ErrNoAccount = 20002;
constexpr int32_t ErrPasswordChange = 20006;
constexpr int32_t ErrNoName = 20101;
constexpr int32_t ErrBadSymbol = 30005;
constexpr int32_t ErrBadBill = 30009;
constexpr int32_t ErrBillClosed = 30010;
constexpr int32_t ErrBillGone = 30011;

// The account's UnitSize of a lot factor of 1.
constexpr int64_t FullLot = 100000;

// Packs a record through PropRecord into the bytes every reply and push carries; list answers are
// these records concatenated.
std::string RecordBytes(const TRecordObject& Obj)
{
    TMemoryStream Stream;
    PropRecord::WriteRecord(Obj, Stream);
    return Stream.Bytes();
}

// The four bytes of Value in the machine's own byte order, used as the body of an error reply.
std::string Int32Bytes(int32_t Value)
{
    return std::string(reinterpret_cast<const char*>(&Value), sizeof(Value));
}

// The result record starts zeroed, so a ticket cut to fit still ends in a zero byte; the status is
// done only when ErrorCode is 0, and any nonzero code leaves status 0.
std::string TradeResultBytes(const std::string& Ticket, double Price, uint16_t ErrorCode)
{
    TTradeResultRec Result {};
    std::strncpy(Result.Ticket, Ticket.c_str(), sizeof(Result.Ticket) - 1);
    Result.Price = Price;
    Result.Status = ErrorCode == 0 ? TTradeResultRec::StatusDone : 0;
    Result.ErrorCode = ErrorCode;
    return std::string(reinterpret_cast<const char*>(&Result), sizeof(Result));
}

// Unpacks one record from the start of the body; the count of bytes used is dropped, so anything
// after the record is ignored.
bool ReadItem(const TDeskRequest& Request, TRecordObject& Item)
{
    size_t Used = 0;
    return PropRecord::ReadRecordFromBuf(Item, Request.Data.data(), Request.Data.size(), Used);
}

// Every id, symbol and fund kind below is matched through this, so "eurusd" finds "EURUSD" and ids
// differing only in case name one account.
bool SameText(const std::string& A, const std::string& B)
{
    return QString::fromStdString(A).compare(QString::fromStdString(B), Qt::CaseInsensitive) == 0;
}

// The pip of a product: the second-last decimal of a 3- or 5-digit quote, the last one otherwise.
double PipOf(int Digits)
{
    // Example: Digits 5 gives 10^-4 = 0.0001, Digits 3 gives 0.01, Digits 2 gives 0.01, and Digits
    // 4 gives 0.0001.
    return std::pow(10.0, -(Digits == 3 || Digits == 5 ? Digits - 1 : Digits));
}

// 1: quoted in dollars, 2: the dollar is the base, 3: a cross.
int32_t ConversionKind(const std::string& Symbol)
{
    // Example: "EURUSD" has "USD" at offset 3 and gives 1; "USDJPY" gives 2; "EURGBP" gives 3. The
    // size check keeps compare from starting past the end, so a short symbol is never kind 1.
    if (Symbol.size() >= 6 && Symbol.compare(3, 3, "USD") == 0)
        return 1;
    if (Symbol.compare(0, 3, "USD") == 0)
        return 2;
    return 3;
}

double ProductUnit(const TDeskProduct& Product)
{
    // A configured Unit wins; otherwise the pip, e.g. Digits 5 with Unit 0 gives 0.0001.
    return Product.Unit > 0 ? Product.Unit : PipOf(Product.Digits);
}

// The rates the terminal computes from the same quote, so both show the same figures: the dollar value of one
// price unit of movement (1 / ask to 4 decimals where the dollar is the base) ...
double ProfitRate(const std::string& Symbol, double Ask)
{
    // Example: USDJPY at an ask of 150 gives RoundPrice(1/150, 4) = 0.0067; any other kind, or a
    // zero ask, gives 1.
    return ConversionKind(Symbol) == 2 && Ask != 0 ? RoundPrice(1.0 / Ask, 4) : 1.0;
}

// ... and the dollar value of one unit of amount (the mid price, or 1 where the dollar is the base).
double MarginRate(const TDeskProduct& Product, double Bid, double Ask)
{
    // Example: EURUSD with bid 1.08000 and ask 1.08020 at 5 digits gives 1.0801; a product with
    // the dollar as base gives 1, so its margin counts in its own amount.
    return ConversionKind(Product.Symbol) == 2 ? 1.0 : RoundPrice((Ask + Bid) / 2, Product.Digits);
}

// The product's name as the terminal's grids show it (its sName): the display name, else the symbol (UTF-8).
std::string DisplayName(const TDeskProduct& Product)
{
    // An empty Name falls back to the symbol, so BillText and the product records always have a
    // name to show.
    return Product.Name.empty() ? Product.Symbol : Product.Name;
}

// Money is booked in cents, by the program's one rounding of amounts.
double Cents(double Amount)
{
    // Every balance, profit and fund amount passes through here, so the figures the desk stores
    // and sends hold whole cents, e.g. 1.234 becomes 1.23.
    return RoundHalfAway(Amount, 2);
}

// What a fill is worth at once: valued at the other side of the quote, it has lost its spread.
double SpreadValue(const std::string& Symbol, int32_t Amount, double Bid, double Ask)
{
    // Never positive for a positive amount: 100000 EURUSD at bid 1.0800 and ask 1.0802 gives
    // -0.0002 x 100000 x 1 = -20.
    return (Bid - Ask) * Amount * ProfitRate(Symbol, Ask);
}

// Whether the free margin after a fill covers it: nothing left is enough, the doubles' noise is no shortfall.
bool Covers(double FreeAfter)
{
    // The 1e-9 tolerance lets a fill that uses exactly all the free margin pass even when the
    // subtractions leave a tiny negative residue.
    return FreeAfter >= -1e-9;
}

// An amount whose cents a double still holds exactly.
bool CentsExact(double Amount)
{
    // ExactMoney is the class's bound on amounts; at and above it cents are treated as no longer
    // exact and the caller refuses.
    return std::fabs(Amount) < TDeskTrading::ExactMoney;
}

// A typed balance in cents; false when the typed one or its cents are not below ExactMoney in size (the rounding's
// 15-digit form of the largest doubles is no double at all).
bool BalanceInCents(double Typed, double& Balance)
{
    // Balance is written even when the check fails; callers then use only the false result.
    Balance = Cents(Typed);
    return CentsExact(Typed) && CentsExact(Balance);
}

// An entry price, or a level (0 for none), within the order checks' ceiling.
bool PriceWithin(double Price, bool Level)
{
    // Example: a level of 0 passes (no level) while an entry of 0 fails; any negative value fails,
    // and so does any value above OrderRules::LevelCeiling.
    return (Level && Price == 0) || (Price > 0 && Price <= OrderRules::LevelCeiling);
}

double MarginOf(int32_t Amount, int32_t Leverage, double Rate)
{
    // A zero leverage gives zero margin instead of a division by zero. Example: 100000 at leverage
    // 100 and rate 1.0801 gives 1000 x 1.0801 = 1080.10.
    return Leverage == 0 ? 0 : static_cast<double>(Amount) / Leverage * Rate;
}

// A buy gains when the price rises, a sell when it falls.
double ProfitOf(const TCustBillItem& Bill, double ClosePrice, int32_t Amount, double Rate)
{
    // Example: a buy of 100000 opened at 1.0800 and valued at 1.0810 with rate 1 gives +100; the
    // same sell gives -100.
    return (Bill.itype == 1 ? 1 : -1) * (ClosePrice - Bill.OpenPrice) * Amount * Rate;
}

std::unique_ptr<TSYSParams> MakeSysParams(const std::vector<std::pair<std::string, std::string>>& Values)
{
    // Each pair becomes an active parameter item (State 1), in configured order; FParams and
    // ServerNow read their values from such a list.
    auto Params = std::make_unique<TSYSParams>();
    for (const auto& [Name, Value] : Values) {
        TSYSParamItem* Param = Params->Add();
        Param->ParamId = Name;
        Param->ParamValue = Value;
        Param->State = 1;
    }
    return Params;
}

std::string SettingText(const QSettings& Ini, const QString& Key)
{
    // QSettings turns an unquoted value holding commas into a string list; joining it back
    // restores the line so the callers can split it on their own.
    const QVariant Value = Ini.value(Key);
    return (Value.typeId() == QMetaType::QStringList ? Value.toStringList().join(",") : Value.toString()).toStdString();
}

// A record time inside a query's period; a start of 0 asks for every record.
bool InPeriod(TDateTime When, TDateTime Start, TDateTime End)
{
    // Example: a start of 0 accepts every time; a start S with an end of 0 accepts S and
    // everything after; both bounds are inclusive.
    return Start == 0 || (When >= Start && (End == 0 || When <= End));
}

// Prices of one quote compare within a fraction of the smallest point (a level typed as text against a rounded
// quote).
constexpr double PriceEps = 1e-9;

// The desk's texts are written in UTF-8 and printed as such; the terminal's come in its code page.
std::string Printable(const std::string& Text)
{
    // Goes through QString so text held in the terminal's encoding prints as UTF-8 in the log.
    return ToQString(Text).toUtf8().toStdString();
}

const char* CommandName(uint16_t Cmd)
{
    // A linear walk of the table; a code not listed prints as "unknown".
    for (const auto& [Code, Name] : DealingCommands)
        if (Code == Cmd)
            return Name;
    return "unknown";
}

// An id text of a request as it can be printed.
std::string IdText(std::string_view Data)
{
    // At most 40 bytes, and every byte outside printable ASCII (0x20 to 0x7E) becomes '?', so a
    // binary body or a non-ASCII id cannot garble the log line.
    std::string Text(Data.substr(0, 40));
    for (char& C : Text)
        if (static_cast<unsigned char>(C) < 0x20 || static_cast<unsigned char>(C) > 0x7E)
            C = '?';
    return Text;
}

// What a request asks for, without its secrets (no password or digest is printed).
std::string RequestFields(const TDeskRequest& Request)
{
    // Each case reads only the fields worth printing and never formats a password or digest; a
    // body that does not unpack prints " (unreadable)" and the request itself goes on.
    switch (Request.Cmd) {
    case TradeCmd::Login:
    case TradeCmd::Relogin: {
        TCustomerItem Login;
        return ReadItem(Request, Login) ? FormatC(" CustId=%s itype=%d", IdText(Login.CustId).c_str(), Login.itype)
                                        : " (unreadable)";
    }
    case TradeCmd::Register: {
        TCustomerItem New;
        return ReadItem(Request, New) ? " FirstName=" + Printable(New.FirstName) : " (unreadable)";
    }
    case TradeCmd::ChangePassword: {
        // The body starts with a 20-byte id field; the id ends at its first zero byte, or spans
        // all 20 when none is there, since find then returns npos and substr keeps the rest.
        const std::string_view Id = Request.Data.substr(0, 20);
        return " CustId=" + IdText(Id.substr(0, Id.find('\0')));
    }
    case TradeCmd::Customer:
    case TradeCmd::CustomerRefresh:
    case TradeCmd::Company:
    case TradeCmd::CompParams:
    case TradeCmd::CloseAll:
        // These commands carry a bare id as their whole body.
        return " " + IdText(Request.Data);
    case TradeCmd::Bills:
    case TradeCmd::Historys: {
        TCustBill_Query Query;
        return ReadItem(Request, Query)
            ? FormatC(" CustId=%s BillState=%d dtStart=%.6f dtEnd=%.6f", IdText(Query.CustId).c_str(), Query.BillState,
                     Query.dtStart, Query.dtEnd)
            : " (unreadable)";
    }
    case TradeCmd::FundSummary:
    case TradeCmd::Funds: {
        TCustFund_Query Query;
        return ReadItem(Request, Query)
            ? FormatC(" CustId=%s stype=%s dtStart=%.6f dtEnd=%.6f", IdText(Query.CustId).c_str(),
                     IdText(Query.stype).c_str(), Query.dtStart, Query.dtEnd)
            : " (unreadable)";
    }
    default:
        // Commands without a case print only their body size, or nothing for an empty body.
        return Request.Data.empty() ? "" : FormatC(" (%zu bytes)", Request.Data.size());
    }
}

// A trade result as it can be printed.
std::string ResultText(const std::string& Bytes)
{
    // A result of any other size, such as the 10-byte malformed fault, is reported by its length
    // instead of being read.
    if (Bytes.size() != sizeof(TTradeResultRec))
        return FormatC("cut short (%zu bytes)", Bytes.size());
    TTradeResultRec R {};
    std::memcpy(&R, Bytes.data(), sizeof(R));
    // The ticket may fill its field with no terminator; strnlen keeps the read inside the field.
    const std::string Ticket(R.Ticket, strnlen(R.Ticket, sizeof(R.Ticket)));
    return FormatC("ticket=%s price=%.10g ", Ticket.c_str(), R.Price)
        + (R.Status == TTradeResultRec::StatusDone ? std::string("done") : FormatC("error %u", R.ErrorCode));
}

// The leading whole numbers into Ints, the rest into Doubles (the missing ones stay as they are).
bool ToNumbers(const QStringList& Parts, std::initializer_list<int32_t*> Ints, std::initializer_list<double*> Doubles)
{
    // The ints are required: a missing part reads as an empty string, which toInt refuses, so too
    // few parts fail the line. The doubles are optional and parts that run out leave the rest as
    // they were, e.g. "100000,0,1.08" fills Amount, ClosedAmount and Price and leaves Stop and
    // Limit.
    qsizetype I = 0;
    bool Ok = true;
    for (int32_t* Value : Ints) {
        *Value = Parts.value(I++).trimmed().toInt(&Ok);
        if (!Ok)
            return false;
    }
    for (double* Value : Doubles)
        if (I < Parts.size()) {
            *Value = Parts[I++].trimmed().toDouble(&Ok);
            // A part that parses but is not finite fails the whole line.
            if (!Ok || !std::isfinite(*Value))
                return false;
        }
    return true;
}

} // namespace

// Only the digest of Password is kept, and the balance in cents; an empty Name falls back to the
// id. Leverage, unit size and the trading flags stay at their defaults unless AccountSettings sets
// them.
TDeskAccount TDeskTradingConfig::MakeAccount(const std::string& CustId, int32_t Kind, const std::string& Password,
                                             const std::string& CompId, double Balance, const std::string& Name)
{
    TDeskAccount Account;
    Account.CustId = CustId;
    Account.Kind = Kind;
    Account.PasswordDigest = GetPasswordHash(Password);
    Account.CompId = CompId;
    Account.Balance = Cents(Balance);
    Account.Name = Name.empty() ? CustId : Name;
    return Account;
}

// Builds a fresh parameter list from the configured pairs on each call, so it works on a config
// alone; LoadFromFile uses it for StatementDay.
TDateTime TDeskTradingConfig::ServerNow() const
{
    return MakeSysParams(SysParams)->ServerNow();
}

// The sections are read in a fixed order: Accounts before AccountSettings, which looks accounts up
// by id, and SysParams before the statement seed, whose day comes from ServerNow. A bad line stops
// the load with Error naming the key and the expected form; entries appended before it stay in the
// config.
bool TDeskTradingConfig::LoadFromFile(const std::string& FileName, std::string& Error)
{
    QSettings Ini(QString::fromStdString(FileName), QSettings::IniFormat);
    if (Ini.status() != QSettings::NoError) {
        Error = "cannot read " + FileName;
        return false;
    }
    Ini.beginGroup("Accounts");
    // Each key is an account id with the value "kind,password,company,balance[,name]"; e.g.
    // "D1=0,pw,C01,10000" makes a kind-0 account of company C01 with a balance of 10000.00, named
    // D1.
    for (const QString& Id : Ini.childKeys()) {
        const QStringList Parts = QString::fromStdString(SettingText(Ini, Id)).split(',');
        bool KindOk = false, BalanceOk = false;
        const int Kind = Parts.value(0).trimmed().toInt(&KindOk);
        const double Typed = Parts.value(3).trimmed().toDouble(&BalanceOk);
        double Balance = 0;
        // The size check comes first in the chain, so Parts[1] is only read when it exists; the
        // password is taken untrimmed while the company and the name are trimmed.
        if (Parts.size() < 4 || !KindOk || (Kind != 0 && Kind != 1) || !BalanceOk || !BalanceInCents(Typed, Balance)
            || Parts[1].isEmpty()) {
            Error = "bad account line " + Id.toStdString() + " (kind,password,company,balance[,name])";
            return false;
        }
        // The ini file is UTF-8; the name goes to the terminal in its code page.
        Accounts.push_back(MakeAccount(Id.toStdString(), Kind, Parts[1].toStdString(), Parts[2].trimmed().toStdString(),
                                       Balance, FromQString(Parts.value(4).trimmed())));
    }
    Ini.endGroup();
    Ini.beginGroup("AccountSettings");
    // The value is "unitsize,defaultqty,leverage,cantrade,canfund", e.g. "100000,1,100,1,1"; a
    // part that is no number becomes -1 so the negative check refuses it. Unit size and leverage
    // must be positive, the other three may be 0, and the account must already have been read.
    for (const QString& Id : Ini.childKeys()) {
        const QStringList Parts = QString::fromStdString(SettingText(Ini, Id)).split(',');
        std::vector<int> Values;
        for (const QString& Part : Parts) {
            bool Ok = false;
            Values.push_back(Part.trimmed().toInt(&Ok));
            if (!Ok)
                Values.back() = -1;
        }
        auto Account = std::find_if(Accounts.begin(), Accounts.end(),
                                    [&](const TDeskAccount& A) { return SameText(A.CustId, Id.toStdString()); });
        if (Account == Accounts.end() || Values.size() != 5 || Values[0] <= 0 || Values[2] <= 0
            || std::any_of(Values.begin(), Values.end(), [](int V) { return V < 0; })) {
            Error = "bad account setting " + Id.toStdString() + " (unitsize,defaultqty,leverage,cantrade,canfund)";
            return false;
        }
        Account->UnitSize = Values[0];
        Account->DefaultQty = Values[1];
        Account->Leverage = Values[2];
        Account->CanTrade = Values[3];
        Account->CanFund = Values[4];
    }
    Ini.endGroup();
    Ini.beginGroup("LotLists");
    // Company id to its lot list text, sent as that company's QtyList; a company without an entry
    // gets DefaultLotList.
    for (const QString& Key : Ini.childKeys())
        LotLists[Key.toStdString()] = SettingText(Ini, Key);
    Ini.endGroup();
    Ini.beginGroup("CompParams");
    for (const QString& Key : Ini.childKeys()) {
        // The key is "company.symbol" split at its first dot, so a symbol may itself hold dots; a
        // key with no dot, or starting with one, is refused.
        const qsizetype Dot = Key.indexOf('.');
        bool Ok = false;
        const int CanTrade = QString::fromStdString(SettingText(Ini, Key)).toInt(&Ok);
        if (Dot <= 0 || !Ok) {
            Error = "bad company parameter " + Key.toStdString() + " (company.symbol=0 or 1)";
            return false;
        }
        CompParams.push_back({ Key.left(Dot).toStdString(), Key.mid(Dot + 1).toStdString(), CanTrade });
    }
    Ini.endGroup();
    Ini.beginGroup("SysParams");
    for (const QString& Key : Ini.childKeys())
        SysParams.emplace_back(Key.toStdString(), FromQString(QString::fromStdString(SettingText(Ini, Key))));
    Ini.endGroup();
    // Seed=1 fixes the statement day at the start of the server's present day (the floor of its
    // day count); SeedBills then adds the demo statements for every account.
    if (Ini.value("Statements/Seed", 0).toInt() == 1)
        StatementDay = std::floor(ServerNow());
    Ini.beginGroup("Bills");
    for (const QString& Id : Ini.childKeys()) {
        const QStringList P = QString::fromStdString(SettingText(Ini, Id)).split(',');
        TDeskSeedBill B;
        // A bill line needs 7 to 9 parts and a kind of MO, ES or EL, and the side must be 0 or 1;
        // e.g. "A1,EURUSD,1,MO,100000,0,1.08" is an open buy of 100000 at 1.08 with no levels.
        bool Ok = P.size() >= 7 && P.size() <= 9 && (P[3] == "MO" || P[3] == "ES" || P[3] == "EL");
        if (Ok) {
            // The side's parse result lands in Ok, which the next line checks before ToNumbers
            // runs.
            B = { Id.toStdString(), P[0].toStdString(), P[1].toStdString(), P[2].toInt(&Ok), P[3].toStdString() };
            Ok = Ok && (B.Type == 0 || B.Type == 1)
                && ToNumbers(P.mid(4), { &B.Amount, &B.ClosedAmount }, { &B.Price, &B.Stop, &B.Limit });
        }
        if (!Ok) {
            Error
                = "bad bill line " + Id.toStdString() + " (account,symbol,side,kind,amount,closed,price[,stop,limit])";
            return false;
        }
        Bills.push_back(B);
    }
    Ini.endGroup();
    Ini.beginGroup("History");
    for (const QString& Id : Ini.childKeys()) {
        const QStringList P = QString::fromStdString(SettingText(Ini, Id)).split(',');
        TDeskSeedTrade T;
        // Exactly seven parts, "account,symbol,side,amount,open,close,profit"; the key gives the
        // open ticket, and SeedBills makes the close ticket from it.
        bool Ok = P.size() == 7;
        if (Ok) {
            T = { Id.toStdString(), P[0].toStdString(), P[1].toStdString(), P[2].toInt(&Ok) };
            Ok = Ok && (T.Type == 0 || T.Type == 1)
                && ToNumbers(P.mid(3), { &T.Amount }, { &T.OpenPrice, &T.ClosePrice, &T.Profit });
        }
        if (!Ok) {
            Error = "bad history line " + Id.toStdString() + " (account,symbol,side,amount,open,close,profit)";
            return false;
        }
        History.push_back(T);
    }
    Ini.endGroup();
    return true;
}

// The open and pending lists are both TCustBills, told apart by the constructor flag; FParams is
// built once from the configured system parameters and serves the margin rules.
TDeskTrading::TDeskTrading(TDeskTradingConfig Config, QObject* Parent)
    : QObject(Parent)
    , FConfig(std::move(Config))
    , FOpen(std::make_unique<TCustBills>(false))
    , FPending(std::make_unique<TCustBills>(true))
    , FHistory(std::make_unique<TCustHistorys>())
    , FFunds(std::make_unique<TCustFunds>())
    , FParams(MakeSysParams(FConfig.SysParams))
{
}

// Runs once, on the first Attach, since lot units and product units are looked up through the
// attached desks. A seed with an unknown account gets a unit of 0 and so zero amounts.
void TDeskTrading::SeedBills()
{
    const TDateTime Now = ServerNow();
    for (const TDeskSeedBill& Seed : FConfig.Bills) {
        const TDeskAccount* Account = FindAccount(Seed.CustId);
        const TDeskProduct* Product = FindProduct(Seed.Symbol);
        TCustBillItem Bill;
        Bill.BillId = Seed.BillId;
        Bill.CustId = Seed.CustId;
        Bill.Symbol = Seed.Symbol;
        Bill.itype = Seed.Type;
        Bill.stype = Seed.Kind;
        Bill.State = Seed.Kind == "MO" ? StateOpen : StatePending;
        // Whole lot units of the account in the product, so Amount is always Qty x UnitSize.
        Bill.UnitSize = Account ? LotUnit(*Account, Seed.Symbol) : 0;
        if (Bill.UnitSize > 0) {
            // The division truncates: a seed amount of 150000 with a unit of 100000 becomes one
            // lot and an Amount of 100000.
            Bill.Qty = Seed.Amount / Bill.UnitSize;
            Bill.CloseQty = Seed.ClosedAmount / Bill.UnitSize;
        }
        Bill.Amount = Bill.Qty * Bill.UnitSize;
        Bill.CloseAmount = Bill.CloseQty * Bill.UnitSize;
        Bill.OpenPrice = Bill.Price = Seed.Price;
        Bill.Stop = Seed.Stop;
        Bill.Limit = Seed.Limit;
        Bill.dtOpen = Now;
        if (Product)
            Bill.dUnit = ProductUnit(*Product);
        if (Account) {
            Bill.CustName = Account->Name;
            Bill.CompId = Account->CompId;
            Bill.Leverage = Account->Leverage;
            // The margin of the open amount at the seed's price (a pending order's once it is filled).
            const double Rate = ConversionKind(Seed.Symbol) == 2 ? 1.0 : Seed.Price;
            Bill.usedMrg = MarginOf(Bill.Amount - Bill.CloseAmount, Account->Leverage, Rate);
        }
        // AddBill files it by State, so a seed of kind ES or EL lands in the pending list.
        AddBill(Bill);
    }
    for (const TDeskSeedTrade& Seed : FConfig.History)
        SeedTrade(Seed, "C" + Seed.BillId, Now - 1, Now);
    if (FConfig.StatementDay != 0)
        SeedStatements();
}

// Records a closed trade and, for a known account, books its profit as a fund movement without
// changing the balance. The quantity is the amount over the account's lot unit, truncated, or 0
// without a unit.
void TDeskTrading::SeedTrade(const TDeskSeedTrade& Seed, const std::string& CloseId, TDateTime OpenDt,
                             TDateTime CloseDt)
{
    const TDeskAccount* Account = FindAccount(Seed.CustId);
    TCustHistoryItem* Trade = FHistory->Add();
    Trade->OPENBILLID = Seed.BillId;
    Trade->CLOSEBILLID = CloseId;
    Trade->CUSTID = Seed.CustId;
    Trade->SYMBOL = Seed.Symbol;
    Trade->ITYPE = Seed.Type;
    Trade->AMOUNT = Seed.Amount;
    Trade->UNITSIZE = Account ? LotUnit(*Account, Seed.Symbol) : 0;
    Trade->QTY = Trade->UNITSIZE > 0 ? Seed.Amount / Trade->UNITSIZE : 0;
    if (const TDeskProduct* Product = FindProduct(Seed.Symbol))
        Trade->DUNIT = ProductUnit(*Product);
    Trade->OPENPRICE = Seed.OpenPrice;
    Trade->CLOSEPRICE = Seed.ClosePrice;
    Trade->MTMPL = Trade->Netpl = Seed.Profit;
    Trade->OPENDT = OpenDt;
    Trade->CLOSEDT = CloseDt;
    Trade->STATE = StateClosed;
    // A trade of an unknown account keeps its history row but gets no fund movement.
    if (!Account)
        return;
    Trade->CustName = Account->Name;
    Trade->CompId = Account->CompId;
    Trade->LEVERAGE = Account->Leverage;
    // The configured balance already holds it.
    BookProfit(*Account, *Trade);
}

// Gives every account the same fixed statement: five fund movements and four closed trades, each
// dated a set number of days before StatementDay, so a statement query around that day has several
// kinds of movement and both profits and losses to show.
void TDeskTrading::SeedStatements()
{
    struct TSeedFund
    {
        int DaysBefore;
        const char* Kind;
        double Amount;
        const char* Symbol;
    };
    // Out of time order on purpose; "ZZ" is a kind the terminal does not know (the summary counts it as an
    // adjustment). The closed trades below book their own profit and loss.
    static const TSeedFund Funds[] = {
        { 20, "DP", 5000, "" },       { 2, "WH", -1200, "" }, { 1, "ZZ", 12, "" },
        { 15, "CF", -8.4, "GBPUSD" }, { 40, "DP", 1000, "" },
    };
    struct TSeedClose
    {
        int DaysBefore;
        const char* Symbol;
        int32_t Side;
        int32_t Amount;
        double Open;
        double Close;
        double Pl;
    };
    static const TSeedClose Trades[] = {
        { 3, "EURUSD", 1, 200000, 1.08100, 1.08350, 500 },
        { 9, "GBPUSD", 1, 100000, 1.26800, 1.26500, -300 },
        { 5, "EURUSD", 0, 100000, 1.08300, 1.08400, -100 },
        { 45, "EURUSD", 1, 100000, 1.07000, 1.07100, 100 },
    };
    const TDateTime Day = FConfig.StatementDay;
    for (const TDeskAccount& Account : FConfig.Accounts) {
        for (const TSeedFund& F : Funds) {
            TCustFundItem* Item = FFunds->Add();
            Item->FID = FNextFund++;
            Item->CUSTID = Account.CustId;
            Item->CustName = Account.Name;
            Item->CompId = Account.CompId;
            Item->FUNDTYPE = F.Kind;
            Item->STYPE = F.Kind;
            Item->AMOUNT = F.Amount;
            Item->SYMBOL = F.Symbol;
            // The movement falls half a day past the start of the day it is dated to, e.g. twenty
            // days and a half before the statement day's end... rather Day - 20 + 0.5, the day
            // count's fraction being the time of day.
            Item->DTLOG = Day - F.DaysBefore + 0.5;
            Item->ACTIVE = 1;
        }
        for (const TSeedClose& T : Trades) {
            // Each trade takes two tickets, open then close, from the counter live orders use; it
            // opens a quarter day before its day mark and closes half a day after it.
            const std::string OpenId = NextTicket();
            SeedTrade({ OpenId, Account.CustId, T.Symbol, T.Side, T.Amount, T.Open, T.Close, T.Pl }, NextTicket(),
                      Day - T.DaysBefore - 0.25, Day - T.DaysBefore + 0.5);
        }
    }
}

// Removes only the dealing commands' handlers, so the desk's built-in probe stays; the quote
// listener and tick check were registered with this object as owner.
TDeskTrading::~TDeskTrading()
{
    for (TDeskSim* Desk : FDesks)
        for (const TDealingCommand& C : DealingCommands)
            Desk->RemoveHandler(C.Cmd);
}

// Every desk gets the same handlers, listener and tick check, so several desks share one set of
// accounts, bills and history. Seeding waits for the first desk because products are looked up
// through the attached desks.
void TDeskTrading::Attach(TDeskSim& Desk)
{
    FDesks.push_back(&Desk);
    for (const TDealingCommand& C : DealingCommands)
        Desk.SetHandler(C.Cmd, [this](TDeskSim& D, const TDeskRequest& R) { Handle(D, R); });
    Desk.AddQuoteListener(this, [this](const TTickRec& Tick) { DealOnTick(Tick); });
    Desk.SetTickCheck(this, [this](const TTickRec& Tick) { return BookingFault(Tick); });
    if (FDesks.size() == 1)
        SeedBills();
}

// Arms the next Count requests of Cmd to fail; a later call replaces what was left. TakeFailure
// counts it down.
void TDeskTrading::FailNext(uint16_t Cmd, int Count, TDeskFailMode Mode)
{
    FFailures[Cmd] = { Count, Mode };
}

// One fault per command; TakeTradeFault uses it up on the next order, close, modify or cancel of
// that command.
void TDeskTrading::FaultNextTrade(uint16_t Cmd, TDeskTradeFault Fault, uint16_t Code)
{
    FTradeFaults[Cmd] = { Fault, Code };
}

// True for the commands in the table, the ones Attach routes here.
bool TDeskTrading::Deals(uint16_t Cmd)
{
    return std::any_of(std::begin(DealingCommands), std::end(DealingCommands),
                       [Cmd](const TDealingCommand& C) { return C.Cmd == Cmd; });
}

// Counts every request Handle saw, failed and refused ones included.
int TDeskTrading::Requests(uint16_t Cmd) const
{
    const auto It = FRequests.find(Cmd);
    return It == FRequests.end() ? 0 : It->second;
}

// Returns the first case-insensitive match.
const TDeskAccount* TDeskTrading::FindAccount(const std::string& CustId) const
{
    for (const TDeskAccount& Account : FConfig.Accounts)
        if (SameText(Account.CustId, CustId))
            return &Account;
    return nullptr;
}

// A session whose link is null counts as offline.
bool TDeskTrading::IsOnline(const std::string& CustId) const
{
    for (const TSession& Session : FSessions)
        if (Session.Link && SameText(Session.CustId, CustId))
            return true;
    return false;
}

// Partly closed bills stay in the open list and are counted.
int TDeskTrading::OpenCount(const std::string& CustId) const
{
    int Count = 0;
    for (int I = 0; I < FOpen->GetCount(); ++I)
        Count += SameText(FOpen->GetItem(I)->CustId, CustId) ? 1 : 0;
    return Count;
}

int TDeskTrading::PendingCount(const std::string& CustId) const
{
    int Count = 0;
    for (int I = 0; I < FPending->GetCount(); ++I)
        Count += SameText(FPending->GetItem(I)->CustId, CustId) ? 1 : 0;
    return Count;
}

// Logs the request with its sender, runs Dispatch, and logs "nothing" when Dispatch gave no
// answer. FHandling makes the answers logged meanwhile read as answers to this command rather than
// as pushes.
void TDeskTrading::Handle(TDeskSim& Desk, const TDeskRequest& Request)
{
    ++FRequests[Request.Cmd];
    std::string From = "a link not signed in";
    for (const TSession& Session : FSessions)
        if (Session.Link == Request.Link)
            From = Session.CustId;
    Log(FormatC("request %u (%s) from %s:", static_cast<unsigned>(Request.Cmd), CommandName(Request.Cmd), From.c_str())
        + RequestFields(Request));
    FHandling = Request.Cmd;
    // LogAnswer increments FAnswers, so an unchanged count after Dispatch means no reply, result
    // or push was logged.
    const int Answers = FAnswers;
    Dispatch(Desk, Request);
    if (FAnswers == Answers)
        LogAnswer("nothing");
    // Reset so answers from ticks or from calls outside a request log as pushes.
    FHandling = 0;
}

void TDeskTrading::Dispatch(TDeskSim& Desk, const TDeskRequest& Request)
{
    // An armed failure swallows the request before any other check, sign-in included.
    if (TakeFailure(Desk, Request))
        return;
    switch (Request.Cmd) {
    case TradeCmd::Login:
        // SilentLogin leaves a Login unanswered while a Relogin is still signed in.
        if (!SilentLogin)
            SignIn(Desk, Request);
        break;
    case TradeCmd::Relogin:
        SignIn(Desk, Request);
        break;
    case TradeCmd::Register:
        Register(Desk, Request);
        break;
    case TradeCmd::ChangePassword:
        ChangePassword(Desk, Request);
        break;
    case TradeCmd::Customer:
        SendCustomer(Desk, Request);
        break;
    case TradeCmd::CustomerRefresh:
        if (const TDeskAccount* Account = SignedIn(Desk, Request)) {
            PushAccount(Account->CustId);
            LogAnswer("account pushed");
        }
        break;
    case TradeCmd::Company:
        SendCompany(Desk, Request);
        break;
    case TradeCmd::SYSParams:
        SendSysParams(Desk, Request);
        break;
    case TradeCmd::Products:
        SendProducts(Desk, Request);
        break;
    case TradeCmd::CompParams:
        SendCompParams(Desk, Request);
        break;
    case TradeCmd::Bills:
        SendBills(Desk, Request);
        break;
    case TradeCmd::Historys:
        SendHistory(Desk, Request);
        break;
    case TradeCmd::FundSummary:
        SendFundSummary(Desk, Request);
        break;
    case TradeCmd::Funds:
        SendFunds(Desk, Request);
        break;
    case TradeCmd::NewBill:
        NewBill(Desk, Request);
        break;
    case TradeCmd::CloseBill:
        CloseBill(Desk, Request);
        break;
    case TradeCmd::CloseAll:
        CloseAll(Desk, Request);
        break;
    case TradeCmd::CancelPending:
        CancelPending(Desk, Request);
        break;
    case TradeCmd::ModifyBill:
        ModifyBill(Desk, Request);
        break;
    default: // the client's ready notice needs no answer
        break;
    }
}

bool TDeskTrading::TakeFailure(TDeskSim& Desk, const TDeskRequest& Request)
{
    const auto It = FFailures.find(Request.Cmd);
    // A count of zero or below is disarmed; the entry stays in the map.
    if (It == FFailures.end() || It->second.first <= 0)
        return false;
    --It->second.first;
    // ErrorReply answers ErrSystem; any other mode drops the request with no answer.
    if (It->second.second == TDeskFailMode::ErrorReply)
        ReplyCode(Desk, Request, ErrSystem);
    return true;
}

void TDeskTrading::Log(const std::string& Line) const
{
    if (OnLog)
        OnLog(Line);
}

// Counts the answer for Handle's check and prefixes it with the command in hand, or with "push"
// outside a request.
void TDeskTrading::LogAnswer(const std::string& What)
{
    ++FAnswers;
    Log(FHandling != 0 ? FormatC("answer %u: ", static_cast<unsigned>(FHandling)) + What : "push: " + What);
}

void TDeskTrading::Reply(TDeskSim& Desk, const TDeskRequest& Request, uint16_t Cmd, const std::string& Data)
{
    // Only an Ok reply to a modify or a cancel carries a trade result and is printed as one; an
    // error reply prints its int32 code, read only when at least four bytes came.
    const bool Result = Cmd == TradeCmd::Ok && AnsweredByReply(Request.Cmd);
    int32_t Code = 0;
    if (Cmd == TradeCmd::Error && Data.size() >= sizeof(Code))
        std::memcpy(&Code, Data.data(), sizeof(Code));
    LogAnswer(FormatC("reply %u ", static_cast<unsigned>(Cmd))
              + (Result                       ? ResultText(Data)
                     : Cmd == TradeCmd::Error ? FormatC("error %d", Code)
                                              : FormatC("(%zu bytes)", Data.size())));
    // The log line is written at once; the desk then sends the reply after its configured delay.
    Desk.Reply(Request, Cmd, Data);
}

void TDeskTrading::ReplyCode(TDeskSim& Desk, const TDeskRequest& Request, int32_t Code)
{
    Reply(Desk, Request, TradeCmd::Error, Int32Bytes(Code));
}

// Finds the account of this link's session; without one, a request expecting a reply (nonzero id)
// gets ErrNoAccount and an id-0 request gets nothing. The account is mutable since handlers change
// balances and digests.
TDeskAccount* TDeskTrading::SignedIn(TDeskSim& Desk, const TDeskRequest& Request)
{
    for (const TSession& Session : FSessions)
        if (Session.Link == Request.Link)
            for (TDeskAccount& Account : FConfig.Accounts)
                if (SameText(Account.CustId, Session.CustId))
                    return &Account;
    if (Request.Id != 0)
        ReplyCode(Desk, Request, ErrNoAccount);
    return nullptr;
}

// The list queries go through here: the body must unpack as TQuery and name the signed-in account,
// so a link reads only its own account's lists; either failure replies ErrUnknownAccount.
template <class TQuery>
const TDeskAccount* TDeskTrading::QueryAccount(TDeskSim& Desk, const TDeskRequest& Request, TQuery& Query)
{
    const TDeskAccount* Account = SignedIn(Desk, Request);
    if (!Account)
        return nullptr;
    if (!ReadItem(Request, Query) || !SameText(Query.CustId, Account->CustId)) {
        ReplyCode(Desk, Request, ErrUnknownAccount);
        return nullptr;
    }
    return Account;
}

// Builds a frame whose first four bytes, the id, stay 0 and whose command sits at offset 4,
// filling TradeHeaderSize 6; it goes to every live session of the account, and an offline account
// gets nothing.
void TDeskTrading::PushTo(const std::string& CustId, uint16_t Cmd, const std::string& Data)
{
    std::string Payload(TDeskSim::TradeHeaderSize, '\0');
    std::memcpy(Payload.data() + 4, &Cmd, sizeof(Cmd));
    Payload += Data;
    for (const TSession& Session : FSessions)
        if (Session.Link && SameText(Session.CustId, CustId))
            Session.Link->SendPayload(Payload);
}

void TDeskTrading::SignIn(TDeskSim& Desk, const TDeskRequest& Request)
{
    TCustomerItem Login;
    if (!ReadItem(Request, Login)) {
        ReplyCode(Desk, Request, ErrNoAccount);
        return;
    }
    const TDeskAccount* Account = FindAccount(Login.CustId);
    // The kind in the login must match the account's, so the same id under the other kind is
    // refused as unknown.
    if (!Account || Account->Kind != Login.itype) {
        ReplyCode(Desk, Request, ErrUnknownAccount);
        return;
    }
    // The client sends a digest, compared byte for byte with the stored one; case matters here,
    // unlike for the id.
    if (Login.password != Account->PasswordDigest) {
        ReplyCode(Desk, Request, ErrWrongPassword);
        return;
    }
    // Drops sessions with no link and any earlier session on this link, so a link holds at most
    // one account while an account may hold several links.
    std::erase_if(FSessions, [&](const TSession& S) { return !S.Link || S.Link == Request.Link; });
    FSessions.push_back({ Request.Link, &Desk, Account->CustId });
    Reply(Desk, Request, TradeCmd::LoginOk, "");
}

void TDeskTrading::Register(TDeskSim& Desk, const TDeskRequest& Request)
{
    TCustomerItem NewCustomer;
    if (!ReadItem(Request, NewCustomer)) {
        ReplyCode(Desk, Request, ErrNoAccount);
        return;
    }
    if (QString::fromStdString(NewCustomer.FirstName).trimmed().isEmpty()) {
        ReplyCode(Desk, Request, ErrNoName);
        return;
    }
    // A new practice account signs in with its own id as the password.
    const std::string Id = "D" + NextTicket();
    // The new account takes the first configured account's company, or C01 when there is none,
    // with kind 0 and a balance of 10000.00.
    const std::string CompId = FConfig.Accounts.empty() ? "C01" : FConfig.Accounts.front().CompId;
    FConfig.Accounts.push_back(TDeskTradingConfig::MakeAccount(Id, 0, Id, CompId, 10000, NewCustomer.FirstName));
    Reply(Desk, Request, TradeCmd::Ok, CustomerRecord(FConfig.Accounts.back()));
}

void TDeskTrading::ChangePassword(TDeskSim& Desk, const TDeskRequest& Request)
{
    TDeskAccount* Account = SignedIn(Desk, Request);
    if (!Account)
        return;
    // The body is fixed at 41 bytes: a 20-byte id field, one byte at offset 20 that is not read,
    // then a 20-byte digest field from offset 21.
    if (Request.Data.size() != 41) {
        ReplyCode(Desk, Request, ErrPasswordChange);
        return;
    }
    const std::string CustId(Request.Data.data(), strnlen(Request.Data.data(), 20));
    const std::string Digest(Request.Data.data() + 21, strnlen(Request.Data.data() + 21, 20));
    // An empty digest is refused, so the account always keeps one to compare against.
    if (!SameText(CustId, Account->CustId) || Digest.empty()) {
        ReplyCode(Desk, Request, ErrPasswordChange);
        return;
    }
    Account->PasswordDigest = Digest;
    Reply(Desk, Request, TradeCmd::Ok, "");
    // The account record follows the reply so every signed-in link of the account sees the new
    // digest.
    PushAccount(Account->CustId);
}

// Equity is the balance alone here, with no floating profit; the margin fields are not set.
std::string TDeskTrading::CustomerRecord(const TDeskAccount& Account) const
{
    TCustomerItem Customer;
    Customer.CustId = Account.CustId;
    Customer.itype = Account.Kind;
    Customer.CompId = Account.CompId;
    // As a real server, the account record carries the password digest.
    Customer.password = Account.PasswordDigest;
    Customer.FirstName = Account.Name;
    Customer.Balance = Account.Balance;
    Customer.Leverage = Account.Leverage;
    Customer.UnitSize = Account.UnitSize;
    Customer.DefaultQty = Account.DefaultQty;
    Customer.bCanTrade = Account.CanTrade;
    Customer.bCanFund = Account.CanFund;
    // As a real server's account record, it carries the password digest.
    Customer.password = Account.PasswordDigest;
    Customer.State = 1;
    Customer.Currency = "USD";
    Customer.Equity = Account.Balance;
    return RecordBytes(Customer);
}

void TDeskTrading::SendCustomer(TDeskSim& Desk, const TDeskRequest& Request)
{
    const TDeskAccount* Account = SignedIn(Desk, Request);
    if (!Account)
        return;
    // The body is the account id as text; a request for any other account is refused.
    if (!SameText(std::string(Request.Data), Account->CustId)) {
        ReplyCode(Desk, Request, ErrUnknownAccount);
        return;
    }
    Reply(Desk, Request, TradeCmd::Customer, CustomerRecord(*Account));
}

void TDeskTrading::SendCompany(TDeskSim& Desk, const TDeskRequest& Request)
{
    if (!SignedIn(Desk, Request))
        return;
    TCompanyItem Company;
    // Any company id asked for is answered, its record built from the id; every id but "root" gets
    // "root" as its parent.
    Company.CompId = std::string(Request.Data);
    Company.CName = Company.CompId == "root" ? "Tarnvale Desk" : "Company " + Company.CompId;
    Company.ShortName = Company.CompId;
    Company.Address = Company.CompId == "root" ? "1 Harbour Row, Tarnvale" : "";
    Company.PCompID = Company.CompId == "root" ? "" : "root";
    const auto Lots = FConfig.LotLists.find(Company.CompId);
    Company.QtyList = Lots == FConfig.LotLists.end() ? TDeskTradingConfig::DefaultLotList : Lots->second;
    Company.state = 1;
    Reply(Desk, Request, TradeCmd::Company, RecordBytes(Company));
}

void TDeskTrading::SendSysParams(TDeskSim& Desk, const TDeskRequest& Request)
{
    if (!SignedIn(Desk, Request))
        return;
    // Sends the configured pairs in their configured order as concatenated records, not the parsed
    // FParams.
    std::string Data;
    for (const auto& [Name, Value] : FConfig.SysParams) {
        TSYSParamItem Param;
        Param.ParamId = Name;
        Param.ParamValue = Value;
        Param.State = 1;
        Data += RecordBytes(Param);
    }
    Reply(Desk, Request, TradeCmd::SYSParams, Data);
}

// One record per product of this desk, in configured order; Seq defaults to the position, e.g. the
// third product with Seq -1 gets Seq 2.
std::string TDeskTrading::ProductRecords(const TDeskSim& Desk) const
{
    std::string Data;
    int32_t Position = 0;
    for (const TDeskProduct& Desked : Desk.Config().Products) {
        const std::string StartPrice = FormatC("%f", Desked.StartPrice);
        TProductItem Product;
        Product.Symbol = Desked.Symbol;
        Product.DSymbol = Desked.Symbol;
        Product.sName = FromUtf8(DisplayName(Desked));
        Product.Digit = Desked.Digits;
        Product.dUnit = ProductUnit(Desked);
        Product.Pips = Desked.Pips;
        Product.DAmount = Desked.DAmount;
        Product.itype = ConversionKind(Desked.Symbol);
        Product.Bid = Desked.StartPrice;
        // Ask is the start price plus the spread in points: 1.08000 with 20 points at 5 digits
        // gives 1.08020.
        Product.Ask = Desked.StartPrice + Desked.SpreadPoints * std::pow(10.0, -Desked.Digits);
        Product.CanTrade = 1;
        // State 1 opens and closes, state 2 only closes, state 0 does neither.
        Product.bCanOpen = Desked.State == 1 ? 1 : 0;
        Product.bCanClose = Desked.State != 0 ? 1 : 0;
        Product.StopPips = 10;
        Product.LimitPips = 10;
        Product.HangPips = 10;
        Product.Seq = Desked.Seq >= 0 ? Desked.Seq : Position;
        ++Position;
        Product.State = Desked.State;
        Product.Currency = "USD";
        // Both reserved texts default to the start price printed with %f, six decimals.
        Product.reserved_3 = Desked.Ref3.empty() ? StartPrice : Desked.Ref3;
        Product.reserved_4 = Desked.Ref4.empty() ? StartPrice : Desked.Ref4;
        Data += RecordBytes(Product);
    }
    return Data;
}

void TDeskTrading::SendProducts(TDeskSim& Desk, const TDeskRequest& Request)
{
    if (!SignedIn(Desk, Request))
        return;
    Reply(Desk, Request, TradeCmd::Products, ProductRecords(Desk));
}

void TDeskTrading::SendCompParams(TDeskSim& Desk, const TDeskRequest& Request)
{
    if (!SignedIn(Desk, Request))
        return;
    std::string Data;
    // Only the rows of the company the body names, matched case-insensitively; none gives an empty
    // list reply.
    for (const TDeskCompParam& Desked : FConfig.CompParams) {
        if (!SameText(Desked.CompId, std::string(Request.Data)))
            continue;
        TCompParamItem Param;
        Param.CompId = Desked.CompId;
        Param.Symbol = Desked.Symbol;
        Param.CanTrade = Desked.CanTrade;
        Data += RecordBytes(Param);
    }
    Reply(Desk, Request, TradeCmd::CompParams, Data);
}

// The account's bills in list order; PushBillList sends the same bytes as a full list.
std::string TDeskTrading::BillRecords(const std::string& CustId, bool Pending) const
{
    const TCustBills& List = Pending ? *FPending : *FOpen;
    std::string Data;
    for (int I = 0; I < List.GetCount(); ++I)
        if (SameText(List.GetItem(I)->CustId, CustId))
            Data += RecordBytes(*List.GetItem(I));
    return Data;
}

void TDeskTrading::SendBills(TDeskSim& Desk, const TDeskRequest& Request)
{
    TCustBill_Query Query;
    const TDeskAccount* Account = QueryAccount(Desk, Request, Query);
    if (!Account)
        return;
    // Any BillState other than pending returns the open list.
    Reply(Desk, Request, TradeCmd::Bills, BillRecords(Account->CustId, Query.BillState == StatePending));
}

void TDeskTrading::SendHistory(TDeskSim& Desk, const TDeskRequest& Request)
{
    TCustBill_Query Query;
    const TDeskAccount* Account = QueryAccount(Desk, Request, Query);
    if (!Account)
        return;
    std::string Data;
    for (int I = 0; I < FHistory->GetCount(); ++I) {
        const TCustHistoryItem* Item = FHistory->GetItem(I);
        // Filtered by close time only.
        if (SameText(Item->CUSTID, Account->CustId) && InPeriod(Item->CLOSEDT, Query.dtStart, Query.dtEnd))
            Data += RecordBytes(*Item);
    }
    Reply(Desk, Request, TradeCmd::Historys, Data);
}

void TDeskTrading::SendFundSummary(TDeskSim& Desk, const TDeskRequest& Request)
{
    TCustFund_Query Query;
    const TDeskAccount* Account = QueryAccount(Desk, Request, Query);
    if (!Account)
        return;
    TCustFundSummItem Summary;
    Summary.CustId = Account->CustId;
    Summary.custname = Account->Name;
    Summary.compid = Account->CompId;
    Summary.dtStart = Query.dtStart;
    Summary.dtEnd = Query.dtEnd;
    // Every movement falls into one line of the summary: its kind's, or the adjustments for a kind the
    // summary has no line of. The closing balance is today's less what moved after the period.
    const std::pair<const char*, double TCustFundSummItem::*> Lines[] = {
        { "DP", &TCustFundSummItem::Amount_DP }, { "WH", &TCustFundSummItem::Amount_WH },
        { "PL", &TCustFundSummItem::Amount_PL }, { "PF", &TCustFundSummItem::Amount_PF },
        { "CF", &TCustFundSummItem::Amount_CF }, { "FC", &TCustFundSummItem::Amount_FC },
        { "AD", &TCustFundSummItem::Amount_AD }, { "DV", &TCustFundSummItem::Amount_DV },
    };
    // Movements after the period are summed apart to roll the present balance back to the period's
    // end. Example: balance 5000, 1000 deposited after the end and 300 moved inside give an end
    // balance of 4000 and a start balance of 3700.
    double Moved = 0, Later = 0;
    for (int I = 0; I < FFunds->GetCount(); ++I) {
        const TCustFundItem* Item = FFunds->GetItem(I);
        if (!SameText(Item->CUSTID, Account->CustId))
            continue;
        // Checked before InPeriod, which accepts everything for a start of 0, so a later movement
        // always goes to Later.
        if (Query.dtEnd != 0 && Item->DTLOG > Query.dtEnd) {
            Later += Item->AMOUNT;
            continue;
        }
        if (!InPeriod(Item->DTLOG, Query.dtStart, Query.dtEnd))
            continue;
        Moved += Item->AMOUNT;
        // A kind without a line, such as the seeded "ZZ", adds to the adjustments; when kinds
        // match case-insensitively the last match in the table wins.
        double TCustFundSummItem::*Line = &TCustFundSummItem::Amount_AD;
        for (const auto& [Code, Member] : Lines)
            if (SameText(Item->FUNDTYPE, Code))
                Line = Member;
        Summary.*Line += Item->AMOUNT;
    }
    // Closed trades are counted by their close time in the period.
    for (int I = 0; I < FHistory->GetCount(); ++I) {
        const TCustHistoryItem* Item = FHistory->GetItem(I);
        if (SameText(Item->CUSTID, Account->CustId) && InPeriod(Item->CLOSEDT, Query.dtStart, Query.dtEnd)) {
            ++Summary.HBillNum;
            Summary.HBillQty += Item->QTY;
            Summary.HBillAmount += Item->AMOUNT;
        }
    }
    Summary.Balance = Account->Balance;
    Summary.Balance_End = Account->Balance - Later;
    Summary.Balance_Start = Summary.Balance_End - Moved;
    const TDeskFigures Figures = AccountFigures(*Account);
    Summary.Equity = Figures.Equity;
    Summary.usedMrg = Figures.Used;
    // The floating profit of all open bills that can be priced: equity less balance.
    Summary.MTMpl = Figures.Equity - Account->Balance;
    Reply(Desk, Request, TradeCmd::FundSummary, RecordBytes(Summary));
}

void TDeskTrading::SendFunds(TDeskSim& Desk, const TDeskRequest& Request)
{
    TCustFund_Query Query;
    const TDeskAccount* Account = QueryAccount(Desk, Request, Query);
    if (!Account)
        return;
    std::string Data;
    for (int I = 0; I < FFunds->GetCount(); ++I) {
        const TCustFundItem* Item = FFunds->GetItem(I);
        // An empty stype asks for every kind; otherwise only movements of that fund type.
        if (SameText(Item->CUSTID, Account->CustId) && InPeriod(Item->DTLOG, Query.dtStart, Query.dtEnd)
            && (Query.stype.empty() || SameText(Item->FUNDTYPE, Query.stype)))
            Data += RecordBytes(*Item);
    }
    Reply(Desk, Request, TradeCmd::Funds, Data);
}

// Searches the attached desks in attach order and the first desk listing the symbol wins; the
// pointer points into that desk's configured products.
const TDeskProduct* TDeskTrading::FindProduct(const std::string& Symbol) const
{
    for (TDeskSim* Desk : FDesks)
        for (const TDeskProduct& Product : Desk->Config().Products)
            if (SameText(Product.Symbol, Symbol))
                return &Product;
    return nullptr;
}

// The first desk that quotes the symbol gives the prices.
bool TDeskTrading::Quote(const std::string& Symbol, double& Bid, double& Ask) const
{
    for (TDeskSim* Desk : FDesks)
        if (Desk->CurrentQuote(Symbol, Bid, Ask))
            return true;
    return false;
}

// Scales the account's unit size by the product's contract against a full lot and clamps at
// INT32_MAX. Example: unit size 100000 on a DAmount of 1000 gives 1000; an unknown product counts
// as a full lot, giving the unit size itself.
int32_t TDeskTrading::LotUnit(const TDeskAccount& Account, const std::string& Symbol) const
{
    const TDeskProduct* Product = FindProduct(Symbol);
    const int64_t Contract = Product ? Product->DAmount : FullLot;
    return static_cast<int32_t>(std::min<int64_t>(Account.UnitSize * Contract / FullLot, INT32_MAX));
}

// A tick of the bill's symbol is used in place of the desk's quote, so the tick check can value
// positions at a tick before the market moves to it; false only when neither gives a price.
bool TDeskTrading::FloatingProfit(const TCustBillItem& Bill, double& Profit, const TTickRec* At) const
{
    double Bid = 0, Ask = 0;
    if (At && SameText(At->SymbolText(), Bill.Symbol)) {
        Bid = At->Bid;
        Ask = At->Ask;
    } else if (!Quote(Bill.Symbol, Bid, Ask)) {
        return false;
    }
    // Only the open part counts; a buy is valued at the bid and a sell at the ask, with the rate
    // taken from the ask.
    Profit = ProfitOf(Bill, Bill.itype == 1 ? Bid : Ask, Bill.Amount - Bill.CloseAmount, ProfitRate(Bill.Symbol, Ask));
    return true;
}

TDeskTrading::TDeskFigures TDeskTrading::AccountFigures(const TDeskAccount& Account) const
{
    // Starts from the balance: equity adds every floating profit that can be priced, and used adds
    // each open bill's stored margin.
    TDeskFigures Figures { Account.Balance, 0 };
    for (int I = 0; I < FOpen->GetCount(); ++I) {
        const TCustBillItem& Bill = *FOpen->GetItem(I);
        if (!SameText(Bill.CustId, Account.CustId))
            continue;
        Figures.Used += Bill.usedMrg;
        double Profit = 0;
        if (FloatingProfit(Bill, Profit))
            Figures.Equity += Profit;
    }
    // With PendBillUseMrg=1 pending orders hold their margin too; the default 0 leaves it free.
    if (FParams->GetParamInt("PendBillUseMrg", 0) == 1)
        for (int I = 0; I < FPending->GetCount(); ++I)
            if (SameText(FPending->GetItem(I)->CustId, Account.CustId))
                Figures.Used += FPending->GetItem(I)->usedMrg;
    return Figures;
}

double TDeskTrading::MarginLevel(const std::string& CustId) const
{
    const TDeskAccount* Account = FindAccount(CustId);
    if (!Account)
        return 0;
    // The terminal's own rule on the desk's figures, so both see the same rate.
    const TDeskFigures Figures = AccountFigures(*Account);
    // A scratch customer item carries only equity and used margin into GetMarginLevel.
    TCustomerItem Customer;
    Customer.Equity = Figures.Equity;
    Customer.usedMrg = Figures.Used;
    return Customer.GetMarginLevel();
}

double TDeskTrading::FreeMargin(const std::string& CustId) const
{
    const TDeskAccount* Account = FindAccount(CustId);
    if (!Account)
        return 0;
    const TDeskFigures Figures = AccountFigures(*Account);
    // Example: equity 10100 and used margin 1080.10 leave 9019.90.
    return Figures.Equity - Figures.Used;
}

// Amount is taken as already in Account.Balance, so the before amount is the balance less it: a
// balance of 10500 after a profit of 500 gives BEFAMOUNT 10000. FID comes from the counter the
// seeded statements also use.
TCustFundItem& TDeskTrading::BookFund(const TDeskAccount& Account, const char* Kind, double Amount, TDateTime When)
{
    TCustFundItem* Fund = FFunds->Add();
    Fund->FID = FNextFund++;
    Fund->CUSTID = Account.CustId;
    Fund->CustName = Account.Name;
    Fund->CompId = Account.CompId;
    Fund->FUNDTYPE = Kind;
    Fund->STYPE = Kind;
    Fund->DTLOG = When;
    Fund->AMOUNT = Amount;
    Fund->BEFAMOUNT = Cents(Account.Balance - Amount);
    Fund->LASTAMOUNT = Account.Balance;
    Fund->AUTODO = 1;
    Fund->ACTIVE = 1;
    return *Fund;
}

void TDeskTrading::BookProfit(const TDeskAccount& Account, const TCustHistoryItem& Closed)
{
    // The fund type is PL while STYPE and BILLTYPE are CT, and the close ticket serves as the bill
    // id.
    TCustFundItem& Fund = BookFund(Account, "PL", Closed.MTMPL, Closed.CLOSEDT);
    Fund.STYPE = "CT";
    Fund.BILLID = Closed.CLOSEBILLID;
    Fund.BILLTYPE = "CT";
    Fund.SYMBOL = Closed.SYMBOL;
    Fund.ITYPE = Closed.ITYPE;
    Fund.QTY = Closed.QTY;
    Fund.OPENPRICE = Closed.OPENPRICE;
    Fund.CLOSEPRICE = Closed.CLOSEPRICE;
    Fund.DTOPEN = Closed.OPENDT;
    Fund.DTCLOSE = Closed.CLOSEDT;
}

std::string TDeskTrading::NextTicket()
{
    // Post-increment: each call takes the next integer, shared by orders, close tickets, seeded
    // trades and registered ids.
    return std::to_string(FNextTicket++);
}

void TDeskTrading::PushTradeResult(const std::string& CustId, uint16_t Cmd, const std::string& Ticket, double Price,
                                   uint16_t ErrorCode)
{
    PushResultBytes(CustId, Cmd, TradeResultBytes(Ticket, Price, ErrorCode));
}

void TDeskTrading::PushResultBytes(const std::string& CustId, uint16_t Cmd, const std::string& Bytes)
{
    // Logged when called; with ResultDelayMs above 0 the push comes later from a timer tied to
    // this object, carrying copies of the id, command and bytes, and it does not run once this
    // object is destroyed.
    LogAnswer(FormatC("result %u ", static_cast<unsigned>(Cmd)) + ResultText(Bytes)
              + (ResultDelayMs > 0 ? FormatC(" (in %d ms)", ResultDelayMs) : ""));
    if (ResultDelayMs <= 0) {
        PushTo(CustId, Cmd, Bytes);
        return;
    }
    QTimer::singleShot(ResultDelayMs, this, [this, CustId, Cmd, Bytes] { PushTo(CustId, Cmd, Bytes); });
}

// A result pushed as if for a new order, with no request behind it and no log line.
void TDeskTrading::PushStrayResult(const std::string& CustId, const std::string& Ticket, double Price)
{
    PushTo(CustId, TradeCmd::ResultNew, TradeResultBytes(Ticket, Price, 0));
}

const TCustBillItem* TDeskTrading::FindOpen(const std::string& BillId) const
{
    TCustBillItem* Bill = nullptr;
    return FOpen->FindBillId(BillId, Bill) ? Bill : nullptr;
}

const TCustBillItem* TDeskTrading::FindPending(const std::string& BillId) const
{
    TCustBillItem* Bill = nullptr;
    return FPending->FindBillId(BillId, Bill) ? Bill : nullptr;
}

// True when an armed fault took the request, and the caller then stops; the fault is erased first
// so it fires once. Refuse sends a result with Code and price 0, Malformed only its first 10
// bytes, any other fault nothing; modify and cancel get it as a reply, the rest as a push of
// ResultCmd.
bool TDeskTrading::TakeTradeFault(TDeskSim& Desk, const TDeskRequest& Request, const std::string& CustId,
                                  uint16_t ResultCmd, const std::string& Ticket)
{
    const auto It = FTradeFaults.find(Request.Cmd);
    if (It == FTradeFaults.end())
        return false;
    const auto [Fault, Code] = It->second;
    FTradeFaults.erase(It);
    std::string Bytes;
    if (Fault == TDeskTradeFault::Refuse)
        Bytes = TradeResultBytes(Ticket, 0, Code);
    else if (Fault == TDeskTradeFault::Malformed)
        Bytes = TradeResultBytes(Ticket, 0, 0).substr(0, 10);
    else
        return true;
    if (AnsweredByReply(Request.Cmd))
        Reply(Desk, Request, TradeCmd::Ok, Bytes);
    else
        PushResultBytes(CustId, ResultCmd, Bytes);
    return true;
}

// Printed before any check, so refused orders show their fields too.
void TDeskTrading::LogOrder(uint16_t Cmd, const TCustBillItem& Order)
{
    if (!OnLog)
        return;
    OnLog(FormatC("order %u: BillId=%s RefBillId=%s CustId=%s Symbol=%s itype=%d stype=%s Qty=%d Amount=%d "
                 "UnitSize=%d OpenPrice=%.10g Price=%.10g ClosePrice=%.10g Stop=%.10g Limit=%.10g State=%d "
                 "Leverage=%d reserved_1=%d",
                 static_cast<unsigned>(Cmd), Order.BillId.c_str(), Order.RefBillId.c_str(), Order.CustId.c_str(),
                 Order.Symbol.c_str(), Order.itype, Order.stype.c_str(), Order.Qty, Order.Amount, Order.UnitSize,
                 Order.OpenPrice, Order.Price, Order.ClosePrice, Order.Stop, Order.Limit, Order.State, Order.Leverage,
                 Order.reserved_1));
}

// Checks in order: signed in, readable, armed fault, a quoted product, a tradable state, quantity,
// prices and margin; each refusal pushes a result with an empty ticket. On success the result, the
// bill record and the account follow in that order.
void TDeskTrading::NewBill(TDeskSim& Desk, const TDeskRequest& Request)
{
    TDeskAccount* Account = SignedIn(Desk, Request);
    if (!Account)
        return;
    TCustBillItem Order;
    if (!ReadItem(Request, Order)) {
        PushTradeResult(Account->CustId, TradeCmd::ResultNew, "", 0, ErrBadBill);
        return;
    }
    LogOrder(Request.Cmd, Order);
    const TDeskProduct* Product = FindProduct(Order.Symbol);
    // Kinds EL and ES make pending orders; any other kind deals at once and is stored as MO.
    const bool Pending = Order.stype == "EL" || Order.stype == "ES";
    const uint16_t ResultCmd = Pending ? TradeCmd::ResultPending : TradeCmd::ResultNew;
    if (TakeTradeFault(Desk, Request, Account->CustId, ResultCmd, ""))
        return;
    double Bid = 0, Ask = 0;
    // Only the desk that received the request is asked for the quote, while the product may come
    // from any attached desk.
    if (!Product || !Desk.CurrentQuote(Product->Symbol, Bid, Ask)) {
        PushTradeResult(Account->CustId, ResultCmd, "", 0, ErrBadSymbol);
        return;
    }
    // Reference products (state 0) and close-only ones (state 2) open nothing.
    if (Product->State != 1) {
        PushTradeResult(Account->CustId, ResultCmd, "", 0, ErrNotTradable);
        return;
    }
    // The amount is the desk's own: the lot units ordered times the account's unit in this product.
    const int32_t Unit = LotUnit(*Account, Product->Symbol);
    // Computed in 64 bits so a large quantity cannot wrap: 30000 lots of 100000 make 3e9, above
    // INT32_MAX, and are refused.
    const int64_t Amount = static_cast<int64_t>(Order.Qty) * Unit;
    if (Order.Qty <= 0 || Unit <= 0 || Amount > INT32_MAX) {
        PushTradeResult(Account->CustId, ResultCmd, "", 0, ErrBadQty);
        return;
    }
    // A market order's own price is not checked, only a pending entry and the levels.
    if ((Pending && !PriceWithin(Order.OpenPrice, false)) || !PriceWithin(Order.Stop, true)
        || !PriceWithin(Order.Limit, true)) {
        PushTradeResult(Account->CustId, ResultCmd, "", 0, ErrBadBill);
        return;
    }
    const bool Buy = Order.itype == 1;
    double Margin = 0;
    bool Covered = false;
    if (Pending) {
        // Placed by its margin at its entry, the quote with its side there: a fill there has the fill's own rule.
        const double Spread = Ask - Bid;
        // Example: a buy limit at 1.0790 with the quote at 1.0800/1.0802 gives an entry bid of
        // 1.0788 and ask of 1.0790, and the margin uses their mid.
        const double EntryBid = Buy ? Order.OpenPrice - Spread : Order.OpenPrice;
        Margin = MarginOf(static_cast<int32_t>(Amount), Account->Leverage,
                          MarginRate(*Product, EntryBid, EntryBid + Spread));
        // A pending order is checked only against the free margin now; the spread its fill loses
        // is checked when it fills.
        Covered = Covers(FreeMargin(Account->CustId) - Margin);
    } else {
        Margin = MarginOf(static_cast<int32_t>(Amount), Account->Leverage, MarginRate(*Product, Bid, Ask));
        double After = 0;
        // A market order also counts the spread the fill loses at once; the 0 means no margin is
        // already held for it.
        Covered = CoversFill(*Account, Product->Symbol, static_cast<int32_t>(Amount), Bid, Ask, Margin, 0, After);
    }
    if (!Covered) {
        PushTradeResult(Account->CustId, ResultCmd, "", 0, ErrNoMargin);
        return;
    }
    TCustBills& List = Pending ? *FPending : *FOpen;
    // The ticket comes before the copy, and the copy leaves BillId out so the desk's ticket is the
    // one kept.
    TCustBillItem* Bill = List.AddBill(NextTicket());
    const std::string Ticket = Bill->BillId;
    Bill->AssignExcept(&Order, { "BillId" });
    Bill->CustId = Account->CustId;
    Bill->CustName = Account->Name;
    Bill->CompId = Account->CompId;
    Bill->State = Pending ? StatePending : StateOpen;
    Bill->dUnit = ProductUnit(*Product);
    Bill->UnitSize = Unit;
    Bill->Amount = static_cast<int32_t>(Amount);
    Bill->CloseQty = 0;
    Bill->CloseAmount = 0;
    Bill->Leverage = Account->Leverage;
    if (Pending) {
        // A pending order keeps its entry price; Price is the market price of its side.
        Bill->Price = Buy ? Ask : Bid;
    } else {
        // A market order deals at the present quote of its side.
        Bill->OpenPrice = Buy ? Ask : Bid;
        Bill->ClosePrice = Buy ? Bid : Ask;
        Bill->stype = "MO";
    }
    Bill->usedMrg = Margin;
    Bill->dtOpen = ServerNow();
    // Packed after every field is set; the result carries OpenPrice, which for a pending order is
    // its entry.
    const std::string Record = RecordBytes(*Bill);
    const double Price = Bill->OpenPrice;
    PushTradeResult(Account->CustId, ResultCmd, Ticket, Price, 0);
    PushTo(Account->CustId, Pending ? TradeCmd::PendBillsChanged : TradeCmd::BillsChanged, Record);
    PushAccount(Account->CustId);
}

// Closes all of an open bill (Qty 0 or the whole open quantity) or part of it, books the profit
// into the balance, history and funds, and pushes the result when ResultCmd is nonzero, then the
// bill, the history row and the account. The desk's own closes pass 0 and so refuse without a
// word; the history row is returned, or null when refused.
const TCustHistoryItem* TDeskTrading::ClosePosition(TDeskAccount& Account, const std::string& BillId, int32_t Qty,
                                                    uint16_t ResultCmd)
{
    const auto Refuse = [&](uint16_t Code) -> const TCustHistoryItem* {
        if (ResultCmd != 0)
            PushTradeResult(Account.CustId, ResultCmd, BillId, 0, Code);
        return nullptr;
    };
    TCustBillItem* Bill = nullptr;
    // A bill of another account is refused as already closed.
    if (!FOpen->FindBillId(BillId, Bill) || !SameText(Bill->CustId, Account.CustId))
        return Refuse(ErrBillClosed);
    const int32_t OpenQty = Bill->Qty - Bill->CloseQty;
    const int32_t OpenAmount = Bill->Amount - Bill->CloseAmount;
    const bool Whole = Qty == 0 || Qty == OpenQty;
    const int64_t Part = static_cast<int64_t>(Qty) * Bill->UnitSize;
    // A partial quantity must be positive and within both the open quantity and the open amount.
    if (OpenAmount <= 0 || (!Whole && (Qty < 0 || Qty > OpenQty || Part > OpenAmount)))
        return Refuse(ErrBadQty);
    // A buy closes at the bid, a sell at the ask.
    double Bid = Bill->OpenPrice, Ask = Bill->OpenPrice;
    Quote(Bill->Symbol, Bid, Ask);
    const double ClosePrice = Bill->itype == 1 ? Bid : Ask;
    const int32_t ClosedAmount = Whole ? OpenAmount : static_cast<int32_t>(Part);
    // Example: a buy of 100000 opened at 1.0800 and closed at a bid of 1.0810 with rate 1 books
    // +100.00.
    const double Profit = Cents(ProfitOf(*Bill, ClosePrice, ClosedAmount, ProfitRate(Bill->Symbol, Ask)));
    Account.Balance = Cents(Account.Balance + Profit);

    TCustHistoryItem* Closed = FHistory->Add();
    Closed->OPENBILLID = Bill->BillId;
    // The close takes the next ticket; the history row keeps the bill's own ticket as its open id.
    Closed->CLOSEBILLID = NextTicket();
    Closed->CUSTID = Account.CustId;
    Closed->CustName = Account.Name;
    Closed->CompId = Account.CompId;
    Closed->SYMBOL = Bill->Symbol;
    Closed->ITYPE = Bill->itype;
    Closed->QTY = Whole ? OpenQty : Qty;
    Closed->AMOUNT = ClosedAmount;
    Closed->UNITSIZE = Bill->UnitSize;
    Closed->DUNIT = Bill->dUnit;
    Closed->OPENPRICE = Bill->OpenPrice;
    Closed->Stop = Bill->Stop;
    Closed->Limit = Bill->Limit;
    Closed->OPENDT = Bill->dtOpen;
    Closed->CLOSEPRICE = ClosePrice;
    Closed->CLOSEDT = ServerNow();
    Closed->MTMPL = Profit;
    Closed->Netpl = Profit;
    Closed->LEVERAGE = Bill->Leverage;
    Closed->STATE = StateClosed;
    BookProfit(Account, *Closed);
    // A whole close marks the bill closed and removes it only after its record is packed, so the
    // pushed record shows state 3.
    if (Whole) {
        Bill->State = StateClosed;
    } else {
        // The rest keeps the margin of its own amount.
        Bill->usedMrg = Bill->usedMrg * (OpenAmount - ClosedAmount) / OpenAmount;
        Bill->CloseQty += Qty;
        Bill->CloseAmount += ClosedAmount;
    }
    Bill->ClosePrice = ClosePrice;
    const std::string BillRecord = RecordBytes(*Bill);
    const std::string HistoryRecord = RecordBytes(*Closed);
    const std::string Ticket = Closed->CLOSEBILLID;
    // Bill points into FOpen, so nothing reads it after the removal; what is sent was copied
    // first.
    if (Whole)
        FOpen->RemoveBillId(BillId);
    if (ResultCmd != 0)
        PushTradeResult(Account.CustId, ResultCmd, Ticket, ClosePrice, 0);
    PushTo(Account.CustId, TradeCmd::BillsChanged, BillRecord);
    PushTo(Account.CustId, TradeCmd::HistorysAdded, HistoryRecord);
    PushAccount(Account.CustId);
    return Closed;
}

void TDeskTrading::CloseBill(TDeskSim& Desk, const TDeskRequest& Request)
{
    TDeskAccount* Account = SignedIn(Desk, Request);
    if (!Account)
        return;
    TCustBillItem Order;
    if (!ReadItem(Request, Order)) {
        PushTradeResult(Account->CustId, TradeCmd::ResultClose, "", 0, ErrBadBill);
        return;
    }
    LogOrder(Request.Cmd, Order);
    // The close names its target by RefBillId, else by BillId.
    const std::string BillId = Order.RefBillId.empty() ? Order.BillId : Order.RefBillId;
    if (TakeTradeFault(Desk, Request, Account->CustId, TradeCmd::ResultClose, BillId))
        return;
    // Qty 0 would close the whole bill in ClosePosition, so a client close must give a positive
    // quantity.
    if (Order.Qty <= 0) {
        PushTradeResult(Account->CustId, TradeCmd::ResultClose, BillId, 0, ErrBadQty);
        return;
    }
    ClosePosition(*Account, BillId, Order.Qty, TradeCmd::ResultClose);
}

void TDeskTrading::CloseAll(TDeskSim& Desk, const TDeskRequest& Request)
{
    TDeskAccount* Account = SignedIn(Desk, Request);
    if (!Account)
        return;
    // The body names the account; a mismatch is logged and gets no answer.
    if (!SameText(std::string(Request.Data), Account->CustId)) {
        LogAnswer("nothing: not the signed-in account");
        return;
    }
    // Tickets are collected first since each close removes its bill from FOpen while the list
    // would be walked.
    std::vector<std::string> Tickets;
    for (int I = 0; I < FOpen->GetCount(); ++I)
        if (SameText(FOpen->GetItem(I)->CustId, Account->CustId))
            Tickets.push_back(FOpen->GetItem(I)->BillId);
    if (Tickets.empty())
        LogAnswer("nothing: no open position");
    // Each close pushes its own result under ResultCloseAll.
    for (const std::string& Ticket : Tickets)
        ClosePosition(*Account, Ticket, 0, TradeCmd::ResultCloseAll);
}

void TDeskTrading::CancelPending(TDeskSim& Desk, const TDeskRequest& Request)
{
    TDeskAccount* Account = SignedIn(Desk, Request);
    if (!Account)
        return;
    TCustBillItem Order;
    TCustBillItem* Bill = nullptr;
    const bool Read = ReadItem(Request, Order);
    if (Read)
        LogOrder(Request.Cmd, Order);
    // The fault is taken before the read's outcome is used, so it fires even on a body that does
    // not unpack.
    if (TakeTradeFault(Desk, Request, Account->CustId, 0, Order.BillId))
        return;
    if (!Read || !FPending->FindBillId(Order.BillId, Bill) || !SameText(Bill->CustId, Account->CustId)) {
        // A refusal is still an Ok reply: the trade result inside carries ErrBillGone.
        Reply(Desk, Request, TradeCmd::Ok, TradeResultBytes(Order.BillId, 0, ErrBillGone));
        return;
    }
    Bill->State = StateCancelled;
    const std::string Record = RecordBytes(*Bill);
    const double Price = Bill->OpenPrice;
    // The record and price were copied before the removal.
    FPending->RemoveBillId(Order.BillId);
    Reply(Desk, Request, TradeCmd::Ok, TradeResultBytes(Order.BillId, Price, 0));
    PushTo(Account->CustId, TradeCmd::PendBillsChanged, Record);
}

void TDeskTrading::ModifyBill(TDeskSim& Desk, const TDeskRequest& Request)
{
    TDeskAccount* Account = SignedIn(Desk, Request);
    if (!Account)
        return;
    TCustBillItem Order;
    TCustBillItem* Bill = nullptr;
    const bool Read = ReadItem(Request, Order);
    if (Read)
        LogOrder(Request.Cmd, Order);
    if (TakeTradeFault(Desk, Request, Account->CustId, 0, Order.BillId))
        return;
    // The pending list is searched first, then the open list.
    const bool Pending = Read && FPending->FindBillId(Order.BillId, Bill);
    if (!Read || (!Pending && !FOpen->FindBillId(Order.BillId, Bill)) || !SameText(Bill->CustId, Account->CustId)
        || !PriceWithin(Order.Stop, true) || !PriceWithin(Order.Limit, true)) {
        // An unreadable body, an unknown or foreign ticket, or a level out of range all give
        // ErrBadBill inside an Ok reply.
        Reply(Desk, Request, TradeCmd::Ok, TradeResultBytes(Order.BillId, 0, ErrBadBill));
        return;
    }
    // Only the levels change; a pending order keeps its entry price.
    Bill->Stop = Order.Stop;
    Bill->Limit = Order.Limit;
    const std::string Record = RecordBytes(*Bill);
    Reply(Desk, Request, TradeCmd::Ok, TradeResultBytes(Bill->BillId, Bill->OpenPrice, 0));
    PushTo(Account->CustId, Pending ? TradeCmd::PendBillsChanged : TradeCmd::BillsChanged, Record);
}

// Levels are executed first, then pending orders fill, then levels again, and forced closing last
// sees the figures left by all of them.
void TDeskTrading::DealOnTick(const TTickRec& Tick)
{
    ExecuteLevels(Tick);
    FillPending(Tick);
    // A position this tick filled is dealt on by it too: its own levels may lie past its fill.
    ExecuteLevels(Tick);
    ForcedSell(Tick.SymbolText());
}

// The symbol must name a product of state 1 or 2; hits are collected before any close since
// ClosePosition removes bills from FOpen.
void TDeskTrading::ExecuteLevels(const TTickRec& Tick)
{
    const std::string Symbol = Tick.SymbolText();
    const TDeskProduct* Product = FindProduct(Symbol);
    // A reference product closes nothing.
    if (!Product || Product->State == 0)
        return;
    struct TReached
    {
        std::string BillId;
        std::string CustId;
        bool Stop;
        double Level;
    };
    std::vector<TReached> Reached;
    for (int I = 0; I < FOpen->GetCount(); ++I) {
        const TCustBillItem& B = *FOpen->GetItem(I);
        if (!SameText(B.Symbol, Symbol))
            continue;
        // A buy closes at the bid, a sell at the ask; the stop-loss lies on the losing side, the take-profit on the
        // winning one.
        const double Market = B.itype == 1 ? Tick.Bid : Tick.Ask;
        const double Loss = B.itype == 1 ? -1 : 1;
        // Example: a buy with stop 1.0780 is hit at a bid of 1.0780 or lower, a sell with stop
        // 1.0820 at an ask of 1.0820 or higher; PriceEps lets a level typed as text meet a quote
        // that differs only in rounding.
        const bool StopHit = B.Stop > 0 && (Market - B.Stop) * Loss >= -PriceEps;
        // Example: a buy's limit of 1.0850 is hit at a bid of 1.0850 or above, a sell's limit at
        // an ask at or below its level.
        const bool LimitHit = B.Limit > 0 && (B.Limit - Market) * Loss >= -PriceEps;
        if (StopHit || LimitHit)
            Reached.push_back({ B.BillId, B.CustId, StopHit, StopHit ? B.Stop : B.Limit });
    }
    for (const TReached& R : Reached) {
        TDeskAccount* Account = AccountOf(R.CustId);
        // Both fill at the tick's market: a stop-loss jumped past is worse than its level, a take-profit never is.
        const TCustHistoryItem* Closed = Account ? ClosePosition(*Account, R.BillId, 0, 0) : nullptr;
        if (!Closed)
            continue;
        // The kind word chosen here goes into both the mail subject and the text naming the level.
        const char* Kind = R.Stop ? "止损" : "止盈";
        TellDeskClose(
            *Closed, Kind,
            FormatC("订单 %s\r\n%s价 %s 已到达，", BillText(*Closed).c_str(), Kind, PriceText(Symbol, R.Level).c_str()));
    }
}

// Hits are collected before any fill since a fill removes the order from FPending.
void TDeskTrading::FillPending(const TTickRec& Tick)
{
    const std::string Symbol = Tick.SymbolText();
    const TDeskProduct* Product = FindProduct(Symbol);
    // Only a tradable product opens positions.
    if (!Product || Product->State != 1)
        return;
    std::vector<std::string> Reached;
    for (int I = 0; I < FPending->GetCount(); ++I) {
        const TCustBillItem& P = *FPending->GetItem(I);
        if (!SameText(P.Symbol, Symbol))
            continue;
        // A buy deals at the ask, a sell at the bid; limits wait for a better price, stops for a worse one.
        const double Market = P.itype == 1 ? Tick.Ask : Tick.Bid;
        // ES is the stop kind and EL the limit kind: a buy ES at 1.0820 fills when the ask reaches
        // 1.0820 or more, a buy EL at 1.0780 when the ask falls to it; for sells the sides swap
        // and the bid is used.
        const bool Above = (P.itype == 1) == (P.stype == "ES");
        if (Above ? Market >= P.OpenPrice - PriceEps : Market <= P.OpenPrice + PriceEps)
            Reached.push_back(P.BillId);
    }
    const bool PendingMargin = FParams->GetParamInt("PendBillUseMrg", 0) == 1;
    for (const std::string& Ticket : Reached) {
        TCustBillItem* P = nullptr;
        // An order whose account is no longer found stays pending.
        const TDeskAccount* Account = FPending->FindBillId(Ticket, P) ? FindAccount(P->CustId) : nullptr;
        if (!Account)
            continue;
        // A desk deals at the market: a stop jumped past fills worse than its price, a limit at its price or
        // better. The margin is the fill's, at the fill's rate.
        const double Fill = P->itype == 1 ? Tick.Ask : Tick.Bid;
        const double Margin = MarginOf(P->Amount, Account->Leverage, MarginRate(*Product, Tick.Bid, Tick.Ask));
        // The order's own margin, counted while it waited, is free for its fill.
        double After = 0;
        // Example: free margin 500, nothing held, a spread loss of -20 and a margin of 1080 leave
        // After at -600, so the order is cancelled.
        if (!CoversFill(*Account, Symbol, P->Amount, Tick.Bid, Tick.Ask, Margin, PendingMargin ? P->usedMrg : 0,
                        After)) {
            CancelUncovered(*P, Fill, Margin, After);
            continue;
        }
        TCustBillItem* Open = FOpen->AddBill(Ticket);
        // When the open list gives no bill for the ticket, the order stays pending untouched.
        if (!Open)
            continue;
        Open->AssignExcept(P, { "BillId" });
        Open->State = StateOpen;
        // Price keeps the entry asked for and OpenPrice the fill, so TellDeskFill can show both.
        Open->Price = P->OpenPrice;
        Open->OpenPrice = Fill;
        Open->ClosePrice = P->itype == 1 ? Tick.Bid : Tick.Ask;
        Open->usedMrg = Margin;
        Open->dtOpen = ServerNow();
        P->State = StateOpen;
        const std::string CustId = P->CustId;
        const std::string PendingRecord = RecordBytes(*P);
        const std::string OpenRecord = RecordBytes(*Open);
        // Removed only after both records are packed; P is not read after this.
        FPending->RemoveBillId(Ticket);
        PushTo(CustId, TradeCmd::PendBillsChanged, PendingRecord);
        PushTo(CustId, TradeCmd::BillsChanged, OpenRecord);
        PushAccount(CustId);
        TellDeskFill(*Open);
    }
}

void TDeskTrading::TellDeskFill(const TCustBillItem& Open)
{
    // Both prices are printed at the product's digits for the log line and the mail.
    const std::string Entry = PriceText(Open.Symbol, Open.Price);
    const std::string Fill = PriceText(Open.Symbol, Open.OpenPrice);
    Log(FormatC("desk fill %s: %s %s at %s (entry %s), margin %.2f", Open.BillId.c_str(), Open.stype.c_str(),
               Open.Symbol.c_str(), Fill.c_str(), Entry.c_str(), Open.usedMrg));
    PushMail(Open.CustId, FromUtf8(FormatC("挂单成交 #%s", Open.BillId.c_str())),
             FromUtf8(FormatC("挂单 %s\r\n挂单价 %s 已到达，已于 %s 成交\r\n保证金 %.2f",
                             BillText(Open.BillId, Open.Symbol, Open.itype, Open.Amount).c_str(), Entry.c_str(),
                             Fill.c_str(), Open.usedMrg)));
}

void TDeskTrading::CancelUncovered(TCustBillItem& Order, double Fill, double Margin, double After)
{
    // Cancelled rather than kept: kept, it would fill on some later tick far from the price it was placed at.
    Order.State = StateCancelled;
    // Copies are taken because Order lives in FPending and is removed below.
    const std::string CustId = Order.CustId;
    const std::string Ticket = Order.BillId;
    const std::string Price = PriceText(Order.Symbol, Fill);
    const std::string Why
        = FormatC("挂单 %s\r\n于 %s 成交需保证金 %.2f，成交后可用保证金 %.2f\r\n挂单已取消：",
                 BillText(Ticket, Order.Symbol, Order.itype, Order.Amount).c_str(), Price.c_str(), Margin, After);
    const std::string Record = RecordBytes(Order);
    FPending->RemoveBillId(Ticket);
    Log(FormatC("desk cancel %s: margin %.2f at %s, free margin after the fill %.2f", Ticket.c_str(), Margin,
               Price.c_str(), After));
    PushTo(CustId, TradeCmd::PendBillsChanged, Record);
    PushAccount(CustId);
    TSYSResources Texts;
    // The mail ends with the resource text for ErrNoMargin.
    PushMail(CustId, FromUtf8(FormatC("挂单取消 #%s", Ticket.c_str())),
             FromUtf8(Why) + Texts.GetResById("", ErrNoMargin, ""));
}

// Closes the account's largest floating loss one bill at a time until the margin level rises above
// Account_ForceSell (default 70) or no margin is in use, rereading the figures after each close;
// e.g. a level of 65 against 70 closes the worst bill and checks again.
void TDeskTrading::ForcedSell(const std::string& Symbol)
{
    const int32_t Level = FParams->GetParamInt("Account_ForceSell", 70);
    for (TDeskAccount& Account : FConfig.Accounts) {
        // Only the accounts whose figures this tick moved.
        if (!Holds(Account, Symbol))
            continue;
        for (;;) {
            // The rounded rate is 0 also at about zero equity or below it: only an account with no margin in use
            // is safe. A rate of no number is no reason to sell.
            const double Rate = MarginLevel(Account.CustId);
            // The negated comparison also stops on a rate that is no number, since any comparison
            // with NaN is false.
            if (AccountFigures(Account).Used == 0 || !(Rate <= Level))
                break;
            const std::string Worst = LargestLoss(Account);
            const TCustHistoryItem* Closed = Worst.empty() ? nullptr : ClosePosition(Account, Worst, 0, 0);
            // A refused close ends the loop, so it cannot spin on a bill it fails to close.
            if (!Closed)
                break;
            TellDeskClose(*Closed, "强制",
                          FormatC("账户风险率 %.2f%% 已降至强制平仓水平 %d%%\r\n订单 %s ", Rate, Level,
                                 BillText(*Closed).c_str()));
        }
    }
}

bool TDeskTrading::Holds(const TDeskAccount& Account, const std::string& Symbol) const
{
    for (int I = 0; I < FOpen->GetCount(); ++I)
        if (SameText(FOpen->GetItem(I)->CustId, Account.CustId) && SameText(FOpen->GetItem(I)->Symbol, Symbol))
            return true;
    return false;
}

// The bill with the lowest floating profit, even when that profit is positive; bills that cannot
// be priced are skipped, and an empty id means none was found.
std::string TDeskTrading::LargestLoss(const TDeskAccount& Account) const
{
    std::string Worst;
    double WorstProfit = 0;
    for (int I = 0; I < FOpen->GetCount(); ++I) {
        const TCustBillItem& Bill = *FOpen->GetItem(I);
        double Profit = 0;
        if (!SameText(Bill.CustId, Account.CustId) || !FloatingProfit(Bill, Profit))
            continue;
        // On a tie the first bill in list order is kept.
        if (Worst.empty() || Profit < WorstProfit) {
            Worst = Bill.BillId;
            WorstProfit = Profit;
        }
    }
    return Worst;
}

// Why carries the reason and this adds the close price and the profit; the mail is logged on one
// line and then pushed.
void TDeskTrading::TellDeskClose(const TCustHistoryItem& Closed, const char* Kind, const std::string& Why)
{
    const std::string Subject = FormatC("%s平仓 #%s", Kind, Closed.OPENBILLID.c_str());
    const std::string Text
        = Why + FormatC("已于 %s 平仓\r\n盈亏 %.2f", PriceText(Closed.SYMBOL, Closed.CLOSEPRICE).c_str(), Closed.MTMPL);
    // The message's lines on one line of the log.
    Log("desk close " + Closed.OPENBILLID + ": " + Subject + ": "
        + QString::fromStdString(Text).replace("\r\n", "; ").toStdString());
    PushMail(Closed.CUSTID, FromUtf8(Subject), FromUtf8(Text));
}

std::string TDeskTrading::BillText(const TCustHistoryItem& Closed) const
{
    return BillText(Closed.OPENBILLID, Closed.SYMBOL, Closed.ITYPE, Closed.AMOUNT);
}

std::string TDeskTrading::BillText(const std::string& Ticket, const std::string& Symbol, int32_t Side,
                                   int32_t Amount) const
{
    const TDeskProduct* Product = FindProduct(Symbol);
    // Lots are the amount over the product's contract, e.g. 150000 on 100000 prints 1.50; an
    // unknown product or a zero contract prints 0.00.
    const double Lots = Product && Product->DAmount > 0 ? static_cast<double>(Amount) / Product->DAmount : 0;
    const std::string Name = Product ? DisplayName(*Product) : Symbol;
    return FormatC("#%s %s %s %.2f 手", Ticket.c_str(), Name.c_str(), Side == 1 ? "买入" : "卖出", Lots);
}

std::string TDeskTrading::PriceText(const std::string& Symbol, double Price) const
{
    const TDeskProduct* Product = FindProduct(Symbol);
    // Five decimals when the product is unknown.
    return FormatC("%.*f", Product ? Product->Digits : 5, Price);
}

// The mutable counterpart of FindAccount, used where a balance changes.
TDeskAccount* TDeskTrading::AccountOf(const std::string& CustId)
{
    for (TDeskAccount& Account : FConfig.Accounts)
        if (SameText(Account.CustId, CustId))
            return &Account;
    return nullptr;
}

// An id-0 push of a mail record to every link of the account; an account with no live session gets
// nothing.
void TDeskTrading::PushMail(const std::string& CustId, const std::string& Subject, const std::string& Content)
{
    TMailItem Mail;
    Mail.subject = Subject;
    Mail.content = Content;
    Mail.mailfrom = "desk";
    Mail.mailto = CustId;
    Mail.dt = ServerNow();
    Mail.state = 1;
    PushTo(CustId, TradeCmd::Mails, RecordBytes(Mail));
}

void TDeskTrading::PushAccount(const std::string& CustId)
{
    if (const TDeskAccount* Account = FindAccount(CustId))
        PushTo(CustId, TradeCmd::Customer, CustomerRecord(*Account));
}

void TDeskTrading::ForceLogout(const std::string& CustId)
{
    PushTo(CustId, TradeCmd::ForcedLogout, "");
}

// Each session gets the products of the desk it signed in through.
void TDeskTrading::PushProducts()
{
    for (const TSession& Session : FSessions)
        if (Session.Link && Session.Desk)
            Session.Desk->PushTo(*Session.Link, TradeCmd::Products, ProductRecords(*Session.Desk));
}

void TDeskTrading::PushBillList(const std::string& CustId, bool Pending)
{
    // Sends the same records a bills query returns, under the command for a full list.
    PushTo(CustId, Pending ? TradeCmd::PendBillsFull : TradeCmd::BillsFull, BillRecords(CustId, Pending));
}

// Why, when given, receives the refusal text, which is empty on success.
bool TDeskTrading::SetBalance(const std::string& CustId, double Balance, std::string* Why)
{
    const std::string Fault = ApplyBalance(CustId, Balance);
    if (Why)
        *Why = Fault;
    return Fault.empty();
}

// Checks in order the account, exact cents of the new balance, that its positions' profits would
// stay exact on it, and that the change is exact; an equal balance books nothing. Example: 10000
// set to 10250.50 books an AD movement of 250.50.
std::string TDeskTrading::ApplyBalance(const std::string& CustId, double Balance)
{
    TDeskAccount* Account = AccountOf(CustId);
    if (!Account)
        return "no account " + CustId;
    double Set = 0;
    // The bound printed in the refusals: ExactMoney formatted as a plain amount.
    const std::string Bound = FormatAmountPlain(0, false, "", ExactMoney);
    if (!BalanceInCents(Balance, Set))
        return "balance not below " + Bound + " in size";
    if (!Bookable(*Account, Set, nullptr, 0))
        return "the positions of " + Account->CustId + " could then book " + Bound + " or more in size";
    // The change is an adjustment the statement shows, not a new opening balance.
    const double Change = Cents(Set - Account->Balance);
    if (!CentsExact(Change))
        return "an adjustment of " + Bound + " or more in size";
    if (Change == 0)
        return "";
    Account->Balance = Set;
    BookFund(*Account, "AD", Change, ServerNow());
    Log(FormatC("desk adjustment %s: %.2f, balance %.2f", Account->CustId.c_str(), Change, Account->Balance));
    return "";
}

bool TDeskTrading::CoversFill(const TDeskAccount& Account, const std::string& Symbol, int32_t Amount, double Bid,
                              double Ask, double Margin, double Held, double& After) const
{
    // Example: free margin 2000, nothing held, a spread of -20 and a margin of 1080.10 give After
    // 899.90, which covers; Bookable then checks the balance with that loss.
    const double Spread = SpreadValue(Symbol, Amount, Bid, Ask);
    After = FreeMargin(Account.CustId) + Held + Spread - Margin;
    return Covers(After) && Bookable(Account, Account.Balance, nullptr, Spread);
}

// Whether the balance and the account's floating profits stay exact in cents: profits and losses
// are summed apart into a highest and a lowest total so offsetting bills cannot hide a large one.
// Loss is added to the lowest total, and At values its symbol at that tick.
bool TDeskTrading::Bookable(const TDeskAccount& Account, double Balance, const TTickRec* At, double Loss) const
{
    double Highest = Balance, Lowest = Balance + Cents(Loss);
    for (int I = 0; I < FOpen->GetCount(); ++I) {
        const TCustBillItem& Bill = *FOpen->GetItem(I);
        double Profit = 0;
        if (!SameText(Bill.CustId, Account.CustId) || !FloatingProfit(Bill, Profit, At))
            continue;
        if (!CentsExact(Profit))
            return false;
        (Profit > 0 ? Highest : Lowest) += Cents(Profit);
    }
    return CentsExact(Highest) && CentsExact(Lowest);
}

// The desk's tick check: names the first account holding the tick's symbol whose figures at that
// tick would leave exact cents; an empty text lets the tick through.
std::string TDeskTrading::BookingFault(const TTickRec& Tick) const
{
    for (const TDeskAccount& Account : FConfig.Accounts)
        if (Holds(Account, Tick.SymbolText()) && !Bookable(Account, Account.Balance, &Tick, 0))
            return Account.CustId + " could book " + FormatAmountPlain(0, false, "", ExactMoney) + " or more in size";
    return "";
}

void TDeskTrading::AddBill(const TCustBillItem& Bill)
{
    TCustBills& List = Bill.State == StatePending ? *FPending : *FOpen;
    // Filed by State: a pending bill goes to the pending list and any other state to the open
    // list; every field is copied, BillId included.
    List.AddBill(Bill.BillId)->AssignExcept(&Bill, {});
}

void TDeskTrading::AddHistory(const TCustHistoryItem& Item)
{
    // Copies the row as given; no balance changes and no ticket is drawn.
    FHistory->Add()->AssignExcept(&Item, {});
}

void TDeskTrading::AddFund(const TCustFundItem& Item)
{
    // Copies the movement as given, its FID included; the balance is not touched.
    FFunds->Add()->AssignExcept(&Item, {});
}
