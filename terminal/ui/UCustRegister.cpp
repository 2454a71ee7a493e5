/*
 * A new-customer registration form. On submit the fields are checked in a fixed order, and the
 * first failing field gets a red label and the focus. When every check passes, the dialog connects
 * to the fastest server, activates the session and registers the customer. It then shows the new
 * account id in the read-only id and password fields, reports it, and accepts. Execute returns the
 * id only when that field was filled, whatever the dialog's result.
 */
#include "UCustRegister.h"

#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UClientTrading.h"
#include "UCustomers.h"
#include "UFillText.h"
#include "ULabelColor.h"
#include "UNamedControl.h"
#include "USYSResources.h"
#include "UTextCodec.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Restores the cursor however the registration ends.
struct TWaitCursor
{
    // The wait cursor is pushed here and popped on every return path of the submit handler.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmCustRegister::TfrmCustRegister(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
{
    setObjectName(QStringLiteral("frmCustRegister"));
    setWindowTitle(QStringLiteral("Customer Register"));

    auto* Top = new QVBoxLayout(this);
    auto* Header = MakeNamed<QLabel>(this, "lblHeader", "个人资料");
    QFont F = Header->font();
    F.setBold(true);
    Header->setFont(F);
    Top->addWidget(Header);
    Top->addWidget(MakeNamed<QLabel>(this, "lblHeaderHint", "请填写下列所有字段以开设账户"));

    auto* Grid = new QGridLayout;
    Top->addLayout(Grid);
    int Row = 0;
    // Row is captured by reference, so each call takes the next grid row. A Max of 0 leaves the
    // edit's length limit unchanged.
    auto AddRow = [&](QLabel*& L, const char* LName, const char* LText, QLineEdit*& E, const char* EName, int Max) {
        L = MakeNamed<QLabel>(this, LName, LText);
        E = MakeNamed<QLineEdit>(this, EName);
        if (Max > 0)
            E->setMaxLength(Max);
        Grid->addWidget(L, Row, 0);
        Grid->addWidget(E, Row, 1);
        ++Row;
    };
    AddRow(Label1, "Label1", "名称:", Edit1, "Edit1", 15);
    AddRow(Label2, "Label2", "身份证号:", Edit2, "Edit2", 18);
    Edit2->setToolTip(QStringLiteral("18位身份证号码"));
    AddRow(Label5, "Label5", "地区:", Edit3, "Edit3", 20);
    AddRow(Label9, "Label9", "地址:", Edit7, "Edit7", 100);
    AddRow(Label6, "Label6", "电话:", Edit4, "Edit4", 20);
    Edit4->setToolTip(QStringLiteral("电话号码"));
    AddRow(Label7, "Label7", "手机：", Edit5, "Edit5", 20);
    AddRow(Label8, "Label8", "E-mail:", Edit6, "Edit6", 30);
    // The id and password fields are read-only; only a successful registration fills them.
    AddRow(Label10, "Label10", "帐号ID", Edit8, "Edit8", 0);
    Edit8->setReadOnly(true);
    AddRow(Label11, "Label11", "密码", Edit9, "Edit9", 0);
    Edit9->setReadOnly(true);

    auto* Buttons = new QHBoxLayout;
    Top->addLayout(Buttons);
    Buttons->addStretch();
    AdvGlowButton1 = MakeNamed<QPushButton>(this, "AdvGlowButton1", "提交");
    AdvGlowButton2 = MakeNamed<QPushButton>(this, "AdvGlowButton2", "关闭");
    Buttons->addWidget(AdvGlowButton1);
    Buttons->addWidget(AdvGlowButton2);
    // With auto-default off, Enter in a field does not submit the form.
    AdvGlowButton1->setAutoDefault(false);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TfrmCustRegister::Button1Click);
    // Close accepts, but Execute decides by the id field, so closing without registering still
    // returns false.
    connect(AdvGlowButton2, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

bool TfrmCustRegister::Execute(std::string& NewLogin)
{
    // The exec result is ignored; only the trimmed text of the id field matters.
    exec();
    const QString Id = Edit8->text().trimmed();
    if (Id.isEmpty())
        return false;
    NewLogin = FromQString(Id);
    return true;
}

void TfrmCustRegister::ResetLabelColors()
{
    // The id and password labels are never checked, so their colours are not reset.
    for (QLabel* L : { Label1, Label2, Label5, Label9, Label6, Label7, Label8 })
        L->setPalette(QPalette());
}

void TfrmCustRegister::Button1Click()
{
    ResetLabelColors();
    const auto NotBlank = [](QLineEdit* E) { return !E->text().trimmed().isEmpty(); };
    const auto IdCard = [](QLineEdit* E) { return IsValidIdCardNo(FromQString(E->text().trimmed())); };
    const auto Phone = [](QLineEdit* E) { return IsValidPhone(FromQString(E->text().trimmed())); };
    const struct
    {
        QLineEdit* Edit;
        QLabel* Label;
        bool (*Check)(QLineEdit*);
    } Checks[] = { { Edit1, Label1, NotBlank }, { Edit3, Label5, NotBlank }, { Edit2, Label2, IdCard },
                   { Edit6, Label8, NotBlank }, { Edit7, Label9, NotBlank }, { Edit4, Label6, Phone },
                   { Edit5, Label7, Phone } };
    for (const auto& C : Checks) {
        if (!C.Check(C.Edit)) {
            SetLabelColor(C.Label, QColor(255, 0, 0));
            C.Edit->setFocus();
            return;
        }
    }

    TCustomerItem Customer;
    TWaitCursor Wait;
    // Self turns null if the dialog is destroyed during the connect or registration calls; every
    // step after them checks it before touching the widgets.
    QPointer<TfrmCustRegister> Self(this);
    std::string ErrMsg;
    if (!DM()->ConnectFastest(ErrMsg)) {
        if (Self)
            ShowInfo(this, ErrMsg);
        return;
    }
    if (!Self)
        return;
    // The id is left empty here. Afterwards it is read back from Customer.CustId as the new login.
    Customer.CustId.clear();
    Customer.FirstName = FromQString(Edit1->text().trimmed());
    Customer.itype = 0;
    Customer.IDCard = FromQString(Edit2->text());
    Customer.Area = FromQString(Edit3->text());
    Customer.Address = FromQString(Edit7->text());
    Customer.Tel = FromQString(Edit4->text());
    Customer.Mobile = FromQString(Edit5->text());
    Customer.Email = FromQString(Edit6->text());
    Customer.bCanFund = 1;
    Customer.bCanTrade = 1;

    TClientTrading& Session = *DM()->ClientTrading;
    Session.SetActive(true);
    const bool Registered = Self && Session.RegisterCustomer(&Customer, ErrMsg);
    if (!Self)
        return;
    if (!Registered) {
        // The session's ErrMsg is not shown; the trader sees the resource text or its default.
        ShowInfo(this, GetRes("RegistCustFailed", FromUtf8("注册账户失败,请稍后再试.")));
        return;
    }
    Edit8->setText(ToQString(Customer.CustId));
    // The password shown is the account id itself, as the success text also states.
    Edit9->setText(ToQString(Customer.CustId));
    FNewLogin = Customer.CustId;
    ShowInfo(this,
             FillText(GetRes("RegistCustSuccess", FromUtf8("注册账户成功, 登录名: %s  密码: %s")),
                      { Customer.CustId, Customer.CustId }));
    // The submit button is disabled before accepting, so it cannot register a second account.
    AdvGlowButton1->setEnabled(false);
    accept();
}
