/*
 * Tests the message-box, URL, sound and program-launch helpers by swapping each helper's handler
 * for a lambda that records what it was given. Because of that, no dialog opens, no browser starts
 * and no process runs, except in the one test that opens a real question box and answers it from a
 * timer. Each test installs its handler, calls the helper, and checks the recorded icon, title,
 * text, buttons, URL or argument list. It then installs an empty handler, so later tests get the
 * default behaviour back. The URL test clears the application directory it set, and the sound test
 * puts PATH back.
 */
#include "TestApp.h"
#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Last arguments seen by the installed message-box handler; each call overwrites all four fields,
// so a check only ever reads the most recent box.
struct TBoxCall
{
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Title, Text;
    QMessageBox::StandardButtons Buttons;
};

} // namespace

TEST(ToolsUtilsUI, MessageBoxesThroughTheHandler)
{
    TBoxCall Call;
    // Value the fake handler returns; changing it between AskYesNo calls shows that only Yes
    // counts as agreement, while No and Cancel both give false.
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    SetMessageBoxHandler([&](QWidget*, QMessageBox::Icon Icon, const QString& Title, const QString& Text,
                             QMessageBox::StandardButtons Buttons) {
        Call = { Icon, Title, Text, Buttons };
        return Answer;
    });
    // ShowInfo supplies its own title and Ok button; the text passes through unchanged, as the CJK
    // string shows.
    ShowInfo(nullptr, FromUtf8("密码错误"));
    EXPECT_EQ(Call.Icon, QMessageBox::Information);
    EXPECT_EQ(Call.Title, QString::fromUtf8("信息"));
    EXPECT_EQ(Call.Text, QString::fromUtf8("密码错误"));
    EXPECT_EQ(Call.Buttons, QMessageBox::Ok);

    // ShowMessage takes its title from the application name, so the name is set before the call;
    // this box has no icon.
    QCoreApplication::setApplicationName(QStringLiteral("Tarnvale"));
    ShowMessage(nullptr, FromUtf8("编译通过"));
    EXPECT_EQ(Call.Icon, QMessageBox::NoIcon);
    EXPECT_EQ(Call.Title, QStringLiteral("Tarnvale"));
    EXPECT_EQ(Call.Text, QString::fromUtf8("编译通过"));
    EXPECT_EQ(Call.Buttons, QMessageBox::Ok);

    EXPECT_TRUE(AskYesNo(nullptr, "Quit?"));
    EXPECT_EQ(Call.Icon, QMessageBox::Question);
    EXPECT_EQ(Call.Title, QString::fromUtf8("询问"));
    EXPECT_EQ(Call.Buttons, QMessageBox::Yes | QMessageBox::No);
    Answer = QMessageBox::No;
    EXPECT_FALSE(AskYesNo(nullptr, "Quit?"));
    Answer = QMessageBox::Cancel;
    EXPECT_FALSE(AskYesNo(nullptr, "Quit?"));
    // An empty handler puts the default message box back for the tests that follow.
    SetMessageBoxHandler({});
}

TEST(ToolsUtilsUI, RealQuestionBox)
{
    // A real QMessageBox needs the application object, which is created here before AskYesNo opens
    // the modal dialog.
    TestSupport::TestApp();
    QString Title;
    bool Answered = false;
    // AskYesNo blocks inside the dialog's event loop, so the answer comes from a timer. The lambda
    // polls every 10 ms until a modal QMessageBox is active, records its title and clicks Yes. It
    // re-arms itself through its by-reference capture, which holds because Answer lives until the
    // test ends.
    std::function<void()> Answer = [&] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!Box) {
            QTimer::singleShot(10, Answer);
            return;
        }
        Title = Box->windowTitle();
        Answered = true;
        Box->button(QMessageBox::Yes)->click();
    };
    // A zero delay runs the first poll as soon as the dialog's event loop processes events.
    QTimer::singleShot(0, Answer);
    EXPECT_TRUE(AskYesNo(nullptr, "Quit?"));
    EXPECT_TRUE(Answered);
    EXPECT_EQ(Title, QString::fromUtf8("询问"));
}

TEST(ToolsUtilsUI, OpenUrlOpensWebPagesOnly)
{
    QTemporaryDir Dir;
    // Points the application directory at a temporary folder for this test; it is set back to
    // empty at the end.
    SetAppDir(Dir.path().toStdString());
    std::vector<QString> Opened;
    SetOpenUrlHandler([&](const QUrl& Url) {
        Opened.push_back(Url.toString());
        return true;
    });
    struct TCase
    {
        std::string Address;
        QString Expected; // empty: refused
    };
    const TCase Cases[] = {
        { "www.example.com/reg", "http://www.example.com/reg" },
        { "https://example.com/pay?id=8", "https://example.com/pay?id=8" },
        { "http://example.com", "http://example.com" },
        { "HTTP://example.com", "http://http//example.com" }, // no lower-case "http": prefixed
        { "javascript:alert('http')", "" },
        { "file:///etc/http/passwd", "" },
        { "", "" },
    };
    for (const TCase& C : Cases) {
        Opened.clear();
        // OpenURL returns true exactly when an address was handed on, and the handler sees the
        // rewritten URL, not the raw string.
        EXPECT_EQ(OpenURL(C.Address), !C.Expected.isEmpty()) << C.Address;
        EXPECT_EQ(Opened.empty() ? QString() : Opened.front(), C.Expected) << C.Address;
    }
    // The refusal is logged without the address.
    std::ifstream Log(USysDebugLog::GetLogFileName(), std::ios::binary);
    std::stringstream Text;
    Text << Log.rdbuf();
    // The refusal must be recorded, while the refused javascript address's text must never appear
    // in the log.
    EXPECT_NE(Text.str().find("OpenURL refused"), std::string::npos);
    EXPECT_EQ(Text.str().find("alert"), std::string::npos);
    SetOpenUrlHandler({});
    SetAppDir("");
}

TEST(ToolsUtilsUI, PlayWaveFileStartsThePlayerWithoutAShell)
{
    QTemporaryDir Dir;
    // A fake player script in its own bin folder; with PATH pointing only there, the lookup can
    // find no other player.
    const QString Bin = Dir.filePath("bin");
    QDir().mkpath(Bin);
    QFile Player(Bin + "/paplay");
    ASSERT_TRUE(Player.open(QIODevice::WriteOnly));
    Player.write("#!/bin/sh\n");
    Player.close();
    // The script only has to exist and be executable; it never runs, because the start handler
    // intercepts the launch.
    Player.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH is saved, as empty if unset, so it can be put back at the end.
    const std::string OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", Bin.toUtf8().constData(), 1);

    QString Program;
    QStringList Args;
    int Calls = 0;
    SetStartProgramHandler([&](const QString& P, const QStringList& A) {
        Program = P;
        Args = A;
        ++Calls;
        return true;
    });
    // The file name holds a semicolon and spaces; the expected argument list below shows it
    // reaches the player as a single argument after --, never as command text.
    const std::string Wave = Dir.filePath("fengxian; rm -rf x.wav").toStdString();
    PlayWaveFile(Wave);
    // Before the wave file exists nothing is started.
    EXPECT_EQ(Calls, 0); // no such file
    std::ofstream(Wave) << "RIFF";
    PlayWaveFile(Wave);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Program, Bin + "/paplay");
    // The -- ends option parsing, so a wave path beginning with a dash could not be taken as a
    // player option.
    EXPECT_EQ(Args, (QStringList { "--", QString::fromStdString(Wave) }));
    // No player at all: nothing happens.
    setenv("PATH", Dir.filePath("none").toUtf8().constData(), 1);
    PlayWaveFile(Wave);
    EXPECT_EQ(Calls, 1);
    setenv("PATH", OldPath.c_str(), 1);
    SetStartProgramHandler({});
}

TEST(ToolsUtilsUI, StartProgramSplitsTheSettingIntoWordsAndRunsNoShell)
{
    struct TCase
    {
        const char* Line;
        const char* Program;
        QStringList Args;
        bool Starts;
    };
    // Each setting line, the program CommandProgram extracts from it, its arguments, and whether
    // StartProgram calls the handler. Double quotes group a path with spaces into one word. A line
    // of blanks yields no program, and StartProgram returns false without calling the handler.
    const TCase Cases[] = {
        { "gnome-calculator", "gnome-calculator", {}, true },
        { "\"/opt/my tools/edit\" --new-window", "/opt/my tools/edit", { "--new-window" }, true },
        // The separators of a shell are plain words here.
        { "xcalc; rm -rf ~", "xcalc;", { "rm", "-rf", "~" }, true },
        { "   ", "", {}, false },
    };
    for (const TCase& C : Cases) {
        QString Program = "none";
        QStringList Args;
        // The handler is reinstalled for each case so it writes into that case's fresh Program and
        // Args; Program starts as none to show when it was never called.
        SetStartProgramHandler([&](const QString& P, const QStringList& A) {
            Program = P;
            Args = A;
            return true;
        });
        EXPECT_EQ(StartProgram(C.Line), C.Starts) << C.Line;
        EXPECT_EQ(CommandProgram(C.Line), C.Program) << C.Line;
        if (C.Starts) {
            EXPECT_EQ(Program, QString::fromUtf8(C.Program)) << C.Line;
            EXPECT_EQ(Args, C.Args) << C.Line;
        } else {
            EXPECT_EQ(Program, "none") << C.Line;
        }
    }
    // With the default start handler back, the nonexistent program below goes through the real
    // launch path and must return false.
    SetStartProgramHandler({});
    // A program that does not exist is reported, not started.
    EXPECT_FALSE(StartProgram("/nonexistent/tarnvale-tool"));
}
