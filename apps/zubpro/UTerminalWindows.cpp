#include "UTerminalWindows.h"

TTerminalWindows TerminalWindows()
{
    // The login and main windows are added here as their units join the build.
    return {};
}
