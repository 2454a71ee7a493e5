#pragma once
// The money rules of the order dialogs in one place: lot texts to unit counts, lot lists, level checks with
// their tolerance, the spin step, the order, close and modification records, and the confirmation texts.

#include "SysUtils.h"
#include "UTypedNumber.h"

#include <cstdint>
#include <functional>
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

// Why a lot text cannot be sent.
enum class TLotCheck { Ok, NotANumber, OffStep, BelowOne, TooLarge };

// What a lot text gives: the unit count and the amount the record carries (both 0 unless Ok).
struct TLot
{
    TLotCheck Check = TLotCheck::NotANumber;
    int32_t Qty = 0;
    int32_t Amount = 0;
    // Why a lot that is NotANumber is none.
    TTypedNumber Text = TTypedNumber::Empty;
    bool Ok() const { return Check == TLotCheck::Ok; }
};

// The units of one count of an order: Trunc(Factor x DAmount); 0 when that is below 1 or out of range.
int32_t OrderUnitSize(double Factor, int32_t DAmount);
// The most counts of UnitSize whose amount fits a record's field (0 for a UnitSize below 1).
int32_t MaxLotQty(int32_t UnitSize);
// A new order's lot text: a whole number of counts of Factor ("0.3" at 0.1 is 3, "0.35" is off the step), at
// least one, whose amount Qty x UnitSize fits the record.
TLot NewOrderLot(std::string_view LotText, double Factor, int32_t UnitSize);
// A lot text closing Position: at least one and at most its open counts; all of them close its whole open
// amount, fewer Qty x its UnitSize.
TLot CloseLot(std::string_view LotText, double Factor, const TCustBillItem& Position);
// The hint of a refused lot: its step (Factor) and the most lots of MaxQty counts.
std::string LotHint(double Factor, int32_t MaxQty);
// Why Lot is refused: what is wrong with a text that is no plain number, then Hint.
std::string LotReason(const TLot& Lot, const std::string& Hint);

// The lot texts of a company's ";"-separated QtyList (the built-in counts when it gives no item or holds a part
// that is not a number, which is logged), each count times Factor; with Maximum not 0 the list stops at the
// first count above it and gets Maximum at its top when missing, so all of it can be chosen.
void FillLotList(const std::string& QtyList, double Factor, int32_t Maximum, TStringList& List);

// Not below a lower bound (AtOrAbove) or not above an upper bound, within the tolerance.
bool LevelSatisfied(double Value, double Level, bool AtOrAbove);

struct TLevelRange
{
    double Min = 0;
    double Max = 0;
};
// [Level, Ceiling] for a lower bound, [0, Level] for an upper bound; never backwards (Min above Max).
TLevelRange LevelRange(double Level, bool AtOrAbove, double Ceiling = LevelCeiling);

// A value rounded to the product's digits, as the dialogs show and send it.
double RoundLevel(double Value, const TProductItem& Product);
// A bound rounded to the product's digits on its allowed side, so the level proposed passes its own check.
double ProposedLevel(double Level, bool AtOrAbove, const TProductItem& Product);

// The order dialogs' own spin step: from 0 or from one Increment the value jumps to Min (when not 0), else
// to Max (when not 0), else stays; otherwise one Increment down or up.
double SpinStep(double Value, double Increment, double Min, double Max, bool Up);

// --- New orders. ---

// "EL" or "ES" of a pending order from its entry price against the market price of its side.
std::string PendingKind(bool Sell, double OpenPrice, double Price);
// The kind ("EL" limit, "ES" stop) of a pending type as the dialog shows it: PendType 0 limit, 1 stop.
std::string PendingTypeKind(int PendType);
// The bound of a pending entry price (GetHangPrice of the type) and its range in the entry edit.
double PendingEntryBound(bool Sell, int PendType, const TProductItem& Product, bool& AtOrAbove);
TLevelRange PendingEntryRange(bool Sell, int PendType, const TProductItem& Product);
// The entry price the pending type keeps (a value on the type's side of its bound) or proposes (the bound).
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
    int PendType = 0; // pending only: the type shown, 0 limit, 1 stop
};

// Fills Bill for a submission, prices and levels rounded to the product's digits; the lot as checked (Bill is
// unchanged unless it is Ok).
TLot FillNewOrder(TCustBillItem& Bill, const TProductItem& Product, const TCustomerItem& Customer,
                  const TNewOrderInput& Input);

// Which input a check refused.
enum class TOrderField { None, Stop, Limit, EntryPrice, Stop2, Limit2 };

// How a refused price stands to the bound it had to keep to.
enum class TBoundSide { NotBelow, NotAbove, Above, Below };

// The input a check refused (None: nothing refused) and the bound it crossed, as the trader can type it; or,
// when Text is not Ok, why its text is no price at all.
struct TRefusal
{
    TOrderField Field = TOrderField::None;
    TBoundSide Side = TBoundSide::NotBelow;
    double Bound = 0;
    TTypedNumber Text = TTypedNumber::Ok;
    // A checked level box holding 0, which the desk takes for "no level".
    bool NoLevel = false;
    bool Refused() const { return Field != TOrderField::None; }
};

// The reason shown beside a refused price, the bound with Digits decimals: "不得低于 1.08602"; for a text that is
// no price, why (Digits the decimals the box takes).
std::string RefusalText(const TRefusal& Refusal, int Digits);
// The refusal of a price to be sent whose text (Check) is not a number: a checked level box always carries one.
TRefusal TextRefusal(TOrderField Field, TTypedNumber Check);
// The refusal of a checked level box: its text is no number, or it holds 0 (Value), which would send "no level";
// only unticking removes a level.
TRefusal CheckedLevelRefusal(TOrderField Field, TTypedNumber Check, double Value);

// The checks of a filled order, in their order; no field when it may be sent. Every price must also lie in its
// edit's range (a level not below 0 and not above the ceiling). A pending order's entry price must give the
// type shown (PendType), so the type sent is the type shown.
TRefusal ValidateNewOrder(const TCustBillItem& Bill, const TProductItem& Product, int PendType);

// --- Open positions and pending orders. ---

// The close request of Position for a checked lot (CloseLot).
void FillCloseRequest(TCustBillItem& Request, const TCustBillItem& Position, const TLot& Lot, bool StoreFlag);
// The new levels of an open position (0 = removed); only changed, non-zero levels are checked.
TRefusal ValidatePositionLevels(const TCustBillItem& Position, const TProductItem& Product, double Stop, double Limit);
// The same for a pending order, relative to its entry price.
TRefusal ValidatePendingLevels(const TCustBillItem& Order, const TProductItem& Product, double Stop, double Limit);
// The bound of a pending order's stop (Stop) or limit, StopPips or LimitPips x dUnit from its entry price.
double PendingLevelDefault(const TCustBillItem& Order, const TProductItem& Product, bool Stop);
// The default of an open position's box: its nearest allowed level (from Bid for a buy, from Ask for a sell).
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

// An order's or a close's answer that came after its dialog had closed, or what the lists showed of it once it
// was settled without one, as the trader is told it.
struct TLateAnswerFacts
{
    bool Close = false;
    bool Market = false;
    // The new order's ticket, or the position closed.
    std::string Ticket;
    std::string SideText;
    std::string Lots;
    std::string ProductName;
    bool Done = false;
    double DealPrice = 0;
    // Why it was not done.
    std::string Reason;
    // No answer came: the lists showed it carried out (Done, the order's Ticket and DealPrice) or not.
    bool Settled = false;
};
// What was posted: "市价订单 买入 1.00 欧元美元", "平仓 #100018 1.00 欧元美元".
std::string PostedText(const TLateAnswerFacts& Facts);
std::string LateAnswerText(const TLateAnswerFacts& Facts);

// --- Close-all: posted at once, its results counted so that what stays open is told once. ---

class TCloseAllTally
{
public:
    // Whether a position of the account is still in its open-position list.
    using TIsOpen = std::function<bool(const std::string& BillId)>;

    // The tickets of the account's positions the close-all was posted for.
    explicit TCloseAllTally(std::vector<std::string> Tickets = {});
    // One position's close result; a refusal names its position when the desk gives its ticket.
    void Add(bool Done, uint16_t ErrorCode, const std::string& Ticket);
    // The desk refused the close-all as a whole: none of its positions is closed by it.
    void Refuse(int32_t Code);
    // Whether any answer (a result or the refusal) came.
    bool Answered() const { return FAnswered > 0 || FRefused; }
    // Every position answered, the close-all refused, or none of its positions open but those refused by name.
    bool Complete(const TIsOpen& IsOpen) const;
    // Whether some position gave no result (and the close-all was not refused).
    bool Unanswered() const { return !FRefused && FAnswered < static_cast<int>(FTickets.size()); }
    // The positions left open: still in the list and not closed by a result, whichever of the two comes first.
    int Left(const TIsOpen& IsOpen) const;
    // The distinct codes of the refusals, in their order.
    const std::vector<int32_t>& Codes() const { return FCodes; }

private:
    void AddCode(int32_t Code);

    std::vector<std::string> FTickets;
    std::vector<std::string> FRefusedTickets;
    int FAnswered = 0;
    int FClosed = 0;
    bool FRefused = false;
    std::vector<int32_t> FCodes;
};

// The notice of a close-all that left Left positions open, with the reasons (texts of the refusals' codes, and
// NoAnswer when some gave no result).
std::string CloseAllNotice(int Left, const std::vector<std::string>& Reasons, bool NoAnswer);

} // namespace OrderRules
