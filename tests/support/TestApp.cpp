#include "TestApp.h"

namespace TestSupport {

QApplication& TestApp()
{
    static int Argc = 1;
    static char Name[] = "tests";
    static char* Argv[] = { Name, nullptr };
    // A test run never needs a screen; a QT_QPA_PLATFORM given by the caller still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* App = new QApplication(Argc, Argv);
    return *App;
}

} // namespace TestSupport
