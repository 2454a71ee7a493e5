#pragma once
// The cell texts of the account grids without the grids: an open position, a pending order, a closed trade
// (13 columns each) and the account's figures, in the formats the grids show. Texts are code page bytes.

#include <array>
#include <cstdint>
#include <string>

class TCustBillItem;
class TCustHistoryItem;
class TCustomerItem;
class TProductItem;
class TSYSResources;

using TBillCells = std::array<std::string, 13>;

// The texts of the two sides (language keys "Sell" and "Buy").
struct TSideTexts
{
    std::string Sell;
    std::string Buy;
};

// The global texts of "Sell" and "Buy".
TSideTexts ReadSideTexts(TSYSResources* Resources);

// The lots of a position's open quantity (Amount - CloseAmount).
double OpenLots(const TCustBillItem& Bill, const TProductItem& Product);

// Open position: ticket, time, name, side, lots, open, close, stop, limit, profit, margin, fees, interest.
void OpenBillCells(const TCustBillItem& Bill, const TProductItem& Product, const TSideTexts& Sides, TBillCells& Cells);
// The three cells a tick changes (columns 6, 9 and 10).
std::string OpenClosePriceText(const TCustBillItem& Bill, const TProductItem& Product);
std::string OpenProfitText(const TCustBillItem& Bill);
std::string OpenMarginText(const TCustBillItem& Bill);

// The global text of "SellES", "SellEL", "BuyES" or "BuyEL" by side and kind of a pending order; empty for
// another kind.
std::string PendTypeText(TSYSResources* Resources, const TCustBillItem& Bill);
std::string PendTypeText(TSYSResources* Resources, int32_t IType, const std::string& SType);
// Pending order: ticket, name, type text (given), lots, entry price, -, stop, limit, -, -, -, -, time.
void PendBillCells(const TCustBillItem& Bill, const TProductItem& Product, const std::string& TypeText,
                   TBillCells& Cells);
// Closed trade: ticket, name, side, lots, open time, open, stop, limit, close time, close, profit, fees, interest.
void HistoryCells(const TCustHistoryItem& Item, const TProductItem& Product, const TSideTexts& Sides,
                  TBillCells& Cells);

// The value column of the account grid: name, balance, equity, frozen, profit, used and usable margin, and
// the margin level followed by "%".
using TAccountValues = std::array<std::string, 8>;
void AccountValues(const TCustomerItem& Customer, TAccountValues& Values);
