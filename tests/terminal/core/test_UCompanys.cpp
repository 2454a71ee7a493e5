/*
 * Checks the company record against a byte image built field by field, and against the table
 * layout it copies into. FillCompany sets each TCompanyItem field and appends that field's
 * encoding to a TRecordBytes, so a live item can be compared with hand-built bytes. The layout
 * test then saves an item into a TMemTable shaped by TCompanys::BuildCompanyFieldDefs and reads
 * the stored values back.
 */
#include "UCompanys.h"

#include "MemTable.h"
#include "ModelTestUtils.h"
#include "TestRecordBytes.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace ModelTest;

namespace {

// Every field of TCompanyItem in the wire order of its table, each with its own value.
void FillCompany(TCompanyItem& X, TRecordBytes& B)
{
    // Fields go in case-insensitive alphabetical order of their names: CName, then Comm, then
    // COMMRATE. Each value carries its position, integers are 1000 plus that position and some
    // values are negative, so a swapped, dropped or sign-mangled field shows up as a mismatch.
    B.Str(X.AccountId, "AccountId#1");
    B.Str(X.Address, "Address#2");
    B.Str(X.CheckSum, "CheckSum#3");
    B.Str(X.CName, "CName#4");
    B.F64(X.Comm, 5.25);
    B.F64(X.COMMRATE, -6.5);
    B.Str(X.CompId, "CompId#7");
    B.I32(X.CType, -1008);
    B.Str(X.CustIdPrefix, "CustIdPrefix#9");
    B.F64(X.dtLogin, 45010.75);
    B.F64(X.dtLogout, 45011.75);
    B.F64(X.dtOpen, 45012.75);
    B.Str(X.Email, "Email#13");
    B.Str(X.Fax, "Fax#14");
    B.I32(X.Grade, 1015);
    B.Str(X.HomePage, "HomePage#16");
    B.Str(X.IPLogin, "IPLogin#17");
    B.Str(X.Linker, "Linker#18");
    B.F64(X.Mnmt, 19.25);
    B.Str(X.Mobile, "Mobile#20");
    B.F64(X.MrgLimit, -21.5);
    B.F64(X.MrgLimitRate, 22.25);
    B.F64(X.MRGRATE, 23.25);
    B.F64(X.MTMPLRATE, -24.5);
    B.I32(X.Online, 1025);
    B.Str(X.OrderIdPrefix, "OrderIdPrefix#26");
    B.Str(X.Password, "Password#27");
    B.Str(X.PCompID, "PCompID#28");
    B.Str(X.PCustIdPrefix, "PCustIdPrefix#29");
    B.Str(X.POrderIdPrefix, "POrderIdPrefix#30");
    B.Str(X.PostCode, "PostCode#31");
    B.Str(X.QtyList, "QtyList#32");
    B.I32(X.reserved_1, 1033);
    B.I32(X.reserved_2, 1034);
    B.Str(X.reserved_3, "reserved_3#35");
    B.Str(X.reserved_4, "reserved_4#36");
    B.F64(X.reserved_5, 37.25);
    B.F64(X.reserved_6, 38.25);
    B.Str(X.ShortName, "ShortName#39");
    B.I32(X.state, -1040);
    B.F64(X.TAXRATE, 41.25);
    B.Str(X.Tel, "Tel#42");
}

} // namespace

TEST(TCompanyItem, RecordHoldsEveryFieldInWireOrder)
{
    TCompanyItem Company;
    TRecordBytes Expected;
    // Filling both sides in one pass keeps the item and the expected bytes in step. The returned
    // copy is then read to show the bytes landed in the right member.
    FillCompany(Company, Expected);
    // A record cut short is refused too.
    EXPECT_EQ(ExpectRecordRoundTrip(Company, Expected.Bytes())->QtyList, "QtyList#32");
}

TEST(TCompanys, CompanyLayoutNeverCarriesThePassword)
{
    using F = TFieldType;
    // Twenty-one fields, a subset of the item's, with string sizes. Password has a column even
    // though saving leaves it empty.
    const TLayout Expected {
        { "CompId", F::String, 20 },      { "PCompID", F::String, 20 },      { "Password", F::String, 50 },
        { "Grade", F::Integer, 0 },       { "CName", F::String, 100 },       { "ShortName", F::String, 100 },
        { "HomePage", F::String, 100 },   { "Email", F::String, 100 },       { "Address", F::String, 100 },
        { "PostCode", F::String, 10 },    { "Fax", F::String, 50 },          { "Tel", F::String, 20 },
        { "Linker", F::String, 20 },      { "Mobile", F::String, 50 },       { "Comm", F::Float, 0 },
        { "Mnmt", F::Float, 0 },          { "PCustIdPrefix", F::String, 2 }, { "POrderIdPrefix", F::String, 2 },
        { "CustIdPrefix", F::String, 2 }, { "OrderIdPrefix", F::String, 2 }, { "state", F::Integer, 0 },
    };
    TMemTable Table;
    TCompanys::BuildCompanyFieldDefs(Table);
    ExpectLayout(Table, Expected);

    TCompanyItem Company;
    Company.CName = "Brantmoor";
    Company.Password = "secret";
    // Three characters go into a two-character field, so the saved value is cut to "AB", as
    // checked below.
    Company.CustIdPrefix = "ABC";
    // The calls run Open, Append, save, Post, First in that order: the item writes into the
    // appended row, and First brings the posted row back for reading.
    Table.Open();
    Table.Append();
    ASSERT_TRUE(Company.SaveToDataSet(&Table));
    Table.Post();
    Table.First();
    EXPECT_EQ(Table.FieldByName("CName").AsString(), "Brantmoor");
    EXPECT_EQ(Table.FieldByName("CustIdPrefix").AsString(), "AB");
    // The column exists, but SaveToDataSet does not fill it, so the stored password reads as
    // empty.
    EXPECT_EQ(Table.FieldByName("Password").AsString(), "");
}
