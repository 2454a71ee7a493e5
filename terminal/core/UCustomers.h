#pragma once
// The signed-in account (also the record of the login, registration and account requests) and the account
// figures recomputed from its open positions and pending orders.

#include "TDateTime.h"
#include "ToolsUtils.h"
#include "UVeskCollection.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TCustBills;
class TMemTable;

class TCustomerItem : public TVeskCollectionItem
{
public:
    std::string Address;
    int32_t Amount = 0;
    std::string Area;
    double Balance = 0;
    std::string BankCode;
    std::string BankName;
    int32_t bCanFund = 0;
    int32_t bCanTrade = 0;
    int32_t bOnline = 0;
    std::string Checksum;
    double Comm = 0;
    double CommScale = 0;
    std::string CompId;
    std::string Currency;
    std::string CustId;
    int32_t DefaultQty = 0;
    TDateTime dtLogin = 0;
    TDateTime dtLogout = 0;
    TDateTime dtOpen = 0;
    std::string Email;
    double Equity = 0;
    std::string Fax;
    std::string FirstName;
    int32_t iCustId = 0;
    std::string IDCard;
    std::string IPLogin;
    int32_t itype = 0;
    std::string LastName;
    int32_t Leverage = 0;
    double MC = 0;
    double MinMC = 0;
    double Mnmt = 0;
    double MnmtScale = 0;
    std::string Mobile;
    double MTMpl = 0;
    double Netpl = 0;
    int32_t OpenTrades = 0;
    std::string password;
    double Prms = 0;
    int32_t Qty = 0;
    int32_t reserved_1 = 0;
    int32_t reserved_2 = 0;
    std::string reserved_3;
    std::string reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    std::string Sale;
    int32_t State = 0;
    std::string Tel;
    int32_t UnitSize = 0;
    double usblMrg = 0;
    double usblMrgScale = 0;
    double usedMrg = 0;
    double usedMrgScale = 0;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCustomerItem"; }

    // The two bill lists of the data module (not owned).
    TCustBills* OpenBills = nullptr;
    TCustBills* PendingBills = nullptr;
    // The pending orders' margin counts as used margin (the server's "PendBillUseMrg" = 1).
    bool IncludePendingMargin = false;
    // Whether the last Recalc or BillsChanged computed the figures.
    bool Recalculated() const { return FRecalculated; }

    // Sums the account's bills into the figures in whole cents, each amount to the cent as the grids show it, so the
    // figures add up with the amounts shown; the bills keep their own. The pending orders' margin counts when
    // IncludePending or IncludePendingMargin is set. Nothing without both bill lists.
    void Recalc(bool IncludePending);
    // Recomputes after a tick or merge that repriced one of the two lists.
    void BillsChanged(bool IncludePending);
    // Whether any margin is used; without it the margin level is 0 by definition, not by equity.
    bool MarginInUse() const { return usedMrg != 0; }
    // Equity over used margin in percent, 2 decimals; 0 without used margin.
    virtual double GetMarginLevel() const;
    // The lot factor: UnitSize / 100000.
    double GetUnitLots() const;

private:
    // Amounts to the cent, each kept with the amount it came from: a tick moves the profit of the few bills of
    // its product, so the other amounts are not rounded again.
    class TCentsMemo
    {
    public:
        TCents Cents(size_t Slot, double Amount)
        {
            // Equal amounts have equal cents (either zero gives a plain zero); a NaN equals none.
            return Slot < FSlots.size() && FSlots[Slot].first == Amount ? FSlots[Slot].second : Round(Slot, Amount);
        }

    private:
        TCents Round(size_t Slot, double Amount);
        std::vector<std::pair<double, TCents>> FSlots; // an amount and its cents
    };

    bool FRecalculated = false;
    TCentsMemo FOpenCents; // four a position: margin, commission, interest, profit
    TCentsMemo FPendingCents; // the margin of each pending order
};

// Only the statement layout of an account is used; no such list is made.
class TCustomers : public TVeskCollectionT<TCustomerItem>
{
public:
    const char* ClassName() const override { return "TCustomers"; }

    // The statement layout of an account (the table must be closed); the password column is never filled.
    static void BuildCustomerFieldDefs(TMemTable& DataSet);
};
