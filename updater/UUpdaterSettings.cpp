#include "UUpdaterSettings.h"

#include "IniFile.h"
#include "UProtectedText.h"
#include "USysDebugLog.h"

namespace {

constexpr const char* UserNameKey = "FtpUserName";
constexpr const char* PasswordKey = "FtpPassword";

} // namespace

void TUpdaterSettings::Load(const std::string& IniFileName)
{
    TIniFile Ini(IniFileName);
    const std::string UserName = Ini.ReadString(Section, UserNameKey, "");
    if (!UserName.empty())
        FtpUserName = UserName;
    StartIntervalMs = Ini.ReadInteger(Section, "StartInterval", StartIntervalMs);
    CreatePauseMs = Ini.ReadInteger(Section, "CreatePause", CreatePauseMs);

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
