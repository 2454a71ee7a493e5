/*
 * Fills both entries: the login runs the login window modally on the data module, and the main
 * window is the explorer.
 */
#include "UTerminalWindows.h"

#include "UExplorer.h"
#include "UloginX.h"

TTerminalWindows TerminalWindows()
{
    TTerminalWindows Windows;
    Windows.ExecuteLogin = [](TAppDM& DM) {
        // Freed whether or not it closed with OK.
        TfrmLoginX Login(&DM);
        return Login.Execute();
    };
    Windows.CreateMainWindow
        = [](TAppDM& DM) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmExplorer>(&DM); };
    return Windows;
}
