/*
 * Builds the connection and login settings from up to two INI files and writes the login window's
 * part back. Load reads in a fixed order: the CntConfig.ini [SvrConfig] keys named in PropTable
 * (developer run only), then user.cfg, then CntConfig.ini's News_Host again, and finally the
 * built-in defaults. SaveUserConfig rewrites only user.cfg and stores the proxy password in
 * protected form.
 */
#include "UClientConfig.h"

#include "IniFile.h"
#include "UProtectedText.h"
#include "USerializer.h"
#include "USysDebugLog.h"

namespace {

const char* const UserSection = "userConfig";
const char* const UserListSection = "userlisg";
const char* const NetSection = "NetSetting";

// Fills only an empty field, so any value a file gave is kept.
void DefaultText(std::string& Field, const char* Value)
{
    if (Field.empty())
        Field = Value;
}

// Zero counts as unset, so a port written as 0 in a file still becomes the default, for example
// Trade_Port 0 becomes 4791.
void DefaultInt(int32_t& Field, int32_t Value)
{
    if (Field == 0)
        Field = Value;
}

} // namespace

// Each entry pairs a [SvrConfig] key with the field it fills when the serializer loads the record.
const TPropTable TClientConfig::PropTable = {
    Prop("ProxyHost", &TClientConfig::ProxyHost),
    Prop("ProxyIs", &TClientConfig::ProxyIs),
    Prop("ProxyPassword", &TClientConfig::ProxyPassword),
    Prop("ProxyPort", &TClientConfig::ProxyPort),
    Prop("ProxyUser", &TClientConfig::ProxyUser),
    Prop("TickCenter_Host", &TClientConfig::TickCenter_Host),
    Prop("TickCenter_Port", &TClientConfig::TickCenter_Port),
    Prop("Tick_Interval", &TClientConfig::Tick_Interval),
    Prop("Tick_Port", &TClientConfig::Tick_Port),
    Prop("Trade_Port", &TClientConfig::Trade_Port),
    Prop("ZUB_Host", &TClientConfig::ZUB_Host),
};

TClientConfig::TClientConfig(std::string AppDir)
    : FAppDir(std::move(AppDir))
{
}

std::string TClientConfig::UserConfigFileName() const
{
    return JoinPath({ FAppDir, "user.cfg" });
}

std::string TClientConfig::CntConfigFileName() const
{
    return JoinPath({ FAppDir, "CntConfig.ini" });
}

void TClientConfig::Load(bool Debug, const std::string& AppDir)
{
    FAppDir = AppDir;
    // The proxy fields listed in PropTable are overwritten next by LoadUserConfig, so user.cfg's
    // FirewallHost and the other proxy keys win over CntConfig.ini's values.
    if (Debug)
        TIniSerializer().LoadFromIni(CntConfigFileName(), this, "SvrConfig");
    LoadUserConfig();
    // This runs after user.cfg, so CntConfig.ini's News_Host takes precedence over NewsHost; when
    // the key is absent, the current value is passed back and user.cfg's value stays.
    if (Debug) {
        const TIniFile Cnt(CntConfigFileName());
        News_Host = Cnt.ReadString("SvrConfig", "News_Host", News_Host);
    }
    // Runs last so defaults fill only what neither file supplied.
    SetDefaults();
}

void TClientConfig::LoadUserConfig()
{
    const TIniFile Ini(UserConfigFileName());
    SYSResourceFile = Ini.ReadString(UserSection, "SYSResourceFile", "");
    LastUser = Ini.ReadString(UserSection, "lastuser", "");
    LastUserType = Ini.ReadInteger(UserSection, "LastUserType", 0);
    LastServer = Ini.ReadInteger(UserSection, "LastServer", 0);
    LastNet = Ini.ReadInteger(UserSection, "LastNet", 0);
    UserList = Ini.ReadSection(UserListSection);
    ProxyIs = Ini.ReadInteger(NetSection, "FirewallTypes", 0);
    ProxyHost = Ini.ReadString(NetSection, "FirewallHost", "");
    ProxyPort = Ini.ReadInteger(NetSection, "FirewallPort", 1080);
    ProxyUser = Ini.ReadString(NetSection, "FirewallUser", "");
    // The current value is the fallback, so a missing key keeps whatever News_Host already held.
    News_Host = Ini.ReadString(NetSection, "NewsHost", News_Host);
    CalculatorCommand = Ini.ReadString(UserSection, "Calculator", "gnome-calculator");
    EditorCommand = Ini.ReadString(UserSection, "Editor", "gedit");
    // A clear value of an older file is taken as it is; it is protected on the next save.
    if (!UnprotectText(Ini.ReadString(NetSection, "FirewallPassword", ""), ProxyPassword))
        USysDebugLog::LogMsg("user.cfg: the stored proxy password cannot be read for this user");
}

void TClientConfig::SetDefaults()
{
    DefaultText(TickCenter_Host, "127.0.0.1");
    DefaultText(ZUB_Host, "127.0.0.1");
    DefaultInt(TickCenter_Port, 4792);
    DefaultInt(Trade_Port, 4791);
    DefaultInt(Tick_Port, 4792);
    DefaultInt(Tick_Interval, 500);
    DefaultText(SYSResourceFile, "Simplified");
}

void TClientConfig::SaveUserConfig()
{
    // Protected first: when that fails nothing is written, and never the clear password.
    const std::string StoredPassword = ProtectText(ProxyPassword);
    TIniFile Ini(UserConfigFileName());
    // All writes stay in memory until UpdateFile, so user.cfg is written once.
    Ini.SetAutoSave(false);
    Ini.WriteString(UserSection, "SYSResourceFile", SYSResourceFile);
    Ini.WriteString(UserSection, "lastuser", LastUser);
    Ini.WriteInteger(UserSection, "LastUserType", LastUserType);
    Ini.WriteInteger(UserSection, "LastServer", LastServer);
    Ini.WriteInteger(UserSection, "LastNet", LastNet);
    // The signed-in id joins the remembered list only when it is not listed yet.
    if (!LastUser.empty() && IndexOfText(UserList, LastUser) < 0)
        UserList.push_back(LastUser);
    // The section is cleared first, so ids removed from UserList do not survive in the file.
    Ini.EraseSection(UserListSection);
    for (const std::string& User : UserList)
        // An id that cannot be a key name would not read back as itself (or would add lines).
        if (TIniFile::IsValidKey(User))
            Ini.WriteString(UserListSection, User, User);
    Ini.WriteInteger(NetSection, "FirewallTypes", ProxyIs);
    Ini.WriteString(NetSection, "FirewallHost", ProxyHost);
    Ini.WriteInteger(NetSection, "FirewallPort", ProxyPort);
    Ini.WriteString(NetSection, "FirewallUser", ProxyUser);
    Ini.WriteString(NetSection, "FirewallPassword", StoredPassword);
    Ini.UpdateFile();
}
