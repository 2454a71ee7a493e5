#include "UOrderRules.h"

#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UProducts.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"

#include <cmath>

namespace OrderRules {

namespace {

// Quotients of decimal texts carry binary noise (0.3 / 0.1 = 2.9999999999999996): cut it before truncating.
int32_t TruncRounded(double Value)
{
    return static_cast<int32_t>(std::trunc(RoundPrice(Value, 9)));
}

// A price plus whole pips without the binary noise of the sum.
double Offset(double Price, int32_t Pips, double Unit, int Sign)
{
    return RoundPrice(Price + Sign * (static_cast<long double>(Pips) * Unit), 9);
}

bool SameLevel(double A, double B)
{
    return std::fabs(A - B) <= LevelTolerance;
}

} // namespace

const std::vector<int32_t> BuiltinLotCounts { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 15,
                                              20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100 };

double Pip(int Digit)
{
    return std::pow(10.0, -Digit);
}

int32_t LotsToQty(double Lots, double Factor)
{
    return Factor == 0 ? 0 : TruncRounded(Lots / Factor);
}

bool LotTextToQty(std::string_view LotText, double Factor, int32_t& Qty)
{
    double Lots = 0;
    if (Factor == 0 || !TryStrToFloat(LotText, Lots) || !std::isfinite(Lots))
        return false;
    Qty = LotsToQty(Lots, Factor);
    return true;
}

std::string LotTextAmount(std::string_view LotText, int32_t DAmount)
{
    const double Lots = StrToFloatDef(LotText, 0);
    return IntToStr(static_cast<int64_t>(std::trunc(RoundPrice(Lots * DAmount, 9))));
}

void FillLotList(const std::string& QtyList, double Factor, int32_t Maximum, TStringList& List)
{
    if (!QtyList.empty()) {
        try {
            FillLotStringsFromText(QtyList, ";", List, Factor, Maximum, false);
            return;
        } catch (const EConvertError& E) {
            USysDebugLog::LogFmt("Company lot list \"%s\" is not a list of numbers (%s): the built-in list is used",
                                 QtyList.c_str(), E.what());
        }
    }
    FillLotStrings(BuiltinLotCounts, List, Factor, Maximum);
}

bool LevelSatisfied(double Value, double Level, bool AtOrAbove)
{
    return AtOrAbove ? Value >= Level - LevelTolerance : Value <= Level + LevelTolerance;
}

TLevelRange LevelRange(double Level, bool AtOrAbove, double Ceiling)
{
    return AtOrAbove ? TLevelRange { Level, Ceiling } : TLevelRange { 0, Level };
}

double SpinStep(double Value, double Increment, double Min, double Max, bool Up)
{
    if (Value == 0 || SameLevel(Value, Increment))
        return Min != 0 ? Min : (Max != 0 ? Max : Value);
    return RoundPrice(Up ? Value + Increment : Value - Increment, 9);
}

std::string PendingKind(bool Sell, double OpenPrice, double Price)
{
    if (Sell)
        return OpenPrice > Price ? "EL" : "ES";
    return OpenPrice > Price ? "ES" : "EL";
}

double PendingEntryPrice(bool Sell, int PendType, double Value, const TProductItem& Product)
{
    const bool Stop = PendType == 1;
    const double Base = Sell ? Product.Bid : Product.Ask;
    // Buy stops and sell limits lie above the market, buy limits and sell stops below it.
    const bool Above = Sell != Stop;
    const double Bound = Offset(Base, Product.HangPips, Pip(Product.Digit), Above ? 1 : -1);
    if (Value != 0 && LevelSatisfied(Value, Bound, Above))
        return Value;
    return Bound;
}

bool FillNewOrder(TCustBillItem& Bill, const TProductItem& Product, const TCustomerItem& Customer,
                  const TNewOrderInput& Input)
{
    const double Factor = Customer.GetUnitLots();
    int32_t Qty = 0;
    if (!LotTextToQty(Input.LotText, Factor, Qty))
        return false;
    Bill.Symbol = Product.Symbol;
    Bill.CustId = Customer.CustId;
    Bill.itype = Input.Sell ? 0 : 1;
    if (Input.Pending) {
        Bill.OpenPrice = Input.EntryPrice;
        Bill.Price = Product.GetPrice(Input.Sell);
        Bill.stype = PendingKind(Input.Sell, Bill.OpenPrice, Bill.Price);
        Bill.State = 2;
    } else {
        Bill.stype = "MO";
        Bill.OpenPrice = Product.GetPrice(Input.Sell);
        Bill.ClosePrice = Product.GetPrice(!Input.Sell);
        Bill.State = 1;
    }
    Bill.Stop = Input.UseStop ? Input.Stop : 0;
    Bill.Limit = Input.UseLimit ? Input.Limit : 0;
    Bill.dUnit = Product.dUnit;
    Bill.UnitSize = TruncRounded(Factor * Product.DAmount);
    Bill.Leverage = Customer.Leverage;
    Bill.Qty = Qty;
    Bill.Amount = Qty * Bill.UnitSize;
    Bill.usedMrg = Bill.Leverage == 0 ? 0 : static_cast<double>(Bill.Amount) / Bill.Leverage * Product.MRate;
    return true;
}

TOrderField ValidateNewOrder(const TCustBillItem& Bill, const TProductItem& Product)
{
    const bool Sell = Bill.itype == 0;
    bool AtOrAbove = false;
    if (Bill.stype == "MO") {
        if (Bill.Stop != 0) {
            const double Level = Product.GetStopLimitLevel(Sell, true, AtOrAbove);
            if (!LevelSatisfied(Bill.Stop, Level, AtOrAbove))
                return TOrderField::Stop;
        }
        if (Bill.Limit != 0) {
            const double Level = Product.GetStopLimitLevel(Sell, false, AtOrAbove);
            if (!LevelSatisfied(Bill.Limit, Level, AtOrAbove))
                return TOrderField::Limit;
        }
        return TOrderField::None;
    }
    if (Bill.OpenPrice == 0)
        return TOrderField::EntryPrice;
    const double Hang = Product.GetHangPrice(Sell, Bill.stype == "ES", AtOrAbove);
    if (!LevelSatisfied(Bill.OpenPrice, Hang, AtOrAbove))
        return TOrderField::EntryPrice;
    const double P = Pip(Product.Digit);
    // A buy's stop lies below its entry price and its limit above; a sell's the other way round.
    if (Bill.Stop != 0) {
        const double Level = RoundPrice(Offset(Bill.OpenPrice, Product.StopPips, P, Sell ? 1 : -1), Product.Digit);
        if (!LevelSatisfied(Bill.Stop, Level, Sell))
            return TOrderField::Stop2;
    }
    if (Bill.Limit != 0) {
        const double Level = RoundPrice(Offset(Bill.OpenPrice, Product.LimitPips, P, Sell ? -1 : 1), Product.Digit);
        if (!LevelSatisfied(Bill.Limit, Level, !Sell))
            return TOrderField::Limit2;
    }
    return TOrderField::None;
}

void FillCloseRequest(TCustBillItem& Request, const TCustBillItem& Position, int32_t Qty, bool StoreFlag)
{
    Request.Assign(Position);
    Request.FId = 0;
    Request.BillId.clear();
    Request.stype = "CT";
    Request.reserved_1 = StoreFlag ? 1 : 0;
    Request.itype = Position.itype == 0 ? 1 : 0;
    Request.Qty = Qty;
    Request.CloseQty = 0;
    Request.Amount = Qty * Position.UnitSize;
    Request.CloseAmount = 0;
    Request.RefBillId = Position.BillId;
}

TOrderField ValidatePositionLevels(const TCustBillItem& Position, const TProductItem& Product, double Stop,
                                   double Limit)
{
    const bool Sell = Position.itype == 0;
    bool AtOrAbove = false;
    if (Stop != Position.Stop && Stop != 0) {
        const double Level = RoundPrice(Product.GetStopLimitLevel(Sell, true, AtOrAbove), Product.Digit);
        if (!LevelSatisfied(Stop, Level, AtOrAbove))
            return TOrderField::Stop2;
    }
    if (Limit != Position.Limit && Limit != 0) {
        const double Level = Product.GetStopLimitLevel(Sell, false, AtOrAbove);
        if (!LevelSatisfied(Limit, Level, AtOrAbove))
            return TOrderField::Limit2;
    }
    return TOrderField::None;
}

double PendingLevelDefault(const TCustBillItem& Order, const TProductItem& Product, bool Stop)
{
    // A buy's stop lies below its entry price and its limit above it; a sell's the other way round.
    const int Sign = (Order.itype == 1) == Stop ? -1 : 1;
    return Offset(Order.OpenPrice, Stop ? Product.StopPips : Product.LimitPips, Pip(Product.Digit), Sign);
}

TOrderField ValidatePendingLevels(const TCustBillItem& Order, const TProductItem& Product, double Stop, double Limit)
{
    const bool Buy = Order.itype == 1;
    if (Stop != Order.Stop && Stop != 0 && !LevelSatisfied(Stop, PendingLevelDefault(Order, Product, true), !Buy))
        return TOrderField::Stop2;
    if (Limit != Order.Limit && Limit != 0 && !LevelSatisfied(Limit, PendingLevelDefault(Order, Product, false), Buy))
        return TOrderField::Limit2;
    return TOrderField::None;
}

TLevelRange PendingLevelRange(const TCustBillItem& Order, const TProductItem& Product, bool Stop)
{
    const bool AtOrAbove = (Order.itype == 1) != Stop;
    return LevelRange(PendingLevelDefault(Order, Product, Stop), AtOrAbove, PendLevelCeiling);
}

double PositionLevelDefault(const TCustBillItem& Position, const TProductItem& Product, bool Stop)
{
    const bool Buy = Position.itype == 1;
    const int Sign = Buy == Stop ? -1 : 1;
    return Offset(Buy ? Product.Bid : Product.Ask, Stop ? Product.StopPips : Product.LimitPips, Pip(Product.Digit),
                  Sign);
}

std::string SideKey(const std::string& SType, int32_t IType)
{
    const std::string Side = IType == 0 ? "Sell" : "Buy";
    return SType == "EL" || SType == "ES" ? Side + SType : Side;
}

std::string LotsText(int32_t Amount, int32_t DAmount)
{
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

} // namespace OrderRules
