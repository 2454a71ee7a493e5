/*
 * Replaces the updater in Folder by copying NewName to a ".part" file beside Name, giving it owner
 * execute rights and renaming it over Name, after ending a running updater so its file can be
 * replaced. Every failure removes the part file and logs, leaving Name as it was.
 */
#include "UUpdaterInstall.h"

#include "ToolsUtils.h"
#include "USysDebugLog.h"
#include "UWaitPump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace UUpdaterInstall {

void InstallNewUpdater(const std::string& Folder, const std::string& Name, const std::string& NewName, int EndWaitMs,
                       int StepWaitMs)
{
    const QDir Dir(QString::fromStdString(Folder));
    const QString NewFile = Dir.filePath(QString::fromStdString(NewName));
    const QString Target = Dir.filePath(QString::fromStdString(Name));
    if (!QFileInfo::exists(NewFile))
        return;
    // Only when an old updater exists is it ended and time given for it to go.
    if (QFileInfo::exists(Target)) {
        KillProcessByName(Name, EndWaitMs);
        UWaitPump::Pump(StepWaitMs);
    }
    const QString Part = Target + ".part";
    // A part file left by an earlier failed run is removed first, since QFile::copy does not
    // overwrite an existing file.
    QFile::remove(Part);
    if (!QFile::copy(NewFile, Part)) {
        QFile::remove(Part);
        USysDebugLog::LogMsg("Updater not replaced: " + NewName + " could not be copied");
        return;
    }
    // Whatever the download left, the updater must be runnable by its owner.
    QFile::setPermissions(
        Part, QFile::permissions(Part) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeUser);
    std::error_code Error;
    // std::filesystem::rename replaces the existing target in one step; the error code form keeps
    // a failure from throwing.
    std::filesystem::rename(Part.toStdString(), Target.toStdString(), Error);
    if (Error) {
        QFile::remove(Part);
        USysDebugLog::LogMsg("Updater not replaced: " + Error.message());
    }
}

} // namespace UUpdaterInstall
