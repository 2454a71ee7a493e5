#pragma once
// The new-order dialog: a market or pending entry order for one product with its lots, stop-loss and
// take-profit levels, checked by the order rules, posted to the server, then a waiting page until the trade
// result arrives, shown as a confirmation or as the text of its error code.

#include "UBaseDlgEx.h"
#include "UOrderDlgParts.h"
#include "UOrderRules.h"
#include "UTradeTypes.h"

#include <memory>
#include <string>
#include <vector>

class QRadioButton;

class TfrmOrderNewDlg : public TfrmBaseDlgEx, public TOrderPages
{
    Q_OBJECT
public:
    // The entry pages' numbers (the dialog's own, not the page control's indices).
    enum TPage { pgMarket = 0, pgPending = 1 };

    explicit TfrmOrderNewDlg(TAppDM* DM, QWidget* Parent = nullptr);
    ~TfrmOrderNewDlg() override;

    // True when the dialog was closed from the confirmation page.
    bool ExecuteMarket(const std::string& Symbol, TTradeType TradeType);
    bool ExecutePending(const std::string& Symbol, TTradeType TradeType);

    void InitDialog() override;
    void DoTickUpdate(TTickUpdateObserver* Sender, const TTickRec& Tick) override;
    void DoTradeResult(uint16_t Cmd, const TTradeResultRec& Result) override;
    void DoPostRefused(int32_t Code) override { ShowPostRefused(Code); }
    void DoPostSent() override { PostSent(); }
    void DoPostGivenUp() override { GiveUpWaiting(); }
    void DoPostSettled(const TPostFate& Fate) override;
    virtual void ProductChanged();

    // The last order record filled at a submission.
    const TCustBillItem& Bill() const { return *FBill; }

    // Components (object names as the translation looks them up).
    QLabel* Label20;
    QComboBox* cmbPro;
    QComboBox* cmbType;
    QLabel* lblTradeType;
    QStackedWidget* PageControl1;
    QRadioButton* rbSell0;
    QRadioButton* rbBuy0;
    QLabel* lblSell0;
    QLabel* lblBuy0;
    QComboBox* cmbQty;
    QLineEdit* edtAmount;
    QLabel* lblQtyReason;
    QCheckBox* chbStop;
    TDecimalSpinEdit* edtStop;
    QLineEdit* edtStopHint;
    QLabel* lblStopReason;
    QCheckBox* chbLimit;
    TDecimalSpinEdit* edtLimit;
    QLineEdit* edtLimitHint;
    QLabel* lblLimitReason;
    QPushButton* btnOK;
    QPushButton* RzButton2;
    QRadioButton* rbSell;
    QRadioButton* rbBuy;
    QLabel* lblSell;
    QLabel* lblBuy;
    QComboBox* cmbPendType;
    QComboBox* cmbQty2;
    QLineEdit* edtAmount2;
    QLabel* lblQty2Reason;
    TDecimalSpinEdit* edtStopLimit;
    QLineEdit* edtStopLimitHint;
    QLabel* lblStopLimitReason;
    QCheckBox* chbStop2;
    TDecimalSpinEdit* edtStop2;
    QLineEdit* edtStopHint2;
    QLabel* lblStop2Reason;
    QCheckBox* chbLimit2;
    TDecimalSpinEdit* edtLimit2;
    QLineEdit* edtLimitHint2;
    QLabel* lblLimit2Reason;
    QPushButton* RzButton1;
    QPushButton* RzButton3;

    // Handlers (the user's actions run them; code that changes a control calls them where that is wanted).
    void cmbProChange();
    void cmbTypeChange();
    void cmbQtyChange();
    void cmbQty2Change();
    void chbStopClick(QCheckBox* Box);
    void chbStop2Click(QCheckBox* Box);
    void rbSell0Click();
    void rbSellClick();
    void cmbPendTypeChange();
    void edtStopDownClick(TDecimalSpinEdit* Sender);
    void edtStopUpClick(TDecimalSpinEdit* Sender);
    void btnOKClick();
    void RzButton4Click();
    void RzButton6Click();

protected:
    bool CanLeave() const override { return !Waiting(); }

private:
    // What a sent order's confirmation is built from, kept when it was sent.
    struct TSentOrder
    {
        bool Market = true;
        std::string SideKey;
        int32_t Amount = 0;
        int32_t DAmount = 0;
        std::string ProductName;
    };

    bool Execute(const std::string& Symbol, TTradeType TradeType, bool Pending);
    void BuildComponents();
    void SelectProduct(const std::string& Symbol);
    // The selected product, looked up by symbol at each use (a list push may have replaced it); null when none.
    TProductItem* Product() const;
    void ShowPrices(const TProductItem& P);
    void HintsAndBounds(const TProductItem& P);
    // The entry price's range of the pending type shown, and its proposal for a new side or type (never over a
    // typed price).
    void ShowEntryRange(const TProductItem& P);
    void ProposeEntryPrice();
    // The lot of a lot combo as it would be sent, its unit size and the hint of a refused one.
    int32_t UnitSize() const;
    OrderRules::TLot Lot(QComboBox* Qty) const;
    std::string LotHint() const;
    TDecimalSpinEdit* FieldEdit(OrderRules::TOrderField Field) const;

    std::vector<std::string> FSymbols;
    std::unique_ptr<TCustBillItem> FBill;
    std::string FSymbol;
    TSentOrder FSent;
};
