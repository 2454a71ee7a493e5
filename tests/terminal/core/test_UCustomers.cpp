/*
 * Checks the customer record and the account figures a customer derives from its bills. The
 * TAccountFigures fixture points one customer at an open-bill list and a pending-bill list. Recalc
 * sums only the bills whose CustId matches the customer's regardless of case, and counts pending
 * orders for margin only when asked. The tests trace those sums by hand, check that they add up in
 * whole cents of the amounts as shown even near 10^13, and check that repeated recalculations
 * match a fresh one. Further tests cover the margin level's rounding, the lot factor, and the
 * account layout, which keeps a password column but saves it empty.
 */
#include "UCustomers.h"

#include "MemTable.h"
#include "ModelTestUtils.h"
#include "TestRecordBytes.h"
#include "ToolsUtils.h"
#include "UCustBillItem.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace ModelTest;

namespace {

// Every field of TCustomerItem in the wire order of its table, each with its own value.
void FillCustomer(TCustomerItem& X, TRecordBytes& B)
{
    // Alphabetical wire order ignoring case; each value carries its position.
    B.Str(X.Address, "Address#1");
    B.I32(X.Amount, 1002);
    B.Str(X.Area, "Area#3");
    B.F64(X.Balance, 4.25);
    B.Str(X.BankCode, "BankCode#5");
    B.Str(X.BankName, "BankName#6");
    B.I32(X.bCanFund, 1007);
    B.I32(X.bCanTrade, -1008);
    B.I32(X.bOnline, 1009);
    B.Str(X.Checksum, "Checksum#10");
    B.F64(X.Comm, 11.25);
    B.F64(X.CommScale, -12.5);
    B.Str(X.CompId, "CompId#13");
    B.Str(X.Currency, "Currency#14");
    B.Str(X.CustId, "CustId#15");
    B.I32(X.DefaultQty, -1016);
    B.F64(X.dtLogin, 45017.75);
    B.F64(X.dtLogout, 45018.75);
    B.F64(X.dtOpen, 45019.75);
    B.Str(X.Email, "Email#20");
    B.F64(X.Equity, -21.5);
    B.Str(X.Fax, "Fax#22");
    B.Str(X.FirstName, "FirstName#23");
    B.I32(X.iCustId, -1024);
    B.Str(X.IDCard, "IDCard#25");
    B.Str(X.IPLogin, "IPLogin#26");
    B.I32(X.itype, 1027);
    B.Str(X.LastName, "LastName#28");
    B.I32(X.Leverage, 1029);
    B.F64(X.MC, -30.5);
    B.F64(X.MinMC, 31.25);
    B.F64(X.Mnmt, 32.25);
    B.F64(X.MnmtScale, -33.5);
    B.Str(X.Mobile, "Mobile#34");
    B.F64(X.MTMpl, 35.25);
    B.F64(X.Netpl, -36.5);
    B.I32(X.OpenTrades, 1037);
    B.Str(X.password, "password#38");
    B.F64(X.Prms, -39.5);
    B.I32(X.Qty, -1040);
    B.I32(X.reserved_1, 1041);
    B.I32(X.reserved_2, 1042);
    B.Str(X.reserved_3, "reserved_3#43");
    B.Str(X.reserved_4, "reserved_4#44");
    B.F64(X.reserved_5, -45.5);
    B.F64(X.reserved_6, 46.25);
    B.Str(X.Sale, "Sale#47");
    B.I32(X.State, -1048);
    B.Str(X.Tel, "Tel#49");
    B.I32(X.UnitSize, 1050);
    B.F64(X.usblMrg, -51.5);
    B.F64(X.usblMrgScale, 52.25);
    B.F64(X.usedMrg, 53.25);
    B.F64(X.usedMrgScale, -54.5);
}

// Adds a bill under BillId and sets only what the figures need, its account and its margin;
// everything else keeps its defaults.
TCustBillItem* AddBill(TCustBills& List, const char* BillId, const char* CustId, double UsedMrg)
{
    TCustBillItem* B = List.AddBill(BillId);
    B->CustId = CustId;
    B->usedMrg = UsedMrg;
    return B;
}

// Balance 10000, 100 deducted; two open positions of the account, one of another, one pending order.
class TAccountFigures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Customer.CustId = "c1";
        Customer.Balance = 10000;
        Customer.MC = 100;
        Customer.MinMC = 5;
        Customer.Mnmt = 5;
        // The customer holds raw pointers to the fixture's two lists, which are declared before it
        // and so outlive every Recalc in a test.
        Customer.OpenBills = &Open;
        Customer.PendingBills = &Pending;

        // Bill 1 belongs to C1, the customer's c1 in another case, and is partly closed: its open
        // quantity is 3 − 1 = 2 and its open amount 30000 − 10000 = 20000.
        TCustBillItem* B1 = AddBill(Open, "1", "C1", 500);
        B1->Qty = 3;
        B1->CloseQty = 1;
        B1->Amount = 30000;
        B1->CloseAmount = 10000;
        B1->Comm = -10;
        B1->Prms = -2.5;
        B1->MTMpl = 150;
        TCustBillItem* B2 = AddBill(Open, "2", "c1", 250);
        B2->Qty = 1;
        B2->Amount = 10000;
        B2->Comm = -5;
        B2->MTMpl = -50;
        // Bills 3 and 5 belong to C2, so their 999 figures must appear in no sum below.
        TCustBillItem* Other = AddBill(Open, "3", "C2", 999);
        Other->MTMpl = 999;
        TCustBillItem* P = AddBill(Pending, "4", "C1", 100);
        P->Qty = 5;
        P->Amount = 50000;
        P->MTMpl = 70;
        AddBill(Pending, "5", "C2", 999);
    }

    TCustBills Open;
    TCustBills Pending { true };
    TCustomerItem Customer;
};

} // namespace

TEST(TCustomerItem, RecordHoldsEveryFieldInWireOrder)
{
    TCustomerItem Customer;
    TRecordBytes Expected;
    FillCustomer(Customer, Expected);
    ExpectRecordRoundTrip(Customer, Expected.Bytes());
}

TEST_F(TAccountFigures, SumsTheAccountsOpenPositions)
{
    // Worked: Qty 2 + 1 = 3, Amount 20000 + 10000 = 30000, usedMrg 500 + 250 = 750, Netpl 100 − 15
    // − 2.5 = 82.5, Equity 10000 + 82.5 − MC 100 = 9982.5, usblMrg 9982.5 − 750 = 9232.5.
    Customer.Recalc(false);
    ASSERT_TRUE(Customer.Recalculated());
    EXPECT_EQ(Customer.Qty, 3);
    EXPECT_EQ(Customer.Amount, 30000);
    EXPECT_EQ(Customer.OpenTrades, 2);
    EXPECT_EQ(Customer.usedMrg, 750);
    EXPECT_EQ(Customer.Comm, -15);
    EXPECT_EQ(Customer.Prms, -2.5);
    EXPECT_EQ(Customer.MTMpl, 100);
    EXPECT_EQ(Customer.Netpl, 82.5);
    EXPECT_EQ(Customer.Equity, 9982.5);
    EXPECT_EQ(Customer.usblMrg, 9232.5);
    // usedMrgScale is 750 / 9982.5 × 100 = 7.513…, kept to two decimals, and usblMrgScale is 100
    // minus it.
    EXPECT_EQ(Customer.usedMrgScale, 7.51);
    EXPECT_DOUBLE_EQ(Customer.usblMrgScale, 92.49);
    // Recalc sets MinMC and Mnmt to zero, though the fixture gave them 5.
    EXPECT_EQ(Customer.MinMC, 0);
    EXPECT_EQ(Customer.Mnmt, 0);
    // The margin level is Equity over usedMrg in percent: 9982.5 / 750 × 100 = 1331.
    EXPECT_EQ(Customer.GetMarginLevel(), 1331);
}

// The pending orders add their margin and count, nothing else; either switch turns it on.
TEST_F(TAccountFigures, PendingMarginCountsWhenAsked)
{
    // With true, the argument asks and the field is off; with false, the field asks and the
    // argument is off.
    for (bool ByArgument : { true, false }) {
        Customer.IncludePendingMargin = !ByArgument;
        Customer.Recalc(ByArgument);
        // Only pending bill 4 belongs to C1: 750 + 100 = 850, while its Qty 5, Amount 50000 and
        // MTMpl 70 stay out of the sums.
        EXPECT_EQ(Customer.usedMrg, 850);
        EXPECT_EQ(Customer.OpenTrades, 3);
        EXPECT_EQ(Customer.Qty, 3);
        EXPECT_EQ(Customer.Amount, 30000);
        EXPECT_EQ(Customer.MTMpl, 100);
        EXPECT_EQ(Customer.Equity, 9982.5);
        EXPECT_EQ(Customer.usblMrg, 9132.5);
        // 850 / 9982.5 × 100 = 8.514… gives 8.51, and 9982.5 / 850 × 100 = 1174.411… gives
        // 1174.41.
        EXPECT_EQ(Customer.usedMrgScale, 8.51);
        EXPECT_EQ(Customer.GetMarginLevel(), 1174.41);
    }
}

// The figures add up to the cent with the amounts the position grid shows: each bill's amount is taken as shown,
// never the sum of the unrounded ones (1901.082 would show 1,901.08 over margins of 633.33, 633.33 and 634.41).
TEST_F(TAccountFigures, TheFiguresAddUpToTheCentWithTheAmountsShown)
{
    Open.Clear();
    Pending.Clear();
    Customer.Balance = 100;
    Customer.MC = 0;
    const struct
    {
        double Margin, Profit, Comm;
    } Bills[] = { { 633.334, -50.004, -0.333 }, { 633.334, -49.992, -0.333 }, { 634.414, 0, 0 } };
    int Id = 0;
    for (const auto& B : Bills) {
        TCustBillItem* Bill = AddBill(Open, std::to_string(++Id).c_str(), "c1", B.Margin);
        Bill->MTMpl = B.Profit;
        Bill->Comm = B.Comm;
    }
    // Shown to the cent: margins 633.33 + 633.33 + 634.41 = 1901.07, profits −50.00 − 49.99 + 0 =
    // −99.99, commissions −0.33 twice = −0.66.
    Customer.Recalc(false);
    EXPECT_EQ(Customer.usedMrg, 1901.07);
    EXPECT_EQ(Customer.MTMpl, -99.99);
    EXPECT_EQ(Customer.Comm, -0.66);
    EXPECT_EQ(Customer.Netpl, -100.65);
    // Equity is Balance 100 + Netpl −100.65 = −0.65; the free margin is −0.65 − 1901.07 =
    // −1901.72; the level is −0.65 / 1901.07 × 100 = −0.034…, giving −0.03.
    EXPECT_EQ(Customer.Equity, -0.65);
    EXPECT_EQ(Customer.usblMrg, -1901.72);
    EXPECT_EQ(Customer.GetMarginLevel(), -0.03);
    // The bills keep what the desk sent.
    EXPECT_EQ(Open.GetItem(0)->usedMrg, 633.334);
}

namespace {

// The amount as the grids and the status line show it, in whole cents.
int64_t ShownCents(double Amount)
{
    std::string Digits;
    // Strips the thousands separators and the decimal point from the shown text, so 1,901.07
    // becomes 190107 and −0.65 becomes −065, which stoll reads as −65.
    for (char C : FormatAmount(2, false, "", Amount))
        if (C != ',' && C != '.')
            Digits += C;
    return std::stoll(Digits);
}

} // namespace

// Near 10^12 a sum of amounts each taken to the cent drifts as doubles: the figures are summed in whole cents.
TEST_F(TAccountFigures, TrillionsAddUpToTheCent)
{
    // A large position, and orders of one size beside it: open positions and pending orders.
    const struct
    {
        double Large;
        int OpenOrders;
        double Order;
        int PendingOrders;
        const char* Used;
    } Cases[] = {
        { 9675106043196.36, 0, 12344749837.45, 6, "9,749,174,542,221.06" }, // in doubles ...221.05
        { 8808560986301.71, 3, 99537525031.46, 3, "9,405,786,136,490.47" }, // ...490.48
        { 8816669170521.80, 0, 111597511788.80, 8, "9,709,449,264,832.20" }, // ...832.21
    };
    // Case one: 9675106043196.36 + 6 × 12344749837.45 = 9675106043196.36 + 74068499024.70 =
    // 9749174542221.06.
    for (const auto& C : Cases) {
        Open.Clear();
        Pending.Clear();
        // In cases one and three only the large bill is open; IncludePendingMargin puts the
        // pending orders into usedMrg as well.
        AddBill(Open, "1", "c1", C.Large);
        int Id = 1;
        for (int I = 0; I < C.OpenOrders; ++I)
            AddBill(Open, std::to_string(++Id).c_str(), "c1", C.Order);
        for (int I = 0; I < C.PendingOrders; ++I)
            AddBill(Pending, std::to_string(++Id).c_str(), "c1", C.Order);
        Customer.IncludePendingMargin = true;
        Customer.Balance = 0;
        Customer.MC = 0;
        Customer.Recalc(false);
        EXPECT_EQ(FormatAmount(2, false, "", Customer.usedMrg), C.Used);
        // With zero balance, MC and profits, equity is 0, so the free margin must show as the
        // exact negative of the used margin.
        EXPECT_EQ(ShownCents(Customer.usblMrg), -ShownCents(Customer.usedMrg)) << C.Used;
    }
}

// Over random accounts below 10^13 every figure shown is the integer sum of the amounts shown. An account holds
// one large position and orders of one size beside it, as a trader repeats an order: equal amounts drift their
// double sums the same way.
TEST_F(TAccountFigures, RandomAccountsAddUpToTheCentAsShown)
{
    // A fixed seed makes every run draw the same 2000 accounts, so a failure can be replayed by
    // its account number.
    std::mt19937_64 Random(20240611);
    const auto Uniform
        = [&](double Low, double High) { return std::uniform_real_distribution<double>(Low, High)(Random); };
    for (int Account = 0; Account < 2000; ++Account) {
        Open.Clear();
        Pending.Clear();
        // Each account gets 1 to 6 open positions and 0 to 12 pending orders.
        const int OpenCount = 1 + int(Random() % 6), PendingCount = int(Random() % 13);
        // The margins together, and the balance with the profits, stay within 9 x 10^12, so every figure (the free
        // margin too) stays below 10^13.
        const double LargeMargin = Uniform(1e12, 9e12),
                     Margin = Uniform(0, (9e12 - LargeMargin) / (OpenCount + PendingCount));
        // Each of the other OpenCount − 1 profits gets at most a 1/OpenCount share of what the
        // large profit leaves under 4.4 × 10^12.
        const double LargeProfit = Uniform(-1e11, 4.4e12), Profit = Uniform(-1e11, 4.4e12 - LargeProfit) / OpenCount;
        const double Comm = Uniform(-1e9, 0), Prms = Uniform(-1e9, 1e9);
        Customer.Balance = Uniform(0, 4.4e12);
        Customer.MC = Uniform(0, 1e11);
        Customer.IncludePendingMargin = true;
        int64_t ShownUsed = 0, ShownProfit = 0, ShownComm = 0, ShownPrms = 0;
        int Id = 0;
        for (int I = 0; I < OpenCount; ++I) {
            TCustBillItem* Bill = AddBill(Open, std::to_string(++Id).c_str(), "c1", I == 0 ? LargeMargin : Margin);
            Bill->MTMpl = I == 0 ? LargeProfit : Profit;
            Bill->Comm = Comm;
            Bill->Prms = Prms;
            // The expected sums are built from each bill's own fields as shown, one amount at a
            // time.
            ShownUsed += ShownCents(Bill->usedMrg);
            ShownProfit += ShownCents(Bill->MTMpl);
            ShownComm += ShownCents(Bill->Comm);
            ShownPrms += ShownCents(Bill->Prms);
        }
        for (int I = 0; I < PendingCount; ++I)
            ShownUsed += ShownCents(AddBill(Pending, std::to_string(++Id).c_str(), "c1", Margin)->usedMrg);
        Customer.Recalc(false);
        const int64_t Net = ShownProfit + ShownComm + ShownPrms;
        // Equity in shown cents is the balance plus the net profit less MC, each amount taken as
        // shown.
        const int64_t Equity = ShownCents(Customer.Balance) + Net - ShownCents(Customer.MC);
        SCOPED_TRACE("account " + std::to_string(Account));
        // ASSERT stops at the first account that fails rather than reporting every later one.
        ASSERT_EQ(ShownCents(Customer.usedMrg), ShownUsed);
        ASSERT_EQ(ShownCents(Customer.MTMpl), ShownProfit);
        ASSERT_EQ(ShownCents(Customer.Comm), ShownComm);
        ASSERT_EQ(ShownCents(Customer.Prms), ShownPrms);
        ASSERT_EQ(ShownCents(Customer.Netpl), Net);
        ASSERT_EQ(ShownCents(Customer.Equity), Equity);
        ASSERT_EQ(ShownCents(Customer.usblMrg), Equity - ShownUsed);
    }
}

// A recalculation after the bills moved, closed or opened sums them as they are now, as one of an account that
// never summed them before does.
TEST_F(TAccountFigures, EachRecalcSumsTheBillsAsTheyAreNow)
{
    const struct
    {
        const char* Name;
        std::function<void()> Change;
    } Steps[] = {
        { "nothing changed", [] {} },
        { "a profit moved", [this] { Open.GetItem(0)->MTMpl = 150.015; } },
        { "a margin and an interest moved",
          [this] {
              Open.GetItem(1)->usedMrg = 250.005;
              Open.GetItem(1)->Prms = -1;
          } },
        { "the first position closed", [this] { Open.RemoveBillId("1"); } },
        { "a position opened", [this] { AddBill(Open, "7", "C1", 123.456)->MTMpl = -0.006; } },
        { "a profit back to zero", [this] { Open.GetItem(0)->MTMpl = -0.0; } },
        { "the pending order closed", [this] { Pending.RemoveBillId("4"); } },
        { "a pending order placed", [this] { AddBill(Pending, "8", "C1", 77.777); } },
    };
    // This first Recalc leaves sums in place, so every step tests a recalculation over earlier
    // figures against Fresh, which sums for the first time.
    Customer.Recalc(true);
    for (const auto& S : Steps) {
        S.Change();
        Customer.Recalc(true);
        TCustomerItem Fresh;
        Fresh.CustId = Customer.CustId;
        Fresh.Balance = Customer.Balance;
        Fresh.MC = Customer.MC;
        Fresh.OpenBills = &Open;
        Fresh.PendingBills = &Pending;
        Fresh.Recalc(true);
        EXPECT_EQ(Customer.usedMrg, Fresh.usedMrg) << S.Name;
        EXPECT_EQ(Customer.MTMpl, Fresh.MTMpl) << S.Name;
        EXPECT_EQ(Customer.Comm, Fresh.Comm) << S.Name;
        EXPECT_EQ(Customer.Prms, Fresh.Prms) << S.Name;
        EXPECT_EQ(Customer.Equity, Fresh.Equity) << S.Name;
        EXPECT_EQ(Customer.usblMrg, Fresh.usblMrg) << S.Name;
        EXPECT_EQ(Customer.OpenTrades, Fresh.OpenTrades) << S.Name;
    }
    // The last figures by hand: positions 2 and 7 and pending orders 4 (closed) and 8 of C1.
    EXPECT_EQ(Customer.usedMrg, 451.25);
    // Positions 2 and 7 show 250.01 and 123.46, and pending order 8 shows 77.78, giving 451.25 in
    // all. Index 0 became bill 2 once bill 1 closed, so its profit is the −0.0, and the total
    // profit is bill 7's −0.006 shown as −0.01.
    EXPECT_EQ(Customer.MTMpl, -0.01);
}

TEST_F(TAccountFigures, NoOpenBillsGiveNoMarginAndAFullFreeScale)
{
    Open.Clear();
    Customer.Recalc(false);
    // Pending bill 4 still exists, but Recalc(false) leaves it out; Equity is 10000 − MC 100 =
    // 9900, and with zero used margin the free scale is 100 and the level 0.
    EXPECT_EQ(Customer.usedMrg, 0);
    EXPECT_EQ(Customer.Equity, 9900);
    EXPECT_EQ(Customer.usedMrgScale, 0);
    EXPECT_EQ(Customer.usblMrgScale, 100);
    EXPECT_EQ(Customer.GetMarginLevel(), 0);
    EXPECT_EQ(Customer.OpenTrades, 0);
}

TEST_F(TAccountFigures, ZeroEquityGivesZeroUsedScale)
{
    // −82.5 + Netpl 82.5 − MC 0 gives Equity exactly 0; at zero equity the used scale is 0, the
    // free scale 100, and the free margin 0 − 750 = −750.
    Customer.Balance = -82.5;
    Customer.MC = 0;
    Customer.Recalc(false);
    ASSERT_EQ(Customer.Equity, 0);
    EXPECT_EQ(Customer.usedMrgScale, 0);
    EXPECT_EQ(Customer.usblMrgScale, 100);
    EXPECT_EQ(Customer.usblMrg, -750);
}

TEST_F(TAccountFigures, NothingWithoutBothBillLists)
{
    // With one list missing, Recalc does nothing: Equity keeps its 1 and MinMC its 5, which a
    // recalculation would set to zero.
    Customer.PendingBills = nullptr;
    Customer.Equity = 1;
    Customer.Recalc(false);
    EXPECT_FALSE(Customer.Recalculated());
    EXPECT_EQ(Customer.Equity, 1);
    EXPECT_EQ(Customer.MinMC, 5);
}

TEST_F(TAccountFigures, BillsChangedRecomputesOnlyAfterARepricing)
{
    // Without a repricing of the open bills, BillsChanged leaves the figures at their defaults.
    Customer.BillsChanged(false);
    EXPECT_FALSE(Customer.Recalculated());
    EXPECT_EQ(Customer.Equity, 0);

    TProducts Products;
    AddProduct(Products, "EURUSD", 1, 4, 1.2050, 1.2052, 1);
    Open.Products = &Products;
    TCustBillItem* Bill = AddBill(Open, "6", "C1", 0);
    Bill->Symbol = "EURUSD";
    Bill->itype = 1;
    Bill->Amount = 10000;
    Bill->OpenPrice = 1.2;
    bool Changed = false;
    Open.OnTickUpdate(Tick("EURUSD", 1.2050, 1.2052), Changed);
    ASSERT_TRUE(Open.TickChanged());
    // After the tick, Open reports TickChanged, and BillsChanged now recalculates.
    Customer.BillsChanged(false);
    EXPECT_TRUE(Customer.Recalculated());
    EXPECT_EQ(Customer.MTMpl, 150);
    // With bill 6, Amount is 20000 + 10000 + 10000 = 40000, and MTMpl rises from the fixture's 100
    // by the 50 that the repriced bill 6 adds.
    EXPECT_EQ(Customer.Amount, 40000);
}

// Amounts from the server that overflow the record's int32 are held at its bound.
TEST_F(TAccountFigures, HugeAmountsDoNotOverflow)
{
    Open.GetItem(0)->Amount = INT32_MAX;
    Open.GetItem(0)->CloseAmount = INT32_MIN;
    Open.GetItem(1)->Qty = INT32_MIN;
    Open.GetItem(1)->CloseQty = INT32_MAX;
    // Bill 1's amount INT32_MAX − INT32_MIN = 4294967295 plus bill 2's 10000 is held at INT32_MAX.
    // Bill 2's quantity INT32_MIN − INT32_MAX = −4294967295, plus bill 1's 2, is held at
    // INT32_MIN. A bill clamped on its own would leave INT32_MIN + 2.
    Customer.Recalc(false);
    EXPECT_EQ(Customer.Amount, INT32_MAX);
    EXPECT_EQ(Customer.Qty, INT32_MIN);
}

TEST(TCustomerItem, MarginLevelRoundsEquityThenTheLevelToEven)
{
    // 100.125 is exactly halfway and goes to the even 100.12; 1000 / 300 × 100 = 333.33; zero used
    // margin gives level 0; a negative equity gives a negative level.
    const std::vector<std::tuple<double, double, double>> Cases {
        { 100.125, 100, 100.12 }, { 100.135, 100, 100.14 }, { 1000, 300, 333.33 }, { 5, 0, 0 }, { -50, 100, -50 },
    };
    for (const auto& [Equity, Used, Level] : Cases) {
        TCustomerItem Customer;
        Customer.Equity = Equity;
        Customer.usedMrg = Used;
        EXPECT_EQ(Customer.GetMarginLevel(), Level) << Equity << " / " << Used;
    }
}

TEST(TCustomerItem, LotFactorIsTheUnitSizeOverOneHundredThousand)
{
    TCustomerItem Customer;
    Customer.UnitSize = 1000;
    // 1000 / 100000 = 0.01 lots per unit.
    EXPECT_EQ(Customer.GetUnitLots(), 0.01);
    Customer.UnitSize = 100000;
    EXPECT_EQ(Customer.GetUnitLots(), 1);
}

TEST(TCustomers, AccountLayoutNeverCarriesThePassword)
{
    using F = TFieldType;
    const TLayout Expected {
        { "CustId", F::String, 20 },     { "password", F::String, 20 },   { "itype", F::Integer, 0 },
        { "CompId", F::String, 20 },     { "FirstName", F::String, 20 },  { "LastName", F::String, 20 },
        { "IDCard", F::String, 20 },     { "BankName", F::String, 50 },   { "BankCode", F::String, 50 },
        { "Tel", F::String, 50 },        { "Fax", F::String, 50 },        { "Email", F::String, 50 },
        { "Mobile", F::String, 50 },     { "Area", F::String, 20 },       { "Address", F::String, 100 },
        { "State", F::Integer, 0 },      { "bOnline", F::Integer, 0 },    { "CommScale", F::Float, 0 },
        { "MnmtScale", F::Float, 0 },    { "dtOpen", F::DateTime, 0 },    { "dtLogin", F::DateTime, 0 },
        { "dtLogout", F::DateTime, 0 },  { "IPLogin", F::String, 20 },    { "Currency", F::String, 20 },
        { "UnitSize", F::Integer, 0 },   { "Leverage", F::Integer, 0 },   { "DefaultQty", F::Integer, 0 },
        { "Balance", F::Float, 0 },      { "Equity", F::Float, 0 },       { "Qty", F::Integer, 0 },
        { "Amount", F::Integer, 0 },     { "usedMrg", F::Float, 0 },      { "usedMrgScale", F::Float, 0 },
        { "usblMrg", F::Float, 0 },      { "usblMrgScale", F::Float, 0 }, { "MC", F::Float, 0 },
        { "MinMC", F::Float, 0 },        { "Comm", F::Float, 0 },         { "Mnmt", F::Float, 0 },
        { "Prms", F::Float, 0 },         { "MTMpl", F::Float, 0 },        { "Netpl", F::Float, 0 },
        { "OpenTrades", F::Integer, 0 },
    };
    TMemTable Table;
    // The layout has 43 columns; password is among them, but the item's SaveToDataSet writes it
    // empty.
    TCustomers::BuildCustomerFieldDefs(Table);
    ExpectLayout(Table, Expected);

    TCustomerItem Customer;
    Customer.CustId = "8001";
    Customer.password = "0123456789ABCDEF";
    Customer.Balance = 12.5;
    Table.Open();
    // The item's SaveToDataSet writes into the current record, so the row is opened with Append
    // and stored with Post around it, unlike the lists' save, which adds its own rows.
    Table.Append();
    ASSERT_TRUE(Customer.SaveToDataSet(&Table));
    Table.Post();
    Table.First();
    EXPECT_EQ(Table.FieldByName("CustId").AsString(), "8001");
    EXPECT_EQ(Table.FieldByName("Balance").AsFloat(), 12.5);
    EXPECT_EQ(Table.FieldByName("password").AsString(), "");
}
