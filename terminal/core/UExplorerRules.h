#pragma once
// The main window's decisions without widgets: its captions and status line, which trade actions an account
// may use, the product and ticket a command acts on (and what it says when it cannot), the reference prices a tick
// is passed on with, and how a pay page opens.

#include "UTickRec.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TCustBills;
class TCustomerItem;
class TProducts;
class TSYSResources;
class TSoftDistribution;

namespace ExplorerRules {

// The status line is red below the forced-sell level plus this margin.
inline constexpr int32_t StatusRedMargin = 20;

// Margin in use and Level below ForceSell + 20. The margin decides, not the level: a level rounded to 0 with
// margin in use is an equity about zero, the most urgent case.
bool StatusLineRed(bool MarginInUse, double Level, int32_t ForceSell);
// The fixed HTML line of the six account figures (code page bytes), wrapped in red when StatusLineRed.
std::string StatusLineText(const TCustomerItem& Customer, int32_t ForceSell);

// "SoftName  CustId(FirstName)", the caption the window is created with.
std::string StartCaption(const std::string& SoftName, const TCustomerItem& Customer);
// "SoftName (Kind) CustId(FirstName)" once the account record comes; Kind is already the translated text.
std::string AccountCaption(const std::string& SoftName, const std::string& Kind, const TCustomerItem& Customer);

// At least one product of the reference page (Seq >= 1000).
bool HasReferenceProducts(TProducts& Products);

// The tick's product's reserved_3 and reserved_4 as numbers (0 when unreadable); both 0 for an unknown symbol.
void ReferencePrices(TProducts& Products, const TTickRec& Tick, double& Ref3, double& Ref4);

// Which trade actions an account may use: the pending one also needs the pending orders allowed.
struct TTradeActions
{
    bool Market = false;
    bool Pending = false;
    bool Close = false;
    bool Modify = false;
};
TTradeActions TradeActions(bool CanTrade, bool DisablePendBill);

// The dialog a close or modify action opens, and on which ticket.
enum class TBillDialog { None, Close, StopLimit, Pending };
struct TBillTarget
{
    TBillDialog Dialog = TBillDialog::None;
    std::string BillId;
};
// The selected ticket when it is an open position; without a selection the first position; a selected
// ticket that is no longer open gives None.
TBillTarget CloseTarget(const std::string& SelBillId, TCustBills& OpenBills);
// As CloseTarget with the stop-loss / take-profit dialog, or the pending-order dialog for a pending ticket.
TBillTarget ModifyTarget(const std::string& SelBillId, TCustBills& OpenBills, TCustBills& PendBills);

// The chart action opens no chart of the index products.
bool ChartAllowed(const std::string& Symbol);

// Why a command cannot open an order on the selected product: none selected, or one that is unknown or may not be
// traded (state 0, or any state but 1 and 2), or one that may only be closed (state 2).
enum class TProductBar { None, NoProduct, NotTradable, CloseOnly };
TProductBar NewOrderBar(TProducts& Products, const std::string& Symbol);
// What a command says for Bar, naming the product (its display name, else the symbol); empty for None. Texts of the
// language list: "NoSymbolSelected", "SymbolNotTradable", "SymbolCloseOnly" (a "%s" for the product's name).
std::string ProductBarText(TProducts& Products, TSYSResources& Resources, const std::string& Symbol, TProductBar Bar);
// What the chart command says when it opens no chart for Symbol ("NoSymbolSelected", "SymbolNoChart"); empty
// when it opens one.
std::string ChartBarText(TProducts& Products, TSYSResources& Resources, const std::string& Symbol);

// The pay pages are only for a live account that may fund.
bool MayUsePayPages(const TCustomerItem& Customer);
// How the custody page opens: the deposit page dialog, the browser (a scheme is added when missing), or the
// address as it stands (which must be an http or https address).
enum class TPayPage { None, Dialog, Browser, AsItStands };
// The custody page from TradeHost5B by TradeHost5 and TradeHost4B; None unless live, may fund and set.
TPayPage CustodyPage(const TSoftDistribution& D, const TCustomerItem& Customer, std::string& Address);

// The bands of a cool bar on as many rows as they need: in their order, a band goes on the row before it when
// it fits there beside the bands already on it, else it starts a row (a band wider than the whole width has a
// row of its own). One flag per band: true when it starts a row below the first.
std::vector<bool> CoolBarBreaks(std::span<const int> Widths, int Available);

} // namespace ExplorerRules
