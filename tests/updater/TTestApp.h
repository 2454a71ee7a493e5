#pragma once
// The one application object of the updater's test program, made once and never destroyed (at exit Qt's own
// globals may already be gone).

#include <QApplication>

inline QApplication& TestApp()
{
    static int Argc = 1;
    static char Name[] = "updater_tests";
    static char* Argv[] = { Name, nullptr };
    static QApplication* App = new QApplication(Argc, Argv);
    return *App;
}
