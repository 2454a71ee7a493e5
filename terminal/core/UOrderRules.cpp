/*
 * Turns lot texts into whole unit counts and record amounts, checks entry, stop and limit prices
 * against product bounds with a small tolerance, fills new-order and close records, builds the
 * texts shown to the trader, and tallies close-all results. NewOrderLot and CloseLot share one
 * parser, LotCount, and differ only in the ceiling they apply. FillNewOrder checks the lot before
 * it writes any field of the bill. ValidateNewOrder reads the kind, side and market price that
 * FillNewOrder stored, so it runs on a filled bill. Every level check goes through CheckLevel,
 * which combines LevelSatisfied, LevelRange and ProposedLevel, so a refusal always names a bound
 * the trader can type at the product's digits.
 */
#include "UOrderRules.h"

#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UDbcs.h"
#include "UProducts.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UTradeCommands.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrderRules {

namespace {

// A price plus whole pips without the binary noise of the sum.
double Offset(double Price, int32_t Pips, double Unit, int Sign)
{
    // The pips-times-unit product is taken in long double and the sum is rounded to 9 decimals:
    // 1.1 + 20 x 0.0001 gives 1.102, not 1.1020000000000001. Sign is +1 or -1 and picks the side
    // of Price.
    return RoundPrice(Price + Sign * (static_cast<long double>(Pips) * Unit), 9);
}

int Digits(const TProductItem& Product)
{
    // Product.Digit is clamped so that a negative or oversized digit count never reaches the
    // rounding or the pow in ProposedLevel.
    return std::clamp(Product.Digit, 0, MaxPriceDigits);
}

// The counts of Factor a lot text gives, range-checked before the cast. Quotients of decimal texts carry
// binary noise (0.3 / 0.1 = 2.9999999999999996): cut it before asking whether the count is whole.
TLotCheck LotCount(std::string_view LotText, double Factor, int32_t& Qty, TTypedNumber& Text)
{
    double Lots = 0;
    // A plain decimal only: "1e3" is no lot, however a float reader takes it.
    Text = ReadTypedNumber(LotText, -1, Lots);
    // !(Factor > 0) also rejects a NaN Factor. Text keeps the parser's verdict, so a NotANumber
    // refusal can say why the text was no number.
    if (!(Factor > 0) || !std::isfinite(Factor) || Text != TTypedNumber::Ok)
        return TLotCheck::NotANumber;
    // The division is done in long double and compared with the int32 maximum before any narrowing
    // cast, so a huge lot over a tiny Factor is refused rather than overflowing.
    const long double Quotient = static_cast<long double>(Lots) / Factor;
    if (!std::isfinite(Quotient) || Quotient > std::numeric_limits<int32_t>::max())
        return TLotCheck::TooLarge;
    const double Count = RoundPrice(static_cast<double>(Quotient), 9);
    // BelowOne is tested before OffStep, so "0.05" at a Factor of 0.1 (a count of 0.5) is reported
    // as below one rather than off the step.
    if (Count < 1)
        return TLotCheck::BelowOne;
    // This is tested again after rounding, because rounding can lift a quotient just under the
    // maximum past it.
    if (Count > std::numeric_limits<int32_t>::max())
        return TLotCheck::TooLarge;
    // "0.35" at 0.1 gives 3.5, which has a fraction, so the result is OffStep.
    if (Count != std::trunc(Count))
        return TLotCheck::OffStep;
    Qty = static_cast<int32_t>(Count);
    return TLotCheck::Ok;
}

TLot Refused(TLotCheck Check, TTypedNumber Text = TTypedNumber::Ok)
{
    // A refused lot always carries a Qty and Amount of 0.
    return { Check, 0, 0, Text };
}

bool SameLevel(double A, double B)
{
    return std::fabs(A - B) <= LevelTolerance;
}

// A price against its edit's range: from Level up to Ceiling for a lower bound, from 0 up to Level for an upper
// one. Level is checked as computed, within the tolerance; the refusal names it as the product's digits can
// reach it on its allowed side.
TRefusal CheckLevel(TOrderField Field, double Value, double Level, bool AtOrAbove, double Ceiling,
                    const TProductItem& Product)
{
    const TLevelRange Range = LevelRange(Level, AtOrAbove, Ceiling);
    if (!LevelSatisfied(Value, Level, AtOrAbove))
        return { Field, AtOrAbove ? TBoundSide::NotBelow : TBoundSide::NotAbove,
                 ProposedLevel(Level, AtOrAbove, Product) };
    if (Value < Range.Min)
        return { Field, TBoundSide::NotBelow, Range.Min };
    if (Value > Range.Max)
        return { Field, TBoundSide::NotAbove, Range.Max };
    return {};
}

} // namespace

// These are unit counts, not lots; FillLotList turns them into lot texts by way of Factor.
const std::vector<int32_t> BuiltinLotCounts { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 15,
                                              20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100 };

int32_t OrderUnitSize(double Factor, int32_t DAmount)
{
    // Factor x DAmount is computed in long double and rounded to 9 decimals: a Factor of 0.1 at a
    // DAmount of 100000 gives 10000, while 0.00001 at 10000 gives 0.1, which is below 1 and so
    // returns 0. A NaN fails isfinite and also returns 0.
    const double Units = RoundPrice(static_cast<double>(static_cast<long double>(Factor) * DAmount), 9);
    if (!std::isfinite(Units) || Units < 1 || Units > std::numeric_limits<int32_t>::max())
        return 0;
    // A fraction of a unit is dropped: 1.5 x 3 = 4.5 gives 4.
    return static_cast<int32_t>(std::trunc(Units));
}

int32_t MaxLotQty(int32_t UnitSize)
{
    // With a UnitSize of 100000 this gives 21474, so Qty x UnitSize never exceeds the int32
    // maximum.
    return UnitSize < 1 ? 0 : std::numeric_limits<int32_t>::max() / UnitSize;
}

TLot NewOrderLot(std::string_view LotText, double Factor, int32_t UnitSize)
{
    int32_t Qty = 0;
    TTypedNumber Text = TTypedNumber::Ok;
    const TLotCheck Check = LotCount(LotText, Factor, Qty, Text);
    if (Check != TLotCheck::Ok)
        return Refused(Check, Text);
    // A UnitSize of 0 comes from OrderUnitSize when Factor x DAmount is below 1 or out of range;
    // such a lot is refused even when its text is a good number.
    if (UnitSize < 1)
        return Refused(TLotCheck::BelowOne);
    if (Qty > MaxLotQty(UnitSize))
        return Refused(TLotCheck::TooLarge);
    // The product cannot overflow, because Qty is at most MaxLotQty(UnitSize).
    return { TLotCheck::Ok, Qty, Qty * UnitSize, TTypedNumber::Ok };
}

TLot CloseLot(std::string_view LotText, double Factor, const TCustBillItem& Position)
{
    int32_t Qty = 0;
    TTypedNumber Text = TTypedNumber::Ok;
    const TLotCheck Check = LotCount(LotText, Factor, Qty, Text);
    if (Check != TLotCheck::Ok)
        return Refused(Check, Text);
    // The subtraction is done in int64 so a negative or huge difference cannot overflow. If
    // OpenQty is 0 or less, every Qty of at least 1 is refused as TooLarge below.
    const int64_t OpenQty = static_cast<int64_t>(Position.Qty) - Position.CloseQty;
    const int64_t OpenAmount = static_cast<int64_t>(Position.Amount) - Position.CloseAmount;
    if (Qty > OpenQty)
        return Refused(TLotCheck::TooLarge);
    // All that is open closes exactly what is open, whatever its unit size made of the counts.
    if (Qty == OpenQty)
        return OpenAmount >= 1 && OpenAmount <= std::numeric_limits<int32_t>::max()
            ? TLot { TLotCheck::Ok, Qty, static_cast<int32_t>(OpenAmount), TTypedNumber::Ok }
            : Refused(TLotCheck::BelowOne);
    const int64_t Amount = static_cast<int64_t>(Qty) * Position.UnitSize;
    if (Amount < 1)
        return Refused(TLotCheck::BelowOne);
    // A partial close must leave something open. Take OpenQty 3, OpenAmount 150 and UnitSize 100:
    // a Qty of 2 asks for 200, which is at least 150, so it is refused.
    if (Amount >= OpenAmount)
        return Refused(TLotCheck::TooLarge);
    return { TLotCheck::Ok, Qty, static_cast<int32_t>(Amount), TTypedNumber::Ok };
}

std::string LotHint(double Factor, int32_t MaxQty)
{
    const int Decimals = LotFactorDecimals(Factor);
    // The most lots are MaxQty x Factor, computed in long double and printed with the decimals
    // derived from Factor.
    return FromUtf8("数量须为 ") + FormatAmountPlain(Decimals, false, "", Factor) + FromUtf8(" 的整数倍, 最多 ")
        + FormatAmountPlain(Decimals, false, "", static_cast<long double>(MaxQty) * Factor);
}

std::string LotReason(const TLot& Lot, const std::string& Hint)
{
    // Only a NotANumber lot whose text reading failed gets the text's reason in front of the hint;
    // every other refusal gets the hint alone.
    if (Lot.Check != TLotCheck::NotANumber || Lot.Text == TTypedNumber::Ok)
        return Hint;
    return TypedNumberReason(Lot.Text, -1) + (Hint.empty() ? std::string() : FromUtf8("; ") + Hint);
}

void FillLotList(const std::string& QtyList, double Factor, int32_t Maximum, TStringList& List)
{
    if (!QtyList.empty()) {
        try {
            // A parse error surfaces as EConvertError and is caught below, so a bad company list
            // falls back to the built-in counts instead of failing the dialog.
            FillLotStringsFromText(QtyList, ";", List, Factor, Maximum, false);
            if (!List.empty())
                return;
            USysDebugLog::LogFmt("Company lot list \"%s\" holds no lot: the built-in list is used", QtyList.c_str());
        } catch (const EConvertError& E) {
            USysDebugLog::LogFmt("Company lot list \"%s\" is not a list of numbers (%s): the built-in list is used",
                                 QtyList.c_str(), E.what());
        }
    }
    // This is reached when QtyList is empty, when it yields no lot, or when it fails to parse.
    FillLotStrings(BuiltinLotCounts, List, Factor, Maximum);
    // Whatever the list, all that is open can be closed.
    if (Maximum > 0) {
        TStringList Top;
        // Maximum is formatted through the same routine as the list, so the text comparison below
        // matches an entry that is already present.
        FillLotStrings({ Maximum }, Top, Factor, 0);
        if (IndexOfText(List, Top[0]) < 0)
            List.insert(List.begin(), Top[0]);
    }
}

bool LevelSatisfied(double Value, double Level, bool AtOrAbove)
{
    // With a lower bound of 1.1, a value of 1.0999999995 still passes, because it is within
    // LevelTolerance.
    return AtOrAbove ? Value >= Level - LevelTolerance : Value <= Level + LevelTolerance;
}

TLevelRange LevelRange(double Level, bool AtOrAbove, double Ceiling)
{
    // For an upper bound, Min is min(0, Level), so a negative Level still gives Min <= Max. For a
    // lower bound, Max is raised to Level whenever Ceiling lies below it.
    return AtOrAbove ? TLevelRange { Level, std::max(Level, Ceiling) } : TLevelRange { std::min(0.0, Level), Level };
}

double RoundLevel(double Value, const TProductItem& Product)
{
    return RoundPrice(Value, Digits(Product));
}

double ProposedLevel(double Level, bool AtOrAbove, const TProductItem& Product)
{
    const double Rounded = RoundLevel(Level, Product);
    if (LevelSatisfied(Rounded, Level, AtOrAbove))
        return Rounded;
    // At 5 digits, a lower bound of 1.08601234 rounds to 1.08601, which fails the bound, so one
    // step of 0.00001 is added to give 1.08602. An upper bound keeps the rounded 1.08601 because
    // that value passes.
    return RoundLevel(Rounded + (AtOrAbove ? 1 : -1) * std::pow(10.0, -Digits(Product)), Product);
}

double SpinStep(double Value, double Increment, double Min, double Max, bool Up)
{
    // An empty value, or one sitting at a single Increment, jumps to Min (or to Max) instead of
    // stepping, so the first click lands on an allowed level.
    if (Value == 0 || SameLevel(Value, Increment))
        return Min != 0 ? Min : (Max != 0 ? Max : Value);
    return RoundPrice(Up ? Value + Increment : Value - Increment, 9);
}

std::string PendingKind(bool Sell, double OpenPrice, double Price)
{
    // When OpenPrice equals Price, a sell gives "ES" and a buy gives "EL".
    if (Sell)
        return OpenPrice > Price ? "EL" : "ES";
    return OpenPrice > Price ? "ES" : "EL";
}

std::string PendingTypeKind(int PendType)
{
    // Every PendType other than 1 reads as a limit.
    return PendType == 1 ? "ES" : "EL";
}

double PendingEntryBound(bool Sell, int PendType, const TProductItem& Product, bool& AtOrAbove)
{
    return Product.GetHangPrice(Sell, PendType == 1, AtOrAbove);
}

TLevelRange PendingEntryRange(bool Sell, int PendType, const TProductItem& Product)
{
    bool AtOrAbove = false;
    const double Bound = PendingEntryBound(Sell, PendType, Product, AtOrAbove);
    // The range starts at the proposed level, so both of its ends can be typed at the product's
    // digits; it uses the default LevelCeiling.
    return LevelRange(ProposedLevel(Bound, AtOrAbove, Product), AtOrAbove);
}

double PendingEntryPrice(bool Sell, int PendType, double Value, const TProductItem& Product)
{
    bool AtOrAbove = false;
    const double Bound = PendingEntryBound(Sell, PendType, Product, AtOrAbove);
    // A Value of 0 counts as unset and is replaced by the proposed bound.
    if (Value != 0 && LevelSatisfied(Value, Bound, AtOrAbove))
        return Value;
    return ProposedLevel(Bound, AtOrAbove, Product);
}

TLot FillNewOrder(TCustBillItem& Bill, const TProductItem& Product, const TCustomerItem& Customer,
                  const TNewOrderInput& Input)
{
    const double Factor = Customer.GetUnitLots();
    const int32_t UnitSize = OrderUnitSize(Factor, Product.DAmount);
    const TLot Lot = NewOrderLot(Input.LotText, Factor, UnitSize);
    // The lot is refused before any field is written, so a refused lot leaves Bill as it was.
    if (!Lot.Ok())
        return Lot;
    Bill.Symbol = Product.Symbol;
    Bill.CustId = Customer.CustId;
    // An itype of 0 means sell and 1 means buy; every check and close in this file reads the side
    // the same way.
    Bill.itype = Input.Sell ? 0 : 1;
    if (Input.Pending) {
        Bill.OpenPrice = RoundLevel(Input.EntryPrice, Product);
        // A pending bill keeps the side's market price in Price; ValidateNewOrder later compares
        // the kind derived from it with the type shown.
        Bill.Price = Product.GetPrice(Input.Sell);
        Bill.stype = PendingKind(Input.Sell, Bill.OpenPrice, Bill.Price);
        Bill.State = 2;
    } else {
        Bill.stype = "MO";
        Bill.OpenPrice = Product.GetPrice(Input.Sell);
        // A market order opens at its own side's price and stores the opposite side's price as
        // ClosePrice.
        Bill.ClosePrice = Product.GetPrice(!Input.Sell);
        Bill.State = 1;
    }
    // A level that is not used is stored as 0, which the checks read as "no level".
    Bill.Stop = Input.UseStop ? RoundLevel(Input.Stop, Product) : 0;
    Bill.Limit = Input.UseLimit ? RoundLevel(Input.Limit, Product) : 0;
    Bill.dUnit = Product.dUnit;
    Bill.UnitSize = UnitSize;
    Bill.Leverage = Customer.Leverage;
    Bill.Qty = Lot.Qty;
    Bill.Amount = Lot.Amount;
    // With an Amount of 100000, a Leverage of 100 and an MRate of 1, the margin is 1000. A
    // Leverage of 0 gives 0 instead of dividing by zero.
    Bill.usedMrg = Bill.Leverage == 0 ? 0 : static_cast<double>(Bill.Amount) / Bill.Leverage * Product.MRate;
    return Lot;
}

TRefusal ValidateNewOrder(const TCustBillItem& Bill, const TProductItem& Product, int PendType)
{
    const bool Sell = Bill.itype == 0;
    bool AtOrAbove = false;
    if (Bill.stype == "MO") {
        if (Bill.Stop != 0) {
            // The product supplies the market stop's bound and sets AtOrAbove to the side it must
            // keep. The stop is checked first, so a stop refusal comes before a limit refusal.
            const double Level = Product.GetStopLimitLevel(Sell, true, AtOrAbove);
            if (const TRefusal R = CheckLevel(TOrderField::Stop, Bill.Stop, Level, AtOrAbove, LevelCeiling, Product);
                R.Refused())
                return R;
        }
        if (Bill.Limit != 0) {
            const double Level = Product.GetStopLimitLevel(Sell, false, AtOrAbove);
            return CheckLevel(TOrderField::Limit, Bill.Limit, Level, AtOrAbove, LevelCeiling, Product);
        }
        return {};
    }
    const double Hang = Product.GetHangPrice(Sell, PendType == 1, AtOrAbove);
    // A pending order's entry price is checked against the hang price before its stop and limit,
    // since those are measured from it.
    if (const TRefusal R = CheckLevel(TOrderField::EntryPrice, Bill.OpenPrice, Hang, AtOrAbove, LevelCeiling, Product);
        R.Refused())
        return R;
    // The upper-bound range lets 0 through, because its Min is min(0, Level), so a zero or
    // negative entry price is caught here.
    if (Bill.OpenPrice <= 0)
        return { TOrderField::EntryPrice, TBoundSide::Above, 0 };
    // At the market price itself the kind sent would not be the type shown.
    if (Bill.stype != PendingTypeKind(PendType))
        return { TOrderField::EntryPrice, AtOrAbove ? TBoundSide::Above : TBoundSide::Below,
                 RoundLevel(Bill.Price, Product) };
    const double P = Product.dUnit;
    // A buy's stop lies below its entry price and its limit above; a sell's the other way round.
    if (Bill.Stop != 0) {
        // For a sell at 1.10000 with 20 StopPips and a dUnit of 0.0001, the stop may not be below
        // 1.10200; for a buy it may not be above 1.09800.
        const double Level = RoundLevel(Offset(Bill.OpenPrice, Product.StopPips, P, Sell ? 1 : -1), Product);
        if (const TRefusal R = CheckLevel(TOrderField::Stop2, Bill.Stop, Level, Sell, LevelCeiling, Product);
            R.Refused())
            return R;
    }
    if (Bill.Limit != 0) {
        // A sell's limit may not be above its entry minus LimitPips, and a buy's may not be below
        // its entry plus them.
        const double Level = RoundLevel(Offset(Bill.OpenPrice, Product.LimitPips, P, Sell ? -1 : 1), Product);
        return CheckLevel(TOrderField::Limit2, Bill.Limit, Level, !Sell, LevelCeiling, Product);
    }
    return {};
}

void FillCloseRequest(TCustBillItem& Request, const TCustBillItem& Position, const TLot& Lot, bool StoreFlag)
{
    Request.Assign(Position);
    // The copy's identity is cleared so the request goes out as a new record; RefBillId below
    // links it to the position it closes.
    Request.FId = 0;
    Request.BillId.clear();
    Request.stype = "CT";
    Request.reserved_1 = StoreFlag ? 1 : 0;
    // The close trades the opposite side of the position.
    Request.itype = Position.itype == 0 ? 1 : 0;
    Request.Qty = Lot.Qty;
    Request.CloseQty = 0;
    Request.Amount = Lot.Amount;
    Request.CloseAmount = 0;
    Request.RefBillId = Position.BillId;
}

TRefusal ValidatePositionLevels(const TCustBillItem& Position, const TProductItem& Product, double Stop, double Limit)
{
    const bool Sell = Position.itype == 0;
    bool AtOrAbove = false;
    // An unchanged level is not checked again, even if the market has since moved past its bound.
    if (Stop != Position.Stop && Stop != 0) {
        const double Level = RoundLevel(Product.GetStopLimitLevel(Sell, true, AtOrAbove), Product);
        if (const TRefusal R = CheckLevel(TOrderField::Stop2, Stop, Level, AtOrAbove, LevelCeiling, Product);
            R.Refused())
            return R;
    }
    if (Limit != Position.Limit && Limit != 0) {
        const double Level = Product.GetStopLimitLevel(Sell, false, AtOrAbove);
        return CheckLevel(TOrderField::Limit2, Limit, Level, AtOrAbove, LevelCeiling, Product);
    }
    return {};
}

double PendingLevelDefault(const TCustBillItem& Order, const TProductItem& Product, bool Stop)
{
    // A buy's stop lies below its entry price and its limit above it; a sell's the other way round.
    const int Sign = (Order.itype == 1) == Stop ? -1 : 1;
    return Offset(Order.OpenPrice, Stop ? Product.StopPips : Product.LimitPips, Product.dUnit, Sign);
}

TRefusal ValidatePendingLevels(const TCustBillItem& Order, const TProductItem& Product, double Stop, double Limit)
{
    const bool Buy = Order.itype == 1;
    if (Stop != Order.Stop && Stop != 0)
        if (const TRefusal R = CheckLevel(TOrderField::Stop2, Stop, PendingLevelDefault(Order, Product, true), !Buy,
                                          PendLevelCeiling, Product);
            R.Refused())
            return R;
    if (Limit != Order.Limit && Limit != 0)
        return CheckLevel(TOrderField::Limit2, Limit, PendingLevelDefault(Order, Product, false), Buy, PendLevelCeiling,
                          Product);
    return {};
}

TLevelRange PendingLevelRange(const TCustBillItem& Order, const TProductItem& Product, bool Stop)
{
    // This is true for a buy's limit and a sell's stop, the same sides ValidatePendingLevels
    // checks.
    const bool AtOrAbove = (Order.itype == 1) != Stop;
    return LevelRange(ProposedLevel(PendingLevelDefault(Order, Product, Stop), AtOrAbove, Product), AtOrAbove,
                      PendLevelCeiling);
}

double PositionLevelDefault(const TCustBillItem& Position, const TProductItem& Product, bool Stop)
{
    bool AtOrAbove = false;
    const double Level = Product.GetStopLimitLevel(Position.itype == 0, Stop, AtOrAbove);
    return ProposedLevel(Level, AtOrAbove, Product);
}

std::string RefusalText(const TRefusal& Refusal, int Digits)
{
    // A text reason comes first, then a missing level, and only then a crossed bound.
    if (Refusal.Text != TTypedNumber::Ok)
        return TypedNumberReason(Refusal.Text, Digits);
    if (Refusal.NoLevel)
        return FromUtf8("须填写价位（不设请取消勾选）");
    // The array is indexed by TBoundSide, so its order must follow the enum's: NotBelow, NotAbove,
    // Above, Below.
    static const char* const Texts[] = { "不得低于 ", "不得高于 ", "须高于 ", "须低于 " };
    return FromUtf8(Texts[static_cast<int>(Refusal.Side)])
        + FormatAmountPlain(std::clamp(Digits, 0, MaxPriceDigits), false, "", Refusal.Bound);
}

TRefusal TextRefusal(TOrderField Field, TTypedNumber Check)
{
    if (Check == TTypedNumber::Ok)
        return {};
    // Side and Bound are placeholders, because RefusalText reports Text before looking at them.
    return { Field, TBoundSide::NotBelow, 0, Check };
}

TRefusal CheckedLevelRefusal(TOrderField Field, TTypedNumber Check, double Value)
{
    if (Check != TTypedNumber::Ok)
        return TextRefusal(Field, Check);
    if (Value != 0)
        return {};
    TRefusal Refusal;
    Refusal.Field = Field;
    Refusal.NoLevel = true;
    return Refusal;
}

std::string SideKey(const std::string& SType, int32_t IType)
{
    const std::string Side = IType == 0 ? "Sell" : "Buy";
    // Only "EL" and "ES" get a suffix; "MO", "CT" or any other kind gives the plain side.
    return SType == "EL" || SType == "ES" ? Side + SType : Side;
}

std::string LotsText(int32_t Amount, int32_t DAmount)
{
    // An Amount of 150000 over a DAmount of 100000 is shown as 1.50.
    return FormatAmount(2, true, "", DAmount == 0 ? 0 : static_cast<double>(Amount) / DAmount);
}

std::string TradeConfirmText(bool Market, const std::string& Ticket, const std::string& SideText,
                             const std::string& Lots, const std::string& ProductName, double DealPrice)
{
    return FromUtf8(Market ? "市价订单" : "预约订单") + " #" + Ticket + " \n\n" + SideText + " " + Lots + " "
        + ProductName + " \n\n" + FromUtf8("于价位: ") + FloatToStr(DealPrice) + FromUtf8(" 成功");
}

std::string CloseConfirmText(const std::string& Ticket, const std::string& SideText, const std::string& Lots,
                             const std::string& ProductName, double OpenPrice, const std::string& ClosedLots,
                             double DealPrice)
{
    return FromUtf8("市价订单") + " #" + Ticket + " \n\n" + SideText + " " + Lots + " " + ProductName
        + FromUtf8(" 于价位: ") + FloatToStr(OpenPrice) + FromUtf8(" 成功\n\n平仓 ") + ClosedLots + FromUtf8(" 于价位 ")
        + FloatToStr(DealPrice);
}

std::string PostedText(const TLateAnswerFacts& F)
{
    if (F.Close)
        return FromUtf8("平仓") + " #" + F.Ticket + " " + F.Lots + " " + F.ProductName;
    return FromUtf8(F.Market ? "市价订单" : "挂单") + " " + F.SideText + " " + F.Lots + " " + F.ProductName;
}

std::string LateAnswerText(const TLateAnswerFacts& F)
{
    // With no answer, the lists decide the outcome: not done, a close done, or an order done with
    // its full confirmation.
    if (F.Settled) {
        const std::string Heading = FromUtf8("服务器没有回复这笔交易请求, 持仓和挂单列表显示:") + "\n\n";
        if (!F.Done)
            return Heading + PostedText(F) + FromUtf8(F.Close ? " 没有执行: 持仓还在." : " 没有执行: 列表中没有这笔订单.");
        if (F.Close)
            return Heading + PostedText(F) + FromUtf8(" 已经执行.");
        return Heading + TradeConfirmText(F.Market, F.Ticket, F.SideText, F.Lots, F.ProductName, F.DealPrice);
    }
    const std::string Heading = FromUtf8("服务器迟到的回复:") + "\n\n";
    if (F.Done && !F.Close)
        return Heading + TradeConfirmText(F.Market, F.Ticket, F.SideText, F.Lots, F.ProductName, F.DealPrice);
    // A late close names its ticket through PostedText, while a late order shows only side, lots
    // and product.
    const std::string What = F.Close ? PostedText(F) : F.SideText + " " + F.Lots + " " + F.ProductName;
    if (F.Done)
        return Heading + What + FromUtf8(" 于价位 ") + FloatToStr(F.DealPrice) + FromUtf8(" 成功");
    return Heading + What + FromUtf8(" 没有执行:") + "\n\n" + F.Reason;
}

TCloseAllTally::TCloseAllTally(std::vector<std::string> Tickets)
    : FTickets(std::move(Tickets))
{
}

void TCloseAllTally::Add(bool Done, uint16_t ErrorCode, const std::string& Ticket)
{
    // Every result counts as an answer, whether it was done or refused.
    ++FAnswered;
    if (Done) {
        ++FClosed;
        return;
    }
    AddCode(ErrorCode);
    // A ticket refused by name lets Complete ignore that position while it is still open.
    if (!Ticket.empty())
        FRefusedTickets.push_back(Ticket);
}

void TCloseAllTally::Refuse(int32_t Code)
{
    // A whole refusal does not count as an answer; Answered and Complete read FRefused directly.
    FRefused = true;
    AddCode(Code);
}

void TCloseAllTally::AddCode(int32_t Code)
{
    // The search is linear, which drops repeated codes and keeps the order in which they first
    // appeared.
    if (std::find(FCodes.begin(), FCodes.end(), Code) == FCodes.end())
        FCodes.push_back(Code);
}

bool TCloseAllTally::Complete(const TIsOpen& IsOpen) const
{
    // Take three tickets where one answer refused B by name and A and C have left the list: the
    // close-all is complete even though two results are missing.
    if (FRefused || FAnswered >= static_cast<int>(FTickets.size()))
        return true;
    return std::none_of(FTickets.begin(), FTickets.end(), [&](const std::string& Ticket) {
        return IsOpen(Ticket) && IndexOfText(FRefusedTickets, Ticket) < 0;
    });
}

int TCloseAllTally::Left(const TIsOpen& IsOpen) const
{
    // A position push may come before or after its result: what either says is closed is closed.
    const int StillOpen = static_cast<int>(std::count_if(FTickets.begin(), FTickets.end(), IsOpen));
    // With 5 tickets, 3 closed results and 4 still listed, the count is min(4, 2) = 2. With 1
    // listed and 2 closed results, it is min(1, 3) = 1.
    return std::min(StillOpen, static_cast<int>(FTickets.size()) - FClosed);
}

std::string CloseAllNotice(int Left, const std::vector<std::string>& Reasons, bool NoAnswer)
{
    // The count comes first, then each reason on its own line, then the no-answer line last.
    std::string Text = FromUtf8("平仓所有: ") + IntToStr(Left) + FromUtf8(" 个持仓未能平仓");
    for (const std::string& Reason : Reasons)
        Text.append("\n").append(Reason);
    if (NoAnswer)
        Text.append("\n").append(FromUtf8("服务器没有回应"));
    return Text;
}

} // namespace OrderRules
