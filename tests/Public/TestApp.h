#pragma once
// The one application object of the test program: a QApplication made once, so the widget tests and the
// rest share it. It is never destroyed: at exit Qt's own globals may already be gone.

#include <QApplication>

inline QApplication& TestApp()
{
    static int Argc = 1;
    static char Name[] = "public_tests";
    static char* Argv[] = { Name, nullptr };
    static QApplication* App = new QApplication(Argc, Argv);
    return *App;
}
