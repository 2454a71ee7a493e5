/*
 * Tests of the login window TfrmLoginX and the registration dialog it opens, driven through their
 * widgets against a simulated desk. The LoginWindow fixture writes an installation record into a
 * temporary program folder, and Open builds a new data module and a new window each time, so
 * reopening the window reads whatever the previous window wrote to user.cfg. Program starts are
 * recorded in FStarted instead of being run. Shown messages and opened addresses are read back
 * from the base fixture's FMessages and FOpened. LoginWindowRegistration adds a way to answer the
 * modal registration dialog from inside its own event loop.
 */
#include "DialogTestSupport.h"
#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UClientConfig.h"
#include "UCustRegister.h"
#include "USYSResources.h"
#include "USoftDistribution.h"
#include "UTextCodec.h"
#include "UloginX.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The window marks a label by changing this palette role, which the tests compare with
// TfrmLoginX::MarkColor or pure red.
QColor LabelColor(const QLabel* L)
{
    return L->palette().color(QPalette::WindowText);
}

// ASSERT_TRUE in a void helper returns only from the helper, not from the test. The bytes reach
// the disk when F is closed on leaving scope, before any window reads them.
void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
}

// A program folder with an installation record for the desk and the data module on it.
class LoginWindow : public DialogTest::DeskFolderFixture
{
protected:
    LoginWindow() { FAnswer = QMessageBox::Ok; }

    void SetUp() override
    {
        DeskFolderFixture::SetUp();
        // Every program start becomes one entry, "program arg1 arg2", and reports success, so the
        // agreement sound can be checked without anything being launched.
        SetStartProgramHandler([this](const QString& Program, const QStringList& Args) {
            FStarted << Program + QLatin1Char(' ') + Args.join(QLatin1Char(' '));
            return true;
        });
    }

    void TearDown() override
    {
        // The window is built with a raw pointer to the data module, so it is destroyed before the
        // base fixture tears the module down.
        FWindow.reset();
        DeskFolderFixture::TearDown();
        // Clears the recorder installed in SetUp once the base teardown has run.
        SetStartProgramHandler({});
    }

    // The installation record: every group name given, the registration kind and the desk's ports.
    void WriteDistribution(int UserRegType, std::vector<std::string> Names = { "Main", "", "", "", "" })
    {
        // Names must hold at least five entries, since indexes 0 to 4 are read without a check. An
        // empty name leaves that group out of the server list.
        TSoftDistribution D;
        D.SoftName = "Tarnvale";
        D.CompHomepage = "https://example.com/";
        D.UserRegType = UserRegType;
        D.UserRegUrl = "https://example.com/open";
        D.TradeHostName = Names[0];
        D.TradeHostName2 = Names[1];
        D.TradeHostName3 = Names[2];
        D.TradeHostName4 = Names[3];
        D.TradeHostName5 = Names[4];
        WriteDistributionFile(D);
    }

    TfrmLoginX& Open()
    {
        // The previous window goes first because it points at the data module that
        // CreateDataModule is about to replace.
        FWindow.reset();
        CreateDataModule();
        FWindow = std::make_unique<TfrmLoginX>(FDM.get());
        FWindow->show();
        return *FWindow;
    }

    // Resolves a file name inside the temporary program folder FDir, where the window looks for
    // its record, user.cfg and agreement files.
    QString Path(const char* Name) const { return FDir.filePath(QString::fromLatin1(Name)); }

    std::unique_ptr<TfrmLoginX> FWindow;
    QStringList FStarted;
};

TEST_F(LoginWindow, AnEmptyPasswordMarksItsLabelAndSendsNothing)
{
    WriteDistribution(0);
    TfrmLoginX& W = Open();
    W.cmbUser->setEditText(QStringLiteral("D1001"));
    // A password of spaces only counts as empty, so the window marks Label10 and moves the focus
    // back to edtPwd.
    W.edtPwd->setText(QStringLiteral("   "));
    QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(LabelColor(W.Label10), TfrmLoginX::MarkColor());
    EXPECT_EQ(W.focusWidget(), W.edtPwd);
    EXPECT_TRUE(FMessages.isEmpty());
    // Gives queued work time to run, so that a zero count on the Trade port means nothing was sent
    // rather than not yet sent.
    QTest::qWait(50);
    EXPECT_EQ(FDesk.Desk->Accepted(TDeskPort::Trade), 0);
    EXPECT_TRUE(W.BitBtn4->isEnabled());
}

TEST_F(LoginWindow, TheAgreementGateBlocksUntilTicked)
{
    WriteDistribution(0);
    // Without the agreement file nothing is asked for.
    {
        // With no confirm.rtf in the folder, the agreement checkbox and its label stay hidden and
        // sign-in is not gated.
        TfrmLoginX& W = Open();
        EXPECT_FALSE(W.chbConfirm->isVisible());
        EXPECT_FALSE(W.lblConfirm->isVisible());
    }
    // Once the agreement file and its sound exist, an unticked box blocks the sign-in. The window
    // marks lblConfirm, focuses chbConfirm and starts the sound exactly once through the
    // program-start handler.
    WriteFile(Path("confirm.rtf"), "{\\rtf1 Risk\\par}");
    WriteFile(Path("fengxian.wav"), "RIFF");
    TfrmLoginX& W = Open();
    ASSERT_TRUE(W.chbConfirm->isVisible());
    W.cmbUser->setEditText(QStringLiteral("D1001"));
    W.edtPwd->setText(QStringLiteral("secret"));
    QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(LabelColor(W.lblConfirm), TfrmLoginX::MarkColor());
    EXPECT_NE(LabelColor(W.Label10), TfrmLoginX::MarkColor());
    EXPECT_EQ(W.focusWidget(), W.chbConfirm);
    EXPECT_TRUE(FMessages.isEmpty());
    ASSERT_EQ(FStarted.size(), 1);
    EXPECT_TRUE(FStarted[0].endsWith(Path("fengxian.wav"))) << FStarted[0].toStdString();
    QTest::qWait(50);
    EXPECT_EQ(FDesk.Desk->Accepted(TDeskPort::Trade), 0);
}

TEST_F(LoginWindow, ServerListHoldsTheNamedGroupsAndIgnoresAnOutOfRangeMemory)
{
    // Groups 2, 4 and 5 are empty, so the list holds the fixed first entry plus "First" and
    // "Third", three items in all.
    WriteDistribution(0, { "First", "", "Third", "", "" });
    // LastServer=3 is past the last index, 2, so the window ignores it and keeps index 0.
    WriteFile(Path("user.cfg"), "[userConfig]\r\nLastServer=3\r\n");
    TfrmLoginX& W = Open();
    ASSERT_EQ(W.cmbServer->count(), 3);
    EXPECT_EQ(W.cmbServer->itemText(0), QStringLiteral("自动选择"));
    EXPECT_EQ(W.cmbServer->itemText(1), QStringLiteral("First"));
    EXPECT_EQ(W.cmbServer->itemText(2), QStringLiteral("Third"));
    EXPECT_EQ(W.cmbServer->currentIndex(), 0);
}

TEST_F(LoginWindow, RegistrationLinkFollowsTheRegistrationKind)
{
    // UserRegType 2 hides the registration link. With 1 the link shows, and clicking it opens
    // UserRegUrl in the browser.
    WriteDistribution(2);
    EXPECT_FALSE(Open().Label4->isVisible());
    WriteDistribution(1);
    TfrmLoginX& W = Open();
    ASSERT_TRUE(W.Label4->isVisible());
    W.Label4Click();
    ASSERT_EQ(FOpened.size(), 1);
    EXPECT_EQ(FOpened[0], QStringLiteral("https://example.com/open"));
}

TEST_F(LoginWindow, RememberedLanguageLoadsItsFileAndTranslatesTheWindow)
{
    WriteDistribution(0);
    // English.lng: one record, the label of the account field.
    TSYSResources English;
    // Entries for frmLoginX are looked up by widget name. The entry with an empty form name is a
    // shared text, used here for the first item of cmbtype.
    English.AddRes("frmLoginX", "Label9", "Account", true);
    English.AddRes("", "PRACTICE", "Practice", true);
    English.FileName = Path("English.lng").toStdString();
    English.SaveToFile();
    WriteFile(Path("user.cfg"), "[userConfig]\r\nSYSResourceFile=English\r\n");
    TfrmLoginX& W = Open();
    EXPECT_EQ(W.cmblanguage->currentIndex(), 0);
    EXPECT_EQ(W.Label9->text(), QStringLiteral("Account"));
    EXPECT_EQ(W.cmbtype->itemText(0), QStringLiteral("Practice"));

    // An unknown remembered text falls back to simplified Chinese.
    WriteFile(Path("user.cfg"), "[userConfig]\r\nSYSResourceFile=Klingon\r\n");
    // With a remembered name that matches no language file, the language list falls back to index
    // 1 and the labels keep their built-in Chinese text.
    TfrmLoginX& W2 = Open();
    EXPECT_EQ(W2.cmblanguage->currentIndex(), 1);
    EXPECT_EQ(W2.Label9->text(), QStringLiteral("用户账户"));
}

// The application's title is the record's name, kept apart from Qt's display name: Qt appends a display
// name to every window title on X11 ("... — Tarnvale"), so none is set and captions stay as they are.
TEST_F(LoginWindow, TheApplicationTitleIsTheSoftNameAndNoCaptionGetsASuffix)
{
    WriteDistribution(0);
    Open();
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Tarnvale"));
    // Equal display and application names show that no separate display name was set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

// Qt's own buttons speak the language of the chosen language file; English brings Qt's English back.
TEST_F(LoginWindow, QtsStandardButtonsFollowTheChosenLanguage)
{
    WriteDistribution(0);
    // Both Chinese language files give the same button text. Choosing English puts Qt's own
    // English text back.
    const struct
    {
        const char* Remembered;
        const char* Yes;
    } Cases[] = { { "Simplified", "是(&Y)" }, { "Traditional", "是(&Y)" }, { "English", "&Yes" } };
    for (const auto& C : Cases) {
        WriteFile(Path("user.cfg"), QByteArray("[userConfig]\r\nSYSResourceFile=") + C.Remembered + "\r\n");
        Open();
        QMessageBox Box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(Box.button(QMessageBox::Yes)->text(), QString::fromUtf8(C.Yes)) << C.Remembered;
    }
}

TEST_F(LoginWindow, OnlyTheTopBandDragsAndTheCloseGlyphCloses)
{
    WriteDistribution(0);
    TfrmLoginX& W = Open();
    const QPoint Start = W.pos();
    // A press at y=200 lies below the draggable band, so the move that follows leaves the window
    // where it was.
    QTest::mousePress(&W, Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseMove(&W, QPoint(150, 230));
    QTest::mouseRelease(&W, Qt::LeftButton, {}, QPoint(150, 230));
    EXPECT_EQ(W.pos(), Start);
    // Inside the band the window follows the mouse.
    QTest::mousePress(&W, Qt::LeftButton, {}, QPoint(100, 50));
    // The move event is built by hand so that its buttons include the held left button. Starting
    // from the press at (100,50), the move to (140,70) should shift the window by (40,20).
    QMouseEvent Move(QEvent::MouseMove, QPointF(140, 70), W.mapToGlobal(QPointF(140, 70)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&W, &Move);
    QTest::mouseRelease(&W, Qt::LeftButton, {}, QPoint(140, 70));
    EXPECT_EQ(W.pos(), Start + QPoint(40, 20));
    // Image2 acts as the close glyph: clicking it rejects the dialog and hides it.
    QTest::mouseClick(W.Image2, Qt::LeftButton);
    EXPECT_EQ(W.result(), QDialog::Rejected);
    EXPECT_FALSE(W.isVisible());
}

TEST_F(LoginWindow, ASignInRemembersItsValuesForTheNextStart)
{
    WriteDistribution(0);
    {
        TfrmLoginX& W = Open();
        W.cmbUser->setEditText(QString::fromStdString(SessionTest::PracticeId));
        W.edtPwd->setText(QString::fromStdString(SessionTest::PracticePassword));
        // Index 0 of cmbtype is the practice kind, the one the simulated desk's practice account
        // signs in with.
        W.cmbtype->setCurrentIndex(0);
        ASSERT_TRUE(W.chbRemind->isChecked());
        QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
        EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'|').toStdString();
        EXPECT_EQ(W.result(), QDialog::Accepted);
        EXPECT_TRUE(FDesk.Trading->IsOnline(SessionTest::PracticeId));
        // After a successful sign-in the progress bar is hidden again.
        EXPECT_FALSE(W.ProgressBar1->isVisible());
    }
    // The password is neither remembered nor written.
    QFile Cfg(Path("user.cfg"));
    // user.cfg is read back as raw bytes, so the password would be found in any section or key.
    ASSERT_TRUE(Cfg.open(QIODevice::ReadOnly));
    const QByteArray Saved = Cfg.readAll();
    EXPECT_FALSE(Saved.contains(QByteArray::fromStdString(SessionTest::PracticePassword)));

    TfrmLoginX& Again = Open();
    EXPECT_EQ(Again.cmbUser->currentText(), QString::fromStdString(SessionTest::PracticeId));
    EXPECT_EQ(Again.cmbtype->currentIndex(), 0);
    // No language was chosen, so the reopened window remembers the default at index 1.
    EXPECT_EQ(Again.cmblanguage->currentIndex(), 1);
    EXPECT_TRUE(Again.edtPwd->text().isEmpty());
}

TEST_F(LoginWindow, AWrongPasswordShowsTheServersTextAndKeepsTheWindowOpen)
{
    WriteDistribution(0);
    TfrmLoginX& W = Open();
    // With remember-me unticked and the password rejected, the window writes no settings file at
    // all.
    W.chbRemind->setChecked(false);
    W.cmbUser->setEditText(QString::fromStdString(SessionTest::PracticeId));
    W.edtPwd->setText(QStringLiteral("wrong"));
    QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
    ASSERT_EQ(FMessages.size(), 1);
    // The server's own text is shown unchanged as the single message.
    EXPECT_EQ(FMessages[0], QStringLiteral("密码错误,登录失败"));
    EXPECT_NE(W.result(), QDialog::Accepted);
    EXPECT_TRUE(W.BitBtn4->isEnabled());
    EXPECT_EQ(W.focusWidget(), W.edtPwd);
    EXPECT_FALSE(QFile::exists(Path("user.cfg")));
}

TEST_F(LoginWindow, AProxyPortThatIsNotANumberStopsTheSignInBeforeAnythingIsSent)
{
    WriteDistribution(0);
    TfrmLoginX& W = Open();
    const int SavedPort = FDM->Config->ProxyPort;
    W.cmbUser->setEditText(QString::fromStdString(SessionTest::PracticeId));
    W.edtPwd->setText(QString::fromStdString(SessionTest::PracticePassword));
    // Edit2 holds the proxy port. A non-numeric value is reported with its text quoted, and the
    // check runs before any connection is made, so Config->ProxyPort keeps its old value.
    W.Edit2->setText(QStringLiteral("80x"));
    QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(QStringLiteral("80x"))) << FMessages[0].toStdString();
    QTest::qWait(50);
    EXPECT_EQ(FDesk.Desk->Accepted(TDeskPort::Trade), 0);
    EXPECT_EQ(FDM->Config->ProxyPort, SavedPort);
    EXPECT_TRUE(W.BitBtn4->isEnabled());
    EXPECT_NE(W.result(), QDialog::Accepted);
}

TEST_F(LoginWindow, UnwritableUserSettingsStopTheSignInBeforeTheAccountLoad)
{
    WriteDistribution(0);
    // A directory named user.cfg makes writing the settings fail. This shows the order of steps:
    // sign in, save the settings, then load the account with request 2041, which never runs here.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("user.cfg"))); // cannot be written as a file
    TfrmLoginX& W = Open();
    W.cmbUser->setEditText(QString::fromStdString(SessionTest::PracticeId));
    W.edtPwd->setText(QString::fromStdString(SessionTest::PracticePassword));
    QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(QStringLiteral("user.cfg"))) << FMessages[0].toStdString();
    EXPECT_TRUE(FDesk.Trading->IsOnline(SessionTest::PracticeId)) << "the sign-in itself went through";
    EXPECT_EQ(FDesk.Trading->Requests(2041), 0) << "the account load did not run";
    EXPECT_NE(W.result(), QDialog::Accepted);
    EXPECT_TRUE(W.BitBtn4->isEnabled());
}

TEST_F(LoginWindow, AFailedAccountLoadIsShownAndTheWindowStaysOpen)
{
    WriteDistribution(0);
    TfrmLoginX& W = Open();
    // The next three account-load requests fail. The window sends all three before showing one
    // message, the resource text with id 10001.
    FDesk.Trading->FailNext(2041, 3);
    W.cmbUser->setEditText(QString::fromStdString(SessionTest::PracticeId));
    W.edtPwd->setText(QString::fromStdString(SessionTest::PracticePassword));
    QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], ToQString(FDM->Resources->GetResById("", 10001, "x")));
    EXPECT_EQ(FDesk.Trading->Requests(2041), 3);
    EXPECT_NE(W.result(), QDialog::Accepted);
    EXPECT_TRUE(W.isVisible());
    EXPECT_TRUE(W.BitBtn4->isEnabled());
    // A new press signs in again and this time loads.
    QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(FMessages.size(), 1);
    EXPECT_EQ(W.result(), QDialog::Accepted);
}

TEST_F(LoginWindow, AnUntickedRememberMeForgetsTheAccountAndTheChosenLineIsUsed)
{
    WriteDistribution(0);
    // A prepared user.cfg names the practice id as the last user and lists it in the userlisg
    // section, so the window opens with it already filled in.
    WriteFile(Path("user.cfg"),
              QByteArray("[userConfig]\r\nlastuser=") + SessionTest::PracticeId.c_str() + "\r\n[userlisg]\r\n"
                  + SessionTest::PracticeId.c_str() + "=" + SessionTest::PracticeId.c_str() + "\r\n");
    {
        TfrmLoginX& W = Open();
        ASSERT_EQ(W.cmbUser->currentText(), QString::fromStdString(SessionTest::PracticeId));
        W.edtPwd->setText(QString::fromStdString(SessionTest::PracticePassword));
        W.chbRemind->setChecked(false);
        // Line index 2 is tried and used for the sign-in, and Config->LastNet keeps it.
        W.cmbNet->setCurrentIndex(2);
        QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
        ASSERT_EQ(W.result(), QDialog::Accepted) << FMessages.join(u'|').toStdString();
        EXPECT_EQ(FDM->Config->LastNet, 2) << "line B was chosen, probed and used";
    }
    TfrmLoginX& Again = Open();
    // Unticking remember-me clears the last user, but the id stays in the drop-down list.
    EXPECT_TRUE(Again.cmbUser->currentText().isEmpty());
    EXPECT_EQ(Again.cmbUser->findText(QString::fromStdString(SessionTest::PracticeId)), 0) << "the list keeps it";
}

// Closing the window while the server stays silent ends the sign-in at once: no message later, no account
// load, nothing remembered.
TEST_F(LoginWindow, ClosingDuringASignInEndsIt)
{
    WriteDistribution(0);
    // The desk never answers the sign-in, so only closing the window can end the click's wait
    // before FDM->RequestTimeout.
    FDesk.Trading->SilentLogin = true;
    const struct
    {
        const char* Name;
        std::function<void(TfrmLoginX&)> Close;
    } Cases[] = {
        { "close glyph", [](TfrmLoginX& W) { QTest::mouseClick(W.Image2, Qt::LeftButton); } },
        { "system close", [](TfrmLoginX& W) { W.close(); } },
        { "escape", [](TfrmLoginX& W) { QTest::keyClick(&W, Qt::Key_Escape); } },
    };
    for (const auto& C : Cases) {
        TfrmLoginX& W = Open();
        W.cmbUser->setEditText(QString::fromStdString(SessionTest::PracticeId));
        W.edtPwd->setText(QString::fromStdString(SessionTest::PracticePassword));
        // The timer fires during the nested wait inside mouseClick. It is parented to W, so it is
        // dropped if the window is destroyed first. Capturing C and W by reference is valid
        // because the click does not return before the close.
        QTimer::singleShot(200, &W, [&] { C.Close(W); });
        QElapsedTimer Clock;
        Clock.start();
        QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
        // Finishing in under RequestTimeout shows that the close ended the wait, not the timeout.
        EXPECT_LT(Clock.elapsed(), FDM->RequestTimeout) << C.Name;
        EXPECT_EQ(W.result(), QDialog::Rejected) << C.Name;
        EXPECT_FALSE(W.isVisible()) << C.Name;
        QTest::qWait(50);
        EXPECT_TRUE(FMessages.isEmpty()) << C.Name << ": " << FMessages.join(u'|').toStdString();
        EXPECT_EQ(FDesk.Trading->Requests(2041), 0) << C.Name;
        // No user.cfg is written, even though remember-me is left at its default, ticked state.
        EXPECT_FALSE(QFile::exists(Path("user.cfg"))) << C.Name;
    }
}

// The registration dialog runs modally from the login window; Fill answers it from inside its loop.
class LoginWindowRegistration : public LoginWindow
{
protected:
    void Register(TfrmLoginX& W, const std::function<void(TfrmCustRegister&)>& Fill)
    {
        // A zero timer runs once Label4Click's modal loop is processing events, so the active
        // modal widget is the registration dialog. ASSERT_NE leaves only the lambda.
        QTimer::singleShot(0, [Fill] {
            auto* Dlg = qobject_cast<TfrmCustRegister*>(QApplication::activeModalWidget());
            ASSERT_NE(Dlg, nullptr);
            Fill(*Dlg);
        });
        W.Label4Click();
    }

    // These values pass every field check in the order test below.
    static void FillFields(TfrmCustRegister& Dlg)
    {
        Dlg.Edit1->setText(QStringLiteral("Li Lei"));
        Dlg.Edit3->setText(QStringLiteral("Beijing"));
        Dlg.Edit2->setText(QStringLiteral("11010519491231002X"));
        Dlg.Edit6->setText(QStringLiteral("li@example.com"));
        Dlg.Edit7->setText(QStringLiteral("1 Road"));
        Dlg.Edit4->setText(QStringLiteral("010-1234567"));
        Dlg.Edit5->setText(QStringLiteral("13800138000"));
    }
};

TEST_F(LoginWindowRegistration, AnAcceptedRegistrationFillsTheLoginAndSignsIn)
{
    WriteDistribution(0);
    TfrmLoginX& W = Open();
    // cmbtype index 1 selects the kind for which the link opens the registration dialog.
    W.cmbtype->setCurrentIndex(1);
    Register(W, [](TfrmCustRegister& Dlg) {
        FillFields(Dlg);
        Dlg.Button1Click();
    });
    ASSERT_EQ(FMessages.size(), 1);
    const QString Id = W.cmbUser->currentText();
    ASSERT_FALSE(Id.isEmpty());
    EXPECT_TRUE(FMessages[0].contains(Id)) << FMessages[0].toStdString();
    EXPECT_EQ(W.edtPwd->text(), Id) << "a new practice account's password is its id";
    // After registering, the window switches to the practice kind and fills in the new id as both
    // user and password, ready for a normal sign-in.
    EXPECT_EQ(W.cmbtype->currentIndex(), 0);
    QTest::mouseClick(W.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(W.result(), QDialog::Accepted) << FMessages.join(u'|').toStdString();
}

TEST_F(LoginWindowRegistration, ARefusedRegistrationShowsItsTextAndChangesNothing)
{
    WriteDistribution(0);
    TfrmLoginX& W = Open();
    W.cmbtype->setCurrentIndex(1);
    // Request 303 fails once, so Button1Click reports the refusal and the dialog stays open until
    // Fill rejects it.
    FDesk.Trading->FailNext(303, 1);
    Register(W, [](TfrmCustRegister& Dlg) {
        FillFields(Dlg);
        Dlg.Button1Click();
        EXPECT_TRUE(Dlg.isVisible()) << "the dialog stays open for another try";
        EXPECT_TRUE(Dlg.Edit8->text().isEmpty());
        Dlg.reject();
    });
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QStringLiteral("注册账户失败,请稍后再试."));
    EXPECT_TRUE(W.cmbUser->currentText().isEmpty());
    EXPECT_TRUE(W.edtPwd->text().isEmpty());
    EXPECT_EQ(W.cmbtype->currentIndex(), 1);
}

// The registration form checks its fields in a fixed order and marks the first wrong one.
TEST_F(LoginWindow, RegistrationChecksRunInOrder)
{
    WriteDistribution(0);
    Open();
    // The dialog is built directly on the data module, without the login window, so Button1Click
    // can be pressed repeatedly with its checks alone.
    TfrmCustRegister Dlg(FDM.get());
    struct
    {
        QLineEdit* Edit;
        const char* Value;
        QLabel* Marked; // the label marked while this field is the first wrong one
    } Steps[] = {
        { Dlg.Edit1, "Li Lei", Dlg.Label1 },
        { Dlg.Edit3, "Beijing", Dlg.Label5 },
        { Dlg.Edit2, "11010519491231002x", Dlg.Label2 },
        { Dlg.Edit6, "li@example.com", Dlg.Label8 },
        { Dlg.Edit7, "1 Road", Dlg.Label9 },
        { Dlg.Edit4, "010-1234567", Dlg.Label6 },
        { Dlg.Edit5, "13800138000", Dlg.Label7 },
    };
    // Each press runs with only the earlier fields filled, so the current field is the first wrong
    // one and its label must be the only red one. Filling the field then moves the failure to the
    // next step.
    for (const auto& Step : Steps) {
        Dlg.Button1Click();
        EXPECT_EQ(LabelColor(Step.Marked), QColor(255, 0, 0)) << Step.Marked->objectName().toStdString();
        for (const auto& Other : Steps)
            if (Other.Marked != Step.Marked) {
                EXPECT_NE(LabelColor(Other.Marked), QColor(255, 0, 0)) << Other.Marked->objectName().toStdString();
            }
        Step.Edit->setText(QString::fromUtf8(Step.Value));
    }
    // An identity card with a Y, then a phone that is too short, are caught in their turn.
    Dlg.Edit2->setText(QStringLiteral("11010519491231002Y"));
    Dlg.Button1Click();
    EXPECT_EQ(LabelColor(Dlg.Label2), QColor(255, 0, 0));
    Dlg.Edit2->setText(QStringLiteral("11010519491231002X"));
    Dlg.Edit4->setText(QStringLiteral("12345"));
    Dlg.Button1Click();
    EXPECT_EQ(LabelColor(Dlg.Label6), QColor(255, 0, 0));
    // None of these failed presses sent anything to the Trade port.
    EXPECT_EQ(FDesk.Desk->Accepted(TDeskPort::Trade), 0);
}

} // namespace
