/*
 * Tests bill records and the bill list: the byte layout of TCustBillItem and TCustBill_Query,
 * case-insensitive ticket order and lookup, all-or-nothing reading from a buffer, repricing,
 * merging a pushed list and copying into a table. Repricing flows from a tick into TProducts,
 * which keeps bid, ask and profit rate per symbol, and then into TCustBills::OnTickUpdate or
 * RecalcBill, which set ClosePrice, pips and MTMpl on the bills of that symbol. A list reprices
 * only once its Products pointer is set. An open list and a pending list (built with true) react
 * differently to the same tick.
 */
#include "UCustBillItem.h"

#include "MemTable.h"
#include "ModelTestUtils.h"
#include "TestRecordBytes.h"

#include <climits>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace ModelTest;

namespace {

// Every field of TCustBillItem in the wire order of its table, each with its own value.
void FillBill(TCustBillItem& X, TRecordBytes& B)
{
    // Uses the same scheme as the company record: alphabetical field order, position-tagged
    // values, mixed signs, and dates as day numbers near 45000 plus the position.
    B.Str(X.AlertAlias, "AlertAlias#1");
    B.Str(X.AlertEmail, "AlertEmail#2");
    B.I32(X.Amount, 1003);
    B.Str(X.BillId, "BillId#4");
    B.Str(X.Checksum, "Checksum#5");
    B.I32(X.CloseAmount, 1006);
    B.F64(X.ClosePrice, 7.25);
    B.I32(X.CloseQty, -1008);
    B.F64(X.Comm, -9.5);
    B.Str(X.CompId, "CompId#10");
    B.Str(X.CustId, "CustId#11");
    B.Str(X.CustName, "CustName#12");
    B.F64(X.dtOpen, 45013.75);
    B.F64(X.dUnit, 14.25);
    B.I32(X.FId, 1015);
    B.I32(X.itype, -1016);
    B.I32(X.Leverage, 1017);
    B.F64(X.Limit, -18.5);
    B.F64(X.MTMpl, 19.25);
    B.F64(X.OpenPrice, 20.25);
    B.I32(X.pips, 1021);
    B.F64(X.Price, 22.25);
    B.F64(X.Prms, 23.25);
    B.I32(X.Qty, -1024);
    B.Str(X.RefBillId, "RefBillId#25");
    B.F64(X.ReOpenDt, 45026.75);
    B.I32(X.reserved_1, 1027);
    B.I32(X.reserved_2, -1028);
    B.Str(X.reserved_3, "reserved_3#29");
    B.Str(X.reserved_4, "reserved_4#30");
    B.F64(X.reserved_5, 31.25);
    B.F64(X.reserved_6, 32.25);
    B.I32(X.State, 1033);
    B.F64(X.Stop, 34.25);
    B.I32(X.StopMPips, 1035);
    B.Str(X.stype, "stype#36");
    B.Str(X.Symbol, "Symbol#37");
    B.I32(X.UnitSize, 1038);
    B.F64(X.usedMrg, -39.5);
    B.F64(X.validDt, 45040.75);
}

// Every field of TCustBill_Query in the wire order of its table, each with its own value.
void FillBillQuery(TCustBill_Query& X, TRecordBytes& B)
{
    // Eight fields in the same alphabetical order; RecordBytesByHand below spells out how such
    // values are encoded.
    B.I32(X.BillState, 1001);
    B.Str(X.CompId, "CompId#2");
    B.Str(X.CustId, "CustId#3");
    B.I32(X.CustiType, -1004);
    B.F64(X.dtEnd, 45005.75);
    B.F64(X.dtStart, 45006.75);
    B.I32(X.subCust, 1007);
    B.Str(X.Symbol, "Symbol#8");
}

// Adds a bill through AddBill, which keys it by ticket, and sets the fields repricing reads. State
// is 2 on a pending list and 1 otherwise, which are the values MergeFrom uses to decide which list
// keeps a pushed bill.
TCustBillItem* AddOpen(TCustBills& List, const char* BillId, const char* Symbol, int32_t IType, int32_t Amount,
                       double OpenPrice, double DUnit, const char* CustId = "C1")
{
    TCustBillItem* B = List.AddBill(BillId);
    B->Symbol = Symbol;
    B->itype = IType;
    B->Amount = Amount;
    B->OpenPrice = OpenPrice;
    B->dUnit = DUnit;
    B->CustId = CustId;
    B->State = List.IsPending() ? 2 : 1;
    return B;
}

// EURUSD at 1.2050 / 1.2052 with the profit rate 1, and the two bill lists priced from it.
class TPricedBills : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Bid 1.2050, ask 1.2052 and profit rate 1, so a buy opened at 1.2000 shows 0.0050 per
        // unit of Amount.
        AddProduct(Products, "EURUSD", 1, 4, 1.2050, 1.2052, 1);
        // Without these pointers, RecalcBill and OnTickUpdate find no product and leave bills as
        // they are.
        Open.Products = &Products;
        Pending.Products = &Products;
    }

    TProducts Products;
    TCustBills Open;
    // Passing true makes the list pending: IsPending then holds, AddOpen gives its bills State 2,
    // and ticks set only their ClosePrice.
    TCustBills Pending { true };
};

// Returns the tickets in list order, which for this sorted list is the case-insensitive BillId
// order.
std::vector<std::string> Tickets(const TCustBills& List)
{
    std::vector<std::string> Result;
    for (int I = 0; I < List.GetCount(); ++I)
        Result.push_back(List.GetItem(I)->BillId);
    return Result;
}

} // namespace

TEST(TCustBillItem, RecordHoldsEveryFieldInWireOrder)
{
    TCustBills List;
    TCustBillItem* Bill = List.Add();
    TRecordBytes Expected;
    FillBill(*Bill, Expected);
    // Checking the first string field and the last field shows the copy was read through to the
    // end of the record.
    const auto Copy = ExpectRecordRoundTrip(*Bill, Expected.Bytes());
    EXPECT_EQ(Copy->BillId, "BillId#4");
    EXPECT_EQ(Copy->validDt, 45040.75);
}

TEST(TCustBills, ListRoundTripKeepsTicketOrder)
{
    TCustBills List;
    for (const char* Id : { "T3", "t1", "T2" })
        AddOpen(List, Id, "EURUSD", 1, 10000, 1.2, 0.0001);
    EXPECT_EQ(Tickets(List), (std::vector<std::string> { "t1", "T2", "T3" }));
    // The list's bytes are just its records back to back, with no count or header in front.
    const std::string Bytes = ListBytes(List);
    EXPECT_EQ(Bytes, RecordOf(*List.GetItem(0)) + RecordOf(*List.GetItem(1)) + RecordOf(*List.GetItem(2)));

    // The copy is a pending list, yet reading keeps every bill and the same order.
    TCustBills Copy(true);
    ExpectListRoundTrip(List, Copy);
    EXPECT_EQ(Tickets(Copy), Tickets(List));
    TCustBillItem* Found = nullptr;
    // T1 finds the bill stored as t1.
    EXPECT_TRUE(Copy.FindBillId("T1", Found));
}

TEST(TCustBills, CutOffRecordLeavesTheListAsItWas)
{
    TCustBills Source;
    AddOpen(Source, "A", "EURUSD", 1, 1, 1, 1);
    AddOpen(Source, "B", "EURUSD", 1, 1, 1, 1);
    const std::string Bytes = ListBytes(Source);

    TCustBills List;
    AddOpen(List, "X", "GBPUSD", 0, 5, 2, 1);
    for (bool ClearFirst : { false, true }) {
        // Three bytes short cuts into the second record. The read fails whether or not it was
        // asked to clear first, and the list keeps its one old bill X with its old symbol: nothing
        // is cleared and the complete first record is not added.
        EXPECT_FALSE(List.ReadFromBuf(Bytes.data(), Bytes.size() - 3, ClearFirst));
        EXPECT_EQ(Tickets(List), std::vector<std::string> { "X" });
        EXPECT_EQ(List.GetItem(0)->Symbol, "GBPUSD");
    }
}

TEST(TCustBills, FindsAddsAndRemovesByTicketIgnoringCase)
{
    TCustBills List;
    EXPECT_TRUE(List.Sorted());
    EXPECT_EQ(List.SortProp(), "BillId");
    // AddBill returns the new item, or nullptr when the ticket is already there in any case, as
    // with b20 against B20.
    ASSERT_NE(List.AddBill("B20"), nullptr);
    ASSERT_NE(List.AddBill("a10"), nullptr);
    EXPECT_EQ(List.AddBill("b20"), nullptr);

    TCustBillItem* Item = nullptr;
    int Index = -1;
    // a10 sorts before B20 when case is ignored, so its index is 0, and the found item keeps the
    // spelling it was added with.
    ASSERT_TRUE(List.FindBill("A10", Item, Index));
    EXPECT_EQ(Index, 0);
    EXPECT_EQ(Item->BillId, "a10");
    EXPECT_TRUE(List.IndexOfBillId("b20", Index));
    EXPECT_EQ(Index, 1);
    // A failed lookup also sets Item to nullptr.
    EXPECT_FALSE(List.FindBillId("C30", Item));
    EXPECT_EQ(Item, nullptr);

    EXPECT_TRUE(List.RemoveBillId("B20"));
    // Removing a ticket that is not there still returns true; only B20 has left the list.
    EXPECT_TRUE(List.RemoveBillId("none"));
    EXPECT_EQ(Tickets(List), std::vector<std::string> { "a10" });
}

TEST_F(TPricedBills, BuyClosesAtTheBid)
{
    // Lower-case eurusd still finds the EURUSD product. A buy (itype 1) closes at the bid 1.2050:
    // pips are (1.2050 - 1.2000) / 0.0001 = 50, and MTMpl is 0.0050 × 10000 × rate 1 = 50.
    TCustBillItem* Bill = AddOpen(Open, "1", "eurusd", 1, 10000, 1.2000, 0.0001);
    Open.RecalcBill(*Bill);
    EXPECT_EQ(Bill->ClosePrice, 1.2050);
    EXPECT_EQ(Bill->pips, 50);
    EXPECT_EQ(Bill->MTMpl, 50);
    // A recalculation that moves the figures leaves TickChanged set.
    EXPECT_TRUE(Open.TickChanged());
}

TEST_F(TPricedBills, OnlyTheOpenPartOfAPositionCounts)
{
    TCustBillItem* Bill = AddOpen(Open, "1", "EURUSD", 1, 30000, 1.2000, 0.0001);
    // Only Amount minus CloseAmount = 20000 is priced: 0.0050 × 20000 = 100, not the 150 the full
    // Amount would give.
    Bill->CloseAmount = 10000;
    Open.RecalcBill(*Bill);
    EXPECT_EQ(Bill->MTMpl, 100);
}

// A dollar-based product: the profit rate 1 / Ask to 4 decimals comes from the product's own tick.
TEST(TCustBills, SellClosesAtTheAskThroughTheDollarRate)
{
    TProducts Products;
    AddProduct(Products, "USDJPY", 2, 2);
    TCustBills List;
    List.Products = &Products;
    TCustBillItem* Bill = AddOpen(List, "1", "USDJPY", 0, 100000, 110.00, 0.01);

    // A sell (itype 0) closes at the ask 109.50. The product's rate becomes 1 / 109.50 =
    // 0.009132..., held to four decimals as 0.0091. The products must take the tick before the
    // list, or the bills would be priced with the old rate.
    const TTickRec T = Tick("USDJPY", 109.45, 109.50);
    bool Changed = false;
    Products.OnTickUpdate(T, Changed);
    ASSERT_EQ(Products.Items(0)->Rate, 0.0091);
    List.OnTickUpdate(T, Changed);
    EXPECT_TRUE(Changed);
    EXPECT_EQ(Bill->ClosePrice, 109.50);
    EXPECT_EQ(Bill->pips, 50);
    // pips are (110.00 - 109.50) / 0.01 = 50, and MTMpl is 0.50 × 100000 × 0.0091 = 455.
    EXPECT_EQ(Bill->MTMpl, 455);
}

// A cross takes its profit rate from its reference product's last tick.
TEST(TCustBills, CrossConvertsThroughItsReferenceProduct)
{
    TProducts Products;
    AddProduct(Products, "USDJPY", 2, 2);
    // EURJPY names USDJPY as its reference, so its rate comes from USDJPY's last ask: 1 / 109.50
    // to four decimals = 0.0091.
    AddProduct(Products, "EURJPY", 3, 2, 0, 0, 0, "USDJPY");
    TCustBills List;
    List.Products = &Products;
    TCustBillItem* Bill = AddOpen(List, "1", "EURJPY", 1, 10000, 160.00, 0.01);

    bool Changed = false;
    Products.OnTickUpdate(Tick("USDJPY", 109.45, 109.50), Changed);
    const TTickRec T = Tick("EURJPY", 160.504, 160.55);
    Products.OnTickUpdate(T, Changed);
    List.OnTickUpdate(T, Changed);
    // The bid 160.504 is held as 160.50. pips are (160.50 - 160.00) / 0.01 = 50, and MTMpl is 0.50
    // × 10000 × 0.0091 = 45.5.
    EXPECT_EQ(Bill->ClosePrice, 160.50);
    EXPECT_EQ(Bill->pips, 50);
    EXPECT_EQ(Bill->MTMpl, 45.5);
}

TEST(TCustBills, PipQuotientsHalfwayRoundToEven)
{
    // side, open, bid/ask, pips
    const std::vector<std::tuple<int32_t, double, double, int32_t>> Cases {
        { 1, 1.2000, 1.20025, 2 },  { 1, 1.2000, 1.20035, 4 }, { 1, 1.2000, 1.20045, 4 },
        { 1, 1.2000, 1.19975, -2 }, { 0, 1.20035, 1.2000, 4 }, { 0, 1.2000, 1.20015, -2 },
    };
    // Each case builds a product with bid equal to ask, so either side prices at the same figure.
    // The quotients 2.5, 3.5, 4.5, -2.5, 3.5 and -1.5 give 2, 4, 4, -2, 4 and -2: halves go to the
    // even neighbour, in both directions and for both sides.
    for (const auto& [Side, Open, Price, Pips] : Cases) {
        TProducts Products;
        AddProduct(Products, "EURUSD", 1, 5, Price, Price, 1);
        TCustBills List;
        List.Products = &Products;
        TCustBillItem* Bill = AddOpen(List, "1", "EURUSD", Side, 100000, Open, 0.0001);
        List.RecalcBill(*Bill);
        EXPECT_EQ(Bill->pips, Pips) << Side << " " << Open << " " << Price;
    }
}

TEST_F(TPricedBills, ZeroUnitGivesNoPipsButAProfit)
{
    TCustBillItem* Bill = AddOpen(Open, "1", "EURUSD", 1, 10000, 1.2000, 0);
    // A stale pips value shows that a zero unit writes 0 rather than skipping the field.
    Bill->pips = 7;
    Open.RecalcBill(*Bill);
    EXPECT_EQ(Bill->pips, 0);
    EXPECT_EQ(Bill->ClosePrice, 1.2050);
    // MTMpl does not use dUnit, so it stays 0.0050 × 10000 = 50.
    EXPECT_EQ(Bill->MTMpl, 50);

    // A unit so small that the pips leave the int32: held at its bound.
    Bill->dUnit = 1e-300;
    Open.RecalcBill(*Bill);
    EXPECT_EQ(Bill->pips, INT32_MAX);
}

TEST_F(TPricedBills, BillWithoutItsProductKeepsItsFigures)
{
    // GBPUSD has no product in the fixture, so RecalcBill keeps the set ClosePrice and MTMpl and
    // does not raise TickChanged.
    TCustBillItem* Bill = AddOpen(Open, "1", "GBPUSD", 1, 10000, 1.5, 0.0001);
    Bill->ClosePrice = 1.6;
    Bill->MTMpl = 3;
    Open.RecalcBill(*Bill);
    EXPECT_EQ(Bill->ClosePrice, 1.6);
    EXPECT_EQ(Bill->MTMpl, 3);
    EXPECT_FALSE(Open.TickChanged());
}

TEST_F(TPricedBills, TickRepricesOnlyTheOpenBillsOfItsSymbol)
{
    // GBPUSD has a product with prices, yet its bill is not touched by a EURUSD tick.
    AddProduct(Products, "GBPUSD", 1, 4, 1.5, 1.5002, 1);
    TCustBillItem* Eur = AddOpen(Open, "1", "EURUSD", 0, 10000, 1.2060, 0.0001);
    TCustBillItem* Gbp = AddOpen(Open, "2", "GBPUSD", 1, 10000, 1.4, 0.0001);

    bool Changed = false;
    // The tick's symbol is matched ignoring case. The EURUSD sell closes at the ask 1.2052:
    // (1.2060 - 1.2052) / 0.0001 = 8 pips.
    Open.OnTickUpdate(Tick("eurusd", 1.2050, 1.2052), Changed);
    EXPECT_TRUE(Changed);
    EXPECT_TRUE(Open.TickChanged());
    EXPECT_EQ(Eur->ClosePrice, 1.2052);
    EXPECT_EQ(Eur->pips, 8);
    EXPECT_EQ(Gbp->ClosePrice, 0);
    EXPECT_EQ(Gbp->pips, 0);

    // A product with no bills, and a symbol no product has: nothing changed.
    AddProduct(Products, "AUDUSD", 1, 4, 0.7, 0.7002, 1);
    for (const char* Symbol : { "AUDUSD", "XAUUSD" }) {
        // Changed starts true, so the test shows that OnTickUpdate writes false rather than
        // leaving the value alone. TickChanged likewise reflects only this last tick.
        Changed = true;
        Open.OnTickUpdate(Tick(Symbol, 1, 1), Changed);
        EXPECT_FALSE(Changed) << Symbol;
        EXPECT_FALSE(Open.TickChanged()) << Symbol;
    }
    EXPECT_EQ(Eur->ClosePrice, 1.2052);
}

TEST_F(TPricedBills, PendingOrdersTakeOnlyTheirOpeningPrice)
{
    // On a pending list the sides swap from the open case: the sell takes the bid 1.2050 and the
    // buy takes the ask 1.2052 as its ClosePrice.
    TCustBillItem* Sell = AddOpen(Pending, "1", "EURUSD", 0, 10000, 1.2100, 0.0001);
    TCustBillItem* Buy = AddOpen(Pending, "2", "EURUSD", 1, 10000, 1.2000, 0.0001);
    Buy->pips = 9;
    Buy->MTMpl = 9;

    bool Changed = true;
    Pending.OnTickUpdate(Tick("EURUSD", 1.2050, 1.2052), Changed);
    // Only the price is set: pips and MTMpl keep their values, and neither Changed nor TickChanged
    // is raised.
    EXPECT_FALSE(Changed);
    EXPECT_FALSE(Pending.TickChanged());
    EXPECT_EQ(Sell->ClosePrice, 1.2050);
    EXPECT_EQ(Buy->ClosePrice, 1.2052);
    EXPECT_EQ(Buy->pips, 9);
    EXPECT_EQ(Buy->MTMpl, 9);
    EXPECT_EQ(Sell->pips, 0);
}

TEST(TCustBills, TickWithoutProductListChangesNothing)
{
    TCustBills List;
    TCustBillItem* Bill = AddOpen(List, "1", "EURUSD", 1, 10000, 1.2, 0.0001);
    bool Changed = true;
    List.OnTickUpdate(Tick("EURUSD", 1.3, 1.3), Changed);
    EXPECT_FALSE(Changed);
    EXPECT_EQ(Bill->ClosePrice, 0);
}

TEST_F(TPricedBills, MergeKeepsEachListToItsState)
{
    AddOpen(Open, "A", "EURUSD", 1, 10000, 1.2000, 0.0001);
    AddOpen(Open, "B", "EURUSD", 1, 10000, 1.2000, 0.0001);
    AddOpen(Open, "K", "EURUSD", 1, 10000, 1.2000, 0.0001);
    AddOpen(Pending, "P", "EURUSD", 1, 10000, 1.2100, 0.0001);
    AddOpen(Pending, "Q", "EURUSD", 0, 10000, 1.2100, 0.0001);

    // The push: A changed, B closed, P filled (now open), R a new order.
    TCustBills Push;
    // Ticket a matches A ignoring case and replaces it, bringing the pushed spelling, Amount and
    // Comm.
    TCustBillItem* A = AddOpen(Push, "a", "EURUSD", 1, 20000, 1.2000, 0.0001);
    A->Comm = -3;
    // State 3 takes B out of the open list.
    AddOpen(Push, "B", "EURUSD", 1, 10000, 1.2000, 0.0001)->State = 3;
    // P arrives with State 1, so it joins the open list and leaves the pending one.
    AddOpen(Push, "P", "EURUSD", 1, 10000, 1.2010, 0.0001);
    // State 2 sends R to the pending list only.
    AddOpen(Push, "R", "EURUSD", 0, 10000, 1.2200, 0.0001)->State = 2;

    Open.MergeFrom(Push);
    // K is not in the push, so it stays. Merged bills are repriced at once: a shows 0.0050 × 20000
    // = 100, and P shows (1.2050 - 1.2010) / 0.0001 = 40 pips.
    EXPECT_EQ(Tickets(Open), (std::vector<std::string> { "a", "K", "P" }));
    EXPECT_EQ(Open.GetItem(0)->Amount, 20000);
    EXPECT_EQ(Open.GetItem(0)->Comm, -3);
    EXPECT_EQ(Open.GetItem(0)->MTMpl, 100);
    EXPECT_EQ(Open.GetItem(2)->OpenPrice, 1.2010);
    EXPECT_EQ(Open.GetItem(2)->ClosePrice, 1.2050);
    EXPECT_EQ(Open.GetItem(2)->pips, 40);
    EXPECT_TRUE(Open.TickChanged());

    Pending.MergeFrom(Push);
    // Q is untouched by the push, P is gone and R is added.
    EXPECT_EQ(Tickets(Pending), (std::vector<std::string> { "Q", "R" }));
    EXPECT_EQ(Pending.GetItem(1)->OpenPrice, 1.2200);
    EXPECT_EQ(Pending.GetItem(1)->State, 2);
}

TEST(TCustBills, BillLayoutOfTheStatements)
{
    using F = TFieldType;
    // Thirty-one fields; TradeNum has no bill member and is left empty for the report.
    const TLayout Expected {
        { "FId", F::Integer, 0 },        { "BillId", F::String, 20 },      { "CustId", F::String, 20 },
        { "Symbol", F::String, 20 },     { "itype", F::Integer, 0 },       { "stype", F::String, 4 },
        { "Qty", F::Integer, 0 },        { "CloseQty", F::Integer, 0 },    { "dUnit", F::Float, 0 },
        { "UnitSize", F::Integer, 0 },   { "Amount", F::Integer, 0 },      { "CloseAmount", F::Integer, 0 },
        { "OpenPrice", F::Float, 0 },    { "Stop", F::Float, 0 },          { "ClosePrice", F::Float, 0 },
        { "pips", F::Integer, 0 },       { "Comm", F::Float, 0 },          { "Prms", F::Float, 0 },
        { "MTMpl", F::Float, 0 },        { "Leverage", F::Integer, 0 },    { "usedMrg", F::Float, 0 },
        { "Price", F::Float, 0 },        { "dtOpen", F::DateTime, 0 },     { "StopMPips", F::Integer, 0 },
        { "AlertAlias", F::String, 50 }, { "AlertEmail", F::String, 100 }, { "ReOpenDt", F::DateTime, 0 },
        { "validDt", F::DateTime, 0 },   { "RefBillId", F::String, 20 },   { "State", F::Integer, 0 },
        { "TradeNum", F::Float, 0 },
    };
    TMemTable Table;
    // A field already on the table is gone after BuildBillFieldDefs, since the expected layout has
    // no Old.
    Table.AddField("Old", F::Integer);
    TCustBills::BuildBillFieldDefs(Table);
    ExpectLayout(Table, Expected);

    // A bill copies into it by name; TradeNum stays for the report.
    TCustBills List;
    TCustBillItem* Bill = AddOpen(List, "T1", "EURUSD", 1, 10000, 1.2, 0.0001);
    Bill->dtOpen = 45000.5;
    Table.Open();
    // SaveToDataSet on the list appends the rows itself, with no Append call first.
    ASSERT_TRUE(List.SaveToDataSet(&Table));
    Table.First();
    // Field names are looked up ignoring case.
    EXPECT_EQ(Table.FieldByName("billid").AsString(), "T1");
    EXPECT_EQ(Table.FieldByName("Amount").AsInteger(), 10000);
    EXPECT_EQ(Table.FieldByName("dtOpen").AsFloat(), 45000.5);
    EXPECT_TRUE(Table.FieldByName("TradeNum").IsNull());
}

TEST(TCustBill_Query, RecordHoldsEveryFieldInWireOrder)
{
    TCustBill_Query Query;
    TRecordBytes Expected;
    FillBillQuery(Query, Expected);
    ExpectRecordRoundTrip(Query, Expected.Bytes());
}

// The same record spelled out byte by byte.
TEST(TCustBill_Query, RecordBytesByHand)
{
    TCustBill_Query Query;
    Query.BillState = 2;
    Query.CustId = "8001";
    Query.CustiType = -1;
    Query.dtStart = 2.5;
    Query.subCust = 1;
    // Integers are four bytes little-endian, so -1 is FF FF FF FF. A string is a four-byte length
    // followed by its characters, so an empty one is four zero bytes. A double is eight bytes of
    // little-endian IEEE 754, with 2.5 being 0x4004000000000000. The explicit length 44
    // (4+4+8+4+8+8+4+4) is needed because the literal holds zero bytes that would end a plain C
    // string.
    const std::string Expected("\x02\x00\x00\x00" // BillState
                               "\x00\x00\x00\x00" // CompId ""
                               "\x04\x00\x00\x00"
                               "8001" // CustId
                               "\xFF\xFF\xFF\xFF" // CustiType
                               "\x00\x00\x00\x00\x00\x00\x00\x00" // dtEnd
                               "\x00\x00\x00\x00\x00\x00\x04\x40" // dtStart 2.5
                               "\x01\x00\x00\x00" // subCust
                               "\x00\x00\x00\x00", // Symbol ""
                               44);
    EXPECT_EQ(RecordOf(Query), Expected);
}
