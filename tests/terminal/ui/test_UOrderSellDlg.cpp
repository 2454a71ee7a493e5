/*
 * Drives the order dialogs end to end against a simulated dealing desk. Each test places a
 * position or pending order through the client session, opens TfrmOrderSellDlg or TfrmOrderPendDlg
 * modally with RunModal, and scripts clicks and typing inside it. It then checks the desk's
 * request counts, the last order text the desk received and the bills the session got back. The
 * fixture's Place helper runs before a dialog opens, because the dialog works on the ticket it
 * returns. ChangeLevels lets one script drive the stop and take-profit rows of either dialog.
 * Derived fixtures rerun the checks with lots in tenths and with a set of priced products.
 */
#include "DialogTestSupport.h"
#include "UCustBillItem.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UDecimalSpinEdit.h"
#include "UOrderPendDlg.h"
#include "UOrderRules.h"
#include "UOrderSellDlg.h"
#include "UProducts.h"
#include "USYSResources.h"
#include "UTextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>

#include <stdexcept>

using namespace DialogTest;

namespace {

// EURUSD on the desk: bid 1.08500, ask 1.08502, 5 digits (pip 0.00001), dUnit 0.0001, 10 pips everywhere.
const QColor Red(255, 0, 0);

// Fixture shared by every test here; the tenths and prices fixtures derive from it and only change
// the desk configuration they pass to the base constructor.
class OrderDialogs : public DialogFixture
{
protected:
    using DialogFixture::DialogFixture;

    // Places an order through the session and gives the ticket of the bill the desk pushed back.
    std::string Place(bool Pending, bool Sell, const char* Lots, double Entry = 0, const char* Symbol = "EURUSD",
                      double Stop = 0)
    {
        // Pending orders and open positions arrive in different lists, so the count to wait on is
        // taken from the one the new bill will join.
        TCustBills& List = Pending ? *FDM->PendBills : *FDM->OpenBills;
        // Counting before sending lets WaitFor tell the pushed bill apart from bills left by
        // earlier cases in the same test.
        const int Before = List.GetCount();
        TCustBillItem Order;
        // The stop flag in the brace list is set only when a nonzero stop is given, so Place(...,
        // Stop = 0) opens an order with no stop-loss.
        EXPECT_TRUE(OrderRules::FillNewOrder(Order, *FDM->Products->GetBySymbol(Symbol), *FDM->Customer,
                                             { Pending, Sell, Lots, Stop != 0, Stop, false, 0, Entry })
                        .Ok());
        std::string ErrMsg;
        EXPECT_TRUE(FDM->ClientTrading->SendNewBill(&Order, ErrMsg)) << ErrMsg;
        EXPECT_TRUE(WaitFor([&] { return List.GetCount() == Before + 1; }));
        // Takes the last item on the assumption that the desk's push appends; an empty ticket
        // comes back when the list never grew, and the failed expectations above report why.
        return List.GetCount() > Before ? List.GetItem(List.GetCount() - 1)->BillId : std::string();
    }
    // Script drives the level rows of the pending-order dialog (Pending) or of a position's modify page, with
    // the rows' submit button; true when the dialog closed with the OK result.
    bool ChangeLevels(bool Pending, const std::string& Ticket,
                      const std::function<void(QDialog& Dlg, TLevelRows& Rows, QPushButton* Ok)>& Script)
    {
        // A pending order opens through Execute, a position through ExecuteModify. In both cases
        // the dialog object is passed as the QDialog and as the TLevelRows, with btnOk2 as the
        // rows' submit button.
        if (Pending) {
            TfrmOrderPendDlg Dlg(FDM.get());
            return RunModal(
                Dlg, [&] { return Dlg.Execute(Ticket); }, [&] { Script(Dlg, Dlg, Dlg.btnOk2); });
        }
        TfrmOrderSellDlg Dlg(FDM.get());
        return RunModal(
            Dlg, [&] { return Dlg.ExecuteModify(Ticket); }, [&] { Script(Dlg, Dlg, Dlg.btnOk2); });
    }
    // Looks a resource text up by key with an empty default, so a missing key yields an empty
    // QString and makes the comparison fail visibly.
    QString Text(const std::string& Key) const { return ToQString(FDM->Resources->GetRes("", Key, "")); }
    // Error codes are resource keys too; a code with no entry falls back to the generic
    // unknown-error text, which is what the desk's system error is expected to show.
    QString ErrorText(int Code) const
    {
        return ToQString(FDM->Resources->GetRes("", std::to_string(Code), FromUtf8("交易发生未知错误.")));
    }
};

} // namespace

TEST_F(OrderDialogs, ClosingOneOfThreeLotsSendsTheCloseRequestAndLeavesTwo)
{
    const std::string Ticket = Place(false, false, "3");
    TfrmOrderSellDlg Dlg(FDM.get());
    QString Confirmation;
    EXPECT_TRUE(RunModal(
        Dlg, [&] { return Dlg.ExecuteClose(Ticket, false); },
        [&] {
            EXPECT_EQ(Dlg.windowTitle(), QString::fromStdString("Order # " + Ticket));
            // The company's list 1;2;5;... stops above the 3 open units, which are added at the top.
            ASSERT_EQ(Dlg.cmbQty->count(), 3);
            EXPECT_EQ(Dlg.cmbQty->currentText(), "3.0");
            // Close of a buy: the buy/sell combo is expected at index 1 when the close page opens.
            EXPECT_EQ(Dlg.cmbBS->currentIndex(), 1);
            // Amount follows the lot count: 3 lots show 300000, i.e. 100000 per lot, and typing 1
            // below drops it to 100000.
            EXPECT_EQ(Dlg.edtAmount->text(), "300000");
            Type(Dlg.cmbQty, "1");
            EXPECT_EQ(Dlg.edtAmount->text(), "100000");
            Dlg.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderSellDlg::pgOK; }));
            Confirmation = Dlg.Label26->text();
            Dlg.RzButton5->click();
        }));
    const std::string Sent = LastOrder(5304);
    EXPECT_NE(Sent.find("BillId= RefBillId=" + Ticket), std::string::npos) << Sent;
    // The request carries the typed 1 lot and its amount, not the 3 that are open.
    EXPECT_NE(Sent.find("itype=0 stype=CT Qty=1 Amount=100000"), std::string::npos) << Sent;
    EXPECT_NE(Sent.find("OpenPrice=1.08502"), std::string::npos) << "the position's prices" << Sent;
    ASSERT_TRUE(WaitFor([&] { return FDM->Historys->GetCount() == 1; }));
    const std::string CloseTicket = FDM->Historys->GetItem(0)->CLOSEBILLID;
    // The confirmation restates the position (a buy of 3.00 opened at the ask 1.08502) and the
    // part closed (1.00 at the bid 1.08500, printed as 1.085).
    EXPECT_EQ(Confirmation,
              QString::fromUtf8("市价订单 #") + QString::fromStdString(CloseTicket) + " \n\n" + Text("Buy")
                  + QString::fromUtf8(" 3.00 EURUSD 于价位: 1.08502 成功\n\n平仓 1.00 于价位 1.085"));
    ASSERT_TRUE(WaitFor([&] {
        TCustBillItem* P = nullptr;
        // Partial close: 3 lots minus a CloseQty of 1 leave 2 open on the same ticket.
        return FDM->OpenBills->FindBillId(Ticket, P) && P->Qty - P->CloseQty == 2;
    }));
    // The desk still holds exactly one open position after the partial close.
    EXPECT_EQ(FDesk.Trading->OpenCount(SessionTest::PracticeId), 1);
    // An unknown ticket makes ExecuteClose return false instead of showing the dialog.
    EXPECT_FALSE(TfrmOrderSellDlg(FDM.get()).ExecuteClose("nope", false)) << "no such position";
    // After the dialogs above have gone, the session holds no trade dialog.
    EXPECT_EQ(FDM->ClientTrading->TradeDlg(), nullptr);
}

TEST_F(OrderDialogs, ARefusedCloseShowsItsTextAndLeadsBackToTheClosePageAndOneGivenUpOnClosesTheDialog)
{
    const std::string Ticket = Place(false, true, "1");
    // Each case arms a different failure on the next close request and states the text the failed
    // page must show, and whether the dialog gives up.
    struct TCase
    {
        const char* Name;
        std::function<void()> Refuse;
        QString Text;
        bool GivenUp;
    };
    const TCase Cases[] = {
        { "in its trade result", [&] { FDesk.Trading->FaultNextTrade(5304, TDeskTradeFault::Refuse, 30010); },
          ErrorText(30010), false },
        { "with an error frame", [&] { FDesk.Trading->FailNext(5304, 1, TDeskFailMode::ErrorReply); },
          ErrorText(TDeskTrading::ErrSystem), false },
        { "by no answer within the request timeout",
          [&] {
              // A 300 ms timeout keeps the silent case short; the session gives up and the dialog
              // treats the outcome as unknown.
              FDM->RequestTimeout = 300;
              FDesk.Trading->FailNext(5304, 1, TDeskFailMode::Silent);
          },
          NoAnswerText(), true },
    };
    for (const TCase& C : Cases) {
        // Armed before the dialog opens, so the fault hits the close sent by this case's click.
        C.Refuse();
        TfrmOrderSellDlg Dlg(FDM.get());
        EXPECT_FALSE(RunModal(
            Dlg, [&] { return Dlg.ExecuteClose(Ticket, false); },
            [&] {
                Dlg.btnOK->click();
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderSellDlg::pgFailed; })) << C.Name;
                EXPECT_EQ(Dlg.Label27->text(), C.Text) << C.Name;
                // RzButton6 on the failed page returns to the close page for a refusal. After a
                // timeout it closes the dialog instead, because the desk may still carry out the
                // close.
                Dlg.RzButton6->click();
                if (C.GivenUp)
                    EXPECT_FALSE(Dlg.isVisible()) << C.Name << ": the close may still be carried out";
                else
                    EXPECT_EQ(Dlg.Page(), TfrmOrderSellDlg::pgClose) << C.Name;
            }))
            << C.Name;
        // None of the refused or unanswered closes removed the position.
        EXPECT_EQ(FDesk.Trading->OpenCount(SessionTest::PracticeId), 1) << C.Name;
    }
}

TEST_F(OrderDialogs, TheSecondClickOfADoubleClickOnSubmitAnswersNoPageAndTheCloseIsSeen)
{
    // The desk's result is held back longer than the double-click interval, so the second click
    // arrives while the first close is still waiting.
    const int Late = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 600;
    struct TCase
    {
        const char* Name;
        TSecondClick How;
        int Shown; // the page the second click finds
        int Delay; // of the desk's result
    };
    const TCase Cases[] = {
        { "a double-click on 提交", TSecondClick::Double, TfrmOrderSellDlg::pgWaiting, Late },
        { "two clicks within the interval", TSecondClick::Single, TfrmOrderSellDlg::pgWaiting, Late },
        { "a double-click with the close in first", TSecondClick::Double, TfrmOrderSellDlg::pgOK, 0 },
    };
    // Any message box raised during these cases is answered No.
    FAnswer = QMessageBox::No;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Placement runs without delay; only the close of this case gets C.Delay.
        FDesk.Trading->ResultDelayMs = 0;
        const std::string Ticket = Place(false, true, "1");
        // With a delay of 0 the close completes before the second click, so that click finds the
        // OK page instead of the waiting page.
        FDesk.Trading->ResultDelayMs = C.Delay;
        FMessages.clear();
        const int Before = FDesk.Trading->Requests(5304);
        TfrmOrderSellDlg Dlg(FDM.get());
        RunModal(
            Dlg, [&] { return Dlg.ExecuteClose(Ticket, false); },
            [&] {
                ExpectSecondClickIgnored(Dlg, Dlg.btnOK, C.Shown, C.How, FMessages);
                EXPECT_TRUE(Dlg.Label26->text().contains(QString::fromUtf8(" 成功\n\n平仓 1.00")))
                    << "the confirmation";
            });
        // Exactly one close went out for both clicks.
        EXPECT_EQ(FDesk.Trading->Requests(5304), Before + 1);
        EXPECT_TRUE(WaitFor([&] { return !FindBill(FDM->OpenBills.get(), Ticket); })) << "closed";
    }
}

// 确定 of a refused close leads back to the close page, which takes neither the second click of a double-click on
// 确定 (提交 and 取消 lie under it) nor a key pressed again: no second close, no dialog closed.
TEST_F(OrderDialogs, WhatComesAgainAfterARefusedClosesOkNeitherClosesAgainNorLeavesTheForm)
{
    enum TTarget { Focused, Submit, Cancel };
    struct TCase
    {
        const char* Name;
        Qt::Key Key; // Qt::Key_unknown: the second click of a double-click
        TTarget Target;
    };
    const TCase Cases[] = {
        { "a double-click on 确定 over 提交", Qt::Key_unknown, Submit },
        { "a double-click on 确定 over 取消", Qt::Key_unknown, Cancel },
        { "Return again", Qt::Key_Return, Focused },
        { "Space on 提交", Qt::Key_Space, Submit },
        { "Enter on 取消", Qt::Key_Enter, Cancel },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Ticket = Place(false, true, "2");
        FDesk.Trading->FaultNextTrade(5304, TDeskTradeFault::Refuse, 30010);
        FMessages.clear();
        const int Before = FDesk.Trading->Requests(5304);
        TfrmOrderSellDlg Dlg(FDM.get());
        RunModal(
            Dlg, [&] { return Dlg.ExecuteClose(Ticket, false); },
            [&] {
                // Closing 1 of the 2 lots lets the final check tell the form's value from the open
                // quantity.
                Type(Dlg.cmbQty, "1");
                // Key_unknown marks the mouse cases; the others submit with Return on the focused
                // OK button.
                if (C.Key == Qt::Key_unknown) {
                    QTest::mouseClick(Dlg.btnOK, Qt::LeftButton);
                } else {
                    // The window must be active for the focused button to receive the key press.
                    QApplication::setActiveWindow(&Dlg);
                    Dlg.btnOK->setFocus();
                    QTest::keyClick(Dlg.btnOK, Qt::Key_Return);
                }
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderSellDlg::pgFailed; }));
                EXPECT_EQ(Dlg.Label27->text(), ErrorText(30010));
                // The Focused case passes nullptr, leaving the repeated key to whatever has focus.
                ExpectAgainIgnored(Dlg, TfrmOrderSellDlg::pgClose,
                                   C.Target == Submit       ? Dlg.btnOK
                                       : C.Target == Cancel ? Dlg.RzButton2
                                                            : nullptr,
                                   C.Key, Dlg.btnOK, FMessages);
                // The fault was armed for one request only, so the later close succeeds and
                // reaches the OK page.
                EXPECT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderSellDlg::pgOK; }));
            });
        EXPECT_EQ(FDesk.Trading->Requests(5304), Before + 2) << "only the close past the interval";
        EXPECT_NE(LastOrder(5304).find("Qty=1 Amount=100000"), std::string::npos)
            << "the form's values: " << LastOrder(5304);
    }
}

TEST_F(OrderDialogs, ModifyingAPositionChecksChangedLevelsAndWaitsForTheReply)
{
    const std::string Ticket = Place(false, false, "1"); // a buy: its stop lies at or below Bid - 10 x dUnit
    const auto Modify = [&](const std::function<void(TfrmOrderSellDlg&)>& Script) {
        TfrmOrderSellDlg Dlg(FDM.get());
        return RunModal(
            Dlg, [&] { return Dlg.ExecuteModify(Ticket); }, [&] { Script(Dlg); });
    };
    // Nothing changed: the cancel result, nothing sent.
    EXPECT_FALSE(Modify([](TfrmOrderSellDlg& Dlg) { Dlg.btnOk2->click(); }));
    EXPECT_EQ(FDesk.Trading->Requests(5205), 0);
    // The box proposes Bid - 10 x dUnit, its bound; a level typed above it is refused.
    EXPECT_FALSE(Modify([](TfrmOrderSellDlg& Dlg) {
        Dlg.chbStop2->click();
        // Proposed bound for a buy: Bid 1.08500 - 10 x 0.0001 = 1.08400.
        EXPECT_NEAR(Dlg.edtStop2->Value(), 1.084, 1e-9);
        // 1.08401 lies one point above that bound, so it must be refused and shown in red.
        Type(Dlg.edtStop2, "1.08401");
        Dlg.btnOk2->click();
        EXPECT_EQ(Dlg.edtStop2->FontColor(), Red);
    }));
    EXPECT_EQ(FDesk.Trading->Requests(5205), 0);
    // Refused by the desk: its text in a box, the dialog stays.
    FDesk.Trading->FaultNextTrade(5205, TDeskTradeFault::Refuse, 30013);
    EXPECT_FALSE(Modify([&](TfrmOrderSellDlg& Dlg) {
        Dlg.chbStop2->click();
        Type(Dlg.edtStop2, "1.084");
        Dlg.btnOk2->click();
        ASSERT_EQ(FMessages.size(), 1);
        EXPECT_EQ(FMessages[0], ErrorText(30013));
        EXPECT_TRUE(Dlg.isVisible());
        EXPECT_TRUE(Dlg.btnOk2->isEnabled());
    }));
    // Accepted: the level at its bound.
    EXPECT_TRUE(Modify([&](TfrmOrderSellDlg& Dlg) {
        Dlg.chbStop2->click();
        Type(Dlg.edtStop2, "1.084");
        Dlg.btnOk2->click();
    }));
    // The stop is read back from the bill the session received, not from the dialog.
    ASSERT_TRUE(WaitFor([&] { return FDM->OpenBills->GetItem(0)->Stop == 1.084; }));
    // Removing the stop sends 0 without a check.
    EXPECT_TRUE(Modify([&](TfrmOrderSellDlg& Dlg) {
        // The box opens ticked, since the position now carries the 1.084 stop set above.
        EXPECT_TRUE(Dlg.chbStop2->isChecked());
        Dlg.chbStop2->click();
        Dlg.btnOk2->click();
    }));
    EXPECT_NE(LastOrder(5205).find("Stop=0 Limit=0"), std::string::npos) << LastOrder(5205);
    // Three modifications reached the desk: the refused one, the accepted one and the removal; the
    // two local refusals sent nothing.
    EXPECT_EQ(FDesk.Trading->Requests(5205), 3);
}

TEST_F(OrderDialogs, APositionRemovedByAPushClosesItsDialog)
{
    const std::string Ticket = Place(false, true, "1");
    StartQuotes();
    TfrmOrderSellDlg Dlg(FDM.get());
    // A 1 ms timer interval makes the dialog's timer fire promptly during the test.
    Dlg.Timer1->setInterval(1);
    EXPECT_FALSE(RunModal(
        Dlg, [&] { return Dlg.ExecuteClose(Ticket, false); },
        [&] {
            // The dialog must be attached to the quote feed before the position is removed.
            ASSERT_TRUE(WaitFor([&] { return Dlg.TicksAttached(); }));
            FDesk.Desk->Push(6030, ""); // a full list without the position
            ASSERT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 0; }));
            // A quote move follows the removal; the dialog is expected to close only after it.
            ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.0851));
            EXPECT_TRUE(WaitFor([&] { return !Dlg.isVisible(); }));
        }));
    // Closing the dialog this way sends no close request.
    EXPECT_EQ(FDesk.Trading->Requests(5304), 0);
}

TEST_F(OrderDialogs, APendingOrdersLevelsChangeOrItIsCancelledEachWaitingForItsReply)
{
    const std::string Ticket = Place(true, false, "1", 1.08402); // a buy limit entry
    // Unlike ExecuteClose, the pending dialog throws std::runtime_error for an unknown ticket.
    EXPECT_THROW(TfrmOrderPendDlg(FDM.get()).Execute("nope"), std::runtime_error);
    {
        TfrmOrderPendDlg Dlg(FDM.get());
        EXPECT_TRUE(RunModal(
            Dlg, [&] { return Dlg.Execute(Ticket); },
            [&] {
                EXPECT_EQ(Dlg.windowTitle(), QString::fromStdString("Pending Order # " + Ticket));
                // A buy limit entry opens with the buy/sell combo at index 2.
                EXPECT_EQ(Dlg.cmbBS2->currentIndex(), 2);
                EXPECT_EQ(Dlg.edtCPrice2->text(), "1.08402");
                Dlg.chbStop2->click();
                EXPECT_NEAR(Dlg.edtStop2->Value(), 1.08302, 1e-9) << "entry - 10 x dUnit";
                Type(Dlg.edtStop2, "1.08303");
                Dlg.btnOk2->click();
                // 1.08303 is 0.00001 above the 1.08302 bound.
                EXPECT_EQ(Dlg.edtStop2->FontColor(), Red) << "one digit inside its bound";
                // More decimals than the product shows: refused, not cut to another level.
                Type(Dlg.edtStop2, "1.0830249");
                Dlg.btnOk2->click();
                EXPECT_EQ(Dlg.edtStop2->text(), "1.0830249");
                // The reason cites the product's 5 digits; the text stays as typed and nothing is
                // sent.
                EXPECT_EQ(Dlg.lblStop2Reason->text(), QString::fromUtf8("最多 5 位小数"));
                EXPECT_EQ(FDesk.Trading->Requests(5205), 0);
                Type(Dlg.edtStop2, "1.08302");
                Dlg.btnOk2->click();
            }));
    }
    // Only the stop changed; the entry price is checked next.
    ASSERT_TRUE(WaitFor([&] { return FDM->PendBills->GetItem(0)->Stop == 1.08302; }));
    EXPECT_NEAR(FDM->PendBills->GetItem(0)->OpenPrice, 1.08402, 1e-9) << "a modification keeps the entry price";

    // The first cancel is refused and the second, in the same dialog, goes through. That makes two
    // cancel requests in all.
    FDesk.Trading->FaultNextTrade(5203, TDeskTradeFault::Refuse, 30011);
    TfrmOrderPendDlg Dlg(FDM.get());
    EXPECT_TRUE(RunModal(
        Dlg, [&] { return Dlg.Execute(Ticket); },
        [&] {
            Dlg.RzButton1->click();
            ASSERT_EQ(FMessages.size(), 1);
            EXPECT_EQ(FMessages[0], ErrorText(30011));
            EXPECT_TRUE(Dlg.isVisible()) << "a refused cancel leaves the dialog open";
            Dlg.RzButton1->click();
        }));
    ASSERT_TRUE(WaitFor([&] { return FDM->PendBills->GetCount() == 0; }));
    EXPECT_EQ(FDesk.Trading->Requests(5203), 2);
}

TEST_F(OrderDialogs, APendingOrderTriggersWhenTheMarketReachesItsEntryPrice)
{
    const std::string Ticket = Place(true, false, "1", 1.08402);
    StartQuotes();
    ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.0845)); // ask 1.08452: not yet
    // Gives any wrongly triggered fill 100 ms to arrive before the lists are checked.
    UWaitPump::Pump(100);
    EXPECT_EQ(FDM->PendBills->GetCount(), 1);
    ASSERT_TRUE(FDesk.Desk->MoveQuote("EURUSD", 1.0840)); // ask 1.08402: reached
    ASSERT_TRUE(WaitFor([&] { return FDM->PendBills->GetCount() == 0 && FDM->OpenBills->GetCount() == 1; }));
    EXPECT_EQ(FDM->OpenBills->GetItem(0)->BillId, Ticket);
    EXPECT_NEAR(FDM->OpenBills->GetItem(0)->OpenPrice, 1.08402, 1e-9);
}

TEST_F(OrderDialogs, WhileAModificationWaitsNoCloseGoesOutAndTheTypeComboChangesNothing)
{
    const std::string Ticket = Place(false, false, "1");
    // The modification gets no answer, so btnOk2's click blocks until the session's timeout.
    FDesk.Trading->FaultNextTrade(5205, TDeskTradeFault::Silent);
    TfrmOrderSellDlg Dlg(FDM.get());
    bool LockedDuringTheWait = false;
    // Runs 100 ms into that wait, while the controls should be disabled.
    QTimer::singleShot(100, &Dlg, [&] {
        LockedDuringTheWait = !Dlg.cmbType->isEnabled() && !Dlg.btnOk2->isEnabled();
        // The user picks the close page and presses its OK while the change waits.
        QTest::keyClick(Dlg.cmbType, Qt::Key_Up);
        // btnOKClick is called directly, bypassing the disabled button, to show that the handler
        // itself sends no close while the change waits.
        Dlg.btnOKClick();
    });
    RunModal(
        Dlg, [&] { return Dlg.ExecuteModify(Ticket); },
        [&] {
            Dlg.chbStop2->click();
            Dlg.btnOk2->click(); // waits until the session gives up
            // After the wait the type combo still shows the update page, at index 1, and is usable
            // again; the Up key pressed while it was disabled changed nothing.
            EXPECT_EQ(Dlg.cmbType->currentIndex(), 1);
            EXPECT_EQ(Dlg.Page(), TfrmOrderSellDlg::pgUpdate);
            EXPECT_TRUE(Dlg.cmbType->isEnabled());
        });
    EXPECT_TRUE(LockedDuringTheWait);
    EXPECT_EQ(FDesk.Trading->Requests(5304), 0);
    EXPECT_EQ(FDM->OpenBills->GetCount(), 1);
}

TEST_F(OrderDialogs, APositionOfACloseOnlyProductShowsItsProductAndCloses)
{
    const std::string Ticket = Place(false, false, "1");
    // The desk makes EURUSD close-only: the new-order dialog no longer offers it.
    TProducts List;
    // The desk receives a copy of the whole product list with only EURUSD's State altered.
    for (int I = 0; I < FDM->Products->GetCount(); ++I)
        List.Add()->Assign(*FDM->Products->GetItem(I));
    List.GetBySymbol("EURUSD")->State = 2;
    FDesk.Desk->Push(2012, ModelTest::ListBytes(List));
    ASSERT_TRUE(WaitFor([&] { return FDM->Products->GetBySymbol("EURUSD")->State == 2; }));
    TfrmOrderSellDlg Dlg(FDM.get());
    EXPECT_TRUE(RunModal(
        Dlg, [&] { return Dlg.ExecuteClose(Ticket, false); },
        [&] {
            // Even with the product close-only, the close dialog shows the position's product and
            // the close goes through.
            EXPECT_EQ(Dlg.cmbPro->currentText(), "EURUSD");
            Dlg.btnOK->click();
            ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderSellDlg::pgOK; }));
            Dlg.RzButton5->click();
        }));
    EXPECT_EQ(FDesk.Trading->Requests(5304), 1);
    EXPECT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 0; }));
}

TEST_F(OrderDialogs, APendingOrdersReadOnlyEntryPriceLooksReadOnly)
{
    const std::string Ticket = Place(true, false, "1", 1.08402);
    TfrmOrderPendDlg Dlg(FDM.get());
    RunModal(
        Dlg, [&] { return Dlg.Execute(Ticket); },
        [&] {
            EXPECT_TRUE(Dlg.edtCPrice2->isReadOnly());
            // A read-only entry price has the application's window colour as its base, like the
            // unchecked stop edit next to it.
            EXPECT_EQ(Dlg.edtCPrice2->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Window));
            EXPECT_EQ(Dlg.edtStop2->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Window));
        });
}

namespace {

// Desk configuration with a unit size of 10000 for the first account and an empty lot list under
// "C01". The close dialog then offers lot values in tenths.
TDeskTradingConfig TenthLots()
{
    TDeskTradingConfig C = SessionTest::DealingConfig();
    C.Accounts[0].UnitSize = 10000;
    C.LotLists["C01"] = "";
    return C;
}

// Same tests as OrderDialogs on the tenths desk; only the base constructor's configuration
// differs.
class OrderDialogsTenths : public OrderDialogs
{
protected:
    OrderDialogsTenths()
        : OrderDialogs(TenthLots())
    {
    }
};

} // namespace

TEST_F(OrderDialogsTenths, APositionsLotListStopsAtItsOpenLotsAndAllOfThemClose)
{
    for (const char* Lots : { "0.3", "0.7" }) {
        const std::string Ticket = Place(false, false, Lots);
        TfrmOrderSellDlg Dlg(FDM.get());
        EXPECT_TRUE(RunModal(
            Dlg, [&] { return Dlg.ExecuteClose(Ticket, false); },
            [&] {
                // Records where the OK button sits, to check later that a long reason moves
                // nothing.
                const std::string Still = PlaceIn(Dlg, Dlg.btnOK);
                EXPECT_EQ(Dlg.cmbQty->currentText(), Lots) << "all that is open is preselected";
                EXPECT_EQ(Dlg.cmbQty->itemText(Dlg.cmbQty->count() - 1), Lots) << "and nothing more is offered";
                // One tenth over what is open: shown in red, and the click leaves the dialog on
                // the close page.
                Type(Dlg.cmbQty, std::string(Lots) == "0.3" ? "0.4" : "0.8");
                EXPECT_EQ(Dlg.cmbQty->lineEdit()->palette().color(QPalette::Text), Red);
                Dlg.btnOK->click();
                EXPECT_EQ(Dlg.Page(), TfrmOrderSellDlg::pgClose) << "more than is open is not sent";
                // The longest reason, all of it shown, and nothing moves for it.
                Type(Dlg.cmbQty, "1e3");
                UWaitPump::Pump(30);
                EXPECT_EQ(Dlg.lblQtyReason->text(),
                          QString::fromUtf8("只能输入数字和小数点; 数量须为 0.1 的整数倍, 最多 ") + Lots);
                ExpectWhole(Dlg.lblQtyReason, Lots);
                EXPECT_EQ(PlaceIn(Dlg, Dlg.btnOK), Still);
                EXPECT_EQ(Dlg.size(), QSize(460, 384));
                Type(Dlg.cmbQty, Lots);
                // Amount = lots x 100000: 0.3 lots are 3 units of 10000, i.e. 30000, and the
                // request below says Qty=3.
                EXPECT_EQ(Dlg.edtAmount->text(), std::string(Lots) == "0.3" ? "30000" : "70000");
                Dlg.btnOK->click();
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderSellDlg::pgOK; }));
                Dlg.RzButton5->click();
            }));
        EXPECT_NE(LastOrder(5304).find(std::string(Lots) == "0.3" ? "Qty=3 Amount=30000" : "Qty=7 Amount=70000"),
                  std::string::npos)
            << LastOrder(5304);
        EXPECT_TRUE(WaitFor([&] { return FDM->OpenBills->GetCount() == 0; })) << Lots;
    }
    // One full close for each of the two positions.
    EXPECT_EQ(FDesk.Trading->Requests(5304), 2);
}

namespace {

// Fixture on a desk with several priced products, each with its own Bid, Ask, Unit and Digit.
class OrderDialogsPrices : public OrderDialogs
{
protected:
    OrderDialogsPrices()
        : OrderDialogs(PriceDealing(10000), PriceDeskProducts())
    {
    }
};

// A level case: Typed gives the level to type and Bound the limit the refusal must quote. Both are
// computed from the product and the bill's open price, so one table serves every product.
struct TLevelCase
{
    const char* Name;
    bool Pending, Sell; // a pending order (a limit entry 30 pips from the market) or a position
    bool Stop;
    std::function<double(const TPriceProduct& P, double Open)> Typed;
    const char* Refusal; // the reason's words, null when the level is sent
    std::function<double(const TPriceProduct& P, double Open)> Bound;
};

} // namespace

TEST_F(OrderDialogsPrices, ATypedLevelOfAPositionOrAPendingOrderIsSentAsShownOrRefusedWithItsBound)
{
    using P_ = const TPriceProduct&;
    const TLevelCase Cases[] = {
        { "buy position's stop above the price", false, false, true, [](P_ P, double) { return P.Ask + 50 * P.Unit; },
          "不得高于 ", [](P_ P, double) { return P.Bid - 10 * P.Unit; } },
        { "buy position's stop", false, false, true, [](P_ P, double) { return P.Bid - 25 * P.Unit; }, nullptr,
          nullptr },
        { "buy position's limit below the price", false, false, false, [](P_ P, double) { return P.Bid - 50 * P.Unit; },
          "不得低于 ", [](P_ P, double) { return P.Bid + 10 * P.Unit; } },
        { "sell position's limit of -1", false, true, false, [](P_, double) { return -1.0; }, "不得低于 ",
          [](P_, double) { return 0.0; } },
        { "sell position's limit", false, true, false, [](P_ P, double) { return P.Ask - 25 * P.Unit; }, nullptr,
          nullptr },
        { "sell position's stop far above", false, true, true, [](P_, double) { return 99999.0; }, nullptr, nullptr },
        { "pending buy's stop too close", true, false, true, [](P_ P, double O) { return O - 5 * P.Unit; }, "不得高于 ",
          [](P_ P, double O) { return O - 10 * P.Unit; } },
        { "pending buy's stop", true, false, true, [](P_ P, double O) { return O - 20 * P.Unit; }, nullptr, nullptr },
        { "pending buy's limit too close", true, false, false, [](P_ P, double O) { return O + 5 * P.Unit; },
          "不得低于 ", [](P_ P, double O) { return O + 10 * P.Unit; } },
        { "pending sell's limit of -1", true, true, false, [](P_, double) { return -1.0; }, "不得低于 ",
          [](P_, double) { return 0.0; } },
        { "pending sell's stop above the ceiling", true, true, true, [](P_, double) { return 20000000.0; }, "不得高于 ",
          [](P_, double) { return 10000000.0; } },
        { "pending sell's stop", true, true, true, [](P_ P, double O) { return O + 25 * P.Unit; }, nullptr, nullptr },
    };
    for (const TPriceProduct& P : PriceProducts())
        for (const TLevelCase& C : Cases) {
            const std::string Name = std::string(P.Symbol) + ": " + C.Name;
            // A pending entry lies 30 units from the market: a buy limit below the ask, a sell
            // limit above the bid.
            const double Entry = C.Sell ? P.Bid + 30 * P.Unit : P.Ask - 30 * P.Unit;
            // A fresh 0.3-lot order per product and case, so earlier levels never carry over.
            const std::string Ticket = Place(C.Pending, C.Sell, "0.3", C.Pending ? Entry : 0, P.Symbol);
            TCustBillItem* Bill = FindBill(C.Pending ? FDM->PendBills.get() : FDM->OpenBills.get(), Ticket);
            ASSERT_NE(Bill, nullptr) << Name;
            // The typed text is formatted to the product's digits, so it can be compared exactly
            // with what is sent.
            const QString Typed = PriceText(C.Typed(P, Bill->OpenPrice), P.Digit);
            const int Before = FDesk.Trading->Requests(5205);
            const auto Script = [&](QDialog& Dlg, TLevelRows& Rows, QPushButton* Ok) {
                QCheckBox* Box = C.Stop ? Rows.chbStop2 : Rows.chbLimit2;
                TDecimalSpinEdit* Edit = C.Stop ? Rows.edtStop2 : Rows.edtLimit2;
                QLabel* Reason = C.Stop ? Rows.lblStop2Reason : Rows.lblLimit2Reason;
                Box->click();
                Type(Edit, Typed);
                // Emitting editingFinished runs the edit's checks as if focus had left it before
                // OK is pressed.
                emit Edit->editingFinished();
                Ok->click();
                if (!C.Refusal)
                    return;
                EXPECT_TRUE(Dlg.isVisible()) << Name;
                EXPECT_EQ(Edit->FontColor(), Red) << Name;
                // A refused level is neither rounded nor replaced by the bound; the edit keeps the
                // typed value.
                EXPECT_EQ(Edit->Value(), Typed.toDouble()) << Name << ": the typed level stays";
                EXPECT_FALSE(Reason->isHidden()) << Name;
                // The reason is the rule's words followed by the bound. For a pending buy stop
                // typed at Open - 5 x Unit, that is the 不得高于 words with Open - 10 x Unit.
                EXPECT_EQ(Reason->text(),
                          QString::fromUtf8(C.Refusal) + PriceText(C.Bound(P, Bill->OpenPrice), P.Digit))
                    << Name;
            };
            const bool Changed = ChangeLevels(C.Pending, Ticket, Script);
            if (C.Refusal) {
                EXPECT_FALSE(Changed) << Name;
                EXPECT_EQ(FDesk.Trading->Requests(5205), Before) << Name << ": nothing is sent";
                continue;
            }
            EXPECT_TRUE(Changed) << Name;
            ASSERT_EQ(FDesk.Trading->Requests(5205), Before + 1) << Name;
            // An accepted level is sent exactly as typed.
            EXPECT_EQ(SentValue(LastOrder(5205), C.Stop ? "Stop" : "Limit"), Typed.toDouble()) << LastOrder(5205);
        }
}

TEST_F(OrderDialogs, ACheckedLevelWhoseTextIsNoPriceIsRefusedAndTakesNoLevelOff)
{
    struct TCase
    {
        const char* Name;
        bool Pending, Sell;
        double Stop; // the order's stop-loss, 0 for none
        bool StopBox; // the stop-loss box, else the take-profit box
        const char* Typed; // after select all and Backspace
        const char* Reason; // null: sent
        double Sent;
    };
    // EURUSD: bid 1.08500, ask 1.08502; a buy limit entry at 1.08402, a sell limit entry at 1.08600.
    const TCase Cases[] = {
        { "buy position with a stop, emptied", false, false, 1.084, true, "", "须填写数字", 0 },
        { "buy position without a stop, emptied", false, false, 0, true, "", "须填写数字", 0 },
        { "sell position's take-profit left as -", false, true, 0, false, "-", "数字不完整", 0 },
        { "sell position's stop in exponent notation", false, true, 0, true, "1e5", "只能输入数字和小数点", 0 },
        { "pending buy with a stop, emptied", true, false, 1.08302, true, "", "须填写数字", 0 },
        { "pending buy without a stop, left as .", true, false, 0, true, ".", "数字不完整", 0 },
        { "sell position's stop with a comma", false, true, 0, true, "1,0900", nullptr, 1.09 },
        { "pending sell's stop with a comma", true, true, 0, true, "1,0900", nullptr, 1.09 },
        // 0 is "no level" on the wire: it neither takes a level off nor counts as nothing changed.
        { "buy position with a stop, 0 typed", false, false, 1.084, true, "0.00000", NoLevel, 0 },
        { "sell position without a take-profit, 0 typed", false, true, 0, false, "0.00000", NoLevel, 0 },
        { "pending buy with a stop, 0 typed", true, false, 1.08302, true, "0.00000", NoLevel, 0 },
        { "pending sell without a take-profit, 0 typed", true, true, 0, false, "0.00000", NoLevel, 0 },
    };
    // Margin for every row's order.
    ASSERT_TRUE(FDesk.Trading->SetBalance(FDM->Customer->CustId, 1000000));
    for (const TCase& C : Cases) {
        // Entries as in the comment above: 1.08402 for a buy limit, 1.08600 for a sell limit;
        // positions pass 0.
        const double Entry = C.Pending ? (C.Sell ? 1.086 : 1.08402) : 0;
        // Rows with a nonzero stop open with the stop box already ticked.
        const std::string Ticket = Place(C.Pending, C.Sell, "1", Entry, "EURUSD", C.Stop);
        TCustBills* List = C.Pending ? FDM->PendBills.get() : FDM->OpenBills.get();
        ASSERT_NE(FindBill(List, Ticket), nullptr) << C.Name;
        ASSERT_NEAR(FindBill(List, Ticket)->Stop, C.Stop, 1e-9) << C.Name;
        const int Before = FDesk.Trading->Requests(5205);
        const auto Script = [&](QDialog& Dlg, TLevelRows& Rows, QPushButton* Ok) {
            QCheckBox* Box = C.StopBox ? Rows.chbStop2 : Rows.chbLimit2;
            TDecimalSpinEdit* Edit = C.StopBox ? Rows.edtStop2 : Rows.edtLimit2;
            QLabel* Reason = C.StopBox ? Rows.lblStop2Reason : Rows.lblLimit2Reason;
            // Clicking a box that is already ticked would untick it, so only an unticked box is
            // clicked.
            if (!Box->isChecked())
                Box->click();
            const std::string Still = PlaceIn(Dlg, Ok);
            // Retype clears the edit before typing, so an empty Typed leaves the checked box with
            // no text at all.
            Retype(Edit, C.Typed);
            emit Edit->editingFinished();
            Ok->click();
            if (!C.Reason)
                return;
            UWaitPump::Pump(30);
            // A long reason must not move the OK button under the user's pointer.
            EXPECT_EQ(PlaceIn(Dlg, Ok), Still) << C.Name << ": a second click lands where the first did";
            ExpectWhole(Reason, C.Name);
            EXPECT_EQ(Dlg.size(), C.Pending ? QSize(458, 390) : QSize(460, 384))
                << C.Name << ": the dialog keeps its size";
            EXPECT_TRUE(Dlg.isVisible()) << C.Name << ": neither sent nor closed as nothing changed";
            EXPECT_TRUE(Box->isChecked()) << C.Name;
            EXPECT_EQ(Edit->text(), C.Typed) << C.Name;
            EXPECT_EQ(Edit->FontColor(), Red) << C.Name;
            EXPECT_FALSE(Reason->isHidden()) << C.Name;
            EXPECT_EQ(Reason->text(), QString::fromUtf8(C.Reason)) << C.Name;
            // Ticked again, the box proposes nothing over what was typed.
            Box->click();
            Box->click();
            EXPECT_EQ(Edit->text(), C.Typed) << C.Name << ": ticked again";
        };
        const bool Changed = ChangeLevels(C.Pending, Ticket, Script);
        if (C.Reason) {
            EXPECT_FALSE(Changed) << C.Name;
            EXPECT_EQ(FDesk.Trading->Requests(5205), Before) << C.Name << ": nothing is sent";
            ASSERT_NE(FindBill(List, Ticket), nullptr) << C.Name;
            // Neither a bad text nor a 0 removed an existing stop; the bill still carries C.Stop.
            EXPECT_NEAR(FindBill(List, Ticket)->Stop, C.Stop, 1e-9) << C.Name << ": the stop stays";
            continue;
        }
        EXPECT_TRUE(Changed) << C.Name;
        ASSERT_EQ(FDesk.Trading->Requests(5205), Before + 1) << C.Name;
        // A comma counts as the decimal point: 1,0900 is sent as 1.09.
        EXPECT_EQ(SentValue(LastOrder(5205), "Stop"), C.Sent) << LastOrder(5205);
    }
}
