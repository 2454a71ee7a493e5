/*
 * Checks the rules a trading window applies before it sends an order: turning typed lots into
 * whole counts of the lot factor and an amount in units, the lot lists it offers, the bounds that
 * stops, limits and pending entry prices must keep against the product's prices, the bills built
 * for new orders and closes, the texts shown for refusals and answers, and the tally of a
 * close-all. Most tests share one EURUSD product with fixed prices and accounts with a unit size
 * of 100000 or 10000, so every bound can be worked out by hand from Bid, Ask and the pip counts.
 */
#include "UOrderRules.h"

#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UProducts.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UTradeCommands.h"

#include <fstream>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>

using namespace OrderRules;

namespace {

// EURUSD at 1.2345 / 1.2347, 4 digits, 30 pips stop and limit distance, 20 pips entry distance.
std::unique_ptr<TProductItem> MakeEuro()
{
    // With Bid 1.2345, Ask 1.2347 and dUnit 0.0001, the bounds the tests use come out exact: Ask +
    // 30 pips = 1.2377, Bid - 30 pips = 1.2315, Ask + 20 pips = 1.2367 and Bid - 20 pips = 1.2325.
    auto Made = std::make_unique<TProductItem>();
    TProductItem& P = *Made;
    P.Symbol = "EURUSD";
    P.sName = "Euro";
    P.Digit = 4;
    P.dUnit = 0.0001;
    P.Bid = 1.2345;
    P.Ask = 1.2347;
    P.StopPips = 30;
    P.LimitPips = 30;
    P.HangPips = 20;
    P.DAmount = 100000;
    P.MRate = 1.2346;
    return Made;
}

const TProductItem& Euro()
{
    // Built once on first use and handed out only as a const reference, so no test can change the
    // product another test sees.
    static const std::unique_ptr<TProductItem> P = MakeEuro();
    return *P;
}

std::unique_ptr<TCustomerItem> MakeAccount(int32_t UnitSize)
{
    auto Made = std::make_unique<TCustomerItem>();
    TCustomerItem& C = *Made;
    C.CustId = "P100";
    C.UnitSize = UnitSize;
    C.Leverage = 100;
    return Made;
}

// Only 10000 picks the smaller account; every other value gives the account with a unit size of
// 100000.
const TCustomerItem& Account(int32_t UnitSize = 100000)
{
    static const std::unique_ptr<TCustomerItem> Full = MakeAccount(100000);
    static const std::unique_ptr<TCustomerItem> Tenth = MakeAccount(10000);
    return UnitSize == 10000 ? *Tenth : *Full;
}

// Reads the whole debug log as bytes, so a test can search it for a line it expects the code to
// have written.
std::string LogText()
{
    std::ifstream In(USysDebugLog::GetLogFileName(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

} // namespace

// Each case gives the typed text, the lot factor and the unit size of one count, and expects a
// check result plus the whole counts and the amount; only an Ok lot carries numbers. "0.3" at
// factor 0.1 must give 3 counts, not the 2 that plain division gives, and 3 x 10000 = 30000. The
// amount must fit an int32: 21474 x 100000 = 2147400000 fits, but 21475 x 100000 = 2147500000 does
// not.
TEST(OrderRules, ALotIsAWholeNumberOfCountsOfTheFactorAndItsAmountFitsTheRecord)
{
    // Plain double arithmetic truncates 0.3 / 0.1 to 2.
    ASSERT_EQ(static_cast<int>(0.3 / 0.1), 2);
    struct TCase
    {
        const char* Text;
        double Factor;
        int32_t UnitSize;
        TLotCheck Check;
        int32_t Qty, Amount;
    };
    // Only digits and one decimal point are taken, with spaces around them allowed. A sign, an
    // exponent, a hex prefix, a comma, nan, inf or a factor of 0 gives NotANumber, and a number
    // that is off the factor's step gives OffStep.
    const TCase Cases[] = {
        { "0.3", 0.1, 10000, TLotCheck::Ok, 3, 30000 },
        { "0.7", 0.1, 10000, TLotCheck::Ok, 7, 70000 },
        { "0.29", 0.01, 1000, TLotCheck::Ok, 29, 29000 },
        { " 3 ", 1, 100000, TLotCheck::Ok, 3, 300000 },
        { "0.5", 0.1, 10, TLotCheck::Ok, 5, 50 }, // gold, 10 oz a tenth
        { "21474", 1, 100000, TLotCheck::Ok, 21474, 2147400000 },
        { "21475", 1, 100000, TLotCheck::TooLarge, 0, 0 },
        { "30000", 1, 100000, TLotCheck::TooLarge, 0, 0 },
        { "1000000000000", 0.00001, 1, TLotCheck::TooLarge, 0, 0 },
        { "999999999999999", 1e-300, 1, TLotCheck::TooLarge, 0, 0 },
        { "2147483647", 1, 1, TLotCheck::Ok, 2147483647, 2147483647 },
        { "2147483647.99999", 1, 1, TLotCheck::TooLarge, 0, 0 },
        { "0.5", 1, 100000, TLotCheck::BelowOne, 0, 0 },
        { "0", 1, 100000, TLotCheck::BelowOne, 0, 0 },
        { "-1", 1, 100000, TLotCheck::BelowOne, 0, 0 },
        { "1", 1, 0, TLotCheck::BelowOne, 0, 0 }, // a unit size below 1 sends no amount
        { "2.5", 1, 100000, TLotCheck::OffStep, 0, 0 },
        { "0.35", 0.1, 10000, TLotCheck::OffStep, 0, 0 },
        { "abc", 1, 100000, TLotCheck::NotANumber, 0, 0 },
        { "", 1, 100000, TLotCheck::NotANumber, 0, 0 },
        { "1,000", 1, 100000, TLotCheck::NotANumber, 0, 0 },
        { "nan", 1, 100000, TLotCheck::NotANumber, 0, 0 },
        { "inf", 1, 100000, TLotCheck::NotANumber, 0, 0 },
        { "1", 0, 100000, TLotCheck::NotANumber, 0, 0 },
        { "1e1", 1, 100000, TLotCheck::NotANumber, 0, 0 }, // a float reader's 10
        { "1e3", 0.1, 10000, TLotCheck::NotANumber, 0, 0 },
        { "1E3", 1, 100000, TLotCheck::NotANumber, 0, 0 },
        { "0x1A", 1, 100000, TLotCheck::NotANumber, 0, 0 },
        { "+2", 1, 100000, TLotCheck::NotANumber, 0, 0 },
        { "1.0000000000000001", 1, 100000, TLotCheck::NotANumber, 0, 0 }, // more digits than a double keeps
    };
    for (const TCase& C : Cases) {
        const TLot Lot = NewOrderLot(C.Text, C.Factor, C.UnitSize);
        EXPECT_EQ(Lot.Check, C.Check) << C.Text << " / " << C.Factor;
        EXPECT_EQ(Lot.Qty, C.Qty) << C.Text;
        EXPECT_EQ(Lot.Amount, C.Amount) << C.Text;
    }
    // The unit size of one count is the factor times the base amount. A result below 1 (0.00001 x
    // 100 = 0.001) or beyond the int32 range (1e9 x 100000) gives 0.
    EXPECT_EQ(OrderUnitSize(0.1, 100000), 10000);
    EXPECT_EQ(OrderUnitSize(0.1, 100), 10);
    EXPECT_EQ(OrderUnitSize(0.00001, 100), 0);
    EXPECT_EQ(OrderUnitSize(1e9, 100000), 0);
    // The largest count whose amount still fits is 2147483647 / 100000 = 21474 whole counts; a
    // unit size of 0 allows none.
    EXPECT_EQ(MaxLotQty(100000), 21474);
    EXPECT_EQ(MaxLotQty(0), 0);
    // The hint shows the step and the largest lot: 214748 counts x 0.1 = 21474.8.
    EXPECT_EQ(ToQString(LotHint(0.1, 214748)), QString::fromUtf8("数量须为 0.1 的整数倍, 最多 21474.8"));
    // A text that is no plain number says so before the step; a number off the step gives the step alone.
    const std::string Hint = LotHint(1, 21474);
    EXPECT_EQ(ToQString(LotReason(NewOrderLot("1e3", 1, 100000), Hint)),
              QString::fromUtf8("只能输入数字和小数点; 数量须为 1 的整数倍, 最多 21474"));
    EXPECT_EQ(ToQString(LotReason(NewOrderLot("", 1, 100000), Hint)),
              QString::fromUtf8("须填写数字; 数量须为 1 的整数倍, 最多 21474"));
    EXPECT_EQ(ToQString(LotReason(NewOrderLot("2.5", 1, 100000), Hint)), ToQString(Hint));
    // With an empty hint, only the reason for the text is given.
    EXPECT_EQ(ToQString(LotReason(CloseLot("1e1", 1, TCustBillItem()), "")), QString::fromUtf8("只能输入数字和小数点"));
}

// Of the position's 5 counts, 2 are already closed, so 3 are open at factor 0.1. "0.3" closes all
// of them, "0.4" asks for too many, and each closed count is worth the unit size of 10000.
TEST(OrderRules, ALotClosingAPositionIsAtMostItsOpenCountsAndAllOfThemCloseItsOpenAmount)
{
    TCustBillItem Position;
    Position.Qty = 5;
    Position.CloseQty = 2;
    Position.UnitSize = 10000;
    Position.Amount = 50000;
    Position.CloseAmount = 20000;
    struct TCase
    {
        const char* Text;
        TLotCheck Check;
        int32_t Qty, Amount;
    };
    for (const TCase& C : { TCase { "0.3", TLotCheck::Ok, 3, 30000 }, TCase { "0.1", TLotCheck::Ok, 1, 10000 },
                            TCase { "0.4", TLotCheck::TooLarge, 0, 0 }, TCase { "0", TLotCheck::BelowOne, 0, 0 },
                            TCase { "0.15", TLotCheck::OffStep, 0, 0 } }) {
        const TLot Lot = CloseLot(C.Text, 0.1, Position);
        EXPECT_EQ(Lot.Check, C.Check) << C.Text;
        EXPECT_EQ(Lot.Qty, C.Qty) << C.Text;
        EXPECT_EQ(Lot.Amount, C.Amount) << C.Text;
    }
    // A record whose amount is no whole number of units still closes all that is open.
    Position.Amount = 50005;
    // Closing all 3 open counts takes what is left of the amount, 50005 - 20000 = 30005, while
    // closing 2 counts takes 2 x 10000 = 20000.
    EXPECT_EQ(CloseLot("0.3", 0.1, Position).Amount, 30005);
    EXPECT_EQ(CloseLot("0.2", 0.1, Position).Amount, 20000);
}

// A company list separated by semicolons is scaled by the factor; without one, the built-in counts
// are used. A maximum above 0 is put at the head when it is not already an entry, and entries
// above it are dropped: "1;5;10" with a maximum of 7 gives 7, 1 and 5.
TEST(OrderRules, LotListsComeFromTheCompanyOrTheBuiltInCounts)
{
    struct TCase
    {
        const char* QtyList;
        double Factor;
        int32_t Maximum;
        TStringList Expected;
    };
    const TStringList OneToTen { "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10" };
    for (const TCase& C :
         { TCase { "1;2;5", 1, 0, { "1.0", "2.0", "5.0" } }, TCase { "1;2;5", 0.1, 0, { "0.1", "0.2", "0.5" } },
           TCase { "", 0.1, 3, { "0.1", "0.2", "0.3" } }, TCase { "1;5;10", 1, 7, { "7.0", "1.0", "5.0" } } }) {
        TStringList List;
        FillLotList(C.QtyList, C.Factor, C.Maximum, List);
        EXPECT_EQ(List, C.Expected) << C.QtyList << " max " << C.Maximum;
    }
    TStringList List;
    FillLotList("", 1, 0, List);
    // Without a maximum, the built-in list has 22 entries and ends at 100.
    ASSERT_EQ(List.size(), 22u);
    EXPECT_EQ(List.back(), "100");
    // The whole of 12 open units can be closed: 12 heads the built-in counts up to it.
    FillLotList("", 1, 12, List);
    TStringList Twelve = OneToTen;
    Twelve.insert(Twelve.begin(), "12");
    EXPECT_EQ(List, Twelve);
    FillLotList("", 100, 1000, List);
    EXPECT_EQ(List.front(), "100000") << "no thousands separator that a reader would not take back";
    // A list that names no lot gives the built-in one.
    FillLotList(";", 1, 0, List);
    EXPECT_EQ(List.size(), 22u);
    // 7 units of 0.1 preselect 0.7, not the first item.
    FillLotList("", 0.1, 7, List);
    // In doubles 7 x 0.1 is 0.7000000000000001, yet the lookup still finds the text 0.7.
    EXPECT_EQ(List[static_cast<size_t>(IndexOfFloatStr(List, 7 * 0.1))], "0.7");
}

// A single part that is not a number throws out the whole company list, and the log names the list
// text exactly as it was given.
TEST(OrderRules, ALotListWithAPartThatIsNoNumberFallsBackToTheBuiltInCountsAndIsLogged)
{
    TStringList List;
    FillLotList("1;x;5", 1, 0, List);
    EXPECT_EQ(List.size(), 22u);
    EXPECT_NE(LogText().find("Company lot list \"1;x;5\""), std::string::npos);
}

TEST(OrderRules, ALevelExactlyAtItsBoundPassesWithinTheTolerance)
{
    struct TCase
    {
        double Value;
        double Level;
        bool AtOrAbove;
        bool Passes;
    };
    // 1.2347 + 30 x 0.0001 summed in doubles is 1.2377000000000002.
    const double Summed = 1.2347 + 30 * 0.0001;
    for (const TCase& C : { TCase { 1.2377, Summed, true, true }, TCase { 1.2376, 1.2377, true, false },
                            TCase { 1.2378, 1.2377, true, true }, TCase { 1.2377, 1.2377, false, true },
                            TCase { 1.2378, 1.2377, false, false }, TCase { 1.2377 - 2e-9, 1.2377, true, false } })
        EXPECT_EQ(LevelSatisfied(C.Value, C.Level, C.AtOrAbove), C.Passes) << C.Value << " vs " << C.Level;
    // A level that must be at or above a bound may go up to 1000000; one that must be at or below
    // it may go down to 0.
    EXPECT_EQ(LevelRange(1.5, true).Min, 1.5);
    EXPECT_EQ(LevelRange(1.5, true).Max, 1000000);
    EXPECT_EQ(LevelRange(1.5, false).Min, 0);
    EXPECT_EQ(LevelRange(1.5, false).Max, 1.5);
    // A bound below 0 gives a range that does not run backwards.
    EXPECT_LE(LevelRange(-0.5, false).Min, LevelRange(-0.5, false).Max);
    EXPECT_LE(LevelRange(2e6, true).Min, LevelRange(2e6, true).Max);
}

// From 0, or from one increment, a step jumps to a bound instead of moving by the increment. Up
// from 0 lands on Min 1.25, or on Max 1.2 when Min is 0; down from 0.01 lands on Min 1.25. From
// 1.30 it moves one increment either way.
TEST(OrderRules, TheSpinStepJumpsFromZeroOrOneIncrementToTheBoundsElseSteps)
{
    struct TCase
    {
        double Value, Increment, Min, Max;
        bool Up;
        double Expected;
    };
    for (const TCase& C :
         { TCase { 0, 0.01, 1.25, 1000000, true, 1.25 }, TCase { 0, 0.01, 0, 1.2, true, 1.2 },
           TCase { 0, 0.01, 0, 0, false, 0 }, TCase { 0.01, 0.01, 1.25, 1000000, false, 1.25 },
           TCase { 1.30, 0.01, 1.25, 1000000, true, 1.31 }, TCase { 1.30, 0.01, 1.25, 1000000, false, 1.29 } })
        EXPECT_DOUBLE_EQ(SpinStep(C.Value, C.Increment, C.Min, C.Max, C.Up), C.Expected) << C.Value;
}

TEST(OrderRules, AMarketOrderCarriesTheSidesPricesAndTheLotsInUnits)
{
    const TProductItem& P = Euro();
    const TCustomerItem& C = Account(10000); // lot factor 0.1
    TCustBillItem Sell;
    // The input holds pending, sell, the lot text, stop checked and its value, limit checked and
    // its value, then the entry price and the pending type. Here it is a market sell of 0.3 lots
    // with a stop at 1.2400 and an unchecked limit, whose value of 1.1 is ignored.
    ASSERT_TRUE(FillNewOrder(Sell, P, C, { false, true, "0.3", true, 1.2400, false, 1.1 }).Ok());
    EXPECT_EQ(Sell.Symbol, "EURUSD");
    EXPECT_EQ(Sell.CustId, "P100");
    EXPECT_EQ(Sell.itype, 0);
    EXPECT_EQ(Sell.stype, "MO");
    // A sell opens at Bid and closes at Ask; the buy below does the reverse.
    EXPECT_EQ(Sell.OpenPrice, 1.2345);
    EXPECT_EQ(Sell.ClosePrice, 1.2347);
    EXPECT_EQ(Sell.Stop, 1.2400);
    EXPECT_EQ(Sell.Limit, 0); // unchecked box
    EXPECT_EQ(Sell.UnitSize, 10000);
    EXPECT_EQ(Sell.Qty, 3);
    EXPECT_EQ(Sell.Amount, 30000);
    EXPECT_EQ(Sell.Leverage, 100);
    // Margin is the amount divided by the leverage, times the product's MRate: 30000 / 100 x
    // 1.2346 = 370.38.
    EXPECT_DOUBLE_EQ(Sell.usedMrg, 30000.0 / 100 * 1.2346);
    EXPECT_EQ(Sell.State, 1);

    TCustBillItem Buy;
    ASSERT_TRUE(FillNewOrder(Buy, P, Account(), { false, false, "1" }).Ok());
    EXPECT_EQ(Buy.itype, 1);
    EXPECT_EQ(Buy.OpenPrice, 1.2347);
    EXPECT_EQ(Buy.ClosePrice, 1.2345);
    EXPECT_EQ(Buy.Qty, 1);
    EXPECT_EQ(Buy.Amount, 100000);

    // A refused lot leaves the bill as it was, with no symbol set.
    TCustBillItem Untouched;
    EXPECT_EQ(FillNewOrder(Untouched, P, C, { false, true, "lots" }).Check, TLotCheck::NotANumber);
    EXPECT_EQ(FillNewOrder(Untouched, P, Account(), { false, true, "0.5" }).Check, TLotCheck::BelowOne);
    EXPECT_TRUE(Untouched.Symbol.empty());

    // Levels typed with more decimals than the product shows are sent as shown.
    TCustBillItem Rounded;
    // Stop and limit are rounded to the product's 4 digits, so 1.24004999 becomes 1.2400.
    ASSERT_TRUE(FillNewOrder(Rounded, P, Account(), { false, true, "1", true, 1.24004999, true, 1.23005 }).Ok());
    EXPECT_EQ(Rounded.Stop, 1.2400);
    EXPECT_EQ(Rounded.Limit, 1.2300) << "ties to even";
    // The entry price of a pending order is rounded the same way: 1.240049 becomes 1.2400.
    ASSERT_TRUE(FillNewOrder(Rounded, P, Account(), { true, true, "1", false, 0, false, 0, 1.240049 }).Ok());
    EXPECT_EQ(Rounded.OpenPrice, 1.2400);
}

// A buy whose entry lies above Ask 1.2347 is a stop entry (ES), and one at or below Ask is a limit
// entry (EL). A sell is a limit entry above Bid 1.2345 and a stop entry at or below it. The bill's
// Price keeps the side's current price, and State is 2 for a pending order.
TEST(OrderRules, APendingOrderIsClassifiedByItsEntryPriceAgainstItsSidesPrice)
{
    const TProductItem& P = Euro();
    struct TCase
    {
        bool Sell;
        double Entry;
        const char* Kind;
    };
    for (const TCase& C :
         { TCase { false, 1.2400, "ES" }, TCase { false, 1.2347, "EL" }, TCase { false, 1.2300, "EL" },
           TCase { true, 1.2345, "ES" }, TCase { true, 1.2400, "EL" }, TCase { true, 1.2300, "ES" } }) {
        TCustBillItem B;
        ASSERT_TRUE(FillNewOrder(B, P, Account(), { true, C.Sell, "1", false, 0, false, 0, C.Entry }).Ok());
        EXPECT_EQ(B.stype, C.Kind) << (C.Sell ? "sell at " : "buy at ") << C.Entry;
        EXPECT_EQ(B.OpenPrice, C.Entry);
        EXPECT_EQ(B.Price, C.Sell ? 1.2345 : 1.2347);
        EXPECT_EQ(B.State, 2);
    }
}

// Every case fills the bill without complaint; the refusal comes only from ValidateNewOrder, which
// names the field that crossed its bound. A pending order's levels are named Stop2 and Limit2.
TEST(OrderRules, TheChecksOfANewOrderNameTheInputTheyRefuse)
{
    const TProductItem& P = Euro();
    struct TCase
    {
        const char* Name;
        TNewOrderInput Input;
        TOrderField Expected;
    };
    const TCase Cases[] = {
        { "no levels pass whatever the prices", { false, true, "1" }, TOrderField::None },
        // a sell's stop lies at or above Ask + 30 x dUnit = 1.2377
        { "sell stop at its bound", { false, true, "1", true, 1.2377 }, TOrderField::None },
        { "sell stop one pip below", { false, true, "1", true, 1.2376 }, TOrderField::Stop },
        { "sell limit at Ask - 30 x dUnit", { false, true, "1", false, 0, true, 1.2317 }, TOrderField::None },
        { "sell limit above it", { false, true, "1", false, 0, true, 1.2318 }, TOrderField::Limit },
        { "buy stop at Bid - 30 x dUnit", { false, false, "1", true, 1.2315 }, TOrderField::None },
        { "buy stop above it", { false, false, "1", true, 1.2316 }, TOrderField::Stop },
        { "buy limit below Bid + 30 x dUnit", { false, false, "1", false, 0, true, 1.2374 }, TOrderField::Limit },
        // pending buy above Ask is a stop entry: at least Ask + 20 x dUnit = 1.2367
        { "buy stop entry at its bound", { true, false, "1", false, 0, false, 0, 1.2367, 1 }, TOrderField::None },
        { "buy stop entry too close", { true, false, "1", false, 0, false, 0, 1.2366, 1 }, TOrderField::EntryPrice },
        // exactly at Ask it is a limit entry, which must not exceed Ask - 20 x dUnit
        { "buy entry at Ask", { true, false, "1", false, 0, false, 0, 1.2347, 0 }, TOrderField::EntryPrice },
        { "buy limit entry at its bound", { true, false, "1", false, 0, false, 0, 1.2327, 0 }, TOrderField::None },
        { "sell entry at Bid is a stop", { true, true, "1", false, 0, false, 0, 1.2345, 1 }, TOrderField::EntryPrice },
        { "no entry price", { true, true, "1", false, 0, false, 0, 0 }, TOrderField::EntryPrice },
        // the type sent is the type shown: a buy limit shown with a price above Ask would go out as a stop
        { "buy limit shown, stop price", { true, false, "1", false, 0, false, 0, 1.2400, 0 }, TOrderField::EntryPrice },
        { "sell stop shown, limit price", { true, true, "1", false, 0, false, 0, 1.2400, 1 }, TOrderField::EntryPrice },
        // levels of a pending order lie StopPips and LimitPips x 10^-Digit from the entry price
        { "pending buy stop at o - 30 pips",
          { true, false, "1", true, 1.2337, false, 0, 1.2367, 1 },
          TOrderField::None },
        { "pending buy stop one pip above",
          { true, false, "1", true, 1.2338, false, 0, 1.2367, 1 },
          TOrderField::Stop2 },
        { "pending buy limit below o + 30 pips",
          { true, false, "1", false, 0, true, 1.2396, 1.2367, 1 },
          TOrderField::Limit2 },
        { "pending sell stop below o + 30 pips",
          { true, true, "1", true, 1.2354, false, 0, 1.2325, 1 },
          TOrderField::Stop2 },
        { "pending sell limit at o - 30 pips",
          { true, true, "1", false, 0, true, 1.2295, 1.2325, 1 },
          TOrderField::None },
    };
    for (const TCase& C : Cases) {
        TCustBillItem B;
        ASSERT_TRUE(FillNewOrder(B, P, Account(), C.Input).Ok()) << C.Name;
        EXPECT_EQ(ValidateNewOrder(B, P, C.Input.PendType).Field, C.Expected) << C.Name;
    }
}

// For a value of 0, the proposed entry is the type's bound: a buy limit at Ask - 20 pips = 1.2327,
// a buy stop at Ask + 20 pips = 1.2367, a sell limit at Bid + 20 pips = 1.2365 and a sell stop at
// Bid - 20 pips = 1.2325. A value on the allowed side of the bound is kept, and one past it is
// moved onto the bound.
TEST(OrderRules, TheEntryPriceIsKeptWhenItLiesOnTheTypesSideElseSetToItsBound)
{
    const TProductItem& P = Euro(); // h = 20 x 0.0001
    struct TCase
    {
        bool Sell;
        int PendType;
        double Value;
        double Expected;
    };
    for (const TCase& C :
         { TCase { false, 0, 0, 1.2327 }, TCase { false, 0, 1.2300, 1.2300 }, TCase { false, 0, 1.2340, 1.2327 },
           TCase { false, 1, 1.2340, 1.2367 }, TCase { false, 1, 1.2400, 1.2400 }, TCase { true, 0, 1.2300, 1.2365 },
           TCase { true, 0, 1.2365, 1.2365 }, TCase { true, 1, 1.2400, 1.2325 } })
        EXPECT_DOUBLE_EQ(PendingEntryPrice(C.Sell, C.PendType, C.Value, P), C.Expected)
            << C.Sell << " " << C.PendType << " " << C.Value;
}

// A close request is a new bill on the opposite side of the position, of kind CT. It has no ticket
// or FId of its own and carries the position's ticket in RefBillId. Its counts and amount come
// from the close lot (2 counts of 10000), its closed counts are 0, and its prices and levels are
// copied from the position. The last argument sets reserved_1.
TEST(OrderRules, TheCloseRequestIsTheOppositeSideOfThePositionReferringToItsTicket)
{
    TCustBillItem Position;
    Position.BillId = "100007";
    Position.FId = 9;
    Position.Symbol = "EURUSD";
    Position.CustId = "P100";
    Position.itype = 1;
    Position.stype = "MO";
    Position.Qty = 3;
    Position.CloseQty = 1;
    Position.UnitSize = 10000;
    Position.Amount = 30000;
    Position.CloseAmount = 10000;
    Position.OpenPrice = 1.2;
    Position.ClosePrice = 1.21;
    Position.Stop = 1.1;
    Position.Limit = 1.3;
    TCustBillItem Request;
    FillCloseRequest(Request, Position, CloseLot("0.2", 0.1, Position), false);
    EXPECT_EQ(Request.itype, 0);
    EXPECT_EQ(Request.stype, "CT");
    EXPECT_TRUE(Request.BillId.empty());
    EXPECT_EQ(Request.FId, 0);
    EXPECT_EQ(Request.RefBillId, "100007");
    EXPECT_EQ(Request.reserved_1, 0);
    EXPECT_EQ(Request.Qty, 2);
    EXPECT_EQ(Request.Amount, 20000);
    EXPECT_EQ(Request.CloseQty, 0);
    EXPECT_EQ(Request.CloseAmount, 0);
    EXPECT_EQ(Request.OpenPrice, 1.2);
    EXPECT_EQ(Request.ClosePrice, 1.21);
    EXPECT_EQ(Request.Stop, 1.1);
    EXPECT_EQ(Request.Limit, 1.3);
    EXPECT_EQ(Request.Symbol, "EURUSD");
    FillCloseRequest(Request, Position, CloseLot("0.1", 0.1, Position), true);
    EXPECT_EQ(Request.reserved_1, 1);
}

// Only changed levels are checked, and 0 means the level is removed. A sell position's stop must
// stay at or above Ask + 30 pips = 1.2377, and its limit at or below Ask - 30 pips = 1.2317.
TEST(OrderRules, ChangedLevelsOfAPositionOrAPendingOrderAreCheckedRemovedOnesAreNot)
{
    const TProductItem& P = Euro();
    TCustBillItem Sell;
    Sell.itype = 0;
    Sell.Stop = 1.2500;
    Sell.Limit = 0;
    struct TCase
    {
        double Stop, Limit;
        TOrderField Expected;
    };
    // a sell position's stop at the rounded Ask + 30 x dUnit = 1.2377 passes, one pip below fails
    for (const TCase& C : { TCase { 1.2377, 0, TOrderField::None }, TCase { 1.2376, 0, TOrderField::Stop2 },
                            TCase { 0, 0, TOrderField::None }, TCase { 1.2500, 1.2317, TOrderField::None },
                            TCase { 1.2500, 1.2318, TOrderField::Limit2 } })
        EXPECT_EQ(ValidatePositionLevels(Sell, P, C.Stop, C.Limit).Field, C.Expected) << C.Stop << " " << C.Limit;
    // an unchanged level is not checked even when the market has moved past it
    Sell.Stop = 1.2350;
    EXPECT_EQ(ValidatePositionLevels(Sell, P, 1.2350, 0).Field, TOrderField::None);

    // For a pending buy at 1.2000, the stop must lie at or below 1.2000 - 30 pips = 1.1970 and the
    // limit at or above 1.2030, up to PendLevelCeiling.
    TCustBillItem Buy;
    Buy.itype = 1;
    Buy.OpenPrice = 1.2000;
    for (const TCase& C : { TCase { 1.1970, 0, TOrderField::None }, TCase { 1.1971, 0, TOrderField::Stop2 },
                            TCase { 0, 1.2030, TOrderField::None }, TCase { 0, 1.2029, TOrderField::Limit2 } })
        EXPECT_EQ(ValidatePendingLevels(Buy, P, C.Stop, C.Limit).Field, C.Expected) << C.Stop << " " << C.Limit;
    EXPECT_DOUBLE_EQ(PendingLevelDefault(Buy, P, true), 1.1970);
    EXPECT_DOUBLE_EQ(PendingLevelRange(Buy, P, false).Min, 1.2030);
    EXPECT_DOUBLE_EQ(PendingLevelRange(Buy, P, false).Max, PendLevelCeiling);
    // For positions, the proposals follow the current price: a buy's stop at Bid - 30 pips =
    // 1.2315 and a sell's limit at Ask - 30 pips = 1.2317.
    EXPECT_DOUBLE_EQ(PositionLevelDefault(Buy, P, true), 1.2315);
    EXPECT_DOUBLE_EQ(PositionLevelDefault(Sell, P, false), 1.2317);
}

TEST(OrderRules, ConfirmationTextsAreBuiltFromTheirParts)
{
    // The side key is Buy or Sell, followed by the kind for a pending order and by nothing for a
    // market order.
    EXPECT_EQ(SideKey("MO", 1), "Buy");
    EXPECT_EQ(SideKey("EL", 0), "SellEL");
    EXPECT_EQ(SideKey("ES", 1), "BuyES");
    // The lots shown are the amount divided by the unit size, with two decimals; an amount of 0
    // gives an empty text.
    EXPECT_EQ(LotsText(100000, 100000), "1.00");
    EXPECT_EQ(LotsText(0, 100000), "");
    // The first flag chooses between the market heading and the pending heading; ticket, side,
    // lots, name and price follow in fixed places.
    EXPECT_EQ(ToQString(TradeConfirmText(true, "100001", "Buy", "1.00", "Euro", 1.2347)),
              QString::fromUtf8("市价订单 #100001 \n\nBuy 1.00 Euro \n\n于价位: 1.2347 成功"));
    EXPECT_EQ(ToQString(TradeConfirmText(false, "7", "SellEL", "0.50", "Euro", 1.25)),
              QString::fromUtf8("预约订单 #7 \n\nSellEL 0.50 Euro \n\n于价位: 1.25 成功"));
    EXPECT_EQ(ToQString(CloseConfirmText("100009", "Buy", "3.00", "Euro", 1.2, "1.00", 1.2345)),
              QString::fromUtf8("市价订单 #100009 \n\nBuy 3.00 Euro 于价位: 1.2 成功\n\n平仓 1.00 于价位 1.2345"));
}

// The facts give close or order, whether it was done, the ticket, side, lots and name, whether a
// price is known, the price, and the desk's reason. An answer that was done repeats the
// confirmation behind the late-answer heading. One that was not done gives side, lots and name
// with the reason, and an order without a ticket names none.
TEST(OrderRules, ALateAnswerNamesWhatWasPostedAndSaysWhetherItWasDone)
{
    struct TCase
    {
        TLateAnswerFacts Facts;
        const char* Text;
    };
    const TCase Cases[] = {
        { { false, true, "100001", "Buy", "1.00", "Euro", true, 1.2347, "" },
          "服务器迟到的回复:\n\n市价订单 #100001 \n\nBuy 1.00 Euro \n\n于价位: 1.2347 成功" },
        { { false, false, "", "SellEL", "0.50", "Euro", false, 0, "No money" },
          "服务器迟到的回复:\n\nSellEL 0.50 Euro 没有执行:\n\nNo money" },
        { { true, true, "100009", "Buy", "3.00", "Euro", true, 1.2345, "" },
          "服务器迟到的回复:\n\n平仓 #100009 3.00 Euro 于价位 1.2345 成功" },
        { { true, true, "100009", "Buy", "3.00", "Euro", false, 0, "Closed" },
          "服务器迟到的回复:\n\n平仓 #100009 3.00 Euro 没有执行:\n\nClosed" },
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ToQString(LateAnswerText(C.Facts)), QString::fromUtf8(C.Text)) << C.Text;
}

// This runs on 5-, 3- and 2-digit products, for each side and each pending type. The proposed
// entry equals the bound, the range ends at the bound on its allowed side, and the bill passes at
// that price but fails one dUnit beyond it. The default levels of the pending order then lie 10
// dUnit from its entry, and one dUnit nearer the entry fails.
TEST(OrderRules, ProposalsRangesAndChecksOfPendingOrdersUseOnePipTheProductsUnit)
{
    // dUnit is ten of the last digit on 5- and 3-digit products, and 0.1 on gold's 2 digits.
    struct TProduct
    {
        int Digit;
        double Unit, Bid, Ask;
    };
    for (const TProduct& Q : { TProduct { 5, 0.0001, 1.08500, 1.08502 }, TProduct { 3, 0.01, 151.200, 151.202 },
                               TProduct { 2, 0.1, 2350.00, 2350.30 } }) {
        TProductItem P;
        P.Symbol = "X";
        P.Digit = Q.Digit;
        P.dUnit = Q.Unit;
        P.Bid = Q.Bid;
        P.Ask = Q.Ask;
        P.StopPips = 10;
        P.LimitPips = 10;
        P.HangPips = 10;
        P.DAmount = 100000;
        for (const bool Sell : { true, false })
            for (const int PendType : { 0, 1 }) {
                const std::string Name
                    = std::to_string(Q.Digit) + (Sell ? " sell " : " buy ") + PendingTypeKind(PendType);
                const double Proposed = PendingEntryPrice(Sell, PendType, 0, P);
                bool AtOrAbove = false;
                // AtOrAbove tells whether the bound is a minimum; if so, the range's Min is the
                // bound, otherwise its Max is.
                const double Bound = PendingEntryBound(Sell, PendType, P, AtOrAbove);
                EXPECT_NEAR(Proposed, Bound, 1e-9) << Name;
                const TLevelRange Range = PendingEntryRange(Sell, PendType, P);
                EXPECT_NEAR(AtOrAbove ? Range.Min : Range.Max, Proposed, 1e-9) << Name;
                TCustBillItem B;
                ASSERT_TRUE(
                    FillNewOrder(B, P, Account(), { true, Sell, "1", false, 0, false, 0, Proposed, PendType }).Ok());
                EXPECT_EQ(ValidateNewOrder(B, P, PendType).Field, TOrderField::None) << Name << " at " << Proposed;
                // One dUnit toward the forbidden side of the bound.
                const double Inside = Proposed + (AtOrAbove ? -1 : 1) * Q.Unit;
                ASSERT_TRUE(
                    FillNewOrder(B, P, Account(), { true, Sell, "1", false, 0, false, 0, Inside, PendType }).Ok());
                EXPECT_EQ(ValidateNewOrder(B, P, PendType).Field, TOrderField::EntryPrice) << Name << " at " << Inside;

                // The levels of the order lie StopPips and LimitPips x dUnit from its entry price.
                TCustBillItem Order;
                Order.itype = Sell ? 0 : 1;
                Order.OpenPrice = Proposed;
                for (const bool Stop : { true, false }) {
                    const double Level = PendingLevelDefault(Order, P, Stop);
                    EXPECT_NEAR(std::fabs(Level - Proposed), 10 * Q.Unit, 1e-9) << Name;
                    // A buy's limit and a sell's stop lie above the entry, and the other two below
                    // it, so Wrong moves one dUnit back toward the entry.
                    const bool Above = (Order.itype == 1) != Stop;
                    const double Wrong = Level + (Above ? -1 : 1) * Q.Unit;
                    EXPECT_EQ(ValidatePendingLevels(Order, P, Stop ? Level : 0, Stop ? 0 : Level).Field,
                              TOrderField::None)
                        << Name;
                    EXPECT_NE(ValidatePendingLevels(Order, P, Stop ? Wrong : 0, Stop ? 0 : Wrong).Field,
                              TOrderField::None)
                        << Name;
                }
            }
        TCustBillItem Buy;
        Buy.itype = 1;
        // A buy position's stop is proposed at Bid - 10 dUnit.
        EXPECT_NEAR(PositionLevelDefault(Buy, P, true), Q.Bid - 10 * Q.Unit, 1e-9) << Q.Digit;
    }
}

TEST(OrderRules, AProposedLevelIsRoundedToTheDigitsOnItsAllowedSide)
{
    TProductItem P;
    P.Digit = 4;
    EXPECT_EQ(ProposedLevel(1.23451, true, P), 1.2346);
    EXPECT_EQ(ProposedLevel(1.23459, false, P), 1.2345);
    EXPECT_EQ(ProposedLevel(1.2345, true, P), 1.2345);
    EXPECT_EQ(RoundLevel(1.0870049, P), 1.087);
}

// The tally is built from the ids of the positions sent. Add takes whether a close succeeded, its
// code and an id, and failures name a position. The tally is Complete once every position that is
// still open has an answer. Left counts the open positions, less the successful closes whose
// position has not yet gone.
TEST(OrderRules, ACloseAllTallyCountsOnlyThePositionsReallyLeftOpen)
{
    std::set<std::string> Open { "1", "2", "3", "4" };
    const auto IsOpen = [&](const std::string& Id) { return Open.count(Id) > 0; };
    TCloseAllTally Tally({ "1", "2", "3", "4" });
    EXPECT_FALSE(Tally.Answered());
    // This success names no position id.
    Tally.Add(true, 0, "C9");
    Tally.Add(false, 30007, "2");
    Tally.Add(false, 30007, "3");
    EXPECT_FALSE(Tally.Complete(IsOpen)) << "one position has not answered";
    // Four positions are open and one success has its position still there, so 4 - 1 = 3.
    EXPECT_EQ(Tally.Left(IsOpen), 3) << "the closed one's push is still to come";
    Open.erase("1");
    Open.erase("4"); // closed elsewhere (its own close), no result of the close-all
    EXPECT_TRUE(Tally.Complete(IsOpen)) << "what is still open has answered";
    // Two positions have gone, which covers the one success, so the two still open are counted.
    EXPECT_EQ(Tally.Left(IsOpen), 2);
    // Three answers for four positions leave one missing until the fourth answer comes, and that
    // answer names no position.
    EXPECT_TRUE(Tally.Unanswered());
    Tally.Add(false, 30010, "");
    EXPECT_FALSE(Tally.Unanswered());
    // Only the codes of failed closes are kept, in the order they arrived.
    EXPECT_EQ(Tally.Codes(), (std::vector<int32_t> { 30007, 30010 }));

    // Both closed, their pushes before or after their results: nothing left.
    TCloseAllTally Done({ "1", "2" });
    Done.Add(true, 0, "C1");
    Done.Add(true, 0, "C2");
    EXPECT_EQ(Done.Left([](const std::string&) { return true; }), 0);
    TCloseAllTally Pushed({ "1", "2" });
    EXPECT_TRUE(Pushed.Complete([](const std::string&) { return false; }));
    EXPECT_EQ(Pushed.Left([](const std::string&) { return false; }), 0);

    // Refused as a whole: complete at once, everything still open.
    TCloseAllTally Refused({ "1", "2" });
    // A refusal of the whole close-all answers everything at once with its code and closes
    // nothing.
    Refused.Refuse(40001);
    EXPECT_TRUE(Refused.Answered());
    EXPECT_TRUE(Refused.Complete([](const std::string&) { return true; }));
    EXPECT_EQ(Refused.Left([](const std::string&) { return true; }), 2);
    EXPECT_FALSE(Refused.Unanswered());
    EXPECT_EQ(Refused.Codes(), (std::vector<int32_t> { 40001 }));

    // The notice gives the number of positions left open, then the given lines, or, with the last
    // flag set, a fixed line saying the server did not answer.
    EXPECT_EQ(ToQString(CloseAllNotice(3, { "A", "B" }, false)), QString::fromUtf8("平仓所有: 3 个持仓未能平仓\nA\nB"));
    EXPECT_EQ(ToQString(CloseAllNotice(1, {}, true)), QString::fromUtf8("平仓所有: 1 个持仓未能平仓\n服务器没有回应"));
}

// The refusal text names the bound the price crossed, written with the product's 4 digits. A buy
// stop may go no higher than Bid - 30 pips = 1.2315, levels no lower than 0, and levels of
// positions and new orders no higher than 1000000; 99999 lies inside and passes.
TEST(OrderRules, ARefusedPriceNamesTheBoundItCrossedAsItCanBeTyped)
{
    const TProductItem& P = Euro(); // bid 1.2345, ask 1.2347, 4 digits, 30 pips for stops and limits, 20 for entries
    struct TCase
    {
        const char* Name;
        TNewOrderInput Input;
        TOrderField Field;
        const char* Reason;
    };
    const TCase Cases[] = {
        { "buy stop above Bid - 30 pips", { false, false, "1", true, 1.2400 }, TOrderField::Stop, "不得高于 1.2315" },
        { "buy stop below 0", { false, false, "1", true, -1 }, TOrderField::Stop, "不得低于 0.0000" },
        { "sell stop beyond the ceiling",
          { false, true, "1", true, 2000000 },
          TOrderField::Stop,
          "不得高于 1000000.0000" },
        { "sell stop far above, inside", { false, true, "1", true, 99999 }, TOrderField::None, "" },
        { "sell limit of -1", { false, true, "1", false, 0, true, -1 }, TOrderField::Limit, "不得低于 0.0000" },
        { "buy limit below Bid + 30 pips",
          { false, false, "1", false, 0, true, 1.2300 },
          TOrderField::Limit,
          "不得低于 1.2375" },
        { "buy stop entry too low",
          { true, false, "1", false, 0, false, 0, 1.2300, 1 },
          TOrderField::EntryPrice,
          "不得低于 1.2367" },
        { "buy limit entry of 0",
          { true, false, "1", false, 0, false, 0, 0, 0 },
          TOrderField::EntryPrice,
          "须高于 0.0000" },
        { "sell limit entry too low",
          { true, true, "1", false, 0, false, 0, 1.2300, 0 },
          TOrderField::EntryPrice,
          "不得低于 1.2365" },
        { "pending buy stop above its entry - 30 pips",
          { true, false, "1", true, 1.2400, false, 0, 1.2367, 1 },
          TOrderField::Stop2,
          "不得高于 1.2337" },
    };
    for (const TCase& C : Cases) {
        TCustBillItem B;
        ASSERT_TRUE(FillNewOrder(B, P, Account(), C.Input).Ok()) << C.Name;
        const TRefusal R = ValidateNewOrder(B, P, C.Input.PendType);
        EXPECT_EQ(R.Field, C.Field) << C.Name;
        if (R.Field != TOrderField::None) {
            EXPECT_EQ(ToQString(RefusalText(R, P.Digit)), QString::fromUtf8(C.Reason)) << C.Name;
        }
    }
    TCustBillItem Buy;
    Buy.itype = 1;
    Buy.OpenPrice = 1.2000;
    // A pending stop of 20000000 is refused against its own bound of 1.1970, while a limit that
    // high names the pending ceiling of 10000000.
    const TRefusal Pending = ValidatePendingLevels(Buy, P, 20000000, 0);
    EXPECT_EQ(Pending.Field, TOrderField::Stop2);
    EXPECT_EQ(ToQString(RefusalText(Pending, 4)), QString::fromUtf8("不得高于 1.1970"));
    const TRefusal Ceiling = ValidatePendingLevels(Buy, P, 0, 20000000);
    EXPECT_EQ(ToQString(RefusalText(Ceiling, 4)), QString::fromUtf8("不得高于 10000000.0000"));
    // A price whose text is no number is refused for its text, naming no bound.
    EXPECT_FALSE(TextRefusal(TOrderField::Stop, TTypedNumber::Ok).Refused());
    const TRefusal Empty = TextRefusal(TOrderField::Stop2, TTypedNumber::Empty);
    EXPECT_EQ(Empty.Field, TOrderField::Stop2);
    EXPECT_EQ(ToQString(RefusalText(Empty, 4)), QString::fromUtf8("须填写数字"));
    EXPECT_EQ(ToQString(RefusalText(TextRefusal(TOrderField::Stop, TTypedNumber::TooManyDecimals), 4)),
              QString::fromUtf8("最多 4 位小数"));
    // A checked level box carries a level: 0 would reach the desk as "no level".
    struct TChecked
    {
        TTypedNumber Check;
        double Value;
        const char* Reason; // null: left to the bound checks
    };
    // With the box checked, a value of 0 or -0.0 is refused because it would go out as no level.
    // -1 passes here and is left to the bound check, and an empty or unfinished text is refused
    // for its text.
    const TChecked Checked[] = {
        { TTypedNumber::Ok, 1.0845, nullptr },
        { TTypedNumber::Ok, -1, nullptr }, // below its range: the bound check names the bound
        { TTypedNumber::Ok, 0, "须填写价位（不设请取消勾选）" },
        { TTypedNumber::Ok, -0.0, "须填写价位（不设请取消勾选）" },
        { TTypedNumber::Empty, 0, "须填写数字" },
        { TTypedNumber::Unfinished, 0, "数字不完整" },
    };
    for (const TChecked& C : Checked) {
        const TRefusal R = CheckedLevelRefusal(TOrderField::Limit2, C.Check, C.Value);
        EXPECT_EQ(R.Refused(), C.Reason != nullptr) << C.Value;
        if (C.Reason) {
            EXPECT_EQ(R.Field, TOrderField::Limit2);
            EXPECT_EQ(ToQString(RefusalText(R, 5)), QString::fromUtf8(C.Reason)) << C.Value;
        }
    }
}

// Entry 0.0005 - 10 pips = -0.0005 would be the stop's bound, below the floor of 0, yet the range
// still must not have its Min above its Max.
TEST(OrderRules, APendingLevelRangeNeverRunsBackwards)
{
    TProductItem P;
    P.Digit = 4;
    P.dUnit = 0.0001;
    P.StopPips = 10;
    P.LimitPips = 10;
    TCustBillItem Buy;
    Buy.itype = 1;
    Buy.OpenPrice = 0.0005; // its stop would lie below 0
    const TLevelRange Range = PendingLevelRange(Buy, P, true);
    EXPECT_LE(Range.Min, Range.Max);
}
