// The simulated desk's dealing under random orders (with levels and large lots), pending entries, ticks through
// the desk's entry and its control line (odd ones included), closes, level changes and balance changes, sent
// over a trading link as the terminal sends them. After every step it checks what a desk promises, against
// figures of its own: a tick is refused exactly when it is no price, else dealt on at the product's digits; no
// position stays open whose level the tick crossed, no pending order that it reached; every close and fill the
// desk makes on its own is at the market (a stop-loss so at or worse than its level, a take-profit at or
// better); no fill leaves the free margin negative; a forced close comes exactly when due, the largest loss
// first; balance + floating = equity; the statement holds (opening + lines = closing = balance, in cents).
// Prices and balances go up to and past their bounds (huge and tiny finite ones too): what is beyond them is
// refused and changes nothing, and no amount the desk sends is ever non-finite, nor a balance or profit beyond
// the range where its cents are exact.
// An input is three bytes of account settings, then steps of one byte each followed by their numbers.

#include "DeskTestClient.h"
#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UCustFunds.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UDeskControl.h"
#include "UDeskSim.h"
#include "UDeskTrading.h"
#include "UOrderRules.h"
#include "UTickRec.h"
#include "UTradeCommands.h"

#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QEvent>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using FuzzSupport::Take;

struct TProductDef
{
    const char* Symbol;
    int Digits;
    double Start;
    int Spread;
    int DAmount;
    bool DollarBase; // the dollar is the base: a point is worth 1 / ask dollars
};
constexpr TProductDef Products[] = {
    { "EURUSD", 5, 1.08500, 2, 100000, false },
    { "USDJPY", 3, 151.200, 2, 100000, true },
    { "XAUUSD", 2, 2350.00, 30, 100, false },
};
constexpr int ProductCount = static_cast<int>(std::size(Products));
constexpr double PriceEps = 1e-9;
constexpr double MoneyEps = 1e-6;
constexpr int MaxSteps = 48;
const std::string CustId = "F1";

// What the fuzzer keeps of a position or pending order.
struct TBill
{
    std::string BillId;
    std::string Symbol;
    int32_t itype = 0;
    std::string stype;
    int32_t State = 0;
    int32_t Qty = 0;
    int32_t CloseQty = 0;
    int32_t Amount = 0;
    int32_t CloseAmount = 0;
    double OpenPrice = 0;
    double Stop = 0;
    double Limit = 0;
    double usedMrg = 0;
};

TBill BillOf(const TCustBillItem& B)
{
    return { B.BillId, B.Symbol,      B.itype,     B.stype, B.State, B.Qty,    B.CloseQty,
             B.Amount, B.CloseAmount, B.OpenPrice, B.Stop,  B.Limit, B.usedMrg };
}

using TBills = std::map<std::string, TBill>;

template <class T> bool ReadRecord(const std::string& Bytes, T& Item)
{
    size_t Used = 0;
    return PropRecord::ReadRecordFromBuf(Item, Bytes.data(), Bytes.size(), Used);
}

bool Near(double A, double B, double Eps)
{
    return std::fabs(A - B) <= Eps * std::max(1.0, std::max(std::fabs(A), std::fabs(B)));
}

bool WholeCents(double Amount)
{
    return std::fabs(Amount - RoundPrice(Amount, 2)) <= 1e-7;
}

// An amount the desk books: finite, in cents, and below the size where cents stop being exact.
bool ExactCents(double Amount)
{
    return std::fabs(Amount) < TDeskTrading::ExactMoney && WholeCents(Amount);
}

// Two sums of money agree up to the doubles' rounding of amounts of size Scale.
bool MoneyNear(double A, double B, double Scale)
{
    return std::fabs(A - B) <= MoneyEps + 16 * DBL_EPSILON * std::fabs(Scale);
}

constexpr double Ceiling = OrderRules::LevelCeiling;

bool PriceWithin(double Price)
{
    return Price > 0 && Price <= Ceiling;
}

int ProductOf(const std::string& Symbol)
{
    for (int I = 0; I < ProductCount; ++I)
        if (Symbol == Products[I].Symbol)
            return I;
    return -1;
}

double PointOf(int Product)
{
    return std::pow(10.0, -Products[Product].Digits);
}

// One run of the desk for one input: the desk, its dealing and control channel, a link signed in as the account,
// and what the fuzzer expects of them.
class TDealingRun
{
public:
    TDealingRun(double Balance, int32_t UnitSize, bool PendingMargin, int ForceSellLevel)
        : FInitialBalance(Balance)
        , FBalance(Balance)
        , FPendingMargin(PendingMargin)
        , FLevel(ForceSellLevel)
        , FScale(Balance)
    {
        TDeskConfig Config;
        Config.Packed = false;
        Config.QuoteRate = 0;
        for (const TProductDef& P : Products) {
            Config.Products.emplace_back(P.Symbol, P.Digits, P.Start, P.Spread);
            Config.Products.back().DAmount = P.DAmount;
        }
        for (int I = 0; I < ProductCount; ++I) {
            FBid[I] = Products[I].Start;
            FAsk[I] = RoundPrice(Products[I].Start + Products[I].Spread * PointOf(I), Products[I].Digits);
        }
        FDesk = std::make_unique<TDeskSim>(Config);
        std::string Error;
        if (!FDesk->Start(Error))
            Fail("the desk does not start: " + Error);
        TDeskTradingConfig Dealing;
        TDeskAccount Account = TDeskTradingConfig::MakeAccount(CustId, 0, "pw", "C01", Balance);
        Account.UnitSize = UnitSize;
        Dealing.Accounts = { Account };
        Dealing.SysParams = { { "ServerTimeZone", "-5" },
                              { "PendBillUseMrg", PendingMargin ? "1" : "0" },
                              { "Account_ForceSell", std::to_string(ForceSellLevel) } };
        FTrading = std::make_unique<TDeskTrading>(std::move(Dealing));
        FTrading->Attach(*FDesk);
        FControl = std::make_unique<TDeskControl>(*FDesk, *FTrading);
        FLink = std::make_unique<DeskTest::TClient>(FDesk->Port(TDeskPort::Trade));
        Check(FLink->Connected, "the trading link connects");
        TCustomerItem Login;
        Login.CustId = CustId;
        Login.password = GetPasswordHash("pw");
        FLink->Send(1, TradeCmd::Login, DeskTest::RecordBytes(Login));
        Check(FLink->WaitFrames(TradeCmd::LoginOk, 1), "the account signs in");
        FLink->Received.clear();
    }

    ~TDealingRun()
    {
        FLink.reset();
        FControl.reset();
        FTrading.reset();
        FDesk.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Step(const uint8_t*& Data, size_t& Size);

private:
    [[noreturn]] void Fail(const std::string& What) const
    {
        std::fprintf(stderr, "DeskDealing: %s\nsteps:\n%s", What.c_str(), FTrace.c_str());
        std::abort();
    }
    void Check(bool Holds, const char* What) const
    {
        if (!Holds)
            Fail(What);
    }
    void Trace(const std::string& Line) { FTrace += "  " + Line + "\n"; }

    // Steps.
    void Order(int Product, const uint8_t*& Data, size_t& Size, bool Pending);
    void Tick(int Product, const uint8_t*& Data, size_t& Size, bool ByLine);
    void Balance(const uint8_t*& Data, size_t& Size);
    void Close(const uint8_t*& Data, size_t& Size);
    void Modify(const uint8_t*& Data, size_t& Size);
    void Cancel(const uint8_t*& Data, size_t& Size);

    // Waits until the desk handled everything sent so far and takes what it pushed, then its lists and summary.
    void Settle(int TickProduct);
    void Deal(const std::vector<std::pair<uint16_t, std::string>>& Frames, int TickProduct);
    void CheckFigures(const TBills& Open, const TBills& Pending, const TCustFundSummItem& Summary) const;

    // The fuzzer's own figures at the known market.
    double MarketOf(const TBill& Bill, bool Closing) const;
    double Floating(const TBill& Bill) const;
    double Equity(const TBills& Open, double Balance) const;
    double Used(const TBills& Open, const TBills& Pending) const;
    bool Due(const TBills& Open, const TBills& Pending, double Balance) const;
    // The largest size an amount could reach that the account books with Balance when Product is quoted at Bid and
    // Ask: a profit, or the balance after closing its positions in any order.
    double Reach(const TBills& Open, int Product, double Bid, double Ask, double Balance);
    // Amounts of this size were booked: the doubles' sums of them are exact to this scale only.
    void Booked(double Amount) { FScale = std::max(FScale, std::fabs(Amount)); }
    void CheckAmounts(std::initializer_list<double> Amounts, const char* What) const
    {
        for (const double Amount : Amounts)
            Check(std::isfinite(Amount), What);
    }
    double FillMargin(const TBill& Bill) const;
    bool Crossed(const TBill& Bill) const;
    bool Reached(const TBill& Order) const;
    const TBill* Pick(TBills& Bills, uint8_t Index);
    std::string LevelText(int Product, double Level) const;

    std::unique_ptr<TDeskSim> FDesk;
    std::unique_ptr<TDeskTrading> FTrading;
    std::unique_ptr<TDeskControl> FControl;
    std::unique_ptr<DeskTest::TClient> FLink;
    const double FInitialBalance;
    double FBalance;
    // A balance set on the control line: the account pushed then gives the new balance.
    bool FBalanceSet = false;
    const bool FPendingMargin;
    const int FLevel;
    double FBid[ProductCount] {};
    double FAsk[ProductCount] {};
    TBills FOpen;
    TBills FPending;
    std::string FTrace;
    double FScale;
};

double TDealingRun::MarketOf(const TBill& Bill, bool Closing) const
{
    const int P = ProductOf(Bill.Symbol);
    const bool Buy = Bill.itype == 1;
    // A buy closes at the bid and opens at the ask, a sell the other way round.
    return Buy == Closing ? FBid[P] : FAsk[P];
}

double TDealingRun::Floating(const TBill& Bill) const
{
    const int P = ProductOf(Bill.Symbol);
    const double Rate = Products[P].DollarBase ? RoundPrice(1.0 / FAsk[P], 4) : 1.0;
    return (Bill.itype == 1 ? 1 : -1) * (MarketOf(Bill, true) - Bill.OpenPrice) * (Bill.Amount - Bill.CloseAmount)
        * Rate;
}

double TDealingRun::Equity(const TBills& Open, double Balance) const
{
    double Sum = Balance;
    for (const auto& [Ticket, Bill] : Open)
        Sum += Floating(Bill);
    return Sum;
}

double TDealingRun::Used(const TBills& Open, const TBills& Pending) const
{
    double Sum = 0;
    for (const auto& [Ticket, Bill] : Open)
        Sum += Bill.usedMrg;
    if (FPendingMargin)
        for (const auto& [Ticket, Bill] : Pending)
            Sum += Bill.usedMrg;
    return Sum;
}

bool TDealingRun::Due(const TBills& Open, const TBills& Pending, double Balance) const
{
    TCustomerItem Figures;
    Figures.Equity = Equity(Open, Balance);
    Figures.usedMrg = Used(Open, Pending);
    return Figures.usedMrg > 0 && Figures.GetMarginLevel() <= FLevel;
}

double TDealingRun::Reach(const TBills& Open, int Product, double Bid, double Ask, double Balance)
{
    const double KeptBid = FBid[Product], KeptAsk = FAsk[Product];
    FBid[Product] = Bid;
    FAsk[Product] = Ask;
    double Gains = Balance, Losses = Balance, Largest = 0;
    for (const auto& [Ticket, Bill] : Open) {
        const double Profit = Floating(Bill);
        (Profit > 0 ? Gains : Losses) += Profit;
        Largest = std::max(Largest, std::fabs(Profit));
    }
    FBid[Product] = KeptBid;
    FAsk[Product] = KeptAsk;
    return std::max({ Largest, std::fabs(Gains), std::fabs(Losses) });
}

// The margin of a fill at the known market: the amount at the account's leverage of 100 times the mid price (1
// where the dollar is the base).
double TDealingRun::FillMargin(const TBill& Bill) const
{
    const int P = ProductOf(Bill.Symbol);
    const double Rate = Products[P].DollarBase ? 1.0 : RoundPrice((FBid[P] + FAsk[P]) / 2, Products[P].Digits);
    return static_cast<double>(Bill.Amount) / 100 * Rate;
}

bool TDealingRun::Crossed(const TBill& Bill) const
{
    const double Market = MarketOf(Bill, true);
    if (Bill.itype == 1)
        return (Bill.Stop > 0 && Market <= Bill.Stop + PriceEps) || (Bill.Limit > 0 && Market >= Bill.Limit - PriceEps);
    return (Bill.Stop > 0 && Market >= Bill.Stop - PriceEps) || (Bill.Limit > 0 && Market <= Bill.Limit + PriceEps);
}

bool TDealingRun::Reached(const TBill& Order) const
{
    const double Market = MarketOf(Order, false);
    const bool Above = (Order.itype == 1) == (Order.stype == "ES");
    return Above ? Market >= Order.OpenPrice - PriceEps : Market <= Order.OpenPrice + PriceEps;
}

const TBill* TDealingRun::Pick(TBills& Bills, uint8_t Index)
{
    if (Bills.empty())
        return nullptr;
    auto It = Bills.begin();
    std::advance(It, Index % Bills.size());
    return &It->second;
}

std::string TDealingRun::LevelText(int Product, double Level) const
{
    return FormatAmountPlain(Products[Product].Digits, false, "", Level);
}

void TDealingRun::Step(const uint8_t*& Data, size_t& Size)
{
    const uint8_t Code = Take<uint8_t>(Data, Size);
    const int Product = (Code >> 3) % ProductCount;
    switch (Code % 8) {
    case 0:
    case 1:
        Order(Product, Data, Size, Code % 8 == 1);
        break;
    case 2:
    case 3:
        Tick(Product, Data, Size, Code % 8 == 3);
        break;
    case 4:
        Balance(Data, Size);
        break;
    case 5:
        Close(Data, Size);
        break;
    case 6:
        Modify(Data, Size);
        break;
    default:
        Cancel(Data, Size);
        break;
    }
}

void TDealingRun::Order(int Product, const uint8_t*& Data, size_t& Size, bool Pending)
{
    const uint8_t Flags = Take<uint8_t>(Data, Size);
    const int32_t Qty = Take<uint16_t>(Data, Size);
    const int16_t EntryOffset = Take<int16_t>(Data, Size);
    const int16_t StopOffset = Take<int16_t>(Data, Size);
    const int16_t LimitOffset = Take<int16_t>(Data, Size);
    const double Point = PointOf(Product);
    const int Digits = Products[Product].Digits;
    TCustBillItem O;
    O.Symbol = Products[Product].Symbol;
    O.itype = Flags & 1;
    O.stype = !Pending ? "MO" : (Flags & 2) ? "ES" : "EL";
    O.State = Pending ? 2 : 1;
    O.Qty = Qty;
    const double Base = O.itype == 1 ? FAsk[Product] : FBid[Product];
    // Now and then an entry far off: huge, tiny, at the ceiling and past it.
    const double FarEntries[] = { 1e304, 1e12, Ceiling, Ceiling + Point, 1e-300, Point / 3, Base * 1000, Base / 1000 };
    if (Pending)
        O.OpenPrice = RoundPrice((Flags & 0x80) ? FarEntries[EntryOffset & 7] : Base + EntryOffset * Point, Digits);
    // Levels as the dialogs send them, on the product's grid, around the entry; an offset of 0 sets none.
    const double From = Pending ? O.OpenPrice : Base;
    O.Stop = StopOffset == 0 ? 0 : RoundPrice(From + StopOffset * Point, Digits);
    O.Limit = LimitOffset == 0 ? 0 : RoundPrice(From + LimitOffset * Point, Digits);
    Trace(std::string(Pending ? "pending " : "order ") + O.stype + " " + O.Symbol + (O.itype ? " buy " : " sell ")
          + std::to_string(Qty) + " entry " + LevelText(Product, O.OpenPrice) + " stop " + LevelText(Product, O.Stop)
          + " limit " + LevelText(Product, O.Limit));
    FLink->Send(0, TradeCmd::NewBill, DeskTest::RecordBytes(O));
    Settle(-1);
}

void TDealingRun::Tick(int Product, const uint8_t*& Data, size_t& Size, bool ByLine)
{
    const int16_t Offset = Take<int16_t>(Data, Size);
    const int8_t Spread = Take<int8_t>(Data, Size);
    const uint8_t Tenths = Take<uint8_t>(Data, Size);
    const uint8_t Odd = Take<uint8_t>(Data, Size);
    const double Point = PointOf(Product);
    const int Digits = Products[Product].Digits;
    // Prices a tenth of a point finer than the product's, now and then no price at all.
    double Bid = FBid[Product] + Offset * Point + (Tenths % 10) * Point / 10;
    double Ask = Bid + Spread * Point;
    // Past the first sixteen, huge and tiny finite prices, at the ceiling and past it, and jumps.
    const double Far[] = { 1e304, 1e12, Ceiling, Ceiling + Point, 1e-300, Bid * 1000, Bid * 100, Bid / 1000 };
    if (Odd >= 0xF0) {
        Bid = Far[Odd & 7];
        Ask = (Odd & 8) ? Bid : Bid + Spread * Point;
    } else {
        switch (Odd % 16) {
        case 0:
            Bid = std::nan("");
            break;
        case 1:
            Ask = INFINITY;
            break;
        case 2:
            Bid = -Bid;
            break;
        case 3:
            Bid = 0;
            break;
        case 4:
            Bid = Point / 3;
            Ask = Point / 3;
            break;
        default:
            break;
        }
    }
    std::string Refused;
    if (ByLine) {
        // As typed: the product's decimals and one more (a huge price has some 300 digits).
        char Line[1024];
        std::snprintf(Line, sizeof(Line), "tick %s %.*f %.*f", Products[Product].Symbol, Digits + 1, Bid, Digits + 1,
                      Ask);
        Trace(Line);
        const std::string Answer = FControl->Execute(Line);
        Check(Answer.rfind("OK", 0) == 0 || Answer.rfind("ERR", 0) == 0, "a control line is answered");
        if (Answer.rfind("ERR", 0) == 0)
            Refused = Answer;
        // What the desk read: the typed text's values.
        Bid = std::strtod(Line + std::strlen("tick ") + std::strlen(Products[Product].Symbol) + 1, nullptr);
        Ask = std::strtod(std::strrchr(Line, ' ') + 1, nullptr);
    } else {
        TTickRec T {};
        std::memcpy(T.Symbol, Products[Product].Symbol, std::strlen(Products[Product].Symbol));
        T.Bid = Bid;
        T.High = Bid;
        T.Low = Bid;
        T.Ask = Ask;
        T.Trend = 1;
        Trace("tick " + std::string(Products[Product].Symbol) + " " + std::to_string(Bid) + " " + std::to_string(Ask));
        const TDeskSim::TPlacedTick Placed = FDesk->MoveQuote(T);
        Refused = Placed.Refused;
        const double Sent = Placed.Tick.Bid;
        Check(!Placed.Quoted || Sent == RoundPrice(Bid, Digits), "the tick went out as placed");
    }
    const double PlacedBid = RoundPrice(Bid, Digits), PlacedAsk = RoundPrice(Ask, Digits);
    const bool NoPrice
        = !std::isfinite(Bid) || !std::isfinite(Ask) || Bid <= 0 || Ask < Bid || PlacedBid <= 0 || Ask > Ceiling;
    if (NoPrice) {
        Check(!Refused.empty(), "a tick of no price was taken");
    } else {
        // A tick at which the account could book beyond the exact range is refused; about at the bound, either way.
        const double Reaches = Reach(FOpen, Product, PlacedBid, PlacedAsk, FBalance);
        if (Reaches < TDeskTrading::ExactMoney * (1 - 1e-9))
            Check(Refused.empty(), "a tick was refused");
        else if (Reaches > TDeskTrading::ExactMoney * (1 + 1e-9))
            Check(!Refused.empty(), "a tick the books cannot hold was taken");
    }
    const bool Placed = Refused.empty();
    if (Placed) {
        FBid[Product] = PlacedBid;
        FAsk[Product] = PlacedAsk;
    }
    double DeskBid = 0, DeskAsk = 0;
    Check(FDesk->CurrentQuote(Products[Product].Symbol, DeskBid, DeskAsk), "the desk quotes its product");
    Check(DeskBid == FBid[Product] && DeskAsk == FAsk[Product], "the desk's market is the tick as placed");
    Settle(Placed ? Product : -2);
}

void TDealingRun::Balance(const uint8_t*& Data, size_t& Size)
{
    const int32_t Mills = Take<int32_t>(Data, Size);
    const bool Odd = (Mills & 0xFF) == 0x7F;
    // Now and then a balance up to and past the bound of exact cents, or the largest double.
    const double Edges[] = { 9999999999999.99, 9999999999999.995, 1e13, 1e20 };
    double Value = Mills / 1000.0;
    if ((Mills & 0xFF) == 0x7E)
        Value = (Mills >> 12) / 1000.0 * std::pow(10.0, (Mills >> 8) & 15);
    else if ((Mills & 0xFF) == 0x7D)
        Value = std::copysign(Mills & 0x100 ? DBL_MAX : Edges[(Mills >> 9) & 3], Mills);
    const std::string Line
        = "account " + CustId + " balance=" + (Odd ? std::string("nan") : FormatAmountPlain(3, false, "", Value));
    Trace(Line);
    const std::string Answer = FControl->Execute(Line);
    const bool Refused = Answer.rfind("ERR", 0) == 0;
    // What the desk sets: the balance it read in cents, when it and the adjustment to it keep their cents exact.
    const double Read = std::strtod(Line.c_str() + Line.find('=') + 1, nullptr);
    const double Set = RoundHalfAway(Read, 2);
    const double Limit = TDeskTrading::ExactMoney;
    if (Odd || !(std::fabs(Read) < Limit) || !(std::fabs(Set) < Limit)) {
        Check(Refused, "a balance beyond the exact range was taken");
    } else {
        // The adjustment and what the positions could book on top: about at the bound, either way.
        const double Reaches = std::max(std::fabs(Set - FBalance), Reach(FOpen, 0, FBid[0], FAsk[0], Set));
        if (Reaches < Limit * (1 - 1e-9))
            Check(!Refused, "a balance was refused");
        else if (Reaches > Limit * (1 + 1e-9))
            Check(Refused, "a balance the books cannot hold was taken");
    }
    const double Before = FBalance;
    FBalanceSet = true;
    Settle(-1);
    FBalanceSet = false;
    if (!Refused) {
        Check(FBalance == Set, "the balance is the one set, in cents");
        Booked(Set);
    } else {
        Check(FBalance == Before, "a refused balance changes nothing");
    }
}

void TDealingRun::Close(const uint8_t*& Data, size_t& Size)
{
    const uint8_t Index = Take<uint8_t>(Data, Size);
    const uint16_t Qty = Take<uint16_t>(Data, Size);
    const TBill* Bill = Pick(FOpen, Index);
    if (!Bill)
        return;
    const int32_t Open = Bill->Qty - Bill->CloseQty;
    TCustBillItem Request;
    Request.stype = "CT";
    Request.RefBillId = Bill->BillId;
    Request.Qty = Qty == 0 || Open <= 0 ? Open : 1 + Qty % Open;
    Trace("close " + Bill->BillId + " " + std::to_string(Request.Qty));
    FLink->Send(0, TradeCmd::CloseBill, DeskTest::RecordBytes(Request));
    Settle(-1);
}

void TDealingRun::Modify(const uint8_t*& Data, size_t& Size)
{
    const uint8_t Index = Take<uint8_t>(Data, Size);
    const int16_t StopOffset = Take<int16_t>(Data, Size);
    const int16_t LimitOffset = Take<int16_t>(Data, Size);
    const bool Pending = Index & 0x80;
    const TBill* Bill = Pick(Pending ? FPending : FOpen, Index);
    if (!Bill)
        return;
    const int Product = ProductOf(Bill->Symbol);
    const double From = Pending ? Bill->OpenPrice : MarketOf(*Bill, true);
    TCustBillItem Request;
    Request.BillId = Bill->BillId;
    Request.Symbol = Bill->Symbol;
    Request.itype = Bill->itype;
    Request.stype = Bill->stype;
    Request.OpenPrice = Bill->OpenPrice;
    Request.Stop = StopOffset == 0 ? 0 : RoundPrice(From + StopOffset * PointOf(Product), Products[Product].Digits);
    Request.Limit = LimitOffset == 0 ? 0 : RoundPrice(From + LimitOffset * PointOf(Product), Products[Product].Digits);
    Trace("modify " + Bill->BillId + " stop " + LevelText(Product, Request.Stop) + " limit "
          + LevelText(Product, Request.Limit));
    FLink->Send(5, TradeCmd::ModifyBill, DeskTest::RecordBytes(Request));
    Settle(-1);
}

void TDealingRun::Cancel(const uint8_t*& Data, size_t& Size)
{
    const TBill* Bill = Pick(FPending, Take<uint8_t>(Data, Size));
    if (!Bill)
        return;
    Trace("cancel " + Bill->BillId);
    TCustBillItem Request;
    Request.BillId = Bill->BillId;
    FLink->Send(6, TradeCmd::CancelPending, DeskTest::RecordBytes(Request));
    Settle(-1);
}

void TDealingRun::Settle(int TickProduct)
{
    // A reply on the same link comes after everything the requests before it made the desk push.
    TCustFund_Query Query;
    Query.CustId = CustId;
    FLink->Send(9, TradeCmd::FundSummary, DeskTest::RecordBytes(Query));
    Check(FLink->WaitFrames(TradeCmd::FundSummary, 1), "the desk answers");
    FControl->Execute("positions " + CustId);
    FControl->Execute("pending " + CustId);
    Check(FLink->WaitFrames(TradeCmd::PendBillsFull, 1), "the desk pushes its lists");
    const auto Frames = FLink->AllFrames();
    FLink->Received.clear();

    std::vector<std::pair<uint16_t, std::string>> Pushes;
    TCustFundSummItem Summary;
    TBills Open, Pending;
    for (const auto& [Cmd, Payload] : Frames) {
        if (Cmd == TradeCmd::FundSummary) {
            Check(ReadRecord(Payload, Summary), "the summary reads");
        } else if (Cmd == TradeCmd::BillsFull || Cmd == TradeCmd::PendBillsFull) {
            TCustBills List(Cmd == TradeCmd::PendBillsFull);
            Check(List.ReadFromBuf(Payload.data(), Payload.size(), true), "a list reads");
            for (int I = 0; I < List.GetCount(); ++I)
                (Cmd == TradeCmd::BillsFull ? Open : Pending)[List.GetItem(I)->BillId] = BillOf(*List.GetItem(I));
        } else {
            Pushes.emplace_back(Cmd, Payload);
        }
    }
    if (TickProduct == -2)
        Check(Pushes.empty(), "a refused tick deals on nothing");
    Deal(Pushes, TickProduct);
    Check(Open.size() == FOpen.size() && Pending.size() == FPending.size(), "the lists are what the pushes made");
    for (const auto& [Ticket, Bill] : Open)
        Check(FOpen.count(Ticket) == 1, "the open list is what the pushes made");
    for (const auto& [Ticket, Bill] : Pending)
        Check(FPending.count(Ticket) == 1, "the pending list is what the pushes made");
    FOpen = Open;
    FPending = Pending;
    Check(Near(Summary.Balance, FBalance, 1e-9) || std::fabs(Summary.Balance - FBalance) <= MoneyEps,
          "the balance is the one the pushes told");
    FBalance = Summary.Balance;
    CheckFigures(Open, Pending, Summary);
}

void TDealingRun::Deal(const std::vector<std::pair<uint16_t, std::string>>& Frames, int TickProduct)
{
    const bool OnTick = TickProduct >= 0;
    bool Forced = false;
    std::map<std::string, bool> Closing;
    for (const auto& [Cmd, Payload] : Frames) {
        TCustBillItem Record;
        TBill Bill;
        TCustHistoryItem Closed;
        TCustomerItem Account;
        switch (Cmd) {
        case TradeCmd::PendBillsChanged:
            Check(ReadRecord(Payload, Record), "a pending order reads");
            Bill = BillOf(Record);
            CheckAmounts({ Record.OpenPrice, Record.Price, Record.Stop, Record.Limit, Record.usedMrg },
                         "a pending order carries no number that is none");
            if (Bill.State == 2) {
                Check(!OnTick, "a tick places no pending order");
                Check(PriceWithin(Bill.OpenPrice), "a pending order's entry is a price within the ceiling");
                FPending[Bill.BillId] = Bill;
            } else if (Bill.State == 4 && OnTick) {
                // Cancelled by the desk: reached, and its fill would leave the free margin negative.
                Check(FPending.count(Bill.BillId) == 1, "a cancelled order was pending");
                Check(Reached(Bill), "a cancelled order was reached");
                TBills After = FOpen, Left = FPending;
                Left.erase(Bill.BillId);
                TBill Filled = Bill;
                Filled.OpenPrice = MarketOf(Bill, false);
                Filled.usedMrg = FillMargin(Bill);
                After[Bill.BillId] = Filled;
                // Or its spread lost, the books could no longer keep their cents exact.
                const double Free = Equity(After, FBalance) - Used(After, Left);
                Check(Free < MoneyEps + 16 * DBL_EPSILON * FScale
                          || Reach(After, 0, FBid[0], FAsk[0], FBalance) > TDeskTrading::ExactMoney * (1 - 1e-9),
                      "an order its free margin covers was cancelled");
                FPending.erase(Bill.BillId);
            } else {
                Check(FPending.count(Bill.BillId) == 1, "a pending order that left was pending");
                if (Bill.State == 1) {
                    Check(OnTick, "only a tick fills");
                    Check(Reached(Bill), "a fill was reached");
                }
                FPending.erase(Bill.BillId);
            }
            break;
        case TradeCmd::BillsChanged:
            Check(ReadRecord(Payload, Record), "a position reads");
            Bill = BillOf(Record);
            CheckAmounts(
                { Record.OpenPrice, Record.Price, Record.ClosePrice, Record.Stop, Record.Limit, Record.usedMrg },
                "a position carries no number that is none");
            if (Bill.State == 3) {
                Check(FOpen.count(Bill.BillId) == 1, "a closed position was open");
                Closing[Bill.BillId] = true;
                break;
            }
            Check(Bill.State == 1, "a position is open or closed");
            if (FOpen.count(Bill.BillId) == 0) {
                // A new position, at the market of its side.
                Check(FPending.count(Bill.BillId) == 0, "a fill leaves the pending list first");
                Check(Bill.OpenPrice == MarketOf(Bill, false), "a position opens at the market");
                TBills After = FOpen;
                After[Bill.BillId] = Bill;
                Check(Equity(After, FBalance) - Used(After, FPending) >= -MoneyEps - 16 * DBL_EPSILON * FScale,
                      "a fill leaves the free margin negative");
            } else {
                Check(!OnTick, "a tick changes no open position but by closing it");
            }
            FOpen[Bill.BillId] = Bill;
            break;
        default:
            break;
        }
        if (Cmd == TradeCmd::HistorysAdded) {
            Check(ReadRecord(Payload, Closed), "a closed trade reads");
            CheckAmounts({ Closed.OPENPRICE, Closed.CLOSEPRICE, Closed.Netpl },
                         "a closed trade carries no number that is none");
            Check(ExactCents(Closed.MTMPL), "a profit is booked in cents it keeps exact");
            Booked(Closed.MTMPL);
            const auto It = FOpen.find(Closed.OPENBILLID);
            Check(It != FOpen.end(), "a closed trade was an open position");
            const TBill& Position = It->second;
            Check(Closed.CLOSEPRICE == MarketOf(Position, true), "a close is at the market");
            TBill Part = Position;
            Part.Amount = Closed.AMOUNT;
            Part.CloseAmount = 0;
            // In cents: half a cent off at most.
            Check(std::fabs(Closed.MTMPL - Floating(Part))
                      <= 0.005 + MoneyEps + 16 * DBL_EPSILON * std::fabs(Closed.MTMPL),
                  "a close books its profit");
            if (OnTick) {
                Check(Closing.count(Closed.OPENBILLID) == 1, "a tick closes whole positions");
                const bool Level = ProductOf(Position.Symbol) == TickProduct && Crossed(Position);
                if (Level) {
                    const double Price = Closed.CLOSEPRICE;
                    const bool Buy = Position.itype == 1;
                    const bool Stop = Position.Stop > 0 && (Buy ? Price <= Position.Stop : Price >= Position.Stop);
                    const bool Limit = Position.Limit > 0 && (Buy ? Price >= Position.Limit : Price <= Position.Limit);
                    Check(Stop || Limit, "a stop-loss closes at or worse, a take-profit at or better than its level");
                } else {
                    Check(Due(FOpen, FPending, FBalance), "a forced close when none was due");
                    const double Loss = Floating(Position);
                    for (const auto& [Ticket, Other] : FOpen)
                        Check(Loss <= Floating(Other) + MoneyEps + 16 * DBL_EPSILON * std::fabs(Loss),
                              "the forced sell closes the largest loss first");
                    Forced = true;
                }
            }
            // As the desk books it, in cents.
            FBalance = RoundHalfAway(FBalance + Closed.MTMPL, 2);
            Check(ExactCents(FBalance), "a balance keeps its cents exact");
            Booked(FBalance);
            if (Closing.count(Closed.OPENBILLID) == 1)
                FOpen.erase(It);
        } else if (Cmd == TradeCmd::Customer) {
            Check(ReadRecord(Payload, Account), "the account reads");
            CheckAmounts({ Account.Balance, Account.Equity }, "the account carries no number that is none");
            if (FBalanceSet)
                FBalance = Account.Balance;
            Check(ExactCents(Account.Balance), "the account's balance keeps its cents exact");
            Check(MoneyNear(Account.Balance, FBalance, FBalance), "the account pushed carries the booked balance");
        } else if (OnTick
                   && (Cmd == TradeCmd::ResultNew || Cmd == TradeCmd::ResultClose || Cmd == TradeCmd::ResultPending
                       || Cmd == TradeCmd::ResultCloseAll)) {
            Fail("a tick answers no request");
        }
    }
    if (!OnTick)
        return;
    bool Holds = false;
    for (const auto& [Ticket, Bill] : FOpen) {
        const bool Ticked = ProductOf(Bill.Symbol) == TickProduct;
        Holds = Holds || Ticked;
        Check(!Ticked || !Crossed(Bill), "a position stays open whose level the tick crossed");
    }
    for (const auto& [Ticket, Order] : FPending)
        Check(ProductOf(Order.Symbol) != TickProduct || !Reached(Order), "a pending order stays that the tick reached");
    if ((Holds || Forced) && !FOpen.empty())
        Check(!Due(FOpen, FPending, FBalance), "a forced close was due and not made");
}

void TDealingRun::CheckFigures(const TBills& Open, const TBills& Pending, const TCustFundSummItem& Summary) const
{
    // Balance + floating = equity, at the known market.
    const double Equity = this->Equity(Open, FBalance);
    CheckAmounts({ Summary.Balance, Summary.Balance_Start, Summary.Balance_End, Summary.Equity, Summary.usedMrg,
                   Summary.MTMpl, Summary.Amount_DP, Summary.Amount_WH, Summary.Amount_PL, Summary.Amount_PF,
                   Summary.Amount_CF, Summary.Amount_FC, Summary.Amount_AD, Summary.Amount_DV },
                 "the summary carries no number that is none");
    Check(Near(Summary.Equity, Equity, 1e-9) || std::fabs(Summary.Equity - Equity) <= MoneyEps,
          "balance + floating = equity");
    Check(MoneyNear(Summary.Balance + Summary.MTMpl, Summary.Equity, std::fabs(Summary.MTMpl)),
          "the summary's equity adds up");
    Check(std::fabs(FTrading->FreeMargin(CustId) - (Equity - Used(Open, Pending)))
              <= MoneyEps * std::max(1.0, std::fabs(Equity)),
          "free margin = equity - used margin");
    // The statement of all time: from the first balance, whose lines add up to the balance, in cents as shown.
    Check(ExactCents(Summary.Balance), "the balance is booked in cents it keeps exact");
    // Sums of the movements: exact to the scale of the amounts booked.
    Check(MoneyNear(Summary.Balance_Start, FInitialBalance, FScale), "the statement opens with the first balance");
    Check(MoneyNear(Summary.Balance_End, Summary.Balance, FScale), "the statement closes at the balance");
    const double Lines[] = { Summary.Amount_DP, Summary.Amount_WH, Summary.Amount_PL, Summary.Amount_PF,
                             Summary.Amount_CF, Summary.Amount_FC, Summary.Amount_AD, Summary.Amount_DV };
    double Sum = RoundHalfAway(Summary.Balance_Start, 2);
    for (const double Line : Lines)
        Sum += RoundHalfAway(Line, 2);
    Check(std::fabs(Sum - RoundHalfAway(Summary.Balance_End, 2)) <= 0.001 + 128 * DBL_EPSILON * FScale,
          "opening + lines = closing, in cents");
}

} // namespace

TARNVALE_FUZZ_TARGET(DeskDealing)
{
    FuzzSupport::EnsureApp();
    FuzzSupport::WorkFolder();
    static const double Balances[] = { 10000, 1000, 100000, 500, 250000, 10000.5 };
    static const int32_t UnitSizes[] = { 100000, 10000, 1000 };
    static const int Levels[] = { 70, 50, 100, 30 };
    const double Balance = Balances[Take<uint8_t>(Data, Size) % std::size(Balances)];
    const int32_t UnitSize = UnitSizes[Take<uint8_t>(Data, Size) % std::size(UnitSizes)];
    const uint8_t Flags = Take<uint8_t>(Data, Size);
    TDealingRun Run(Balance, UnitSize, Flags & 1, Levels[(Flags >> 1) % std::size(Levels)]);
    for (int Steps = 0; Size > 0 && Steps < MaxSteps; ++Steps)
        Run.Step(Data, Size);
    return 0;
}
