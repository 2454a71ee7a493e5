#pragma once
// The command-line switches of the terminal: "-ZUBUM" from the updater, "-DEBUG" for a developer run.

#include <QStringList>

namespace UCmdSwitches {

// A parameter (after the program name) whose first character is "-", "/" or "\" and whose other characters
// equal Word ignoring case.
bool FindCmdLineSwitch(const QStringList& Arguments, const QString& Word);
// The running program's command line (QCoreApplication must exist) holds DEBUG / ZUBUM.
bool IsDebugRun();
bool IsUpdaterRun();

} // namespace UCmdSwitches
