/*
 * Checks the fund models against their wire records and statement layouts. Each item type is
 * filled field by field while the same values are written to the expected bytes, and then the item
 * is compared with those bytes. The lists are checked as records laid end to end. The dataset
 * builders are checked column by column, and a saved fund is read back by column name. The
 * fund-type table is checked for its codes, names and lookups. The wire order used by the fill
 * helpers is alphabetical ignoring case, while the dataset layouts follow their own order and
 * leave out some wire fields.
 */
#include "UCustFunds.h"

#include "MemTable.h"
#include "ModelTestUtils.h"
#include "TestRecordBytes.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace ModelTest;

namespace {

// Every field of TCustFund_Query in the wire order of its table, each with its own value.
void FillFundQuery(TCustFund_Query& X, TRecordBytes& B)
{
    // Each value carries the field's position in the list (CustId#2 second, 1003 third, 45004.75
    // fourth), so a misplaced field shows which one moved.
    B.Str(X.CompId, "CompId#1");
    B.Str(X.CustId, "CustId#2");
    B.I32(X.CustiType, 1003);
    B.F64(X.dtEnd, 45004.75);
    B.F64(X.dtStart, 45005.75);
    B.I32(X.ProState, 1006);
    B.Str(X.stype, "stype#7");
    B.I32(X.SubCust, -1008);
}

// Every field of TCustFundItem in the wire order of its table, each with its own value.
void FillFund(TCustFundItem& X, TRecordBytes& B)
{
    B.I32(X.ACTIVE, 1001);
    B.F64(X.AMOUNT, 2.25);
    B.I32(X.AUTODO, 1003);
    B.F64(X.BEFAMOUNT, 4.25);
    B.Str(X.BILLID, "BILLID#5");
    B.Str(X.BILLTYPE, "BILLTYPE#6");
    B.F64(X.CLOSEPRICE, 7.25);
    B.Str(X.CompId, "CompId#8");
    B.Str(X.CUSTID, "CUSTID#9");
    B.Str(X.CustName, "CustName#10");
    B.Str(X.DES, "DES#11");
    B.F64(X.DTCLOSE, 45012.75);
    B.F64(X.DTLOG, 45013.75);
    B.F64(X.DTOPEN, 45014.75);
    B.I32(X.FID, 1015);
    B.Str(X.FUNDTYPE, "FUNDTYPE#16");
    B.I32(X.ITYPE, 1017);
    B.F64(X.LASTAMOUNT, -18.5);
    B.F64(X.OPENPRICE, 19.25);
    B.I32(X.QTY, -1020);
    B.Str(X.STYPE, "STYPE#21");
    B.Str(X.SYMBOL, "SYMBOL#22");
}

// Every field of TCustFundSummItem in the wire order of its table, each with its own value.
void FillFundSumm(TCustFundSummItem& X, TRecordBytes& B)
{
    B.F64(X.Amount_AD, 1.25);
    B.F64(X.Amount_CF, 2.25);
    B.F64(X.Amount_DP, -3.5);
    B.F64(X.Amount_DV, 4.25);
    B.F64(X.Amount_FC, 5.25);
    B.F64(X.Amount_PF, -6.5);
    B.F64(X.Amount_PL, 7.25);
    B.F64(X.Amount_WH, 8.25);
    B.F64(X.Balance, -9.5);
    B.F64(X.Balance_End, 10.25);
    B.F64(X.Balance_Start, 11.25);
    B.Str(X.compid, "compid#12");
    B.Str(X.CompName, "CompName#13");
    B.Str(X.CustId, "CustId#14");
    B.Str(X.custname, "custname#15");
    B.F64(X.dtEnd, 45016.75);
    B.F64(X.dtStart, 45017.75);
    B.F64(X.Equity, -18.5);
    B.I32(X.HBillAmount, 1019);
    B.F64(X.HBillNum, 20.25);
    B.I32(X.HBillQty, 1021);
    B.I32(X.iCustId, 1022);
    B.F64(X.MTMpl, 23.25);
    B.Str(X.Sale, "Sale#24");
    B.F64(X.usedMrg, 25.25);
}

} // namespace

TEST(TCustFund_Query, RecordHoldsEveryFieldInWireOrder)
{
    TCustFund_Query Query;
    TRecordBytes Expected;
    FillFundQuery(Query, Expected);
    // Compares the item's record with the bytes gathered in Expected, field for field in that
    // order.
    ExpectRecordRoundTrip(Query, Expected.Bytes());
}

TEST(TCustFundItem, RecordHoldsEveryFieldInWireOrder)
{
    TCustFundItem Fund;
    TRecordBytes Expected;
    FillFund(Fund, Expected);
    ExpectRecordRoundTrip(Fund, Expected.Bytes());
}

// 25 values; the Amount_ sums in the order of their codes AD, CF, DP, DV, FC, PF, PL, WH.
TEST(TCustFundSummItem, RecordHoldsEveryFieldInWireOrder)
{
    TCustFundSummItem Summary;
    TRecordBytes Expected;
    FillFundSumm(Summary, Expected);
    // The count matches the 25 fields FillFundSumm writes, so a field added to the table without a
    // matching fill here fails.
    EXPECT_EQ(Summary.GetPropTable().Props().size(), 25u);
    ExpectRecordRoundTrip(Summary, Expected.Bytes());
    // Index 3 being Amount_DV ties the property table itself, not just the bytes, to that order.
    EXPECT_EQ(Summary.GetPropTable().Props()[3].Name, "Amount_DV");
}

TEST(TCustFunds, ListRoundTripAndACutOffPush)
{
    TCustFunds List;
    TRecordBytes First;
    // Only the first item gets every field; the second keeps its defaults apart from two, so the
    // two records differ in content.
    FillFund(*List.Add(), First);
    TCustFundItem* Second = List.Add();
    Second->FUNDTYPE = "XX";
    Second->AMOUNT = -20.5;
    const std::string Bytes = ListBytes(List);
    // A list's bytes are its records back to back in list order, with nothing before or between
    // them.
    EXPECT_EQ(Bytes, First.Bytes() + RecordOf(*Second));

    TCustFunds Copy;
    ExpectListRoundTrip(List, Copy, 2);
    ASSERT_EQ(Copy.GetCount(), 2);
    EXPECT_EQ(Copy.GetItem(1)->FUNDTYPE, "XX");
    // GetItem checks its index: 2 is one past the last of two items.
    EXPECT_THROW(Copy.GetItem(2), std::out_of_range);
}

TEST(TCustFundSumms, ListRoundTrip)
{
    TCustFundSumms List;
    TRecordBytes First;
    FillFundSumm(*List.Add(), First);
    List.Add()->CustId = "8002";

    TCustFundSumms Copy;
    ExpectListRoundTrip(List, Copy);
    ASSERT_EQ(Copy.GetCount(), 2);
    EXPECT_EQ(Copy.GetItem(0)->Amount_WH, 8.25);
    EXPECT_EQ(Copy.GetItem(1)->CustId, "8002");
}

TEST(TCustFunds, FundLayoutOfTheStatements)
{
    using F = TFieldType;
    TMemTable Table;
    // The statement layout has 20 columns, two fewer than the 22 wire fields, because CompId and
    // CustName get no column; names also differ in case from the wire (FUNDTYPE goes to Fundtype).
    TCustFunds::BuildFundFieldDefs(Table);
    ExpectLayout(Table,
                 {
                     { "FId", F::Integer, 0 },      { "CustId", F::String, 20 },   { "BillId", F::String, 20 },
                     { "Symbol", F::String, 10 },   { "itype", F::Integer, 0 },    { "Qty", F::Integer, 0 },
                     { "OpenPrice", F::Float, 0 },  { "ClosePrice", F::Float, 0 }, { "dtOpen", F::DateTime, 0 },
                     { "dtClose", F::DateTime, 0 }, { "stype", F::String, 10 },    { "Fundtype", F::String, 10 },
                     { "BillType", F::String, 10 }, { "des", F::String, 20 },      { "BefAmount", F::Float, 0 },
                     { "Amount", F::Float, 0 },     { "LastAmount", F::Float, 0 }, { "dtLog", F::DateTime, 0 },
                     { "autodo", F::Integer, 0 },   { "Active", F::Integer, 0 },
                 });

    TCustFunds List;
    TCustFundItem* Fund = List.Add();
    Fund->FUNDTYPE = "DP";
    Fund->AMOUNT = 1000.5;
    Fund->DTLOG = 45010.5;
    Fund->BILLID = "B1";
    Table.Open();
    // No Append is called here, yet First finds the saved fund: the list's SaveToDataSet adds its
    // own rows to the opened table.
    ASSERT_TRUE(List.SaveToDataSet(&Table));
    Table.First();
    EXPECT_EQ(Table.FieldByName("Fundtype").AsString(), "DP");
    EXPECT_EQ(Table.FieldByName("Amount").AsFloat(), 1000.5);
    // dtLog is a DateTime column, yet it reads back through AsFloat as the same day number,
    // 45010.5.
    EXPECT_EQ(Table.FieldByName("dtLog").AsFloat(), 45010.5);
    EXPECT_EQ(Table.FieldByName("BillId").AsString(), "B1");
}

TEST(TCustFundSumms, SummaryLayoutOfTheStatements)
{
    using F = TFieldType;
    TMemTable Table;
    // There are 21 columns against 25 wire fields: Sale and the three HBill fields have no column,
    // and the Amount_ columns follow their own order rather than the alphabetical one.
    TCustFundSumms::BuildFundSummFieldDefs(Table);
    ExpectLayout(Table,
                 {
                     { "iCustId", F::Integer, 0 },   { "CustId", F::String, 20 },      { "compid", F::String, 20 },
                     { "CompName", F::String, 100 }, { "custname", F::String, 100 },   { "dtStart", F::DateTime, 0 },
                     { "dtEnd", F::DateTime, 0 },    { "Balance_Start", F::Float, 0 }, { "Amount_DP", F::Float, 0 },
                     { "Amount_WH", F::Float, 0 },   { "Amount_PL", F::Float, 0 },     { "Amount_CF", F::Float, 0 },
                     { "Amount_PF", F::Float, 0 },   { "Amount_FC", F::Float, 0 },     { "Amount_AD", F::Float, 0 },
                     { "Amount_DV", F::Float, 0 },   { "Balance_End", F::Float, 0 },   { "Balance", F::Float, 0 },
                     { "Equity", F::Float, 0 },      { "usedMrg", F::Float, 0 },       { "MTMpl", F::Float, 0 },
                 });
}

TEST(FundTypes, CodesAndNames)
{
    const std::vector<std::pair<const char*, std::string>> Expected {
        { "DP", "\xB4\xE6\xBF\xEE" },         { "WH", "\xC8\xA1\xBF\xEE" },
        { "PL", "\xD3\xAF\xBF\xF7" },         { "PF", "\xB2\xD6\xCF\xA2" },
        { "CF", "\xBC\xD3\xB9\xA4\xB7\xD1" }, { "FC", "\xB2\xC6\xCE\xF1\xB7\xD1\xD3\xC3" },
        { "AD", "\xB5\xF7\xD5\xFB" },         { "DV", "\xBA\xEC\xC0\xFB" },
    };
    // The table holds exactly these eight codes in this order, each name compared as raw bytes.
    ASSERT_EQ(FundTypes().size(), Expected.size());
    for (size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_STREQ(FundTypes()[I].Code, Expected[I].first);
        EXPECT_EQ(FundTypeName(Expected[I].first), Expected[I].second) << Expected[I].first;
    }
    // Lookup ignores case, an unknown code comes back as itself, and an empty code comes back
    // empty.
    EXPECT_EQ(FundTypeName("dv"), FundTypeName("DV"));
    EXPECT_EQ(FundTypeName("XX"), "XX");
    EXPECT_EQ(FundTypeName(""), "");
}
