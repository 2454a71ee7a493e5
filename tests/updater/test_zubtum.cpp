// Runs the real zubtum in a temporary program folder against a real FTP server.

#include "TTestFtpServer.h"
#include "TTestRecords.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace TestRecords;

// Distinctive credentials, so the ini and log files can be searched for the password.
const char* const User = "tester";
const char* const Password = "Pw-7f3k9";

// Stand-in product program: records its version, name, working folder and arguments.
QByteArray StandIn(const QByteArray& Version)
{
    // The script writes started.tmp first and then renames it, so the test polling for started.txt
    // never reads a half-written file.
    return "#!/bin/sh\n{ echo " + Version
        + "; basename \"$0\"; pwd; for a in \"$@\"; do echo \"$a\"; done; } > started.tmp\n"
          "mv started.tmp started.txt\n";
}

// Filled from one line each of started.txt: the echoed version, the program's own name, its
// working folder, then its arguments.
struct TStarted
{
    QString Version, Program, WorkDir;
    QStringList Args;
};

class ZubtumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServerRoot.isValid() && FProgramDir.isValid());
        FServer = std::make_unique<TTestFtpServer>(FServerRoot.path(), User, Password);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        const QString Exe = Program("zubtum");
        // The built zubtum is copied into the program folder so it runs from there, beside its ini
        // file, Distribution.dst and the product programs.
        ASSERT_TRUE(QFile::copy(QString(TARNVALE_BIN_DIR) + "/zubtum", Exe)) << "build zubtum first";
        // A StartInterval and CreatePause of 0 let each run start at once.
        WriteSettings(User, Password);
        WriteDistribution(FServer->Port());
        AddProgram("zubpro");
    }

    QString Program(const QString& Name) const { return FProgramDir.filePath(Name); }
    QString ServedPath(const QString& Name) const { return FServerRoot.filePath(Name); }

    void WriteSettings(const std::string& UserName, const std::string& Pass)
    {
        WriteFile(Program("zubtum.ini"),
                  QByteArray::fromStdString("[Update]\r\nFtpUserName=" + UserName + "\r\nFtpPassword=" + Pass
                                            + "\r\nStartInterval=0\r\nCreatePause=0\r\n"));
    }

    void WriteDistribution(int Port)
    {
        // The client list is named with a backslash, and the run must still fetch lists/client.lst
        // from the server.
        WriteFile(Program("Distribution.dst"),
                  Distribution({ { "AdminUpdateFile", "lists/admin.lst" },
                                 { "ClientUpdateFile", "lists\\client.lst" },
                                 { "ManageUpdateFile", "lists/manage.lst" },
                                 { "SoftName", "Tarnvale" },
                                 { "UpdateHost", "127.0.0.1" } },
                               { { "UpdatePort", Port } }));
    }

    void AddProgram(const QString& Name)
    {
        WriteFile(Program(Name), StandIn("installed"));
        QFile::setPermissions(Program(Name), QFile::permissions(Program(Name)) | QFile::ExeOwner);
    }

    // Tail is appended raw after the entries, for lists that end in a broken record.
    void ServeList(const QString& Name, const QList<TEntry>& Entries, const QByteArray& Tail = {})
    {
        QByteArray Bytes;
        for (const TEntry& E : Entries)
            Bytes += Entry(E);
        WriteFile(ServedPath("lists/" + Name), Bytes + Tail);
    }

    // An entry whose checksum is that of Bytes, served from "files".
    TEntry Served(const std::string& DesPath, const std::string& FileName, const QByteArray& Bytes)
    {
        WriteFile(ServedPath(QString::fromStdString("files/" + FileName)), Bytes);
        // The fields follow the entry order CheckSum, DesPath, FileName, FileSize, NeedRestart,
        // SourcePath, Version.
        return { Md5Hex(Bytes), DesPath, FileName, static_cast<int32_t>(Bytes.size()), 0, "files", "1.0" };
    }

    void Start(QProcess& Zubtum)
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the window open without a display. An own XDG_DATA_HOME
        // keeps the password key apart from the user's. Leak reports are off unless the caller set
        // ASAN options.
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Env.insert("XDG_DATA_HOME", FDataHome.path()); // the key of the protected password
        if (!Env.contains("ASAN_OPTIONS"))
            Env.insert("ASAN_OPTIONS", "detect_leaks=0");
        Zubtum.setProcessEnvironment(Env);
        // Starting zubtum from the system temporary folder shows that the product program's
        // working folder, checked in ExpectStarted, comes from zubtum and not from the caller.
        Zubtum.setWorkingDirectory(QDir::tempPath());
        Zubtum.start(Program("zubtum"), {});
    }

    // Runs zubtum to its end and waits for the program it started.
    TStarted Run()
    {
        QProcess Zubtum;
        Start(Zubtum);
        // This allows up to 30 seconds for the updater, then up to 10 for the program it started;
        // a wrong exit code prints zubtum's error output.
        EXPECT_TRUE(Zubtum.waitForFinished(30000));
        EXPECT_EQ(Zubtum.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Zubtum.exitCode(), 0) << Zubtum.readAllStandardError().toStdString();
        const QDeadlineTimer Deadline(10000);
        while (!QFile::exists(Program("started.txt")) && !Deadline.hasExpired())
            QThread::msleep(10);
        QStringList Lines = QString::fromUtf8(ReadFile(Program("started.txt"))).split('\n', Qt::SkipEmptyParts);
        // Removing the file makes the next Run wait for a fresh one.
        QFile::remove(Program("started.txt"));
        TStarted Started;
        // With fewer than three lines the fields stay empty, so ExpectStarted fails instead of
        // reading past the list.
        if (Lines.size() >= 3) {
            Started.Version = Lines.takeFirst();
            Started.Program = Lines.takeFirst();
            Started.WorkDir = Lines.takeFirst();
            Started.Args = Lines;
        }
        return Started;
    }

    void ExpectStarted(const TStarted& Started, const QString& Name)
    {
        EXPECT_EQ(Started.Program, Name);
        EXPECT_EQ(QDir(Started.WorkDir).canonicalPath(), QDir(FProgramDir.path()).canonicalPath());
        // The product program gets "-ZUBUM" and nothing else.
        EXPECT_EQ(Started.Args, QStringList { "-ZUBUM" });
    }

    QTemporaryDir FServerRoot;
    QTemporaryDir FProgramDir;
    QTemporaryDir FDataHome;
    std::unique_ptr<TTestFtpServer> FServer;
};

TEST_F(ZubtumTest, FetchesWhatDiffersAndKeepsWhatMatches)
{
    const QByteArray Kept = "installed and current";
    WriteFile(Program("data/kept.dat"), Kept);
    WriteFile(Program("data/old.dat"), "old bytes");
    // The served copy differs, but the entry's checksum is that of the local file, in capitals.
    // The file therefore counts as current and is not fetched, which shows that checksums are
    // compared without regard to case.
    TEntry KeptEntry = Served("data", "kept.dat", "the server's copy differs");
    KeptEntry.CheckSum = QByteArray::fromStdString(Md5Hex(Kept)).toUpper().toStdString();
    const QByteArray New = QByteArray(200000, 'n') + "end";
    const QByteArray Top = "lands in the program folder";
    const QByteArray NewUpdater = "#!/bin/sh\necho new updater\n";
    const QByteArray NewTerminal = StandIn("updated");
    // old.dat's upper-cased checksum is that of the new 200003-byte content, so the local file is
    // replaced.
    TEntry NewEntry = Served("data", "old.dat", New);
    NewEntry.CheckSum = QByteArray::fromStdString(NewEntry.CheckSum).toUpper().toStdString();
    ServeList("client.lst", { KeptEntry, NewEntry, Served("", "top.txt", Top), Served("", "zubtum.new", NewUpdater) });

    ExpectStarted(Run(), "zubpro");
    EXPECT_EQ(ReadFile(Program("data/kept.dat")), Kept);
    EXPECT_EQ(ReadFile(Program("data/old.dat")), New);
    EXPECT_EQ(ReadFile(Program("top.txt")), Top);
    EXPECT_EQ(ReadFile(Program("zubtum.new")), NewUpdater);
    // The fetched zubtum.new must be executable by its owner.
    EXPECT_TRUE(QFile::permissions(Program("zubtum.new")) & QFile::ExeOwner);
    // Nothing but the files themselves is left behind.
    EXPECT_EQ(QDir(Program("data")).entryList(QDir::Files), (QStringList { "kept.dat", "old.dat" }));

    // The clear password was stored protected on the first run and still logs in.
    EXPECT_FALSE(ReadFile(Program("zubtum.ini")).contains(Password));
    EXPECT_FALSE(ReadFile(Program("zubtum.log")).contains(Password));
    // The second run has to read the protected password back and log in with it, or second.txt
    // would not arrive.
    ServeList("client.lst", { Served("", "second.txt", "second run") });
    ExpectStarted(Run(), "zubpro");
    EXPECT_EQ(ReadFile(Program("second.txt")), "second run");
}

TEST_F(ZubtumTest, MissingRemoteFileIsSkipped)
{
    WriteFile(Program("gone.dat"), "local copy");
    // The zero checksum differs from the local file's, so the entry is tried, but the server has
    // no files/gone.dat. The local copy stays and the next entry is still fetched.
    const TEntry Missing { "00000000000000000000000000000000", "", "gone.dat", 5, 0, "files", "" };
    ServeList("client.lst", { Missing, Served("", "after.dat", "after the missing one") });
    ExpectStarted(Run(), "zubpro");
    EXPECT_EQ(ReadFile(Program("gone.dat")), "local copy");
    EXPECT_EQ(ReadFile(Program("after.dat")), "after the missing one");
}

TEST_F(ZubtumTest, ListOfSizeZeroOnlyStartsTheProgram)
{
    // never.dat is on the server but not in the empty list, so it must not be fetched.
    Served("", "never.dat", "not listed");
    ServeList("client.lst", {});
    ExpectStarted(Run(), "zubpro");
    EXPECT_FALSE(QFile::exists(Program("never.dat")));

    // The size the server reports decides: a list announced with 0 bytes is not downloaded at all.
    ServeList("client.lst", { Served("", "never.dat", "listed, but the list is announced empty") });
    WriteFile(ServedPath("lists/client.lst.size"), "0");
    ExpectStarted(Run(), "zubpro");
    EXPECT_FALSE(QFile::exists(Program("never.dat")));
}

TEST_F(ZubtumTest, RefusedLoginOrDeadServerStillStartsTheProgram)
{
    ServeList("client.lst", { Served("", "x.dat", "x") });
    // With a refused login nothing is fetched, the program still starts, and the rejected password
    // does not appear in the log.
    WriteSettings(User, "wrong");
    ExpectStarted(Run(), "zubpro");
    EXPECT_FALSE(QFile::exists(Program("x.dat")));
    EXPECT_FALSE(ReadFile(Program("zubtum.log")).contains("wrong"));

    WriteSettings(User, Password);
    const int Port = FServer->Port();
    // Destroying the server frees its port, and Distribution.dst is rewritten with that port, so
    // the run tries a port where no test server listens.
    FServer.reset();
    WriteDistribution(Port);
    ExpectStarted(Run(), "zubpro");
    EXPECT_FALSE(QFile::exists(Program("x.dat")));
}

// Each case installs only the given programs. zubadmin beside zubpro fetches admin.lst and starts
// zubadmin. zubmanager alone fetches manage.lst. zubmanager beside zubpro fetches client.lst yet
// starts zubmanager, so the list and the program are chosen by different rules.
TEST_F(ZubtumTest, ListAndProgramFollowTheirOwnOrders)
{
    struct TCase
    {
        QStringList Programs;
        QString ExpectedList;
        QString ExpectedProgram;
    };
    const TCase Cases[] = {
        { { "zubadmin", "zubpro" }, "admin", "zubadmin" },
        { { "zubpro", "zubmanager" }, "client", "zubmanager" },
        { { "zubmanager" }, "manage", "zubmanager" },
        { { "zubpro" }, "client", "zubpro" },
    };
    // Each list serves a file named after it, so the file present afterwards shows which list was
    // fetched.
    for (const QString List : { "admin", "client", "manage" })
        ServeList(List + ".lst", { Served("", (List + ".txt").toStdString(), List.toUtf8()) });
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Programs.join(",").toStdString());
        // Clears the programs and fetched files of earlier cases, including the zubpro that SetUp
        // installed.
        for (const QString Name : { "zubadmin", "zubmanager", "zubpro", "admin.txt", "client.txt", "manage.txt" })
            QFile::remove(Program(Name));
        for (const QString& Name : Case.Programs)
            AddProgram(Name);
        ExpectStarted(Run(), Case.ExpectedProgram);
        for (const QString List : { "admin", "client", "manage" })
            EXPECT_EQ(QFile::exists(Program(List + ".txt")), List == Case.ExpectedList) << List.toStdString();
    }
}

TEST_F(ZubtumTest, MissingInstallationRecordShowsTheErrorAndStartsNothing)
{
    ServeList("client.lst", { Served("", "x.dat", "x") });
    QFile::remove(Program("Distribution.dst"));
    QProcess Zubtum;
    Start(Zubtum);
    const QDeadlineTimer Deadline(10000);
    // Polls the log for up to ten seconds until the error text appears.
    while (!ReadFile(Program("zubtum.log")).contains("Application Error") && !Deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(ReadFile(Program("zubtum.log")).contains("Distribution.dst"));
    // The error box waits for the user; no run takes place meanwhile.
    EXPECT_FALSE(Zubtum.waitForFinished(300));
    // zubtum will not end on its own while the error box waits, so it is killed.
    Zubtum.kill();
    Zubtum.waitForFinished(5000);
    // Neither the product program ran nor any file was fetched.
    EXPECT_FALSE(QFile::exists(Program("started.txt")));
    EXPECT_FALSE(QFile::exists(Program("x.dat")));
}

TEST_F(ZubtumTest, MalformedRecordEndsTheList)
{
    // A text length beyond the list's end cannot be read: the entries before it are still processed.
    ServeList("client.lst", { Served("", "first.dat", "first") }, Int32(1000) + "abc");
    ExpectStarted(Run(), "zubpro");
    EXPECT_EQ(ReadFile(Program("first.dat")), "first");
}

} // namespace
