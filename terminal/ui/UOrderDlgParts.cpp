/*
 * Shared parts of the order dialogs: builders for the account strip, the header, the page grids,
 * the price and reason labels, and the lot and level rows. TOrderPages moves a dialog through its
 * entry, waiting, OK and failed pages around one post. TClickThroughGuard swallows presses that
 * arrive within the double-click interval after a page change. OrderRules refusals are shown as
 * red edit text plus a reason line under the box. RunWaitingRequest and TTradeDlgRegistration tie
 * a dialog to the ClientTrading session, the first for one request and the second for the object's
 * lifetime.
 */
#include "UOrderDlgParts.h"

#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UBaseDlgEx.h"
#include "UClientTrading.h"
#include "UCompanys.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UDecimalSpinEdit.h"
#include "UNamedControl.h"
#include "UProducts.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UTradeResultRec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleHints>
#include <QVBoxLayout>

namespace {

// A Windows colour value $BBGGRR.
QColor FromWindowsColor(unsigned Value)
{
    // The low byte is red and the high byte blue, the reverse of a 0xRRGGBB value.
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

// The dialog's margins and the layouts' spacing keep the rows apart: no room above and below the rows of a strip
// or a page, so the rows and the room of every reason line fit the dialog's size.
template <typename TLayout> TLayout* MakeFlatLayout(QWidget* Parent)
{
    auto* L = new TLayout(Parent);
    const QMargins M = L->contentsMargins();
    // Only top and bottom are zeroed; the style's left and right margins stay as they are.
    L->setContentsMargins(M.left(), 0, M.right(), 0);
    return L;
}

QLabel* MakeWrappedLabel(QWidget* Parent, const char* Name)
{
    auto* L = MakeNamed<QLabel>(Parent, Name);
    L->setWordWrap(true);
    return L;
}

// A mouse press, or a key that presses a focused button or the dialog's default one.
bool PressesButton(const QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick)
        return true;
    if (Type != QEvent::KeyPress)
        return false;
    const int Key = static_cast<const QKeyEvent*>(Event)->key();
    // Only these keys count as presses; other keys, such as Tab or Escape, pass the guard.
    return Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space || Key == Qt::Key_Select;
}

} // namespace

// A page comes up where another page's button was, so the second click of a double-click on that button lands on
// the new page's own (the waiting page's 取消操作 lies under 提交, 提交 and 取消 under the failed page's 确定), and
// a key pressed again presses the new page's focused or default button: it is no answer to the page. The target
// takes no press within the platform's double-click interval of its page being shown (Page), or of Arm.
TClickThroughGuard::TClickThroughGuard(QWidget* Page, QWidget* Target)
    : QObject(Target)
    , FPage(Page)
    , FTarget(Target)
{
    // With no page, the guard starts its interval only through Arm, as the entry guards do.
    if (Page)
        Page->installEventFilter(this);
    Target->installEventFilter(this);
}

void TClickThroughGuard::Arm()
{
    FShown.start();
}

bool TClickThroughGuard::eventFilter(QObject* Watched, QEvent* Event)
{
    // Each Show of the page restarts the interval.
    if (FPage && Watched == FPage && Event->type() == QEvent::Show)
        Arm();
    else if (Watched == FTarget && PressesButton(Event))
        return FShown.isValid() && FShown.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return false;
}

QColor SellPriceColor()
{
    return FromWindowsColor(178506);
}

QColor BuyPriceColor()
{
    return FromWindowsColor(3071);
}

QColor RefusedColor()
{
    return FromWindowsColor(255);
}

QColor WindowTextColor()
{
    // Read from the application palette at each call, so it follows a change of palette.
    return QApplication::palette().color(QPalette::Text);
}

QWidget* MakeAccountStrip(QWidget* Parent, QLabel*& Label20)
{
    auto* RzPanel4 = MakeNamed<QWidget>(Parent, "RzPanel4");
    auto* L = MakeFlatLayout<QHBoxLayout>(RzPanel4);
    L->addWidget(MakeNamed<QLabel>(RzPanel4, "Label19", "当前账号："));
    Label20 = MakeNamed<QLabel>(RzPanel4, "Label20", "账户:");
    // Stretch 1 gives the account text all the spare width, and Label19 keeps its own size.
    L->addWidget(Label20, 1);
    return RzPanel4;
}

TOrderHeader MakeOrderHeader(QWidget* Parent, QVBoxLayout* Root, const QStringList& Types)
{
    TOrderHeader H;
    auto* RzPanel2 = MakeNamed<QWidget>(Parent, "RzPanel2");
    H.RzPanel2 = RzPanel2;
    auto* Top = MakeFlatLayout<QGridLayout>(RzPanel2);
    Top->addWidget(MakeNamed<QLabel>(RzPanel2, "Label2", "交易商品："), 0, 0);
    H.cmbPro = MakeNamed<QComboBox>(RzPanel2, "cmbPro");
    Top->addWidget(H.cmbPro, 0, 1);
    Top->addWidget(MakeNamed<QLabel>(RzPanel2, "Label3", "类型："), 0, 2);
    H.cmbType = MakeNamed<QComboBox>(RzPanel2, "cmbType");
    // Entries 0 and 1 of Types select the first two pages in ShowTradeTypePage.
    H.cmbType->addItems(Types);
    Top->addWidget(H.cmbType, 0, 3);
    Root->addWidget(RzPanel2);

    auto* RzPanel3 = MakeNamed<QWidget>(Parent, "RzPanel3");
    auto* Mid = MakeFlatLayout<QVBoxLayout>(RzPanel3);
    H.lblTradeType = MakeNamed<QLabel>(RzPanel3, "lblTradeType");
    Mid->addWidget(H.lblTradeType);
    Root->addWidget(RzPanel3);

    H.PageControl1 = MakeNamed<QStackedWidget>(Parent, "PageControl1");
    // The page stack takes all spare height of the root layout, so the header panels keep their
    // own heights.
    Root->addWidget(H.PageControl1, 1);
    return H;
}

QGridLayout* MakePageGrid(QWidget* Page)
{
    return MakeFlatLayout<QGridLayout>(Page);
}

QLabel* MakePriceLabel(QWidget* Parent, const char* Name, const QColor& Color)
{
    auto* L = MakeNamed<QLabel>(Parent, Name);
    QFont F = L->font();
    F.setBold(true);
    L->setFont(F);
    QPalette P = L->palette();
    P.setColor(QPalette::WindowText, Color);
    L->setPalette(P);
    return L;
}

QLineEdit* MakeReadOnlyEdit(QWidget* Parent, const char* Name)
{
    auto* E = MakeNamed<QLineEdit>(Parent, Name);
    E->setReadOnly(true);
    ShowReadOnly(E, true);
    return E;
}

QLabel* MakeReasonLabel(QWidget* Parent, const char* Name, int Lines)
{
    auto* L = MakeWrappedLabel(Parent, Name);
    // 99 is TagKeepText, so localization leaves the reason text alone.
    L->setProperty("Tag", 99);
    // Right under its box, however much room the page gives the row.
    L->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette P = L->palette();
    P.setColor(QPalette::WindowText, RefusedColor());
    L->setPalette(P);
    // Its room is kept while no reason shows: a reason that comes or goes never moves the rows and the submit
    // button under the trader's mouse.
    QSizePolicy Policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Policy.setRetainSizeWhenHidden(true);
    L->setSizePolicy(Policy);
    // As high as Lines lines of its text, whose Chinese glyphs may come from a taller font than its own.
    const QString Sample = QStringList(Lines, QString::fromUtf8("须填 0.1")).join(u'\n');
    L->setFixedHeight(L->fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft, Sample).height());
    // Hidden until ShowReason gives it a text, while its room stays reserved.
    L->hide();
    return L;
}

void AddButtonRow(QGridLayout* Grid, int Row, std::initializer_list<QPushButton*> Buttons)
{
    auto* Line = new QHBoxLayout;
    Line->addStretch(1);
    for (QPushButton* B : Buttons)
        Line->addWidget(B);
    // A column span of -1 stretches the row across every grid column, and the leading stretch
    // pushes the buttons to the right.
    Grid->addLayout(Line, Row, 0, 1, -1);
}

void ShowReason(QLabel* Label, const QString& Reason)
{
    // A null label is ignored, so callers may pass none.
    if (!Label)
        return;
    Label->setText(Reason);
    // An empty reason hides the label, and its size policy keeps its room.
    Label->setVisible(!Reason.isEmpty());
}

void FollowTypedPrice(TDecimalSpinEdit* Edit, QLabel* Reason)
{
    // textEdited fires on the trader's edits and not on setText. Because the connection's context
    // is Reason, it ends when the label is destroyed.
    QObject::connect(Edit->findChild<QLineEdit*>(), &QLineEdit::textEdited, Reason, [Edit, Reason] {
        // An empty or unfinished text is on its way to a number: the submission judges it.
        const TTypedNumber Check = Edit->TextCheck();
        const bool Refused
            = Check != TTypedNumber::Ok && Check != TTypedNumber::Empty && Check != TTypedNumber::Unfinished;
        Edit->SetFontColor(Refused ? RefusedColor() : WindowTextColor());
        ShowReason(Reason, Refused ? ToQString(TypedNumberReason(Check, Edit->DecimalPlaces())) : QString());
    });
}

OrderRules::TRefusal UnsendablePrice(std::initializer_list<TTypedPrice> Prices)
{
    for (const TTypedPrice& P : Prices) {
        // With no box, the price is judged as text alone. A checked box judges the text and the
        // value together. An unchecked box refuses nothing, since StopToSend and LimitToSend send
        // 0 for it.
        const OrderRules::TRefusal R = !P.Box ? OrderRules::TextRefusal(P.Field, P.Edit->TextCheck())
            : P.Box->isChecked() ? OrderRules::CheckedLevelRefusal(P.Field, P.Edit->TextCheck(), P.Edit->Value())
                                 : OrderRules::TRefusal();
        // The first refusal in list order is returned; an empty TRefusal means every price may be
        // sent.
        if (R.Refused())
            return R;
    }
    return {};
}

void AddLevelRow(QGridLayout* Grid, int Row, const TLevelRowNames& Names, int HintColumns, QCheckBox*& Box,
                 TDecimalSpinEdit*& Edit, QLineEdit*& Hint, QLabel*& Reason)
{
    // The widgets are placed on the grid's own widget, so the grid must already be set on a page.
    QWidget* Page = Grid->parentWidget();
    Box = MakeNamed<QCheckBox>(Page, Names.Box, Names.BoxText);
    Edit = MakeNamed<TDecimalSpinEdit>(Page, Names.Edit);
    Hint = MakeReadOnlyEdit(Page, Names.Hint);
    Reason = MakeReasonLabel(Page, Names.Reason);
    FollowTypedPrice(Edit, Reason);
    Grid->addWidget(Box, Row, 0);
    Grid->addWidget(Edit, Row, 1);
    Grid->addWidget(MakeNamed<QLabel>(Page, Names.Label, "参考："), Row, 2);
    Grid->addWidget(Hint, Row, 3, 1, HintColumns);
    // The reason takes the row below and spans the edit, label and hint columns: 2 + HintColumns,
    // for example 3 with a one-column hint.
    Grid->addWidget(Reason, Row + 1, 1, 1, 2 + HintColumns);
}

bool ShowRefused(std::initializer_list<TCheckedEdit> Edits, TDecimalSpinEdit* Refused,
                 const OrderRules::TRefusal& Refusal)
{
    bool Ok = true;
    for (const TCheckedEdit& E : Edits) {
        // Only the edit that matches the refusal turns red; a null Refused clears every edit and
        // every reason.
        const bool Red = Refused && E.Edit == Refused;
        E.Edit->SetFontColor(Red ? RefusedColor() : WindowTextColor());
        ShowReason(E.Reason, Red ? ToQString(OrderRules::RefusalText(Refusal, E.Edit->DecimalPlaces())) : QString());
        // False when any edit in the list was the refused one.
        Ok = Ok && !Red;
    }
    return Ok;
}

void TLevelRows::AddLevelRows(QGridLayout* Grid, int Row)
{
    // The stop row uses Row and Row + 1 (its reason); the limit row uses Row + 2 and Row + 3.
    AddLevelRow(Grid, Row, { "chbStop2", "止损:", "edtStop2", "Label15", "edtStopHint2", "lblStop2Reason" }, 1,
                chbStop2, edtStop2, edtStopHint2, lblStop2Reason);
    AddLevelRow(Grid, Row + 2, { "chbLimit2", "止盈:", "edtLimit2", "Label16", "edtLimitHint2", "lblLimit2Reason" }, 1,
                chbLimit2, edtLimit2, edtLimitHint2, lblLimit2Reason);
}

void TLevelRows::ShowLevelProduct(const TProductItem& Product, const char* HintPrefix) const
{
    // Decimal places and step follow the product before the hints show its stop and limit
    // distances.
    SetLevelEdits(Product, { edtStop2, edtLimit2 });
    edtStopHint2->setText(LevelHint(HintPrefix, Product.StopPips, Product));
    edtLimitHint2->setText(LevelHint(HintPrefix, Product.LimitPips, Product));
}

void TLevelRows::LoadLevels(const TCustBillItem& Bill, const std::function<void(QCheckBox* Box)>& Click) const
{
    edtStop2->SetValue(Bill.Stop);
    edtLimit2->SetValue(Bill.Limit);
    for (QCheckBox* Box : { chbStop2, chbLimit2 }) {
        // A stored level of 0 means none, so its box ends up unchecked.
        const bool Checked = (Box == chbStop2 ? edtStop2 : edtLimit2)->Value() != 0;
        if (Box->isChecked() != Checked) {
            Box->setChecked(Checked);
            // Click runs only for a box whose state this call changed.
            Click(Box);
        }
    }
}

double TLevelRows::StopToSend() const
{
    // An unchecked level is sent as 0, whatever the edit holds.
    return chbStop2->isChecked() ? edtStop2->Value() : 0;
}

double TLevelRows::LimitToSend() const
{
    return chbLimit2->isChecked() ? edtLimit2->Value() : 0;
}

OrderRules::TRefusal TLevelRows::UnsendableLevel() const
{
    using OrderRules::TOrderField;
    return UnsendablePrice(
        { { TOrderField::Stop2, chbStop2, edtStop2 }, { TOrderField::Limit2, chbLimit2, edtLimit2 } });
}

bool TLevelRows::ShowRefusedLevel(const OrderRules::TRefusal& Refusal) const
{
    using OrderRules::TOrderField;
    // A refusal of any other field maps to no edit, which clears the marks on both level rows.
    TDecimalSpinEdit* Edit = Refusal.Field == TOrderField::Stop2 ? edtStop2
        : Refusal.Field == TOrderField::Limit2                   ? edtLimit2
                                                                 : nullptr;
    // Qualified with :: to reach the free function of the same name rather than this member.
    return ::ShowRefused({ { edtStop2, lblStop2Reason }, { edtLimit2, lblLimit2Reason } }, Edit, Refusal);
}

void TOrderPages::AddResultPages(QStackedWidget* PageControl1, QWidget* Header, TfrmBaseDlgEx* Dlg, TAppDM* DM)
{
    FPageControl1 = PageControl1;
    FHeader = Header;
    FDlg = Dlg;
    FDM = DM;
    auto* tbsWaiting = MakeNamed<QWidget>(PageControl1, "tbsWaiting");
    auto* W = new QVBoxLayout(tbsWaiting);
    auto* Label25 = MakeNamed<QLabel>(tbsWaiting, "Label25", "请等待,订单正在处理...");
    auto* Label18 = MakeNamed<QLabel>(tbsWaiting, "Label18", "请等待系统回应,可能需要等一会");
    Label25->setProperty("Tag", 99);
    Label18->setProperty("Tag", 99);
    W->addWidget(Label25);
    W->addWidget(Label18);
    RzButton4 = MakeNamed<QPushButton>(tbsWaiting, "RzButton4", "取消操作");
    // Parented to the button, so the guard lives exactly as long as the button does.
    new TClickThroughGuard(tbsWaiting, RzButton4);
    W->addWidget(RzButton4);
    // Adding the pages in the order waiting, OK, failed fixes the stack indices that ShowPage's
    // table maps to.
    PageControl1->addWidget(tbsWaiting);

    auto* tbsOK = MakeNamed<QWidget>(PageControl1, "tbsOK");
    auto* O = new QVBoxLayout(tbsOK);
    Label26 = MakeWrappedLabel(tbsOK, "Label26");
    O->addWidget(Label26, 1);
    RzButton5 = MakeNamed<QPushButton>(tbsOK, "RzButton5", "确定");
    new TClickThroughGuard(tbsOK, RzButton5);
    O->addWidget(RzButton5);
    PageControl1->addWidget(tbsOK);

    auto* tbsFailed = MakeNamed<QWidget>(PageControl1, "tbsFailed");
    auto* F = new QVBoxLayout(tbsFailed);
    Label27 = MakeWrappedLabel(tbsFailed, "Label27");
    Label27->setProperty("Tag", 99);
    F->addWidget(Label27, 1);
    RzButton6 = MakeNamed<QPushButton>(tbsFailed, "RzButton6", "确定");
    new TClickThroughGuard(tbsFailed, RzButton6);
    F->addWidget(RzButton6);
    PageControl1->addWidget(tbsFailed);
}

void TOrderPages::ShowPage(int Page)
{
    // The page control holds the OK page before the failed one.
    static constexpr int Index[] = { 0, 1, 2, 4, 3 };
    // Going from a result page back to an entry page arms every entry guard, so a repeated click
    // or key on the result page's button does not press the entry button beneath it.
    if (FPage >= pgWaiting && Page < pgWaiting)
        for (TClickThroughGuard* Guard : FEntryGuards)
            Guard->Arm();
    FPage = Page;
    // Pages outside 0..4 fall back to stack index 0; for example, Page 3 shows stack index 4.
    FPageControl1->setCurrentIndex(Page >= 0 && Page < 5 ? Index[Page] : 0);
    FollowHeader();
}

void TOrderPages::FollowHeader()
{
    // While a post is outstanding only its pages answer: no other type, product or second order.
    if (FHeader)
        FHeader->setEnabled(!Waiting() && !FGaveUp);
}

void TOrderPages::GuardEntryPages(std::initializer_list<QWidget*> Pages)
{
    // Every button on each entry page gets a guard with no page, so only ShowPage's Arm starts its
    // interval.
    for (QWidget* Page : Pages)
        for (QAbstractButton* Button : Page->findChildren<QAbstractButton*>())
            FEntryGuards.push_back(new TClickThroughGuard(nullptr, Button));
    // Return and Enter that no focused button takes reach the dialog, which presses its default button.
    if (FDlg)
        FEntryGuards.push_back(new TClickThroughGuard(nullptr, FDlg));
}

void TOrderPages::PostAndWait(const std::function<bool(std::string& ErrMsg)>& Post)
{
    // Cleared before the post; LeaveWaiting reads it to decide whether a cancel may still be
    // tried.
    FPostOut = false;
    ShowPage(pgWaiting);
    QPointer<QStackedWidget> Pages(FPageControl1);
    std::string ErrMsg;
    const bool Posted = Post(ErrMsg);
    // Left meanwhile (the post was cancelled), or the dialog is gone: nothing more to show.
    if (!Pages || Posted || !Waiting())
        return;
    // Only a failed post that is still on the waiting page shows ErrMsg on the failed page.
    Label27->setText(ToQString(ErrMsg));
    ShowPage(pgFailed);
}

bool TOrderPages::LeaveWaiting()
{
    TClientTrading* Session = FDM ? FDM->ClientTrading.get() : nullptr;
    // A cancel is tried only while FPostOut is false; a cancel that succeeds is reported, and the
    // page may then be left.
    if (!FPostOut && Session && Session->CancelPost(FDlg)) {
        const std::string Default = FromUtf8("订单还没有发出,已经取消.");
        ShowInfo(FDlg, FDlg ? FDlg->GetRes("PostCancelled", Default) : Default);
        return true;
    }
    // Otherwise the trader decides, and the answer to the yes/no question says whether to leave.
    return AskYesNo(FDlg, FromUtf8("无法取消您的操作,系统已经接受你的请求,\n关闭这个窗口,并不会影响订单的执行"));
}

void TOrderPages::ShowTradeResult(const TTradeResultRec& Result,
                                  const std::function<std::string(const TTradeResultRec& Result)>& Confirm)
{
    const TTradeResultRec R = Result;
    // Answered: the post is over, and a refused one may be sent again from the form.
    FGaveUp = false;
    if (R.Status == TTradeResultRec::StatusDone) {
        // Confirm builds the text of the OK page from the result.
        Label26->setText(ToQString(Confirm(R)));
        ShowPage(pgOK);
        return;
    }
    // Any status other than done is shown through its error code's text.
    ShowFailedCode(R.ErrorCode);
}

void TOrderPages::ShowPostRefused(int32_t Code)
{
    FGaveUp = false;
    ShowFailedCode(Code);
}

void TOrderPages::ShowSettled(bool CarriedOut, const std::string& Text)
{
    (CarriedOut ? Label26 : Label27)->setText(ToQString(Text));
    ShowPage(CarriedOut ? pgOK : pgFailed);
}

void TOrderPages::ShowFailedCode(int32_t Code)
{
    const std::string Default = FromUtf8("交易发生未知错误.");
    // The error code in decimal is the resource key, so code 134 looks up "134"; a key with no
    // text gets the default message.
    Label27->setText(ToQString(FDlg ? FDlg->GetRes(std::to_string(Code), Default) : Default));
    ShowPage(pgFailed);
}

void TOrderPages::GiveUpWaiting()
{
    // Acts only while waiting. FGaveUp keeps the header disabled through FollowHeader until an
    // answer clears it.
    if (!Waiting())
        return;
    USysDebugLog::LogMsg("No answer in time: the dialog says so and still takes the answer");
    const std::string Default
        = FromUtf8("服务器没有及时回复,无法确定订单是否执行.\n请查看持仓和挂单列表,再决定是否重新下单.");
    FGaveUp = true;
    Label27->setText(ToQString(FDlg ? FDlg->GetRes("NoTradeAnswer", Default) : Default));
    ShowPage(pgFailed);
}

void FillProductCombo(TAppDM* DM, QComboBox* Combo, std::vector<std::string>& Symbols, TProductChoice Choice)
{
    Combo->clear();
    Symbols.clear();
    if (!DM || !DM->Products)
        return;
    for (int I = 0; I < DM->Products->GetCount(); ++I) {
        const TProductItem* P = DM->Products->GetItem(I);
        // A product in state 1 is always listed; one in state 2 is listed only for HeldOrders.
        if (P->State != 1 && !(Choice == TProductChoice::HeldOrders && P->State == 2))
            continue;
        Symbols.push_back(P->Symbol);
        Combo->addItem(ToQString(P->sName));
    }
}

bool SelectProductEntry(QComboBox* cmbPro, const std::vector<std::string>& Symbols, const std::string& Symbol)
{
    const int Index = IndexOfText(Symbols, Symbol);
    // A symbol that is not listed clears the selection to -1 instead of leaving the earlier
    // product selected.
    if (Index < 0 || Index >= cmbPro->count()) {
        cmbPro->setCurrentIndex(-1);
        return false;
    }
    cmbPro->setCurrentIndex(Index);
    return true;
}

TProductItem* FindProduct(TAppDM* DM, const std::string& Symbol)
{
    if (Symbol.empty() || !DM || !DM->Products)
        return nullptr;
    return DM->Products->GetBySymbol(Symbol);
}

TCustBillItem* FindBill(TCustBills* List, const std::string& BillId)
{
    TCustBillItem* Bill = nullptr;
    if (BillId.empty() || !List || !List->FindBillId(BillId, Bill))
        return nullptr;
    return Bill;
}

QString LevelHint(const char* Utf8Prefix, int32_t Pips, const TProductItem& Product)
{
    // The distance is Pips times the product's unit, so 30 pips at a unit of 0.01 is 0.3,
    // formatted with the product's digits after the prefix.
    return ToQString(FromUtf8(Utf8Prefix) + FormatAmountPlain(Product.Digit, true, "", Pips * Product.dUnit));
}

void SetLevelEdits(const TProductItem& Product, std::initializer_list<TDecimalSpinEdit*> Edits)
{
    for (TDecimalSpinEdit* E : Edits) {
        E->SetDecimalPlaces(Product.Digit);
        // One step is a hundred units, for example 1 for a unit of 0.01.
        E->SetIncrement(Product.dUnit * 100);
    }
}

void OnLotEdited(QComboBox* Combo, const std::function<void()>& Handler)
{
    // An inline completion would show (and send) a lot the trader never typed: "0" completed to "0.1".
    // Nor is a typed text ever added to the offered lots (Return would insert it).
    if (Combo->isEditable()) {
        Combo->setCompleter(nullptr);
        Combo->setInsertPolicy(QComboBox::NoInsert);
    }
    // Typed text and a chosen entry both run Handler.
    QObject::connect(Combo, &QComboBox::editTextChanged, Combo, [Handler] { Handler(); });
    QObject::connect(Combo, &QComboBox::activated, Combo, [Handler] { Handler(); });
}

double LotFactor(TAppDM* DM)
{
    // Without a customer the factor is 1.
    return DM && DM->Customer ? DM->Customer->GetUnitLots() : 1;
}

void FillLotCombos(TAppDM* DM, double Factor, int32_t Maximum, QComboBox* First, QComboBox* Second, double Preselect)
{
    TStringList Items;
    OrderRules::FillLotList(DM && DM->Company ? DM->Company->QtyList : std::string(), Factor, Maximum, Items);
    // The index is found once and set on both combos.
    const int Index = IndexOfFloatStr(Items, Preselect);
    for (QComboBox* Combo : { First, Second }) {
        // Either combo may be null.
        if (!Combo)
            continue;
        Combo->clear();
        for (const std::string& Item : Items)
            Combo->addItem(ToQString(Item));
        Combo->setCurrentIndex(Index);
    }
}

void FillOpenLotCombos(TAppDM* DM, const TCustBillItem& Bill, QComboBox* First, QComboBox* Second)
{
    const double Factor = LotFactor(DM);
    const int32_t OpenQty = Bill.Qty - Bill.CloseQty;
    if (OpenQty >= 1) {
        // The open quantity caps the list and, scaled by Factor, is preselected; for example, 5
        // open at a factor of 0.1 preselects 0.5.
        FillLotCombos(DM, Factor, OpenQty, First, Second, Factor * OpenQty);
        return;
    }
    // Nothing open: no lot is offered (a maximum of 0 would offer them all).
    for (QComboBox* Combo : { First, Second })
        if (Combo)
            Combo->clear();
}

void SetEditRange(TDecimalSpinEdit* Edit, const OrderRules::TLevelRange& Range)
{
    Edit->SetRange(Range.Min, Range.Max);
}

bool ShowLot(QComboBox* Qty, QLineEdit* Amount, QLabel* Reason, const OrderRules::TLot& Lot, const std::string& Hint)
{
    Amount->setText(QString::number(Lot.Amount));
    // Only an editable combo has a line edit to colour.
    if (QLineEdit* Line = Qty->lineEdit()) {
        QPalette P = Line->palette();
        P.setColor(QPalette::Text, Lot.Ok() ? WindowTextColor() : RefusedColor());
        Line->setPalette(P);
    }
    const QString Why = Lot.Ok() ? QString() : ToQString(OrderRules::LotReason(Lot, Hint));
    // The reason shows both as the tooltip and in the reason label, which may be null.
    Qty->setToolTip(Why);
    ShowReason(Reason, Why);
    return Lot.Ok();
}

void RunWaitingRequest(QDialog* Dlg, TAppDM* DM, bool& Busy, std::initializer_list<QWidget*> Locked,
                       const std::function<bool(TClientTrading& Trading, std::string& ErrMsg)>& Request)
{
    const auto SetBusy = [&](bool On) {
        Busy = On;
        for (QWidget* W : Locked)
            W->setEnabled(!On);
    };
    QPointer<QDialog> Self(Dlg);
    // The locked widgets stay disabled while Request runs, so they cannot start a second request.
    SetBusy(true);
    std::string ErrMsg;
    // Without a session, Request is not called and the result counts as a failure with an empty
    // ErrMsg.
    const bool Done = DM && DM->ClientTrading && Request(*DM->ClientTrading, ErrMsg);
    // The wait ran the event loop: a dialog freed meanwhile is not touched again.
    if (!Self)
        return;
    SetBusy(false);
    if (Done) {
        // Success closes the dialog as accepted; a failure shows ErrMsg and keeps the dialog open.
        Dlg->done(QDialog::Accepted);
        return;
    }
    ShowInfo(Dlg, ErrMsg);
}

TTradeDlgRegistration::TTradeDlgRegistration(TAppDM* DM, TTradeResultReceiver* Dlg)
    : FDM(DM)
    , FDlg(Dlg)
{
    // Registered for this object's lifetime; the destructor clears the same dialog.
    if (FDM && FDM->ClientTrading)
        FDM->ClientTrading->SetTradeDlg(FDlg);
}

TTradeDlgRegistration::~TTradeDlgRegistration()
{
    if (FDM && FDM->ClientTrading)
        FDM->ClientTrading->ClearTradeDlg(FDlg);
}

void PrepareOrderDialog(TAppDM* DM, QComboBox* cmbPro, std::vector<std::string>& Symbols, TProductChoice Choice,
                        QLabel* Label20, std::initializer_list<TDecimalSpinEdit*> LevelEdits)
{
    FillProductCombo(DM, cmbPro, Symbols, Choice);
    for (TDecimalSpinEdit* E : LevelEdits)
        E->setReadOnly(true);
    if (DM && DM->Customer)
        Label20->setText(ToQString(DM->Customer->CustId));
}

void TOrderPages::ShowTradeTypePage(QComboBox* cmbType, QLabel* lblTradeType)
{
    // The type cannot change the page while a post waits or after the dialog gave up waiting.
    if (Waiting() || FGaveUp)
        return;
    const int Index = cmbType->currentIndex();
    // Only types 0 and 1 have entry pages; any other index only changes the label.
    if (Index == 0 || Index == 1)
        ShowPage(Index);
    lblTradeType->setText(cmbType->currentText());
}

void LevelBoxClicked(QCheckBox* Box, TDecimalSpinEdit* Edit, const std::function<void()>& OnEmpty)
{
    // An unchecked level cannot be edited.
    Edit->setReadOnly(!Box->isChecked());
    // A 0 the trader typed is no empty level: it stays, to be refused as typed.
    if (Box->isChecked() && Edit->Value() == 0 && !Edit->Typed() && OnEmpty)
        OnEmpty();
}
