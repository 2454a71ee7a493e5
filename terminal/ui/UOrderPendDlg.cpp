/*
 * Shows one existing pending order, found by its id in the pending list, and lets the trader
 * change its stop and limit levels or cancel it. Product, type, entry price, lot and amount are
 * shown but not editable; only the two level rows take input. Execute stores the id and loads the
 * order into the controls; both actions first make sure the order is still listed, closing the
 * dialog otherwise, then copy it into FModBill for RunWaitingRequest to send. FBusy, which
 * RunWaitingRequest gets by reference, stops the tick check and both actions while it is true.
 */
#include "UOrderPendDlg.h"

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

#include <stdexcept>

using namespace OrderRules;

TfrmOrderPendDlg::TfrmOrderPendDlg(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
    , FModBill(std::make_unique<TCustBillItem>())
{
    setObjectName(QStringLiteral("frmOrderPendDlg"));
    setWindowTitle(QString::fromUtf8("订单"));
    resize(458, 390);
    BuildComponents();
    FormCreate();
    // Products are chosen from held orders, and only the two pending level edits are prepared.
    PrepareOrderDialog(DM, cmbPro, FSymbols, TProductChoice::HeldOrders, Label20, { edtStop2, edtLimit2 });
    StartTicks();
}

TfrmOrderPendDlg::~TfrmOrderPendDlg() = default;

void TfrmOrderPendDlg::BuildComponents()
{
    auto* Root = new QVBoxLayout(this);
    Root->addWidget(MakeAccountStrip(this, Label20));
    const TOrderHeader Header = MakeOrderHeader(this, Root, { QString::fromUtf8("挂单") });
    RzPanel2 = Header.RzPanel2;
    cmbPro = Header.cmbPro;
    // The product is fixed to the order's own and is never chosen here.
    cmbPro->setEnabled(false);
    cmbType = Header.cmbType;
    lblTradeType = Header.lblTradeType;
    tbsUpdate = MakeNamed<QWidget>(Header.PageControl1, "tbsUpdate");
    Header.PageControl1->addWidget(tbsUpdate);
    auto* U = MakePageGrid(tbsUpdate);
    // Each row puts its caption in column 0 and its field across columns 1 to 3.
    auto AddRow = [&](int Row, const char* Name, const char* Text, QWidget* Field) {
        U->addWidget(MakeNamed<QLabel>(tbsUpdate, Name, Text), Row, 0);
        U->addWidget(Field, Row, 1, 1, 3);
    };
    cmbBS2 = MakeNamed<QComboBox>(tbsUpdate, "cmbBS2");
    // The item order, sell limit, sell stop, buy limit, buy stop, is the one LoadBill's index
    // formula relies on.
    cmbBS2->addItems({ QString::fromUtf8("卖出止盈"), QString::fromUtf8("卖出止损"), QString::fromUtf8("买入止盈"),
                       QString::fromUtf8("买入止损") });
    cmbBS2->setEnabled(false);
    AddRow(0, "Label9", "类型:", cmbBS2);
    edtCPrice2 = MakeReadOnlyEdit(tbsUpdate, "edtCPrice2");
    AddRow(1, "Label14", "委托价格：", edtCPrice2);
    cmbQty2 = MakeNamed<QComboBox>(tbsUpdate, "cmbQty2");
    cmbQty2->setEnabled(false);
    AddRow(2, "Label12", "数量:", cmbQty2);
    edtAmount2 = MakeReadOnlyEdit(tbsUpdate, "edtAmount2");
    AddRow(3, "Label13", "交易量：", edtAmount2);
    AddLevelRows(U, 4);
    btnOk2 = MakeNamed<QPushButton>(tbsUpdate, "btnOk2", "修改委托");
    RzButton1 = MakeNamed<QPushButton>(tbsUpdate, "RzButton1", "取消委托");
    RzButton3 = MakeNamed<QPushButton>(tbsUpdate, "RzButton3", "取消");
    AddButtonRow(U, 8, { btnOk2, RzButton1, RzButton3 });

    connect(chbStop2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbStop2); }); });
    connect(chbLimit2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbLimit2); }); });
    connect(btnOk2, &QPushButton::clicked, this, [this] { Guarded([this] { btnOk2Click(); }); });
    connect(RzButton1, &QPushButton::clicked, this, [this] { Guarded([this] { RzButton1Click(); }); });
    // Closes without touching the order; RzButton1 is the one that cancels it.
    connect(RzButton3, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmOrderPendDlg::InitDialog()
{
    cmbType->setItemText(0, ToQString(GetRes("PendingBill", FromUtf8("挂单"))));
    // Keys are in the same order as cmbBS2's items.
    static const char* const Keys[][2]
        = { { "SellEL", "卖出止盈" }, { "SellES", "卖出止损" }, { "BuyEL", "买入止盈" }, { "BuyES", "买入止损" } };
    for (int I = 0; I < 4; ++I)
        cmbBS2->setItemText(I, ToQString(GetRes(Keys[I][0], FromUtf8(Keys[I][1]))));
    cmbType->setCurrentIndex(0);
    cmbBS2->setCurrentIndex(0);
}

bool TfrmOrderPendDlg::Execute(const std::string& BillId)
{
    setWindowTitle(QStringLiteral("Pending Order # %1").arg(ToQString(BillId)));
    FBillId = BillId;
    const TCustBillItem* Bill = Order();
    // An id missing from the list throws before the dialog is shown.
    if (!Bill)
        throw std::runtime_error("not Found Bill");
    LoadBill(*Bill);
    lblTradeType->setText(cmbType->currentText());
    return exec() == QDialog::Accepted;
}

TCustBillItem* TfrmOrderPendDlg::Order() const
{
    return FindBill(DM() ? DM()->PendBills.get() : nullptr, FBillId);
}

TProductItem* TfrmOrderPendDlg::Product() const
{
    return FindProduct(DM(), FSymbol);
}

void TfrmOrderPendDlg::LoadBill(const TCustBillItem& Bill)
{
    if (SelectProductEntry(cmbPro, FSymbols, Bill.Symbol))
        FSymbol = FSymbols[cmbPro->currentIndex()];
    const TProductItem* P = Product();
    if (P)
        ShowLevelProduct(*P, "距离委托价格 ");
    // Index = (0 for itype 0, else 2) + (0 for stype "EL", else 1); for example itype 1 with stype
    // "ES" gives 2 + 1 = 3, the fourth item.
    cmbBS2->setCurrentIndex((Bill.itype == 0 ? 0 : 2) + (Bill.stype == "EL" ? 0 : 1));
    FillOpenLotCombos(DM(), Bill, cmbQty2, nullptr);
    // Falls back to 5 digits when the product is not found.
    edtCPrice2->setText(QString::fromStdString(FormatAmount(P ? P->Digit : 5, false, "", Bill.OpenPrice)));
    // The open part of the order: an Amount of 100 with a CloseAmount of 30 shows 70.
    edtAmount2->setText(QString::number(Bill.Amount - Bill.CloseAmount));
    LoadLevels(Bill, [this](QCheckBox* Box) { chbStop2Click(Box); });
    // Without a product the level edits keep their ranges as they were.
    if (P) {
        SetEditRange(edtStop2, PendingLevelRange(Bill, *P, true));
        SetEditRange(edtLimit2, PendingLevelRange(Bill, *P, false));
    }
}

void TfrmOrderPendDlg::cmbQty2Change()
{
    if (const TCustBillItem* Bill = Order())
        ShowLot(cmbQty2, edtAmount2, nullptr, CloseLot(cmbQty2->currentText().toStdString(), LotFactor(DM()), *Bill),
                "");
}

void TfrmOrderPendDlg::chbStop2Click(QCheckBox* Box)
{
    const bool Stop = Box == chbStop2;
    TDecimalSpinEdit* Edit = Stop ? edtStop2 : edtLimit2;
    LevelBoxClicked(Box, Edit, [this, Edit, Stop] {
        const TCustBillItem* Bill = Order();
        const TProductItem* P = Product();
        if (Bill && P)
            Edit->SetValue(ProposedLevel(PendingLevelDefault(*Bill, *P, Stop), (Bill->itype == 1) != Stop, *P));
    });
}

bool TfrmOrderPendDlg::OrderGone()
{
    if (Order())
        return false;
    // Returning true tells the caller the dialog has already been closed and it must stop.
    USysDebugLog::LogFmt("Pending order %s is no longer in the list: its dialog closes", FBillId.c_str());
    TfrmBaseDlgEx::done(QDialog::Rejected);
    return true;
}

void TfrmOrderPendDlg::DoTickUpdate(TTickUpdateObserver*, const TTickRec&)
{
    // While a request waits the order may leave the list, so the check is skipped until the
    // request is settled.
    if (!FBusy)
        OrderGone();
}

void TfrmOrderPendDlg::btnOk2Click()
{
    if (FBusy || OrderGone())
        return;
    // Order() is not null here, since OrderGone has just found the order.
    const TCustBillItem& Bill = *Order();
    const TProductItem* P = Product();
    // A checked box whose text is no level, or 0, is refused, not sent as "no level" (nor as nothing changed).
    if (!P || !ShowRefusedLevel(UnsendableLevel()))
        return;
    // Sent as shown: rounded to the product's digits.
    const double Stop = RoundLevel(StopToSend(), *P);
    const double Limit = RoundLevel(LimitToSend(), *P);
    // Validated with the rounded values, the ones that will actually be sent.
    if (!ShowRefusedLevel(ValidatePendingLevels(Bill, *P, Stop, Limit)))
        return;
    // The order as listed now, with only its two levels replaced; FModBill is a member, so it
    // outlives the waiting request.
    FModBill->Assign(Bill);
    FModBill->Stop = Stop;
    FModBill->Limit = Limit;
    RunWaitingRequest(this, DM(), FBusy, { RzPanel2, tbsUpdate }, [this](TClientTrading& Trading, std::string& ErrMsg) {
        return Trading.ModifyBill(FModBill.get(), ErrMsg);
    });
}

void TfrmOrderPendDlg::RzButton1Click()
{
    if (FBusy || OrderGone())
        return;
    // The order as it is now: the list may replace its item while the request waits.
    FModBill->Assign(*Order());
    RunWaitingRequest(this, DM(), FBusy, { RzPanel2, tbsUpdate }, [this](TClientTrading& Trading, std::string& ErrMsg) {
        return Trading.CancelPending(FModBill.get(), ErrMsg);
    });
}
