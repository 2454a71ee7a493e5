/*
 * Builds the statement period box: read-only account and name, start and end date-time pickers,
 * submit and cancel. The period is preset from AccountRules::StatementPeriodStart of the server's
 * now (the local now without system parameters) up to that now; submit closes the box only when
 * StatementPeriodAccepted takes the period, and Execute runs it modally and hands the picked dates
 * back. Dates pass between TDateTime and the pickers field by field through two UTC helpers.
 */
#include "UAccountRpt.h"

#include "UAccountRules.h"
#include "UAppDM.h"
#include "UCustomers.h"
#include "UDateTimeEdit.h"
#include "UNamedControl.h"
#include "UOrderDlgParts.h"
#include "USYSParams.h"
#include "UTextCodec.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The pickers hold zone-less date-times: UTC keeps every value (no daylight-saving gap).
QDateTime ToQDateTime(TDateTime Value)
{
    // The decoded fields are placed as they are into a UTC date-time, so no local zone or clock
    // change shifts them.
    const TDateTimeParts P = DecodeDateTime(Value);
    return QDateTime(QDate(P.Year, P.Month, P.Day), QTime(P.Hour, P.Minute, P.Second, P.MSec), Qt::UTC);
}

TDateTime FromQDateTime(const QDateTime& Value)
{
    const QDate D = Value.date();
    const QTime T = Value.time();
    // The fields are read back as the picker holds them, so a value set and read again returns
    // unchanged.
    return EncodeDateTime(D.year(), D.month(), D.day(), T.hour(), T.minute(), T.second(), T.msec());
}

} // namespace

TfrmAccountRpt::TfrmAccountRpt(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
{
    setObjectName(QStringLiteral("frmAccountRpt"));
    setWindowTitle(QString::fromUtf8("客户报表"));
    resize(382, 205);
    BuildComponents();
    FormCreate();
    // Without a customer the account and name stay empty.
    if (DM && DM->Customer) {
        edtAccount->setText(ToQString(DM->Customer->CustId));
        edtName->setText(ToQString(DM->Customer->FirstName));
    }
    // The server's clock is preferred, so the default period follows server time rather than this
    // machine's.
    const TDateTime Now = DM && DM->SYSParams ? DM->SYSParams->ServerNow() : NowDateTime();
    SetPeriod(AccountRules::StatementPeriodStart(Now), Now);
}

void TfrmAccountRpt::BuildComponents()
{
    auto* G = new QGridLayout(this);
    edtAccount = MakeReadOnlyEdit(this, "edtAccount");
    edtName = MakeReadOnlyEdit(this, "edtName");
    DateTimePicker1 = MakeNamed<TDateTimeEdit>(this, "DateTimePicker1");
    DateTimePicker2 = MakeNamed<TDateTimeEdit>(this, "DateTimePicker2");
    for (QDateTimeEdit* Picker : { DateTimePicker1, DateTimePicker2 }) {
        Picker->setCalendarPopup(true);
        // The pickers use UTC like the helpers, so setting and reading a date-time converts
        // nothing.
        Picker->setTimeSpec(Qt::UTC);
        Picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    const std::pair<const char*, const char*> Labels[] = {
        { "Label1", "账户：" }, { "Label2", "客户名称：" }, { "Label3", "起始日期：" }, { "Label4", "截止日期：" }
    };
    QWidget* const Fields[] = { edtAccount, edtName, DateTimePicker1, DateTimePicker2 };
    // Label in column 0, its field across columns 1 and 2.
    for (int Row = 0; Row < 4; ++Row) {
        G->addWidget(MakeNamed<QLabel>(this, Labels[Row].first, Labels[Row].second), Row, 0);
        G->addWidget(Fields[Row], Row, 1, 1, 2);
    }
    AdvGlowButton4 = MakeNamed<QPushButton>(this, "AdvGlowButton4", "提交");
    RzButton3 = MakeNamed<QPushButton>(this, "RzButton3", "取消");
    // The buttons go on row 4, under the four fields.
    G->addWidget(AdvGlowButton4, 4, 1);
    G->addWidget(RzButton3, 4, 2);
    connect(AdvGlowButton4, &QPushButton::clicked, this, [this] { Guarded([this] { AdvGlowButton4Click(); }); });
    connect(RzButton3, &QPushButton::clicked, this, [this] { reject(); });
}

TDateTime TfrmAccountRpt::StartDate() const
{
    return FromQDateTime(DateTimePicker1->dateTime());
}

TDateTime TfrmAccountRpt::EndDate() const
{
    return FromQDateTime(DateTimePicker2->dateTime());
}

void TfrmAccountRpt::SetPeriod(TDateTime Start, TDateTime End)
{
    DateTimePicker1->setDateTime(ToQDateTime(Start));
    DateTimePicker2->setDateTime(ToQDateTime(End));
}

void TfrmAccountRpt::AdvGlowButton4Click()
{
    // A period that is not accepted leaves the box open as it is.
    if (AccountRules::StatementPeriodAccepted(StartDate(), EndDate()))
        done(QDialog::Accepted);
}

bool TfrmAccountRpt::Execute(TDateTime& Start, TDateTime& End)
{
    // Start and End are written only when the box was accepted; after a cancel they keep what the
    // caller gave.
    if (exec() != QDialog::Accepted)
        return false;
    Start = StartDate();
    End = EndDate();
    return true;
}
