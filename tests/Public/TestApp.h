#pragma once
// The one application object of the test program (a QApplication, so widget tests can share it).

#include <QApplication>

inline QCoreApplication& TestApp()
{
    static int Argc = 1;
    static char Name[] = "public_tests";
    static char* Argv[] = { Name, nullptr };
    if (!QCoreApplication::instance())
        new QApplication(Argc, Argv);
    return *QCoreApplication::instance();
}
