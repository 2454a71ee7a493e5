// The new updater replaces the old one by a copy beside it and a rename, so the folder always holds one.

#include "UUpdaterInstall.h"

#include "LinkTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Each test gets its own temporary folder. SetUp stops the test if that folder could not be made.
class UpdaterInstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkTest::EnsureApp();
        ASSERT_TRUE(Dir.isValid());
    }
    std::string Path(const char* Name) const { return QDir(Dir.path()).filePath(Name).toStdString(); }
    void Write(const char* Name, const std::string& Bytes) const
    {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before Install runs.
        std::ofstream(Path(Name), std::ios::binary) << Bytes;
    }
    // A missing file reads as an empty string.
    std::string Read(const char* Name) const
    {
        std::ifstream In(Path(Name), std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    bool Exists(const char* Name) const { return QFile::exists(QString::fromStdString(Path(Name))); }
    void Install() const
    {
        UUpdaterInstall::InstallNewUpdater(Dir.path().toStdString(), "zubtum", "zubtum.new", 50, 5);
    }

    QTemporaryDir Dir;
};

// The new file stays beside the copy, no ".part" file is left, and the installed file is
// executable by its owner.
TEST_F(UpdaterInstallTest, TheNewFileReplacesTheOldOneAndStays)
{
    Write("zubtum", "old updater");
    Write("zubtum.new", "new updater");
    Install();
    EXPECT_EQ(Read("zubtum"), "new updater");
    EXPECT_EQ(Read("zubtum.new"), "new updater");
    EXPECT_FALSE(Exists("zubtum.part"));
    EXPECT_TRUE(QFile::permissions(QString::fromStdString(Path("zubtum"))) & QFile::ExeOwner);
}

TEST_F(UpdaterInstallTest, WithoutAnOldOneTheNewOneIsCopied)
{
    Write("zubtum.new", "new updater");
    Install();
    EXPECT_EQ(Read("zubtum"), "new updater");
}

TEST_F(UpdaterInstallTest, WithoutANewOneNothingChanges)
{
    Write("zubtum", "old updater");
    Install();
    EXPECT_EQ(Read("zubtum"), "old updater");
    // Nothing is created: the old file is the only file in the folder.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(UpdaterInstallTest, AFailedCopyLeavesTheOldUpdaterInPlace)
{
    Write("zubtum", "old updater");
    // A folder under the new file's name makes the copy fail. The old file must survive, and no
    // ".part" file may remain.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("zubtum.new")); // exists, but cannot be copied
    Install();
    EXPECT_EQ(Read("zubtum"), "old updater");
    EXPECT_FALSE(Exists("zubtum.part"));
}

} // namespace
