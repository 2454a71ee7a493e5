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
    X.AccountId = "AccountId#1";
    B.Str("AccountId#1");
    X.Address = "Address#2";
    B.Str("Address#2");
    X.CheckSum = "CheckSum#3";
    B.Str("CheckSum#3");
    X.CName = "CName#4";
    B.Str("CName#4");
    X.Comm = 5.25;
    B.F64(5.25);
    X.COMMRATE = -6.5;
    B.F64(-6.5);
    X.CompId = "CompId#7";
    B.Str("CompId#7");
    X.CType = -1008;
    B.I32(-1008);
    X.CustIdPrefix = "CustIdPrefix#9";
    B.Str("CustIdPrefix#9");
    X.dtLogin = 45010.75;
    B.F64(45010.75);
    X.dtLogout = 45011.75;
    B.F64(45011.75);
    X.dtOpen = 45012.75;
    B.F64(45012.75);
    X.Email = "Email#13";
    B.Str("Email#13");
    X.Fax = "Fax#14";
    B.Str("Fax#14");
    X.Grade = 1015;
    B.I32(1015);
    X.HomePage = "HomePage#16";
    B.Str("HomePage#16");
    X.IPLogin = "IPLogin#17";
    B.Str("IPLogin#17");
    X.Linker = "Linker#18";
    B.Str("Linker#18");
    X.Mnmt = 19.25;
    B.F64(19.25);
    X.Mobile = "Mobile#20";
    B.Str("Mobile#20");
    X.MrgLimit = -21.5;
    B.F64(-21.5);
    X.MrgLimitRate = 22.25;
    B.F64(22.25);
    X.MRGRATE = 23.25;
    B.F64(23.25);
    X.MTMPLRATE = -24.5;
    B.F64(-24.5);
    X.Online = 1025;
    B.I32(1025);
    X.OrderIdPrefix = "OrderIdPrefix#26";
    B.Str("OrderIdPrefix#26");
    X.Password = "Password#27";
    B.Str("Password#27");
    X.PCompID = "PCompID#28";
    B.Str("PCompID#28");
    X.PCustIdPrefix = "PCustIdPrefix#29";
    B.Str("PCustIdPrefix#29");
    X.POrderIdPrefix = "POrderIdPrefix#30";
    B.Str("POrderIdPrefix#30");
    X.PostCode = "PostCode#31";
    B.Str("PostCode#31");
    X.QtyList = "QtyList#32";
    B.Str("QtyList#32");
    X.reserved_1 = 1033;
    B.I32(1033);
    X.reserved_2 = 1034;
    B.I32(1034);
    X.reserved_3 = "reserved_3#35";
    B.Str("reserved_3#35");
    X.reserved_4 = "reserved_4#36";
    B.Str("reserved_4#36");
    X.reserved_5 = 37.25;
    B.F64(37.25);
    X.reserved_6 = 38.25;
    B.F64(38.25);
    X.ShortName = "ShortName#39";
    B.Str("ShortName#39");
    X.state = -1040;
    B.I32(-1040);
    X.TAXRATE = 41.25;
    B.F64(41.25);
    X.Tel = "Tel#42";
    B.Str("Tel#42");
}

} // namespace

TEST(TCompanyItem, RecordHoldsEveryFieldInWireOrder)
{
    TCompanyItem Company;
    TRecordBytes Expected;
    FillCompany(Company, Expected);
    // A record cut short is refused too.
    EXPECT_EQ(ExpectRecordRoundTrip(Company, Expected.Bytes())->QtyList, "QtyList#32");
}

TEST(TCompanys, CompanyLayoutNeverCarriesThePassword)
{
    using F = TFieldType;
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
    Company.CustIdPrefix = "ABC";
    Table.Open();
    Table.Append();
    ASSERT_TRUE(Company.SaveToDataSet(&Table));
    Table.Post();
    Table.First();
    EXPECT_EQ(Table.FieldByName("CName").AsString(), "Brantmoor");
    EXPECT_EQ(Table.FieldByName("CustIdPrefix").AsString(), "AB");
    EXPECT_EQ(Table.FieldByName("Password").AsString(), "");
}
