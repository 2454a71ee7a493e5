#include "UUpdaterSettings.h"

#include "IniFile.h"
#include "UProtectedText.h"
#include "USysDebugLog.h"

namespace {

constexpr const char* UserNameKey = "FtpUserName";
constexpr const char* PasswordKey = "FtpPassword";

// A negative time falls back to the default: a start timer given one never fires, and the product would never
// be started.
int ReadTime(const TIniFile& Ini, const char* Key, int Default)
{
    const int Value = Ini.ReadInteger(TUpdaterSettings::Section, Key, Default);
    return Value < 0 ? Default : Value;
}

} // namespace

void TUpdaterSettings::Load(const std::string& IniFileName)
{
    TIniFile Ini(IniFileName);
    const std::string UserName = Ini.ReadString(Section, UserNameKey, "");
    if (!UserName.empty())
        FtpUserName = UserName;
    StartIntervalMs = ReadTime(Ini, "StartInterval", StartIntervalMs);
    CreatePauseMs = ReadTime(Ini, "CreatePause", CreatePauseMs);

    const std::string Stored = Ini.ReadString(Section, PasswordKey, "");
    if (!UnprotectText(Stored, FtpPassword))
        USysDebugLog::LogMsg("FtpPassword cannot be read: it was protected for another user or key");
    if (Stored.empty() || IsProtectedText(Stored))
        return;
    try {
        Ini.WriteString(Section, PasswordKey, ProtectText(FtpPassword));
    } catch (const std::exception& E) {
        // The clear value still serves this run; it is protected on a later one that can write.
        USysDebugLog::LogFmt("FtpPassword not protected: %s", E.what());
    }
}
