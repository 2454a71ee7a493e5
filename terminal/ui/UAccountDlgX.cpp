/*
 * Builds the account box as a grid of read-only edits and fills them from
 * AccountRules::AccountFigures for the DM's customer, once at construction and again on ticks.
 * Each figure names the edit it belongs in, and ShowValues finds that edit by object name, so the
 * names given in BuildComponents must match the names the figures carry; a figure whose name has
 * no edit is left out.
 */
#include "UAccountDlgX.h"

#include "UAccountRules.h"
#include "UAppDM.h"
#include "UCustomers.h"
#include "UNamedControl.h"
#include "UOrderDlgParts.h"
#include "UTextCodec.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmAccountDlgX::TfrmAccountDlgX(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
{
    setObjectName(QStringLiteral("frmAccountDlgX"));
    setWindowTitle(QString::fromUtf8("账户信息"));
    resize(525, 282);
    BuildComponents();
    FormCreate();
    ShowValues();
    // The values are shown once before ticks are taken, so the box is filled even before the first
    // tick.
    StartTicks();
}

void TfrmAccountDlgX::BuildComponents()
{
    auto* G = new QGridLayout(this);
    struct TRow
    {
        // A reference to the member pointer lets the loop set each named member of the box.
        QLineEdit*& Edit;
        const char* Name;
        const char* Label;
        const char* Text;
    };
    // Two columns of label and edit, as the box is laid out.
    const TRow Rows[] = {
        { edtAccount, "edtAccount", "Label1", "账户：" },
        { edtName, "edtName", "Label2", "客户名称：" },
        { edtComm, "edtComm", "Label3", "加工费：" },
        { edtPrm, "edtPrm", "Label4", "隔夜费：" },
        { edtMt, "edtMt", "Label5", "浮动盈/亏：" },
        { edtNet, "edtNet", "Label6", "净值盈/亏：" },
        { edtTrades, "edtTrades", "Label7", "订单数：" },
        { edtBalance, "edtBalance", "Label8", "余额：" },
        { edtEquity, "edtEquity", "Label9", "净值：" },
        { edtusedMrg, "edtusedMrg", "Label10", "已用保证金：" },
        { edtusedMrgScale, "edtusedMrgScale", "Label11", "已用保证金%：" },
        { edtusblMrg, "edtusblMrg", "Label12", "可用保证金：" },
        { edtusblMrgScale, "edtusblMrgScale", "Label13", "可用保证金%：" },
        { edtMC, "edtMC", "Label14", "冻结：" },
    };
    int I = 0;
    for (const TRow& R : Rows) {
        R.Edit = MakeReadOnlyEdit(this, R.Name);
        G->addWidget(MakeNamed<QLabel>(this, R.Label, R.Text), I / 2, (I % 2) * 2);
        G->addWidget(R.Edit, I / 2, (I % 2) * 2 + 1);
        ++I;
    }
    RzButton3 = MakeNamed<QPushButton>(this, "RzButton3", "退出");
    G->addWidget(RzButton3, (I + 1) / 2, 3);
    connect(RzButton3, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmAccountDlgX::ShowValues()
{
    // Without a DM or a customer the edits keep what they show.
    const TCustomerItem* Customer = DM() ? DM()->Customer.get() : nullptr;
    if (!Customer)
        return;
    for (const AccountRules::TAccountFigure& F : AccountRules::AccountFigures(*Customer))
        if (auto* Edit = findChild<QLineEdit*>(QLatin1String(F.Edit)))
            Edit->setText(ToQString(F.Text));
}

void TfrmAccountDlgX::DoTickUpdate(TTickUpdateObserver*, const TTickRec&)
{
    Guarded([this] {
        const TCustomerItem* Customer = DM() ? DM()->Customer.get() : nullptr;
        // Ticks that arrive while the customer does not report Recalculated leave the figures as
        // they are.
        if (Customer && Customer->Recalculated())
            ShowValues();
    });
}
