/*
 * Keeps three replaceable handlers and the application title in function-local statics and routes
 * every message box, web-page open and program start through them. A set handler replaces the real
 * QMessageBox, QDesktopServices::openUrl or QProcess::startDetached call; an empty one lets the
 * real call run. Addresses must pass AcceptWebPage before either path runs. Programs start from a
 * split argument list, never from a shell line.
 */
#include "ToolsUtilsUI.h"

#include "UDbcs.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Created on first use, so a setter works before any box has been shown.
TMessageBoxHandler& MessageBoxHandler()
{
    static TMessageBoxHandler Handler;
    return Handler;
}

TOpenUrlHandler& OpenUrlHandler()
{
    static TOpenUrlHandler Handler;
    return Handler;
}

QString& AppTitle()
{
    static QString Title;
    return Title;
}

TStartProgramHandler& StartProgramHandler()
{
    static TStartProgramHandler Handler;
    return Handler;
}

QMessageBox::StandardButton RunBox(QWidget* Owner, QMessageBox::Icon Icon, const QString& Title,
                                   const std::string& Text, QMessageBox::StandardButtons Buttons)
{
    // The handler gets the text already converted by ToQString, the same QString the real box
    // would show.
    if (MessageBoxHandler())
        return MessageBoxHandler()(Owner, Icon, Title, ToQString(Text), Buttons);
    QMessageBox Box(Icon, Title, ToQString(Text), Buttons, Owner);
    // Closing the box without a button press gives the escape button, which is No for Yes and No,
    // so AskYesNo is then false.
    return static_cast<QMessageBox::StandardButton>(Box.exec());
}

} // namespace

void SetMessageBoxHandler(TMessageBoxHandler Handler)
{
    MessageBoxHandler() = std::move(Handler);
}

void SetOpenUrlHandler(TOpenUrlHandler Handler)
{
    OpenUrlHandler() = std::move(Handler);
}

void SetStartProgramHandler(TStartProgramHandler Handler)
{
    StartProgramHandler() = std::move(Handler);
}

void SetApplicationTitle(const QString& Title)
{
    AppTitle() = Title;
}

QString ApplicationTitle()
{
    // An empty title counts as unset, so SetApplicationTitle with an empty text brings back the
    // application's name.
    return AppTitle().isEmpty() ? QCoreApplication::applicationName() : AppTitle();
}

void ShowMessage(QWidget* Owner, const std::string& Text)
{
    RunBox(Owner, QMessageBox::NoIcon, ApplicationTitle(), Text, QMessageBox::Ok);
}

void ShowInfo(QWidget* Owner, const std::string& Text)
{
    RunBox(Owner, QMessageBox::Information, QStringLiteral("信息"), Text, QMessageBox::Ok);
}

bool AskYesNo(QWidget* Owner, const std::string& Text)
{
    return RunBox(Owner, QMessageBox::Question, QStringLiteral("询问"), Text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

bool OpenURL(const std::string& Address)
{
    if (Address.empty())
        return false;
    // A substring test: a text holding "http" anywhere, not only at its start, goes on unchanged.
    return OpenWebPage(AnsiContains(Address, "http") ? Address : "http://" + Address);
}

bool OpenWebPage(const std::string& Address)
{
    // A text that QUrl cannot parse gives an invalid Url, which AcceptWebPage refuses.
    const QUrl Url(ToQString(Address));
    // Addresses come from the installation record and the server: only web pages may open.
    if (!AcceptWebPage(Url, "OpenURL"))
        return false;
    return OpenUrlHandler() ? OpenUrlHandler()(Url) : QDesktopServices::openUrl(Url);
}

bool AcceptWebPage(const QUrl& Url, const std::string& Who)
{
    // All three must hold, so "http:page", which has no host, is refused.
    if (Url.isValid() && (Url.scheme() == "http" || Url.scheme() == "https") && !Url.host().isEmpty())
        return true;
    // At most 16 characters of the scheme are logged and nothing else of the address.
    USysDebugLog::LogMsg(Who + " refused an address that is not an http or https page (scheme \""
                         + FromQString(Url.scheme().left(16)) + "\")");
    return false;
}

void PlayWaveFile(const std::string& FileName)
{
    // Decoded with the file system's encoding, the same one QFile uses to open the file.
    const QString File = QFile::decodeName(QByteArray::fromStdString(FileName));
    // A missing path or one that is not a regular file, such as a directory, plays nothing.
    if (FileName.empty() || !QFileInfo(File).isFile())
        return;
    // paplay is tried first. Only the first player found on the search path is used.
    for (const char* Player : { "paplay", "aplay" }) {
        const QString Program = QStandardPaths::findExecutable(Player);
        if (Program.isEmpty())
            continue;
        // An argument list, never a shell: the file name cannot become a command.
        const QStringList Args = { "--", File };
        // Args begin with "--", which ends the player's options, so a file named like an option is
        // still played.
        if (StartProgramHandler())
            StartProgramHandler()(Program, Args);
        else
            QProcess::startDetached(Program, Args);
        // Ends the search even when the start fails; its result is not looked at.
        return;
    }
}

bool StartProgram(const std::string& CommandLine)
{
    // Split into words here: a shell would run whatever else the line holds.
    QStringList Args = QProcess::splitCommand(ToQString(CommandLine));
    // The split follows shell quoting, so prog "my file" gives two words; an empty or all-blank
    // line gives none.
    if (Args.isEmpty()) {
        USysDebugLog::LogMsg("StartProgram: no program to start");
        return false;
    }
    // The first word is the program and the remaining words are its arguments.
    const QString Program = Args.takeFirst();
    const bool Started
        = StartProgramHandler() ? StartProgramHandler()(Program, Args) : QProcess::startDetached(Program, Args);
    if (!Started)
        USysDebugLog::LogMsg("StartProgram: \"" + FromQString(Program) + "\" could not be started");
    return Started;
}

std::string CommandProgram(const std::string& CommandLine)
{
    const QStringList Args = QProcess::splitCommand(ToQString(CommandLine));
    // The same split as StartProgram, so the two always agree on the program.
    return Args.isEmpty() ? std::string() : FromQString(Args.first());
}
