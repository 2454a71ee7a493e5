#include "UTerminalWindows.h"

#include "UloginX.h"

TTerminalWindows TerminalWindows()
{
    TTerminalWindows Windows;
    Windows.ExecuteLogin = [](TAppDM& DM) {
        // Freed whether or not it closed with OK.
        TfrmLoginX Login(&DM);
        return Login.Execute();
    };
    // The main window is added here when its unit joins the build.
    return Windows;
}
