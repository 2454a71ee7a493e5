/*
 * Builds and drives the dialog for one open position: a close page that sends a market close of
 * some or all of its lots, a modify page that sends new stop-loss and take-profit levels, and the
 * result pages that AddResultPages appends after them. ExecuteClose and ExecuteModify look the
 * position up by FBillId, load it into both pages and run the dialog modally, and ticks then
 * refresh its prices, floating profit and level ranges. Every handler looks the position up again
 * through Position() and calls PositionGone() when it has left the open list, so no pointer to it
 * is kept across events. A close is posted with PostAndWait and answered through DoTradeResult or
 * DoPostSettled, which build their text from FSent, while a level change runs through
 * RunWaitingRequest with FBusy passed to it.
 */
#include "UOrderSellDlg.h"

#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UDecimalSpinEdit.h"
#include "UNamedControl.h"
#include "UOrderDlgParts.h"
#include "UProducts.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace OrderRules;

namespace {

// Only the Text role of a copy of the edit's palette changes, so its other colours stay as they
// were.
void SetTextColor(QLineEdit* Edit, const QColor& Color)
{
    QPalette P = Edit->palette();
    P.setColor(QPalette::Text, Color);
    Edit->setPalette(P);
}

} // namespace

// FCloseBill is created here, before any close is filled, because btnOKClick fills it in place and
// CloseBill() dereferences it with no check. The components are built before FormCreate and
// PrepareOrderDialog, which are handed the combo, label and level edits that BuildComponents
// creates, and ticks start only once all of them exist.
TfrmOrderSellDlg::TfrmOrderSellDlg(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
    , FCloseBill(std::make_unique<TCustBillItem>())
{
    setObjectName(QStringLiteral("frmOrderSellDlg"));
    setWindowTitle(QString::fromUtf8("订单"));
    resize(460, 384);
    BuildComponents();
    FormCreate();
    PrepareOrderDialog(DM, cmbPro, FSymbols, TProductChoice::HeldOrders, Label20, { edtStop2, edtLimit2 });
    StartTicks();
}

TfrmOrderSellDlg::~TfrmOrderSellDlg() = default;

void TfrmOrderSellDlg::BuildComponents()
{
    auto* Root = new QVBoxLayout(this);
    Root->addWidget(MakeAccountStrip(this, Label20));
    const TOrderHeader Header
        = MakeOrderHeader(this, Root, { QString::fromUtf8("现价平仓"), QString::fromUtf8("止盈止损") });
    cmbPro = Header.cmbPro;
    // The product is fixed by the position and only shown, so the combo is disabled.
    cmbPro->setEnabled(false);
    cmbType = Header.cmbType;
    lblTradeType = Header.lblTradeType;
    PageControl1 = Header.PageControl1;

    auto* tbsClose = MakeNamed<QWidget>(PageControl1, "tbsClose");
    auto* C = MakePageGrid(tbsClose);
    // Puts the label in column 0 and its field across columns 1 and 2 of Row.
    auto AddRow = [](QGridLayout* G, int Row, QWidget* Label, QWidget* Field) {
        G->addWidget(Label, Row, 0);
        G->addWidget(Field, Row, 1, 1, 2);
    };
    auto* Label7 = MakeNamed<QLabel>(tbsClose, "Label7", "订单号:");
    Label7->setProperty("Tag", 99);
    sEdit2 = MakeReadOnlyEdit(tbsClose, "sEdit2");
    AddRow(C, 0, Label7, sEdit2);
    cmbBS = MakeNamed<QComboBox>(tbsClose, "cmbBS");
    cmbBS->addItems({ QString::fromUtf8("卖出"), QString::fromUtf8("买入") });
    cmbBS->setEnabled(false);
    AddRow(C, 1, MakeNamed<QLabel>(tbsClose, "Label1", "订单类型:"), cmbBS);
    RzEdit2 = MakeReadOnlyEdit(tbsClose, "RzEdit2");
    AddRow(C, 2, MakeNamed<QLabel>(tbsClose, "Label10", "开仓价格："), RzEdit2);
    edtCPrice = MakeReadOnlyEdit(tbsClose, "edtCPrice");
    AddRow(C, 3, MakeNamed<QLabel>(tbsClose, "Label6", "当前价格："), edtCPrice);
    auto* Label4 = MakeNamed<QLabel>(tbsClose, "Label4", "浮动盈亏:");
    Label4->setProperty("Tag", 99);
    sEdit1 = MakeReadOnlyEdit(tbsClose, "sEdit1");
    AddRow(C, 4, Label4, sEdit1);
    cmbQty = MakeNamed<QComboBox>(tbsClose, "cmbQty");
    cmbQty->setEditable(true);
    AddRow(C, 5, MakeNamed<QLabel>(tbsClose, "Label5", "数量："), cmbQty);
    // The reason label has its own row under the lot combo, across the field columns. Only the
    // close page has one, which is why ShowCloseLot passes null for cmbQty2.
    lblQtyReason = MakeReasonLabel(tbsClose, "lblQtyReason", LotReasonLines);
    C->addWidget(lblQtyReason, 6, 1, 1, 2);
    edtAmount = MakeReadOnlyEdit(tbsClose, "edtAmount");
    AddRow(C, 7, MakeNamed<QLabel>(tbsClose, "Label8", "交易量："), edtAmount);
    btnOK = MakeNamed<QPushButton>(tbsClose, "btnOK", "提交");
    RzButton2 = MakeNamed<QPushButton>(tbsClose, "RzButton2", "取消");
    AddButtonRow(C, 8, { btnOK, RzButton2 });
    // The close page is added before the modify page, matching the order of TPage (pgClose 0,
    // pgUpdate 1).
    PageControl1->addWidget(tbsClose);

    tbsUpdate = MakeNamed<QWidget>(PageControl1, "tbsUpdate");
    auto* U = MakePageGrid(tbsUpdate);
    cmbBS2 = MakeNamed<QComboBox>(tbsUpdate, "cmbBS2");
    cmbBS2->addItems({ QString::fromUtf8("卖出"), QString::fromUtf8("买入") });
    cmbBS2->setEnabled(false);
    AddRow(U, 0, MakeNamed<QLabel>(tbsUpdate, "Label9", "订单类型:"), cmbBS2);
    edtCPrice2 = MakeReadOnlyEdit(tbsUpdate, "edtCPrice2");
    AddRow(U, 1, MakeNamed<QLabel>(tbsUpdate, "Label14", "当前价格："), edtCPrice2);
    cmbQty2 = MakeNamed<QComboBox>(tbsUpdate, "cmbQty2");
    // On the modify page the lot is only shown, not chosen.
    cmbQty2->setEnabled(false);
    AddRow(U, 2, MakeNamed<QLabel>(tbsUpdate, "Label12", "数量:"), cmbQty2);
    edtAmount2 = MakeReadOnlyEdit(tbsUpdate, "edtAmount2");
    AddRow(U, 3, MakeNamed<QLabel>(tbsUpdate, "Label13", "交易量："), edtAmount2);
    // The stop and limit rows start at row 4, and the buttons go at row 8 below them.
    AddLevelRows(U, 4);
    btnOk2 = MakeNamed<QPushButton>(tbsUpdate, "btnOk2", "提交");
    RzButton3 = MakeNamed<QPushButton>(tbsUpdate, "RzButton3", "取消");
    AddButtonRow(U, 8, { btnOk2, RzButton3 });
    PageControl1->addWidget(tbsUpdate);

    AddResultPages(PageControl1, Header.RzPanel2, this, DM());
    // Only the close page is given to GuardEntryPages, not the modify page.
    GuardEntryPages({ tbsClose });

    // Each handler runs inside Guarded. The two cancel buttons call reject directly, and RzButton5
    // accepts the dialog directly.
    connect(cmbType, &QComboBox::activated, this, [this] { Guarded([this] { cmbTypeChange(); }); });
    OnLotEdited(cmbQty, [this] { Guarded([this] { cmbQtyChange(); }); });
    connect(chbStop2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbStop2); }); });
    connect(chbLimit2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbLimit2); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }); });
    connect(btnOk2, &QPushButton::clicked, this, [this] { Guarded([this] { btnOk2Click(); }); });
    for (QPushButton* B : { RzButton2, RzButton3 })
        connect(B, &QPushButton::clicked, this, [this] { reject(); });
    connect(RzButton4, &QPushButton::clicked, this, [this] { Guarded([this] { RzButton4Click(); }); });
    connect(RzButton5, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(RzButton6, &QPushButton::clicked, this, [this] { Guarded([this] { RzButton6Click(); }); });
}

// Sets the item texts from resource strings, passing the built-in text as GetRes's default, then
// puts all three combos on their first item. Index 0 of cmbType is the close type and index 1 the
// level change, which ExecuteClose and ExecuteModify rely on.
void TfrmOrderSellDlg::InitDialog()
{
    cmbType->setItemText(0, ToQString(GetRes("MarketClose", FromUtf8("市价平仓"))));
    cmbType->setItemText(1, ToQString(GetRes("StopLimit", FromUtf8("止损止盈"))));
    for (QComboBox* Combo : { cmbBS, cmbBS2 }) {
        Combo->setItemText(0, ToQString(GetRes("Sell", FromUtf8("卖出"))));
        Combo->setItemText(1, ToQString(GetRes("Buy", FromUtf8("买入"))));
    }
    for (QComboBox* Combo : { cmbType, cmbBS, cmbBS2 })
        Combo->setCurrentIndex(0);
}

// The ticket is stored before the lookup so that Position() can find it. When the ticket is no
// open position, false is returned before any page is shown, with the title already changed.
bool TfrmOrderSellDlg::Open(const std::string& BillId)
{
    setWindowTitle(QStringLiteral("Order # %1").arg(ToQString(BillId)));
    FBillId = BillId;
    const TCustBillItem* Bill = Position();
    if (!Bill)
        return false;
    LoadBill(*Bill);
    return true;
}

// FStoreFlag is kept so that FillCloseRequest can use it at send time. The registration object
// lives until exec returns, which covers the whole modal run.
bool TfrmOrderSellDlg::ExecuteClose(const std::string& BillId, bool StoreFlag)
{
    FStoreFlag = StoreFlag;
    TTradeDlgRegistration Registration(DM(), this);
    if (!Open(BillId))
        return false;
    // The label copies the combo's text here because cmbTypeChange is connected only to activated,
    // and activated does not fire when setCurrentIndex is called from code.
    ShowPage(pgClose);
    cmbType->setCurrentIndex(0);
    lblTradeType->setText(cmbType->currentText());
    return exec() == QDialog::Accepted;
}

bool TfrmOrderSellDlg::ExecuteModify(const std::string& BillId)
{
    TTradeDlgRegistration Registration(DM(), this);
    if (!Open(BillId))
        return false;
    cmbType->setCurrentIndex(1);
    lblTradeType->setText(cmbType->currentText());
    ShowPage(pgUpdate);
    return exec() == QDialog::Accepted;
}

// Null when DM is null or when FBillId is not in OpenBills, so callers must check it or call
// PositionGone first.
TCustBillItem* TfrmOrderSellDlg::Position() const
{
    return FindBill(DM() ? DM()->OpenBills.get() : nullptr, FBillId);
}

TProductItem* TfrmOrderSellDlg::Product() const
{
    return FindProduct(DM(), FSymbol);
}

// Returns early when SelectProductEntry does not select Symbol, leaving FSymbol unchanged.
// Otherwise FSymbol is taken from FSymbols at the combo's index, which requires FSymbols and
// cmbPro to be in the same order.
void TfrmOrderSellDlg::SelectProduct(const std::string& Symbol)
{
    if (!SelectProductEntry(cmbPro, FSymbols, Symbol))
        return;
    FSymbol = FSymbols[cmbPro->currentIndex()];
    if (const TProductItem* P = Product())
        ShowLevelProduct(*P, "距离当前价格 ");
}

// An itype of 1 selects index 1 of both side combos, and any other value selects index 0. Without
// a product, the digits fall back to 5, and the market closing price and the level bounds are not
// set.
void TfrmOrderSellDlg::LoadBill(const TCustBillItem& Bill)
{
    SelectProduct(Bill.Symbol);
    cmbBS->setCurrentIndex(Bill.itype == 1 ? 1 : 0);
    cmbBS2->setCurrentIndex(Bill.itype == 1 ? 1 : 0);
    FillOpenLotCombos(DM(), Bill, cmbQty, cmbQty2);
    const TProductItem* P = Product();
    const int Digit = P ? P->Digit : 5;
    const QString Close = QString::fromStdString(FormatAmount(Digit, false, "", Bill.ClosePrice));
    edtCPrice->setText(Close);
    edtCPrice2->setText(Close);
    // The open amount is the part not yet closed. For example, Amount 300 with CloseAmount 100
    // shows 200 in both amount edits.
    const QString Open = QString::number(Bill.Amount - Bill.CloseAmount);
    edtAmount->setText(Open);
    edtAmount2->setText(Open);
    // Recomputes the close page's lot and amount from the lot combo that FillOpenLotCombos just
    // filled.
    cmbQtyChange();
    RzEdit2->setText(QString::fromStdString(FormatAmount(Digit, false, "", Bill.OpenPrice)));
    sEdit1->setText(QString::fromStdString(FormatAmountPlain(2, false, "", Bill.MTMpl)));
    sEdit2->setText(ToQString(Bill.BillId));
    // chbStop2Click is passed in so that a box LoadLevels sets can fill its edit.
    LoadLevels(Bill, [this](QCheckBox* Box) { chbStop2Click(Box); });
    if (P) {
        ShowClosePrice(Bill, *P);
        LevelBounds(Bill, *P);
    }
}

// A buy position (itype 1) shows P.GetPrice(true) in the sell price colour. Any other position
// shows GetPrice(false) in the buy colour. The same text goes into both pages' price edits.
void TfrmOrderSellDlg::ShowClosePrice(const TCustBillItem& Bill, const TProductItem& P)
{
    const bool Buy = Bill.itype == 1;
    const QString Price = QString::fromStdString(FormatAmount(P.Digit, false, "", P.GetPrice(Buy)));
    for (QLineEdit* E : { edtCPrice, edtCPrice2 }) {
        E->setText(Price);
        SetTextColor(E, Buy ? SellPriceColor() : BuyPriceColor());
    }
}

// Both levels are stored on each call, but an edit's range is narrowed only while the bill has no
// level of that kind (Stop or Limit equal to 0). AtOrAbove is written by each GetStopLimitLevel
// call and read right after it, so each call must stay next to its own use.
void TfrmOrderSellDlg::LevelBounds(const TCustBillItem& Bill, const TProductItem& P)
{
    bool AtOrAbove = false;
    const bool Sell = Bill.itype == 0;
    FStopLevel = P.GetStopLimitLevel(Sell, true, AtOrAbove);
    if (Bill.Stop == 0)
        SetEditRange(edtStop2, LevelRange(ProposedLevel(FStopLevel, AtOrAbove, P), AtOrAbove));
    FLimitLevel = P.GetStopLimitLevel(Sell, false, AtOrAbove);
    if (Bill.Limit == 0)
        SetEditRange(edtLimit2, LevelRange(ProposedLevel(FLimitLevel, AtOrAbove, P), AtOrAbove));
}

// Returns true whenever the position is missing, but closes the dialog only while the close or
// modify page shows. On any other page the dialog stays open.
bool TfrmOrderSellDlg::PositionGone()
{
    if (Position())
        return false;
    if (Page() == pgClose || Page() == pgUpdate) {
        USysDebugLog::LogFmt("Position %s is no longer open: its dialog closes", FBillId.c_str());
        TfrmBaseDlgEx::done(QDialog::Rejected);
    }
    return true;
}

// Ticks are skipped while a level change waits (FBusy). The tick itself is never read, so a tick
// for any symbol refreshes the price, floating profit and level ranges of this position.
void TfrmOrderSellDlg::DoTickUpdate(TTickUpdateObserver*, const TTickRec&)
{
    if (FBusy || PositionGone())
        return;
    // Not null here, because PositionGone returned false just above.
    const TCustBillItem* Bill = Position();
    const TProductItem* P = Product();
    if (!P || cmbPro->currentIndex() < 0)
        return;
    ShowClosePrice(*Bill, *P);
    sEdit1->setText(QString::fromStdString(FormatAmountPlain(2, false, "", Bill->MTMpl)));
    LevelBounds(*Bill, *P);
}

void TfrmOrderSellDlg::cmbTypeChange()
{
    ShowTradeTypePage(cmbType, lblTradeType);
}

// Does nothing when the position is gone.
void TfrmOrderSellDlg::cmbQtyChange()
{
    if (const TCustBillItem* Bill = Position())
        ShowCloseLot(*Bill, cmbQty, edtAmount);
}

void TfrmOrderSellDlg::cmbQty2Change()
{
    if (const TCustBillItem* Bill = Position())
        ShowCloseLot(*Bill, cmbQty2, edtAmount2);
}

// Turns the typed lot text into a lot, using the DM's lot factor and the bill, and shows the hint
// for the remaining quantity Qty - CloseQty. Only the close page's combo gets the reason label.
// The lot is returned so that btnOKClick can test Ok() on exactly what was shown.
TLot TfrmOrderSellDlg::ShowCloseLot(const TCustBillItem& Bill, QComboBox* Qty, QLineEdit* Amount) const
{
    const double Factor = LotFactor(DM());
    const TLot Lot = CloseLot(Qty->currentText().toStdString(), Factor, Bill);
    ShowLot(Qty, Amount, Qty == cmbQty ? lblQtyReason : nullptr, Lot,
            OrderRules::LotHint(Factor, Bill.Qty - Bill.CloseQty));
    return Lot;
}

// One handler serves both boxes: chbStop2 maps to edtStop2 and the stop level, and any other box
// maps to edtLimit2 and the limit. The default value is computed inside the callback given to
// LevelBoxClicked, and is not set when the position or product has gone.
void TfrmOrderSellDlg::chbStop2Click(QCheckBox* Box)
{
    const bool Stop = Box == chbStop2;
    TDecimalSpinEdit* Edit = Stop ? edtStop2 : edtLimit2;
    LevelBoxClicked(Box, Edit, [this, Edit, Stop] {
        const TCustBillItem* Bill = Position();
        const TProductItem* P = Product();
        if (Bill && P)
            Edit->SetValue(PositionLevelDefault(*Bill, *P, Stop));
    });
}

void TfrmOrderSellDlg::btnOKClick()
{
    // Not while a change of its levels waits for its reply either.
    if (Page() != pgClose || FBusy || PositionGone())
        return;
    // Dereferenced without a check because PositionGone just returned false.
    const TCustBillItem& Bill = *Position();
    // A product the list no longer offers for trading (close-only, say) still closes.
    const TProductItem* P = Product();
    // The lot is read again from the combo at send time rather than taken from an earlier change
    // event.
    const TLot Lot = ShowCloseLot(Bill, cmbQty, edtAmount);
    if (!Lot.Ok())
        return;
    // The request is filled into FCloseBill, which outlives this call and is what the posted
    // lambda sends.
    FillCloseRequest(*FCloseBill, Bill, Lot, FStoreFlag);
    // FSent keeps the side key, the amounts, the open price and the name as they were at sending,
    // so the confirmation does not need the position to still be listed when the reply comes.
    // DAmount is 0 when the product is gone.
    FSent = { Bill.itype == 0 ? "Sell" : "Buy",
              Bill.Amount,
              Bill.OpenPrice,
              FCloseBill->Amount,
              P ? P->DAmount : 0,
              DM()->Products ? DM()->Products->GetSymbolName(Bill.Symbol) : Bill.Symbol };
    // The post fails when DM has no ClientTrading. SendCloseBill reports its error through ErrMsg.
    PostAndWait([this](std::string& ErrMsg) {
        return DM()->ClientTrading && DM()->ClientTrading->SendCloseBill(FCloseBill.get(), ErrMsg);
    });
}

// Builds the late-answer text for a close of this ticket from FSent. Done follows whether the
// close was carried out.
void TfrmOrderSellDlg::DoPostSettled(const TPostFate& Fate)
{
    TLateAnswerFacts Facts;
    Facts.Settled = true;
    Facts.Close = true;
    Facts.Ticket = FBillId;
    Facts.Lots = LotsText(FSent.CloseAmount, FSent.DAmount);
    Facts.ProductName = FSent.ProductName;
    Facts.Done = Fate.CarriedOut;
    ShowSettled(Fate.CarriedOut, LateAnswerText(Facts));
}

// The command is ignored. The confirmation joins the result's ticket and price with what FSent
// recorded at sending, and the side text is looked up by its resource key with an empty default.
void TfrmOrderSellDlg::DoTradeResult(uint16_t, const TTradeResultRec& Result)
{
    ShowTradeResult(Result, [this](const TTradeResultRec& R) {
        return CloseConfirmText(R.TicketText(), GetRes(FSent.SideKey, ""),
                                LotsText(FSent.PositionAmount, FSent.DAmount), FSent.ProductName, FSent.OpenPrice,
                                LotsText(FSent.CloseAmount, FSent.DAmount), R.Price);
    });
}

void TfrmOrderSellDlg::btnOk2Click()
{
    if (Page() != pgUpdate || FBusy || PositionGone())
        return;
    const TCustBillItem& Bill = *Position();
    const TProductItem* P = Product();
    // A checked box whose text is no level, or 0, is refused, not sent as "no level" (nor as nothing changed).
    if (!P || !ShowRefusedLevel(UnsendableLevel()))
        return;
    // Sent as shown: rounded to the product's digits.
    const double Stop = RoundLevel(StopToSend(), *P);
    const double Limit = RoundLevel(LimitToSend(), *P);
    // When rounding leaves both levels equal to the bill's, nothing is sent and the dialog closes
    // as rejected, so ExecuteModify returns false.
    if (Stop == Bill.Stop && Limit == Bill.Limit) {
        TfrmBaseDlgEx::done(QDialog::Rejected);
        return;
    }
    // Validation against the position and the product comes only after the no-change check.
    if (!ShowRefusedLevel(ValidatePositionLevels(Bill, *P, Stop, Limit)))
        return;
    // The request is a copy of the bill with only its two levels replaced.
    TCustBillItem Request;
    Request.Assign(Bill);
    Request.Stop = Stop;
    Request.Limit = Limit;
    // FBusy goes to RunWaitingRequest together with the header panel and the modify page, and
    // CanLeave refuses to close while FBusy is set.
    RunWaitingRequest(
        this, DM(), FBusy, { HeaderPanel(), tbsUpdate },
        [&Request](TClientTrading& Trading, std::string& ErrMsg) { return Trading.ModifyBill(&Request, ErrMsg); });
}

// Closes the dialog only when LeaveWaiting allows it.
void TfrmOrderSellDlg::RzButton4Click()
{
    if (LeaveWaiting())
        TfrmBaseDlgEx::done(QDialog::Rejected);
}

void TfrmOrderSellDlg::RzButton6Click()
{
    // A close given up on may still be carried out: this dialog posts no second one.
    if (GaveUp())
        TfrmBaseDlgEx::done(QDialog::Rejected);
    else
        ShowPage(pgClose);
}
