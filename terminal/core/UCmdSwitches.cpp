/*
 * Looks for a switch word among the program's parameters after any of three prefix characters,
 * ignoring case.
 */
#include "UCmdSwitches.h"

#include <QCoreApplication>

namespace UCmdSwitches {

bool FindCmdLineSwitch(const QStringList& Arguments, const QString& Word)
{
    // Index 0 is the program name, never taken for a switch.
    for (qsizetype I = 1; I < Arguments.size(); ++I) {
        const QString& Param = Arguments[I];
        // A lone prefix character is skipped.
        if (Param.size() < 2 || !QStringLiteral("-/\\").contains(Param[0]))
            continue;
        if (QStringView(Param).mid(1).compare(Word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsDebugRun()
{
    return FindCmdLineSwitch(QCoreApplication::arguments(), QStringLiteral("DEBUG"));
}

bool IsUpdaterRun()
{
    return FindCmdLineSwitch(QCoreApplication::arguments(), QStringLiteral("ZUBUM"));
}

} // namespace UCmdSwitches
