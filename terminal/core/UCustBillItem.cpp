/*
 * Keeps an account's open positions or pending orders sorted by bill id and reprices them from
 * product quotes: pips and mark-to-market profit come from the cleaned difference to the open
 * price, scaled by dUnit and the product's rate. MergeFrom folds a pushed or reloaded list in, and
 * OnTickUpdate reprices the bills of a ticked symbol. Lookups binary-search while the list is
 * sorted by BillId and scan otherwise.
 */
#include "UCustBillItem.h"

#include "MemTable.h"
#include "ToolsUtils.h"
#include "UDbcs.h"
#include "UFieldDefs.h"
#include "UProducts.h"
#include "USerializer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The sort key and lookup key of both bill lists; it is compared to the sort property ignoring
// case.
const std::string BillIdProp = "BillId";

// Price differences lose their binary noise at 1e-9 first, so a difference of exactly n.5 pips stays a tie
// and 0.0050 gives a profit of exactly 50 per 10000 units.
double CleanDiff(double Diff)
{
    // A difference that computes to a hair under 0.005 becomes 0.005 again before it is divided by
    // dUnit.
    return RoundPrice(Diff, 9);
}

// A nonsense quotient (a tiny dUnit, a NaN price) must not overflow the int32.
int32_t PipsToInt(double Pips)
{
    // NaN would make the cast undefined, so it counts as 0 pips; infinities and huge values are
    // clamped to the int32 range.
    if (std::isnan(Pips))
        return 0;
    return static_cast<int32_t>(std::clamp(Pips, double(INT32_MIN), double(INT32_MAX)));
}

// An open position at the product's current price: a buy closes at the bid, a sell at the ask.
void RepriceOpen(TCustBillItem& Bill, const TProductItem& Product)
{
    // Buy is any non-zero itype, so the difference is close minus open for it and open minus close
    // for itype 0, positive when the position gains.
    Bill.ClosePrice = Product.GetPrice(Bill.itype == 1);
    const bool Buy = Bill.itype != 0;
    // Example: a buy opened at 1.2000 and priced at 1.2050 with dUnit 0.0001 gives Diff 0.005 and
    // 50 pips.
    const double Diff = CleanDiff(Buy ? Bill.ClosePrice - Bill.OpenPrice : Bill.OpenPrice - Bill.ClosePrice);
    // dUnit 0 is bad data from the server: no pips rather than a division by zero.
    Bill.pips = Bill.dUnit == 0 ? 0 : PipsToInt(RoundPrice(Diff / Bill.dUnit, 0));
    // Amount less CloseAmount is the part still open, taken in long double; 10000 open units at
    // Rate 1 and Diff 0.005 give MTMpl 50.
    const long double Open = static_cast<long double>(Bill.Amount) - Bill.CloseAmount;
    Bill.MTMpl = static_cast<double>(Open * Product.Rate * Diff);
}

} // namespace

const TPropTable& TCustBillItem::GetPropTable() const
{
    static const TPropTable Table {
        Prop("AlertAlias", &TCustBillItem::AlertAlias),
        Prop("AlertEmail", &TCustBillItem::AlertEmail),
        Prop("Amount", &TCustBillItem::Amount),
        Prop("BillId", &TCustBillItem::BillId),
        Prop("Checksum", &TCustBillItem::Checksum),
        Prop("CloseAmount", &TCustBillItem::CloseAmount),
        Prop("ClosePrice", &TCustBillItem::ClosePrice),
        Prop("CloseQty", &TCustBillItem::CloseQty),
        Prop("Comm", &TCustBillItem::Comm),
        Prop("CompId", &TCustBillItem::CompId),
        Prop("CustId", &TCustBillItem::CustId),
        Prop("CustName", &TCustBillItem::CustName),
        Prop("dtOpen", &TCustBillItem::dtOpen, TPropKind::DateTime),
        Prop("dUnit", &TCustBillItem::dUnit),
        Prop("FId", &TCustBillItem::FId),
        Prop("itype", &TCustBillItem::itype),
        Prop("Leverage", &TCustBillItem::Leverage),
        Prop("Limit", &TCustBillItem::Limit),
        Prop("MTMpl", &TCustBillItem::MTMpl),
        Prop("OpenPrice", &TCustBillItem::OpenPrice),
        Prop("pips", &TCustBillItem::pips),
        Prop("Price", &TCustBillItem::Price),
        Prop("Prms", &TCustBillItem::Prms),
        Prop("Qty", &TCustBillItem::Qty),
        Prop("RefBillId", &TCustBillItem::RefBillId),
        Prop("ReOpenDt", &TCustBillItem::ReOpenDt, TPropKind::DateTime),
        Prop("reserved_1", &TCustBillItem::reserved_1),
        Prop("reserved_2", &TCustBillItem::reserved_2),
        Prop("reserved_3", &TCustBillItem::reserved_3),
        Prop("reserved_4", &TCustBillItem::reserved_4),
        Prop("reserved_5", &TCustBillItem::reserved_5),
        Prop("reserved_6", &TCustBillItem::reserved_6),
        Prop("State", &TCustBillItem::State),
        Prop("Stop", &TCustBillItem::Stop),
        Prop("StopMPips", &TCustBillItem::StopMPips),
        Prop("stype", &TCustBillItem::stype),
        Prop("Symbol", &TCustBillItem::Symbol),
        Prop("UnitSize", &TCustBillItem::UnitSize),
        Prop("usedMrg", &TCustBillItem::usedMrg),
        Prop("validDt", &TCustBillItem::validDt, TPropKind::DateTime),
    };
    return Table;
}

// A new list is sorted by BillId, so lookups and inserts start on the binary-search path.
TCustBills::TCustBills(bool IsPending)
    : FIsPending(IsPending)
{
    SetSortProp(BillIdProp);
    SetSorted(true);
}

bool TCustBills::SortedByBillId() const
{
    // Once sorting is off or keyed on another property, lookups fall back to a scan.
    return Sorted() && SameText(SortProp(), BillIdProp);
}

bool TCustBills::FindBill(const std::string& BillId, TCustBillItem*& Item, int& Index)
{
    // RemoveBillId and MergeFrom already hold this list's lock when they get here, so it is taken
    // nested on the same thread.
    TListLock<TCustBills> Guard(*this);
    Item = nullptr;
    Index = -1;
    if (SortedByBillId()) {
        TVeskCollectionItem* Found = nullptr;
        int At = 0;
        if (!Find(BillIdProp, BillId, At, Found))
            return false;
        Item = static_cast<TCustBillItem*>(Found);
        Index = At;
        return true;
    }
    // Linear scan comparing BillId ignoring case; the first match wins when ids repeat.
    for (int I = 0; I < GetCount(); ++I)
        if (SameText(Items(I)->BillId, BillId)) {
            Item = Items(I);
            Index = I;
            return true;
        }
    return false;
}

bool TCustBills::FindBillId(const std::string& BillId, TCustBillItem*& Item)
{
    int Index = 0;
    return FindBill(BillId, Item, Index);
}

bool TCustBills::IndexOfBillId(const std::string& BillId, int& Index)
{
    TCustBillItem* Item = nullptr;
    return FindBill(BillId, Item, Index);
}

// On the sorted path the new bill is inserted at its key's place; otherwise it is appended with
// only BillId set.
TCustBillItem* TCustBills::AddBill(const std::string& BillId)
{
    if (SortedByBillId())
        return AddByKey(BillIdProp, BillId);
    TCustBillItem* Bill = Add();
    Bill->BillId = BillId;
    return Bill;
}

bool TCustBills::RemoveBillId(const std::string& BillId)
{
    TListLock<TCustBills> Guard(*this);
    int Index = 0;
    if (IndexOfBillId(BillId, Index))
        Delete(Index);
    // True whether or not BillId was listed; a missing id changes nothing.
    return true;
}

// Without a product list or a product for Bill's symbol, the bill keeps its old prices and
// FTickChanged is left as it was.
void TCustBills::RecalcBill(TCustBillItem& Bill)
{
    TProductItem* Product = nullptr;
    if (!Products || !Products->FindSymbol(Bill.Symbol, Product))
        return;
    RepriceOpen(Bill, *Product);
    FTickChanged = true;
}

void TCustBills::MergeFrom(const TCustBills& Source)
{
    // State 1 belongs to the open list and 2 to the pending list; bills here that Source does not
    // name are kept untouched.
    const int32_t Wanted = FIsPending ? 2 : 1;
    TListLock<TCustBills> Guard(*this);
    TListLock<TCustBills> SourceGuard(Source);
    for (int I = 0; I < Source.GetCount(); ++I) {
        const TCustBillItem& From = *Source.Items(I);
        if (From.State != Wanted) {
            // An order filled or cancelled leaves this list.
            RemoveBillId(From.BillId);
            continue;
        }
        TCustBillItem* Bill = nullptr;
        if (!FindBillId(From.BillId, Bill))
            Bill = AddBill(From.BillId);
        if (!Bill)
            continue;
        // A listed bill is updated in place rather than replaced, then repriced from the current
        // quote.
        Bill->Assign(From);
        RecalcBill(*Bill);
    }
}

void TCustBills::OnTickUpdate(const TTickRec& Tick, bool& Changed)
{
    Changed = false;
    FTickChanged = false;
    TProductItem* Product = nullptr;
    const std::string Symbol = Tick.SymbolText();
    if (!Products || !Products->FindSymbol(Symbol, Product))
        return;
    // Pending orders only get the price they would open at; Changed stays false for them.
    if (FIsPending) {
        // The price at which each order would open now: a sell at the bid, a buy at the ask.
        for (int I = 0; I < GetCount(); ++I) {
            TCustBillItem& Bill = *Items(I);
            if (SameText(Bill.Symbol, Symbol))
                Bill.ClosePrice = Product->GetPrice(Bill.itype == 0);
        }
        return;
    }
    {
        TListLock<TCustBills> Guard(*this);
        // Every open position of the tick's symbol is repriced; Changed turns true once any
        // matched.
        for (int I = 0; I < GetCount(); ++I) {
            TCustBillItem& Bill = *Items(I);
            if (SameText(Bill.Symbol, Symbol)) {
                RepriceOpen(Bill, *Product);
                Changed = true;
            }
        }
    }
    FTickChanged = Changed;
}

// Thirty-one columns; Checksum, CompId, CustName, Limit and the reserved fields are left out.
void TCustBills::BuildBillFieldDefs(TMemTable& DataSet)
{
    using namespace FieldDefs;
    DefineFields(DataSet,
                 { Int("FId"),
                   Text("BillId", 20),
                   Text("CustId", 20),
                   Text("Symbol", 20),
                   Int("itype"),
                   Text("stype", 4),
                   Int("Qty"),
                   Int("CloseQty"),
                   Float("dUnit"),
                   Int("UnitSize"),
                   Int("Amount"),
                   Int("CloseAmount"),
                   Float("OpenPrice"),
                   Float("Stop"),
                   Float("ClosePrice"),
                   Int("pips"),
                   Float("Comm"),
                   Float("Prms"),
                   Float("MTMpl"),
                   Int("Leverage"),
                   Float("usedMrg"),
                   Float("Price"),
                   Date("dtOpen"),
                   Int("StopMPips"),
                   Text("AlertAlias", 50),
                   Text("AlertEmail", 100),
                   Date("ReOpenDt"),
                   Date("validDt"),
                   Text("RefBillId", 20),
                   Int("State"),
                   Float("TradeNum") });
}

// The eight filter fields of a bill or history query; the period bounds carry the DateTime kind.
const TPropTable& TCustBill_Query::GetPropTable() const
{
    static const TPropTable Table {
        Prop("BillState", &TCustBill_Query::BillState),
        Prop("CompId", &TCustBill_Query::CompId),
        Prop("CustId", &TCustBill_Query::CustId),
        Prop("CustiType", &TCustBill_Query::CustiType),
        Prop("dtEnd", &TCustBill_Query::dtEnd, TPropKind::DateTime),
        Prop("dtStart", &TCustBill_Query::dtStart, TPropKind::DateTime),
        Prop("subCust", &TCustBill_Query::subCust),
        Prop("Symbol", &TCustBill_Query::Symbol),
    };
    return Table;
}
