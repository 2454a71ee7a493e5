// The terminal program's switch gate, run as a process from a program folder of its own.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ZubproTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Exe = QDir(Dir.path()).filePath("zubpro");
        // The program is copied into the temporary folder so that the files it reads and writes
        // sit beside it, where Read looks for them.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARNVALE_BIN_DIR "/zubpro"), Exe));
        // Distinct contents let each test see whether a run replaced the old updater with the new
        // one.
        Write("zubtum", "old updater");
        Write("zubtum.new", "new updater");
    }
    void Write(const QString& Name, const QByteArray& Bytes) const
    {
        QFile F(QDir(Dir.path()).filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
    }
    QByteArray Read(const QString& Name) const
    {
        QFile F(QDir(Dir.path()).filePath(Name));
        // A missing or unreadable file reads as empty, so it compares unequal to any expected
        // text.
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    int Run(const QStringList& Args) const
    {
        QProcess P;
        P.setWorkingDirectory(Dir.path());
        P.start(Exe, Args);
        // Waits up to 30000 ms; a timeout only records a failure naming the arguments.
        EXPECT_TRUE(P.waitForFinished(30000)) << Args.join(' ').toStdString();
        // A crash or kill gives -1, which no expected exit code matches.
        return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    }

    QTemporaryDir Dir;
    QString Exe;
};

TEST_F(ZubproTest, WithoutASwitchItEndsAtOnceAndCreatesNoDataModule)
{
    for (const QStringList& Args :
         { QStringList {}, QStringList { "DEBUG" }, QStringList { "-DEBUGX" }, QStringList { "--zubum" } }) {
        EXPECT_EQ(Run(Args), 0) << Args.join(' ').toStdString();
        EXPECT_EQ(Read("zubtum"), "old updater") << "the updater replacement belongs to the data module";
        EXPECT_FALSE(QFile::exists(QDir(Dir.path()).filePath("zubpro.log")));
    }
}

TEST_F(ZubproTest, EitherSwitchCreatesTheDataModule)
{
    // Without Distribution.dst the data module cannot be created: the run gets that far and fails.
    for (const QStringList& Args : { QStringList { "-DEBUG" }, QStringList { "/zubum" }, QStringList { "\\ZuBuM" } }) {
        // The prefix may be a dash, slash or backslash, and the second switch matches in any
        // letter case.
        EXPECT_EQ(Run(Args), 1) << Args.join(' ').toStdString();
        EXPECT_TRUE(Read("zubpro.log").contains("Application Error")) << Args.join(' ').toStdString();
    }
}

} // namespace
