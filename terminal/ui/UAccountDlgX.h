#pragma once
// The account information box: the signed-in account's figures, shown again on each tick after the account
// has been recalculated.

#include "UBaseDlgEx.h"

class QLineEdit;
class QPushButton;

class TfrmAccountDlgX : public TfrmBaseDlgEx
{
    Q_OBJECT
public:
    explicit TfrmAccountDlgX(TAppDM* DM, QWidget* Parent = nullptr);

    void DoTickUpdate(TTickUpdateObserver* Sender, const TTickRec& Tick) override;
    void ShowValues();

    QLineEdit* edtAccount;
    QLineEdit* edtName;
    QLineEdit* edtComm;
    QLineEdit* edtPrm;
    QLineEdit* edtMt;
    QLineEdit* edtNet;
    QLineEdit* edtTrades;
    QLineEdit* edtBalance;
    QLineEdit* edtEquity;
    QLineEdit* edtusedMrg;
    QLineEdit* edtusedMrgScale;
    QLineEdit* edtusblMrg;
    QLineEdit* edtusblMrgScale;
    QLineEdit* edtMC;
    QPushButton* RzButton3;

private:
    void BuildComponents();
};
