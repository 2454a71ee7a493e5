/*
 * Drives the new-order dialog TfrmOrderNewDlg against a simulated dealing desk. Each test opens
 * the dialog for a market or pending order through RunModal and acts on its widgets inside the
 * modal loop. It then checks the 5301 requests the desk received, through Orders, LastOrder and
 * SentValue, and the bills the data module holds. The fixtures differ only in the desk's
 * configuration or products: lots in tenths, a malformed or odd lot list, an eight-digit quote,
 * and a product table for the price cases. The cases cover proposed stop, limit and entry prices
 * with their bounds; typed prices and lots refused with a red box and a reason; the waiting page
 * and its give-up; late or stray results; and clicks and keys that come again after a submit.
 */
#include "DialogTestSupport.h"
#include "UCustBillItem.h"
#include "UDecimalSpinEdit.h"
#include "UIPTrading.h"
#include "UOrderNewDlg.h"
#include "UProducts.h"
#include "USYSResources.h"
#include "UTextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTimer>

#include <memory>

using namespace DialogTest;

namespace {

// EURUSD on the desk: bid 1.08500, ask 1.08502, 5 digits, dUnit 0.0001, 10 pips for stops, limits and entries.
const QColor Red(255, 0, 0);

// The base fixture adds lookups into the data module's language resources and a count of the
// orders the desk has seen. Every market and pending order in these tests goes out as request
// 5301.
class OrderNewDialog : public DialogFixture
{
protected:
    using DialogFixture::DialogFixture;

    // Reads a key from the resources' default section. Expectations therefore follow whatever the
    // language table holds rather than a copy of its text.
    QString Text(const char* Key) const { return ToQString(FDM->Resources->GetRes("", Key, "")); }
    // The text shown for a refusal code is the resource keyed by the code's decimal digits. When
    // the table has no such entry, a fixed unknown-error text is used.
    QString ErrorText(int Code) const
    {
        return ToQString(FDM->Resources->GetRes("", std::to_string(Code), FromUtf8("交易发生未知错误.")));
    }
    // Tests take this count before and after a dialog to prove how many orders actually went out.
    int Orders() const { return FDesk.Trading->Requests(5301); }
    // A sell of EURUSD, a pending order's or a market order's dialog.
    static bool ExecuteSell(TfrmOrderNewDlg& Dlg, bool Pending)
    {
        return Pending ? Dlg.ExecutePending("EURUSD", TTradeType::ttSell)
                       : Dlg.ExecuteMarket("EURUSD", TTradeType::ttSell);
    }
};

// The practice account trades in tenths of a lot.
TDeskTradingConfig TenthLots()
{
    // Tenths of a lot: a unit of 10000 where a whole lot holds 100000. So Qty 3 shows as lot 0.3
    // and sends Amount 30000. DefaultQty 2 makes the lot box open at 0.2.
    TDeskTradingConfig C = SessionTest::DealingConfig();
    C.Accounts[0].UnitSize = 10000;
    C.Accounts[0].DefaultQty = 2;
    return C;
}

class OrderNewDialogTenths : public OrderNewDialog
{
protected:
    OrderNewDialogTenths()
        : OrderNewDialog(TenthLots())
    {
    }
};

TDeskTradingConfig BadLotList()
{
    // The list holds x, which is no number, so the dialog is expected to fall back to its built-in
    // list. The fixture also sets DisablePendBill to 1, and its test expects the type combo to be
    // disabled on market orders.
    TDeskTradingConfig C = SessionTest::DealingConfig();
    C.LotLists["C01"] = "1;x;5";
    C.SysParams.push_back({ "DisablePendBill", "1" });
    return C;
}

class OrderNewDialogBadLots : public OrderNewDialog
{
protected:
    OrderNewDialogBadLots()
        : OrderNewDialog(BadLotList())
    {
    }
};

// A desk quoting EURUSD with 8 digits (bid 1.23456781, ask 1.23456783), one digit more than a price shows.
std::vector<TDeskProduct> EightDigits()
{
    // Eight digits are given to the desk here, but the first test below asserts that the data
    // module's product reports 7. dUnit 0.0001 keeps 10 pips at 0.0010.
    TDeskProduct P("EURUSD", 8, 1.23456781, 2);
    P.Unit = 0.0001;
    return { P };
}

class OrderNewDialogEightDigits : public OrderNewDialog
{
protected:
    OrderNewDialogEightDigits()
        : OrderNewDialog(SessionTest::DealingConfig(), EightDigits())
    {
    }
};

} // namespace

// For each side and each level box, the proposal is read exactly as shown. It is nine characters:
// one integer digit, a point and seven decimals. It must be accepted and sent as that very number.
TEST_F(OrderNewDialogEightDigits, AProductOfMoreDigitsThanAPriceShowsGetsProposalsThatAreSentAsShown)
{
    ASSERT_EQ(FDM->Products->GetBySymbol("EURUSD")->Digit, 7) << "the digits a price box and a text show";
    for (const bool Sell : { true, false })
        for (const char* BoxName : { "chbStop", "chbLimit" }) {
            const std::string Name = std::string(Sell ? "sell " : "buy ") + BoxName;
            const int Before = Orders();
            TfrmOrderNewDlg Dlg(FDM.get());
            QString Shown;
            RunModal(
                Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", Sell ? TTradeType::ttSell : TTradeType::ttBuy); },
                [&] {
                    Dlg.findChild<QCheckBox*>(BoxName)->click();
                    TDecimalSpinEdit* Edit = QString(BoxName) == "chbStop" ? Dlg.edtStop : Dlg.edtLimit;
                    Shown = Edit->text();
                    EXPECT_EQ(Shown.size(), 9) << Name << ": " << Shown.toStdString();
                    Dlg.btnOK->click();
                    // ASSERT inside a lambda only leaves that lambda. The reason label's text is
                    // printed so a failure tells why the dialog stayed on its page.
                    ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }))
                        << Name << ": " << Shown.toStdString() << " refused: "
                        << Dlg.findChild<QLabel*>(QString(BoxName) == "chbStop" ? "lblStopReason" : "lblLimitReason")
                               ->text()
                               .toStdString();
                });
            ASSERT_EQ(Orders(), Before + 1) << Name;
            EXPECT_EQ(SentValue(LastOrder(5301), QString(BoxName) == "chbStop" ? "Stop" : "Limit"), Shown.toDouble())
                << Name << ": " << LastOrder(5301);
        }
}

TEST_F(OrderNewDialog, AMarketOrderIsSentAtItsSidesPriceAndConfirmedWithTheDeal)
{
    struct TCase
    {
        const char* Name;
        TTradeType Side;
        bool Stop, Limit;
        double Proposed; // the level a checked box proposes
        const char* Sent;
        double Deal;
    };
    // Levels lie 10 pips (0.0010) from the market. A sell's stop proposal is Ask + 10 = 1.08602,
    // and a buy's limit is Bid + 10 = 1.086. ttAll opens with buy selected: rbSell0 stays
    // unchecked, the order goes out as itype=1 and deals at the ask 1.08502. Its stop proposal is
    // therefore Bid - 10 = 1.084.
    const TCase Cases[] = {
        { "buy without levels", TTradeType::ttBuy, false, false, 0, "itype=1 stype=MO Qty=1 Amount=100000", 1.08502 },
        { "sell with the stop its box proposes", TTradeType::ttSell, true, false, 1.08602, "Stop=1.08602 Limit=0",
          1.085 },
        { "buy with the limit its box proposes", TTradeType::ttBuy, false, true, 1.086, "Stop=0 Limit=1.086", 1.08502 },
        { "sell with the stop at its upper bound", TTradeType::ttAll, true, false, 1.084, "itype=1", 1.08502 },
    };
    for (const TCase& C : Cases) {
        // Open bills persist across cases, so the count is taken before each one; each deal adds
        // exactly one.
        const int Before = FDM->OpenBills->GetCount();
        TfrmOrderNewDlg Dlg(FDM.get());
        std::string Confirmation;
        const bool Ok = RunModal(
            Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", C.Side); },
            [&] {
                EXPECT_EQ(Dlg.rbSell0->isChecked(), C.Side == TTradeType::ttSell) << C.Name;
                EXPECT_EQ(Dlg.lblSell0->text(), "1.08500");
                EXPECT_EQ(Dlg.lblBuy0->text(), "1.08502");
                EXPECT_EQ(Dlg.edtAmount->text(), "100000");
                if (C.Stop) {
                    Dlg.chbStop->click();
                    EXPECT_NEAR(Dlg.edtStop->Value(), C.Proposed, 1e-9) << C.Name;
                }
                if (C.Limit) {
                    Dlg.chbLimit->click();
                    EXPECT_NEAR(Dlg.edtLimit->Value(), C.Proposed, 1e-9) << C.Name;
                }
                Dlg.btnOK->click();
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; })) << C.Name;
                // Label26 holds the confirmation on the OK page. RzButton5 closes the dialog from
                // there, and RunModal then returns true.
                Confirmation = Dlg.Label26->text().toStdString();
                Dlg.RzButton5->click();
            });
        EXPECT_TRUE(Ok) << C.Name;
        EXPECT_NE(LastOrder(5301).find(C.Sent), std::string::npos) << C.Name << ": " << LastOrder(5301);
        ASSERT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == Before + 1; })) << C.Name;
        // The newest open bill is this case's deal. Its OpenPrice is the side's price: Ask 1.08502
        // for a buy, Bid 1.085 for a sell.
        const TCustBillItem* Position = FDM->OpenBills->GetItem(FDM->OpenBills->GetCount() - 1);
        EXPECT_NEAR(Position->OpenPrice, C.Deal, 1e-9) << C.Name;
        const QString Side = Text(C.Side == TTradeType::ttSell ? "Sell" : "Buy");
        // Built from the bill number, the side's language text, the lot 1.00 and the deal price.
        // The price is printed with up to 15 significant digits, so a deal at 1.085 reads 1.085
        // with no trailing zeros.
        EXPECT_EQ(QString::fromStdString(Confirmation),
                  QString::fromUtf8("市价订单 #") + QString::fromStdString(Position->BillId) + " \n\n" + Side
                      + QString::fromUtf8(" 1.00 EURUSD \n\n于价位: ") + QString::number(C.Deal, 'g', 15)
                      + QString::fromUtf8(" 成功"))
            << C.Name;
    }
}

TEST_F(OrderNewDialog, ALevelPastItsBoundTurnsItsEditRedAndSendsNothing)
{
    struct TCase
    {
        const char* Name;
        bool Pending;
        TTradeType Side;
        const char* Box; // the box to check, or null
        const char* Edit; // the edit typed into, which turns red
        const char* Value;
    };
    // Each market case lies one unit of the fifth decimal past its bound. A sell stop must be at
    // least 1.08602, so 1.08601 fails. A sell limit must be at most 1.08402, so 1.08403 fails. A
    // buy stop must be at most 1.084, so 1.08401 fails. A buy limit must be at least 1.086, so
    // 1.08599 fails.
    const TCase Cases[] = {
        { "sell stop below Ask + 10 pips", false, TTradeType::ttSell, "chbStop", "edtStop", "1.08601" },
        { "sell limit above Ask - 10 pips", false, TTradeType::ttSell, "chbLimit", "edtLimit", "1.08403" },
        { "buy stop above Bid - 10 pips", false, TTradeType::ttBuy, "chbStop", "edtStop", "1.08401" },
        { "buy limit below Bid + 10 pips", false, TTradeType::ttBuy, "chbLimit", "edtLimit", "1.08599" },
        { "buy entry at Ask is a limit above Ask - 10 pips", true, TTradeType::ttBuy, nullptr, "edtStopLimit",
          "1.08502" },
        { "buy stop entry below Ask + 10 pips", true, TTradeType::ttBuy, nullptr, "edtStopLimit", "1.08601" },
        { "sell entry at Bid is a stop above Bid - 10 pips", true, TTradeType::ttSell, nullptr, "edtStopLimit",
          "1.085" },
        { "pending sell stop below its entry + 10 pips", true, TTradeType::ttSell, "chbStop2", "edtStop2", "1.08609" },
    };
    for (const TCase& C : Cases) {
        TfrmOrderNewDlg Dlg(FDM.get());
        RunModal(
            Dlg, [&] { return C.Pending ? Dlg.ExecutePending("EURUSD", C.Side) : Dlg.ExecuteMarket("EURUSD", C.Side); },
            [&] {
                if (C.Pending)
                    Type(Dlg.edtStopLimit, "1.086"); // a sell limit entry, valid
                if (C.Box)
                    Dlg.findChild<QCheckBox*>(C.Box)->click();
                // The edit is found by object name, whichever page of the dialog holds it.
                auto* Edit = Dlg.findChild<TDecimalSpinEdit*>(C.Edit);
                Type(Edit, C.Value);
                (C.Pending ? Dlg.RzButton1 : Dlg.btnOK)->click();
                // Pumps 50 ms of events so anything the click queued has run before the color and
                // page are read.
                UWaitPump::Pump(50);
                EXPECT_EQ(Edit->FontColor(), Red) << C.Name;
                EXPECT_EQ(Dlg.Page(), C.Pending ? TfrmOrderNewDlg::pgPending : TfrmOrderNewDlg::pgMarket);
            });
        // Every case is refused before anything reaches the desk, so not one order was counted.
        EXPECT_EQ(Orders(), 0) << C.Name;
    }
}

TEST_F(OrderNewDialog, PendingOrdersOfTheFourKindsKeepTheirEntryPrice)
{
    struct TCase
    {
        TTradeType Side;
        const char* Entry;
        double Price;
        const char* Kind;
        int PendType; // picked in cmbPendType: 0 limit, 1 stop
    };
    // Entries lie 10 pips from the side's price. A buy stop is Ask + 10 = 1.08602 and a buy limit
    // Ask - 10 = 1.08402. A sell limit is Bid + 10 = 1.086 and a sell stop Bid - 10 = 1.084. ES
    // and EL are the stype each kind is expected to be sent with.
    const TCase Cases[] = { { TTradeType::ttBuy, "1.08602", 1.08602, "ES", 1 },
                            { TTradeType::ttBuy, "1.08402", 1.08402, "EL", 0 },
                            { TTradeType::ttSell, "1.086", 1.086, "EL", 0 },
                            { TTradeType::ttSell, "1.084", 1.084, "ES", 1 } };
    for (const TCase& C : Cases) {
        TfrmOrderNewDlg Dlg(FDM.get());
        QString Confirmation;
        EXPECT_TRUE(RunModal(
            Dlg, [&] { return Dlg.ExecutePending("EURUSD", C.Side); },
            [&] {
                EXPECT_EQ(Dlg.PageControl1->currentIndex(), 1);
                Dlg.cmbPendType->setCurrentIndex(C.PendType);
                Dlg.cmbPendTypeChange();
                Type(Dlg.edtStopLimit, C.Entry);
                Dlg.RzButton1->click();
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; })) << C.Entry;
                Confirmation = Dlg.Label26->text();
                Dlg.RzButton5->click();
            }));
        EXPECT_TRUE(Confirmation.startsWith(QString::fromUtf8("预约订单 #"))) << C.Entry;
        // The side's text is keyed by the side plus the kind, for example SellEL for a sell limit
        // entry.
        const QString Side = Text((std::string(C.Side == TTradeType::ttSell ? "Sell" : "Buy") + C.Kind).c_str());
        EXPECT_TRUE(Confirmation.contains(" \n\n" + Side + QString::fromUtf8(" 1.00 EURUSD \n\n于价位: ") + C.Entry))
            << Confirmation.toStdString();
        EXPECT_NE(LastOrder(5301).find(std::string("stype=") + C.Kind), std::string::npos) << LastOrder(5301);
    }
    // One pending bill per case, in the order they were placed: the first the buy stop at 1.08602,
    // the last the sell stop at 1.084.
    ASSERT_TRUE(WaitFor([&] { return FDM->PendBills->GetCount() == 4; }));
    std::vector<double> Prices;
    for (int I = 0; I < 4; ++I)
        Prices.push_back(FDM->PendBills->GetItem(I)->OpenPrice);
    EXPECT_NEAR(Prices[0], 1.08602, 1e-9);
    EXPECT_NEAR(Prices[3], 1.084, 1e-9);
}

// Lot 0.3 on a unit of 10000 is Qty 3 and Amount 30000. The confirmation prints the lot with two
// decimals, 0.30.
TEST_F(OrderNewDialogTenths, ThreeTenthsOfALotAreThreeUnitsOfTheLotFactor)
{
    TfrmOrderNewDlg Dlg(FDM.get());
    RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            EXPECT_EQ(Dlg.cmbQty->itemText(0), "0.1");
            EXPECT_EQ(Dlg.cmbQty->currentText(), "0.2") << "the account's default quantity";
            Type(Dlg.cmbQty, "0.3");
            EXPECT_EQ(Dlg.edtAmount->text(), "30000");
            Dlg.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }));
            EXPECT_TRUE(Dlg.Label26->text().contains(" 0.30 EURUSD")) << Dlg.Label26->text().toStdString();
        });
    EXPECT_NE(LastOrder(5301).find("Qty=3 Amount=30000 UnitSize=10000"), std::string::npos) << LastOrder(5301);
}

TEST_F(OrderNewDialog, ARefusalShowsTheTextOfItsCodeAndLeadsBackToTheEntryPage)
{
    // The next 5301 trade is refused with code 30007, and the failed page shows that code's text.
    // RzButton6 returns to the pending page with the entry untouched, so RunModal ends with false.
    FDesk.Trading->FaultNextTrade(5301, TDeskTradeFault::Refuse, 30007);
    TfrmOrderNewDlg Dlg(FDM.get());
    EXPECT_FALSE(RunModal(
        Dlg, [&] { return Dlg.ExecutePending("EURUSD", TTradeType::ttSell); },
        [&] {
            Type(Dlg.edtStopLimit, "1.086");
            Dlg.RzButton1->click();
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgFailed; }));
            EXPECT_EQ(Dlg.Label27->text(), ErrorText(30007));
            Dlg.RzButton6->click();
            EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgPending);
            EXPECT_NEAR(Dlg.edtStopLimit->Value(), 1.086, 1e-9) << "the entry as it was";
        }));
}

TEST_F(OrderNewDialog, AnOrderTheDeskRefusesWithAnErrorFrameOrNeverAnswersEndsItsWaitWithTheReason)
{
    const QString NoAnswer = NoAnswerText();
    struct TCase
    {
        const char* Name;
        bool Pending;
        TDeskFailMode Mode;
        int Timeout;
    };
    // ErrorReply answers with an error frame, shown as ErrSystem's text. Silent never answers, so
    // the dialog gives up once RequestTimeout (300 ms) has passed and shows NoAnswerText.
    const TCase Cases[] = {
        { "a market order refused", false, TDeskFailMode::ErrorReply, 20000 },
        { "a pending order refused", true, TDeskFailMode::ErrorReply, 20000 },
        { "a market order never answered", false, TDeskFailMode::Silent, 300 },
    };
    for (const TCase& C : Cases) {
        // The timeout and the desk's fault are set anew for each case. The refusal cases use
        // 20000, far beyond the 5000 ms WaitFor, so only the Silent case can reach a give-up.
        FDM->RequestTimeout = C.Timeout;
        FDesk.Trading->FailNext(5301, 1, C.Mode);
        TfrmOrderNewDlg Dlg(FDM.get());
        QElapsedTimer Clock;
        EXPECT_FALSE(RunModal(
            Dlg, [&] { return ExecuteSell(Dlg, C.Pending); },
            [&] {
                if (C.Pending)
                    Type(Dlg.edtStopLimit, "1.086");
                Clock.start();
                (C.Pending ? Dlg.RzButton1 : Dlg.btnOK)->click();
                // The click switches to the waiting page at once, before any reply can arrive.
                ASSERT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgWaiting) << C.Name;
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgFailed; }, 5000)) << C.Name;
                const bool Refused = C.Mode == TDeskFailMode::ErrorReply;
                EXPECT_EQ(Dlg.Label27->text(), Refused ? ErrorText(TDeskTrading::ErrSystem) : NoAnswer) << C.Name;
                EXPECT_GE(Clock.elapsed(), Refused ? 0 : C.Timeout) << C.Name;
                // A refusal after the give-up is the order's own, told on its page; after a refusal none is.
                FDesk.Desk->Push(102, std::string("\x41\x9c\x00\x00", 4));
                UWaitPump::Pump(100);
                // The frame pushed with command 102 is built with an explicit length because it
                // holds zero bytes. After a give-up the page is expected to switch to code 40001's
                // text; a refused order keeps ErrSystem's text.
                EXPECT_EQ(Dlg.Label27->text(), ErrorText(Refused ? TDeskTrading::ErrSystem : 40001)) << C.Name;
                Dlg.RzButton6->click();
                EXPECT_EQ(Dlg.Page(), C.Pending ? TfrmOrderNewDlg::pgPending : TfrmOrderNewDlg::pgMarket) << C.Name;
            }))
            << C.Name;
    }
    // No case deals, so no open bill is left.
    EXPECT_EQ(FDM->OpenBills->GetCount(), 0);
}

TEST_F(OrderNewDialog, AnOrderGivenUpOnClosesItsDialogAndIsNeitherRepeatedNorTakenForTheNextOne)
{
    // The result comes 1500 ms late against a 300 ms timeout, so the dialog gives up well before
    // the deal arrives.
    FDM->RequestTimeout = 300;
    FDesk.Trading->ResultDelayMs = 1500;
    // The give-up's OK closes the dialog; nothing is sent a second time.
    TfrmOrderNewDlg Buy(FDM.get());
    EXPECT_FALSE(RunModal(
        Buy, [&] { return Buy.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            Buy.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Buy.Page() == TfrmOrderNewDlg::pgFailed; }));
            EXPECT_EQ(Buy.Label27->text(), NoAnswerText());
            Buy.RzButton6->click();
            EXPECT_FALSE(Buy.isVisible()) << "no way back to a filled form, whose 提交 a Return would send";
        }));
    // Exactly one request: the give-up's button closes the dialog and never resubmits.
    EXPECT_EQ(Orders(), 1);

    // The next order is the other side's, whose answer cannot be taken for the buy's: it goes out once the lists
    // have settled the buy, the desk's refusal is told as its own, and the buy's late result is never its.
    FDesk.Trading->FailNext(5301, 1, TDeskFailMode::ErrorReply);
    // The sell is refused by an error frame while the buy's delayed result is still on its way.
    TfrmOrderNewDlg Sell(FDM.get());
    RunModal(
        Sell, [&] { return Sell.ExecuteMarket("EURUSD", TTradeType::ttSell); },
        [&] {
            Sell.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Sell.Page() == TfrmOrderNewDlg::pgFailed; }));
            EXPECT_EQ(Sell.Label27->text(), ErrorText(TDeskTrading::ErrSystem));
            // An empty list of outstanding posts on the client marks the buy's result as arrived.
            // After that, the sell's failed page must still show its own refusal.
            ASSERT_TRUE(WaitFor([&] { return FDM->ClientTrading->Posts().Count() == 0; }, 5000))
                << "the buy's result comes";
            UWaitPump::Pump(100);
            EXPECT_EQ(Sell.Page(), TfrmOrderNewDlg::pgFailed);
            EXPECT_EQ(Sell.Label27->text(), ErrorText(TDeskTrading::ErrSystem)) << "the buy's result is not the sell's";
        });
    EXPECT_EQ(Orders(), 2);
    // The buy does deal, once: one open bill, of itype 1.
    EXPECT_EQ(FDM->OpenBills->GetCount(), 1);
    EXPECT_EQ(FDM->OpenBills->GetItem(0)->itype, 1) << "the buy alone";
}

TEST_F(OrderNewDialog, AResultThatComesAfterTheGiveUpIsShownOnThePageThatGaveUp)
{
    FDM->RequestTimeout = 300;
    // The result comes 1200 ms late against 300 ms. The page gives up first, then the deal arrives
    // and turns it into the OK page, so RunModal ends true.
    FDesk.Trading->ResultDelayMs = 1200;
    // The give-up says what the language texts say.
    FDM->Resources->AddRes("", "NoTradeAnswer", FromUtf8("没有回复"), true);
    TfrmOrderNewDlg Dlg(FDM.get());
    EXPECT_TRUE(RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            Dlg.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgFailed; }));
            EXPECT_EQ(Dlg.Label27->text(), QString::fromUtf8("没有回复"));
            // The order type cannot lead away from the page that still waits for the answer.
            EXPECT_FALSE(Dlg.cmbType->isEnabled());
            // A Down key on the disabled combo must not switch away from the failed page.
            QTest::keyClick(Dlg.cmbType, Qt::Key_Down);
            EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgFailed);
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }));
            EXPECT_TRUE(Dlg.Label26->text().contains(QString::fromUtf8("于价位: 1.08502 成功")))
                << Dlg.Label26->text().toStdString();
            Dlg.RzButton5->click();
        }));
    EXPECT_EQ(Orders(), 1);
}

// The desk is not seen past an earlier post yet, so the order waits on its page before it is sent: leaving then
// cancels it, says so, and nothing goes out later.
TEST_F(OrderNewDialog, LeavingTheWaitingPageBeforeTheOrderIsSentCancelsItAndSaysSo)
{
    // An empty ProbeCmd handler leaves probes unanswered. With the customer refresh posted first,
    // the order is held on the waiting page behind it.
    FDesk.Desk->SetHandler(TDeskSim::ProbeCmd, [](TDeskSim&, const TDeskRequest&) {});
    FDM->ClientTrading->Client()->Timeout = 1000;
    ASSERT_TRUE(FDM->ClientTrading->PostCustomerRefresh(FDM->Customer->CustId));
    TfrmOrderNewDlg Dlg(FDM.get());
    EXPECT_FALSE(RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            // Armed before the submit, the cancel click fires one double-click interval plus 100
            // ms later. It therefore cannot count as the second click of a double-click, and it
            // must find the dialog still waiting.
            QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100, &Dlg, [&] {
                EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgWaiting);
                QTest::mouseClick(Dlg.RzButton4, Qt::LeftButton);
            });
            Dlg.btnOK->click();
        }));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QString::fromUtf8("订单还没有发出,已经取消."));
    UWaitPump::Pump(200);
    EXPECT_EQ(Orders(), 0) << "never sent, also once the probe's wait is over";
    // No post for this dialog is left on the client, so nothing can send the order later.
    EXPECT_EQ(FDM->ClientTrading->Posts().OfReceiver(&Dlg), nullptr);
}

TEST_F(OrderNewDialog, TheWaitingPageHoldsUntilTheDelayedResultAndSendsNoSecondOrder)
{
    FDesk.Trading->ResultDelayMs = 300;
    TfrmOrderNewDlg Dlg(FDM.get());
    EXPECT_TRUE(RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttSell); },
        [&] {
            Dlg.btnOK->click();
            // A second OK, an Esc and close() all hit the waiting page. Each must leave the dialog
            // open and send nothing more.
            EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgWaiting);
            Dlg.btnOK->click();
            QTest::keyClick(&Dlg, Qt::Key_Escape);
            Dlg.close();
            EXPECT_TRUE(Dlg.isVisible()) << "Esc and the close box do nothing while waiting";
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }));
            Dlg.RzButton5->click();
        }));
    EXPECT_EQ(Orders(), 1);
}

TEST_F(OrderNewDialog, TheSecondClickOfADoubleClickOnSubmitAnswersNoPageAndTheResultIsSeen)
{
    // A late result comes after a click past the double-click interval.
    const int Late = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 600;
    struct TCase
    {
        const char* Name;
        bool Pending;
        TSecondClick How;
        int Shown; // the page the second click finds
        int Delay; // of the desk's result
        bool Refused;
    };
    // Shown is the page the second click lands on. With a late result it is the waiting page; with
    // no delay, the result came first and it is the OK or failed page.
    const TCase Cases[] = {
        { "a double-click on a market order's 提交", false, TSecondClick::Double, TfrmOrderNewDlg::pgWaiting, Late,
          false },
        { "a double-click on a pending order's 提交", true, TSecondClick::Double, TfrmOrderNewDlg::pgWaiting, Late,
          false },
        { "two clicks within the interval", false, TSecondClick::Single, TfrmOrderNewDlg::pgWaiting, Late, false },
        { "a double-click with the deal in first", false, TSecondClick::Double, TfrmOrderNewDlg::pgOK, 0, false },
        { "a double-click with the refusal in first", true, TSecondClick::Double, TfrmOrderNewDlg::pgFailed, 0, true },
    };
    FAnswer = QMessageBox::No;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        FDesk.Trading->ResultDelayMs = C.Delay;
        // Only the refused case faults its trade, with 30007, and the failed page must show that
        // code's text.
        if (C.Refused)
            FDesk.Trading->FaultNextTrade(5301, TDeskTradeFault::Refuse, 30007);
        FMessages.clear();
        const int Before = Orders();
        TfrmOrderNewDlg Dlg(FDM.get());
        RunModal(
            Dlg, [&] { return ExecuteSell(Dlg, C.Pending); },
            [&] {
                if (C.Pending)
                    Type(Dlg.edtStopLimit, "1.086");
                ExpectSecondClickIgnored(Dlg, C.Pending ? Dlg.RzButton1 : Dlg.btnOK, C.Shown, C.How, FMessages);
                if (C.Refused)
                    EXPECT_EQ(Dlg.Label27->text(), ErrorText(30007));
                else
                    EXPECT_TRUE(Dlg.Label26->text().endsWith(QString::fromUtf8(" 成功"))) << "the confirmation";
            });
        // Exactly one order per case, whatever page the second click found.
        EXPECT_EQ(Orders(), Before + 1);
    }
}

// 确定 of a refusal leads back to the filled form, which takes neither the second click of a double-click on 确定
// (提交 and 取消 lie under it) nor a key pressed again: no second order, no form closed.
TEST_F(OrderNewDialog, WhatComesAgainAfterTheRefusalsOkLeadsBackToTheFormAndNeitherSendsNorCloses)
{
    // Where the repeated input goes: to the focused widget, or to the form's submit or cancel
    // button.
    enum TTarget { Focused, Submit, Cancel };
    struct TCase
    {
        const char* Name;
        bool Pending;
        Qt::Key Key; // Qt::Key_unknown: the second click of a double-click
        TTarget Target;
    };
    const TCase Cases[] = {
        { "a double-click on 确定 over 提交", false, Qt::Key_unknown, Submit },
        { "a double-click on 确定 over 取消", false, Qt::Key_unknown, Cancel },
        { "a double-click on 确定 over a pending order's 取消", true, Qt::Key_unknown, Cancel },
        { "Return again", false, Qt::Key_Return, Focused },
        { "Enter again", false, Qt::Key_Enter, Focused },
        { "Return again on a pending order", true, Qt::Key_Return, Focused },
        { "Return on 提交", false, Qt::Key_Return, Submit },
        { "Space on 提交", false, Qt::Key_Space, Submit },
        { "Return on 取消", false, Qt::Key_Return, Cancel },
        { "Space on a pending order's 取消", true, Qt::Key_Space, Cancel },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        FDesk.Trading->FaultNextTrade(5301, TDeskTradeFault::Refuse, 30007);
        FMessages.clear();
        const int Before = Orders();
        TfrmOrderNewDlg Dlg(FDM.get());
        RunModal(
            Dlg, [&] { return ExecuteSell(Dlg, C.Pending); },
            [&] {
                // The market and pending pages have their own submit and cancel buttons.
                QPushButton* SubmitButton = C.Pending ? Dlg.RzButton1 : Dlg.btnOK;
                QPushButton* CancelButton = C.Pending ? Dlg.RzButton3 : Dlg.RzButton2;
                if (C.Pending)
                    Type(Dlg.edtStopLimit, "1.08700");
                // Lot 2 and, for a pending order, entry 1.08700 are typed so that the later order
                // can be checked to carry the form's values.
                Type(C.Pending ? Dlg.cmbQty2 : Dlg.cmbQty, "2");
                // Submitted as the trader submits: a click, or Return on the focused 提交.
                if (C.Key == Qt::Key_unknown) {
                    QTest::mouseClick(SubmitButton, Qt::LeftButton);
                } else {
                    // Keys reach the focused widget only in the active window, so the dialog is
                    // activated and the submit button focused first.
                    QApplication::setActiveWindow(&Dlg);
                    SubmitButton->setFocus();
                    QTest::keyClick(SubmitButton, Qt::Key_Return);
                }
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgFailed; }));
                ASSERT_EQ(Orders(), Before + 1);
                const int Entry = C.Pending ? TfrmOrderNewDlg::pgPending : TfrmOrderNewDlg::pgMarket;
                ExpectAgainIgnored(Dlg, Entry,
                                   C.Target == Submit       ? SubmitButton
                                       : C.Target == Cancel ? CancelButton
                                                            : nullptr,
                                   C.Key, SubmitButton, FMessages);
            });
        // Waiting for the second order and then pumping 50 ms more lets any extra order arrive
        // before the count must be exactly two.
        EXPECT_TRUE(WaitFor([&] { return Orders() >= Before + 2; }));
        UWaitPump::Pump(50);
        EXPECT_EQ(Orders(), Before + 2) << "only the submission past the interval";
        EXPECT_NE(LastOrder(5301).find("Qty=2"), std::string::npos) << "the form's values: " << LastOrder(5301);
        if (C.Pending) {
            // The entry typed as 1.08700 is sent as the number 1.087.
            EXPECT_EQ(SentValue(LastOrder(5301), "OpenPrice"), 1.087) << LastOrder(5301);
        }
    }
}

TEST_F(OrderNewDialog, StrayAndLateResultsAreDroppedNotShownAsThisOrdersConfirmation)
{
    TfrmOrderNewDlg Dlg(FDM.get());
    RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttSell); },
        [&] {
            // A result for bill 999999, which no dialog asked for, is expected only in the log,
            // and the market page stays.
            FDesk.Trading->PushStrayResult(SessionTest::PracticeId, "999999", 1.5);
            ASSERT_TRUE(WaitFor([&] { return LogText().find("Trade result 5302 999999") != std::string::npos; }));
            EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgMarket);
        });

    // With the result 200 ms late, the cancel click lands while the order is out. The one message
    // shown begins with the cannot-cancel text, and RunModal ends false.
    FDesk.Trading->ResultDelayMs = 200;
    auto Late = std::make_unique<TfrmOrderNewDlg>(FDM.get());
    FAnswer = QMessageBox::Yes;
    EXPECT_FALSE(RunModal(
        *Late, [&] { return Late->ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            Late->btnOK->click();
            Late->RzButton4->click();
        }));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].startsWith(QString::fromUtf8("无法取消您的操作")));
    // The client no longer points at a trade dialog once this one is done.
    EXPECT_EQ(FDM->ClientTrading->TradeDlg(), nullptr);
    // The dialog is destroyed before the deal comes in, yet the deal still reaches OpenBills. The
    // pump after that lets the late result arrive with no dialog to take it.
    Late.reset();
    ASSERT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 1; }));
    UWaitPump::Pump(300); // the late result reaches no dialog
}

TEST_F(OrderNewDialog, AProductReplacedByAPushIsLookedUpAgainAndAGoneOneSendsNothing)
{
    TfrmOrderNewDlg Dlg(FDM.get());
    // A 1 ms timer lets the dialog attach to ticks without a long wait.
    Dlg.Timer1->setInterval(1);
    StartQuotes();
    RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttSell); },
        [&] {
            ASSERT_TRUE(WaitFor([&] { return Dlg.TicksAttached(); }));
            ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.09));
            ASSERT_TRUE(WaitFor([&] { return Dlg.lblSell0->text() == "1.09000"; }));
            // Bid 1.09 with the 0.00002 spread gives Ask 1.09002. The lowest sell stop is then Ask
            // + 10 pips = 1.09102.
            EXPECT_NEAR(Dlg.edtStop->MinValue(), 1.09102, 1e-9) << "the bounds follow the market";

            TProducts Others;
            TProductItem* Gbp = Others.Add();
            Gbp->Symbol = "GBPUSD";
            Gbp->State = 1;
            // Command 2012 pushes a product list without EURUSD, which the data module then drops.
            // Quotes moved afterwards must not make the dialog trade it again.
            FDesk.Desk->Push(2012, ModelTest::ListBytes(Others));
            ASSERT_TRUE(WaitFor([&] { return FDM->Products->GetBySymbol("EURUSD") == nullptr; }));
            ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.091));
            ASSERT_TRUE(FDesk.Desk->MoveQuote("GBPUSD", 1.27));
            UWaitPump::Pump(100);
            Dlg.btnOK->click();
            UWaitPump::Pump(50);
            // OK on the dropped product keeps the market page and sends nothing.
            EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgMarket);
        });
    EXPECT_EQ(Orders(), 0);
}

TEST_F(OrderNewDialogBadLots, ACompanyLotListThatIsNoListOfNumbersGivesTheBuiltInListAndNoPendingType)
{
    TfrmOrderNewDlg Dlg(FDM.get());
    // Both lot combos hold 22 entries, the built-in list, because 1;x;5 is not a list of numbers.
    EXPECT_EQ(Dlg.cmbQty->count(), 22);
    EXPECT_EQ(Dlg.cmbQty2->count(), 22);
    RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            EXPECT_EQ(Dlg.cmbType->currentIndex(), 0);
            EXPECT_FALSE(Dlg.cmbType->isEnabled());
        });
}

TEST_F(OrderNewDialog, WhileAnOrderWaitsTheTypeComboChangesNothingAndOnlyOneOrderReachesTheDesk)
{
    FDesk.Trading->ResultDelayMs = 300;
    TfrmOrderNewDlg Dlg(FDM.get());
    EXPECT_TRUE(RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            Dlg.btnOK->click();
            ASSERT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgWaiting);
            // The user picks the pending type and back to the market type, then presses OK again.
            QTest::keyClick(Dlg.cmbType, Qt::Key_Down);
            QTest::keyClick(Dlg.cmbType, Qt::Key_Up);
            EXPECT_EQ(Dlg.cmbType->currentIndex(), 0);
            EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgWaiting);
            Dlg.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; })) << "the result is shown";
            EXPECT_TRUE(Dlg.cmbType->isEnabled()) << "the combo answers again once the order is done";
            Dlg.RzButton5->click();
        }));
    UWaitPump::Pump(400);
    // Pumps past the 300 ms delay so that a second order, had one gone out, would be counted.
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(FDM->OpenBills->GetCount(), 1);
}

TEST_F(OrderNewDialog, TheProposedPendingOrderReachesTheDeskAndOnePipInsideItsBoundIsRefused)
{
    // One pip (dUnit) is ten of the last digit on 5- and 3-digit products and 0.1 on gold's 2 digits; entries
    // lie 10 pips from the market.
    struct TProduct
    {
        const char* Symbol;
        int Digit;
        double Unit, Bid, Ask;
    };
    // Pips differ by product: 0.0001 on EURUSD's 5 digits, 0.01 on GBPUSD's 3 digits, 0.1 on
    // XAUUSD's 2 digits. 10 pips is therefore 0.0010, 0.10 and 1.0.
    const TProduct Pushed[] = { { "EURUSD", 5, 0.0001, 1.08500, 1.08502 },
                                { "GBPUSD", 3, 0.01, 151.200, 151.202 },
                                { "XAUUSD", 2, 0.1, 2350.00, 2350.30 } };
    TProducts List;
    for (const TProduct& Q : Pushed) {
        TProductItem* P = List.Add();
        P->Symbol = Q.Symbol;
        P->sName = Q.Symbol;
        P->Digit = Q.Digit;
        P->dUnit = Q.Unit;
        P->Bid = Q.Bid;
        P->Ask = Q.Ask;
        P->StopPips = 10;
        P->LimitPips = 10;
        P->HangPips = 10;
        P->DAmount = 100000;
        P->State = 1;
    }
    FDesk.Desk->Push(2012, ModelTest::ListBytes(List));
    // Gold's dUnit of 0.1 shows that the pushed list, gold being its last item, has been taken in.
    ASSERT_TRUE(WaitFor([&] {
        const TProductItem* Gold = FDM->Products->GetBySymbol("XAUUSD");
        return Gold && Gold->dUnit == 0.1;
    }));
    struct TCase
    {
        const char* Symbol;
        TTradeType Side;
        const char* Proposed; // as the entry edit shows it
        const char* Inside; // one pip inside the bound
        const char* Sent;
    };
    // ttAll opens a buy stop at Ask + 10 pips: 1.08502 + 0.0010 = 1.08602, 151.202 + 0.10 =
    // 151.302, 2350.30 + 1.0 = 2351.30. A sell opens a limit at Bid + 10 pips: 1.08600, 151.300,
    // 2351.00. Inside is one pip below each proposal.
    const TCase Cases[] = {
        { "EURUSD", TTradeType::ttAll, "1.08602", "1.08592", "itype=1 stype=ES" }, // buy stop: Ask + 10 pips
        { "EURUSD", TTradeType::ttSell, "1.08600", "1.08590", "itype=0 stype=EL" }, // sell limit: Bid + 10 pips
        { "GBPUSD", TTradeType::ttAll, "151.302", "151.292", "itype=1 stype=ES" },
        { "GBPUSD", TTradeType::ttSell, "151.300", "151.290", "itype=0 stype=EL" },
        { "XAUUSD", TTradeType::ttAll, "2351.30", "2351.20", "itype=1 stype=ES" },
        { "XAUUSD", TTradeType::ttSell, "2351.00", "2350.90", "itype=0 stype=EL" },
    };
    for (const TCase& C : Cases) {
        const int Before = Orders();
        {
            TfrmOrderNewDlg Dlg(FDM.get());
            RunModal(
                Dlg, [&] { return Dlg.ExecutePending(C.Symbol, C.Side); },
                [&] {
                    EXPECT_EQ(Dlg.edtStopLimit->text(), C.Proposed) << C.Symbol;
                    Dlg.RzButton1->click();
                    // The proposal is valid as it stands, so the edit keeps the normal window text
                    // color.
                    EXPECT_EQ(Dlg.edtStopLimit->FontColor(), WindowTextColor()) << C.Symbol << " " << C.Proposed;
                    // Answered (the desk deals the products at its own quotes), so nothing of it is outstanding
                    // when the next case posts.
                    EXPECT_TRUE(WaitFor([&] { return Dlg.Page() != TfrmOrderNewDlg::pgWaiting; }, 10000)) << C.Symbol;
                });
        }
        ASSERT_EQ(Orders(), Before + 1) << C.Symbol << " " << C.Proposed << ": the proposal as it stands is sent";
        EXPECT_NE(LastOrder(5301).find(C.Sent), std::string::npos) << LastOrder(5301);
        // Adding 10 skips "OpenPrice=" and parses the number that follows it.
        const double Sent = std::stod(LastOrder(5301).substr(LastOrder(5301).find("OpenPrice=") + 10));
        EXPECT_EQ(Sent, QString(C.Proposed).toDouble()) << C.Symbol;

        TfrmOrderNewDlg Dlg(FDM.get());
        RunModal(
            Dlg, [&] { return Dlg.ExecutePending(C.Symbol, C.Side); },
            [&] {
                Type(Dlg.edtStopLimit, C.Inside);
                Dlg.RzButton1->click();
                UWaitPump::Pump(50);
                EXPECT_EQ(Dlg.edtStopLimit->FontColor(), Red) << C.Symbol << " " << C.Inside;
                EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgPending);
            });
        EXPECT_EQ(Orders(), Before + 1) << C.Symbol << " " << C.Inside;
    }
}

TEST_F(OrderNewDialog, SwitchingThePendingTypeOrSideProposesTheNewTypesPriceAndSendsTheTypeShown)
{
    TfrmOrderNewDlg Dlg(FDM.get());
    RunModal(
        Dlg, [&] { return Dlg.ExecutePending("EURUSD", TTradeType::ttAll); },
        [&] {
            EXPECT_EQ(Dlg.cmbPendType->currentIndex(), 1) << "a buy opens as a stop entry";
            EXPECT_NEAR(Dlg.edtStopLimit->Value(), 1.08602, 1e-9);
            QTest::keyClick(Dlg.cmbPendType, Qt::Key_Up); // the limit type
            ASSERT_EQ(Dlg.cmbPendType->currentIndex(), 0);
            EXPECT_NEAR(Dlg.edtStopLimit->Value(), 1.08402, 1e-9) << "Ask - 10 pips";
            // As a buy limit the entry may not exceed Ask - 10 pips, so the proposal sits exactly
            // on its bound.
            EXPECT_NEAR(Dlg.edtStopLimit->MaxValue(), 1.08402, 1e-9);
            QTest::mouseClick(Dlg.rbSell, Qt::LeftButton);
            ASSERT_TRUE(Dlg.rbSell->isChecked());
            EXPECT_EQ(Dlg.cmbPendType->currentIndex(), 0);
            EXPECT_NEAR(Dlg.edtStopLimit->Value(), 1.086, 1e-9) << "a sell limit: Bid + 10 pips";
            QTest::keyClick(Dlg.cmbPendType, Qt::Key_Down); // the stop type
            EXPECT_NEAR(Dlg.edtStopLimit->Value(), 1.084, 1e-9) << "a sell stop: Bid - 10 pips";
            // Back on buy, the type is still stop until Up picks limit again, which proposes Ask -
            // 10 pips = 1.08402 anew.
            QTest::mouseClick(Dlg.rbBuy, Qt::LeftButton);
            QTest::keyClick(Dlg.cmbPendType, Qt::Key_Up);
            EXPECT_NEAR(Dlg.edtStopLimit->Value(), 1.08402, 1e-9);
            Dlg.RzButton1->click();
            WaitFor([&] { return Orders() == 1; });
        });
    ASSERT_EQ(Orders(), 1);
    // The buy limit that was shown is what goes out: itype=1 with stype=EL.
    EXPECT_NE(LastOrder(5301).find("itype=1 stype=EL"), std::string::npos) << "the limit shown" << LastOrder(5301);
}

// A switch of the pending type or side proposes its price only into a box the trader has not typed in: a typed
// price stays as typed, and one past the new bound is refused with its reason when it is submitted.
TEST_F(OrderNewDialog, ASwitchOfThePendingTypeOrSideNeverReplacesATypedEntryPrice)
{
    enum TSwitch { ToStopType, ToSell, ToBuy };
    struct TCase
    {
        const char* Name;
        TTradeType Side; // the dialog opens on it: a sell as a limit entry, a buy as a stop entry
        const char* Typed; // null: the box keeps its proposal
        TSwitch Switch;
        const char* Shown; // the entry price after the switch
        const char* Sent; // null: refused with Reason
        const char* Reason;
    };
    // A sell limit entry must be at least Bid + 10 = 1.08600, and a sell stop at most Bid - 10 =
    // 1.08400. A buy stop must be at least Ask + 10 = 1.08602. A typed 0 under the stop type is
    // refused because a price must be above 0.00000. An untyped box takes the new proposal.
    const TCase Cases[] = {
        { "a typed price past the new type's bound", TTradeType::ttSell, "1.09000", ToStopType, "1.09000", nullptr,
          "不得高于 1.08400" },
        { "a typed price past the new side's bound", TTradeType::ttAll, "1.08000", ToSell, "1.08000", nullptr,
          "不得低于 1.08600" },
        { "a typed 0, the type switched", TTradeType::ttSell, "0", ToStopType, "0", nullptr, "须高于 0.00000" },
        { "a typed 0, the side switched", TTradeType::ttAll, "0", ToSell, "0", nullptr, "不得低于 1.08600" },
        { "a typed price within the new type's bound", TTradeType::ttSell, "1.08300", ToStopType, "1.08300",
          "itype=0 stype=ES", "" },
        { "an untyped box, the type switched", TTradeType::ttSell, nullptr, ToStopType, "1.08400", "itype=0 stype=ES",
          "" },
        { "an untyped box, the side switched", TTradeType::ttSell, nullptr, ToBuy, "1.08602", "itype=1 stype=ES", "" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const int Before = Orders();
        TfrmOrderNewDlg Dlg(FDM.get());
        RunModal(
            Dlg, [&] { return Dlg.ExecutePending("EURUSD", C.Side); },
            [&] {
                if (C.Typed)
                    Retype(Dlg.edtStopLimit, C.Typed);
                if (C.Switch == ToStopType) {
                    QTest::keyClick(Dlg.cmbPendType, Qt::Key_Down);
                    ASSERT_EQ(Dlg.cmbPendType->currentIndex(), 1);
                } else {
                    QRadioButton* Side = C.Switch == ToSell ? Dlg.rbSell : Dlg.rbBuy;
                    QTest::mouseClick(Side, Qt::LeftButton);
                    ASSERT_TRUE(Side->isChecked());
                }
                EXPECT_EQ(Dlg.edtStopLimit->text(), C.Shown);
                Dlg.RzButton1->click();
                if (C.Sent) {
                    EXPECT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }));
                    // Sent cases leave once the OK page shows. Their order is checked after
                    // RunModal returns.
                    return;
                }
                UWaitPump::Pump(50);
                EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgPending);
                EXPECT_EQ(Dlg.edtStopLimit->FontColor(), Red);
                EXPECT_EQ(Dlg.lblStopLimitReason->text(), QString::fromUtf8(C.Reason));
                EXPECT_EQ(Dlg.edtStopLimit->text(), C.Shown) << "the refused price as typed";
            });
        if (!C.Sent) {
            EXPECT_EQ(Orders(), Before);
            continue;
        }
        ASSERT_EQ(Orders(), Before + 1);
        EXPECT_NE(LastOrder(5301).find(C.Sent), std::string::npos) << LastOrder(5301);
        EXPECT_EQ(SentValue(LastOrder(5301), "OpenPrice"), QString(C.Shown).toDouble()) << LastOrder(5301);
    }
}

TEST_F(OrderNewDialog, ALotThatGivesNoWholeCountOrNoAmountTurnsItsBoxRedWithItsStepAndSendsNothing)
{
    struct TCase
    {
        const char* Lot;
        bool Pending;
        const char* Why = ""; // before the step and the largest lot
    };
    // 30,000 lots would need 3,000,000,000 units; 0.5 is below the lot factor 1; 2.5 is off its step; a lot is
    // a plain decimal.
    for (const TCase& C :
         { TCase { "30000", false }, TCase { "-1", false }, TCase { "1e12", false, "只能输入数字和小数点; " },
           TCase { "0.5", false }, TCase { "2.5", false }, TCase { "30000", true } }) {
        TfrmOrderNewDlg Dlg(FDM.get());
        RunModal(
            Dlg, [&] { return ExecuteSell(Dlg, C.Pending); },
            [&] {
                QComboBox* Qty = C.Pending ? Dlg.cmbQty2 : Dlg.cmbQty;
                Type(Qty, C.Lot);
                EXPECT_EQ((C.Pending ? Dlg.edtAmount2 : Dlg.edtAmount)->text(), "0") << C.Lot;
                EXPECT_EQ(Qty->lineEdit()->palette().color(QPalette::Text), Red) << C.Lot;
                // The tooltip names the step and the largest whole lot. 21474 × 100000 =
                // 2,147,400,000 stays below 2,147,483,647, the int32 maximum, while 21475 lots
                // would exceed it. Exponent notation puts its own reason in front.
                EXPECT_EQ(Qty->toolTip(),
                          QString::fromUtf8(C.Why) + QString::fromUtf8("数量须为 1 的整数倍, 最多 21474"))
                    << C.Lot;
                (C.Pending ? Dlg.RzButton1 : Dlg.btnOK)->click();
                UWaitPump::Pump(50);
                EXPECT_EQ(Dlg.Page(), C.Pending ? TfrmOrderNewDlg::pgPending : TfrmOrderNewDlg::pgMarket) << C.Lot;
                // A valid lot afterwards clears the red and shows 2 × 100000 = 200000.
                Type(Qty, "2");
                EXPECT_EQ((C.Pending ? Dlg.edtAmount2 : Dlg.edtAmount)->text(), "200000");
                EXPECT_NE(Qty->lineEdit()->palette().color(QPalette::Text), Red);
            });
        EXPECT_EQ(Orders(), 0) << C.Lot;
    }
}

TEST_F(OrderNewDialogTenths, HalfALotOpensFiveUnitsOfTheLotFactor)
{
    TfrmOrderNewDlg Dlg(FDM.get());
    RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            Type(Dlg.cmbQty, "0.5");
            EXPECT_EQ(Dlg.edtAmount->text(), "50000");
            Dlg.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }));
        });
    EXPECT_NE(LastOrder(5301).find("Qty=5 Amount=50000 UnitSize=10000"), std::string::npos) << LastOrder(5301);
}

TEST_F(OrderNewDialog, ATypedLevelIsSentAsItIsShownWithTheProductsDigitsAndMoreDecimalsAreRefused)
{
    TfrmOrderNewDlg Dlg(FDM.get());
    RunModal(
        Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttSell); },
        [&] {
            Dlg.chbStop->click();
            // Seven decimals where the product has five. The text is kept as typed, the reason is
            // shown, and the submit is refused.
            Type(Dlg.edtStop, "1.0870049");
            Dlg.edtStop->editingFinished();
            EXPECT_EQ(Dlg.edtStop->text(), "1.0870049") << "not cut to another number";
            EXPECT_EQ(Dlg.lblStopReason->text(), QString::fromUtf8("最多 5 位小数"));
            Dlg.btnOK->click();
            UWaitPump::Pump(30);
            EXPECT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgMarket);
            EXPECT_EQ(Orders(), 0);
            // 1.087 is shown padded to the product's five decimals and is sent as 1.087.
            Type(Dlg.edtStop, "1.087");
            Dlg.edtStop->editingFinished();
            EXPECT_EQ(Dlg.edtStop->text(), "1.08700");
            Dlg.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }));
        });
    EXPECT_NE(LastOrder(5301).find("Stop=1.087 "), std::string::npos) << LastOrder(5301);
}

TEST_F(OrderNewDialog, ReadOnlyBoxesLookReadOnly)
{
    TfrmOrderNewDlg Dlg(FDM.get());
    // Reads the palette's Base role, the edit background. A read-only box uses the Window color
    // there.
    const auto Back = [](QWidget* W) { return W->palette().color(QPalette::Base); };
    const QColor Window = QApplication::palette().color(QPalette::Window);
    EXPECT_EQ(Back(Dlg.edtAmount), Window);
    EXPECT_EQ(Back(Dlg.edtStopHint), Window);
    EXPECT_EQ(Back(Dlg.edtStop), Window) << "unchecked: read-only";
    // Ticking the stop box makes its edit writable and gives it the application's Base color
    // again.
    Dlg.chbStop->click();
    EXPECT_NE(Back(Dlg.edtStop), Window);
    EXPECT_EQ(Back(Dlg.edtStop), QApplication::palette().color(QPalette::Base));
}

TDeskTradingConfig OddLotList()
{
    TDeskTradingConfig C = SessionTest::DealingConfig();
    // All three items are numbers, so the list is used as given. 0 reads back as 0.00 and 1000 as
    // 1000, and lot 1000 gives 1000 × 100000 = 100000000.
    C.LotLists["C01"] = "1;1000;0";
    return C;
}

class OrderNewDialogOddLots : public OrderNewDialog
{
protected:
    OrderNewDialogOddLots()
        : OrderNewDialog(OddLotList())
    {
    }
};

TEST_F(OrderNewDialogOddLots, LotListItemsReadBackAsTheyWereWritten)
{
    std::unique_ptr<TfrmOrderNewDlg> Dlg;
    // Building the lot combos from this list must not throw.
    ASSERT_NO_THROW(Dlg = std::make_unique<TfrmOrderNewDlg>(FDM.get()));
    ASSERT_EQ(Dlg->cmbQty->count(), 3);
    EXPECT_EQ(Dlg->cmbQty->itemText(1), "1000");
    EXPECT_EQ(Dlg->cmbQty->itemText(2), "0.00");
    RunModal(
        *Dlg, [&] { return Dlg->ExecuteMarket("EURUSD", TTradeType::ttBuy); },
        [&] {
            Dlg->cmbQty->setCurrentIndex(1);
            Dlg->cmbQtyChange();
            EXPECT_EQ(Dlg->edtAmount->text(), "100000000");
        });
}

namespace {

// Uses the price-case desk configuration and products. UnitSize is the account's unit: 100000 for
// whole lots, 10000 for tenths.
class OrderNewDialogPrices : public OrderNewDialog
{
protected:
    explicit OrderNewDialogPrices(int32_t UnitSize = 100000)
        : OrderNewDialog(PriceDealing(UnitSize), PriceDeskProducts())
    {
    }

    // Every level and entry box of both pages, on every product: a price typed past its bound sends nothing and
    // shows red with the bound beside it, unchanged; one inside is sent exactly as shown, with the lot as shown.
    void TypedPricesAreSentAsShownOrRefusedWithTheirBound(const char* Lot, int32_t Qty);
};

// Typed and Bound compute prices from a product, so one table serves every product. Refusal holds
// the reason's leading words, and the expected reason appends the bound formatted with the
// product's digits.
struct TPriceCase
{
    const char* Name;
    bool Pending, Sell;
    const char* Box; // checked before the price is typed; null for the entry price
    const char* Edit;
    const char* Field; // where the desk finds it
    std::function<double(const TPriceProduct& P)> Typed;
    const char* Refusal; // the reason's words, null when the price is sent
    std::function<double(const TPriceProduct& P)> Bound;
};

// A pending order's entry price, 30 pips from its side's price: a buy stop or a sell limit.
double Entry(const TPriceProduct& P, bool Sell)
{
    return Sell ? P.Bid + 30 * P.Unit : P.Ask + 30 * P.Unit;
}

const std::vector<TPriceCase>& PriceCases()
{
    using P_ = const TPriceProduct&;
    // Bounds lie 10 pips from the market or from the entry. A sell stop is refused below Ask + 10
    // and above 1000000, and a buy stop above Bid - 10. A buy limit is refused below Bid + 10, and
    // a sell limit below 0. Entries are refused on the wrong side of their price + 10 pips. A
    // pending stop-loss or take-profit is refused within 10 pips of its entry. Accepted cases lie
    // 20 to 30 pips inside.
    static const std::vector<TPriceCase> Cases {
        { "sell stop below the price", false, true, "chbStop", "edtStop", "Stop",
          [](P_ P) { return P.Bid - 50 * P.Unit; }, "不得低于 ", [](P_ P) { return P.Ask + 10 * P.Unit; } },
        { "sell stop past its bound", false, true, "chbStop", "edtStop", "Stop",
          [](P_ P) { return P.Ask + 25 * P.Unit; }, nullptr, nullptr },
        { "sell stop far above", false, true, "chbStop", "edtStop", "Stop", [](P_) { return 99999.0; }, nullptr,
          nullptr },
        { "sell stop above the ceiling", false, true, "chbStop", "edtStop", "Stop", [](P_) { return 2000000.0; },
          "不得高于 ", [](P_) { return 1000000.0; } },
        { "buy stop above the price", false, false, "chbStop", "edtStop", "Stop",
          [](P_ P) { return P.Ask + 50 * P.Unit; }, "不得高于 ", [](P_ P) { return P.Bid - 10 * P.Unit; } },
        { "buy stop past its bound", false, false, "chbStop", "edtStop", "Stop",
          [](P_ P) { return P.Bid - 25 * P.Unit; }, nullptr, nullptr },
        { "buy limit below the price", false, false, "chbLimit", "edtLimit", "Limit",
          [](P_ P) { return P.Bid - 50 * P.Unit; }, "不得低于 ", [](P_ P) { return P.Bid + 10 * P.Unit; } },
        { "buy limit past its bound", false, false, "chbLimit", "edtLimit", "Limit",
          [](P_ P) { return P.Bid + 25 * P.Unit; }, nullptr, nullptr },
        { "sell limit of -1", false, true, "chbLimit", "edtLimit", "Limit", [](P_) { return -1.0; }, "不得低于 ",
          [](P_) { return 0.0; } },
        { "sell limit past its bound", false, true, "chbLimit", "edtLimit", "Limit",
          [](P_ P) { return P.Ask - 25 * P.Unit; }, nullptr, nullptr },
        { "buy stop entry below the price", true, false, nullptr, "edtStopLimit", "OpenPrice",
          [](P_ P) { return P.Ask - 50 * P.Unit; }, "不得低于 ", [](P_ P) { return P.Ask + 10 * P.Unit; } },
        { "buy stop entry", true, false, nullptr, "edtStopLimit", "OpenPrice", [](P_ P) { return Entry(P, false); },
          nullptr, nullptr },
        { "sell limit entry below the price", true, true, nullptr, "edtStopLimit", "OpenPrice",
          [](P_ P) { return P.Bid - 50 * P.Unit; }, "不得低于 ", [](P_ P) { return P.Bid + 10 * P.Unit; } },
        { "sell limit entry", true, true, nullptr, "edtStopLimit", "OpenPrice", [](P_ P) { return Entry(P, true); },
          nullptr, nullptr },
        { "pending buy stop-loss too close", true, false, "chbStop2", "edtStop2", "Stop",
          [](P_ P) { return Entry(P, false) - 5 * P.Unit; }, "不得高于 ",
          [](P_ P) { return Entry(P, false) - 10 * P.Unit; } },
        { "pending buy stop-loss", true, false, "chbStop2", "edtStop2", "Stop",
          [](P_ P) { return Entry(P, false) - 20 * P.Unit; }, nullptr, nullptr },
        { "pending buy take-profit too close", true, false, "chbLimit2", "edtLimit2", "Limit",
          [](P_ P) { return Entry(P, false) + 5 * P.Unit; }, "不得低于 ",
          [](P_ P) { return Entry(P, false) + 10 * P.Unit; } },
        { "pending sell take-profit", true, true, "chbLimit2", "edtLimit2", "Limit",
          [](P_ P) { return Entry(P, true) - 20 * P.Unit; }, nullptr, nullptr },
    };
    return Cases;
}

void OrderNewDialogPrices::TypedPricesAreSentAsShownOrRefusedWithTheirBound(const char* Lot, int32_t Qty)
{
    for (const TPriceProduct& P : PriceProducts())
        for (const TPriceCase& C : PriceCases()) {
            const std::string Name = std::string(P.Symbol) + ": " + C.Name;
            // lround makes the unit a whole number; Qty × UnitSize is then the amount the box must
            // show.
            const int32_t UnitSize = static_cast<int32_t>(std::lround(FDM->Customer->GetUnitLots() * P.DAmount));
            // The text typed is the computed price formatted with the product's digits, the same
            // form the dialog shows.
            const QString Typed = PriceText(C.Typed(P), P.Digit);
            const int Before = Orders();
            TfrmOrderNewDlg Dlg(FDM.get());
            RunModal(
                Dlg,
                [&] {
                    const TTradeType Side = C.Sell ? TTradeType::ttSell : TTradeType::ttBuy;
                    return C.Pending ? Dlg.ExecutePending(P.Symbol, Side) : Dlg.ExecuteMarket(P.Symbol, Side);
                },
                [&] {
                    Type(C.Pending ? Dlg.cmbQty2 : Dlg.cmbQty, Lot);
                    EXPECT_EQ((C.Pending ? Dlg.edtAmount2 : Dlg.edtAmount)->text(), QString::number(Qty * UnitSize))
                        << Name;
                    // A level on the pending page needs a valid entry first, so the entry 30 pips
                    // out is typed before the box is ticked.
                    if (C.Pending && C.Box)
                        Type(Dlg.edtStopLimit, PriceText(Entry(P, C.Sell), P.Digit));
                    if (C.Box)
                        Dlg.findChild<QCheckBox*>(C.Box)->click();
                    auto* Edit = Dlg.findChild<TDecimalSpinEdit*>(C.Edit);
                    Type(Edit, Typed);
                    emit Edit->editingFinished(); // the trader leaves the box for the submit button
                    UWaitPump::Pump(20);
                    QLineEdit* Line = Edit->findChild<QLineEdit*>();
                    // The line edit must be wide enough to show its whole text in its own font.
                    EXPECT_GE(Line->width(), Line->fontMetrics().horizontalAdvance(Edit->text()))
                        << Name << ": every digit of " << Edit->text().toStdString() << " is seen";
                    (C.Pending ? Dlg.RzButton1 : Dlg.btnOK)->click();
                    // mid(3) drops the edt prefix, so edtStopLimit gives lblStopLimitReason.
                    auto* Reason = Dlg.findChild<QLabel*>(QStringLiteral("lbl%1Reason").arg(QString(C.Edit).mid(3)));
                    ASSERT_NE(Reason, nullptr) << Name;
                    if (!C.Refusal) {
                        ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }))
                            << Name << ": " << Dlg.Label27->text().toStdString();
                        return;
                    }
                    UWaitPump::Pump(30);
                    EXPECT_EQ(Dlg.Page(), C.Pending ? TfrmOrderNewDlg::pgPending : TfrmOrderNewDlg::pgMarket) << Name;
                    EXPECT_EQ(Edit->FontColor(), Red) << Name;
                    EXPECT_EQ(Edit->Value(), Typed.toDouble()) << Name << ": the typed price stays";
                    EXPECT_FALSE(Reason->isHidden()) << Name;
                    EXPECT_EQ(Reason->text(), QString::fromUtf8(C.Refusal) + PriceText(C.Bound(P), P.Digit)) << Name;
                    // Typing the same text again hides the reason and clears the red, even though
                    // the value does not change.
                    Type(Edit, Typed);
                    EXPECT_TRUE(Reason->isHidden()) << Name << ": typing again takes the mark away";
                    EXPECT_NE(Edit->FontColor(), Red) << Name;
                });
            if (C.Refusal) {
                EXPECT_EQ(Orders(), Before) << Name << ": nothing is sent";
                continue;
            }
            ASSERT_EQ(Orders(), Before + 1) << Name;
            const std::string Sent = LastOrder(5301);
            // Compared as doubles with the typed text's value, which proves the price went out
            // exactly as shown.
            EXPECT_EQ(SentValue(Sent, C.Field), Typed.toDouble()) << Name << ": " << Sent;
            EXPECT_EQ(SentValue(Sent, "Qty"), Qty) << Sent;
            EXPECT_EQ(SentValue(Sent, "Amount"), Qty * UnitSize) << Sent;
        }
}

class OrderNewDialogPricesTenths : public OrderNewDialogPrices
{
protected:
    OrderNewDialogPricesTenths()
        : OrderNewDialogPrices(10000)
    {
    }
};

} // namespace

TEST_F(OrderNewDialogPrices, ATypedPriceIsSentAsShownOrRefusedWithItsBoundInWholeLots)
{
    TypedPricesAreSentAsShownOrRefusedWithTheirBound("2", 2);
}

TEST_F(OrderNewDialogPricesTenths, ATypedPriceIsSentAsShownOrRefusedWithItsBoundInTenthsOfALot)
{
    // Lot 0.3 on the tenths account is Qty 3 of 10000 units.
    TypedPricesAreSentAsShownOrRefusedWithTheirBound("0.3", 3);
}

// EURUSD as above, on an account whose margin takes every order of the table.
TEST_F(OrderNewDialogPrices, ACheckedBoxWhoseTextIsNoPriceIsRefusedWithItsReasonOnlyUntickingSendsNoLevel)
{
    struct TCase
    {
        const char* Name;
        bool Pending;
        TTradeType Side;
        const char* Box; // checked first (it proposes a level), or null for the entry price
        const char* Edit;
        const char* Typed; // after select all and Backspace; null: left as the ticked box shows it
        const char* Shown; // what the edit shows once left
        const char* Reason; // null: sent
        const char* Field; // where the desk finds it
        double Sent;
    };
    // A comma is taken as the decimal point, and the box reformats the value to five decimals:
    // 1,0900 shows as 1.09000 and is sent as 1.09.
    const TCase Cases[] = {
        { "emptied sell stop", false, TTradeType::ttSell, "chbStop", "edtStop", "", "", "须填写数字", nullptr, 0 },
        { "emptied buy stop", false, TTradeType::ttBuy, "chbStop", "edtStop", "", "", "须填写数字", nullptr, 0 },
        { "buy limit left as -", false, TTradeType::ttBuy, "chbLimit", "edtLimit", "-", "-", "数字不完整", nullptr, 0 },
        { "sell limit left as .", false, TTradeType::ttSell, "chbLimit", "edtLimit", ".", ".", "数字不完整", nullptr,
          0 },
        { "sell stop in exponent notation", false, TTradeType::ttSell, "chbStop", "edtStop", "1e5", "1e5",
          "只能输入数字和小数点", nullptr, 0 },
        { "sell stop of 17 digits", false, TTradeType::ttSell, "chbStop", "edtStop", "123456789012.12345",
          "123456789012.12345", "最多 15 位数字", nullptr, 0 },
        { "sell stop of six decimals", false, TTradeType::ttSell, "chbStop", "edtStop", "1.090001", "1.090001",
          "最多 5 位小数", nullptr, 0 },
        { "emptied pending stop-loss", true, TTradeType::ttSell, "chbStop2", "edtStop2", "", "", "须填写数字", nullptr,
          0 },
        { "emptied entry price", true, TTradeType::ttSell, nullptr, "edtStopLimit", "", "", "须填写数字", nullptr, 0 },
        { "sell stop with a comma", false, TTradeType::ttSell, "chbStop", "edtStop", "1,0900", "1.09000", nullptr,
          "Stop", 1.09 },
        { "pending take-profit with a comma", true, TTradeType::ttSell, "chbLimit2", "edtLimit2", "1,0800", "1.08000",
          nullptr, "Limit", 1.08 },
        // 0 is "no level" on the wire: a ticked box holding it is refused, whether ticked so or typed.
        { "pending stop-loss ticked at 0", true, TTradeType::ttSell, "chbStop2", "edtStop2", nullptr, "0.00000",
          NoLevel, nullptr, 0 },
        { "pending take-profit ticked at 0", true, TTradeType::ttSell, "chbLimit2", "edtLimit2", nullptr, "0.00000",
          NoLevel, nullptr, 0 },
        { "0 typed as a sell stop", false, TTradeType::ttSell, "chbStop", "edtStop", "0", "0.00000", NoLevel, nullptr,
          0 },
        { "0 typed as a buy take-profit", false, TTradeType::ttBuy, "chbLimit", "edtLimit", "0.0", "0.00000", NoLevel,
          nullptr, 0 },
        { "0 typed as a pending stop-loss", true, TTradeType::ttSell, "chbStop2", "edtStop2", "0", "0.00000", NoLevel,
          nullptr, 0 },
        // A typed 0 is an entry price past its bound (a sell limit's 1.08600, a buy stop's 1.08602), never "none".
        { "0 typed as a sell's entry price", true, TTradeType::ttSell, nullptr, "edtStopLimit", "0", "0.00000",
          "不得低于 1.08600", nullptr, 0 },
        { "0.0 typed as a buy's entry price", true, TTradeType::ttBuy, nullptr, "edtStopLimit", "0.0", "0.00000",
          "不得低于 1.08602", nullptr, 0 },
        { "00 typed as a sell's entry price", true, TTradeType::ttSell, nullptr, "edtStopLimit", "00", "0.00000",
          "不得低于 1.08600", nullptr, 0 },
        { "0.00000 typed as a buy's entry price", true, TTradeType::ttBuy, nullptr, "edtStopLimit", "0.00000",
          "0.00000", "不得低于 1.08602", nullptr, 0 },
    };
    StartQuotes();
    for (const TCase& C : Cases) {
        const int Before = Orders();
        TfrmOrderNewDlg Dlg(FDM.get());
        // A 1 ms timer lets ticks attach quickly, because the refused cases move the market.
        Dlg.Timer1->setInterval(1);
        RunModal(
            Dlg, [&] { return C.Pending ? Dlg.ExecutePending("EURUSD", C.Side) : Dlg.ExecuteMarket("EURUSD", C.Side); },
            [&] {
                ASSERT_TRUE(WaitFor([&] { return Dlg.TicksAttached(); })) << C.Name;
                QPushButton* Submit = C.Pending ? Dlg.RzButton1 : Dlg.btnOK;
                if (C.Pending && C.Box)
                    Type(Dlg.edtStopLimit, "1.086"); // a sell limit entry, valid
                auto* Box = C.Box ? Dlg.findChild<QCheckBox*>(C.Box) : nullptr;
                if (Box)
                    Box->click();
                auto* Edit = Dlg.findChild<TDecimalSpinEdit*>(C.Edit);
                auto* Reason = Dlg.findChild<QLabel*>(QStringLiteral("lbl%1Reason").arg(QString(C.Edit).mid(3)));
                ASSERT_NE(Reason, nullptr) << C.Name;
                // The submit button's place is noted before typing. A reason appearing must not
                // shift it, so a second click lands on the same button.
                const std::string Still = PlaceIn(Dlg, Submit);
                if (C.Typed)
                    Retype(Edit, C.Typed);
                emit Edit->editingFinished(); // the trader leaves the box for the submit button
                Submit->click();
                UWaitPump::Pump(30);
                if (C.Reason) {
                    // The market moves away and back: what was typed stays, and a second 提交 is refused again.
                    for (const double Bid : { 1.0851, 1.085 }) {
                        ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", Bid)) << C.Name;
                        // Waits for the sell label to show each new Bid, so the dialog has seen
                        // the move before the next step.
                        ASSERT_TRUE(WaitFor([&] { return Dlg.lblSell->text() == PriceText(Bid, 5); })) << C.Name;
                    }
                    Submit->click();
                    UWaitPump::Pump(30);
                }
                EXPECT_EQ(Edit->text(), C.Shown) << C.Name << ": the box shows what was typed";
                EXPECT_EQ(PlaceIn(Dlg, Submit), Still) << C.Name << ": a second click lands where the first did";
                ExpectWhole(Reason, C.Name);
                // Showing a reason must not grow the dialog beyond 455 × 394.
                EXPECT_EQ(Dlg.size(), QSize(455, 394)) << C.Name << ": the dialog keeps its size";
                if (!C.Reason) {
                    ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }))
                        << C.Name << ": " << Reason->text().toStdString();
                    return;
                }
                EXPECT_EQ(Dlg.Page(), C.Pending ? TfrmOrderNewDlg::pgPending : TfrmOrderNewDlg::pgMarket) << C.Name;
                EXPECT_EQ(Edit->FontColor(), Red) << C.Name;
                EXPECT_FALSE(Reason->isHidden()) << C.Name;
                EXPECT_EQ(Reason->text(), QString::fromUtf8(C.Reason)) << C.Name;
                EXPECT_EQ(Orders(), Before) << C.Name << ": nothing is sent";
                // The entry price has no box to untick, so its case ends refused with nothing
                // sent.
                if (!Box)
                    return;
                EXPECT_TRUE(Box->isChecked()) << C.Name;
                // Ticked again, the box proposes nothing over what was typed.
                Box->click();
                // Unticking and ticking again must leave the refused text in place instead of a
                // new proposal.
                Box->click();
                EXPECT_EQ(Edit->text(), C.Shown) << C.Name << ": ticked again";
                // Only unticking takes the level away.
                Box->click();
                Submit->click();
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; })) << C.Name;
                // Unticked, the level goes out as 0, the no-level value, and the order is
                // accepted.
                EXPECT_EQ(SentValue(LastOrder(5301), QString(C.Box).contains("Stop") ? "Stop" : "Limit"), 0)
                    << LastOrder(5301);
            });
        // Box cases send one order after the untick even when refused at first. Only the
        // entry-price cases that are refused send nothing.
        if (C.Reason && !C.Box) {
            EXPECT_EQ(Orders(), Before) << C.Name;
            continue;
        }
        ASSERT_EQ(Orders(), Before + 1) << C.Name;
        if (!C.Reason) {
            EXPECT_EQ(SentValue(LastOrder(5301), C.Field), C.Sent) << LastOrder(5301);
        }
    }
}

TEST_F(OrderNewDialogPricesTenths, TheLotBoxSendsTheTextItShowsAndNothingItCompletedByItself)
{
    for (const bool Pending : { false, true }) {
        TfrmOrderNewDlg Dlg(FDM.get());
        RunModal(
            Dlg,
            [&] {
                return Pending ? Dlg.ExecutePending("EURUSD", TTradeType::ttSell)
                               : Dlg.ExecuteMarket("EURUSD", TTradeType::ttSell);
            },
            [&] {
                QComboBox* Qty = Pending ? Dlg.cmbQty2 : Dlg.cmbQty;
                QLineEdit* Amount = Pending ? Dlg.edtAmount2 : Dlg.edtAmount;
                QLabel* Reason = Pending ? Dlg.lblQty2Reason : Dlg.lblQtyReason;
                // The tenths list starts at 0.1. Item 1, picked later, is 0.2: Qty 2 and Amount
                // 20000.
                ASSERT_EQ(Qty->itemText(0), "0.1");
                // Typed as the trader types: into the focused box of the active window.
                QApplication::setActiveWindow(&Dlg);
                Qty->setFocus();
                Type(Qty, "0");
                EXPECT_EQ(Qty->currentText(), "0") << "not completed to 0.1";
                EXPECT_EQ(Amount->text(), "0");
                EXPECT_FALSE(Reason->isHidden());
                // Step 0.1 and largest lot 21474.8: 214748 × 10000 = 2,147,480,000 stays below the
                // int32 maximum of 2,147,483,647.
                EXPECT_EQ(Reason->text(), QString::fromUtf8("数量须为 0.1 的整数倍, 最多 21474.8"));
                (Pending ? Dlg.RzButton1 : Dlg.btnOK)->click();
                UWaitPump::Pump(30);
                EXPECT_EQ(Dlg.Page(), Pending ? TfrmOrderNewDlg::pgPending : TfrmOrderNewDlg::pgMarket);
                // A negative lot, one too large, one off the step, text and exponent notation each
                // leave the amount at 0. The last, 1e3, leaves its exponent reason in front of the
                // step text.
                for (const char* Refused : { "-1", "30000000", "0.05", "abc", "1e1", "1e3" }) {
                    Type(Qty, Refused);
                    EXPECT_EQ(Amount->text(), "0") << Refused;
                    EXPECT_FALSE(Reason->isHidden()) << Refused << ": the step and the largest lot beside the box";
                }
                // A lot is a plain decimal: exponent notation is refused, saying so.
                EXPECT_EQ(Reason->text(),
                          QString::fromUtf8("只能输入数字和小数点; 数量须为 0.1 的整数倍, 最多 21474.8"));
                (Pending ? Dlg.RzButton1 : Dlg.btnOK)->click();
                UWaitPump::Pump(30);
                EXPECT_EQ(Dlg.Page(), Pending ? TfrmOrderNewDlg::pgPending : TfrmOrderNewDlg::pgMarket);
                // Return never makes a typed text one of the lots offered.
                const int Offered = Qty->count();
                // Return in the combo's edit must not insert the typed text as a new item.
                QTest::keyClick(Qty->lineEdit(), Qt::Key_Return);
                EXPECT_EQ(Qty->count(), Offered);
                EXPECT_EQ(Qty->findText("1e3"), -1);
                Qty->setCurrentIndex(1); // picked from the list
                EXPECT_EQ(Amount->text(), "20000");
                EXPECT_TRUE(Reason->isHidden());
                (Pending ? Dlg.RzButton1 : Dlg.btnOK)->click();
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; }));
            });
        EXPECT_NE(LastOrder(5301).find("Qty=2 Amount=20000"), std::string::npos) << LastOrder(5301);
    }
    // One order per page, each with lot 0.2.
    EXPECT_EQ(Orders(), 2);
}
