#include "UUpdatePaths.h"

#include "ToolsUtils.h"
#include "USoftDistribution.h"
#include "UTextCodec.h"

#include <QFileInfo>

#include <vector>

namespace UUpdatePaths {

namespace {

bool ProgramPresent(const std::string& AppDir, const char* Program)
{
    return QFileInfo(QString::fromLocal8Bit(JoinPath({ AppDir, Program }))).isFile();
}

// The folders and name of a relative path, "\" and "/" both separators, empty and "." parts dropped. False for
// a ".." part, which could climb out of the folder the path is meant to stay in.
bool SplitRelative(const std::string& Path, std::vector<std::string>& Parts)
{
    const std::string Slashed = NormalizePath(Path);
    size_t Start = 0;
    while (Start <= Slashed.size()) {
        size_t End = Slashed.find('/', Start);
        if (End == std::string::npos)
            End = Slashed.size();
        const std::string Part = Slashed.substr(Start, End - Start);
        if (Part == "..")
            return false;
        if (!Part.empty() && Part != ".")
            Parts.push_back(Part);
        Start = End + 1;
    }
    return true;
}

std::string JoinParts(const std::vector<std::string>& Parts)
{
    std::string Joined;
    for (const std::string& Part : Parts)
        Joined += (Joined.empty() ? "" : "/") + Part;
    return Joined;
}

bool IsAbsolute(const std::string& Path)
{
    const std::string Slashed = NormalizePath(Path);
    return (!Slashed.empty() && Slashed[0] == '/') || (Slashed.size() >= 2 && Slashed[1] == ':');
}

} // namespace

bool RemoteFileName(const std::string& SourcePath, const std::string& FileName, std::string& Name)
{
    std::vector<std::string> Folders, File;
    if (IsAbsolute(SourcePath) || (SourcePath.empty() && IsAbsolute(FileName)) || !SplitRelative(SourcePath, Folders)
        || !SplitRelative(FileName, File) || File.empty())
        return false;
    Folders.insert(Folders.end(), File.begin(), File.end());
    Name = JoinParts(Folders);
    return true;
}

bool LocalFileName(const std::string& AppDir, const std::string& DesPath, const std::string& FileName, QString& Name)
{
    // A leading separator in DesPath still means below the program folder, as the path join always had it.
    std::vector<std::string> Folders, File;
    if (!SplitRelative(DesPath, Folders) || !SplitRelative(FileName, File) || File.empty())
        return false;
    Folders.insert(Folders.end(), File.begin(), File.end());
    Name = QString::fromLocal8Bit(ExcludeBackslash(AppDir)) + '/' + ToQString(JoinParts(Folders));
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
