#pragma once
// The updater's own settings, in "zubtum.ini" beside it: the update server account and the run's timings.

#include <string>

struct TUpdaterSettings
{
    static constexpr const char* FileName = "zubtum.ini";
    static constexpr const char* Section = "Update";

    std::string FtpUserName = "zubuser";
    std::string FtpPassword; // the clear password, only in memory
    int StartIntervalMs = 1000; // from the window's creation to the run
    int CreatePauseMs = 500; // each of the two pauses while the window is created

    // Reads IniFileName; a missing file or key keeps the default. A password stored in clear is written back
    // protected for the current user, so it is in clear at most until the first run.
    void Load(const std::string& IniFileName);
};
