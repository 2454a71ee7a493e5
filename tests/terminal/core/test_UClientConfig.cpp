/*
 * Tests the client settings object: what Load gives with no files, which CntConfig.ini settings
 * apply only in a debug run, and how SaveUserConfig writes user.cfg. The save tests check that the
 * proxy password is stored protected, that unrelated sections survive, and how the user list
 * grows. Further tests cover plain passwords from older files, a tampered password, a failed
 * write, the news host and the tool commands. Each test gets fresh temporary folders, so no file
 * from one test reaches another.
 */
#include "IniFile.h"
#include "UClientConfig.h"
#include "UProtectedText.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A temporary program folder and key folder per test.
class UClientConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any config object is built, so anything looked up under the user data
        // directory lands in this test's own key folder; the final 1 overwrites any value already
        // there.
        setenv("XDG_DATA_HOME", FKeys.path().toUtf8().constData(), 1);
        // Makes the temporary folder the program folder; TearDown resets it to an empty path so no
        // later test sees a deleted folder.
        SetAppDir(Dir());
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        SetAppDir("");
    }
    std::string Dir() const { return FDir.path().toStdString(); }
    std::string File(const char* Name) const { return Dir() + "/" + Name; }
    // Binary mode keeps the "\r\n" line ends of the test text exactly as written.
    void Write(const char* Name, const std::string& Text) const { std::ofstream(File(Name), std::ios::binary) << Text; }
    std::string Read(const char* Name) const
    {
        std::ifstream In(File(Name), std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }

    // QTemporaryDir deletes each folder and its contents when the fixture is destroyed.
    QTemporaryDir FDir, FKeys;
};

} // namespace

TEST_F(UClientConfigTest, ConstructedEmpty)
{
    // Constructing with a folder only fixes where user.cfg lives; nothing is read until Load or
    // LoadUserConfig, which is why the port is still 0.
    const TClientConfig C(Dir());
    EXPECT_EQ(C.ProxyPort, 0);
    EXPECT_EQ(C.ZUB_Host, "");
    EXPECT_TRUE(C.UserList.empty());
    EXPECT_EQ(C.UserConfigFileName(), File("user.cfg"));
}

TEST_F(UClientConfigTest, RecordPropertiesInRecordOrder)
{
    std::vector<std::string> Names;
    for (const TPropInfo& P : TClientConfig::PropTable.Props())
        Names.push_back(P.Name);
    // The expected names are in alphabetical order, which is the order the property table must
    // list them in.
    EXPECT_EQ(Names,
              (std::vector<std::string> { "ProxyHost", "ProxyIs", "ProxyPassword", "ProxyPort", "ProxyUser",
                                          "TickCenter_Host", "TickCenter_Port", "Tick_Interval", "Tick_Port",
                                          "Trade_Port", "ZUB_Host" }));
}

TEST_F(UClientConfigTest, DefaultsWithoutFiles)
{
    TClientConfig C;
    // false marks a non-debug run, so CntConfig.ini is not consulted even when it exists.
    C.Load(false, Dir());
    EXPECT_EQ(C.ProxyIs, 0);
    EXPECT_EQ(C.ProxyPort, 1080);
    EXPECT_EQ(C.ProxyHost, "");
    EXPECT_EQ(C.ProxyUser, "");
    EXPECT_EQ(C.ProxyPassword, "");
    EXPECT_EQ(C.ZUB_Host, "127.0.0.1");
    EXPECT_EQ(C.TickCenter_Host, "127.0.0.1");
    EXPECT_EQ(C.Trade_Port, 4791);
    EXPECT_EQ(C.Tick_Port, 4792);
    EXPECT_EQ(C.TickCenter_Port, 4792);
    EXPECT_EQ(C.Tick_Interval, 500);
    EXPECT_EQ(C.SYSResourceFile, "Simplified");
    EXPECT_EQ(C.LastUser, "");
    EXPECT_TRUE(C.UserList.empty());
}

TEST_F(UClientConfigTest, DeveloperSettingsOnlyUnderDebug)
{
    Write("CntConfig.ini",
          "[SvrConfig]\r\nZUB_Host=10.1.1.1\r\nTrade_Port=0\r\nTick_Port=5000\r\n"
          "ProxyPassword=devpass\r\n[Client]\r\nDebug=1\r\n");
    TClientConfig Plain;
    Plain.Load(false, Dir());
    // Without debug, the [SvrConfig] values in the file are ignored and the defaults hold.
    EXPECT_EQ(Plain.ZUB_Host, "127.0.0.1");
    EXPECT_EQ(Plain.Tick_Port, 4792);

    TClientConfig Debug;
    Debug.Load(true, Dir());
    EXPECT_EQ(Debug.ZUB_Host, "10.1.1.1");
    EXPECT_EQ(Debug.Trade_Port, 4791); // 0 is replaced by the default
    EXPECT_EQ(Debug.Tick_Port, 5000); // a configured port stays
    EXPECT_EQ(Debug.TickCenter_Port, 4792);
}

TEST_F(UClientConfigTest, SaveAndReloadKeepsEveryValue)
{
    Write("user.cfg", "[userlisg]\r\nzoe=zoe\r\nadam=adam\r\n[Other]\r\nKeep=me\r\n");
    TClientConfig C;
    C.Load(false, Dir());
    ASSERT_EQ(C.UserList, (TStringList { "zoe", "adam" }));
    C.SYSResourceFile = "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4"; // 简体中文
    C.LastUser = "80012345";
    C.LastUserType = 1;
    C.LastServer = 3;
    C.LastNet = 2;
    C.ProxyIs = 3;
    C.ProxyHost = "proxy.local";
    C.ProxyPort = 1081;
    C.ProxyUser = "pu";
    C.ProxyPassword = "s3cret-pw";
    C.SaveUserConfig();

    const std::string Text = Read("user.cfg");
    // The password is only written in protected form, under the PROT1: prefix, and the unrelated
    // [Other] section survives the rewrite.
    EXPECT_EQ(Text.find("s3cret-pw"), std::string::npos);
    EXPECT_NE(Text.find("FirewallPassword=PROT1:"), std::string::npos);
    EXPECT_NE(Text.find("[Other]\r\nKeep=me\r\n"), std::string::npos);

    TClientConfig R;
    R.Load(false, Dir());
    // Saving appended LastUser to the list because no entry matched it.
    EXPECT_EQ(R.UserList, (TStringList { "zoe", "adam", "80012345" }));
    EXPECT_EQ(R.SYSResourceFile, C.SYSResourceFile);
    EXPECT_EQ(R.LastUser, "80012345");
    EXPECT_EQ(R.LastUserType, 1);
    EXPECT_EQ(R.LastServer, 3);
    EXPECT_EQ(R.LastNet, 2);
    EXPECT_EQ(R.ProxyIs, 3);
    EXPECT_EQ(R.ProxyHost, "proxy.local");
    EXPECT_EQ(R.ProxyPort, 1081);
    EXPECT_EQ(R.ProxyUser, "pu");
    EXPECT_EQ(R.ProxyPassword, "s3cret-pw");
}

TEST_F(UClientConfigTest, UserListGrowsOnlyByNewIds)
{
    TClientConfig C(Dir());
    C.UserList = { "Alice", "bob" };
    C.SaveUserConfig();
    C.LastUser = "ALICE"; // present, ignoring case
    C.SaveUserConfig();
    C.LastUser = "carol";
    C.SaveUserConfig();
    // An id containing '=' is not added to the list, yet it still comes back as LastUser, as the
    // last check shows.
    C.LastUser = "bad=id";
    C.SaveUserConfig();
    TClientConfig R(Dir());
    R.LoadUserConfig();
    EXPECT_EQ(R.UserList, (TStringList { "Alice", "bob", "carol" }));
    EXPECT_EQ(R.LastUser, "bad=id");
}

TEST_F(UClientConfigTest, PlainPasswordOfAnOlderFileIsRead)
{
    // A FirewallPassword without the PROT1: prefix is taken as plain text; saving again stores it
    // protected, and it reads back unchanged.
    Write("user.cfg", "[NetSetting]\r\nFirewallTypes=1\r\nFirewallPassword=oldclear\r\n");
    TClientConfig C(Dir());
    C.LoadUserConfig();
    EXPECT_EQ(C.ProxyIs, 1);
    EXPECT_EQ(C.ProxyPort, 1080);
    EXPECT_EQ(C.ProxyPassword, "oldclear");
    C.SaveUserConfig();
    EXPECT_EQ(Read("user.cfg").find("oldclear"), std::string::npos);
    TClientConfig R(Dir());
    R.LoadUserConfig();
    EXPECT_EQ(R.ProxyPassword, "oldclear");
}

TEST_F(UClientConfigTest, TamperedPasswordReadsEmpty)
{
    TClientConfig C(Dir());
    C.ProxyPassword = "pw";
    C.SaveUserConfig();
    TIniFile Ini(C.UserConfigFileName());
    std::string Stored = Ini.ReadString("NetSetting", "FirewallPassword", "");
    // Flipping one bit near the end damages the protected value, so on reload the password comes
    // back empty rather than garbled.
    Stored[Stored.size() - 3] ^= 1;
    Ini.WriteString("NetSetting", "FirewallPassword", Stored);
    TClientConfig R(Dir());
    R.LoadUserConfig();
    EXPECT_EQ(R.ProxyPassword, "");
}

TEST_F(UClientConfigTest, UnwritableFileRaises)
{
    // The folder does not exist, so the write fails and SaveUserConfig lets EIniFileException
    // escape.
    TClientConfig C(Dir() + "/missing-folder");
    EXPECT_THROW(C.SaveUserConfig(), EIniFileException);
}

TEST_F(UClientConfigTest, TheNewsHostComesFromUserConfigAndInADeveloperRunFromCntConfig)
{
    TClientConfig None;
    None.Load(false, Dir());
    EXPECT_EQ(None.News_Host, "") << "no news host: no news";

    Write("user.cfg", "[NetSetting]\r\nNewsHost=news.example:8080\r\n");
    Write("CntConfig.ini", "[SvrConfig]\r\nNews_Host=127.0.0.1:16005\r\n");
    TClientConfig User;
    User.Load(false, Dir());
    EXPECT_EQ(User.News_Host, "news.example:8080");
    TClientConfig Developer;
    // In a debug run the CntConfig.ini News_Host wins over the user.cfg NewsHost.
    Developer.Load(true, Dir());
    EXPECT_EQ(Developer.News_Host, "127.0.0.1:16005");
}

TEST_F(UClientConfigTest, TheToolsMenuCommandsAreUserSettingsWithDefaults)
{
    TClientConfig Defaults;
    Defaults.Load(false, Dir());
    EXPECT_EQ(Defaults.CalculatorCommand, "gnome-calculator");
    EXPECT_EQ(Defaults.EditorCommand, "gedit");

    // The whole value, arguments included, is kept as the command string.
    Write("user.cfg", "[userConfig]\r\nCalculator=xcalc -rpn\r\nEditor=/opt/tools/ed --plain\r\n");
    TClientConfig User;
    User.Load(false, Dir());
    EXPECT_EQ(User.CalculatorCommand, "xcalc -rpn");
    EXPECT_EQ(User.EditorCommand, "/opt/tools/ed --plain");
}
