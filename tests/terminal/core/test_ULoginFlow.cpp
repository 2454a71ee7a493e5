// One sign-in as the login window runs it, against the simulated desk: the values remembered, where a
// failure stops and what it reports, and a run that is cancelled or whose owner goes away while it waits.

#include "SessionTestSupport.h"
#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UAppDM.h"
#include "UClientConfig.h"
#include "UCustomers.h"
#include "ULoginFlow.h"
#include "UPropertyRecord.h"
#include "USYSResources.h"
#include "USoftDistribution.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

using namespace SessionTest;

namespace {

std::string BuiltInText(int Code)
{
    TSYSResources Texts;
    return Texts.GetResById("", Code, "no such text");
}

// The Qt application must exist before the fixture's desk does.
struct TWithApp
{
    TWithApp() { LinkTest::EnsureApp(); }
};

class LoginFlowTest : public ::testing::Test, private TWithApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(Desk.Started);
        SetAppDir(Folder.path().toStdString());
        DebugRun = false;
        TSoftDistribution Dist;
        Dist.TradeHostName = "Main";
        Dist.TradeHost = "127.0.0.1";
        Dist.TradeHostB = "127.0.0.1";
        Dist.TradePort = Desk.Port();
        TMemoryStream Stream;
        PropRecord::WriteRecord(Dist, Stream);
        std::ofstream(FilePath("Distribution.dst"), std::ios::binary) << Stream.Bytes() + std::string(8, '\0');
        DM = std::make_unique<TAppDM>();
        DM->RequestTimeout = 2000;
        DM->ProbeTimeout = 300;
        DM->DataModuleCreate();
        Flow = std::make_unique<TLoginFlow>(*DM);
        Flow->OnLoadStarted = [this](int Count) { Calls.push_back("started " + std::to_string(Count)); };
        Flow->OnLoadProgress = [this](int Step) { Calls.push_back(std::to_string(Step)); };
        Flow->OnLoadFinished = [this] { Calls.push_back("finished"); };
        Flow->OnFailed = [this](TLoginStage Stage, const std::string& Text) { Failures.push_back({ Stage, Text }); };
        Input.CustId = PracticeId;
        Input.Password = PracticePassword;
        Input.Language = "English";
        Input.ProxyPort = "0";
    }
    void TearDown() override
    {
        Flow.reset();
        DM.reset();
        SetAppDir("");
    }

    std::string FilePath(const std::string& Name) const { return JoinPath({ Folder.path().toStdString(), Name }); }
    bool UserConfigWritten() const { return QFile::exists(QString::fromStdString(FilePath("user.cfg"))); }

    // Runs one sign-in; After (if any) runs ms after the start, inside the run's waits.
    bool Run(int AfterMs = 0, const std::function<void()>& After = {})
    {
        Calls.clear();
        Failures.clear();
        if (After)
            QTimer::singleShot(AfterMs, After);
        return Flow->Run(Input);
    }

    struct TFailure
    {
        TLoginStage Stage;
        std::string Text;
    };

    QTemporaryDir Folder;
    TTestDesk Desk;
    std::unique_ptr<TAppDM> DM;
    std::unique_ptr<TLoginFlow> Flow;
    TLoginInput Input;
    std::vector<std::string> Calls;
    std::vector<TFailure> Failures;
};

const std::vector<std::string> FullLoad = { "started 9", "1", "2", "3", "4", "5", "6", "7", "8", "9", "finished" };

TEST_F(LoginFlowTest, ASignInLoadsTheAccountAndRemembersItsValues)
{
    const struct
    {
        bool Remember;
        int Line;
        std::string LastUser;
    } Cases[] = { { true, 2, PracticeId }, { false, 1, "" } };
    for (const auto& C : Cases) {
        Input.Remember = C.Remember;
        Input.Line = C.Line;
        Input.ProxyHost = "proxy.example";
        Input.ProxyPort = "3128";
        ASSERT_TRUE(Run()) << (Failures.empty() ? "" : Failures[0].Text);
        EXPECT_TRUE(Failures.empty());
        EXPECT_EQ(Calls, FullLoad);
        EXPECT_EQ(DM->Customer->bOnline, 1);
        EXPECT_EQ(DM->Config->ProxyHost, "proxy.example");
        EXPECT_EQ(DM->Config->ProxyPort, 3128);
        TClientConfig Saved(Folder.path().toStdString());
        Saved.LoadUserConfig();
        EXPECT_EQ(Saved.LastUser, C.LastUser) << C.Remember;
        EXPECT_EQ(Saved.LastServer, 1);
        EXPECT_EQ(Saved.LastNet, C.Line) << "the chosen line reaches the sign-in and comes back as the line used";
        EXPECT_EQ(Saved.SYSResourceFile, "English");
        EXPECT_EQ(Saved.UserList, TStringList { PracticeId }) << "a forgotten id stays in the list it was in";
    }
}

TEST_F(LoginFlowTest, EachFailureStopsWhereItHappensAndSaysWhy)
{
    const struct
    {
        const char* Name;
        std::function<void()> Arrange;
        TLoginStage Stage;
        std::string Text; // empty: the text names the input
        int SignIns; // sign-in requests that reached the desk
        bool Saved; // user.cfg written
        int Loads; // account-load requests (2041) that reached the desk
    } Cases[] = {
        { "proxy port", [&] { Input.ProxyPort = "80x"; }, TLoginStage::ProxyPort, "", 0, false, 0 },
        { "wrong password", [&] { Input.Password = "wrong"; }, TLoginStage::SignIn, BuiltInText(20005), 1, false, 0 },
        { "account load", [&] { Desk.Trading->FailNext(2041, 3); }, TLoginStage::AccountLoad, BuiltInText(10001), 1,
          true, 3 },
        { "unwritable settings",
          [&] {
              QFile::remove(QString::fromStdString(FilePath("user.cfg")));
              ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("user.cfg")));
          },
          TLoginStage::SaveSettings, "", 1, false, 0 },
    };
    const int32_t PortBefore = DM->Config->ProxyPort;
    for (const auto& C : Cases) {
        Input = {};
        Input.CustId = PracticeId;
        Input.Password = PracticePassword;
        Input.ProxyPort = "0";
        C.Arrange();
        const bool WasSaved = QFileInfo(QString::fromStdString(FilePath("user.cfg"))).isFile();
        const int SignIns = Desk.Trading->Requests(306), Loads = Desk.Trading->Requests(2041);
        EXPECT_FALSE(Run()) << C.Name;
        ASSERT_EQ(Failures.size(), 1u) << C.Name;
        EXPECT_EQ(Failures[0].Stage, C.Stage) << C.Name;
        if (C.Text.empty()) {
            EXPECT_FALSE(Failures[0].Text.empty()) << C.Name;
        } else {
            EXPECT_EQ(Failures[0].Text, C.Text) << C.Name;
        }
        EXPECT_EQ(Desk.Trading->Requests(306) - SignIns, C.SignIns) << C.Name;
        EXPECT_EQ(Desk.Trading->Requests(2041) - Loads, C.Loads) << C.Name;
        if (C.Stage == TLoginStage::ProxyPort) {
            EXPECT_EQ(DM->Config->ProxyPort, PortBefore) << "a port that is not a number is not taken over";
        }
        if (!WasSaved) {
            EXPECT_EQ(QFileInfo(QString::fromStdString(FilePath("user.cfg"))).isFile(), C.Saved) << C.Name;
        }
    }
}

// A cancelled run ends at once (well before one request time-out), reports nothing, sends and saves nothing
// further; the next run starts afresh.
TEST_F(LoginFlowTest, ACancelEndsTheRunWhileItWaits)
{
    const struct
    {
        const char* Name;
        std::function<void()> Arrange;
        int SignIns;
        int Loads; // account-load requests (2041) sent
        bool Saved; // user.cfg written (before the load)
        uint16_t WaitsOn; // the request the desk leaves unanswered, cancelled once it has reached the desk
    } Cases[] = {
        { "silent sign-in", [&] { Desk.Trading->SilentLogin = true; }, 1, 0, false, 306 },
        { "silent account load", [&] { Desk.Trading->FailNext(2041, 1, TDeskFailMode::Silent); }, 1, 1, true, 2041 },
    };
    for (const auto& C : Cases) {
        C.Arrange();
        const int SignIns = Desk.Trading->Requests(306), Loads = Desk.Trading->Requests(2041);
        const int Companies = Desk.Trading->Requests(2001);
        const int Waiting = Desk.Trading->Requests(C.WaitsOn);
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, [&] {
            if (Desk.Trading->Requests(C.WaitsOn) > Waiting) {
                Poll.stop();
                Flow->Cancel();
            }
        });
        Poll.start(10);
        QElapsedTimer Clock;
        Clock.start();
        EXPECT_FALSE(Run()) << C.Name;
        EXPECT_LT(Clock.elapsed(), DM->RequestTimeout) << C.Name;
        EXPECT_TRUE(Failures.empty()) << C.Name;
        EXPECT_FALSE(Flow->Running()) << C.Name;
        EXPECT_EQ(Desk.Trading->Requests(306) - SignIns, C.SignIns) << C.Name;
        EXPECT_EQ(Desk.Trading->Requests(2041) - Loads, C.Loads) << C.Name;
        EXPECT_EQ(Desk.Trading->Requests(2001), Companies) << C.Name << ": no later step";
        EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "finished"), 0) << C.Name;
        EXPECT_EQ(UserConfigWritten(), C.Saved) << C.Name;
        Desk.Trading->SilentLogin = false;
    }
    ASSERT_TRUE(Run()) << "a new run after a cancel signs in and loads";
    EXPECT_EQ(Calls, FullLoad);
}

TEST_F(LoginFlowTest, AFlowDestroyedWhileItWaitsEndsTheRun)
{
    Desk.Trading->SilentLogin = true;
    TLoginFlow* Running = Flow.get();
    QTimer::singleShot(200, [&] { Flow.reset(); });
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(Running->Run(Input));
    EXPECT_LT(Clock.elapsed(), DM->RequestTimeout);
    EXPECT_TRUE(Failures.empty());
    EXPECT_TRUE(DM->SignInCancelled());
}

} // namespace
