// zubpro: the trading terminal. Starts only through its switch gate ("-ZUBUM" from the updater, "-DEBUG" for a
// developer run), creates the data module, signs in through the login window and runs the main window.

#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UClientTrading.h"
#include "UCmdSwitches.h"
#include "UCustomers.h"
#include "USysDebugLog.h"
#include "UTerminalWindows.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <exception>

namespace {

// An exception that reaches the message loop is logged; it never crosses into Qt.
class TTerminalApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (const std::exception& E) {
            USysDebugLog::LogFmt("Application Error: %s", E.what());
        } catch (...) {
            USysDebugLog::LogMsg("Application Error: unknown");
        }
        return false;
    }
};

// The login window, then the main window; empty when the login was cancelled or failed.
std::unique_ptr<QWidget> SignInAndCreateMainWindow(TAppDM& DM, const TTerminalWindows& Windows)
{
    try {
        if (!Windows.ExecuteLogin || !Windows.ExecuteLogin(DM))
            return nullptr;
        if (!Windows.CreateMainWindow) {
            USysDebugLog::LogMsg("Account loaded: " + DM.Customer->CustId);
            return nullptr;
        }
        return Windows.CreateMainWindow(DM);
    } catch (const std::exception& E) {
        USysDebugLog::LogFmt("Application Error: %s", E.what());
        return nullptr;
    }
}

int RunTerminal(int Argc, char* Argv[], const TTerminalWindows& Windows)
{
    TTerminalApplication App(Argc, Argv);
    // The main window ends the run itself (after the exit question's Yes, or on the forced log-out), with its links
    // and every other window. Qt's quit on the last window's close is no end of the run: a window shown meanwhile
    // cancels it, and a secondary window left open never gives it.
    App.setQuitOnLastWindowClosed(false);
    const QString Icon = QString::fromStdString(JoinPath({ GetAppDir(), "zub.ico" }));
    if (QFileInfo::exists(Icon))
        App.setWindowIcon(QIcon(Icon));
    SetApplicationTitle(QStringLiteral("Tarnvale"));
    DebugRun = UCmdSwitches::IsDebugRun();
    if (!DebugRun && !UCmdSwitches::IsUpdaterRun())
        return 0;

    TAppDM DM;
    AppDM = &DM;
    try {
        DM.DataModuleCreate();
    } catch (const std::exception& E) {
        USysDebugLog::LogFmt("Application Error: %s", E.what());
        std::fprintf(stderr, "zubpro: %s\n", E.what());
        AppDM = nullptr;
        return 1;
    }
    int Result = 0;
    if (std::unique_ptr<QWidget> MainWindow = SignInAndCreateMainWindow(DM, Windows)) {
        DM.ClientTrading->MainWindow = MainWindow.get();
        MainWindow->show();
        Result = App.exec();
    }
    AppDM = nullptr;
    return Result;
}

} // namespace

int main(int argc, char* argv[])
{
    return RunTerminal(argc, argv, TerminalWindows());
}
