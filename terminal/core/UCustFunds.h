#pragma once
// The account's fund movements and statement summaries, the query record of the fund queries, and the
// fund type codes with their names.

#include "TDateTime.h"
#include "USerializer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMemTable;

// The request of the fund summary and fund movement queries.
class TCustFund_Query : public TCollectionDBItem
{
public:
    std::string CompId;
    std::string CustId;
    int32_t CustiType = 0;
    TDateTime dtEnd = 0;
    TDateTime dtStart = 0;
    int32_t ProState = 0;
    std::string stype;
    int32_t SubCust = 0;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCustFund_Query"; }
};

class TCustFundItem : public TCollectionDBItem
{
public:
    int32_t ACTIVE = 0;
    double AMOUNT = 0;
    int32_t AUTODO = 0;
    double BEFAMOUNT = 0;
    std::string BILLID;
    std::string BILLTYPE;
    double CLOSEPRICE = 0;
    std::string CompId;
    std::string CUSTID;
    std::string CustName;
    std::string DES;
    TDateTime DTCLOSE = 0;
    TDateTime DTLOG = 0;
    TDateTime DTOPEN = 0;
    int32_t FID = 0;
    std::string FUNDTYPE;
    int32_t ITYPE = 0;
    double LASTAMOUNT = 0;
    double OPENPRICE = 0;
    int32_t QTY = 0;
    std::string STYPE;
    std::string SYMBOL;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCustFundItem"; }
};

class TCustFunds : public TCollectionExT<TCustFundItem, TCollectionDBEx>
{
public:
    const char* ClassName() const override { return "TCustFunds"; }
    // Raises std::out_of_range outside 0..count-1.
    TCustFundItem* GetItem(int Index) const { return Items(Index); }

    // The statement layout of a fund movement (the table must be closed).
    static void BuildFundFieldDefs(TMemTable& DataSet);
};

// The statement summary of one account over a period.
class TCustFundSummItem : public TCollectionDBItem
{
public:
    double Amount_AD = 0;
    double Amount_CF = 0;
    double Amount_DP = 0;
    double Amount_DV = 0;
    double Amount_FC = 0;
    double Amount_PF = 0;
    double Amount_PL = 0;
    double Amount_WH = 0;
    double Balance = 0;
    double Balance_End = 0;
    double Balance_Start = 0;
    std::string compid;
    std::string CompName;
    std::string CustId;
    std::string custname;
    TDateTime dtEnd = 0;
    TDateTime dtStart = 0;
    double Equity = 0;
    int32_t HBillAmount = 0;
    double HBillNum = 0;
    int32_t HBillQty = 0;
    int32_t iCustId = 0;
    double MTMpl = 0;
    std::string Sale;
    double usedMrg = 0;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCustFundSummItem"; }
};

class TCustFundSumms : public TCollectionExT<TCustFundSummItem, TCollectionDBEx>
{
public:
    const char* ClassName() const override { return "TCustFundSumms"; }
    TCustFundSummItem* GetItem(int Index) const { return Items(Index); }

    // The statement layout of a summary (the table must be closed).
    static void BuildFundSummFieldDefs(TMemTable& DataSet);
};

// A fund type: its code (FUNDTYPE, stype, the suffix of Amount_) and its name (a UTF-8 literal).
struct TFundType
{
    const char* Code;
    const char* Name;
};

// DP, WH, PL, PF, CF, FC, AD, DV in that order.
const std::vector<TFundType>& FundTypes();
// The name of a known code (ignoring case) in the desk's code page; an unknown code is shown as it stands.
std::string FundTypeName(std::string_view Code);
