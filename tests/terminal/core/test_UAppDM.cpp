// The data module against simulated desks on 127.0.0.1 and 127.0.0.2: its members and configuration, the
// sign-in over server groups and lines with probing, the account load with its retries and product filter,
// and the quote feed start.

#include "SessionTestSupport.h"
#include "ToolsUtils.h"
#include "UAppDM.h"
#include "UClientConfig.h"
#include "UClientTrading.h"
#include "UCompanys.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UIPTrading.h"
#include "UProducts.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "USoftDistribution.h"
#include "UTickContainer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

using namespace SessionTest;

namespace {

const std::string LineA = "127.0.0.1";
const std::string LineB = "127.0.0.2";

// A fresh TSYSResources with no file loaded gives the built-in text of Code, which is what the
// data module puts in ErrMsg; the odd default makes an unknown code show up in a failure.
std::string BuiltInText(int Code)
{
    TSYSResources Texts;
    return Texts.GetResById("", Code, "no such text");
}

class AppDMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkTest::EnsureApp();
        ASSERT_TRUE(Folder.isValid());
        // Each test works in its own temporary program folder, where the data module looks for its
        // files.
        SetAppDir(Folder.path().toStdString());
        // DebugRun and ClientDebug are globals; clearing them here and in TearDown keeps a
        // developer-mode test from leaking into the next one.
        DebugRun = false;
        ClientDebug = false;
        Dist.DataHost = "127.0.0.1";
        Dist.DataHost2 = "127.0.0.2";
        Dist.DataPort = 4792;
        Dist.TickPort = 4800;
    }
    void TearDown() override
    {
        // The data module is destroyed before the program folder is unset because it may still
        // write there on destruction, as the language file test relies on.
        DM.reset();
        DebugRun = false;
        ClientDebug = false;
        SetAppDir("");
    }

    std::string FilePath(const std::string& Name) const { return JoinPath({ Folder.path().toStdString(), Name }); }

    void WriteFile(const std::string& Name, const std::string& Bytes) const
    {
        std::ofstream(FilePath(Name), std::ios::binary) << Bytes;
    }

    // The installation record as the publishing tool writes it: the record, then two empty pictures.
    void WriteDistribution() const
    {
        TMemoryStream Stream;
        PropRecord::WriteRecord(Dist, Stream);
        // The record goes through the same PropRecord writer the module reads with, so the file
        // matches what the module expects.
        WriteFile("Distribution.dst", Stream.Bytes() + std::string(8, '\0'));
    }

    // The installation record has to be on disk before DataModuleCreate, which throws without it.
    void CreateDM()
    {
        WriteDistribution();
        DM = std::make_unique<TAppDM>();
        // Short timeouts keep the silent-server and dead-host cases fast; the probe gets longer
        // than a request so a 200 ms reply delay still counts as an answer.
        DM->RequestTimeout = 300;
        DM->ProbeTimeout = 800;
        DM->UpdaterEndWait = 50;
        DM->UpdaterStepWait = 10;
        DM->DataModuleCreate();
    }

    void SetGroup1(const std::string& HostA, const std::string& HostB, int Port)
    {
        Dist.TradeHostName = "Main";
        Dist.TradeHost = HostA;
        Dist.TradeHostB = HostB;
        Dist.TradePort = Port;
    }

    bool Login(const std::string& Id, const std::string& Password, uint8_t Kind, int& Line, int& Group)
    {
        return DM->Login(Id, Password, Kind, Line, Group, ErrMsg);
    }

    QTemporaryDir Folder;
    TSoftDistribution Dist;
    std::unique_ptr<TAppDM> DM;
    std::string ErrMsg;
};

// Fresh is made without CreateDM, so the session keeps its default timeout of 25000.
TEST_F(AppDMTest, CreationWiresTheMembersAndCopiesGroupOneIntoTheConfiguration)
{
    SetGroup1("10.1.1.1", "10.1.1.2", 5100);
    Dist.TickPort = 5101;
    Dist.DataPort = 5102;
    WriteDistribution();
    TAppDM Fresh;
    Fresh.DataModuleCreate();
    EXPECT_EQ(Fresh.ClientTrading->Timeout, 25000);
    EXPECT_EQ(Fresh.Customer->OpenBills, Fresh.OpenBills.get());
    EXPECT_EQ(Fresh.Customer->PendingBills, Fresh.PendBills.get());
    EXPECT_EQ(Fresh.Products->CompParams, Fresh.CompParams.get());
    EXPECT_EQ(Fresh.OpenBills->Products, Fresh.Products.get());
    EXPECT_TRUE(Fresh.PendBills->IsPending());
    EXPECT_FALSE(Fresh.OpenBills->IsPending());
    EXPECT_EQ(Fresh.ClientTrading->Customer, Fresh.Customer.get());
    EXPECT_EQ(Fresh.ClientTrading->Ticks, Fresh.Ticks.get());
    // Group one's host and ports are copied into the configuration, while the chart host and port
    // come from DataHost and DataPort rather than from the trade host.
    EXPECT_EQ(Fresh.Config->ZUB_Host, "10.1.1.1");
    EXPECT_EQ(Fresh.Config->Trade_Port, 5100);
    EXPECT_EQ(Fresh.Config->Tick_Port, 5101);
    EXPECT_EQ(Fresh.Config->TickCenter_Host, "127.0.0.1");
    EXPECT_EQ(Fresh.Config->TickCenter_Port, 5102);
    EXPECT_DOUBLE_EQ(Fresh.GetDayOpenTime(), 0.25);
    EXPECT_DOUBLE_EQ(Fresh.GetDayCloseTime(), 0.1875);
}

// A waiting "zubtum.new" replaces "zubtum" during creation.
TEST_F(AppDMTest, CreationInstallsANewUpdater)
{
    WriteFile("zubtum", "old updater");
    WriteFile("zubtum.new", "new updater");
    CreateDM();
    std::ifstream In(FilePath("zubtum"), std::ios::binary);
    std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Bytes, "new updater");
}

TEST_F(AppDMTest, CreationWithoutTheInstallationRecordFails)
{
    TAppDM Fresh;
    EXPECT_ANY_THROW(Fresh.DataModuleCreate());
}

// Debug=1 under [Client] turns on ClientDebug, and then a text looked up but missing from the
// language file is kept and written back when the module is destroyed.
TEST_F(AppDMTest, TheDeveloperKeyWritesTheLanguageTextsBackAtExit)
{
    WriteFile("CntConfig.ini", "[Client]\r\nDebug=1\r\n");
    WriteFile("user.cfg", "[userConfig]\r\nSYSResourceFile=English.lng\r\n");
    CreateDM();
    EXPECT_TRUE(ClientDebug);
    EXPECT_EQ(DM->Resources->FileName, FilePath("English.lng"));
    DM->Resources->GetRes("", "LearnedKey", "learned");
    DM.reset();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(FilePath("English.lng"))));
    TSYSResources Reread;
    Reread.FileName = FilePath("English.lng");
    Reread.LoadFromFile();
    EXPECT_EQ(Reread.GetRes("", "LearnedKey", "other"), "learned");
}

// A language file named outside the program folder is not used at all, so FileName stays empty.
TEST_F(AppDMTest, ALanguageFileOutsideTheProgramFolderIsNotRead)
{
    WriteFile("user.cfg", "[userConfig]\r\nSYSResourceFile=../../outside.lng\r\n");
    CreateDM();
    EXPECT_TRUE(DM->Resources->FileName.empty());
    EXPECT_FALSE(ClientDebug) << "no CntConfig.ini";
}

TEST_F(AppDMTest, TheAutomaticLineIsTheFasterHostAndIsRemembered)
{
    struct TCase
    {
        int DelayA, DelayB, Line;
    };
    // The first case slows line A, so line B (2) must win the probe; the second slows B, so line A
    // (1) wins.
    for (const TCase C : { TCase { 200, 0, 2 }, TCase { 0, 200, 1 } }) {
        TTestDesk A(LineA);
        // B listens on A's port at the other address, so both lines of group one share one port.
        TTestDesk B(LineB, A.Port());
        A.Desk->Config().Faults.ReplyDelayMs = C.DelayA;
        B.Desk->Config().Faults.ReplyDelayMs = C.DelayB;
        SetGroup1(LineA, LineB, A.Port());
        CreateDM();
        int Line = 0, Group = 0;
        ASSERT_TRUE(Login(PracticeId, PracticePassword, 0, Line, Group)) << ErrMsg;
        EXPECT_EQ(Line, C.Line);
        EXPECT_EQ(Group, 1);
        EXPECT_EQ(DM->LastAutoLine, C.Line);
        EXPECT_EQ(DM->Config->ZUB_Host, C.Line == 1 ? LineA : LineB);
        EXPECT_EQ(DM->Config->TickCenter_Host, C.Line == 1 ? "127.0.0.1" : "127.0.0.2");
        EXPECT_EQ(DM->Config->TickCenter_Port, 4792) << "the chart port is DataPort on both lines";
        // One probe per line: both lines are probed once before the first sign-in.
        EXPECT_EQ(A.Probes + B.Probes, 2);
        EXPECT_EQ(DM->Customer->bOnline, 1);
        EXPECT_EQ(DM->Customer->password, GetPasswordHash(PracticePassword));
        EXPECT_TRUE((C.Line == 1 ? A : B).Trading->IsOnline(PracticeId));

        // A second sign-in reuses the remembered line without probing, even when that line went silent.
        (C.Line == 1 ? A : B).Trading->SilentLogin = true;
        Line = 0;
        EXPECT_FALSE(Login(PracticeId, PracticePassword, 0, Line, Group));
        EXPECT_EQ(A.Probes + B.Probes, 2);
        EXPECT_EQ(ErrMsg, BuiltInText(10002));
        // The module goes before this iteration's desks, which are destroyed at the end of the
        // loop body.
        DM.reset();
    }
}

TEST_F(AppDMTest, EqualHostsGiveLineOneWithoutAProbe)
{
    TTestDesk A(LineA);
    SetGroup1(LineA, LineA, A.Port());
    CreateDM();
    int Line = 0, Group = 0;
    ASSERT_TRUE(Login(PracticeId, PracticePassword, 0, Line, Group)) << ErrMsg;
    EXPECT_EQ(Line, 1);
    EXPECT_EQ(DM->LastAutoLine, 1);
    EXPECT_EQ(A.Probes, 0);
}

TEST_F(AppDMTest, AChosenLineThatDoesNotAnswerFallsBackToTheAutomaticChoice)
{
    TTestDesk A(LineA);
    SetGroup1(LineA, "127.0.0.3", A.Port()); // nothing listens on line B
    CreateDM();
    int Line = 2, Group = 0;
    ASSERT_TRUE(Login(PracticeId, PracticePassword, 0, Line, Group)) << ErrMsg;
    EXPECT_EQ(Line, 1);
    EXPECT_EQ(DM->LastAutoLine, 1);

    // A chosen line that answers is taken as it is and not remembered.
    DM->LastAutoLine = 0;
    Line = 1;
    ASSERT_TRUE(Login(PracticeId, PracticePassword, 0, Line, Group)) << ErrMsg;
    EXPECT_EQ(Line, 1);
    EXPECT_EQ(DM->LastAutoLine, 0);
}

// Groups 1, 2 and 4 are separate desks on LineA with their own ports, and only group 2 lacks the
// live account.
TEST_F(AppDMTest, ALiveAccountFollowsTheGroupsWhileTheAccountIsUnknown)
{
    TDeskTradingConfig WithoutLive = DealingConfig();
    WithoutLive.Accounts.pop_back();
    TTestDesk Group1(LineA);
    TTestDesk Group2(LineA, 0, WithoutLive);
    TTestDesk Group4(LineA);
    SetGroup1(LineA, LineA, Group1.Port());
    Dist.TradeHost2 = Dist.TradeHost2B = LineA;
    Dist.TradePort2 = Group2.Port();
    Dist.TradeHost3 = ""; // passed over
    Dist.TradeHost4 = Dist.TradeHost4B = LineA;
    Dist.TradePort4 = Group4.Port();
    Dist.TickPort4 = 4444;
    CreateDM();
    int Line = 0, Group = 0;
    ASSERT_TRUE(Login(LiveId, LivePassword, 1, Line, Group)) << ErrMsg;
    // The live account starts its chain at group 2, which does not know it; the empty group 3 is
    // skipped, and group 4 signs in. Group 1 gets no 306 request.
    EXPECT_EQ(Group, 4);
    EXPECT_EQ(Group2.Trading->Requests(306), 1);
    EXPECT_EQ(Group4.Trading->Requests(306), 1);
    EXPECT_EQ(Group1.Trading->Requests(306), 0);
    // The trade and quote ports of the group that signed in are copied into the configuration.
    EXPECT_EQ(DM->Config->Trade_Port, Group4.Port());
    EXPECT_EQ(DM->Config->Tick_Port, 4444);

    // Another code stops the chain at once: the server's text, the link left on the group tried.
    EXPECT_FALSE(Login(LiveId, "wrong", 1, Line, Group));
    EXPECT_EQ(ErrMsg, BuiltInText(20005));
    // On the wrong password, group 2 again answers that the account is unknown, so the chain
    // reaches group 4, whose refusal stops it.
    EXPECT_EQ(Group2.Trading->Requests(306), 2) << "group 2 does not know the account, so the chain goes on";
    EXPECT_EQ(Group4.Trading->Requests(306), 2);
    EXPECT_EQ(DM->Config->Trade_Port, Group4.Port());
}

// Groups 1 and 2 both point at Group2's desk, which knows the live account; Group3's desk does not
// know it.
TEST_F(AppDMTest, TheChainStopsAtAWrongPasswordAndSkipsAShortGroupFiveHost)
{
    TDeskTradingConfig WithoutLive = DealingConfig();
    WithoutLive.Accounts.pop_back();
    TTestDesk Group2(LineA);
    TTestDesk Group3(LineA, 0, WithoutLive);
    SetGroup1(LineA, LineA, Group2.Port());
    Dist.TradeHost2 = Dist.TradeHost2B = LineA;
    Dist.TradePort2 = Group2.Port();
    Dist.TradeHost3 = LineA;
    Dist.TradePort3 = Group3.Port();
    Dist.TradeHost5 = "loca"; // four characters: never a server
    Dist.TradePort5 = Group3.Port();
    CreateDM();
    int Line = 0, Group = 0;
    EXPECT_FALSE(Login(LiveId, "wrong", 1, Line, Group));
    // Group 2 refuses the password, so the chain stops there and group 3 is never asked.
    EXPECT_EQ(ErrMsg, BuiltInText(20005));
    EXPECT_EQ(Group3.Trading->Requests(306), 0);

    // Group 2 does not know the account any more: group 3 is asked, then the short group 5 is passed over.
    Group2.Trading->SilentLogin = true;
    EXPECT_FALSE(Login(LiveId, LivePassword, 1, Line, Group));
    // Silent, group 2 takes three tries (its count goes from 1 to 4); then group 3 answers that
    // the account is unknown, and group 5's four-character host is skipped. The result is text
    // 20003, with the trading port left on group 3.
    EXPECT_EQ(Group2.Trading->Requests(306), 4);
    EXPECT_EQ(Group3.Trading->Requests(306), 1);
    EXPECT_EQ(ErrMsg, BuiltInText(20003));
    EXPECT_EQ(DM->Config->Trade_Port, Group3.Port());
}

// A host of only blanks counts as no group 2, so the live account falls back to group one.
TEST_F(AppDMTest, ALiveAccountWithABlankGroupTwoSignsInOnGroupOne)
{
    TTestDesk A(LineA);
    SetGroup1(LineA, LineA, A.Port());
    Dist.TradeHost2 = "   ";
    Dist.TradeHost2B = "   ";
    CreateDM();
    int Line = 0, Group = 0;
    ASSERT_TRUE(Login(LiveId, LivePassword, 1, Line, Group)) << ErrMsg;
    EXPECT_EQ(Group, 1);
    EXPECT_EQ(Line, 1);
}

TEST_F(AppDMTest, ASilentServerGetsThreeTriesAndAWrongPasswordOne)
{
    TTestDesk A(LineA);
    SetGroup1(LineA, LineA, A.Port());
    CreateDM();
    A.Trading->SilentLogin = true;
    int Line = 0, Group = 0;
    // A server that does not answer is asked three times before text 10002 is given.
    EXPECT_FALSE(Login(PracticeId, PracticePassword, 0, Line, Group));
    EXPECT_EQ(A.Trading->Requests(306), 3);
    EXPECT_EQ(ErrMsg, BuiltInText(10002));

    A.Trading->SilentLogin = false;
    // A wrong password is not retried, so exactly one more 306 request is made, and the customer
    // stays offline.
    EXPECT_FALSE(Login(PracticeId, "not it", 0, Line, Group));
    EXPECT_EQ(A.Trading->Requests(306), 4);
    EXPECT_EQ(ErrMsg, BuiltInText(20005));
    EXPECT_EQ(DM->Customer->bOnline, 0);
}

TEST_F(AppDMTest, NoAnsweringHostGivesThreeProbeRoundsAndNoReply)
{
    // Both lines use a port nobody listens on, so every probe round fails, and no line is
    // remembered.
    SetGroup1(LineA, LineB, LinkTest::ClosedPort());
    CreateDM();
    int Line = 0, Group = 0;
    EXPECT_FALSE(Login(PracticeId, PracticePassword, 0, Line, Group));
    EXPECT_EQ(ErrMsg, BuiltInText(10002));
    EXPECT_EQ(DM->LastAutoLine, 0);
}

// In a developer run the host and port come from [SvrConfig] in CntConfig.ini, and group one's
// addresses are ignored.
TEST_F(AppDMTest, ADeveloperRunSignsInWhereCntConfigPoints)
{
    TTestDesk A(LineA);
    SetGroup1("10.9.9.9", "10.9.9.8", 1); // not used in a developer run
    WriteFile("CntConfig.ini", "[SvrConfig]\r\nZUB_Host=127.0.0.1\r\nTrade_Port=" + std::to_string(A.Port()) + "\r\n");
    DebugRun = true;
    CreateDM();
    int Line = 2, Group = 0;
    ASSERT_TRUE(Login(PracticeId, PracticePassword, 0, Line, Group)) << ErrMsg;
    EXPECT_EQ(Line, 0);
    EXPECT_EQ(Group, 1);
    EXPECT_EQ(A.Probes, 0);
    EXPECT_FALSE(Login(PracticeId, "bad", 0, Line, Group));
    EXPECT_EQ(ErrMsg, BuiltInText(20005));
}

// Each test here starts signed in as the practice account on one desk. The quote port is the
// desk's own, so the feed test can connect.
class AccountLoadTest : public AppDMTest
{
protected:
    void SetUp() override
    {
        AppDMTest::SetUp();
        Desk = std::make_unique<TTestDesk>(LineA);
        SetGroup1(LineA, LineA, Desk->Port());
        Dist.TickPort = Desk->Desk->Port(TDeskPort::Quote);
        CreateDM();
        int Line = 0, Group = 0;
        ASSERT_TRUE(Login(PracticeId, PracticePassword, 0, Line, Group)) << ErrMsg;
    }
    // The base TearDown destroys the data module before the desk it is connected to is stopped.
    void TearDown() override
    {
        AppDMTest::TearDown();
        Desk.reset();
    }

    // Each callback is recorded as text so the whole sequence can be compared with one list; "?"
    // marks a start callback handed a module other than this one.
    bool Load()
    {
        Calls.clear();
        return DM->LoadAccountData(
            ErrMsg,
            [this](TAppDM* S, int Count) { Calls.push_back(S == DM.get() ? "started " + std::to_string(Count) : "?"); },
            [this](TAppDM*) { Calls.push_back("finished"); },
            [this](TAppDM*, int Step) { Calls.push_back(std::to_string(Step)); });
    }

    std::unique_ptr<TTestDesk> Desk;
    std::vector<std::string> Calls;
};

// A full load is the start with its step count of 9, one progress call for each step in order,
// then the finish.
const std::vector<std::string> FullLoad = { "started 9", "1", "2", "3", "4", "5", "6", "7", "8", "9", "finished" };

TEST_F(AccountLoadTest, TheNineStepsFillTheListsAndDropProductsTheCompanyMayNotTrade)
{
    std::string OrderErr;
    TCustBillItem Position;
    // A position and a pending order are placed on the desk through the session, and the lists are
    // cleared, so the load itself must bring both back.
    SetBill(Position, "", PracticeId, 1, 1.0851);
    TCustBillItem Order;
    SetBill(Order, "", PracticeId, 2, 1.0700);
    ASSERT_TRUE(DM->ClientTrading->SendNewBill(&Position, OrderErr));
    // One order at a time: the next once the first is answered.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return DM->OpenBills->GetCount() == 1; }, 2000));
    ASSERT_TRUE(DM->ClientTrading->SendNewBill(&Order, OrderErr));
    ASSERT_TRUE(
        UWaitPump::WaitFor([&] { return DM->OpenBills->GetCount() == 1 && DM->PendBills->GetCount() == 1; }, 2000));
    DM->OpenBills->Clear();
    DM->PendBills->Clear();

    LinkTest::TLogTail Log;
    ASSERT_TRUE(Load()) << ErrMsg;
    EXPECT_EQ(Calls, FullLoad);
    EXPECT_EQ(DM->PendBillUseMrg, 1);
    EXPECT_TRUE(DM->BatchCloseAll);
    EXPECT_TRUE(DM->Customer->IncludePendingMargin);
    EXPECT_EQ(DM->Customer->bOnline, 1);
    EXPECT_EQ(DM->Customer->CompId, "C01");
    EXPECT_EQ(DM->RootCompany->CompId, "root");
    EXPECT_EQ(DM->Company->CompId, "C01");
    EXPECT_EQ(DM->CompParams->GetCount(), 2);
    EXPECT_EQ(DM->OpenBills->GetCount(), 1);
    EXPECT_EQ(DM->PendBills->GetCount(), 1);
    // XAUUSD has CanTrade 0 for C01; GBPUSD has no record and stays; "eurusd" matches ignoring case.
    ASSERT_EQ(DM->Products->GetCount(), 2);
    EXPECT_EQ(DM->Products->GetItem(0)->Symbol, "EURUSD");
    EXPECT_EQ(DM->Products->GetItem(1)->Symbol, "GBPUSD");
    // The load is expected to write exactly one log line holding this text.
    EXPECT_EQ(Log.Count("0000000   "), 1);
}

TEST_F(AccountLoadTest, AStepThatFailsTwiceAndThenSucceedsGoesOn)
{
    // Two failures, then success: the step's request is sent three times, and the load still
    // completes.
    Desk->Trading->FailNext(301, 2);
    ASSERT_TRUE(Load()) << ErrMsg;
    EXPECT_EQ(Calls, FullLoad) << "no progress call for a retry";
    EXPECT_EQ(Desk->Trading->Requests(301), 3);
}

TEST_F(AccountLoadTest, AThirdFailureStopsTheLoadWithItsText)
{
    // Steps counts the progress calls before the stop; with the start entry, Calls then holds
    // Steps + 1 entries, and no finish.
    struct TCase
    {
        uint16_t Cmd;
        TDeskFailMode Mode;
        int Steps; // progress calls made
        int Code;
        uint16_t EarlierSilentOnce = 0; // an earlier step whose first try gets no reply
    };
    const TCase Cases[] = {
        { 301, TDeskFailMode::ErrorReply, 3, 10001 },
        { 2041, TDeskFailMode::Silent, 1, 10002 },
        { 2501, TDeskFailMode::ErrorReply, 6, 10001 }, // fails without a text of its own
        { 2501, TDeskFailMode::ErrorReply, 6, 10001, 2041 }, // no leftover text of the earlier step's retry
    };
    // The cases run one after another on the same signed-in module, each load starting afresh.
    for (const TCase& C : Cases) {
        if (C.EarlierSilentOnce)
            Desk->Trading->FailNext(C.EarlierSilentOnce, 1, TDeskFailMode::Silent);
        // Three failures in a row use up the retries of that step.
        Desk->Trading->FailNext(C.Cmd, 3, C.Mode);
        const int CompaniesBefore = Desk->Trading->Requests(2001);
        EXPECT_FALSE(Load()) << C.Cmd;
        EXPECT_EQ(ErrMsg, BuiltInText(C.Code)) << C.Cmd;
        EXPECT_EQ(Calls.size(), static_cast<size_t>(C.Steps + 1)) << C.Cmd;
        EXPECT_NE(Calls.back(), "finished") << C.Cmd;
        if (C.Cmd == 301) {
            EXPECT_EQ(Desk->Trading->Requests(2001) - CompaniesBefore, 1) << "nothing after the failed step";
        }
    }
    // No load in this test got past step 6, so all 3 desk products remain.
    EXPECT_EQ(DM->Products->GetCount(), 3) << "the filter did not run after the failed step 6";
}

TEST_F(AccountLoadTest, TheQuoteFeedRunsOnTheSignedInHostAndFeedsTheObservers)
{
    ASSERT_TRUE(Load()) << ErrMsg;
    DM->AttachTickObservers();
    DM->SetTickActive(true);
    // The feed opens on the signed-in desk's quote port; a single quote link there shows it
    // started.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->Desk->LinkCount(TDeskPort::Quote) == 1; }, 2000));
    const TTickRec Tick = ModelTest::Tick("EURUSD", 1.09001, 1.09003);
    Desk->Desk->SendQuotes(&Tick, 1);
    // After the filtered load, product 0 is EURUSD, so its bid taking the sent value shows the
    // tick reached the observers.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return std::abs(DM->Products->GetItem(0)->Bid - 1.09001) < 1e-9; }, 2000));
    DM->SetTickActive(false);

    int Changes = 0;
    DM->ClientTrading->OnCustomerChanged = [&](TClientTrading*) { ++Changes; };
    // A refresh request must lead to exactly one customer-changed call once the answer arrives.
    EXPECT_TRUE(DM->RequestAccountRefresh());
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Changes == 1; }, 2000));
}

TEST_F(AppDMTest, ConnectFastestReconnectsToTheFasterLineOfGroupOne)
{
    TTestDesk A(LineA);
    TTestDesk B(LineB, A.Port());
    // Line A is slowed, so the faster line B is chosen; ConnectFastest does not set LastAutoLine.
    A.Desk->Config().Faults.ReplyDelayMs = 200;
    SetGroup1(LineA, LineB, A.Port());
    CreateDM();
    ASSERT_TRUE(DM->ConnectFastest(ErrMsg)) << ErrMsg;
    EXPECT_TRUE(DM->ClientTrading->GetConnected());
    EXPECT_EQ(DM->Config->ZUB_Host, LineB);
    EXPECT_EQ(DM->LastAutoLine, 0);

    DM.reset();
    // With no host answering, ConnectFastest fails with text 10002.
    SetGroup1(LineA, LineB, LinkTest::ClosedPort());
    CreateDM();
    EXPECT_FALSE(DM->ConnectFastest(ErrMsg));
    EXPECT_EQ(ErrMsg, BuiltInText(10002));
}

} // namespace

// Empty callbacks are allowed, and the parameters the steps fetch are still applied to the module
// and the customer.
TEST_F(AccountLoadTest, ALoadWithoutCallbacksStillTakesTheParametersAfterTheirSteps)
{
    ASSERT_TRUE(DM->LoadAccountData(ErrMsg, {}, {}, {})) << ErrMsg;
    EXPECT_EQ(DM->PendBillUseMrg, 1);
    EXPECT_TRUE(DM->BatchCloseAll);
    EXPECT_TRUE(DM->Customer->IncludePendingMargin);
}
