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

TEST_F(DeskTradingConfigTest, BillsAndClosedTradesAreSeededFromTheFile)
{
    ASSERT_TRUE(Config.LoadFromFile(Write("[Accounts]\nA1=0,pw,C01,1000\n[Bills]\n"
                                          "7=A1,EURUSD,0,MO,100000,40000,1.085,1.09\n8=A1,GBPUSD,1,ES,5000,0,1.3\n"
                                          "[History]\n9=A1,EURUSD,1,100000,1.08,1.085,-12.5\n"),
                                    Error))
        << Error;
    ASSERT_EQ(Config.Bills.size(), 2u);
    const TDeskSeedBill& Partly = Config.Bills[0].BillId == "7" ? Config.Bills[0] : Config.Bills[1];
    EXPECT_EQ(Partly.Type, 0);
    EXPECT_EQ(Partly.ClosedAmount, 40000);
    EXPECT_DOUBLE_EQ(Partly.Stop, 1.09);
    EXPECT_DOUBLE_EQ(Partly.Limit, 0);
    ASSERT_EQ(Config.History.size(), 1u);
    EXPECT_DOUBLE_EQ(Config.History[0].Profit, -12.5);
    TDeskTrading Trading(Config);
    EXPECT_EQ(Trading.OpenCount("A1"), 1);
    EXPECT_EQ(Trading.PendingCount("A1"), 1);

    for (const char* Text : { "[Bills]\n1=A1,EURUSD,2,MO,1,0,1\n", "[Bills]\n1=A1,EURUSD,1,XX,1,0,1\n",
                              "[Bills]\n1=A1,EURUSD,1,MO,lots,0,1\n", "[History]\n1=A1,EURUSD,1,1,1,1\n" }) {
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
