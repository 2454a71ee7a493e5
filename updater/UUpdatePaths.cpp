#include "UUpdatePaths.h"

#include "ToolsUtils.h"
#include "USoftDistribution.h"
#include "UTextCodec.h"

#include <QFileInfo>
#include <QStringList>

namespace UUpdatePaths {

namespace {

bool ProgramPresent(const std::string& AppDir, const char* Program)
{
    return QFileInfo(QString::fromLocal8Bit(JoinPath({ AppDir, Program }))).isFile();
}

// The folders and name of a decoded relative path, "\\" and "/" both separators, empty and "." parts dropped.
// False for a ".." part, which could climb out of the folder the path is meant to stay in.
bool SplitRelative(const QString& Path, QStringList& Parts)
{
    for (const QString& Part : QString(Path).replace('\\', '/').split('/', Qt::SkipEmptyParts)) {
        if (Part == "..")
            return false;
        if (Part != ".")
            Parts.append(Part);
    }
    return true;
}

} // namespace

std::string RemoteFileName(const std::string& SourcePath, const std::string& FileName)
{
    std::string Name = NormalizePath(SourcePath.empty() ? FileName : SourcePath + "/" + FileName);
    // NormalizePath halves a run of separators in one pass; the server gets single ones.
    while (Name.find("//") != std::string::npos)
        Name = NormalizePath(Name);
    return Name;
}

bool LocalFileName(const std::string& AppDir, const std::string& DesPath, const std::string& FileName, QString& Name)
{
    // The check runs on the names as they will be used: a byte the decoding would drop could hide a "..".
    // A leading separator in DesPath still means below the program folder, as the path join always had it.
    QString Folder, File;
    QStringList Parts, FileParts;
    if (!ToQStringWhole(DesPath, Folder) || !ToQStringWhole(FileName, File) || !SplitRelative(Folder, Parts)
        || !SplitRelative(File, FileParts) || FileParts.isEmpty())
        return false;
    Name = QString::fromLocal8Bit(ExcludeBackslash(AppDir)) + '/' + (Parts + FileParts).join('/');
    return true;
}

std::string ChooseUpdateList(const std::string& AppDir, const TSoftDistribution& Distribution)
{
    const std::string& List = ProgramPresent(AppDir, AdminProgram) ? Distribution.AdminUpdateFile
        : ProgramPresent(AppDir, TerminalProgram)                  ? Distribution.ClientUpdateFile
                                                                   : Distribution.ManageUpdateFile;
    return NormalizePath(List);
}

std::string ChooseProductProgram(const std::string& AppDir)
{
    if (ProgramPresent(AppDir, AdminProgram))
        return AdminProgram;
    if (ProgramPresent(AppDir, ManagerProgram))
        return ManagerProgram;
    return TerminalProgram;
}

} // namespace UUpdatePaths
