#pragma once
// The period choice of the account statements: from the first of the server's present month to its present
// time, confirmed only when the end is not before the start.

#include "TDateTime.h"
#include "UBaseDlgEx.h"

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class TfrmAccountRpt : public TfrmBaseDlgEx
{
    Q_OBJECT
public:
    explicit TfrmAccountRpt(TAppDM* DM, QWidget* Parent = nullptr);

    // Shows the window modally; true, with the two dates, when it closed with OK.
    bool Execute(TDateTime& StartDate, TDateTime& EndDate);

    // The pickers' values as date-times.
    TDateTime StartDate() const;
    TDateTime EndDate() const;
    void SetPeriod(TDateTime Start, TDateTime End);

    QLineEdit* edtAccount;
    QLineEdit* edtName;
    QDateTimeEdit* DateTimePicker1;
    QDateTimeEdit* DateTimePicker2;
    QPushButton* AdvGlowButton4;
    QPushButton* RzButton3;

    void AdvGlowButton4Click();

private:
    void BuildComponents();
};
