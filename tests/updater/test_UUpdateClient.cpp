// The update run without its window, against a real FTP server: what it reports, which entries stop it and
// what the replaced files look like afterwards.

#include "TTestFtpServer.h"
#include "TTestRecords.h"
#include "TestApp.h"
#include "USoftDistribution.h"
#include "USysDebugLog.h"
#include "UUpdateClient.h"
#include "UUpdateItems.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace TestRecords;

// Owner read and write plus group read, that is mode 0640.
constexpr QFile::Permissions Mode640
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
// Mode 0755: owner read, write and execute, and read and execute for group and others.
constexpr QFile::Permissions Mode755 = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
    | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Stand-in product program: writes its version into "started" in its working folder.
QByteArray StandIn(const QByteArray& Version)
{
    // The script writes a temporary name and then renames it, so StartedVersion never reads a
    // half-written file.
    return "#!/bin/sh\necho " + Version + " > started.tmp\nmv started.tmp started\n";
}

class UpdateRunTest : public ::testing::Test
{
protected:
    // Each test gets its own server and program folder. The folder holds an installation record
    // that points the updater at this server's port, with client.lst as the update list, and an
    // executable zubpro script that reports "installed".
    void SetUp() override
    {
        // Makes the one application object before the client does any Qt work.
        TestSupport::TestApp();
        ASSERT_TRUE(FServerRoot.isValid() && FProgramDir.isValid());
        FServer = std::make_unique<TTestFtpServer>(FServerRoot.path(), "tester", "s3cret");
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        WriteFile(Program("Distribution.dst"),
                  Distribution({ { "ClientUpdateFile", "client.lst" }, { "UpdateHost", "127.0.0.1" } },
                               { { "UpdatePort", FServer->Port() } }));
        WriteFile(Program("zubpro"), StandIn("installed"));
        // The execute bits let the updater start the script.
        QFile::setPermissions(Program("zubpro"), Mode755);
        FSettings.FtpUserName = "tester";
        FSettings.FtpPassword = "s3cret";
    }

    QString Program(const QString& Name) const { return FProgramDir.filePath(Name); }

    // An entry whose checksum is that of Bytes, served from "files".
    TEntry Served(const std::string& DesPath, const std::string& FileName, const QByteArray& Bytes)
    {
        // The bytes are served under files/, matching the entry's SourcePath. The checksum and
        // size come from the same bytes, so the entry is valid until a test changes a field.
        WriteFile(FServerRoot.filePath(QString::fromStdString("files/" + FileName)), Bytes);
        return { Md5Hex(Bytes), DesPath, FileName, static_cast<int32_t>(Bytes.size()), 0, "files", "1.0" };
    }

    QByteArray ServeList(const QList<TEntry>& Entries)
    {
        QByteArray Bytes;
        for (const TEntry& E : Entries)
            Bytes += Entry(E);
        // The list is served as client.lst, the name the installation record gives; its bytes are
        // returned so a test can compare sizes.
        WriteFile(FServerRoot.filePath("client.lst"), Bytes);
        return Bytes;
    }

    // The whole run; the result is what it wrote to the log.
    QByteArray Run(TUpdateClient& Client)
    {
        // The log's size before the run is the offset, so only what this run appended is returned.
        const QString Log = QString::fromStdString(USysDebugLog::GetLogFileName());
        const qsizetype Before = ReadFile(Log).size();
        Client.CheckForUpdates();
        return ReadFile(Log).mid(Before);
    }

    QByteArray Run()
    {
        TUpdateClient Client(FSettings, FProgramDir.path().toStdString());
        return Run(Client);
    }

    // What the started product program wrote ("" when it did not start within a few seconds).
    QByteArray StartedVersion()
    {
        const QDeadlineTimer Deadline(10000);
        // Polls every 10 ms for up to 10 seconds.
        while (!QFile::exists(Program("started")) && !Deadline.hasExpired())
            QThread::msleep(10);
        const QByteArray Version = ReadFile(Program("started")).trimmed();
        // The file is removed so that the next call waits for a fresh start.
        QFile::remove(Program("started"));
        return Version;
    }

    QTemporaryDir FServerRoot;
    QTemporaryDir FProgramDir;
    std::unique_ptr<TTestFtpServer> FServer;
    TUpdaterSettings FSettings;
};

TEST_F(UpdateRunTest, ReportsEveryStepAndStartsTheProduct)
{
    // One entry goes into the program folder and one into its data subfolder, which is made first
    // because a missing folder is not created.
    const QByteArray Big(150000, 'b'), Small(1234, 's');
    const QByteArray List = ServeList({ Served("", "big.dat", Big), Served("data", "small.dat", Small) });
    QDir(FProgramDir.path()).mkdir("data");

    TUpdateClient Client(FSettings, FProgramDir.path().toStdString());
    QStringList Statuses;
    QList<int32_t> Maxima;
    QList<int64_t> LastBytes;
    int Ends = 0, Finished = 0;
    Client.OnStatus = [&](const QString& Text) { Statuses.append(Text); };
    Client.OnWorkBegin = [&](int32_t Maximum) {
        Maxima.append(Maximum);
        LastBytes.append(0);
    };
    Client.OnWork = [&](int64_t Bytes) { LastBytes.back() = Bytes; };
    Client.OnWorkEnd = [&] { ++Ends; };
    // Both statuses must already have been sent when OnFinished runs.
    Client.OnFinished = [&] {
        ++Finished;
        // The product is started before the updater is told to end.
        EXPECT_EQ(Statuses.size(), 2);
    };
    Run(Client);

    EXPECT_EQ(Statuses, (QStringList { "Checking for application update...", "Check finished." }));
    // There are three transfers: the list, then each file. Each OnWorkBegin gives that transfer's
    // byte count, and the last OnWork for it must reach that count.
    EXPECT_EQ(Maxima, (QList<int32_t> { static_cast<int32_t>(List.size()), 150000, 1234 }));
    EXPECT_EQ(LastBytes, (QList<int64_t> { List.size(), 150000, 1234 }));
    EXPECT_EQ(Ends, 3);
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(Client.UpdateItems().GetCount(), 2);
    // After the run FileSize reports 1234, the size of the last entry.
    EXPECT_EQ(Client.FileSize(), 1234);
    EXPECT_EQ(ReadFile(Program("big.dat")), Big);
    EXPECT_EQ(ReadFile(Program("data/small.dat")), Small);
    EXPECT_EQ(StartedVersion(), "installed");
}

TEST_F(UpdateRunTest, FailedEntriesStopTheRunOthersDoNot)
{
    // The path lies in the program folder's parent and is removed first, so finding it afterwards
    // shows it was written by this run.
    const QString Outside = QFileInfo(FProgramDir.path()).dir().filePath("zubtum-escaped.txt");
    QFile::remove(Outside);
    WriteFile(Program("bad.dat"), "installed");
    TEntry WrongSum = Served("", "bad.dat", "tampered");
    // The served bytes no longer match the checksum the list gives.
    WrongSum.CheckSum = Md5Hex("what the list promised");
    TEntry NoName = Served("", "unnamed.txt", "no name");
    NoName.FileName.clear();
    TEntry FromRoot = Served("", "root.txt", "from the server's root");
    // The server folder is given as an absolute path.
    FromRoot.SourcePath = "/files";
    TEntry Dotted = Served("", "dotted.txt", "through the server's ..");
    Dotted.SourcePath = "files/../files";
    TEntry Climbing = Served("", "climb.txt", "climbing");
    // The file name tries to step out of the program folder.
    Climbing.FileName = "../zubtum-escaped.txt";
    // Decoded, "..\x81" would be "..": the program folder's parent.
    TEntry CutShort = Served("", "zubtum-escaped.txt", "climbing by a cut-off character");
    CutShort.DesPath = "..\x81";
    const TEntry NoFolder = Served("no/such/folder", "nofolder.txt", "needs a folder");
    WriteFile(Program("short.cut"), "installed");
    // The server announces short.cut as 1000 bytes longer than the bytes it sends.
    const TEntry Cut = Served("", "short.cut", "fewer bytes than announced");

    struct TCase
    {
        const char* Name;
        TEntry Entry;
        bool RunGoesOn;
        QString Target; // a file below the program folder, or an absolute one
        QByteArray Expected; // the target's bytes afterwards; empty: it does not exist
        const char* Logged;
    };
    // Each case serves its entry followed by later.txt. RunGoesOn says whether later.txt still
    // gets installed, that is, whether the failed entry ends the run.
    const TCase Cases[] = {
        { "digest differs after download", WrongSum, true, "bad.dat", "installed", "not installed" },
        { "no file name", NoName, true, "unnamed.txt", {}, "without a file name" },
        { "server folder from the root", FromRoot, true, "root.txt", "from the server's root", "" },
        { "server's own ..", Dotted, true, "dotted.txt", "through the server's ..", "" },
        { "climbing out", Climbing, false, Outside, {}, "refused" },
        { "folder cut short", CutShort, false, Outside, {}, "refused" },
        { "missing folder", NoFolder, false, "no/such/folder/nofolder.txt", {}, "nofolder.txt" },
        { "download cut short", Cut, false, "short.cut", "installed", "short.cut failed" },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ServeList({ Case.Entry, Served("", "later.txt", "later") });
        const QByteArray Log = Run();
        EXPECT_EQ(QFile::exists(Program("later.txt")), Case.RunGoesOn);
        const QString Target = QDir(FProgramDir.path()).filePath(Case.Target);
        // The target must exist exactly when bytes are expected; a kept old file still reads
        // "installed".
        EXPECT_EQ(QFile::exists(Target), !Case.Expected.isEmpty());
        EXPECT_EQ(ReadFile(Target), Case.Expected);
        EXPECT_TRUE(Log.contains(Case.Logged)) << Log.toStdString();
        // Whether the run goes on or stops, the product is started afterwards.
        EXPECT_EQ(StartedVersion(), "installed");
        QFile::remove(Program("later.txt"));
    }
    // No temporary file is left beside the files that were kept.
    EXPECT_EQ(QDir(FProgramDir.path()).entryList({ "bad.dat*", "short.cut*" }, QDir::Files),
              (QStringList { "bad.dat", "short.cut" }));
}

TEST_F(UpdateRunTest, ReplacedFilesKeepTheirMode)
{
    WriteFile(Program("data.bin"), "old data");
    // The old file has mode 0640, and the replacement must keep that mode rather than take a
    // default one.
    QFile::setPermissions(Program("data.bin"), Mode640);
    ServeList({ Served("", "data.bin", "new data"), Served("", "zubpro", StandIn("updated")),
                Served("", "fresh.txt", "a new file") });
    Run();
    EXPECT_EQ(ReadFile(Program("data.bin")), "new data");
    EXPECT_EQ(QFile::permissions(Program("data.bin")), Mode640);
    // zubpro keeps 0755 after it is replaced, so the updated script can still be started.
    EXPECT_EQ(QFile::permissions(Program("zubpro")), Mode755);
    // The replaced terminal is the one started.
    EXPECT_EQ(StartedVersion(), "updated");
    // A file that did not exist before gets no owner execute bit.
    EXPECT_FALSE(QFile::permissions(Program("fresh.txt")) & QFile::ExeOwner);
}

} // namespace
