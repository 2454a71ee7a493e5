#pragma once
// The password change window: the old password is checked against the account's digest, the new one must be
// confirmed; the change is a waiting request of the trading session.

#include "UBaseDlgEx.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmAccountPwd : public TfrmBaseDlgEx
{
    Q_OBJECT
public:
    explicit TfrmAccountPwd(TAppDM* DM, QWidget* Parent = nullptr);

    bool Busy() const { return FBusy; }

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QPushButton* btnOk2;
    QPushButton* RzButton3;

    void btnOk2Click();

protected:
    // Not while a request waits for its reply.
    bool CanLeave() const override { return !FBusy; }

private:
    void BuildComponents();
    void SetBusy(bool Busy);

    bool FBusy = false;
};
