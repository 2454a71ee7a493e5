// The installation the desk writes for the demo is what the terminal reads at start.

#include "TTempProgramFolder.h"
#include "UClientConfig.h"
#include "UDeskInstall.h"
#include "USoftDistribution.h"

#include <gtest/gtest.h>

namespace {

// Writes an installation into a temporary folder with UDeskInstall::WriteInstallation, then reads
// it back the two ways the terminal does: TSoftDistribution on Distribution.dst and TClientConfig
// on the folder. Both must see the host and the three ports in the order given. Further cases
// check that an unwritable target is reported and that the deposit URL follows the news port.
TEST(UDeskInstall, TheTerminalReadsTheDesksHostAndPorts)
{
    TestSupport::TTempProgramFolder Folder;
    std::string Error;
    ASSERT_TRUE(UDeskInstall::WriteInstallation(Folder.Path(), { "127.0.0.1", 16101, 16102, 16103 }, Error)) << Error;

    TSoftDistribution D;
    D.LoadFromFile(Folder.File("Distribution.dst"));
    EXPECT_EQ(D.TradeHost, "127.0.0.1");
    EXPECT_EQ(D.TradeHostB, "127.0.0.1");
    EXPECT_EQ(D.TradePort, 16101);
    EXPECT_EQ(D.TickPort, 16102);
    EXPECT_EQ(D.DataPort, 16103);
    EXPECT_EQ(D.DataHost, "127.0.0.1");
    EXPECT_FALSE(D.CompanyName.empty());
    EXPECT_TRUE(D.SoftTitlePicture().isNull());

    TClientConfig C;
    C.Load(true, Folder.Path());
    EXPECT_EQ(C.ZUB_Host, "127.0.0.1");
    EXPECT_EQ(C.Trade_Port, 16101);
    EXPECT_EQ(C.Tick_Port, 16102);
    EXPECT_EQ(C.TickCenter_Host, "127.0.0.1");
    EXPECT_EQ(C.TickCenter_Port, 16103);
}

TEST(UDeskInstall, AFolderThatCannotBeWrittenIsReported)
{
    TestSupport::TTempProgramFolder Folder;
    std::string Error;
    // Folder.File("missing") names a subfolder this test never creates, so writing fails and the
    // error must name Distribution.dst.
    EXPECT_FALSE(UDeskInstall::WriteInstallation(Folder.File("missing"), { "127.0.0.1", 1, 2, 3 }, Error));
    EXPECT_NE(Error.find("Distribution.dst"), std::string::npos) << Error;
}

} // namespace

namespace {

TEST(UDeskInstall, TheDepositPageIsTheDesksOwnWhenItServesOne)
{
    struct TCase
    {
        int NewsPort;
        const char* Url;
    };
    // A news port of 16105 gives the desk's own page at /pay/deposit on that port, and 0 gives an
    // empty URL; the pay type stays 0 either way.
    for (const TCase& C : { TCase { 16105, "http://127.0.0.1:16105/pay/deposit" }, TCase { 0, "" } }) {
        TestSupport::TTempProgramFolder Folder;
        std::string Error;
        ASSERT_TRUE(
            UDeskInstall::WriteInstallation(Folder.Path(), { "127.0.0.1", 16101, 16102, 16103, C.NewsPort }, Error))
            << Error;
        TSoftDistribution D;
        D.LoadFromFile(Folder.File("Distribution.dst"));
        EXPECT_EQ(D.CustPayType, 0) << C.NewsPort;
        EXPECT_EQ(D.CustPayUrl, C.Url) << C.NewsPort;
    }
}

} // namespace
