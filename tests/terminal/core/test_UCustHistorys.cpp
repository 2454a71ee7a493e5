/*
 * Checks the customer history item and list. A history record is filled field by field while the
 * expected bytes are gathered, and a two-item list is checked as the records laid end to end. The
 * list is then read back in the same order. Finally, the history layout is checked column by
 * column before a saved item is read back under its mixed-case column names.
 */
#include "UCustHistorys.h"

#include "MemTable.h"
#include "ModelTestUtils.h"
#include "TestRecordBytes.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace ModelTest;

namespace {

// Every field of TCustHistoryItem in the wire order of its table, each with its own value.
void FillHistory(TCustHistoryItem& X, TRecordBytes& B)
{
    // Fields follow the alphabetical wire order ignoring case, and each value carries its
    // position; AMOUNT is an int32 here, unlike the double in the fund record.
    B.I32(X.AMOUNT, 1001);
    B.Str(X.Checksum, "Checksum#2");
    B.Str(X.CLOSEBILLID, "CLOSEBILLID#3");
    B.F64(X.CLOSEDT, 45004.75);
    B.F64(X.CLOSEPRICE, 5.25);
    B.F64(X.Comm, -6.5);
    B.I32(X.CommSett, 1007);
    B.Str(X.CompId, "CompId#8");
    B.Str(X.CUSTID, "CUSTID#9");
    B.Str(X.CustName, "CustName#10");
    B.F64(X.DUNIT, 11.25);
    B.I32(X.FID, -1012);
    B.I32(X.ITYPE, 1013);
    B.I32(X.LEVERAGE, 1014);
    B.F64(X.Limit, -15.5);
    B.F64(X.MTMPL, 16.25);
    B.F64(X.Netpl, 17.25);
    B.Str(X.OPENBILLID, "OPENBILLID#18");
    B.F64(X.OPENDT, 45019.75);
    B.F64(X.OPENPRICE, 20.25);
    B.I32(X.PIPS, 1021);
    B.F64(X.Prms, 22.25);
    B.I32(X.QTY, 1023);
    B.I32(X.reserved_1, -1024);
    B.I32(X.reserved_2, 1025);
    B.Str(X.reserved_3, "reserved_3#26");
    B.Str(X.reserved_4, "reserved_4#27");
    B.F64(X.reserved_5, 28.25);
    B.F64(X.reserved_6, 29.25);
    B.I32(X.STATE, 1030);
    B.F64(X.Stop, 31.25);
    B.Str(X.SYMBOL, "SYMBOL#32");
    B.I32(X.UNITSIZE, 1033);
}

} // namespace

TEST(TCustHistoryItem, RecordHoldsEveryFieldInWireOrder)
{
    TCustHistorys List;
    TCustHistoryItem* Item = List.Add();
    TRecordBytes Expected;
    FillHistory(*Item, Expected);
    ExpectRecordRoundTrip(*Item, Expected.Bytes());
}

// The history keeps the server's order; a cut-off push adds nothing.
TEST(TCustHistorys, ListRoundTripKeepsTheServersOrder)
{
    TCustHistorys List;
    TRecordBytes First;
    FillHistory(*List.Add(), First);
    TCustHistoryItem* Second = List.Add();
    Second->OPENBILLID = "A1";
    // The second item closes earlier (45001.25) than the first (45004.75), so a list sorted by
    // close date would swap them; the reads below expect no swap.
    Second->CLOSEDT = 45001.25;
    const std::string Bytes = ListBytes(List);
    EXPECT_EQ(Bytes, First.Bytes() + RecordOf(*Second));

    TCustHistorys Copy;
    ExpectListRoundTrip(List, Copy);
    ASSERT_EQ(Copy.GetCount(), 2);
    EXPECT_EQ(Copy.GetItem(0)->OPENBILLID, "OPENBILLID#18");
    EXPECT_EQ(Copy.GetItem(1)->OPENBILLID, "A1");
}

TEST(TCustHistorys, HistoryLayoutOfTheStatements)
{
    using F = TFieldType;
    const TLayout Expected {
        { "FId", F::Integer, 0 },      { "OPENBILLID", F::String, 20 }, { "CLOSEBILLID", F::String, 20 },
        { "CustId", F::String, 20 },   { "Symbol", F::String, 20 },     { "itype", F::Integer, 0 },
        { "Qty", F::Integer, 0 },      { "dUnit", F::Float, 0 },        { "UnitSize", F::Integer, 0 },
        { "Amount", F::Integer, 0 },   { "OpenPrice", F::Float, 0 },    { "OPENDT", F::DateTime, 0 },
        { "CLOSEPRICE", F::Float, 0 }, { "CLOSEDT", F::DateTime, 0 },   { "Stop", F::Float, 0 },
        { "Limit", F::Float, 0 },      { "pips", F::Integer, 0 },       { "MTMpl", F::Float, 0 },
        { "Comm", F::Float, 0 },       { "Prms", F::Float, 0 },         { "Netpl", F::Float, 0 },
        { "LEVERAGE", F::Integer, 0 }, { "STATE", F::Integer, 0 },      { "TradeNum", F::Float, 0 },
    };
    TMemTable Table;
    // There are 24 columns; Amount is an Integer column, and TradeNum is a Float column with no
    // counterpart among the wire fields filled above.
    TCustHistorys::BuildHistoryFieldDefs(Table);
    ExpectLayout(Table, Expected);

    // Upper-case wire names fill the mixed-case columns.
    TCustHistorys List;
    TCustHistoryItem* Item = List.Add();
    Item->SYMBOL = "EURUSD";
    Item->PIPS = -12;
    Item->CLOSEDT = 45002.5;
    Table.Open();
    // The table is open but empty before this call, so the list's save adds the row itself.
    ASSERT_TRUE(List.SaveToDataSet(&Table));
    Table.First();
    EXPECT_EQ(Table.FieldByName("Symbol").AsString(), "EURUSD");
    EXPECT_EQ(Table.FieldByName("pips").AsInteger(), -12);
    EXPECT_EQ(Table.FieldByName("CLOSEDT").AsFloat(), 45002.5);
}
