#pragma once
// The one QApplication of the window tests, made before the first widget. It is never destroyed: at exit
// Qt's own globals may already be gone.

#include <QApplication>

inline QApplication& UiTestApp()
{
    static int Argc = 1;
    static char Name[] = "terminal_ui_tests";
    static char* Argv[] = { Name, nullptr };
    static QApplication* App = new QApplication(Argc, Argv);
    return *App;
}
