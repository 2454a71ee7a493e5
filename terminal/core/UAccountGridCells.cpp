/*
 * Fills fixed-size arrays of cell texts for open positions, pending orders, closed trades and the
 * account figures, taken from bill, history, product and customer records. Prices use the
 * product's Digit, lots come from the product's AmountToLots, and side and order-type texts come
 * from the language resources. A grid can therefore refill a whole row, or on a tick only the
 * three cells that a tick changes.
 */
#include "UAccountGridCells.h"

#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UGridFormats.h"
#include "UProducts.h"

namespace {

constexpr char DateSeparator = '.';
constexpr const char* TimePattern = "yyyy/mm/dd hh:nn";

const std::string& SideText(int32_t Type, const TSideTexts& Sides)
{
    // Type 0 is sell; any other value counts as buy.
    return Type == 0 ? Sides.Sell : Sides.Buy;
}

} // namespace

double OpenLots(const TCustBillItem& Bill, const TProductItem& Product)
{
    // Only the part not yet closed counts: Amount 500 with CloseAmount 200 gives the lots of 300.
    return Product.AmountToLots(Bill.Amount - Bill.CloseAmount);
}

void OpenBillCells(const TCustBillItem& Bill, const TProductItem& Product, const TSideTexts& Sides, TBillCells& Cells)
{
    const int D = Product.Digit;
    // The order here is the grid's column order. OpenClosePriceText, OpenProfitText and
    // OpenMarginText build columns 6, 9 and 10 exactly as here, so a tick update matches a full
    // refill.
    Cells = { Bill.BillId,
              FormatDateTimeSep(TimePattern, DateSeparator, Bill.dtOpen),
              Product.sName,
              SideText(Bill.itype, Sides),
              LotsText(OpenLots(Bill, Product), false),
              PriceText(Bill.OpenPrice, D, false),
              OpenClosePriceText(Bill, Product),
              PriceText(Bill.Stop, D, true),
              PriceText(Bill.Limit, D, true),
              OpenProfitText(Bill),
              OpenMarginText(Bill),
              MoneyText(Bill.Comm, false),
              MoneyText(Bill.Prms, false) };
}

std::string OpenClosePriceText(const TCustBillItem& Bill, const TProductItem& Product)
{
    return PriceText(Bill.ClosePrice, Product.Digit, true);
}

std::string OpenProfitText(const TCustBillItem& Bill)
{
    return MoneyText(Bill.MTMpl, false);
}

std::string OpenMarginText(const TCustBillItem& Bill)
{
    return MoneyText(Bill.usedMrg, false);
}

TSideTexts ReadSideTexts(TSYSResources* Resources)
{
    return { GridText(Resources, "", "Sell", "卖出"), GridText(Resources, "", "Buy", "买入") };
}

std::string PendTypeText(TSYSResources* Resources, const TCustBillItem& Bill)
{
    return PendTypeText(Resources, Bill.itype, Bill.stype);
}

std::string PendTypeText(TSYSResources* Resources, int32_t IType, const std::string& SType)
{
    // Side follows the same rule as SideText (0 is sell, any other value is buy). The kind must
    // equal "ES" or "EL" exactly, case included, or the result is empty.
    static const struct
    {
        int32_t Type;
        const char* Kind;
        const char* Key;
        const char* Default;
    } Kinds[] = { { 0, "ES", "SellES", "卖出止损" },
                  { 0, "EL", "SellEL", "卖出限价" },
                  { 1, "ES", "BuyES", "买入止损" },
                  { 1, "EL", "BuyEL", "买入限价" } };
    for (const auto& K : Kinds)
        if ((IType == 0) == (K.Type == 0) && SType == K.Kind)
            return GridText(Resources, "", K.Key, K.Default);
    return std::string();
}

void PendBillCells(const TCustBillItem& Bill, const TProductItem& Product, const std::string& TypeText,
                   TBillCells& Cells)
{
    const int D = Product.Digit;
    // Columns that mean nothing for a pending order are empty strings. The time goes last, unlike
    // the open grid where it is column 1.
    Cells = { Bill.BillId,
              Product.sName,
              TypeText,
              LotsText(OpenLots(Bill, Product), false),
              PriceText(Bill.OpenPrice, D, false),
              std::string(),
              PriceText(Bill.Stop, D, true),
              PriceText(Bill.Limit, D, true),
              std::string(),
              std::string(),
              std::string(),
              std::string(),
              FormatDateTimeSep(TimePattern, DateSeparator, Bill.dtOpen) };
}

void HistoryCells(const TCustHistoryItem& Item, const TProductItem& Product, const TSideTexts& Sides, TBillCells& Cells)
{
    const int D = Product.Digit;
    // Open and close times use the short date form and prices pass PriceText's extra flag, unlike
    // the open-position row.
    Cells = { Item.OPENBILLID,
              Product.sName,
              SideText(Item.ITYPE, Sides),
              LotsText(Product.AmountToLots(Item.AMOUNT), true),
              FormatDateTimeSepShort(TimePattern, DateSeparator, Item.OPENDT),
              PriceText(Item.OPENPRICE, D, false, true),
              PriceText(Item.Stop, D, true, true),
              PriceText(Item.Limit, D, true, true),
              FormatDateTimeSepShort(TimePattern, DateSeparator, Item.CLOSEDT),
              PriceText(Item.CLOSEPRICE, D, true, true),
              MoneyText(Item.MTMPL, false),
              MoneyText(Item.Comm, true),
              MoneyText(Item.Prms, true) };
}

void AccountValues(const TCustomerItem& Customer, TAccountValues& Values)
{
    // The margin level is formatted like money and then given a "%".
    Values = { Customer.FirstName,
               MoneyText(Customer.Balance, false),
               MoneyText(Customer.Equity, false),
               MoneyText(Customer.MC, false),
               MoneyText(Customer.MTMpl, false),
               MoneyText(Customer.usedMrg, false),
               MoneyText(Customer.usblMrg, false),
               MoneyText(Customer.GetMarginLevel(), false) + "%" };
}
