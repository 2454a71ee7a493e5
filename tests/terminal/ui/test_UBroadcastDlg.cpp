// The broadcast-message viewer over the data module's mail list, following the desk's mail pushes as the main
// window has it do: the newest message on each push, and stepping back and forth.

#include "DialogTestSupport.h"
#include "UBroadcastDlg.h"
#include "UMails.h"
#include "UTextCodec.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace DialogTest;

namespace {

class Broadcasts : public DialogFixture
{
protected:
    void Mail(const char* Subject, const char* Content)
    {
        const int Before = FDM->Mails->GetCount();
        FDesk.Trading->PushMail(SessionTest::PracticeId, FromUtf8(Subject), FromUtf8(Content));
        ASSERT_TRUE(WaitFor([&] { return FDM->Mails->GetCount() == Before + 1; }));
    }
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
    ExpectButtons(Dlg, false, false);
    Mail("Margin", "Second");
    Mail("节日休市", "第三");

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
