/*
 * Checks how TUpdaterSettings.Load reads the updater's ini file. It covers the defaults when there
 * is no file, the StartInterval and CreatePause times, and a clear FtpPassword that is rewritten
 * into the file as a "PROT1:" value and read back from it. The fixture keeps each test's ini file
 * and XDG_DATA_HOME inside a temporary folder and restores the variable afterwards.
 */
#include "TTestRecords.h"
#include "UUpdaterSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class UpdaterSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The user's key file goes into the test's own folder.
        const char* Old = std::getenv("XDG_DATA_HOME");
        // Whether the variable was set is kept apart from its value, so TearDown can unset it
        // again rather than leave it set to an empty text.
        FOldDataHome = Old ? Old : "";
        FHadDataHome = Old != nullptr;
        setenv("XDG_DATA_HOME", FDir.filePath("data").toLocal8Bit().constData(), 1);
        FIni = FDir.filePath("zubtum.ini").toStdString();
    }
    void TearDown() override
    {
        if (FHadDataHome)
            setenv("XDG_DATA_HOME", FOldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    QTemporaryDir FDir;
    std::string FIni;
    std::string FOldDataHome;
    bool FHadDataHome = false;
};

TEST_F(UpdaterSettingsTest, DefaultsWithoutAFile)
{
    TUpdaterSettings Settings;
    Settings.Load(FIni);
    EXPECT_EQ(Settings.FtpUserName, "zubuser");
    EXPECT_EQ(Settings.FtpPassword, "");
    EXPECT_EQ(Settings.StartIntervalMs, 1000);
    EXPECT_EQ(Settings.CreatePauseMs, 500);
}

TEST_F(UpdaterSettingsTest, TimesAreReadAndANegativeOneKeepsItsDefault)
{
    struct TCase
    {
        const char* Ini;
        int StartInterval, CreatePause;
    };
    // 0 is taken as given, while -1, -500, the lowest int32 and a text that is not a number all
    // leave the defaults of 1000 and 500.
    const TCase Cases[] = {
        { "[Update]\r\nStartInterval=0\r\nCreatePause=20\r\n", 0, 20 },
        { "[Update]\r\nStartInterval=-1\r\nCreatePause=-500\r\n", 1000, 500 },
        { "[Update]\r\nStartInterval=-2147483648\r\n", 1000, 500 },
        { "[Update]\r\nStartInterval=soon\r\n", 1000, 500 },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Ini);
        TestRecords::WriteFile(QString::fromStdString(FIni), Case.Ini);
        TUpdaterSettings Settings;
        Settings.Load(FIni);
        EXPECT_EQ(Settings.StartIntervalMs, Case.StartInterval);
        EXPECT_EQ(Settings.CreatePauseMs, Case.CreatePause);
    }
}

TEST_F(UpdaterSettingsTest, ClearPasswordIsWrittenBackProtected)
{
    // The section and keys are written in lower case here and are still found; the empty user name
    // leaves the default in place.
    TestRecords::WriteFile(QString::fromStdString(FIni), "[update]\r\nftpusername=\r\nFtpPassword=Clear-9x\r\n");
    TUpdaterSettings First;
    First.Load(FIni);
    EXPECT_EQ(First.FtpUserName, "zubuser"); // an empty name is not set
    EXPECT_EQ(First.FtpPassword, "Clear-9x");
    const QByteArray Stored = TestRecords::ReadFile(QString::fromStdString(FIni));
    EXPECT_FALSE(Stored.contains("Clear-9x"));
    EXPECT_TRUE(Stored.contains("FtpPassword=PROT1:"));

    TUpdaterSettings Second;
    Second.Load(FIni);
    EXPECT_EQ(Second.FtpPassword, "Clear-9x");
    // The second load reads the stored value back and does not rewrite the file.
    EXPECT_EQ(TestRecords::ReadFile(QString::fromStdString(FIni)), Stored);
}

TEST_F(UpdaterSettingsTest, TamperedProtectedPasswordReadsEmpty)
{
    TestRecords::WriteFile(QString::fromStdString(FIni), "[Update]\r\nFtpUserName=admin\r\nFtpPassword=Clear-9x\r\n");
    // This load only serves to turn the clear password in the file into its protected form.
    TUpdaterSettings().Load(FIni);
    QByteArray Stored = TestRecords::ReadFile(QString::fromStdString(FIni));
    // Six characters of prefix plus two puts At on the third character of the stored value;
    // swapping it between 'A' and 'B' always changes it.
    const qsizetype At = Stored.indexOf("PROT1:") + 8;
    Stored[At] = Stored[At] == 'A' ? 'B' : 'A';
    TestRecords::WriteFile(QString::fromStdString(FIni), Stored);
    TUpdaterSettings Settings;
    Settings.Load(FIni);
    EXPECT_EQ(Settings.FtpUserName, "admin");
    EXPECT_EQ(Settings.FtpPassword, "");
}

} // namespace
