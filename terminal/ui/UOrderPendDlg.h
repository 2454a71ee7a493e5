#pragma once
// The dialog of one pending entry order: changes its stop-loss and take-profit levels or cancels it, each
// with a request that waits for its reply. The order is found again by its ticket at each use.

#include "UBaseDlgEx.h"
#include "UOrderDlgParts.h"

#include <memory>
#include <string>
#include <vector>

class TfrmOrderPendDlg : public TfrmBaseDlgEx, public TLevelRows
{
    Q_OBJECT
public:
    explicit TfrmOrderPendDlg(TAppDM* DM, QWidget* Parent = nullptr);
    ~TfrmOrderPendDlg() override;

    // True when the order was changed or cancelled; raises "not Found Bill" when the ticket is no pending order.
    bool Execute(const std::string& BillId);

    void InitDialog() override;
    void DoTickUpdate(TTickUpdateObserver* Sender, const TTickRec& Tick) override;

    bool Busy() const { return FBusy; }

    QLabel* Label20;
    QWidget* RzPanel2;
    QComboBox* cmbPro;
    QComboBox* cmbType;
    QLabel* lblTradeType;
    QComboBox* cmbBS2;
    QLineEdit* edtCPrice2;
    QComboBox* cmbQty2;
    QLineEdit* edtAmount2;
    QPushButton* btnOk2;
    QPushButton* RzButton1;
    QPushButton* RzButton3;
    QWidget* tbsUpdate;

    void cmbQty2Change();
    void chbStop2Click(QCheckBox* Box);
    void btnOk2Click();
    void RzButton1Click();

protected:
    // Not while a request waits for its reply.
    bool CanLeave() const override { return !FBusy; }

private:
    void BuildComponents();
    TCustBillItem* Order() const;
    TProductItem* Product() const;
    void LoadBill(const TCustBillItem& Bill);
    // Closes the dialog when its order has left the list.
    bool OrderGone();

    std::vector<std::string> FSymbols;
    std::string FBillId;
    std::string FSymbol;
    std::unique_ptr<TCustBillItem> FModBill;
    bool FBusy = false;
};
