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

TfrmOrderNewDlg::TfrmOrderNewDlg(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
    , FBill(std::make_unique<TCustBillItem>())
{
    setObjectName(QStringLiteral("frmOrderNewDlg"));
    setWindowTitle(QString::fromUtf8("订单"));
    resize(455, 394);
    BuildComponents();
    FormCreate();

    PrepareOrderDialog(DM, cmbPro, FSymbols, Label20, { edtStop, edtStop2, edtLimit, edtLimit2 });
    StartTicks();
    const TCustomerItem* Customer = DM ? DM->Customer.get() : nullptr;
    const double Factor = Customer ? Customer->GetUnitLots() : 1;
    FillLotCombos(DM, Factor, 0, cmbQty, cmbQty2, Customer ? Customer->DefaultQty * Factor : 0);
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

    const TOrderHeader Header
        = MakeOrderHeader(this, Root, { QString::fromUtf8("市价订单"), QString::fromUtf8("委托交易") });
    cmbPro = Header.cmbPro;
    cmbType = Header.cmbType;
    lblTradeType = Header.lblTradeType;
    PageControl1 = Header.PageControl1;

    // Market entry.
    auto* tbsMO = MakeNamed<QWidget>(PageControl1, "tbsMO");
    auto* G = new QGridLayout(tbsMO);
    G->addWidget(MakeNamed<QLabel>(tbsMO, "Label4", "交易类型:"), 0, 0);
    rbSell0 = MakeNamed<QRadioButton>(tbsMO, "rbSell0", "卖出");
    rbBuy0 = MakeNamed<QRadioButton>(tbsMO, "rbBuy0", "买入");
    rbSell0->setChecked(true);
    lblSell0 = MakePriceLabel(tbsMO, "lblSell0", SellPriceColor());
    lblBuy0 = MakePriceLabel(tbsMO, "lblBuy0", BuyPriceColor());
    G->addWidget(rbSell0, 0, 1);
    G->addWidget(lblSell0, 0, 2);
    G->addWidget(rbBuy0, 0, 3);
    G->addWidget(lblBuy0, 0, 4);
    G->addWidget(MakeNamed<QLabel>(tbsMO, "Label5", "数量："), 1, 0);
    cmbQty = MakeNamed<QComboBox>(tbsMO, "cmbQty");
    cmbQty->setEditable(true);
    G->addWidget(cmbQty, 1, 1);
    G->addWidget(MakeNamed<QLabel>(tbsMO, "Label8", "交易量："), 1, 2);
    edtAmount = MakeReadOnlyEdit(tbsMO, "edtAmount");
    G->addWidget(edtAmount, 1, 3, 1, 2);
    chbStop = MakeNamed<QCheckBox>(tbsMO, "chbStop", "止损");
    edtStop = MakeNamed<TDecimalSpinEdit>(tbsMO, "edtStop");
    edtStopHint = MakeReadOnlyEdit(tbsMO, "edtStopHint");
    G->addWidget(chbStop, 2, 0);
    G->addWidget(edtStop, 2, 1);
    G->addWidget(MakeNamed<QLabel>(tbsMO, "Label9", "参考："), 2, 2);
    G->addWidget(edtStopHint, 2, 3, 1, 2);
    chbLimit = MakeNamed<QCheckBox>(tbsMO, "chbLimit", "止盈");
    edtLimit = MakeNamed<TDecimalSpinEdit>(tbsMO, "edtLimit");
    edtLimitHint = MakeReadOnlyEdit(tbsMO, "edtLimitHint");
    G->addWidget(chbLimit, 3, 0);
    G->addWidget(edtLimit, 3, 1);
    G->addWidget(MakeNamed<QLabel>(tbsMO, "Label10", "参考："), 3, 2);
    G->addWidget(edtLimitHint, 3, 3, 1, 2);
    btnOK = MakeNamed<QPushButton>(tbsMO, "btnOK", "提交");
    RzButton2 = MakeNamed<QPushButton>(tbsMO, "RzButton2", "取消");
    G->addWidget(btnOK, 4, 3);
    G->addWidget(RzButton2, 4, 4);
    PageControl1->addWidget(tbsMO);

    // Pending entry.
    auto* tbsPend = MakeNamed<QWidget>(PageControl1, "tbsPend");
    auto* P = new QGridLayout(tbsPend);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label24", "交易类型:"), 0, 0);
    rbSell = MakeNamed<QRadioButton>(tbsPend, "rbSell", "卖出");
    rbBuy = MakeNamed<QRadioButton>(tbsPend, "rbBuy", "买入");
    rbSell->setChecked(true);
    lblSell = MakePriceLabel(tbsPend, "lblSell", SellPriceColor());
    lblBuy = MakePriceLabel(tbsPend, "lblBuy", BuyPriceColor());
    P->addWidget(rbSell, 0, 1);
    P->addWidget(lblSell, 0, 2);
    P->addWidget(rbBuy, 0, 3);
    P->addWidget(lblBuy, 0, 4);
    auto* Label11 = MakeNamed<QLabel>(tbsPend, "Label11", "类别:");
    Label11->setProperty("Tag", 99);
    P->addWidget(Label11, 1, 0);
    cmbPendType = MakeNamed<QComboBox>(tbsPend, "cmbPendType");
    cmbPendType->addItems({ QString::fromUtf8("止盈"), QString::fromUtf8("止损") });
    P->addWidget(cmbPendType, 1, 1);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label12", "数量:"), 2, 0);
    cmbQty2 = MakeNamed<QComboBox>(tbsPend, "cmbQty2");
    cmbQty2->setEditable(true);
    P->addWidget(cmbQty2, 2, 1);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label13", "交易量："), 2, 2);
    edtAmount2 = MakeReadOnlyEdit(tbsPend, "edtAmount2");
    P->addWidget(edtAmount2, 2, 3, 1, 2);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label14", "委托价格:"), 3, 0);
    edtStopLimit = MakeNamed<TDecimalSpinEdit>(tbsPend, "edtStopLimit");
    edtStopLimitHint = MakeReadOnlyEdit(tbsPend, "edtStopLimitHint");
    P->addWidget(edtStopLimit, 3, 1);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label17", "参考："), 3, 2);
    P->addWidget(edtStopLimitHint, 3, 3, 1, 2);
    chbStop2 = MakeNamed<QCheckBox>(tbsPend, "chbStop2", "止损");
    edtStop2 = MakeNamed<TDecimalSpinEdit>(tbsPend, "edtStop2");
    edtStopHint2 = MakeReadOnlyEdit(tbsPend, "edtStopHint2");
    P->addWidget(chbStop2, 4, 0);
    P->addWidget(edtStop2, 4, 1);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label15", "参考："), 4, 2);
    P->addWidget(edtStopHint2, 4, 3, 1, 2);
    chbLimit2 = MakeNamed<QCheckBox>(tbsPend, "chbLimit2", "止盈");
    edtLimit2 = MakeNamed<TDecimalSpinEdit>(tbsPend, "edtLimit2");
    edtLimitHint2 = MakeReadOnlyEdit(tbsPend, "edtLimitHint2");
    P->addWidget(chbLimit2, 5, 0);
    P->addWidget(edtLimit2, 5, 1);
    P->addWidget(MakeNamed<QLabel>(tbsPend, "Label16", "参考："), 5, 2);
    P->addWidget(edtLimitHint2, 5, 3, 1, 2);
    RzButton1 = MakeNamed<QPushButton>(tbsPend, "RzButton1", "提交");
    RzButton3 = MakeNamed<QPushButton>(tbsPend, "RzButton3", "取消");
    P->addWidget(RzButton1, 6, 3);
    P->addWidget(RzButton3, 6, 4);
    PageControl1->addWidget(tbsPend);

    FPages = TOrderPages(PageControl1);
    RzButton4 = FPages.RzButton4;
    Label26 = FPages.Label26;
    RzButton5 = FPages.RzButton5;
    Label27 = FPages.Label27;
    RzButton6 = FPages.RzButton6;

    // User actions only: a control changed by code runs no handler unless the code calls it.
    connect(cmbPro, &QComboBox::activated, this, [this] { Guarded([this] { cmbProChange(); }); });
    connect(cmbType, &QComboBox::activated, this, [this] { Guarded([this] { cmbTypeChange(); }); });
    OnLotEdited(cmbQty, [this] { Guarded([this] { cmbQtyChange(); }); });
    OnLotEdited(cmbQty2, [this] { Guarded([this] { cmbQty2Change(); }); });
    connect(chbStop, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStopClick(chbStop); }); });
    connect(chbLimit, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStopClick(chbLimit); }); });
    connect(chbStop2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbStop2); }); });
    connect(chbLimit2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbLimit2); }); });
    for (QRadioButton* R : { rbSell0, rbBuy0 })
        connect(R, &QRadioButton::clicked, this, [this] { Guarded([this] { rbSell0Click(); }); });
    for (QRadioButton* R : { rbSell, rbBuy })
        connect(R, &QRadioButton::clicked, this, [this] { Guarded([this] { rbSellClick(); }); });
    connect(cmbPendType, &QComboBox::activated, this, [this] { Guarded([this] { cmbPendTypeChange(); }); });
    for (TDecimalSpinEdit* E : { edtStop, edtLimit, edtStopLimit }) {
        E->OnDownClick = [this](TDecimalSpinEdit* S) { Guarded([this, S] { edtStopDownClick(S); }); };
        E->OnUpClick = [this](TDecimalSpinEdit* S) { Guarded([this, S] { edtStopUpClick(S); }); };
    }
    for (QPushButton* B : { btnOK, RzButton1 })
        connect(B, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }); });
    for (QPushButton* B : { RzButton2, RzButton3 })
        connect(B, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(RzButton4, &QPushButton::clicked, this, [this] { Guarded([this] { RzButton4Click(); }); });
    connect(RzButton5, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(RzButton6, &QPushButton::clicked, this, [this] { Guarded([this] { RzButton6Click(); }); });
}

void TfrmOrderNewDlg::InitDialog()
{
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

bool TfrmOrderNewDlg::Execute(const std::string& Symbol, TTradeType TradeType, bool Pending)
{
    TTradeDlgRegistration Registration(DM(), this);
    SelectProduct(Symbol);
    cmbType->setCurrentIndex(Pending ? 1 : 0);
    const bool Sell = TradeType == TTradeType::ttSell;
    QRadioButton* Side = Pending ? (Sell ? rbSell : rbBuy) : (Sell ? rbSell0 : rbBuy0);
    if (!Side->isChecked()) {
        Side->setChecked(true);
        if (Pending)
            rbSellClick();
        else
            rbSell0Click();
    }
    if (!Pending)
        FPages.Show(pgMarket);
    if (DM() && DM()->SYSParams && DM()->SYSParams->GetParamBool("DisablePendBill", false)) {
        cmbType->setCurrentIndex(0);
        cmbType->setEnabled(false);
    }
    lblTradeType->setText(cmbType->currentText());
    if (Pending)
        FPages.Show(pgPending);
    return exec() == QDialog::Accepted;
}

void TfrmOrderNewDlg::SelectProduct(const std::string& Symbol)
{
    const int Index = IndexOfText(FSymbols, Symbol);
    if (Index < 0 || Index >= cmbPro->count())
        return;
    cmbPro->setCurrentIndex(Index);
    cmbProChange();
}

TProductItem* TfrmOrderNewDlg::Product() const
{
    return FindProduct(DM(), FSymbol);
}

void TfrmOrderNewDlg::cmbProChange()
{
    const int Index = cmbPro->currentIndex();
    if (Index < 0 || Index >= static_cast<int>(FSymbols.size()))
        return;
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
    cmbQtyChange();
    cmbQty2Change();
    SetLevelEdits(*P, { edtStop, edtLimit, edtStopLimit, edtStop2, edtLimit2 });
    HintsAndBounds(*P);
}

void TfrmOrderNewDlg::ShowPrices(const TProductItem& P)
{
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
    bool AtOrAbove = false;
    const bool Sell0 = rbSell0->isChecked();
    double Level = P.GetStopLimitLevel(Sell0, true, AtOrAbove);
    SetEditRange(edtStop, LevelRange(Level, AtOrAbove));
    Level = P.GetStopLimitLevel(Sell0, false, AtOrAbove);
    SetEditRange(edtLimit, LevelRange(Level, AtOrAbove));
    Level = P.GetHangPrice(rbSell->isChecked(), cmbPendType->currentIndex() == 1, AtOrAbove);
    SetEditRange(edtStopLimit, LevelRange(Level, AtOrAbove));
    if (edtStopLimit->Value() == 0)
        edtStopLimit->SetValue(Level);
}

void TfrmOrderNewDlg::DoTickUpdate(TTickUpdateObserver*, const TTickRec&)
{
    const TProductItem* P = Product();
    if (!P || cmbPro->currentIndex() < 0)
        return;
    ShowPrices(*P);
    HintsAndBounds(*P);
}

void TfrmOrderNewDlg::cmbTypeChange()
{
    ShowTradeTypePage(cmbType, lblTradeType, FPages);
}

void TfrmOrderNewDlg::cmbQtyChange()
{
    const TProductItem* P = Product();
    ShowLotAmount(cmbQty, edtAmount, P);
}

void TfrmOrderNewDlg::cmbQty2Change()
{
    const TProductItem* P = Product();
    ShowLotAmount(cmbQty2, edtAmount2, P);
}

void TfrmOrderNewDlg::chbStopClick(QCheckBox* Box)
{
    TDecimalSpinEdit* Edit = Box == chbStop ? edtStop : edtLimit;
    // A box checked on an empty level proposes the nearest allowed one.
    LevelBoxClicked(Box, Edit, [this, Edit] { edtStopDownClick(Edit); });
}

void TfrmOrderNewDlg::chbStop2Click(QCheckBox* Box)
{
    LevelBoxClicked(Box, Box == chbStop2 ? edtStop2 : edtLimit2, nullptr);
}

void TfrmOrderNewDlg::rbSell0Click()
{
    for (TDecimalSpinEdit* E : { edtStop, edtLimit }) {
        E->SetRange(0, 0);
        E->SetValue(0);
    }
    if (const TProductItem* P = Product())
        HintsAndBounds(*P);
}

void TfrmOrderNewDlg::rbSellClick()
{
    const TProductItem* P = Product();
    // A sell proposes a limit entry, a buy a stop entry, each at its own bound (the type decides the price).
    const bool Sell = rbSell->isChecked();
    cmbPendType->setCurrentIndex(Sell ? 0 : 1);
    if (P)
        edtStopLimit->SetValue(PendingEntryPrice(Sell, cmbPendType->currentIndex(), edtStopLimit->Value(), *P));
}

void TfrmOrderNewDlg::cmbPendTypeChange()
{
    if (const TProductItem* P = Product())
        edtStopLimit->SetValue(
            PendingEntryPrice(rbSell->isChecked(), cmbPendType->currentIndex(), edtStopLimit->Value(), *P));
}

void TfrmOrderNewDlg::edtStopDownClick(TDecimalSpinEdit* Sender)
{
    Sender->SetValue(SpinStep(Sender->Value(), Sender->Increment(), Sender->MinValue(), Sender->MaxValue(), false));
}

void TfrmOrderNewDlg::edtStopUpClick(TDecimalSpinEdit* Sender)
{
    Sender->SetValue(SpinStep(Sender->Value(), Sender->Increment(), Sender->MinValue(), Sender->MaxValue(), true));
}

void TfrmOrderNewDlg::ResetFonts()
{
    for (TDecimalSpinEdit* E : { edtStop, edtLimit, edtStop2, edtLimit2, edtStopLimit })
        E->SetFontColor(WindowTextColor());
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
    return nullptr;
}

void TfrmOrderNewDlg::btnOKClick()
{
    const TProductItem* P = Product();
    const TCustomerItem* Customer = DM() ? DM()->Customer.get() : nullptr;
    // Nothing to submit without a product (or while an order is already out).
    if (!P || !Customer || cmbPro->currentIndex() < 0 || FPages.Page() > pgPending)
        return;
    const bool Pending = FPages.Page() == pgPending;
    TNewOrderInput Input;
    Input.Pending = Pending;
    Input.Sell = Pending ? rbSell->isChecked() : rbSell0->isChecked();
    Input.LotText = (Pending ? cmbQty2 : cmbQty)->currentText().toStdString();
    Input.UseStop = (Pending ? chbStop2 : chbStop)->isChecked();
    Input.Stop = (Pending ? edtStop2 : edtStop)->Value();
    Input.UseLimit = (Pending ? chbLimit2 : chbLimit)->isChecked();
    Input.Limit = (Pending ? edtLimit2 : edtLimit)->Value();
    Input.EntryPrice = edtStopLimit->Value();
    if (!FillNewOrder(*FBill, *P, *Customer, Input))
        throw EConvertError("'" + Input.LotText + "' is not a valid floating point value");
    ResetFonts();
    if (TDecimalSpinEdit* Refused = FieldEdit(ValidateNewOrder(*FBill, *P))) {
        Refused->SetFontColor(RefusedColor());
        return;
    }
    FSent = { FBill->stype == "MO", SideKey(FBill->stype, FBill->itype), FBill->Amount, P->DAmount, P->sName };
    std::string ErrMsg;
    const bool Posted = DM()->ClientTrading && DM()->ClientTrading->SendNewBill(FBill.get(), ErrMsg);
    FPages.ShowPosted(Posted, ErrMsg);
}

void TfrmOrderNewDlg::DoTradeResult(const TTradeResultRec& Result)
{
    FPages.ShowTradeResult(Result, *this, "order", [this](const TTradeResultRec& R) {
        return TradeConfirmText(FSent.Market, R.TicketText(), GetRes(FSent.SideKey, ""),
                                LotsText(FSent.Amount, FSent.DAmount), FSent.ProductName, R.Price);
    });
}

void TfrmOrderNewDlg::RzButton4Click()
{
    if (ConfirmLeaveWaiting(this))
        TfrmBaseDlgEx::done(QDialog::Rejected);
}

void TfrmOrderNewDlg::RzButton6Click()
{
    FPages.Show(FBill->stype != "MO" ? pgPending : pgMarket);
}
