#pragma once
// The helpers that need a screen: message boxes with the programs' titles, opening a web address in the
// user's browser (http and https only), playing a wave sound and starting a program of a setting. Texts are in
// the desk's code page. Each has a handler that tests install instead of the real box, browser, player or start.

#include <QMessageBox>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <string>

class QWidget;

using TMessageBoxHandler = std::function<QMessageBox::StandardButton(
    QWidget* Owner, QMessageBox::Icon Icon, const QString& Title, const QString& Text, QMessageBox::StandardButtons)>;
using TOpenUrlHandler = std::function<bool(const QUrl& Url)>;
using TStartProgramHandler = std::function<bool(const QString& Program, const QStringList& Arguments)>;

// An empty handler restores the real one.
void SetMessageBoxHandler(TMessageBoxHandler Handler);
void SetOpenUrlHandler(TOpenUrlHandler Handler);
void SetStartProgramHandler(TStartProgramHandler Handler);

// The application's title (message boxes, the exit question). Kept apart from Qt's display name, which Qt
// would append to the title of every window on X11.
void SetApplicationTitle(const QString& Title);
// The title set, else the application's name.
QString ApplicationTitle();

// Plain modal box titled with the application's title, no icon, OK.
void ShowMessage(QWidget* Owner, const std::string& Text);
// Modal box titled "信息", information icon, OK.
void ShowInfo(QWidget* Owner, const std::string& Text);
// Modal box titled "询问", question icon, Yes and No; true only for Yes.
bool AskYesNo(QWidget* Owner, const std::string& Text);
// "http://" is put in front unless the text holds "http" (case-sensitive); then as OpenWebPage.
bool OpenURL(const std::string& Address);
// Opens Address in the user's browser when it is an http or https page; anything else is refused and logged.
// False when nothing was opened.
bool OpenWebPage(const std::string& Address);
// Whether Url is an http or https page with a host. Any other is logged as refused by Who, with its scheme only
// (the address itself may name the account).
bool AcceptWebPage(const QUrl& Url, const std::string& Who);
// Plays the file through the system's player (paplay or aplay) without waiting; nothing when the file or
// a player is missing.
void PlayWaveFile(const std::string& FileName);
// Starts a program from a command line of a setting (program and arguments, quoted as a shell would), without
// a shell and without waiting. False, logged, when the line is empty or the program cannot start.
bool StartProgram(const std::string& CommandLine);
// The program StartProgram starts for CommandLine: its first word as StartProgram splits it; empty for a line
// without one.
std::string CommandProgram(const std::string& CommandLine);
