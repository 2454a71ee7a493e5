/*
 * Tests that ProtectText turns a secret into a PROT1:-prefixed string and that UnprotectText
 * restores it with a per-user key file. Before each test the fixture points XDG_DATA_HOME at a
 * temporary folder, and afterwards it restores or unsets the variable, so every test starts with a
 * fresh key. The tests cover the round trip, clear and empty values, altered or foreign values,
 * and a key file with permissions that are too open.
 */
#include "UProtectedText.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every test gets its own key folder.
class UProtectedTextTest : public ::testing::Test
{
protected:
    // Both the old value and whether it existed are saved, since an unset variable must be unset
    // again rather than set to empty.
    void SetUp() override
    {
        const char* Old = std::getenv("XDG_DATA_HOME");
        FHadOld = Old != nullptr;
        FOld = Old ? Old : "";
        setenv("XDG_DATA_HOME", FDir.path().toUtf8().constData(), 1);
    }
    void TearDown() override
    {
        if (FHadOld)
            setenv("XDG_DATA_HOME", FOld.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    QTemporaryDir FDir;
    bool FHadOld = false;
    std::string FOld;
};

} // namespace

TEST_F(UProtectedTextTest, RoundTripWithoutClearText)
{
    const std::string Secret = "pr0xy-p\xC3\xA4ss";
    const std::string Stored = ProtectText(Secret);
    EXPECT_TRUE(Stored.starts_with("PROT1:"));
    EXPECT_EQ(Stored.find("pr0xy"), std::string::npos);
    EXPECT_NE(ProtectText(Secret), Stored); // a fresh nonce each time
    std::string Plain;
    EXPECT_TRUE(UnprotectText(Stored, Plain));
    EXPECT_EQ(Plain, Secret);

    struct stat St
    {
    };
    // The key is created on first use under the data home as a 32-byte file that only its owner
    // can read and write.
    ASSERT_EQ(stat(ProtectKeyFileName().c_str(), &St), 0);
    EXPECT_EQ(ProtectKeyFileName(), FDir.path().toStdString() + "/tarnvale/user.key");
    EXPECT_EQ(St.st_mode & 0777, 0600u);
    EXPECT_EQ(St.st_size, 32);
}

TEST_F(UProtectedTextTest, ClearValuesAndEmptyValues)
{
    std::string Plain;
    EXPECT_TRUE(UnprotectText("old-clear", Plain));
    EXPECT_EQ(Plain, "old-clear");
    // An empty secret stays empty, and a value without the prefix is returned as it stands with
    // true.
    EXPECT_EQ(ProtectText(""), "");
    EXPECT_TRUE(UnprotectText("", Plain));
    EXPECT_EQ(Plain, "");
}

TEST_F(UProtectedTextTest, TamperedOrForeignValuesFail)
{
    std::string Stored = ProtectText("secret");
    std::string Plain = "x";
    std::string Flipped = Stored;
    // Index 10 lies past the 6-character prefix, so one encoded character changes; decoding must
    // fail and empty Plain rather than leave x.
    Flipped[10] = Flipped[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(UnprotectText(Flipped, Plain));
    EXPECT_EQ(Plain, "");
    EXPECT_FALSE(UnprotectText("PROT1:not base64!", Plain));
    EXPECT_FALSE(UnprotectText("PROT1:", Plain));
    EXPECT_FALSE(UnprotectText(Stored.substr(0, Stored.size() - 4), Plain));
    // Another key (another user, a lost key file) cannot read it.
    std::filesystem::remove(ProtectKeyFileName());
    // After the key file is removed, reading fails, and the new key made by the next ProtectText
    // cannot read the old value either.
    EXPECT_FALSE(UnprotectText(Stored, Plain));
    ProtectText("makes a new key");
    EXPECT_FALSE(UnprotectText(Stored, Plain));
}

TEST_F(UProtectedTextTest, KeyReadableByOthersIsRefused)
{
    const std::string Stored = ProtectText("secret");
    // A key readable by group and others is refused both ways: reading returns false and writing
    // throws EProtectError.
    chmod(ProtectKeyFileName().c_str(), 0644);
    std::string Plain;
    EXPECT_FALSE(UnprotectText(Stored, Plain));
    EXPECT_THROW(ProtectText("again"), EProtectError);
}
