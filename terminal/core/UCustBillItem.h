#pragma once
// Open positions, pending orders and order requests of the signed-in account, repriced on every tick of their
// product, and the query record with which the session asks the server for bills and trade history.

#include "TDateTime.h"
#include "UVeskCollection.h"

#include <cstdint>
#include <string>

class TMemTable;
class TProductItem;
class TProducts;

class TCustBillItem : public TVeskCollectionItem
{
public:
    std::string AlertAlias;
    std::string AlertEmail;
    int32_t Amount = 0;
    std::string BillId;
    std::string Checksum;
    int32_t CloseAmount = 0;
    double ClosePrice = 0;
    int32_t CloseQty = 0;
    double Comm = 0;
    std::string CompId;
    std::string CustId;
    std::string CustName;
    TDateTime dtOpen = 0;
    double dUnit = 0;
    int32_t FId = 0;
    int32_t itype = 0;
    int32_t Leverage = 0;
    double Limit = 0;
    double MTMpl = 0;
    double OpenPrice = 0;
    int32_t pips = 0;
    double Price = 0;
    double Prms = 0;
    int32_t Qty = 0;
    std::string RefBillId;
    TDateTime ReOpenDt = 0;
    int32_t reserved_1 = 0;
    int32_t reserved_2 = 0;
    std::string reserved_3;
    std::string reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    int32_t State = 0;
    double Stop = 0;
    int32_t StopMPips = 0;
    std::string stype;
    std::string Symbol;
    int32_t UnitSize = 0;
    double usedMrg = 0;
    TDateTime validDt = 0;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCustBillItem"; }
};

// One list for the open positions (State 1) and one for the pending orders (State 2), kept ordered by ticket.
class TCustBills : public TVeskCollectionT<TCustBillItem>
{
public:
    explicit TCustBills(bool IsPending = false);
    const char* ClassName() const override { return "TCustBills"; }

    // The product list the bills take their prices and rates from (set by the data module, not owned).
    TProducts* Products = nullptr;
    bool IsPending() const { return FIsPending; }
    // Whether the last tick or merge repriced a bill.
    bool TickChanged() const { return FTickChanged; }

    TCustBillItem* GetItem(int Index) const { return Items(Index); }
    // Ticket matched ignoring case: bisection while the list is sorted by BillId, else the first match.
    bool FindBill(const std::string& BillId, TCustBillItem*& Item, int& Index);
    bool FindBillId(const std::string& BillId, TCustBillItem*& Item);
    bool IndexOfBillId(const std::string& BillId, int& Index);
    // A new bill with that ticket; null when a sorted list already holds it.
    TCustBillItem* AddBill(const std::string& BillId);
    // Deletes the bill of that ticket when there is one.
    bool RemoveBillId(const std::string& BillId);
    // Close price, pips and floating profit from the bill's product; nothing without the product.
    void RecalcBill(TCustBillItem& Bill);
    // Takes over the source's bills of this list's state (added or updated, then repriced) and removes the
    // tickets the source gives another state; bills the source does not mention stay.
    void MergeFrom(const TCustBills& Source);
    void OnTickUpdate(const TTickRec& Tick, bool& Changed) override;

    // The statement layout of a bill (the table must be closed).
    static void BuildBillFieldDefs(TMemTable& DataSet);

private:
    bool SortedByBillId() const;

    bool FIsPending;
    bool FTickChanged = false;
};

// The request of the bill and history queries.
class TCustBill_Query : public TVeskCollectionItem
{
public:
    int32_t BillState = 0;
    std::string CompId;
    std::string CustId;
    int32_t CustiType = 0;
    TDateTime dtEnd = 0;
    TDateTime dtStart = 0;
    int32_t subCust = 0;
    std::string Symbol;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCustBill_Query"; }
};
