// The broadcast-message viewer over the data module's mail list, following the desk's mail pushes as the main
// window has it do: the newest message on each push, and stepping back and forth.

#include "DialogTestSupport.h"
#include "UBroadcastDlg.h"
#include "UMails.h"
#include "UOrderNewDlg.h"
#include "UTextCodec.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace DialogTest;

namespace {

class Broadcasts : public DialogFixture
{
protected:
    // Returns only after the data module's list has grown by one, so the viewer's callback has
    // already run. An ASSERT that fails here ends only this helper, not the calling test.
    void Mail(const char* Subject, const char* Content)
    {
        const int Before = FDM->Mails->GetCount();
        FDesk.Trading->PushMail(SessionTest::PracticeId, FromUtf8(Subject), FromUtf8(Content));
        ASSERT_TRUE(WaitFor([&] { return FDM->Mails->GetCount() == Before + 1; }));
    }
    // Button1 steps to the previous message and Button2 to the next, as the stepping below bears
    // out.
    static void ExpectButtons(const TfrmBroadcastDlg& Dlg, bool Previous, bool Next)
    {
        EXPECT_EQ(Dlg.Button1->isEnabled(), Previous);
        EXPECT_EQ(Dlg.Button2->isEnabled(), Next);
    }
};

} // namespace

TEST_F(Broadcasts, TheViewerFollowsTheMailPushesAndStepsThroughThem)
{
    TfrmBroadcastDlg Dlg(FDM.get());
    Dlg.SetMails(FDM->Mails.get());
    EXPECT_TRUE(Dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    // The callback captures the local Dlg by reference, so it is cleared at the end, before Dlg is
    // destroyed. It shows the viewer only when the list holds a message.
    FDM->ClientTrading->OnMailsChanged = [&](TClientTrading*) {
        if (FDM->Mails->GetCount() > 0)
            Dlg.ShowMessages();
    };
    Mail("Opening hours", "Line one\r\nLine two");
    EXPECT_TRUE(Dlg.isVisible());
    EXPECT_FALSE(Dlg.isModal());
    EXPECT_EQ(Dlg.Edit1->text(), "Opening hours");
    EXPECT_EQ(Dlg.Edit2->text(), "desk");
    EXPECT_EQ(Dlg.Memo2->toPlainText(), "Line one\nLine two");
    // With one message there is nowhere to step either way.
    ExpectButtons(Dlg, false, false);
    Mail("Margin", "Second");
    Mail("节日休市", "第三");

    // Each push jumps to the newest message. Three pushes give the zero-based index 2, where only
    // Previous is enabled.
    EXPECT_EQ(Dlg.Index(), 2);
    EXPECT_EQ(Dlg.Edit1->text(), QString::fromUtf8("节日休市"));
    EXPECT_EQ(Dlg.Memo2->toPlainText(), QString::fromUtf8("第三"));
    ExpectButtons(Dlg, true, false);
    Dlg.Button1->click();
    EXPECT_EQ(Dlg.Edit1->text(), "Margin");
    ExpectButtons(Dlg, true, true);
    Dlg.Button1->click();
    EXPECT_EQ(Dlg.Edit1->text(), "Opening hours");
    ExpectButtons(Dlg, false, true);
    Dlg.Button2->click();
    EXPECT_EQ(Dlg.Edit1->text(), "Margin");

    // Closed, it stays created for the next call, which shows the newest message again.
    Dlg.Button3->click();
    EXPECT_FALSE(Dlg.isVisible());
    // Button3 only hid the viewer. Showing it again goes to the newest message (index 2), not to
    // "Margin" where it was left.
    Dlg.ShowMessages();
    EXPECT_TRUE(Dlg.isVisible());
    EXPECT_EQ(Dlg.Index(), 2);
    FDM->ClientTrading->OnMailsChanged = nullptr;
}

TEST_F(Broadcasts, WithoutMessagesTheViewerShowsNoneAndOffersNoStep)
{
    TfrmBroadcastDlg Dlg(FDM.get());
    Dlg.SetMails(FDM->Mails.get());
    ASSERT_EQ(FDM->Mails->GetCount(), 0);
    Dlg.ShowMessages();
    EXPECT_TRUE(Dlg.isVisible());
    EXPECT_EQ(Dlg.Edit1->text(), "");
    EXPECT_TRUE(Dlg.Memo2->isHidden());
    ExpectButtons(Dlg, false, false);
    Dlg.Button3->click();
}

TEST_F(Broadcasts, ANoticeNeverLiesOverAModalOrderDialogAndCanAlwaysBeClosed)
{
    struct TCase
    {
        const char* Name;
        bool OpenBefore; // a notice is open when the dialog opens; else one comes while the order waits
    };
    const TCase Cases[] = { { "a notice left open, then an order dialog", true },
                            { "a notice while the order waits for its result", false } };
    for (const TCase& C : Cases) {
        TfrmBroadcastDlg Viewer(FDM.get());
        Viewer.SetMails(FDM->Mails.get());
        // Unlike the first test, this callback shows the viewer on every push, with no check of
        // the count.
        FDM->ClientTrading->OnMailsChanged = [&](TClientTrading*) { Viewer.ShowMessages(); };
        if (C.OpenBefore) {
            Mail("Stop-loss executed", "#1");
            ASSERT_TRUE(Viewer.isVisible()) << C.Name;
        }
        // Whenever the viewer shows, no modal window blocks its buttons or lies under it.
        bool ShownOverModal = false;
        QTimer Watch;
        // Polled every 5 ms. The flag latches once the viewer is seen while any modal widget is
        // active.
        QObject::connect(&Watch, &QTimer::timeout, [&] {
            ShownOverModal = ShownOverModal || (Viewer.isVisible() && QApplication::activeModalWidget());
        });
        Watch.start(5);
        // Holds the order's result back 300 ms, so the order dialog stays on its waiting page long
        // enough for the second case's mail to arrive during the wait.
        FDesk.Trading->ResultDelayMs = 300;
        TfrmOrderNewDlg Dlg(FDM.get());
        const bool Ok = RunModal(
            Dlg, [&] { return Dlg.ExecuteMarket("EURUSD", TTradeType::ttBuy); },
            [&] {
                Dlg.btnOK->click();
                // An ASSERT failing in this lambda returns only from the lambda.
                ASSERT_EQ(Dlg.Page(), TfrmOrderNewDlg::pgWaiting) << C.Name;
                if (!C.OpenBefore)
                    Mail("Take-profit executed", "#2");
                ASSERT_TRUE(WaitFor([&] { return Dlg.Page() == TfrmOrderNewDlg::pgOK; })) << C.Name;
                // Pumps events for 50 ms so that any pending show of the viewer would have
                // happened before the viewer is checked as held.
                UWaitPump::Pump(50);
                EXPECT_TRUE(Dlg.Label26->isVisible()) << C.Name;
                EXPECT_FALSE(Viewer.isVisible()) << C.Name << ": held while the dialog is up";
                EXPECT_TRUE(Viewer.Held()) << C.Name;
                Dlg.RzButton5->click();
            });
        EXPECT_TRUE(Ok) << C.Name;
        // The held viewer comes up on its own once RzButton5 has closed the order dialog, still on
        // the notice it held.
        ASSERT_TRUE(WaitFor([&] { return Viewer.isVisible(); })) << C.Name << ": shown once the dialog is gone";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(Viewer.Edit1->text(), C.OpenBefore ? "Stop-loss executed" : "Take-profit executed") << C.Name;
        // A real mouse click rather than click(), so a window blocking input would keep the viewer
        // open.
        QTest::mouseClick(Viewer.Button3, Qt::LeftButton);
        EXPECT_FALSE(Viewer.isVisible()) << C.Name << ": its 退出 closes it";
        Watch.stop();
        EXPECT_FALSE(ShownOverModal) << C.Name;
        FDM->ClientTrading->OnMailsChanged = nullptr;
    }
}
