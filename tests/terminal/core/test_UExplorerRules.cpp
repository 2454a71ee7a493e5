// The main window's decisions: status line, captions, trade rights, the ticket a close or modify acts on,
// reference prices and the pay pages.

#include "ModelTestUtils.h"

#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UExplorerRules.h"
#include "UProducts.h"
#include "USYSResources.h"
#include "USoftDistribution.h"
#include "UTextCodec.h"

#include <gtest/gtest.h>

namespace {

using namespace ExplorerRules;

// Adds a bill with the given id to Bills and sets its symbol to EURUSD, so every bill in these
// tests is on one product; the item is returned so a caller could set more fields.
TCustBillItem* AddBill(TCustBills& Bills, const char* Id)
{
    TCustBillItem* B = Bills.AddBill(Id);
    B->Symbol = "EURUSD";
    return B;
}

// StatusLineRed is expected to be true only while margin is in use and the level is below
// ForceSell + 20. With ForceSell 70 the edge is 90, so 89.99 is red and 90 is not; with ForceSell
// 30 the edge is 50, so 49.5 is red and 50 is not. Without margin in use, level 0 stays plain.
TEST(ExplorerRules, TheStatusLineTurnsRedOnlyBelowTheForcedSellLevelPlusTwenty)
{
    struct TCase
    {
        bool MarginInUse;
        double Level;
        int32_t ForceSell;
        bool Red;
    };
    // The -0.0 case shows that a negative zero counts the same as zero.
    const TCase Cases[] = {
        { false, 0, 70, false }, // no margin in use
        { true, 0, 70, true }, // margin in use, equity about zero
        { true, -0.0, 70, true }, // just below zero, rounded
        { true, -12.5, 70, true }, // negative equity
        { true, 89.99, 70, true }, { true, 90, 70, false },  { true, 150, 70, false },
        { true, 5, 70, true },     { true, 49.5, 30, true }, { true, 50, 30, false },
    };
    // The failure message prints the inputs, because the table rows have no names.
    for (const TCase& C : Cases)
        EXPECT_EQ(StatusLineRed(C.MarginInUse, C.Level, C.ForceSell), C.Red)
            << C.MarginInUse << " " << C.Level << " / " << C.ForceSell;
}

// Within half a cent per 100 of margin of zero the rate shows 0.00 as without margin; only the margin tells.
TEST(ExplorerRules, TheStatusLineIsRedWithMarginInUseAndAnEquityAboutZero)
{
    struct TCase
    {
        double Equity;
        double UsedMargin;
        bool Red;
    };
    const TCase Cases[] = {
        { 0.004, 100, true }, { -0.004, 100, true }, { 0, 1000, true },
        { 0, 0, false },      { 500, 0, false },     { 0.4, 10000, true },
    };
    // Each case builds a customer with only equity and used margin set, so nothing else can move
    // the line.
    for (const TCase& C : Cases) {
        TCustomerItem Customer;
        Customer.Equity = C.Equity;
        Customer.usedMrg = C.UsedMargin;
        // Every case must have margin level 0, so only the used margin can make it red. An ASSERT
        // inside the loop ends the whole test, not just this case.
        ASSERT_EQ(Customer.GetMarginLevel(), 0) << C.Equity << " / " << C.UsedMargin;
        const std::string Line = StatusLineText(Customer, 70);
        EXPECT_EQ(Line.starts_with("<font color=\"#FF0000\">"), C.Red) << C.Equity << " / " << C.UsedMargin;
        // The rate shows 0.00% in both colours; only a red line has the closing font tag after it.
        const QString Rate = QString::fromUtf8("风险率 <B>0.00%</B>") + (C.Red ? "</font>" : "");
        EXPECT_TRUE(ToQString(Line).endsWith(Rate)) << C.Equity << " / " << C.UsedMargin;
    }
}

// The six figures are expected to be grouped by thousands with two decimals and joined by the Sep
// text. Balance 1234567.891 shows as 1,234,567.89, usable margin 9000.004 as 9,000.00, and the
// rate 10000 / 1000 × 100 = 1,000.00%, which is not red against 70 + 20.
TEST(ExplorerRules, TheStatusLineShowsTheSixFiguresGroupedWithTwoDecimals)
{
    TCustomerItem C;
    C.Balance = 1234567.891;
    C.Equity = 10000;
    C.MTMpl = -25.5;
    C.usblMrg = 9000.004;
    C.usedMrg = 1000;
    const std::string Sep = "</B>&nbsp;&nbsp;&nbsp;&nbsp;";
    const std::string Plain = "余额 <B>1,234,567.89" + Sep + "净值 <B>10,000.00" + Sep + "浮动盈亏 <B>-25.50" + Sep
        + "可用预付款 <B>9,000.00" + Sep + "已用预付款 <B>1,000.00" + Sep + "风险率 <B>1,000.00%</B>";
    EXPECT_EQ(ToQString(StatusLineText(C, 70)), QString::fromStdString(Plain));

    // 899.9 / 1000 × 100 = 89.99, below 90, so the whole line is wrapped in the red font tag while
    // the figures are unchanged.
    C.Equity = 899.9; // 89.99 %
    const QString Red = ToQString(StatusLineText(C, 70));
    EXPECT_TRUE(Red.startsWith("<font color=\"#FF0000\">余额 <B>1,234,567.89")) << Red.toStdString();
    EXPECT_TRUE(Red.endsWith("风险率 <B>89.99%</B></font>")) << Red.toStdString();
}

// The first name holds %s and %d and must come out as written, so the name is never used as a
// format. StartCaption puts two spaces before the id; AccountCaption puts the account kind in
// parentheses.
TEST(ExplorerRules, CaptionsFillTheirPlacesAndTakeNoFormatFromTheNames)
{
    TCustomerItem C;
    C.CustId = "DEMO01";
    C.FirstName = "100%s %d";
    EXPECT_EQ(StartCaption("Tarnvale", C), "Tarnvale  DEMO01(100%s %d)");
    EXPECT_EQ(AccountCaption("Tarnvale", "LIVE", C), "Tarnvale (LIVE) DEMO01(100%s %d)");
}

// TradeActions(may trade, disable pending): false in the first argument clears all four actions
// whatever the second is, and true in the second clears only Pending.
TEST(ExplorerRules, AnAccountThatMayNotTradeGetsNoTradeActionAndPendingOrdersCanBeSwitchedOff)
{
    const TTradeActions All = TradeActions(true, false);
    EXPECT_TRUE(All.Market && All.Pending && All.Close && All.Modify);
    const TTradeActions NoPending = TradeActions(true, true);
    EXPECT_TRUE(NoPending.Market && NoPending.Close && NoPending.Modify);
    EXPECT_FALSE(NoPending.Pending);
    for (bool Disable : { false, true }) {
        const TTradeActions None = TradeActions(false, Disable);
        EXPECT_FALSE(None.Market || None.Pending || None.Close || None.Modify);
    }
}

// The selected ticket is matched without regard to case and the stored id is returned, so
// "p100002" acts on "P100002". With nothing selected, close and modify fall back to the first
// position added, 100001. A selected id found in neither list gives None and does not fall back. A
// selected pending order cannot be closed, but it opens the Pending modify dialog.
TEST(ExplorerRules, CloseAndModifyActOnTheSelectedTicketOrTheFirstPosition)
{
    TCustBills Open(false), Pending(true);
    struct TCase
    {
        const char* Name;
        const char* Selected;
        bool WithPositions;
        TBillDialog Close;
        TBillDialog Modify;
        const char* Ticket; // of both, when not None
    };
    const TCase Cases[] = {
        { "selected position", "100002", true, TBillDialog::Close, TBillDialog::StopLimit, "100002" },
        { "selected in another case", "p100002", true, TBillDialog::Close, TBillDialog::StopLimit, "P100002" },
        { "nothing selected", "", true, TBillDialog::Close, TBillDialog::StopLimit, "100001" },
        { "nothing selected, no position", "", false, TBillDialog::None, TBillDialog::None, "" },
        { "selected position closed meanwhile", "100009", true, TBillDialog::None, TBillDialog::None, "" },
        { "selected pending order", "200001", true, TBillDialog::None, TBillDialog::Pending, "200001" },
    };
    // The pending list is filled once, outside the loop, so every case sees 200001 as pending.
    AddBill(Pending, "200001");
    for (const TCase& C : Cases) {
        // Open is cleared and refilled in each case, so a case never sees the positions of the one
        // before.
        Open.Clear();
        if (C.WithPositions)
            for (const char* Id : { "100001", "100002", "P100002" })
                AddBill(Open, Id);
        const TBillTarget Close = CloseTarget(C.Selected, Open);
        EXPECT_EQ(Close.Dialog, C.Close) << C.Name;
        // When the dialog is None, the ticket must be empty, not left over from an earlier lookup.
        EXPECT_EQ(Close.BillId, C.Close == TBillDialog::None ? "" : C.Ticket) << C.Name;
        const TBillTarget Modify = ModifyTarget(C.Selected, Open, Pending);
        EXPECT_EQ(Modify.Dialog, C.Modify) << C.Name;
        EXPECT_EQ(Modify.BillId, C.Modify == TBillDialog::None ? "" : C.Ticket) << C.Name;
    }
}

// ReferencePrices is expected to read the two reserved fields of the product as numbers. The
// symbol is matched without regard to case, and a field that does not parse, such as "n/a", gives
// 0. A symbol with no product gives 0 for both prices.
TEST(ExplorerRules, ATickTakesItsProductsReferencePricesAndAnUnknownSymbolZero)
{
    TProducts Products;
    TProductItem* P = Products.Add();
    P->Symbol = "EURUSD";
    P->reserved_3 = "1.0810";
    P->reserved_4 = "1.0800";
    TProductItem* Odd = Products.Add();
    Odd->Symbol = "USDX";
    Odd->reserved_3 = "n/a";
    Odd->reserved_4 = "104.5";
    struct TCase
    {
        const char* Symbol;
        double Ref3, Ref4;
    };
    for (const TCase& C : { TCase { "EURUSD", 1.081, 1.08 }, TCase { "eurusd", 1.081, 1.08 },
                            TCase { "USDX", 0, 104.5 }, TCase { "GBPUSD", 0, 0 } }) {
        // The outputs start at -1, so the test sees that both are written even when the result is
        // 0.
        double R3 = -1, R4 = -1;
        ReferencePrices(Products, ModelTest::Tick(C.Symbol, 1, 1), R3, R4);
        EXPECT_DOUBLE_EQ(R3, C.Ref3) << C.Symbol;
        EXPECT_DOUBLE_EQ(R4, C.Ref4) << C.Symbol;
    }
    // HasReferenceProducts turns true only once USDX gets a Seq of 1000.
    EXPECT_TRUE(HasReferenceProducts(Products) == false) << "USDX has Seq 0 here";
    Odd->Seq = 1000;
    EXPECT_TRUE(HasReferenceProducts(Products));
}

// ChartAllowed refuses USDX and USDCNY and allows an ordinary pair.
TEST(ExplorerRules, TheIndexProductsOpenNoChart)
{
    EXPECT_TRUE(ChartAllowed("EURUSD"));
    EXPECT_FALSE(ChartAllowed("USDX"));
    EXPECT_FALSE(ChartAllowed("USDCNY"));
}

// A command that cannot open an order on the selected product, or a chart of it, says why, naming the product (its
// display name, else the symbol); the language list may give the texts, filled by placeholder only.
TEST(ExplorerRules, ACommandSaysWhyItCannotActOnTheSelectedProduct)
{
    TProducts Products;
    const struct
    {
        const char* Symbol;
        const char* Name;
        int32_t State;
    } Listed[] = { { "EURUSD", "欧元美元", 1 },
                   { "USDJPY", "美元日元", 2 },
                   { "GBPUSD", "英镑美元", 0 },
                   { "AUDUSD", "澳元美元", 3 },
                   { "USDCNY", "美元人民币", 1 } };
    // Display names are stored through FromUtf8, so the expected texts below compare against the
    // UTF-8 literals.
    for (const auto& L : Listed) {
        TProductItem* P = Products.Add();
        P->Symbol = L.Symbol;
        P->sName = FromUtf8(L.Name);
        P->State = L.State;
    }
    // The resources are used as constructed, so the cases below show the texts given before any
    // language entry is added.
    TSYSResources Res;
    struct TCase
    {
        const char* Symbol;
        TProductBar Bar;
        const char* Says;
        const char* Chart; // what the chart command says
    };
    // State 1 allows new orders, state 2 only closing, and states 0 and 3 no trading. An unlisted
    // symbol such as NZDUSD is not tradable and is named by its symbol, because it has no display
    // name. USDCNY may trade but has no chart. An empty symbol gives NoProduct and the same prompt
    // for both commands.
    const TCase Cases[] = {
        { "EURUSD", TProductBar::None, "", "" },
        { "eurusd", TProductBar::None, "", "" },
        { "USDJPY", TProductBar::CloseOnly, "美元日元: 只能平仓,不能新开订单.", "" },
        { "GBPUSD", TProductBar::NotTradable, "英镑美元: 不可交易.", "" },
        { "AUDUSD", TProductBar::NotTradable, "澳元美元: 不可交易.", "" },
        { "NZDUSD", TProductBar::NotTradable, "NZDUSD: 不可交易.", "NZDUSD: 没有图表." },
        { "USDCNY", TProductBar::None, "", "美元人民币: 没有图表." },
        { "", TProductBar::NoProduct, "请先在报价列表中选择交易品种.", "请先在报价列表中选择交易品种." },
    };
    for (const TCase& C : Cases) {
        // The bar found here is passed on to ProductBarText, so the text always follows the bar
        // that NewOrderBar chose.
        const TProductBar Bar = NewOrderBar(Products, C.Symbol);
        EXPECT_EQ(Bar, C.Bar) << C.Symbol;
        EXPECT_EQ(ToQString(ProductBarText(Products, Res, C.Symbol, Bar)).toStdString(), C.Says) << C.Symbol;
        EXPECT_EQ(ToQString(ChartBarText(Products, Res, C.Symbol)).toStdString(), C.Chart) << C.Symbol;
    }
    // The added text has %s, %% and %d. Per the expectation below, %s takes the display name, %%
    // comes out as one %, and %d, which has no argument, comes out empty.
    Res.AddRes("", "SymbolCloseOnly", "%s: close only (100%%), %d", true);
    EXPECT_EQ(ProductBarText(Products, Res, "USDJPY", TProductBar::CloseOnly),
              FromUtf8("美元日元: close only (100%), "));
}

// Sets the account id "live01", its kind and its funding flag, which are the only fields the
// pay-page rules read in this test.
void MakeAccount(TCustomerItem& C, int32_t Kind, int32_t CanFund)
{
    C.CustId = "live01";
    C.itype = Kind;
    C.bCanFund = CanFund;
}

// Per the table: Host5 2 with 4B 1 gives AsItStands and the address untouched, %s included. Host5
// 9 with 4B 0, or Host5 0, gives Dialog. Host5 1, or 4B 1 with Host5 7, gives Browser, with the
// first %s replaced by the id upper-cased (LIVE01) and any second %s left as is. Host5 7 with 4B
// 7, or an empty address, gives None and an empty address.
TEST(ExplorerRules, TheCustodyPageOpensByItsSettingsOnlyForALiveAccountThatMayFund)
{
    TCustomerItem Live;
    MakeAccount(Live, 1, 1);
    struct TCase
    {
        const char* Name;
        const char *Host5, *Host4B, *Host5B;
        TPayPage Page;
        const char* Address;
    };
    const TCase Cases[] = {
        { "as it stands", "2", "1", "https://bank.example/c?id=%s", TPayPage::AsItStands,
          "https://bank.example/c?id=%s" },
        { "dialog by 4B", "9", "0", "https://bank.example/c", TPayPage::Dialog, "https://bank.example/c" },
        { "dialog by 5", "0", "1", "https://bank.example/c", TPayPage::Dialog, "https://bank.example/c" },
        { "browser with the id", "1", "7", "bank.example/c?id=%s", TPayPage::Browser, "bank.example/c?id=LIVE01" },
        { "browser by 4B", "7", "1", "https://bank.example/%s/%s", TPayPage::Browser,
          "https://bank.example/LIVE01/%s" },
        { "no rule", "7", "7", "https://bank.example/c", TPayPage::None, "" },
        { "no address", "2", "0", "", TPayPage::None, "" },
    };
    for (const TCase& C : Cases) {
        TSoftDistribution D;
        D.TradeHost5 = C.Host5;
        D.TradeHost4B = C.Host4B;
        D.TradeHost5B = C.Host5B;
        // Starting at "stale" shows that CustodyPage writes the address in every case, clearing it
        // when the result is None.
        std::string Address = "stale";
        EXPECT_EQ(CustodyPage(D, Live, Address), C.Page) << C.Name;
        EXPECT_EQ(Address, C.Address) << C.Name;
    }
    TSoftDistribution D;
    D.TradeHost5 = "2";
    D.TradeHost5B = "https://bank.example/c";
    // A practice account (kind 0) and a live account without funding both fail MayUsePayPages and
    // get None, even under settings that give Live AsItStands.
    TCustomerItem Practice, NoFunds;
    MakeAccount(Practice, 0, 1);
    MakeAccount(NoFunds, 1, 0);
    std::string Address;
    for (const TCustomerItem* C : { &Practice, &NoFunds }) {
        EXPECT_FALSE(MayUsePayPages(*C));
        EXPECT_EQ(CustodyPage(D, *C, Address), TPayPage::None);
    }
    EXPECT_TRUE(MayUsePayPages(Live));
}

// CoolBarBreaks fills rows from the left with no gap between bands, and a band starts a new row
// when the row's width plus its own would pass Available. 250 + 800 + 560 = 1610 fits in 1610 but
// not in 1609. With 900 wide, 250 + 800 = 1050 breaks before the second band. In 1000, 900 + 300
// breaks but 300 + 300 = 600 shares a row. The first band never breaks, a band wider than the row
// sits alone on its own row, and no bands give no breaks.
TEST(ExplorerRules, CoolBarBandsTakeAsManyRowsAsTheyNeed)
{
    const struct
    {
        const char* Name;
        std::vector<int> Widths;
        int Available;
        std::vector<bool> Breaks;
    } Cases[] = {
        { "all on one row", { 250, 800, 560 }, 1920, { false, false, false } },
        { "exactly full", { 250, 800, 560 }, 1610, { false, false, false } },
        { "one pixel short", { 250, 800, 560 }, 1609, { false, false, true } },
        { "a row each", { 250, 800, 560 }, 900, { false, true, true } },
        { "a band wider than the width", { 250, 2000, 100 }, 1280, { false, true, true } },
        { "the last two share a row", { 900, 300, 300 }, 1000, { false, true, false } },
        { "no bands", {}, 1280, {} },
    };
    for (const auto& C : Cases)
        EXPECT_EQ(CoolBarBreaks(C.Widths, C.Available), C.Breaks) << C.Name;
}

} // namespace
