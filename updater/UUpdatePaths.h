#pragma once
// Where the updater looks: the server name and local name of an update-list entry (refusing local names that
// would reach outside the program folder), which list to load and which program to start.

#include <QString>
#include <string>

class TSoftDistribution;

namespace UUpdatePaths {

// Installed programs of the product family that decide the list and the program to start.
inline constexpr const char* AdminProgram = "zubadmin";
inline constexpr const char* ManagerProgram = "zubmanager";
inline constexpr const char* TerminalProgram = "zubpro";

// SourcePath + "/" + FileName (FileName alone when SourcePath is empty) with single "/" between folders. The
// server's namespace is its own: an absolute folder and ".." reach the server as they stand.
std::string RemoteFileName(const std::string& SourcePath, const std::string& FileName);
// The file below AppDir (native separators). False (Name untouched) when DesPath or FileName is no whole text of
// the code page, or when, decoded, they would leave AppDir or name no file.
bool LocalFileName(const std::string& AppDir, const std::string& DesPath, const std::string& FileName, QString& Name);

// The list for the installation in AppDir: the administration program's, else the terminal's, else the
// management program's; "\" in the name becomes "/".
std::string ChooseUpdateList(const std::string& AppDir, const TSoftDistribution& Distribution);
// The program to start: administration, else management, else the terminal (a bare name in AppDir).
std::string ChooseProductProgram(const std::string& AppDir);

} // namespace UUpdatePaths
