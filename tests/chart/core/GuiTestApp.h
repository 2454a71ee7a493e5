#pragma once
// The one application object of the chart core tests: fonts and images need a QGuiApplication. Made once
// and never destroyed: at exit Qt's own globals may already be gone.

#include <QGuiApplication>

inline QGuiApplication& GuiTestApp()
{
    static int Argc = 1;
    static char Name[] = "chart_core_tests";
    static char* Argv[] = { Name, nullptr };
    static QGuiApplication* App = new QGuiApplication(Argc, Argv);
    return *App;
}
