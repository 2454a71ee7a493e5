/*
 * Gives the account record its property table, recomputes the account figures from the open and
 * pending bill lists, and lays out the account statement table. Recalc walks the open list under
 * its lock, then the pending list under its own, and sums each bill's amounts in whole cents. Two
 * memos keyed by list position keep each amount's cents, so an amount that has not changed is not
 * rounded again on the next tick. BillsChanged is the entry point after a tick or merge and calls
 * Recalc only when one list reports a repriced bill. Recalculated then tells whether the figures
 * were computed.
 */
#include "UCustomers.h"

#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UDbcs.h"
#include "UFieldDefs.h"
#include "USerializer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Server values summed in 64 bits; a sum beyond the record's int32 is held at its bound.
int32_t ToInt32(int64_t Value)
{
    // Clamps rather than wraps: a sum of 3,000,000,000 is stored as 2,147,483,647, and any sum
    // below INT32_MIN is stored as INT32_MIN.
    return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

} // namespace

const TPropTable& TCustomerItem::GetPropTable() const
{
    // Built once; only dtLogin, dtLogout and dtOpen take the DateTime kind.
    static const TPropTable Table {
        Prop("Address", &TCustomerItem::Address),
        Prop("Amount", &TCustomerItem::Amount),
        Prop("Area", &TCustomerItem::Area),
        Prop("Balance", &TCustomerItem::Balance),
        Prop("BankCode", &TCustomerItem::BankCode),
        Prop("BankName", &TCustomerItem::BankName),
        Prop("bCanFund", &TCustomerItem::bCanFund),
        Prop("bCanTrade", &TCustomerItem::bCanTrade),
        Prop("bOnline", &TCustomerItem::bOnline),
        Prop("Checksum", &TCustomerItem::Checksum),
        Prop("Comm", &TCustomerItem::Comm),
        Prop("CommScale", &TCustomerItem::CommScale),
        Prop("CompId", &TCustomerItem::CompId),
        Prop("Currency", &TCustomerItem::Currency),
        Prop("CustId", &TCustomerItem::CustId),
        Prop("DefaultQty", &TCustomerItem::DefaultQty),
        Prop("dtLogin", &TCustomerItem::dtLogin, TPropKind::DateTime),
        Prop("dtLogout", &TCustomerItem::dtLogout, TPropKind::DateTime),
        Prop("dtOpen", &TCustomerItem::dtOpen, TPropKind::DateTime),
        Prop("Email", &TCustomerItem::Email),
        Prop("Equity", &TCustomerItem::Equity),
        Prop("Fax", &TCustomerItem::Fax),
        Prop("FirstName", &TCustomerItem::FirstName),
        Prop("iCustId", &TCustomerItem::iCustId),
        Prop("IDCard", &TCustomerItem::IDCard),
        Prop("IPLogin", &TCustomerItem::IPLogin),
        Prop("itype", &TCustomerItem::itype),
        Prop("LastName", &TCustomerItem::LastName),
        Prop("Leverage", &TCustomerItem::Leverage),
        Prop("MC", &TCustomerItem::MC),
        Prop("MinMC", &TCustomerItem::MinMC),
        Prop("Mnmt", &TCustomerItem::Mnmt),
        Prop("MnmtScale", &TCustomerItem::MnmtScale),
        Prop("Mobile", &TCustomerItem::Mobile),
        Prop("MTMpl", &TCustomerItem::MTMpl),
        Prop("Netpl", &TCustomerItem::Netpl),
        Prop("OpenTrades", &TCustomerItem::OpenTrades),
        Prop("password", &TCustomerItem::password),
        Prop("Prms", &TCustomerItem::Prms),
        Prop("Qty", &TCustomerItem::Qty),
        Prop("reserved_1", &TCustomerItem::reserved_1),
        Prop("reserved_2", &TCustomerItem::reserved_2),
        Prop("reserved_3", &TCustomerItem::reserved_3),
        Prop("reserved_4", &TCustomerItem::reserved_4),
        Prop("reserved_5", &TCustomerItem::reserved_5),
        Prop("reserved_6", &TCustomerItem::reserved_6),
        Prop("Sale", &TCustomerItem::Sale),
        Prop("State", &TCustomerItem::State),
        Prop("Tel", &TCustomerItem::Tel),
        Prop("UnitSize", &TCustomerItem::UnitSize),
        Prop("usblMrg", &TCustomerItem::usblMrg),
        Prop("usblMrgScale", &TCustomerItem::usblMrgScale),
        Prop("usedMrg", &TCustomerItem::usedMrg),
        Prop("usedMrgScale", &TCustomerItem::usedMrgScale),
    };
    return Table;
}

void TCustomerItem::Recalc(bool IncludePending)
{
    // Cleared first, so an early return leaves Recalculated false and the previous figures
    // untouched.
    FRecalculated = false;
    if (!OpenBills || !PendingBills)
        return;
    // Quantities are summed in 64 bits so that many bills cannot overflow before ToInt32 clamps
    // the result.
    int64_t SumQty = 0;
    int64_t SumAmount = 0;
    int32_t Count = 0;
    // Every amount is shown to the cent: the figures are summed in whole cents from the amounts as shown, so they
    // add up as the trader adds them.
    TCents Used, SumComm, SumPrms, Mtm;
    {
        // The lock is held for the whole loop, so the count and the items read through GetItem
        // belong to the same list state.
        TListLock<TCustBills> Guard(*OpenBills);
        for (int I = 0; I < OpenBills->GetCount(); ++I) {
            const TCustBillItem& Bill = *OpenBills->GetItem(I);
            // Bills of other accounts in the same list are skipped; CustId is compared ignoring
            // case.
            if (!SameText(Bill.CustId, CustId))
                continue;
            // Only the part still open counts: Qty 10 with CloseQty 4 adds 6.
            SumQty += int64_t(Bill.Qty) - Bill.CloseQty;
            SumAmount += int64_t(Bill.Amount) - Bill.CloseAmount;
            // Four memo slots for each list position: the bill at position 2 uses slots 8 to 11
            // for margin, commission, interest and profit. Slots follow position, so after the
            // list reorders, a slot sees a different amount and is simply rounded afresh.
            const size_t Slot = 4 * static_cast<size_t>(I);
            Used += FOpenCents.Cents(Slot, Bill.usedMrg);
            SumComm += FOpenCents.Cents(Slot + 1, Bill.Comm);
            SumPrms += FOpenCents.Cents(Slot + 2, Bill.Prms);
            Mtm += FOpenCents.Cents(Slot + 3, Bill.MTMpl);
            ++Count;
        }
    }
    // Pending orders add margin only, but each matched order also adds to OpenTrades.
    if (IncludePending || IncludePendingMargin) {
        TListLock<TCustBills> Guard(*PendingBills);
        for (int I = 0; I < PendingBills->GetCount(); ++I) {
            const TCustBillItem& Bill = *PendingBills->GetItem(I);
            if (!SameText(Bill.CustId, CustId))
                continue;
            // The slot equals the order's position in the pending list, one slot per order.
            Used += FPendingCents.Cents(static_cast<size_t>(I), Bill.usedMrg);
            ++Count;
        }
    }
    // The bills and the desk's own balance stay as they came; only the account's sums are in cents.
    const TCents Net = Mtm + SumComm + SumPrms;
    // Equity is balance plus net profit minus MC, all in cents. For example, balance 1000.00,
    // profit -120.35, commission -5.00 as stored, interest 0 and MC 0 give 874.65.
    const TCents Eq = TCents::Of(Balance) + Net - TCents::Of(MC);
    // Used margin over equity in percent, to 2 decimals: 250.00 of 1000.00 gives 25.00. An equity
    // of zero cents yields 0 instead of a division by zero, and a negative equity gives a negative
    // scale.
    const double UsedScale = Eq.Count() == 0 ? 0 : RoundPrice(Used.Amount() / Eq.Amount() * 100, 2);

    Equity = Eq.Amount();
    Qty = ToInt32(SumQty);
    Amount = ToInt32(SumAmount);
    usedMrg = Used.Amount();
    usedMrgScale = UsedScale;
    // Usable margin goes negative when used margin exceeds equity.
    usblMrg = (Eq - Used).Amount();
    // The two scales always add up to 100, even when UsedScale is 0 because equity is zero.
    usblMrgScale = 100 - UsedScale;
    // MinMC and Mnmt are reset to 0 on every recalculation, whatever the server sent.
    MinMC = 0;
    Comm = SumComm.Amount();
    Mnmt = 0;
    Prms = SumPrms.Amount();
    MTMpl = Mtm.Amount();
    Netpl = Net.Amount();
    // The matched open bills plus, when pending orders are included, the matched pending orders.
    OpenTrades = Count;
    FRecalculated = true;
}

TCents TCustomerItem::TCentsMemo::Round(size_t Slot, double Amount)
{
    // New slots are padded with NaN, which compares unequal to every amount, so Cents never
    // returns a slot that was never set.
    if (Slot >= FSlots.size())
        FSlots.resize(Slot + 1, { std::nan(""), TCents() });
    // The slot is overwritten with the new amount and its cents, ready for the next comparison.
    FSlots[Slot] = { Amount, TCents::Of(Amount) };
    return FSlots[Slot].second;
}

void TCustomerItem::BillsChanged(bool IncludePending)
{
    FRecalculated = false;
    // Both lists must be set. Without a repriced bill nothing is recomputed and Recalculated stays
    // false, although the figures from an earlier Recalc remain in the fields.
    if (OpenBills && PendingBills && (OpenBills->TickChanged() || PendingBills->TickChanged()))
        Recalc(IncludePending);
}

double TCustomerItem::GetMarginLevel() const
{
    // Without used margin the level is 0, which also avoids dividing by zero.
    if (!MarginInUse())
        return 0;
    // Equity is rounded to cents before the division: equity 1500.004 with used margin 500 gives
    // 300.00.
    return RoundPrice(RoundPrice(Equity, 2) / usedMrg * 100, 2);
}

double TCustomerItem::GetUnitLots() const
{
    // UnitSize 100000 gives 1 lot; 10000 gives 0.1.
    return UnitSize / 100000.0;
}

void TCustomers::BuildCustomerFieldDefs(TMemTable& DataSet)
{
    using namespace FieldDefs;
    // Forty-three columns; password is a SecretText column, and bCanFund, bCanTrade, Checksum,
    // iCustId, Sale and the reserved members have no column.
    DefineFields(DataSet, { Text("CustId", 20),    SecretText("password", 20),
                            Int("itype"),          Text("CompId", 20),
                            Text("FirstName", 20), Text("LastName", 20),
                            Text("IDCard", 20),    Text("BankName", 50),
                            Text("BankCode", 50),  Text("Tel", 50),
                            Text("Fax", 50),       Text("Email", 50),
                            Text("Mobile", 50),    Text("Area", 20),
                            Text("Address", 100),  Int("State"),
                            Int("bOnline"),        Float("CommScale"),
                            Float("MnmtScale"),    Date("dtOpen"),
                            Date("dtLogin"),       Date("dtLogout"),
                            Text("IPLogin", 20),   Text("Currency", 20),
                            Int("UnitSize"),       Int("Leverage"),
                            Int("DefaultQty"),     Float("Balance"),
                            Float("Equity"),       Int("Qty"),
                            Int("Amount"),         Float("usedMrg"),
                            Float("usedMrgScale"), Float("usblMrg"),
                            Float("usblMrgScale"), Float("MC"),
                            Float("MinMC"),        Float("Comm"),
                            Float("Mnmt"),         Float("Prms"),
                            Float("MTMpl"),        Float("Netpl"),
                            Int("OpenTrades") });
}
