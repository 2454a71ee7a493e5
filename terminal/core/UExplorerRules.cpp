/*
 * Makes the window's decisions without touching any control: the account status line and the
 * captions, which dialog a close or modify action opens, whether a product may be traded or
 * charted and what notice is shown otherwise, how a pay page is reached, and where a row of
 * toolbar bands wraps. Each function works only from its arguments and hands its result back,
 * through a return value or an output parameter, for the window to apply. Notices come from the
 * resource lookup, with the built-in UTF-8 texts as fallbacks.
 */
#include "UExplorerRules.h"

#include "SysUtils.h"
#include "ToolsUtils.h"
#include "UAccountRules.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UFillText.h"
#include "UProducts.h"
#include "USYSResources.h"
#include "USoftDistribution.h"
#include "UTextCodec.h"

namespace ExplorerRules {

namespace {

// Six %s slots in argument order (balance, equity, floating profit, usable margin, used margin,
// risk level), separated by non-breaking spaces; the line is HTML.
constexpr const char* StatusTemplateUtf8
    = "余额 <B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;净值 <B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;浮动盈亏 "
      "<B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;可用预付款 <B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;已用预付款 "
      "<B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;风险率 <B>%s</B>";

std::string Money(double Value)
{
    // Every figure on the status line passes through here, the level included, at two decimals.
    return FormatAmount(2, false, "", Value);
}

} // namespace

bool StatusLineRed(bool MarginInUse, double Level, int32_t ForceSell)
{
    // Red only when margin is in use and the level is below ForceSell plus StatusRedMargin; with
    // ForceSell 50, the line turns red below 50 plus that margin.
    return MarginInUse && Level < static_cast<double>(ForceSell) + StatusRedMargin;
}

std::string StatusLineText(const TCustomerItem& Customer, int32_t ForceSell)
{
    // Encoded once: the template is fixed, not a language text.
    static const std::string Template = FromUtf8(StatusTemplateUtf8);
    // GetMarginLevel is virtual, so a derived account record decides the level that is shown.
    const double Level = Customer.GetMarginLevel();
    // Filled in template order; the level gets its percent sign after formatting, so it reads, for
    // example, 300.00%.
    const std::string Line = FillText(Template,
                                      { Money(Customer.Balance), Money(Customer.Equity), Money(Customer.MTMpl),
                                        Money(Customer.usblMrg), Money(Customer.usedMrg), Money(Level) + "%" });
    // The whole line is wrapped in the red font tag, not just the level.
    if (StatusLineRed(Customer.MarginInUse(), Level, ForceSell))
        return "<font color=\"#FF0000\">" + Line + "</font>";
    return Line;
}

std::string StartCaption(const std::string& SoftName, const TCustomerItem& Customer)
{
    // The software name, then the account id, with the first name in parentheses.
    return FillText("%s  %s(%s)", { SoftName, Customer.CustId, Customer.FirstName });
}

std::string AccountCaption(const std::string& SoftName, const std::string& Kind, const TCustomerItem& Customer)
{
    return FillText("%s (%s) %s(%s)", { SoftName, Kind, Customer.CustId, Customer.FirstName });
}

bool HasReferenceProducts(TProducts& Products)
{
    // Locked for the whole scan; any product with a Seq of 1000 or more counts.
    TListLock<TProducts> Guard(Products);
    for (int I = 0; I < Products.GetCount(); ++I)
        if (Products.GetItem(I)->Seq >= 1000)
            return true;
    return false;
}

void ReferencePrices(TProducts& Products, const TTickRec& Tick, double& Ref3, double& Ref4)
{
    // Both are zeroed first, so an unknown symbol or reserved text that does not parse yields 0.
    Ref3 = Ref4 = 0;
    TProductItem* Product = nullptr;
    if (!Products.FindSymbol(Tick.SymbolText(), Product))
        return;
    Ref3 = StrToFloatDef(Product->reserved_3, 0);
    Ref4 = StrToFloatDef(Product->reserved_4, 0);
}

TTradeActions TradeActions(bool CanTrade, bool DisablePendBill)
{
    // All four actions follow CanTrade; the second is also barred by DisablePendBill.
    return { CanTrade, CanTrade && !DisablePendBill, CanTrade, CanTrade };
}

TBillTarget CloseTarget(const std::string& SelBillId, TCustBills& OpenBills)
{
    TCustBillItem* Bill = nullptr;
    // Without a selection, the first open bill is taken and read under the list's lock; an empty
    // list gives the default target.
    if (SelBillId.empty()) {
        TListLock<TCustBills> Guard(OpenBills);
        if (OpenBills.GetCount() > 0)
            return { TBillDialog::Close, OpenBills.GetItem(0)->BillId };
        return {};
    }
    // A selection that is not an open bill gives the default target. The returned id is the bill's
    // own, which may differ in case from SelBillId.
    if (OpenBills.FindBillId(SelBillId, Bill))
        return { TBillDialog::Close, Bill->BillId };
    return {};
}

TBillTarget ModifyTarget(const std::string& SelBillId, TCustBills& OpenBills, TCustBills& PendBills)
{
    TBillTarget Target = CloseTarget(SelBillId, OpenBills);
    // An open bill opens the stop/limit dialog with the same id; otherwise only a selected pending
    // order opens the pending dialog.
    if (Target.Dialog == TBillDialog::Close) {
        Target.Dialog = TBillDialog::StopLimit;
        return Target;
    }
    TCustBillItem* Bill = nullptr;
    if (!SelBillId.empty() && PendBills.FindBillId(SelBillId, Bill))
        return { TBillDialog::Pending, Bill->BillId };
    return {};
}

bool ChartAllowed(const std::string& Symbol)
{
    // Exact, case-sensitive comparison against the two excluded symbols.
    return Symbol != "USDX" && Symbol != "USDCNY";
}

TProductBar NewOrderBar(TProducts& Products, const std::string& Symbol)
{
    if (Symbol.empty())
        return TProductBar::NoProduct;
    const TProductItem* Product = Products.GetBySymbol(Symbol);
    if (!Product)
        return TProductBar::NotTradable;
    // State 1 trades freely and 2 allows closing only; any other state, like a symbol missing from
    // the list, is not tradable.
    switch (Product->State) {
    case 1:
        return TProductBar::None;
    case 2:
        return TProductBar::CloseOnly;
    default:
        return TProductBar::NotTradable;
    }
}

namespace {

std::string NoProductText(TSYSResources& Resources)
{
    return Resources.GetRes("", "NoSymbolSelected", FromUtf8("请先在报价列表中选择交易品种."));
}

std::string NamedText(TProducts& Products, TSYSResources& Resources, const std::string& Symbol, const char* Key,
                      const char* DefaultUtf8)
{
    // The resource text, or the UTF-8 fallback, gets the product's display name in its %s slot.
    return FillText(Resources.GetRes("", Key, FromUtf8(DefaultUtf8)), { Products.GetSymbolName(Symbol) });
}

} // namespace

std::string ProductBarText(TProducts& Products, TSYSResources& Resources, const std::string& Symbol, TProductBar Bar)
{
    switch (Bar) {
    case TProductBar::None:
        return {};
    case TProductBar::NoProduct:
        return NoProductText(Resources);
    case TProductBar::CloseOnly:
        return NamedText(Products, Resources, Symbol, "SymbolCloseOnly", "%s: 只能平仓,不能新开订单.");
    case TProductBar::NotTradable:
        // Falls through to the shared return below, which also serves any value outside the enum.
        break;
    }
    return NamedText(Products, Resources, Symbol, "SymbolNotTradable", "%s: 不可交易.");
}

std::string ChartBarText(TProducts& Products, TSYSResources& Resources, const std::string& Symbol)
{
    if (Symbol.empty())
        return NoProductText(Resources);
    // USDX, USDCNY and symbols missing from the product list get the no-chart notice; an empty
    // result means the window may chart.
    if (!ChartAllowed(Symbol) || !Products.GetBySymbol(Symbol))
        return NamedText(Products, Resources, Symbol, "SymbolNoChart", "%s: 没有图表.");
    return {};
}

bool MayUsePayPages(const TCustomerItem& Customer)
{
    // An itype of 0 never gets pay pages, whatever bCanFund says.
    return Customer.itype != 0 && Customer.bCanFund != 0;
}

TPayPage CustodyPage(const TSoftDistribution& D, const TCustomerItem& Customer, std::string& Address)
{
    // Cleared first, so every None result leaves Address with nothing in it.
    Address.clear();
    if (!MayUsePayPages(Customer) || D.TradeHost5B.empty())
        return TPayPage::None;
    // The checks run in this order: TradeHost5 "2" wins over everything, then a "0" in either
    // setting, then a "1". For example, TradeHost4B "1" with TradeHost5 "0" gives Dialog.
    if (D.TradeHost5 == "2") {
        Address = D.TradeHost5B;
        return TPayPage::AsItStands;
    }
    if (D.TradeHost4B == "0" || D.TradeHost5 == "0") {
        Address = D.TradeHost5B;
        return TPayPage::Dialog;
    }
    if (D.TradeHost4B == "1" || D.TradeHost5 == "1") {
        // Only the browser case builds the address from the base and the account's CustId; the
        // other cases pass TradeHost5B on as it stands.
        AccountRules::FundPageAddress(1, D.TradeHost5B, Customer.CustId, Address);
        return TPayPage::Browser;
    }
    return TPayPage::None;
}

std::vector<bool> CoolBarBreaks(std::span<const int> Widths, int Available)
{
    std::vector<bool> Breaks(Widths.size(), false);
    int Used = 0;
    for (size_t I = 0; I < Widths.size(); ++I) {
        // Greedy wrapping: the first band never breaks, and a band wider than Available still gets
        // a row to itself. Widths 100, 200 and 150 in 300 give breaks false, false, true, because
        // 300 fits exactly.
        if (I > 0 && Used + Widths[I] > Available) {
            Breaks[I] = true;
            // The new row starts with this band, whose width is added just below.
            Used = 0;
        }
        Used += Widths[I];
    }
    return Breaks;
}

} // namespace ExplorerRules
