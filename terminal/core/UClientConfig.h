#pragma once
// What the terminal knows before it talks to a server: the connection settings (CntConfig.ini under the
// developer switch, then the installation record) and what the login window remembers in user.cfg.

#include "SysUtils.h"
#include "ToolsUtils.h"
#include "UPropertyRecord.h"

#include <cstdint>
#include <string>

class TClientConfig : public TRecordObject
{
public:
    // Every field empty or 0; the files are read from AppDir.
    explicit TClientConfig(std::string AppDir = GetAppDir());

    static const TPropTable PropTable;
    const TPropTable& GetPropTable() const override { return PropTable; }
    const char* ClassName() const override { return "TClientConfig"; }

    // With Debug (the developer switch DEBUG): the record properties from CntConfig.ini [SvrConfig]; then
    // LoadUserConfig and SetDefaults. The files are those of AppDir from now on.
    void Load(bool Debug, const std::string& AppDir);
    void LoadUserConfig();
    void SetDefaults();
    // Raises EIniFileException when user.cfg cannot be written, EProtectError when the proxy password
    // cannot be protected (nothing is written then).
    void SaveUserConfig();

    const std::string& AppDir() const { return FAppDir; }
    std::string UserConfigFileName() const;
    std::string CntConfigFileName() const;

    // Gives a link (the trading link, a probe, the quote feed) the proxy type, host, port, user and password.
    template <class TLink> void ApplyProxy(TLink& Link) const
    {
        Link.ProxyType = ProxyIs;
        Link.ProxyHost = ProxyHost;
        Link.ProxyPort = ProxyPort;
        Link.ProxyUser = ProxyUser;
        Link.ProxyPassword = ProxyPassword;
    }

    int32_t ProxyIs = 0; // 0 none, 1 HTTP tunnel, 2 SOCKS4, 3 SOCKS5
    int32_t ProxyPort = 0;
    std::string ProxyHost;
    int32_t Trade_Port = 0;
    int32_t TickCenter_Port = 0;
    std::string TickCenter_Host;
    std::string SYSResourceFile;
    int32_t Tick_Port = 0;
    std::string ZUB_Host;
    TStringList UserList;
    std::string LastUser;
    int32_t LastUserType = 0; // 0 practice, 1 live
    std::string ProxyUser;
    std::string ProxyPassword; // always the clear password in memory
    int32_t LastNet = 0; // 0 automatic, 1 host A, 2 host B
    int32_t LastServer = 0; // 1..5, 0 none
    int32_t Tick_Interval = 0;
    // The news host ("host" or "host:port") of the market news feed: user.cfg [NetSetting] NewsHost, in a
    // developer run CntConfig.ini [SvrConfig] News_Host; empty: no news.
    std::string News_Host;
    // The programs of the tools menu, each a command line started without a shell: user.cfg [userConfig]
    // Calculator and Editor.
    std::string CalculatorCommand;
    std::string EditorCommand;

private:
    std::string FAppDir;
};
