#pragma once
// The windows the start-up shows, as the window units provide them: the login window and the main window.
// A build without one of them leaves its entry empty.

#include <QWidget>

#include <functional>
#include <memory>

class TAppDM;

struct TTerminalWindows
{
    // Shows the login window modally; true only when it closed with OK (signed in and account loaded).
    std::function<bool(TAppDM& DM)> ExecuteLogin;
    // Creates the main window (maximised); the start-up shows it and runs the message loop until it closes.
    std::function<std::unique_ptr<QWidget>(TAppDM& DM)> CreateMainWindow;
};

TTerminalWindows TerminalWindows();
