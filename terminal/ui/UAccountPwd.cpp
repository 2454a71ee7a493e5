/*
 * Builds the three masked password edits with submit and cancel, and on submit checks the entries
 * with AccountRules::CheckPasswordChange against the customer's stored password, which also yields
 * the digest to send. A refusal is shown only by colouring the labels of the rows at fault; an
 * accepted entry goes to ClientTrading::ChangePassword while FBusy is set and both buttons are
 * disabled, and CanLeave reads FBusy to keep the window open meanwhile.
 */
#include "UAccountPwd.h"

#include "ToolsUtilsUI.h"
#include "UAccountRules.h"
#include "UAppDM.h"
#include "UCustomers.h"
#include "ULabelColor.h"
#include "UNamedControl.h"
#include "UOrderDlgParts.h"
#include "UTextCodec.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace AccountRules;

TfrmAccountPwd::TfrmAccountPwd(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
{
    setObjectName(QStringLiteral("frmAccountPwd"));
    setWindowTitle(QString::fromUtf8("设置密码"));
    resize(308, 147);
    BuildComponents();
    FormCreate();
}

void TfrmAccountPwd::BuildComponents()
{
    auto* G = new QGridLayout(this);
    const auto AddRow = [&](int Row, const char* LabelName, const char* Text, const char* EditName, QLabel*& Label,
                            QLineEdit*& Edit) {
        Label = MakeNamed<QLabel>(this, LabelName, Text);
        Edit = MakeNamed<QLineEdit>(this, EditName);
        Edit->setEchoMode(QLineEdit::Password);
        G->addWidget(Label, Row, 0);
        // Each edit spans columns 1 and 2, so the two buttons below line up under it.
        G->addWidget(Edit, Row, 1, 1, 2);
    };
    AddRow(0, "Label1", "旧密码：", "Edit1", Label1, Edit1);
    AddRow(1, "Label2", "新密码：", "Edit2", Label2, Edit2);
    AddRow(2, "Label3", "确认密码：", "Edit3", Label3, Edit3);
    btnOk2 = MakeNamed<QPushButton>(this, "btnOk2", "提交");
    RzButton3 = MakeNamed<QPushButton>(this, "RzButton3", "取消");
    G->addWidget(btnOk2, 3, 1);
    G->addWidget(RzButton3, 3, 2);
    btnOk2->setDefault(true);
    connect(btnOk2, &QPushButton::clicked, this, [this] { Guarded([this] { btnOk2Click(); }); });
    connect(RzButton3, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmAccountPwd::btnOk2Click()
{
    // A click while a request is waiting, or without a customer or trading session, does nothing.
    if (FBusy || !DM() || !DM()->Customer || !DM()->ClientTrading)
        return;
    // Every label goes back to the normal colour first, so a colour left by an earlier refusal
    // does not stay on a row that is now right.
    for (QLabel* L : { Label1, Label2, Label3 })
        SetLabelColor(L, WindowTextColor());
    std::string Digest;
    switch (CheckPasswordChange(FromQString(Edit1->text()), FromQString(Edit2->text()), FromQString(Edit3->text()),
                                DM()->Customer->password, Digest)) {
    // Only the old-password row is marked.
    case TPasswordCheck::WrongOld:
        SetLabelColor(Label1, RefusedColor());
        return;
    case TPasswordCheck::EmptyNew:
    // Both the new and the confirming row are marked, as either may be the one mistyped.
    case TPasswordCheck::Mismatch:
        SetLabelColor(Label2, RefusedColor());
        SetLabelColor(Label3, RefusedColor());
        return;
    case TPasswordCheck::Ok:
        break;
    }
    // The account id and the DM are copied before the wait, so nothing of the window is needed to
    // make the request.
    const std::string CustId = DM()->Customer->CustId;
    TAppDM* const Dm = DM();
    // The QPointer becomes null if the window is destroyed during the wait; after the call the
    // window is touched only while it still holds it.
    QPointer<TfrmAccountPwd> Self(this);
    // The request waits with the event loop running: no second click and no close meanwhile.
    SetBusy(true);
    std::string ErrMsg;
    const bool Done = Dm->ClientTrading->ChangePassword(CustId, 0, Digest, ErrMsg);
    if (!Self)
        return;
    // The buttons come back before any message, so after a failure the trader can try again.
    SetBusy(false);
    if (!Done) {
        ShowInfo(this, ErrMsg);
        return;
    }
    ShowInfo(this, GetRes("ChangePasswordSucc", FromUtf8("操作成功.")));
    // The window is checked once more before it is closed, as the message is shown in between.
    if (Self)
        done(QDialog::Accepted);
}

void TfrmAccountPwd::SetBusy(bool Busy)
{
    FBusy = Busy;
    btnOk2->setEnabled(!Busy);
    RzButton3->setEnabled(!Busy);
}
