#pragma once
// The money rules of the order dialogs in one place: lot texts to unit counts, lot lists, level checks with
// their tolerance, the spin step, the order, close and modification records, and the confirmation texts.

#include "SysUtils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TCustBillItem;
class TCustomerItem;
class TProductItem;

namespace OrderRules {

// A level "exactly at" its bound passes although the two were reached by different sums.
inline constexpr double LevelTolerance = 1e-9;
// The upper end of a lower bound's range in the new-order and close dialogs, and in the pending-order dialog.
inline constexpr double LevelCeiling = 1000000;
inline constexpr double PendLevelCeiling = 10000000;
// The unit counts offered when the company gives no lot list.
extern const std::vector<int32_t> BuiltinLotCounts;

// 10 to the power of minus Digit (0.0001 for 4 digits).
double Pip(int Digit);

// Trunc(Lots / Factor) with the quotient rounded to 1e-9 first: "0.3" with factor 0.1 gives 3.
int32_t LotsToQty(double Lots, double Factor);
// The same from a lot text; false when the text is not a number (or the factor is 0).
bool LotTextToQty(std::string_view LotText, double Factor, int32_t& Qty);
// Trunc(number of the text x DAmount) as decimal text; "0" when the text is not a number.
std::string LotTextAmount(std::string_view LotText, int32_t DAmount);

// The lot texts of a company's ";"-separated QtyList (the built-in counts when it is empty or holds a part
// that is not a number, which is logged), each count times Factor; with Maximum not 0 the list stops at the
// first count above it, and a QtyList gets Maximum at its top when missing.
void FillLotList(const std::string& QtyList, double Factor, int32_t Maximum, TStringList& List);

// Not below a lower bound (AtOrAbove) or not above an upper bound, within the tolerance.
bool LevelSatisfied(double Value, double Level, bool AtOrAbove);

struct TLevelRange
{
    double Min = 0;
    double Max = 0;
};
// [Level, Ceiling] for a lower bound, [0, Level] for an upper bound.
TLevelRange LevelRange(double Level, bool AtOrAbove, double Ceiling = LevelCeiling);

// The order dialogs' own spin step: from 0 or from one Increment the value jumps to Min (when not 0), else
// to Max (when not 0), else stays; otherwise one Increment down or up.
double SpinStep(double Value, double Increment, double Min, double Max, bool Up);

// --- New orders. ---

// "EL" or "ES" of a pending order from its entry price against the market price of its side.
std::string PendingKind(bool Sell, double OpenPrice, double Price);
// The entry price the pending type keeps or proposes; PendType 0 limit, 1 stop; pip = 10^-Digit.
double PendingEntryPrice(bool Sell, int PendType, double Value, const TProductItem& Product);

struct TNewOrderInput
{
    bool Pending = false;
    bool Sell = true;
    std::string LotText;
    bool UseStop = false;
    double Stop = 0;
    bool UseLimit = false;
    double Limit = 0;
    double EntryPrice = 0; // pending only
};

// Fills Bill for a submission; false when the lot text is not a number (Bill is then unchanged).
bool FillNewOrder(TCustBillItem& Bill, const TProductItem& Product, const TCustomerItem& Customer,
                  const TNewOrderInput& Input);

// Which input a check refused.
enum class TOrderField { None, Stop, Limit, EntryPrice, Stop2, Limit2 };

// The checks of a filled order, in their order; None when it may be sent.
TOrderField ValidateNewOrder(const TCustBillItem& Bill, const TProductItem& Product);

// --- Open positions and pending orders. ---

// The close request of Position for Qty units.
void FillCloseRequest(TCustBillItem& Request, const TCustBillItem& Position, int32_t Qty, bool StoreFlag);
// The new levels of an open position (0 = removed); only changed, non-zero levels are checked.
TOrderField ValidatePositionLevels(const TCustBillItem& Position, const TProductItem& Product, double Stop,
                                   double Limit);
// The same for a pending order, relative to its entry price.
TOrderField ValidatePendingLevels(const TCustBillItem& Order, const TProductItem& Product, double Stop, double Limit);
// The default stop (Stop) or limit of a pending order's box, relative to its entry price.
double PendingLevelDefault(const TCustBillItem& Order, const TProductItem& Product, bool Stop);
// The default of an open position's box: from Bid for a buy, from Ask for a sell (pip = 10^-Digit).
double PositionLevelDefault(const TCustBillItem& Position, const TProductItem& Product, bool Stop);
// The ranges of a pending order's stop and limit edits.
TLevelRange PendingLevelRange(const TCustBillItem& Order, const TProductItem& Product, bool Stop);

// --- Confirmations: built from what was sent, so a list push cannot change them. ---

// The language key of an order's side text: "Sell"/"Buy" for "MO", "SellEL"/"BuyEL", "SellES"/"BuyES".
std::string SideKey(const std::string& SType, int32_t IType);
// FormatAmount(2, blank for 0) of Amount / DAmount (0 when DAmount is 0).
std::string LotsText(int32_t Amount, int32_t DAmount);

std::string TradeConfirmText(bool Market, const std::string& Ticket, const std::string& SideText,
                             const std::string& Lots, const std::string& ProductName, double DealPrice);
std::string CloseConfirmText(const std::string& Ticket, const std::string& SideText, const std::string& Lots,
                             const std::string& ProductName, double OpenPrice, const std::string& ClosedLots,
                             double DealPrice);

} // namespace OrderRules
