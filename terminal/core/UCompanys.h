#pragma once
// The dealer and agent companies: the desk's root company and the account's own company.

#include "TDateTime.h"
#include "UVeskCollection.h"

#include <cstdint>
#include <string>

class TMemTable;

class TCompanyItem : public TVeskCollectionItem
{
public:
    std::string AccountId;
    std::string Address;
    std::string CheckSum;
    std::string CName;
    double Comm = 0;
    double COMMRATE = 0;
    std::string CompId;
    int32_t CType = 0;
    std::string CustIdPrefix;
    TDateTime dtLogin = 0;
    TDateTime dtLogout = 0;
    TDateTime dtOpen = 0;
    std::string Email;
    std::string Fax;
    int32_t Grade = 0;
    std::string HomePage;
    std::string IPLogin;
    std::string Linker;
    double Mnmt = 0;
    std::string Mobile;
    double MrgLimit = 0;
    double MrgLimitRate = 0;
    double MRGRATE = 0;
    double MTMPLRATE = 0;
    int32_t Online = 0;
    std::string OrderIdPrefix;
    std::string Password;
    std::string PCompID;
    std::string PCustIdPrefix;
    std::string POrderIdPrefix;
    std::string PostCode;
    std::string QtyList;
    int32_t reserved_1 = 0;
    int32_t reserved_2 = 0;
    std::string reserved_3;
    std::string reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    std::string ShortName;
    int32_t state = 0;
    double TAXRATE = 0;
    std::string Tel;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCompanyItem"; }
};

// Only the statement layout of a company is used.
class TCompanys : public TVeskCollectionT<TCompanyItem>
{
public:
    const char* ClassName() const override { return "TCompanys"; }

    // The statement layout of a company (the table must be closed); the password column is never filled.
    static void BuildCompanyFieldDefs(TMemTable& DataSet);
};
