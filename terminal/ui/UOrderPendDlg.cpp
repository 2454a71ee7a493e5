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
    PrepareOrderDialog(DM, cmbPro, FSymbols, Label20, { edtStop2, edtLimit2 });
    StartTicks();
}

TfrmOrderPendDlg::~TfrmOrderPendDlg() = default;

void TfrmOrderPendDlg::BuildComponents()
{
    auto* Root = new QVBoxLayout(this);
    Root->addWidget(MakeAccountStrip(this, Label20));
    auto* G = new QGridLayout;
    Root->addLayout(G);
    auto AddRow = [&](int Row, const char* Name, const char* Text, QWidget* Field) {
        G->addWidget(MakeNamed<QLabel>(this, Name, Text), Row, 0);
        G->addWidget(Field, Row, 1, 1, 3);
    };
    cmbPro = MakeNamed<QComboBox>(this, "cmbPro");
    cmbPro->setEnabled(false);
    AddRow(0, "Label2", "交易商品：", cmbPro);
    cmbType = MakeNamed<QComboBox>(this, "cmbType");
    cmbType->addItem(QString::fromUtf8("挂单"));
    AddRow(1, "Label3", "类型：", cmbType);
    lblTradeType = MakeNamed<QLabel>(this, "lblTradeType");
    G->addWidget(lblTradeType, 2, 0, 1, 4);
    auto* PageControl1 = MakeNamed<QStackedWidget>(this, "PageControl1");
    auto* tbsUpdate = MakeNamed<QWidget>(PageControl1, "tbsUpdate");
    PageControl1->addWidget(tbsUpdate);
    Root->addWidget(PageControl1, 1);
    auto* U = new QGridLayout(tbsUpdate);
    auto AddPageRow = [&](int Row, const char* Name, const char* Text, QWidget* Field) {
        U->addWidget(MakeNamed<QLabel>(tbsUpdate, Name, Text), Row, 0);
        U->addWidget(Field, Row, 1, 1, 3);
    };
    cmbBS2 = MakeNamed<QComboBox>(tbsUpdate, "cmbBS2");
    cmbBS2->addItems({ QString::fromUtf8("卖出止盈"), QString::fromUtf8("卖出止损"), QString::fromUtf8("买入止盈"),
                       QString::fromUtf8("买入止损") });
    cmbBS2->setEnabled(false);
    AddPageRow(0, "Label9", "类型:", cmbBS2);
    edtCPrice2 = MakeReadOnlyEdit(tbsUpdate, "edtCPrice2");
    AddPageRow(1, "Label14", "委托价格：", edtCPrice2);
    cmbQty2 = MakeNamed<QComboBox>(tbsUpdate, "cmbQty2");
    cmbQty2->setEnabled(false);
    AddPageRow(2, "Label12", "数量:", cmbQty2);
    edtAmount2 = MakeReadOnlyEdit(tbsUpdate, "edtAmount2");
    AddPageRow(3, "Label13", "交易量：", edtAmount2);
    chbStop2 = MakeNamed<QCheckBox>(tbsUpdate, "chbStop2", "止损:");
    edtStop2 = MakeNamed<TDecimalSpinEdit>(tbsUpdate, "edtStop2");
    edtStopHint2 = MakeReadOnlyEdit(tbsUpdate, "edtStopHint2");
    U->addWidget(chbStop2, 4, 0);
    U->addWidget(edtStop2, 4, 1);
    U->addWidget(MakeNamed<QLabel>(tbsUpdate, "Label15", "参考："), 4, 2);
    U->addWidget(edtStopHint2, 4, 3);
    chbLimit2 = MakeNamed<QCheckBox>(tbsUpdate, "chbLimit2", "止盈:");
    edtLimit2 = MakeNamed<TDecimalSpinEdit>(tbsUpdate, "edtLimit2");
    edtLimitHint2 = MakeReadOnlyEdit(tbsUpdate, "edtLimitHint2");
    U->addWidget(chbLimit2, 5, 0);
    U->addWidget(edtLimit2, 5, 1);
    U->addWidget(MakeNamed<QLabel>(tbsUpdate, "Label16", "参考："), 5, 2);
    U->addWidget(edtLimitHint2, 5, 3);
    btnOk2 = MakeNamed<QPushButton>(tbsUpdate, "btnOk2", "修改委托");
    RzButton1 = MakeNamed<QPushButton>(tbsUpdate, "RzButton1", "取消委托");
    RzButton3 = MakeNamed<QPushButton>(tbsUpdate, "RzButton3", "取消");
    U->addWidget(btnOk2, 6, 1);
    U->addWidget(RzButton1, 6, 2);
    U->addWidget(RzButton3, 6, 3);

    connect(chbStop2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbStop2); }); });
    connect(chbLimit2, &QCheckBox::clicked, this, [this] { Guarded([this] { chbStop2Click(chbLimit2); }); });
    connect(btnOk2, &QPushButton::clicked, this, [this] { Guarded([this] { btnOk2Click(); }); });
    connect(RzButton1, &QPushButton::clicked, this, [this] { Guarded([this] { RzButton1Click(); }); });
    connect(RzButton3, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmOrderPendDlg::InitDialog()
{
    cmbType->setItemText(0, ToQString(GetRes("PendingBill", FromUtf8("挂单"))));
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
    if (!Bill)
        throw std::runtime_error("not Found Bill");
    LoadBill(*Bill);
    lblTradeType->setText(cmbType->currentText());
    return exec() == QDialog::Accepted;
}

TCustBillItem* TfrmOrderPendDlg::Order() const
{
    TCustBillItem* Bill = nullptr;
    if (FBillId.empty() || !DM() || !DM()->PendBills || !DM()->PendBills->FindBillId(FBillId, Bill))
        return nullptr;
    return Bill;
}

TProductItem* TfrmOrderPendDlg::Product() const
{
    return FindProduct(DM(), FSymbol);
}

void TfrmOrderPendDlg::LoadBill(const TCustBillItem& Bill)
{
    const int Index = IndexOfText(FSymbols, Bill.Symbol);
    if (Index >= 0 && Index < cmbPro->count()) {
        cmbPro->setCurrentIndex(Index);
        FSymbol = FSymbols[Index];
    }
    const TProductItem* P = Product();
    if (P) {
        SetLevelEdits(*P, { edtStop2, edtLimit2 });
        edtStopHint2->setText(LevelHint("距离委托价格 ", P->StopPips, *P));
        edtLimitHint2->setText(LevelHint("距离委托价格 ", P->LimitPips, *P));
    }
    cmbBS2->setCurrentIndex((Bill.itype == 0 ? 0 : 2) + (Bill.stype == "EL" ? 0 : 1));
    const TCustomerItem* Customer = DM() ? DM()->Customer.get() : nullptr;
    const double Factor = Customer ? Customer->GetUnitLots() : 1;
    const int32_t OpenQty = Bill.Qty - Bill.CloseQty;
    FillLotCombos(DM(), Factor, OpenQty, cmbQty2, nullptr, Factor * OpenQty);
    edtCPrice2->setText(QString::fromStdString(FormatAmount(P ? P->Digit : 5, false, "", Bill.OpenPrice)));
    edtAmount2->setText(QString::number(Bill.Amount - Bill.CloseAmount));
    edtStop2->SetValue(Bill.Stop);
    edtLimit2->SetValue(Bill.Limit);
    for (QCheckBox* Box : { chbStop2, chbLimit2 }) {
        const bool Checked = (Box == chbStop2 ? edtStop2 : edtLimit2)->Value() != 0;
        if (Box->isChecked() != Checked) {
            Box->setChecked(Checked);
            chbStop2Click(Box);
        }
    }
    if (P) {
        SetEditRange(edtStop2, PendingLevelRange(Bill, *P, true));
        SetEditRange(edtLimit2, PendingLevelRange(Bill, *P, false));
    }
}

void TfrmOrderPendDlg::cmbQty2Change()
{
    const TProductItem* P = Product();
    ShowLotAmount(cmbQty2, edtAmount2, P);
}

void TfrmOrderPendDlg::chbStop2Click(QCheckBox* Box)
{
    const bool Stop = Box == chbStop2;
    TDecimalSpinEdit* Edit = Stop ? edtStop2 : edtLimit2;
    LevelBoxClicked(Box, Edit, [this, Edit, Stop] {
        const TCustBillItem* Bill = Order();
        const TProductItem* P = Product();
        if (Bill && P)
            Edit->SetValue(PendingLevelDefault(*Bill, *P, Stop));
    });
}

bool TfrmOrderPendDlg::OrderGone()
{
    if (Order())
        return false;
    USysDebugLog::LogFmt("Pending order %s is no longer in the list: its dialog closes", FBillId.c_str());
    TfrmBaseDlgEx::done(QDialog::Rejected);
    return true;
}

void TfrmOrderPendDlg::DoTickUpdate(TTickUpdateObserver*, const TTickRec&)
{
    if (!FBusy)
        OrderGone();
}

void TfrmOrderPendDlg::RunRequest(const std::function<bool(std::string& ErrMsg)>& Request)
{
    // The request waits with the event loop running: no second click, no close meanwhile.
    FBusy = true;
    for (QPushButton* B : { btnOk2, RzButton1, RzButton3 })
        B->setEnabled(false);
    std::string ErrMsg;
    const bool Done = DM()->ClientTrading && Request(ErrMsg);
    FBusy = false;
    for (QPushButton* B : { btnOk2, RzButton1, RzButton3 })
        B->setEnabled(true);
    if (Done) {
        TfrmBaseDlgEx::done(QDialog::Accepted);
        return;
    }
    ShowInfo(this, ErrMsg);
}

void TfrmOrderPendDlg::btnOk2Click()
{
    if (FBusy || OrderGone())
        return;
    const TCustBillItem& Bill = *Order();
    const TProductItem* P = Product();
    if (!P)
        return;
    const double Stop = chbStop2->isChecked() ? edtStop2->Value() : 0;
    const double Limit = chbLimit2->isChecked() ? edtLimit2->Value() : 0;
    edtStop2->SetFontColor(WindowTextColor());
    edtLimit2->SetFontColor(WindowTextColor());
    const TOrderField Refused = ValidatePendingLevels(Bill, *P, Stop, Limit);
    if (Refused != TOrderField::None) {
        (Refused == TOrderField::Stop2 ? edtStop2 : edtLimit2)->SetFontColor(RefusedColor());
        return;
    }
    FModBill->Assign(Bill);
    FModBill->Stop = Stop;
    FModBill->Limit = Limit;
    RunRequest([this](std::string& ErrMsg) { return DM()->ClientTrading->ModifyBill(FModBill.get(), ErrMsg); });
}

void TfrmOrderPendDlg::RzButton1Click()
{
    if (FBusy || OrderGone())
        return;
    // The order as it is now: the list may replace its item while the request waits.
    FModBill->Assign(*Order());
    RunRequest([this](std::string& ErrMsg) { return DM()->ClientTrading->CancelPending(FModBill.get(), ErrMsg); });
}
