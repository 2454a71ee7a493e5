// The password change against the simulated desk: the checks before anything is sent, the change the desk
// accepts (and the account record it pushes back), and the refusals with the session's texts.

#include "DialogTestSupport.h"
#include "UAccountPwd.h"
#include "UCustomers.h"
#include "ULabelColor.h"
#include "UOrderDlgParts.h"
#include "USYSResources.h"
#include "UTextCodec.h"
#include "UTradeCommands.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace DialogTest;

namespace {

class PasswordChange : public DialogFixture
{
protected:
    static bool IsRed(const QLabel* L) { return L->palette().color(QPalette::WindowText) == RefusedColor(); }
    static void Fill(TfrmAccountPwd& Dlg, const char* Old, const char* New, const char* Confirm)
    {
        Dlg.Edit1->setText(QString::fromUtf8(Old));
        Dlg.Edit2->setText(QString::fromUtf8(New));
        Dlg.Edit3->setText(QString::fromUtf8(Confirm));
    }
    const TDeskAccount& DeskAccount() const { return *FDesk.Trading->FindAccount(SessionTest::PracticeId); }
};

} // namespace

TEST_F(PasswordChange, InputThatFailsACheckOnlyMarksItsLabelsAndSendsNothing)
{
    struct TCase
    {
        const char* Old;
        const char* New;
        const char* Confirm;
        bool OldRed, NewRed;
    };
    const TCase Cases[] = {
        { "secret8", "fresh", "fresh", true, false }, // wrong old password
        { "secret7", "   ", "   ", false, true }, // empty once trimmed
        { "secret7", "", "", false, true },
        { "secret7", "fresh", "FRESH", false, true }, // same digest, but confirmed in other letter case
        { "secret7", "fresh", "fresh2", false, true },
    };
    TfrmAccountPwd Dlg(FDM.get());
    EXPECT_EQ(Dlg.windowTitle(), QString::fromUtf8("设置密码"));
    EXPECT_EQ(Dlg.Edit1->echoMode(), QLineEdit::Password);
    for (const TCase& C : Cases) {
        Fill(Dlg, C.Old, C.New, C.Confirm);
        Dlg.btnOk2->click();
        EXPECT_EQ(IsRed(Dlg.Label1), C.OldRed) << C.Old << "/" << C.New << "/" << C.Confirm;
        EXPECT_EQ(IsRed(Dlg.Label2), C.NewRed) << C.New;
        EXPECT_EQ(IsRed(Dlg.Label3), C.NewRed) << C.New;
        EXPECT_EQ(Dlg.Edit3->text(), QString::fromUtf8(C.Confirm)) << "the edits keep their contents";
    }
    EXPECT_EQ(FDesk.Trading->Requests(TradeCmd::ChangePassword), 0);
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(PasswordChange, AnAcceptedChangeSendsTheTrimmedDigestAndTheDeskPushesTheAccountBack)
{
    TfrmAccountPwd Dlg(FDM.get());
    // The old password in other letter case than at sign-in; the new one with blanks, confirmed without.
    EXPECT_TRUE(RunModal(
        Dlg, [&] { return Dlg.exec() == QDialog::Accepted; },
        [&] {
            Fill(Dlg, "SECRET7", "  fresh ", "fresh");
            Dlg.btnOk2->click();
        }));
    EXPECT_EQ(FMessages, QStringList { ToQString(FDM->Resources->GetRes("", "ChangePasswordSucc", "")) });
    EXPECT_FALSE(FMessages.front().isEmpty());
    EXPECT_EQ(DeskAccount().PasswordDigest, GetPasswordHash("fresh"));
    // The terminal's digest changes only with the account record the desk pushes after the change.
    EXPECT_TRUE(WaitFor([&] { return FDM->Customer->password == GetPasswordHash("fresh"); }));
    EXPECT_EQ(FDM->Customer->CustId, SessionTest::PracticeId);

    // The next change checks the old password against the new digest.
    TfrmAccountPwd Again(FDM.get());
    Fill(Again, "secret7", "other", "other");
    Again.btnOk2->click();
    EXPECT_TRUE(IsRed(Again.Label1));
    EXPECT_EQ(FDesk.Trading->Requests(TradeCmd::ChangePassword), 1);
}

TEST_F(PasswordChange, ARefusalShowsTheSessionsTextAndTheWindowStaysOpen)
{
    struct TCase
    {
        TDeskFailMode Mode;
        int Code; // whose text the box shows
    };
    for (const TCase& C :
         { TCase { TDeskFailMode::ErrorReply, TDeskTrading::ErrSystem }, TCase { TDeskFailMode::Silent, 10002 } }) {
        FMessages.clear();
        FDesk.Trading->FailNext(TradeCmd::ChangePassword, 1, C.Mode);
        TfrmAccountPwd Dlg(FDM.get());
        bool BusyDuringWait = false, StayedOpen = false;
        EXPECT_FALSE(RunModal(
            Dlg, [&] { return Dlg.exec() == QDialog::Accepted; },
            [&] {
                Fill(Dlg, "secret7", "fresh", "fresh");
                // While an unanswered request waits: the buttons are disabled and Esc does nothing.
                if (C.Mode == TDeskFailMode::Silent)
                    QTimer::singleShot(50, &Dlg, [&] {
                        BusyDuringWait = Dlg.Busy() && !Dlg.btnOk2->isEnabled() && !Dlg.RzButton3->isEnabled();
                        QTest::keyClick(&Dlg, Qt::Key_Escape);
                    });
                Dlg.btnOk2->click();
                StayedOpen = Dlg.isVisible();
            }));
        EXPECT_TRUE(StayedOpen) << C.Code;
        EXPECT_EQ(BusyDuringWait, C.Mode == TDeskFailMode::Silent) << C.Code;
        EXPECT_EQ(FMessages,
                  QStringList { ToQString(FDM->ClientTrading->GetErrorText(C.Code, FromUtf8("修改密码失败"))) })
            << C.Code;
        EXPECT_TRUE(Dlg.btnOk2->isEnabled());
        EXPECT_EQ(Dlg.Edit2->text(), "fresh");
    }
    EXPECT_EQ(DeskAccount().PasswordDigest, GetPasswordHash(SessionTest::PracticePassword));
}
