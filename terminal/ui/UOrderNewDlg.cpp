/*
 * Builds and drives the new-order dialog: a shared header above two entry pages, market and
 * pending, stacked in PageControl1, each laid out with the side and lot row helpers below and the
 * shared level rows. User actions reach the handlers only through the connections made in
 * BuildComponents, so code that changes a control calls the matching handler itself, as Execute
 * and SelectProduct do. A product change or a tick passes through ShowPrices and HintsAndBounds,
 * which keep the price labels, the hints, the level ranges and the proposed entry price current.
 * btnOKClick fills FBill from the page shown, checks the lot and the prices, keeps FSent and posts
 * the order. DoTradeResult and DoPostSettled later build their texts from FSent, not from the
 * controls.
 */
#include "UOrderNewDlg.h"

#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UCompanys.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UDecimalSpinEdit.h"
#include "UNamedControl.h"
#include "UOrderDlgParts.h"
#include "UProducts.h"
#include "USYSParams.h"
#include "UTextCodec.h"
#include "UTradeCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace OrderRules;

namespace {

// Object names of the five widgets AddSideRow makes, in the order it places them in columns 0 to
// 4.
struct TSideRowNames
{
    const char* Label;
    const char* Sell;
    const char* Bid;
    const char* Buy;
    const char* Ask;
};

// Row 0 of an entry page: the side radios (sell checked) each beside its live price.
void AddSideRow(QGridLayout* Grid, const TSideRowNames& Names, QRadioButton*& Sell, QLabel*& Bid, QRadioButton*& Buy,
                QLabel*& Ask)
{
    // The grid must already be set on its page: the widget it manages becomes the parent of every
    // widget made here.
    QWidget* Page = Grid->parentWidget();
    Grid->addWidget(MakeNamed<QLabel>(Page, Names.Label, "交易类型:"), 0, 0);
    Sell = MakeNamed<QRadioButton>(Page, Names.Sell, "卖出");
    Buy = MakeNamed<QRadioButton>(Page, Names.Buy, "买入");
    // With sell checked from the start, Execute for a sell finds the side already set and runs no
    // side handler.
    Sell->setChecked(true);
    // As wide as their text, beside their prices, however wide the price edits below make the column.
    for (QRadioButton* R : { Sell, Buy })
        R->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Each side's price sits beside it: ShowPrices writes the bid into the sell labels and the ask
    // into the buy labels.
    Bid = MakePriceLabel(Page, Names.Bid, SellPriceColor());
    Ask = MakePriceLabel(Page, Names.Ask, BuyPriceColor());
    Grid->addWidget(Sell, 0, 1);
    Grid->addWidget(Bid, 0, 2);
    Grid->addWidget(Buy, 0, 3);
    Grid->addWidget(Ask, 0, 4);
}

// LabelText is the only caption a caller gives; the amount label's caption is fixed.
struct TLotRowNames
{
    const char* Label;
    const char* LabelText;
    const char* Qty;
    const char* AmountLabel;
    const char* Amount;
    const char* Reason;
};

// The editable lot combo and the read-only amount it gives; the reason of a refused lot below them (Row + 1).
void AddLotRow(QGridLayout* Grid, int Row, const TLotRowNames& Names, QComboBox*& Qty, QLineEdit*& Amount,
               QLabel*& Reason)
{
    QWidget* Page = Grid->parentWidget();
    Grid->addWidget(MakeNamed<QLabel>(Page, Names.Label, Names.LabelText), Row, 0);
    Qty = MakeNamed<QComboBox>(Page, Names.Qty);
    Qty->setEditable(true);
    Grid->addWidget(Qty, Row, 1);
    Grid->addWidget(MakeNamed<QLabel>(Page, Names.AmountLabel, "交易量："), Row, 2);
    Amount = MakeReadOnlyEdit(Page, Names.Amount);
    // The amount spans columns 3 and 4 so the row lines up with the five columns of the side row.
    Grid->addWidget(Amount, Row, 3, 1, 2);
    Reason = MakeReasonLabel(Page, Names.Reason, LotReasonLines);
    // Callers leave Row + 1 free for this label: the market lot at row 1 uses row 2, and the
    // pending lot at row 2 uses row 3, below which the entry price starts at row 4.
    Grid->addWidget(Reason, Row + 1, 1, 1, 4);
}

} // namespace

TfrmOrderNewDlg::TfrmOrderNewDlg(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
    , FBill(std::make_unique<TCustBillItem>())
{
    setObjectName(QStringLiteral("frmOrderNewDlg"));
    setWindowTitle(QString::fromUtf8("订单"));
    resize(455, 394);
    // The widgets must exist before FormCreate and PrepareOrderDialog, which are handed cmbPro,
    // Label20 and the level edits.
    BuildComponents();
    FormCreate();

    // Fills cmbPro and FSymbols together; cmbProChange reads FSymbols at the combo's current
    // index, so the two lists must stay in the same order.
    PrepareOrderDialog(DM, cmbPro, FSymbols, TProductChoice::Tradable, Label20,
                       { edtStop, edtStop2, edtLimit, edtLimit2 });
    StartTicks();
    const TCustomerItem* Customer = DM ? DM->Customer.get() : nullptr;
    const double Factor = LotFactor(DM);
    // The default lot is the customer's DefaultQty scaled by the lot factor, for example 2 × 0.1
    // gives 0.2; with no customer it is 0.
    FillLotCombos(DM, Factor, 0, cmbQty, cmbQty2, Customer ? Customer->DefaultQty * Factor : 0);
    // Only these customer fields are set here; without a customer FBill keeps its defaults, and
    // btnOKClick then submits nothing.
    if (Customer) {
        FBill->Leverage = Customer->Leverage;
        FBill->CustId = Customer->CustId;
    }
}

TfrmOrderNewDlg::~TfrmOrderNewDlg() = default;

void TfrmOrderNewDlg::BuildComponents()
{
    auto* Root = new QVBoxLayout(this);
    Root->addWidget(MakeAccountStrip(this, Label20));

    // Item 0 of cmbType is the market order and item 1 the pending one, the indices Execute and
    // InitDialog use.
    const TOrderHeader Header
        = MakeOrderHeader(this, Root, { QString::fromUtf8("市价订单"), QString::fromUtf8("委托交易") });
    cmbPro = Header.cmbPro;
    cmbType = Header.cmbType;
    lblTradeType = Header.lblTradeType;
    PageControl1 = Header.PageControl1;

    // Market entry.
    auto* tbsMO = MakeNamed<QWidget>(PageControl1, "tbsMO");
    auto* G = MakePageGrid(tbsMO);
    AddSideRow(G, { "Label4", "rbSell0", "lblSell0", "rbBuy0", "lblBuy0" }, rbSell0, lblSell0, rbBuy0, lblBuy0);
    AddLotRow(G, 1, { "Label5", "数量：", "cmbQty", "Label8", "edtAmount", "lblQtyReason" }, cmbQty, edtAmount,
              lblQtyReason);
    // Each level row takes two grid rows like the lot row, which is why the levels start at rows 3
    // and 5 and the buttons sit at row 7.
    AddLevelRow(G, 3, { "chbStop", "止损", "edtStop", "Label9", "edtStopHint", "lblStopReason" }, 2, chbStop, edtStop,
                edtStopHint, lblStopReason);
    AddLevelRow(G, 5, { "chbLimit", "止盈", "edtLimit", "Label10", "edtLimitHint", "lblLimitReason" }, 2, chbLimit,
                edtLimit, edtLimitHint, lblLimitReason);
    btnOK = MakeNamed<QPushButton>(tbsMO, "btnOK", "提交");
    RzButton2 = MakeNamed<QPushButton>(tbsMO, "RzButton2", "取消");
    AddButtonRow(G, 7, { btnOK, RzButton2 });
    PageControl1->addWidget(tbsMO);

    // Pending entry.
    auto* tbsPend = MakeNamed<QWidget>(PageControl1, "tbsPend");
    auto* P = MakePageGrid(tbsPend);
    AddSideRow(P, { "Label24", "rbSell", "lblSell", "rbBuy", "lblBuy" }, rbSell, lblSell, rbBuy, lblBuy);
    auto* Label11 = MakeNamed<QLabel>(tbsPend, "Label11", "类别:");
    Label11->setProperty("Tag", 99);
    P->addWidget(Label11, 1, 0);
    cmbPendType = MakeNamed<QComboBox>(tbsPend, "cmbPendType");
    // Index 0 is the limit entry and index 1 the stop entry, the index rbSellClick sets and
    // PendingEntryPrice and PendingEntryRange receive.
    cmbPendType->addItems({ QString::fromUtf8("止盈"), QString::fromUtf8("止损") });
    P->addWidget(cmbPendType, 1, 1);
    AddLotRow(P, 2, { "Label12", "数量:", "cmbQty2", "Label13", "edtAmount2", "lblQty2Reason" }, cmbQty2, edtAmount2,
              lblQty2Reason);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label14", "委托价格:"), 4, 0);
    // edtStopLimit holds the pending entry price; FieldEdit maps TOrderField::EntryPrice to it.
    edtStopLimit = MakeNamed<TDecimalSpinEdit>(tbsPend, "edtStopLimit");
    edtStopLimitHint = MakeReadOnlyEdit(tbsPend, "edtStopLimitHint");
    P->addWidget(edtStopLimit, 4, 1);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label17", "参考："), 4, 2);
    P->addWidget(edtStopLimitHint, 4, 3, 1, 2);
    lblStopLimitReason = MakeReasonLabel(tbsPend, "lblStopLimitReason");
    FollowTypedPrice(edtStopLimit, lblStopLimitReason);
    P->addWidget(lblStopLimitReason, 5, 1, 1, 4);
    AddLevelRow(P, 6, { "chbStop2", "止损", "edtStop2", "Label15", "edtStopHint2", "lblStop2Reason" }, 2, chbStop2,
                edtStop2, edtStopHint2, lblStop2Reason);
    AddLevelRow(P, 8, { "chbLimit2", "止盈", "edtLimit2", "Label16", "edtLimitHint2", "lblLimit2Reason" }, 2, chbLimit2,
                edtLimit2, edtLimitHint2, lblLimit2Reason);
    RzButton1 = MakeNamed<QPushButton>(tbsPend, "RzButton1", "提交");
    RzButton3 = MakeNamed<QPushButton>(tbsPend, "RzButton3", "取消");
    AddButtonRow(P, 10, { RzButton1, RzButton3 });
    PageControl1->addWidget(tbsPend);

    // The connections at the end of this function use RzButton4, RzButton5 and RzButton6, which
    // this function does not create; they must exist by then.
    AddResultPages(PageControl1, Header.RzPanel2, this, DM());
    GuardEntryPages({ tbsMO, tbsPend });

    // User actions only: a control changed by code runs no handler unless the code calls it.
    connect(cmbPro, &QComboBox::activated, this, [this] { Guarded([this] { cmbProChange(); }); });
    connect(cmbType, &QComboBox::activated, this, [this] { Guarded([this] { cmbTypeChange(); }); });
    OnLotEdited(cmbQty, [this] { Guarded([this] { cmbQtyChange(); }); });
    OnLotEdited(cmbQty2, [this] { Guarded([this] { cmbQty2Change(); }); });
    connect(chbStop, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStopClick(chbStop); }); });
    connect(chbLimit, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStopClick(chbLimit); }); });
    connect(chbStop2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbStop2); }); });
    connect(chbLimit2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbLimit2); }); });
    // Both radios run the same handler, which reads the new side from rbSell0 itself.
    for (QRadioButton* R : { rbSell0, rbBuy0 })
        connect(R, &QRadioButton::clicked, this, [this] { Guarded([this] { rbSell0Click(); }); });
    for (QRadioButton* R : { rbSell, rbBuy })
        connect(R, &QRadioButton::clicked, this, [this] { Guarded([this] { rbSellClick(); }); });
    connect(cmbPendType, &QComboBox::activated, this, [this] { Guarded([this] { cmbPendTypeChange(); }); });
    // Only these three edits get step handlers; edtStop2 and edtLimit2 get none here.
    for (TDecimalSpinEdit* E : { edtStop, edtLimit, edtStopLimit }) {
        E->OnDownClick = [this](TDecimalSpinEdit* S) { Guarded([this, S] { edtStopDownClick(S); }); };
        E->OnUpClick = [this](TDecimalSpinEdit* S) { Guarded([this, S] { edtStopUpClick(S); }); };
    }
    for (QPushButton* B : { btnOK, RzButton1 })
        connect(B, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }); });
    // Cancelling an entry page closes the dialog as rejected, without going through Guarded.
    for (QPushButton* B : { RzButton2, RzButton3 })
        connect(B, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(RzButton4, &QPushButton::clicked, this, [this] { Guarded([this] { RzButton4Click(); }); });
    // Execute returns true when the dialog closes through this button with Accepted.
    connect(RzButton5, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(RzButton6, &QPushButton::clicked, this, [this] { Guarded([this] { RzButton6Click(); }); });
}

void TfrmOrderNewDlg::InitDialog()
{
    // Each resource key's text replaces the built-in caption, with the built-in Chinese text as
    // its fallback.
    cmbType->setItemText(0, ToQString(GetRes("MarketBill", FromUtf8("市价订单"))));
    cmbType->setItemText(1, ToQString(GetRes("PendingBill", FromUtf8("挂单"))));
    const QString Sell = ToQString(GetRes("Sell", FromUtf8("卖出")));
    const QString Buy = ToQString(GetRes("Buy", FromUtf8("买入")));
    rbSell0->setText(Sell);
    rbSell->setText(Sell);
    rbBuy0->setText(Buy);
    rbBuy->setText(Buy);
}

bool TfrmOrderNewDlg::ExecuteMarket(const std::string& Symbol, TTradeType TradeType)
{
    return Execute(Symbol, TradeType, false);
}

bool TfrmOrderNewDlg::ExecutePending(const std::string& Symbol, TTradeType TradeType)
{
    return Execute(Symbol, TradeType, true);
}

// Execute needs this order: the product first, so the side handlers below find one to compute
// ranges from, then the type, the side and the page.
bool TfrmOrderNewDlg::Execute(const std::string& Symbol, TTradeType TradeType, bool Pending)
{
    // The registration object lives until exec returns, covering the whole time the dialog is
    // shown.
    TTradeDlgRegistration Registration(DM(), this);
    SelectProduct(Symbol);
    cmbType->setCurrentIndex(Pending ? 1 : 0);
    const bool Sell = TradeType == TTradeType::ttSell;
    QRadioButton* Side = Pending ? (Sell ? rbSell : rbBuy) : (Sell ? rbSell0 : rbBuy0);
    // setChecked emits no clicked signal, so the side handler is called by hand, and only when the
    // side really changes; a side already checked keeps its levels.
    if (!Side->isChecked()) {
        Side->setChecked(true);
        if (Pending)
            rbSellClick();
        else
            rbSell0Click();
    }
    if (!Pending)
        ShowPage(pgMarket);
    // With DisablePendBill set, the type is forced back to market and the combo is locked, so the
    // trader cannot switch to a pending order.
    if (DM() && DM()->SYSParams && DM()->SYSParams->GetParamBool("DisablePendBill", false)) {
        cmbType->setCurrentIndex(0);
        cmbType->setEnabled(false);
    }
    // Set after any forced reset above, so the label shows the type the combo finally holds.
    lblTradeType->setText(cmbType->currentText());
    if (Pending)
        ShowPage(pgPending);
    return exec() == QDialog::Accepted;
}

void TfrmOrderNewDlg::SelectProduct(const std::string& Symbol)
{
    // Selecting by code emits no activated signal, so cmbProChange runs by hand when
    // SelectProductEntry reports success.
    if (SelectProductEntry(cmbPro, FSymbols, Symbol))
        cmbProChange();
}

TProductItem* TfrmOrderNewDlg::Product() const
{
    // Looked up by FSymbol at every call; null when the symbol is empty or no longer listed.
    return FindProduct(DM(), FSymbol);
}

void TfrmOrderNewDlg::cmbProChange()
{
    const int Index = cmbPro->currentIndex();
    // Guards against an empty selection (index -1) and against the combo holding more entries than
    // FSymbols.
    if (Index < 0 || Index >= static_cast<int>(FSymbols.size()))
        return;
    // FSymbol changes even when no product is found for it; Product() then returns null and every
    // later step stops.
    FSymbol = FSymbols[Index];
    if (Product())
        ProductChanged();
}

void TfrmOrderNewDlg::ProductChanged()
{
    const TProductItem* P = Product();
    if (!P || cmbPro->currentIndex() < 0)
        return;
    ShowPrices(*P);
    // The lot amounts depend on the product's unit size, so both lot rows are recomputed for the
    // new product.
    cmbQtyChange();
    cmbQty2Change();
    SetLevelEdits(*P, { edtStop, edtLimit, edtStopLimit, edtStop2, edtLimit2 });
    // Ranges and hints come last, after the level edits have been set for the new product.
    HintsAndBounds(*P);
}

void TfrmOrderNewDlg::ShowPrices(const TProductItem& P)
{
    // Formatted with the product's own digits; the market and pending pages show the same text.
    const QString Bid = QString::fromStdString(FormatAmountPlain(P.Digit, false, "", P.Bid));
    const QString Ask = QString::fromStdString(FormatAmountPlain(P.Digit, false, "", P.Ask));
    lblSell0->setText(Bid);
    lblSell->setText(Bid);
    lblBuy0->setText(Ask);
    lblBuy->setText(Ask);
}

void TfrmOrderNewDlg::HintsAndBounds(const TProductItem& P)
{
    edtStopHint->setText(LevelHint("距离当前价格 ", P.StopPips, P));
    edtLimitHint->setText(LevelHint("距离当前价格 ", P.LimitPips, P));
    edtStopHint2->setText(LevelHint("距离委托价 ", P.StopPips, P));
    edtLimitHint2->setText(LevelHint("距离委托价 ", P.LimitPips, P));
    edtStopLimitHint->setText(LevelHint("距离当前价格 ", P.HangPips, P));
    // Only the market levels get ranges here, computed for the market side shown by rbSell0;
    // edtStop2 and edtLimit2 are not ranged by this function.
    bool AtOrAbove = false;
    const bool Sell0 = rbSell0->isChecked();
    // The first pass ranges edtStop, the second edtLimit.
    for (const bool Stop : { true, false }) {
        const double Level = P.GetStopLimitLevel(Sell0, Stop, AtOrAbove);
        SetEditRange(Stop ? edtStop : edtLimit, LevelRange(ProposedLevel(Level, AtOrAbove, P), AtOrAbove));
    }
    // Runs before the entry-price proposal below, for the same reason as in ProposeEntryPrice.
    ShowEntryRange(P);
    // Only into a box the trader has not typed in: a typed 0 (or an emptied box, which holds 0) stays as typed, to
    // be refused as it is.
    if (edtStopLimit->Value() == 0 && !edtStopLimit->Typed())
        edtStopLimit->SetValue(PendingEntryPrice(rbSell->isChecked(), cmbPendType->currentIndex(), 0, P));
}

void TfrmOrderNewDlg::ShowEntryRange(const TProductItem& P)
{
    SetEditRange(edtStopLimit, PendingEntryRange(rbSell->isChecked(), cmbPendType->currentIndex(), P));
}

void TfrmOrderNewDlg::ProposeEntryPrice()
{
    const TProductItem* P = Product();
    if (!P)
        return;
    // The new type's range first: the old one would clamp the new proposal back to the old side.
    ShowEntryRange(*P);
    // A typed price stays as typed, 0 too: the submission judges it against the new type's bound.
    if (!edtStopLimit->Typed())
        edtStopLimit->SetValue(
            PendingEntryPrice(rbSell->isChecked(), cmbPendType->currentIndex(), edtStopLimit->Value(), *P));
}

void TfrmOrderNewDlg::DoTickUpdate(TTickUpdateObserver*, const TTickRec&)
{
    // Each tick refreshes the prices, hints and ranges; lot amounts and typed levels are left as
    // they are.
    const TProductItem* P = Product();
    if (!P || cmbPro->currentIndex() < 0)
        return;
    ShowPrices(*P);
    HintsAndBounds(*P);
}

void TfrmOrderNewDlg::cmbTypeChange()
{
    ShowTradeTypePage(cmbType, lblTradeType);
}

void TfrmOrderNewDlg::cmbQtyChange()
{
    // Before a product is chosen no lot has an amount yet.
    if (Product())
        ShowLot(cmbQty, edtAmount, lblQtyReason, Lot(cmbQty), LotHint());
}

void TfrmOrderNewDlg::cmbQty2Change()
{
    if (Product())
        ShowLot(cmbQty2, edtAmount2, lblQty2Reason, Lot(cmbQty2), LotHint());
}

int32_t TfrmOrderNewDlg::UnitSize() const
{
    const TProductItem* P = Product();
    // 0 when no product is selected; Lot and LotHint then work with a unit size of 0.
    return P ? OrderUnitSize(LotFactor(DM()), P->DAmount) : 0;
}

TLot TfrmOrderNewDlg::Lot(QComboBox* Qty) const
{
    // Reads the combo's text as typed, which may not be one of its items.
    return NewOrderLot(Qty->currentText().toStdString(), LotFactor(DM()), UnitSize());
}

std::string TfrmOrderNewDlg::LotHint() const
{
    // The hint names the largest lot allowed for the current unit size.
    return OrderRules::LotHint(LotFactor(DM()), MaxLotQty(UnitSize()));
}

void TfrmOrderNewDlg::chbStopClick(QCheckBox* Box)
{
    // Any box other than chbStop is taken as chbLimit.
    TDecimalSpinEdit* Edit = Box == chbStop ? edtStop : edtLimit;
    // A box checked on an empty level proposes the nearest allowed one.
    LevelBoxClicked(Box, Edit, [this, Edit] { edtStopDownClick(Edit); });
}

void TfrmOrderNewDlg::chbStop2Click(QCheckBox* Box)
{
    // Pending levels get no proposal: checking an empty box leaves its value as it is.
    LevelBoxClicked(Box, Box == chbStop2 ? edtStop2 : edtLimit2, nullptr);
}

void TfrmOrderNewDlg::rbSell0Click()
{
    // A range of 0..0 and a value of 0 clear levels meant for the old side; HintsAndBounds then
    // gives the ranges of the new side.
    for (TDecimalSpinEdit* E : { edtStop, edtLimit }) {
        E->SetRange(0, 0);
        E->SetValue(0);
    }
    if (const TProductItem* P = Product())
        HintsAndBounds(*P);
}

void TfrmOrderNewDlg::rbSellClick()
{
    // A sell proposes a limit entry, a buy a stop entry, each at its own bound (the type decides the price).
    cmbPendType->setCurrentIndex(rbSell->isChecked() ? 0 : 1);
    // Runs by hand because setCurrentIndex emits no activated signal and so does not reach
    // cmbPendTypeChange.
    ProposeEntryPrice();
}

void TfrmOrderNewDlg::cmbPendTypeChange()
{
    ProposeEntryPrice();
}

void TfrmOrderNewDlg::edtStopDownClick(TDecimalSpinEdit* Sender)
{
    // SpinStep moves one increment down, kept within the edit's bounds.
    Sender->SetValue(SpinStep(Sender->Value(), Sender->Increment(), Sender->MinValue(), Sender->MaxValue(), false));
}

void TfrmOrderNewDlg::edtStopUpClick(TDecimalSpinEdit* Sender)
{
    Sender->SetValue(SpinStep(Sender->Value(), Sender->Increment(), Sender->MinValue(), Sender->MaxValue(), true));
}

TDecimalSpinEdit* TfrmOrderNewDlg::FieldEdit(TOrderField Field) const
{
    switch (Field) {
    case TOrderField::Stop:
        return edtStop;
    case TOrderField::Limit:
        return edtLimit;
    case TOrderField::EntryPrice:
        return edtStopLimit;
    case TOrderField::Stop2:
        return edtStop2;
    case TOrderField::Limit2:
        return edtLimit2;
    case TOrderField::None:
        break;
    }
    // TOrderField::None, or any value outside the switch, gives null, so ShowRefused gets no edit
    // to mark.
    return nullptr;
}

void TfrmOrderNewDlg::btnOKClick()
{
    const TProductItem* P = Product();
    const TCustomerItem* Customer = DM() ? DM()->Customer.get() : nullptr;
    // Nothing to submit without a product (or while an order is already out).
    if (!P || !Customer || cmbPro->currentIndex() < 0 || Page() > pgPending)
        return;
    // The kind of order follows the page shown, not cmbType.
    const bool Pending = Page() == pgPending;
    QComboBox* Qty = Pending ? cmbQty2 : cmbQty;
    TNewOrderInput Input;
    Input.Pending = Pending;
    Input.Sell = Pending ? rbSell->isChecked() : rbSell0->isChecked();
    Input.LotText = Qty->currentText().toStdString();
    Input.UseStop = (Pending ? chbStop2 : chbStop)->isChecked();
    Input.Stop = (Pending ? edtStop2 : edtStop)->Value();
    Input.UseLimit = (Pending ? chbLimit2 : chbLimit)->isChecked();
    Input.Limit = (Pending ? edtLimit2 : edtLimit)->Value();
    // The entry price and type are read on both pages; FillNewOrder and ValidateNewOrder receive
    // them either way.
    Input.EntryPrice = edtStopLimit->Value();
    Input.PendType = cmbPendType->currentIndex();
    // A refused lot turns its box red and sends nothing; the amount shown is the one of the text sent.
    if (!ShowLot(Qty, Pending ? edtAmount2 : edtAmount, Pending ? lblQty2Reason : lblQtyReason,
                 FillNewOrder(*FBill, *P, *Customer, Input), LotHint()))
        return;
    // Prices are judged in two stages: first each checked level's text on the page shown, then the
    // whole order by ValidateNewOrder, which runs only when no field was refused, so at most one
    // refusal is shown.
    TRefusal Refusal = Pending
        ? UnsendablePrice({ { TOrderField::EntryPrice, nullptr, edtStopLimit },
                            { TOrderField::Stop2, chbStop2, edtStop2 },
                            { TOrderField::Limit2, chbLimit2, edtLimit2 } })
        : UnsendablePrice({ { TOrderField::Stop, chbStop, edtStop }, { TOrderField::Limit, chbLimit, edtLimit } });
    if (!Refusal.Refused())
        Refusal = ValidateNewOrder(*FBill, *P, Input.PendType);
    // Every edit and reason-label pair of both pages is passed, together with the edit of the
    // refused field; a refusal stops the submission.
    if (!ShowRefused({ { edtStop, lblStopReason },
                       { edtLimit, lblLimitReason },
                       { edtStop2, lblStop2Reason },
                       { edtLimit2, lblLimit2Reason },
                       { edtStopLimit, lblStopLimitReason } },
                     FieldEdit(Refusal.Field), Refusal))
        return;
    // Kept before posting, so the confirmation texts later depend neither on the controls nor on
    // the product list.
    FSent = { FBill->stype == "MO", SideKey(FBill->stype, FBill->itype), FBill->Amount, P->DAmount, P->sName };
    PostAndWait([this](std::string& ErrMsg) {
        // Without a trading client the post reports failure and nothing is sent.
        return DM()->ClientTrading && DM()->ClientTrading->SendNewBill(FBill.get(), ErrMsg);
    });
}

void TfrmOrderNewDlg::DoTradeResult(uint16_t, const TTradeResultRec& Result)
{
    // The confirmation combines what FSent kept at submission with the ticket and price of the
    // result.
    ShowTradeResult(Result, [this](const TTradeResultRec& R) {
        return TradeConfirmText(FSent.Market, R.TicketText(), GetRes(FSent.SideKey, ""),
                                LotsText(FSent.Amount, FSent.DAmount), FSent.ProductName, R.Price);
    });
}

void TfrmOrderNewDlg::DoPostSettled(const TPostFate& Fate)
{
    // Builds the text for an answer that arrives late, from the same kept facts and the post's
    // fate.
    TLateAnswerFacts Facts;
    Facts.Settled = true;
    Facts.Market = FSent.Market;
    Facts.Ticket = Fate.Ticket;
    Facts.SideText = GetRes(FSent.SideKey, "");
    Facts.Lots = LotsText(FSent.Amount, FSent.DAmount);
    Facts.ProductName = FSent.ProductName;
    Facts.Done = Fate.CarriedOut;
    Facts.DealPrice = Fate.Price;
    ShowSettled(Fate.CarriedOut, LateAnswerText(Facts));
}

void TfrmOrderNewDlg::RzButton4Click()
{
    // The dialog closes only when LeaveWaiting allows it.
    if (LeaveWaiting())
        TfrmBaseDlgEx::done(QDialog::Rejected);
}

void TfrmOrderNewDlg::RzButton6Click()
{
    // An order given up on may still be carried out: this dialog posts no second one.
    if (GaveUp())
        TfrmBaseDlgEx::done(QDialog::Rejected);
    else
        ShowPage(FBill->stype != "MO" ? pgPending : pgMarket);
}
