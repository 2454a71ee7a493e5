// The dealing's settings: accounts (the password kept only as its digest), company parameters and system
// parameters from the desk's ini file, and the shipped file with its demo practice account.

#include "UDeskTrading.h"

#include "TestApp.h"
#include "ToolsUtils.h"
#include "UCustBillItem.h"
#include "UTextCodec.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test writes its ini text to one file in a temporary folder and loads it into Config; Error
// receives the loader's message when a file is refused.
class DeskTradingConfigTest : public ::testing::Test
{
protected:
    // Writes Text in binary mode so line ends stay "\n", and returns the path. Every call
    // overwrites the same desk.ini, so the loops reuse one name.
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
    // An Accounts value is Kind, password, CompId, Balance and an optional holder name, which B2
    // leaves out. A CompParams key is CompId.Symbol.
    ASSERT_TRUE(Config.LoadFromFile(Write("[Accounts]\nA1=0,pw one,C01,1000.5,First Holder\nB2=1,x,C02,20\n"
                                          "[CompParams]\nC01.XAUUSD=0\n[SysParams]\nBatchCloseAll=1\n"),
                                    Error))
        << Error;
    ASSERT_EQ(Config.Accounts.size(), 2u);
    // The order of Accounts is not relied on, so A is picked by its CustId.
    const TDeskAccount& A = Config.Accounts[0].CustId == "A1" ? Config.Accounts[0] : Config.Accounts[1];
    EXPECT_EQ(A.Kind, 0);
    // Only the digest is stored, so it is compared with GetPasswordHash of the same plain text,
    // space included.
    EXPECT_EQ(A.PasswordDigest, GetPasswordHash("pw one"));
    EXPECT_EQ(A.CompId, "C01");
    EXPECT_DOUBLE_EQ(A.Balance, 1000.5);
    EXPECT_EQ(A.Name, "First Holder");
    ASSERT_EQ(Config.CompParams.size(), 1u);
    EXPECT_EQ(Config.CompParams[0].CompId, "C01");
    EXPECT_EQ(Config.CompParams[0].Symbol, "XAUUSD");
    EXPECT_EQ(Config.CompParams[0].CanTrade, 0);
    ASSERT_EQ(Config.SysParams.size(), 1u);
    // The pair's second member is the value, kept as text.
    EXPECT_EQ(Config.SysParams[0].second, "1");
}

// The file is UTF-8; the terminal reads its texts in its own code page, as it reads the product names.
TEST_F(DeskTradingConfigTest, AccountNamesAndParameterTextsAreKeptInTheTerminalsCodePage)
{
    ASSERT_TRUE(Config.LoadFromFile(Write("[Accounts]\nA1=0,pw,C01,1000,张三\n[SysParams]\nNotice=暂停交易\n"), Error))
        << Error;
    ASSERT_EQ(Config.Accounts.size(), 1u);
    EXPECT_EQ(Config.Accounts[0].Name, "\xD5\xC5\xC8\xFD"); // GBK
    // ToQString turns the stored bytes back into the text the UTF-8 file held.
    EXPECT_EQ(ToQString(Config.Accounts[0].Name), QString::fromUtf8("张三"));
    ASSERT_EQ(Config.SysParams.size(), 1u);
    EXPECT_EQ(ToQString(Config.SysParams[0].second), QString::fromUtf8("暂停交易"));
}

TEST_F(DeskTradingConfigTest, AMalformedLineIsRefusedWithItsName)
{
    // Each text breaks one rule: a Kind of 2, an empty password, a missing balance, a CompParams
    // key without a dot, a non-numeric CanTrade, a balance of 1e20 or of the largest double, a NaN
    // balance, and NaN or infinite values in Bills and History.
    for (const char* Text :
         { "[Accounts]\nA1=2,pw,C01,10\n", "[Accounts]\nA1=0,,C01,10\n", "[Accounts]\nA1=0,pw,C01\n",
           "[CompParams]\nNODOT=1\n", "[CompParams]\nC.S=yes\n", "[Accounts]\nA1=0,pw,C01,1e20\n",
           "[Accounts]\nA1=0,pw,C01,1.7976931348623157e308\n", "[Accounts]\nA1=0,pw,C01,nan\n",
           "[Bills]\n9=A1,EURUSD,1,MO,100000,0,nan\n", "[History]\n9=A1,EURUSD,1,100000,1.08,1.09,inf\n" }) {
        // A fresh config for each case, so nothing from an earlier case stays loaded.
        TDeskTradingConfig Fresh;
        EXPECT_FALSE(Fresh.LoadFromFile(Write(Text), Error)) << Text;
        // A refusal must also leave a message in Error, not only return false.
        EXPECT_FALSE(Error.empty()) << Text;
    }
}

TEST_F(DeskTradingConfigTest, BillsAndClosedTradesAreSeededFromTheFile)
{
    // Bill 7 is an open "MO" order of 100000 with 40000 already closed and a stop of 1.09. Bill 8
    // is an "ES" order of 50000 with nothing closed. The History line ends in a profit of -12.5.
    ASSERT_TRUE(
        Config.LoadFromFile(Write("[Accounts]\nA1=0,pw,C01,1000\n[AccountSettings]\nA1=10000,1,100,1,1\n"
                                  "[Bills]\n7=A1,EURUSD,0,MO,100000,40000,1.085,1.09\n8=A1,GBPUSD,1,ES,50000,0,1.3\n"
                                  "[History]\n9=A1,EURUSD,1,100000,1.08,1.085,-12.5\n"),
                            Error))
        << Error;
    ASSERT_EQ(Config.Bills.size(), 2u);
    // Bills are found by BillId, not by position.
    const TDeskSeedBill& Partly = Config.Bills[0].BillId == "7" ? Config.Bills[0] : Config.Bills[1];
    EXPECT_EQ(Partly.Type, 0);
    EXPECT_EQ(Partly.ClosedAmount, 40000);
    EXPECT_DOUBLE_EQ(Partly.Stop, 1.09);
    // Bill 7's line gives no limit, so it reads as 0.
    EXPECT_DOUBLE_EQ(Partly.Limit, 0);
    ASSERT_EQ(Config.History.size(), 1u);
    EXPECT_DOUBLE_EQ(Config.History[0].Profit, -12.5);
    // The desk's products give the records their lot units: tenths of 100,000 for this account.
    TestSupport::TestApp();
    TDeskConfig DeskConfig;
    DeskConfig.Products = { { "EURUSD", 5, 1.085, 2 }, { "GBPUSD", 5, 1.265, 3 } };
    TDeskSim Desk(DeskConfig);
    TDeskTrading Trading(Config);
    // Attach seeds the desk from Config: the MO bill becomes an open bill and the ES bill a
    // pending one.
    Trading.Attach(Desk);
    EXPECT_EQ(Trading.OpenCount("A1"), 1);
    EXPECT_EQ(Trading.PendingCount("A1"), 1);
    const TCustBillItem* Seeded = Trading.FindOpen("7");
    ASSERT_NE(Seeded, nullptr);
    // With a unit of 10000, an amount of 100000 gives Qty 10 and a closed 40000 gives CloseQty 4.
    EXPECT_EQ(Seeded->UnitSize, 10000);
    EXPECT_EQ(Seeded->Qty, 10);
    EXPECT_EQ(Seeded->CloseQty, 4);
    EXPECT_EQ(Seeded->Amount, 100000);
    EXPECT_EQ(Seeded->CloseAmount, 40000);
    // 100000 - 40000 = 60000 stays open; 60000 * 1.085 / 100 = 651.
    EXPECT_NEAR(Seeded->usedMrg, 60000 * 1.085 / 100, 1e-9) << "the margin of the open amount";
    ASSERT_NE(Trading.FindPending("8"), nullptr);
    EXPECT_EQ(Trading.FindPending("8")->Qty, 5);

    // More refusals: Type 2, the unknown kind "XX", a non-numeric amount, and a History line one
    // field short.
    for (const char* Text : { "[Bills]\n1=A1,EURUSD,2,MO,1,0,1\n", "[Bills]\n1=A1,EURUSD,1,XX,1,0,1\n",
                              "[Bills]\n1=A1,EURUSD,1,MO,lots,0,1\n", "[History]\n1=A1,EURUSD,1,1,1,1\n" }) {
        TDeskTradingConfig Fresh;
        EXPECT_FALSE(Fresh.LoadFromFile(Write(Text), Error)) << Text;
        EXPECT_FALSE(Error.empty()) << Text;
    }
}

TEST_F(DeskTradingConfigTest, TheShippedFileHasTheDemoPracticeAccountTradingTenthsOfRealContracts)
{
    // Loads the ini file found in the binaries folder, so the checks apply to the file as shipped.
    ASSERT_TRUE(Config.LoadFromFile(TARNVALE_BIN_DIR "/desksim.ini", Error)) << Error;
    const TDeskAccount* Demo = nullptr;
    for (const TDeskAccount& Account : Config.Accounts)
        if (Account.CustId == "DEMO01" && Account.Kind == 0)
            Demo = &Account;
    ASSERT_NE(Demo, nullptr);
    EXPECT_EQ(Demo->UnitSize, 10000);

    TDeskConfig DeskConfig;
    ASSERT_TRUE(DeskConfig.LoadFromFile(TARNVALE_BIN_DIR "/desksim.ini", Error)) << Error;
    for (const TDeskProduct& P : DeskConfig.Products) {
        EXPECT_EQ(P.DAmount, P.Symbol == "XAUUSD" ? 100 : 100000) << P.Symbol;
        if (P.Symbol == "USDX") {
            EXPECT_EQ(P.State, 0) << "the dollar index is a reference product";
        }
    }
    // Every seeded record holds whole lot units, as the file gives its amounts.
    TestSupport::TestApp();
    TDeskSim Desk(DeskConfig);
    TDeskTrading Trading(Config);
    Trading.Attach(Desk);
    ASSERT_FALSE(Config.Bills.empty());
    for (const TDeskSeedBill& Seed : Config.Bills) {
        // MO seeds are looked up among open bills and every other kind among pending ones.
        const TCustBillItem* Bill
            = Seed.Kind == "MO" ? Trading.FindOpen(Seed.BillId) : Trading.FindPending(Seed.BillId);
        ASSERT_NE(Bill, nullptr) << Seed.BillId;
        EXPECT_GT(Bill->Qty, 0) << Seed.BillId;
        EXPECT_EQ(Bill->Amount, Seed.Amount) << Seed.BillId;
        EXPECT_EQ(Bill->CloseAmount, Seed.ClosedAmount) << Seed.BillId;
        // Amounts must split into whole units: Amount is Qty times UnitSize, and likewise for the
        // closed part.
        EXPECT_EQ(Bill->Amount, Bill->Qty * Bill->UnitSize) << Seed.BillId;
        EXPECT_EQ(Bill->CloseAmount, Bill->CloseQty * Bill->UnitSize) << Seed.BillId;
    }
    const TCustBillItem* Gold = Trading.FindOpen("900003");
    ASSERT_NE(Gold, nullptr);
    EXPECT_EQ(Gold->Qty, 10) << "100 oz are one lot, ten tenths";
    // 100 * 2340.00 / 100 gives a margin of 2340.
    EXPECT_DOUBLE_EQ(Gold->usedMrg, 100 * 2340.00 / 100);
}

} // namespace
