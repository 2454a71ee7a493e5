/*
 * Declares the closed-trade record, the list that holds such records, and a static builder for its
 * statement table. The record's members appear in the same order as its property table. That
 * property table and the builder are both defined in UCustHistorys.cpp.
 */
#pragma once
// The closed trades of the signed-in account, as the server lists them.

#include "TDateTime.h"
#include "UVeskCollection.h"

#include <cstdint>
#include <string>

class TMemTable;

class TCustHistoryItem : public TVeskCollectionItem
{
public:
    int32_t AMOUNT = 0;
    std::string Checksum;
    std::string CLOSEBILLID;
    TDateTime CLOSEDT = 0;
    double CLOSEPRICE = 0;
    double Comm = 0;
    int32_t CommSett = 0;
    std::string CompId;
    std::string CUSTID;
    std::string CustName;
    double DUNIT = 0;
    int32_t FID = 0;
    int32_t ITYPE = 0;
    int32_t LEVERAGE = 0;
    double Limit = 0;
    double MTMPL = 0;
    double Netpl = 0;
    std::string OPENBILLID;
    TDateTime OPENDT = 0;
    double OPENPRICE = 0;
    int32_t PIPS = 0;
    double Prms = 0;
    int32_t QTY = 0;
    int32_t reserved_1 = 0;
    int32_t reserved_2 = 0;
    std::string reserved_3;
    std::string reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    int32_t STATE = 0;
    double Stop = 0;
    std::string SYMBOL;
    int32_t UNITSIZE = 0;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCustHistoryItem"; }
};

// Derives from the same typed Vesk collection base as TCustBills.
class TCustHistorys : public TVeskCollectionT<TCustHistoryItem>
{
public:
    const char* ClassName() const override { return "TCustHistorys"; }
    // Typed access through Items; the index must lie within the list's count.
    TCustHistoryItem* GetItem(int Index) const { return Items(Index); }

    // The statement layout of a closed trade (the table must be closed).
    static void BuildHistoryFieldDefs(TMemTable& DataSet);
};
