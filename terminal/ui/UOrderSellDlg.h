#pragma once
// The close dialog of one open position: its close page closes it in whole or in part at the market price
// and waits on a waiting page for the trade result; its modify page changes the stop-loss and take-profit
// levels with a request that waits for its reply. The position is found again by its ticket at each use.

#include "UBaseDlgEx.h"
#include "UOrderDlgParts.h"

#include <memory>
#include <string>
#include <vector>

class TfrmOrderSellDlg : public TfrmBaseDlgEx, public TOrderPages, public TLevelRows
{
    Q_OBJECT
public:
    enum TPage { pgClose = 0, pgUpdate = 1 };

    explicit TfrmOrderSellDlg(TAppDM* DM, QWidget* Parent = nullptr);
    ~TfrmOrderSellDlg() override;

    // True when the close was confirmed; false at once when the ticket is not an open position.
    bool ExecuteClose(const std::string& BillId, bool StoreFlag);
    // True when the levels were changed.
    bool ExecuteModify(const std::string& BillId);

    void InitDialog() override;
    void DoTickUpdate(TTickUpdateObserver* Sender, const TTickRec& Tick) override;
    void DoTradeResult(uint16_t Cmd, const TTradeResultRec& Result) override;
    void DoPostRefused(int32_t Code) override { ShowPostRefused(Code); }
    void DoPostSent() override { PostSent(); }
    void DoPostGivenUp() override { GiveUpWaiting(); }
    void DoPostSettled(const TPostFate& Fate) override;

    const TCustBillItem& CloseBill() const { return *FCloseBill; }

    QLabel* Label20;
    QComboBox* cmbPro;
    QComboBox* cmbType;
    QLabel* lblTradeType;
    QStackedWidget* PageControl1;
    QLineEdit* sEdit2;
    QComboBox* cmbBS;
    QLineEdit* RzEdit2;
    QLineEdit* edtCPrice;
    QLineEdit* sEdit1;
    QComboBox* cmbQty;
    QLabel* lblQtyReason;
    QLineEdit* edtAmount;
    QPushButton* btnOK;
    QPushButton* RzButton2;
    QComboBox* cmbBS2;
    QLineEdit* edtCPrice2;
    QComboBox* cmbQty2;
    QLineEdit* edtAmount2;
    QPushButton* btnOk2;
    QPushButton* RzButton3;
    QWidget* tbsUpdate;

    void cmbTypeChange();
    void cmbQtyChange();
    void cmbQty2Change();
    void chbStop2Click(QCheckBox* Box);
    void btnOKClick();
    void btnOk2Click();
    void RzButton4Click();
    void RzButton6Click();

protected:
    // Not while an order is with the server or a change waits for its reply.
    bool CanLeave() const override { return !Waiting() && !FBusy; }

private:
    // What the close confirmation is built from, kept when the request was sent.
    struct TSentClose
    {
        std::string SideKey;
        int32_t PositionAmount = 0;
        double OpenPrice = 0;
        int32_t CloseAmount = 0;
        int32_t DAmount = 0;
        std::string ProductName;
    };

    void BuildComponents();
    bool Open(const std::string& BillId);
    void SelectProduct(const std::string& Symbol);
    // The open position and its product, looked up again at each use; null when gone.
    TCustBillItem* Position() const;
    TProductItem* Product() const;
    void LoadBill(const TCustBillItem& Bill);
    void ShowClosePrice(const TCustBillItem& Bill, const TProductItem& P);
    void LevelBounds(const TCustBillItem& Bill, const TProductItem& P);
    // The lot of Qty as it would close Bill, its amount into Amount or the lot box red.
    OrderRules::TLot ShowCloseLot(const TCustBillItem& Bill, QComboBox* Qty, QLineEdit* Amount) const;
    // Closes the dialog when its position has left the list while an entry page shows.
    bool PositionGone();

    std::vector<std::string> FSymbols;
    std::string FBillId;
    std::string FSymbol;
    std::unique_ptr<TCustBillItem> FCloseBill;
    double FStopLevel = 0;
    double FLimitLevel = 0;
    bool FStoreFlag = false;
    bool FBusy = false;
    TSentClose FSent;
};
