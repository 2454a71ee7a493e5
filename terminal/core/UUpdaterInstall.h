#pragma once
// Puts a new updater in place at start: "zubtum.new" replaces "zubtum" in the program folder. The new file
// is copied beside the old one and renamed over it, so a failed copy never leaves the folder without one.

#include <string>

namespace UUpdaterInstall {

// Nothing without NewName in Folder. A running updater is ended first (it may take EndWaitMs to end by
// itself), then StepWaitMs pass before the file is replaced. NewName stays where it is; the result is not
// reported (a failed copy leaves the old updater untouched).
void InstallNewUpdater(const std::string& Folder, const std::string& Name, const std::string& NewName, int EndWaitMs,
                       int StepWaitMs);

} // namespace UUpdaterInstall
