/*
 * Binds the fund query, fund movement and fund summary records to their property names, lays out
 * the statement tables for movements and summaries, and maps fund type codes to display names.
 * Each GetPropTable builds its table once in a function-local static and returns that same
 * reference on every later call. Date members carry the DateTime kind, unlike the other members.
 * FundTypeName searches the FundTypes list, so a code added to that list is named with no other
 * change here.
 */
#include "UCustFunds.h"

#include "UDbcs.h"
#include "UFieldDefs.h"
#include "UTextCodec.h"

const TPropTable& TCustFund_Query::GetPropTable() const
{
    // Built on the first call and shared afterward; the string beside each member is the name it
    // is exchanged under, so changing a string changes that name.
    static const TPropTable Table {
        Prop("CompId", &TCustFund_Query::CompId),
        Prop("CustId", &TCustFund_Query::CustId),
        Prop("CustiType", &TCustFund_Query::CustiType),
        Prop("dtEnd", &TCustFund_Query::dtEnd, TPropKind::DateTime),
        Prop("dtStart", &TCustFund_Query::dtStart, TPropKind::DateTime),
        Prop("ProState", &TCustFund_Query::ProState),
        Prop("stype", &TCustFund_Query::stype),
        Prop("SubCust", &TCustFund_Query::SubCust),
    };
    return Table;
}

const TPropTable& TCustFundItem::GetPropTable() const
{
    // The names keep the server's upper-case spelling except CompId and CustName; the three dates
    // alone take the DateTime kind.
    static const TPropTable Table {
        Prop("ACTIVE", &TCustFundItem::ACTIVE),
        Prop("AMOUNT", &TCustFundItem::AMOUNT),
        Prop("AUTODO", &TCustFundItem::AUTODO),
        Prop("BEFAMOUNT", &TCustFundItem::BEFAMOUNT),
        Prop("BILLID", &TCustFundItem::BILLID),
        Prop("BILLTYPE", &TCustFundItem::BILLTYPE),
        Prop("CLOSEPRICE", &TCustFundItem::CLOSEPRICE),
        Prop("CompId", &TCustFundItem::CompId),
        Prop("CUSTID", &TCustFundItem::CUSTID),
        Prop("CustName", &TCustFundItem::CustName),
        Prop("DES", &TCustFundItem::DES),
        Prop("DTCLOSE", &TCustFundItem::DTCLOSE, TPropKind::DateTime),
        Prop("DTLOG", &TCustFundItem::DTLOG, TPropKind::DateTime),
        Prop("DTOPEN", &TCustFundItem::DTOPEN, TPropKind::DateTime),
        Prop("FID", &TCustFundItem::FID),
        Prop("FUNDTYPE", &TCustFundItem::FUNDTYPE),
        Prop("ITYPE", &TCustFundItem::ITYPE),
        Prop("LASTAMOUNT", &TCustFundItem::LASTAMOUNT),
        Prop("OPENPRICE", &TCustFundItem::OPENPRICE),
        Prop("QTY", &TCustFundItem::QTY),
        Prop("STYPE", &TCustFundItem::STYPE),
        Prop("SYMBOL", &TCustFundItem::SYMBOL),
    };
    return Table;
}

const TPropTable& TCustFundSummItem::GetPropTable() const
{
    // The eight Amount_ members carry one suffix for each code in FundTypes, so a new code also
    // needs a member and an entry here.
    static const TPropTable Table {
        Prop("Amount_AD", &TCustFundSummItem::Amount_AD),
        Prop("Amount_CF", &TCustFundSummItem::Amount_CF),
        Prop("Amount_DP", &TCustFundSummItem::Amount_DP),
        Prop("Amount_DV", &TCustFundSummItem::Amount_DV),
        Prop("Amount_FC", &TCustFundSummItem::Amount_FC),
        Prop("Amount_PF", &TCustFundSummItem::Amount_PF),
        Prop("Amount_PL", &TCustFundSummItem::Amount_PL),
        Prop("Amount_WH", &TCustFundSummItem::Amount_WH),
        Prop("Balance", &TCustFundSummItem::Balance),
        Prop("Balance_End", &TCustFundSummItem::Balance_End),
        Prop("Balance_Start", &TCustFundSummItem::Balance_Start),
        Prop("compid", &TCustFundSummItem::compid),
        Prop("CompName", &TCustFundSummItem::CompName),
        Prop("CustId", &TCustFundSummItem::CustId),
        Prop("custname", &TCustFundSummItem::custname),
        Prop("dtEnd", &TCustFundSummItem::dtEnd, TPropKind::DateTime),
        Prop("dtStart", &TCustFundSummItem::dtStart, TPropKind::DateTime),
        Prop("Equity", &TCustFundSummItem::Equity),
        Prop("HBillAmount", &TCustFundSummItem::HBillAmount),
        Prop("HBillNum", &TCustFundSummItem::HBillNum),
        Prop("HBillQty", &TCustFundSummItem::HBillQty),
        Prop("iCustId", &TCustFundSummItem::iCustId),
        Prop("MTMpl", &TCustFundSummItem::MTMpl),
        Prop("Sale", &TCustFundSummItem::Sale),
        Prop("usedMrg", &TCustFundSummItem::usedMrg),
    };
    return Table;
}

void TCustFunds::BuildFundFieldDefs(TMemTable& DataSet)
{
    using namespace FieldDefs;
    // Twenty columns in statement order; the second argument of Text is the column width (CustId
    // and BillId 20, Symbol 10). The column names use their own spelling, such as FId and
    // Fundtype, apart from the record's property names.
    DefineFields(DataSet, { Int("FId"),           Text("CustId", 20), Text("BillId", 20), Text("Symbol", 10),
                            Int("itype"),         Int("Qty"),         Float("OpenPrice"), Float("ClosePrice"),
                            Date("dtOpen"),       Date("dtClose"),    Text("stype", 10),  Text("Fundtype", 10),
                            Text("BillType", 10), Text("des", 20),    Float("BefAmount"), Float("Amount"),
                            Float("LastAmount"),  Date("dtLog"),      Int("autodo"),      Int("Active") });
}

void TCustFundSumms::BuildFundSummFieldDefs(TMemTable& DataSet)
{
    using namespace FieldDefs;
    // Twenty-one columns; the record's HBillAmount, HBillNum, HBillQty and Sale have no column
    // here.
    DefineFields(DataSet, { Int("iCustId"),        Text("CustId", 20), Text("compid", 20), Text("CompName", 100),
                            Text("custname", 100), Date("dtStart"),    Date("dtEnd"),      Float("Balance_Start"),
                            Float("Amount_DP"),    Float("Amount_WH"), Float("Amount_PL"), Float("Amount_CF"),
                            Float("Amount_PF"),    Float("Amount_FC"), Float("Amount_AD"), Float("Amount_DV"),
                            Float("Balance_End"),  Float("Balance"),   Float("Equity"),    Float("usedMrg"),
                            Float("MTMpl") });
}

const std::vector<TFundType>& FundTypes()
{
    // Built once; the names stay UTF-8 literals and are converted only when looked up through
    // FundTypeName, and callers may rely on this order.
    static const std::vector<TFundType> Types {
        { "DP", "存款" },   { "WH", "取款" },     { "PL", "盈亏" }, { "PF", "仓息" },
        { "CF", "加工费" }, { "FC", "财务费用" }, { "AD", "调整" }, { "DV", "红利" },
    };
    return Types;
}

std::string FundTypeName(std::string_view Code)
{
    // A linear search over the eight entries, ignoring case: "pl" finds the PL entry and returns
    // its name converted from UTF-8.
    for (const TFundType& Type : FundTypes())
        if (SameText(Type.Code, Code))
            return FromUtf8(Type.Name);
    // An unknown code comes back unchanged, so "XX" gives "XX".
    return std::string(Code);
}
