// The order rules on any lot text, company lot list, product and level: a lot that may be sent is a whole
// number of counts whose amount fits the record, what is sent equals what is shown, lot lists read back as they
// were written, ranges never run backwards and a proposed level passes its own check. An input is 24 bytes of
// numbers (factor, contract size, digits, unit, a price, a maximum, a level) then the lot text, a line feed
// and the company's lot list.

#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UOrderRules.h"
#include "UProducts.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace OrderRules;

namespace {

using FuzzSupport::Take;

void Check(bool Holds)
{
    if (!Holds)
        std::abort();
}

// A value as the product's edit shows it.
std::string Shown(double Value, const TProductItem& P)
{
    return FormatAmountPlain(std::clamp(P.Digit, 0, 7), false, "", RoundPrice(Value, P.Digit));
}

void CheckLot(const TLot& Lot, std::string_view Text, double Factor, int32_t UnitSize)
{
    if (!Lot.Ok()) {
        Check(Lot.Qty == 0 && Lot.Amount == 0);
        return;
    }
    Check(Lot.Qty >= 1 && Lot.Amount >= 1);
    Check(static_cast<int64_t>(Lot.Qty) * UnitSize == Lot.Amount);
    // The lots sent are the lots typed.
    const double Lots = StrToFloat(Text);
    Check(std::fabs(Lots - static_cast<long double>(Lot.Qty) * Factor) <= 1e-8 * std::max(1.0, std::fabs(Lots)));
}

} // namespace

TARNVALE_FUZZ_TARGET(OrderRules)
{
    FuzzSupport::WorkFolder(); // the log of refused lot lists stays there
    static const double Factors[] = { 1, 0.1, 0.01, 0.001, 0.00001, 10, 1e-300, 0, -1, 1e300 };
    static const double Units[] = { 0.0001, 0.01, 0.1, 1, 0.00001, 0, 0.5, 1e-9 };
    const double Factor = Factors[Take<uint8_t>(Data, Size) % std::size(Factors)];
    const int32_t DAmount = Take<int32_t>(Data, Size);
    TProductItem P;
    P.Symbol = "X";
    P.Digit = Take<int8_t>(Data, Size) % 10;
    P.dUnit = Units[Take<uint8_t>(Data, Size) % std::size(Units)];
    const double Price = Take<double>(Data, Size);
    P.Bid = Price;
    P.Ask = Price;
    P.DAmount = DAmount;
    P.StopPips = Take<int8_t>(Data, Size);
    P.LimitPips = P.StopPips;
    P.HangPips = P.StopPips;
    const int32_t Maximum = Take<int32_t>(Data, Size);
    const double Level = Take<float>(Data, Size);
    const std::string_view Rest = FuzzSupport::Text(Data, Size);
    const size_t Break = Rest.find('\n');
    const std::string LotText(Rest.substr(0, Break));
    const std::string QtyList(Break == std::string_view::npos ? std::string_view() : Rest.substr(Break + 1));

    // Lots of a new order.
    const int32_t UnitSize = OrderUnitSize(Factor, DAmount);
    Check(UnitSize >= 0);
    CheckLot(NewOrderLot(LotText, Factor, UnitSize), LotText, Factor, UnitSize);

    // The record filled from them: what is sent equals what is shown.
    TCustomerItem Customer;
    Customer.CustId = "C";
    Customer.UnitSize = static_cast<int32_t>(std::clamp(Factor * 100000, 0.0, 2e9));
    Customer.Leverage = 100;
    TCustBillItem Bill;
    for (const bool Pending : { false, true }) {
        const TLot Lot
            = FillNewOrder(Bill, P, Customer, { Pending, true, LotText, true, Level, true, -Level, Level, 1 });
        if (!Lot.Ok())
            continue;
        Check(Bill.Qty == Lot.Qty && Bill.Amount == Lot.Amount);
        Check(static_cast<int64_t>(Bill.Qty) * Bill.UnitSize == Bill.Amount);
        if (std::isfinite(Level) && P.Digit >= 0 && P.Digit <= 7 && std::fabs(Level) < 1e7) {
            Check(Shown(Bill.Stop, P) == Shown(Level, P) && Bill.Stop == RoundLevel(Bill.Stop, P));
            if (Pending)
                Check(Bill.OpenPrice == RoundLevel(Level, P));
        }
        ValidateNewOrder(Bill, P, 1);
    }

    // Closing a position of the same lots.
    TCustBillItem Position;
    Position.Qty = Maximum;
    Position.CloseQty = Take<int32_t>(Data, Size);
    Position.UnitSize = UnitSize;
    Position.Amount = static_cast<int32_t>(static_cast<uint32_t>(Maximum) * 7u);
    Position.CloseAmount = 0;
    const TLot Close = CloseLot(LotText, Factor, Position);
    if (Close.Ok()) {
        Check(Close.Qty >= 1 && Close.Qty <= static_cast<int64_t>(Position.Qty) - Position.CloseQty);
        Check(Close.Amount >= 1 && Close.Amount <= static_cast<int64_t>(Position.Amount) - Position.CloseAmount);
        TCustBillItem Request;
        FillCloseRequest(Request, Position, Close, false);
        Check(Request.Qty == Close.Qty && Request.Amount == Close.Amount);
    }

    // Lot lists: every item reads back, and all that is open is offered.
    TStringList List;
    FillLotList(QtyList, Factor, Maximum, List);
    const bool Usual = Factor >= 0.00001 && Factor <= 10;
    bool Whole = false;
    for (const std::string& Item : List) {
        double Value = 0;
        Check(TryStrToFloat(Item, Value));
        if (!Usual)
            continue;
        const TLot Lot = NewOrderLot(Item, Factor, 1);
        Check(Lot.Check != TLotCheck::OffStep && Lot.Check != TLotCheck::NotANumber);
        Whole = Whole || (Lot.Ok() && Lot.Qty == Maximum);
    }
    if (Usual && Maximum >= 1 && !List.empty())
        Check(Whole);
    if (!List.empty() && Usual)
        Check(NewOrderLot(List[static_cast<size_t>(IndexOfFloatStr(List, Factor * Maximum))], Factor, 1).Qty == Maximum
              || !Whole);
    LotHint(Factor, MaxLotQty(UnitSize));

    // Ranges and proposals.
    for (const bool AtOrAbove : { true, false }) {
        const TLevelRange Range = LevelRange(Level, AtOrAbove);
        Check(!(Range.Min > Range.Max));
        const double Proposed = ProposedLevel(Level, AtOrAbove, P);
        if (std::isfinite(Level) && std::fabs(Level) < 1e7 && P.Digit >= 0)
            Check(LevelSatisfied(Proposed, Level, AtOrAbove));
    }
    for (const bool Sell : { true, false })
        for (const int PendType : { 0, 1 }) {
            const TLevelRange Range = PendingEntryRange(Sell, PendType, P);
            Check(!(Range.Min > Range.Max));
            PendingEntryPrice(Sell, PendType, Level, P);
        }
    return 0;
}
