#pragma once
// What the order dialogs share: their common components (account strip, price labels, read-only edits, the
// waiting, OK and failed pages), the lot combos, the colours of prices and refused values, and the
// registration as the session's trade-result receiver for the time of a modal run.

#include "UOrderRules.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class TAppDM;
class TClientTrading;
class TCustBillItem;
class TCustBills;
class TDecimalSpinEdit;
class TfrmBaseDlgEx;
class TProductItem;
class TTradeResultReceiver;
struct TTradeResultRec;

// Windows colour values ($BBGGRR) of the dialogs: bid and sell, ask and buy.
QColor SellPriceColor(); // 178506
QColor BuyPriceColor(); // 3071
QColor RefusedColor(); // 255
QColor WindowTextColor();

// RzPanel4 with Label19 "当前账号：" and Label20 (returned through Label20).
QWidget* MakeAccountStrip(QWidget* Parent, QLabel*& Label20);
// The grid of an order dialog's entry page: no room above its first row and below its last.
QGridLayout* MakePageGrid(QWidget* Page);
QLabel* MakePriceLabel(QWidget* Parent, const char* Name, const QColor& Color);
QLineEdit* MakeReadOnlyEdit(QWidget* Parent, const char* Name);

// A refused lot says why and gives its step and its most: room for two lines of text.
inline constexpr int LotReasonLines = 2;
// The red line below an input that says why its value is refused; hidden while it has nothing to say, its room
// (Lines lines of text) kept all the same.
QLabel* MakeReasonLabel(QWidget* Parent, const char* Name, int Lines = 1);
// The buttons of a page at the right of its row Row: placed by the page's width alone, so a price edit that widens
// for its text never moves them under the trader's mouse.
void AddButtonRow(QGridLayout* Grid, int Row, std::initializer_list<QPushButton*> Buttons);
// Reason into Label, shown exactly when it is not empty.
void ShowReason(QLabel* Label, const QString& Reason);
// A refused price's mark and reason go once the trader types into its edit again (the next submission checks it);
// a text that typing on cannot make a number ("1e5", a seventh decimal) is refused at once.
void FollowTypedPrice(TDecimalSpinEdit* Edit, QLabel* Reason);

struct TLevelRowNames
{
    const char* Box;
    const char* BoxText;
    const char* Edit;
    const char* Label;
    const char* Hint;
    const char* Reason;
};
// A level's row of Grid: its box, its spin edit, the label "参考：" and the read-only hint (HintColumns wide);
// the reason of a refused level takes the row below (Row + 1).
void AddLevelRow(QGridLayout* Grid, int Row, const TLevelRowNames& Names, int HintColumns, QCheckBox*& Box,
                 TDecimalSpinEdit*& Edit, QLineEdit*& Hint, QLabel*& Reason);

// A price edit whose value a check may refuse, with the line that says why.
struct TCheckedEdit
{
    TDecimalSpinEdit* Edit;
    QLabel* Reason;
};
// Resets every edit's colour and reason, then turns the refused one red with the bound it crossed (its text at
// the edit's decimals); true when nothing is refused.
bool ShowRefused(std::initializer_list<TCheckedEdit> Edits, TDecimalSpinEdit* Refused,
                 const OrderRules::TRefusal& Refusal);

// A price an order would carry: always (Box null) or while its box is checked.
struct TTypedPrice
{
    OrderRules::TOrderField Field;
    const QCheckBox* Box;
    const TDecimalSpinEdit* Edit;
};
// The first price to be sent whose text is no number ("", "-", "1e5") or, in a checked box, which is 0: a checked
// box never sends "no level".
OrderRules::TRefusal UnsendablePrice(std::initializer_list<TTypedPrice> Prices);

// The stop-loss and take-profit rows of the page that changes an order's levels, a part of the close and the
// pending-order dialogs.
class TLevelRows
{
public:
    QCheckBox* chbStop2 = nullptr;
    TDecimalSpinEdit* edtStop2 = nullptr;
    QLineEdit* edtStopHint2 = nullptr;
    QLabel* lblStop2Reason = nullptr;
    QCheckBox* chbLimit2 = nullptr;
    TDecimalSpinEdit* edtLimit2 = nullptr;
    QLineEdit* edtLimitHint2 = nullptr;
    QLabel* lblLimit2Reason = nullptr;

protected:
    // Adds chbStop2 "止损:" and chbLimit2 "止盈:" with their edits and hints at Row and Row + 2 of Grid, each
    // with the reason of a refusal below it; the rows up to Row + 3 are taken.
    void AddLevelRows(QGridLayout* Grid, int Row);
    // The product's digits and increment for the edits, its distances after HintPrefix in the hints.
    void ShowLevelProduct(const TProductItem& Product, const char* HintPrefix) const;
    // The bill's levels; a box is checked exactly when its level is not 0 (Click runs for a box that changes).
    void LoadLevels(const TCustBillItem& Bill, const std::function<void(QCheckBox* Box)>& Click) const;
    // The levels to send: 0 for an unchecked box.
    double StopToSend() const;
    double LimitToSend() const;
    // The refusal of a checked level whose text is no number or which is 0.
    OrderRules::TRefusal UnsendableLevel() const;
    // The edit of a refused level (Stop2 or Limit2) turns red with its bound; true when none is refused.
    bool ShowRefusedLevel(const OrderRules::TRefusal& Refusal) const;
};

struct TOrderHeader
{
    QWidget* RzPanel2 = nullptr;
    QComboBox* cmbPro = nullptr;
    QComboBox* cmbType = nullptr;
    QLabel* lblTradeType = nullptr;
    QStackedWidget* PageControl1 = nullptr;
};
// Below the account strip of the new-order and close dialogs: RzPanel2 with the product and type combos
// (Types), RzPanel3 with lblTradeType, and the page control taking the rest of Root.
TOrderHeader MakeOrderHeader(QWidget* Parent, QVBoxLayout* Root, const QStringList& Types);

// Keeps the second click of a double-click, or a key pressed again, off a button that came up under the first (see
// the unit).
class TClickThroughGuard : public QObject
{
public:
    // Page null: armed by Arm only. Target: a button, or a dialog, whose default button Return and Enter press.
    TClickThroughGuard(QWidget* Page, QWidget* Target);
    void Arm();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QObject* FPage;
    QObject* FTarget;
    QElapsedTimer FShown;
};

// The waiting, OK and failed pages of a dialog that posts an order and waits for its answer, and the page it
// shows (its own numbers: 0 and 1 the entry pages, then these); a part of the new-order and close dialogs. The
// session says what becomes of the post (sent, answered, refused, given up, settled from the lists), and the
// pages show it; the answers it hands over are this dialog's own.
class TOrderPages
{
public:
    enum TResultPage { pgWaiting = 2, pgFailed = 3, pgOK = 4 };

    int Page() const { return FPage; }

    QPushButton* RzButton4 = nullptr; // waiting page: cancel
    QLabel* Label26 = nullptr; // OK page: the confirmation
    QPushButton* RzButton5 = nullptr;
    QLabel* Label27 = nullptr; // failed page: the error text
    QPushButton* RzButton6 = nullptr;

protected:
    // Adds tbsWaiting, tbsOK and tbsFailed, in this order, to the page control after its two entry pages;
    // Header (the product and type combos) takes no input while the post waits or was given up. Dlg is the
    // dialog the pages belong to. A page's button takes no click or key within the platform's double-click
    // interval of the page coming up: that is the second click on the button before, or its key pressed again.
    void AddResultPages(QStackedWidget* PageControl1, QWidget* Header, TfrmBaseDlgEx* Dlg, TAppDM* DM);
    // The entry pages a result page leads back to: their buttons come up under its button, and the dialog's
    // default button under its key.
    void GuardEntryPages(std::initializer_list<QWidget*> Pages);
    bool Waiting() const { return FPage == pgWaiting; }
    QWidget* HeaderPanel() const { return FHeader; }
    void ShowPage(int Page);
    // The order type combo's entry page (0 or 1), its text into lblTradeType; nothing while the post is
    // outstanding.
    void ShowTradeTypePage(QComboBox* cmbType, QLabel* lblTradeType);
    // Posts through Post, which may first wait for the desk to answer what came before: the waiting page shows
    // from the start. Not sent: the session's error text on the failed page.
    void PostAndWait(const std::function<bool(std::string& ErrMsg)>& Post);
    // The session sent the post: leaving the waiting page no longer cancels it.
    void PostSent() { FPostOut = true; }
    // The waiting page's cancel: before the post is out it is cancelled and the trader told so; after, the
    // order stays with the desk and the trader is asked whether to leave all the same. True: leave.
    bool LeaveWaiting();
    // The waiting page gave up: its post is still the desk's to answer, so the dialog still shows that answer,
    // and until that answer leaving the page closes the dialog rather than offering a second order.
    bool GaveUp() const { return FGaveUp; }
    void GiveUpWaiting();
    // The answer of this dialog's post: done, the confirmation that Confirm builds on the OK page; otherwise the
    // language text of its error code on the failed page.
    void ShowTradeResult(const TTradeResultRec& Result,
                         const std::function<std::string(const TTradeResultRec& Result)>& Confirm);
    // The desk refused this dialog's post: the language text of its code on the failed page.
    void ShowPostRefused(int32_t Code);
    // What the lists showed of the post that had no answer: Text on the OK page when carried out, else on the
    // failed page.
    void ShowSettled(bool CarriedOut, const std::string& Text);

private:
    // The text of an error code on the failed page.
    void ShowFailedCode(int32_t Code);
    // The header takes input only while no post is outstanding.
    void FollowHeader();

    QStackedWidget* FPageControl1 = nullptr;
    QWidget* FHeader = nullptr;
    TfrmBaseDlgEx* FDlg = nullptr;
    TAppDM* FDM = nullptr;
    int FPage = 0;
    bool FPostOut = false;
    bool FGaveUp = false;
    std::vector<TClickThroughGuard*> FEntryGuards;
};

// Which products an order dialog lists: those that may be traded (State 1), or also the close-only ones (State
// 2) for a dialog on an order the server holds.
enum class TProductChoice { Tradable, HeldOrders };
// The products of Choice, in list order: names into the combo, symbols into Symbols.
void FillProductCombo(TAppDM* DM, QComboBox* Combo, std::vector<std::string>& Symbols, TProductChoice Choice);
// What every order dialog does once it is translated: the product combo, the level edits read-only until
// their boxes are checked, the account's id in the top strip.
void PrepareOrderDialog(TAppDM* DM, QComboBox* cmbPro, std::vector<std::string>& Symbols, TProductChoice Choice,
                        QLabel* Label20, std::initializer_list<TDecimalSpinEdit*> LevelEdits);
// A level box's edit is read-only exactly while the box is unchecked; OnEmpty (when given) proposes a level
// for an edit checked while it holds 0 that the trader did not type.
void LevelBoxClicked(QCheckBox* Box, TDecimalSpinEdit* Edit, const std::function<void()>& OnEmpty);
// Selects the entry of Symbol in the product combo; false (and no entry shown) when the combo has none.
bool SelectProductEntry(QComboBox* cmbPro, const std::vector<std::string>& Symbols, const std::string& Symbol);
// The product of a symbol, looked up at each use (a list push may have replaced it); null when gone.
TProductItem* FindProduct(TAppDM* DM, const std::string& Symbol);
// The bill of a ticket in List, likewise looked up at each use; null when gone.
TCustBillItem* FindBill(TCustBills* List, const std::string& BillId);
// Prefix followed by Pips x dUnit with the product's digits (the prefix alone for 0).
QString LevelHint(const char* Utf8Prefix, int32_t Pips, const TProductItem& Product);
// Digits and increment (dUnit x 100) of the product for each edit.
void SetLevelEdits(const TProductItem& Product, std::initializer_list<TDecimalSpinEdit*> Edits);

// Handler runs whenever the lot text changes (picked, typed or set). The lot box completes nothing by itself:
// the text it shows is the text the trader typed, and it is what the amount and the order are made of.
void OnLotEdited(QComboBox* Combo, const std::function<void()>& Handler);
// The signed-in account's lot factor (1 without an account).
double LotFactor(TAppDM* DM);
// Fills both combos with the account company's lot list (Maximum 0: all) and selects Preselect in both.
void FillLotCombos(TAppDM* DM, double Factor, int32_t Maximum, QComboBox* First, QComboBox* Second, double Preselect);
// The lot list up to a bill's open units, which are preselected (none when nothing is open); Second may be null.
void FillOpenLotCombos(TAppDM* DM, const TCustBillItem& Bill, QComboBox* First, QComboBox* Second);
void SetEditRange(TDecimalSpinEdit* Edit, const OrderRules::TLevelRange& Range);
// The amount a checked lot sends into Amount ("0" when refused); a refused lot turns Qty's text red with its
// reason (LotReason with Hint, its step and most) in Reason (when given) and as Qty's tip. True when the lot
// may be sent.
bool ShowLot(QComboBox* Qty, QLineEdit* Amount, QLabel* Reason, const OrderRules::TLot& Lot, const std::string& Hint);

// Runs Request, which waits for its reply with the event loop running: meanwhile Busy is set and Locked take no
// input, so there is no second click, no other request and no close. Success closes Dlg with the OK result; a
// failure (or no session) shows the error text and Dlg stays open.
void RunWaitingRequest(QDialog* Dlg, TAppDM* DM, bool& Busy, std::initializer_list<QWidget*> Locked,
                       const std::function<bool(TClientTrading& Trading, std::string& ErrMsg)>& Request);

// The dialog is the session's trade-result receiver while this lives (none when DM has no session).
class TTradeDlgRegistration
{
public:
    TTradeDlgRegistration(TAppDM* DM, TTradeResultReceiver* Dlg);
    ~TTradeDlgRegistration();
    TTradeDlgRegistration(const TTradeDlgRegistration&) = delete;
    TTradeDlgRegistration& operator=(const TTradeDlgRegistration&) = delete;

private:
    TAppDM* FDM;
    TTradeResultReceiver* FDlg;
};
