// The dealing's settings: accounts (the password kept only as its digest), company parameters and system
// parameters from the desk's ini file, and the shipped file with its demo practice account.

#include "UDeskTrading.h"

#include "ToolsUtils.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class DeskTradingConfigTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& Text)
    {
        const std::string Name = QDir(Dir.path()).filePath("desk.ini").toStdString();
        std::ofstream(Name, std::ios::binary) << Text;
        return Name;
    }
    QTemporaryDir Dir;
    TDeskTradingConfig Config;
    std::string Error;
};

TEST_F(DeskTradingConfigTest, AccountsCompanyAndSystemParametersAreRead)
{
    ASSERT_TRUE(Config.LoadFromFile(Write("[Accounts]\nA1=0,pw one,C01,1000.5,First Holder\nB2=1,x,C02,20\n"
                                          "[CompParams]\nC01.XAUUSD=0\n[SysParams]\nBatchCloseAll=1\n"),
                                    Error))
        << Error;
    ASSERT_EQ(Config.Accounts.size(), 2u);
    const TDeskAccount& A = Config.Accounts[0].CustId == "A1" ? Config.Accounts[0] : Config.Accounts[1];
    EXPECT_EQ(A.Kind, 0);
    EXPECT_EQ(A.PasswordDigest, GetPasswordHash("pw one"));
    EXPECT_EQ(A.CompId, "C01");
    EXPECT_DOUBLE_EQ(A.Balance, 1000.5);
    EXPECT_EQ(A.Name, "First Holder");
    ASSERT_EQ(Config.CompParams.size(), 1u);
    EXPECT_EQ(Config.CompParams[0].CompId, "C01");
    EXPECT_EQ(Config.CompParams[0].Symbol, "XAUUSD");
    EXPECT_EQ(Config.CompParams[0].CanTrade, 0);
    ASSERT_EQ(Config.SysParams.size(), 1u);
    EXPECT_EQ(Config.SysParams[0].second, "1");
}

TEST_F(DeskTradingConfigTest, AMalformedLineIsRefusedWithItsName)
{
    for (const char* Text : { "[Accounts]\nA1=2,pw,C01,10\n", "[Accounts]\nA1=0,,C01,10\n", "[Accounts]\nA1=0,pw,C01\n",
                              "[CompParams]\nNODOT=1\n", "[CompParams]\nC.S=yes\n" }) {
        TDeskTradingConfig Fresh;
        EXPECT_FALSE(Fresh.LoadFromFile(Write(Text), Error)) << Text;
        EXPECT_FALSE(Error.empty()) << Text;
    }
}

TEST_F(DeskTradingConfigTest, TheShippedFileHasTheDemoPracticeAccount)
{
    ASSERT_TRUE(Config.LoadFromFile(TARNVALE_BIN_DIR "/desksim.ini", Error)) << Error;
    bool Practice = false;
    for (const TDeskAccount& Account : Config.Accounts)
        Practice = Practice || (Account.CustId == "DEMO01" && Account.Kind == 0);
    EXPECT_TRUE(Practice);
}

} // namespace
