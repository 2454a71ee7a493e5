/*
 * Tests TFtpClient against a pyftpdlib server on a free local port. SetUp writes a fixed set of
 * files into the served folder, starts the server and points the client at it. Each test then
 * connects and queries sizes or downloads through Fetch. The ".cut" and ".stall" files make the
 * server announce more bytes than it sends, or send none at all.
 */
#include "TTestFtpServer.h"
#include "TTestRecords.h"
#include "UFtpClient.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using TestRecords::WriteFile;

QByteArray Pattern(int Size)
{
    QByteArray Bytes(Size, '\0');
    for (int I = 0; I < Size; ++I)
        Bytes[I] = static_cast<char>((I * 7 + I / 251) & 0xFF);
    return Bytes;
}

class FtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRoot.isValid());
        WriteFile(FRoot.filePath("top.bin"), Pattern(10));
        WriteFile(FRoot.filePath("files/sub/big.bin"), Pattern(300000));
        WriteFile(FRoot.filePath("files/with space %.txt"), "spaced");
        WriteFile(FRoot.filePath("empty.lst"), "");
        WriteFile(FRoot.filePath("short.cut"), "announced longer than it is");
        WriteFile(FRoot.filePath("dead.stall"), "never sent");
        // The server starts after the files are written, so the folder it serves is complete; it
        // is held by pointer so a test can end it early.
        FServer = std::make_unique<TTestFtpServer>(FRoot.path(), "tester", "s3cret");
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FClient.Host = "127.0.0.1";
        FClient.Port = FServer->Port();
        FClient.Username = "tester";
        FClient.Password = "s3cret";
    }

    // Appends every chunk the client hands over and returns true to keep the transfer going; *Ok
    // receives Get's result.
    std::string Fetch(const std::string& Name, bool* Ok)
    {
        std::string Bytes;
        *Ok = FClient.Get(Name, [&](const char* Data, size_t Len) {
            Bytes.append(Data, Len);
            return true;
        });
        return Bytes;
    }

    QTemporaryDir FRoot;
    std::unique_ptr<TTestFtpServer> FServer;
    TFtpClient FClient;
};

TEST_F(FtpClientTest, LogsInAndReportsSizesOverOneSession)
{
    ASSERT_TRUE(FClient.Connect()) << FClient.LastError();
    EXPECT_EQ(FClient.Size("top.bin"), 10);
    EXPECT_EQ(FClient.Size("files/sub/big.bin"), 300000);
    // A leading slash, a plain relative path and a ".." step all reach the same file.
    EXPECT_EQ(FClient.Size("/files/sub/big.bin"), 300000);
    EXPECT_EQ(FClient.Size("files/sub/../sub/big.bin"), 300000); // the server resolves its own ".."
    // A name with a space and a percent sign is passed to the server as it stands.
    EXPECT_EQ(FClient.Size("files/with space %.txt"), 6);
    // An empty file reports 0, which is distinct from the -1 of a refused query.
    EXPECT_EQ(FClient.Size("empty.lst"), 0);
}

TEST_F(FtpClientTest, RefusedSizeQueryGivesMinusOne)
{
    ASSERT_TRUE(FClient.Connect());
    EXPECT_EQ(FClient.Size("missing.bin"), -1);
    EXPECT_EQ(FClient.Size("files"), -1); // a folder has no size
    // The session still works after a refusal.
    EXPECT_EQ(FClient.Size("top.bin"), 10);
}

TEST_F(FtpClientTest, DownloadsBinaryBytesExactlyWithProgress)
{
    ASSERT_TRUE(FClient.Connect());
    int Begins = 0, Ends = 0;
    std::vector<int64_t> Progress;
    FClient.OnWorkBegin = [&] { ++Begins; };
    FClient.OnWork = [&](int64_t Bytes) { Progress.push_back(Bytes); };
    FClient.OnWorkEnd = [&] { ++Ends; };
    bool Ok = false;
    const std::string Bytes = Fetch("files/sub/big.bin", &Ok);
    ASSERT_TRUE(Ok) << FClient.LastError();
    EXPECT_EQ(QByteArray::fromStdString(Bytes), Pattern(300000));
    EXPECT_EQ(Begins, 1);
    EXPECT_EQ(Ends, 1);
    ASSERT_FALSE(Progress.empty());
    // Progress values are running totals, so they never decrease and the last one equals the file
    // size.
    EXPECT_TRUE(std::is_sorted(Progress.begin(), Progress.end()));
    EXPECT_EQ(Progress.back(), 300000);
    // A second download on the same session must also work.
    EXPECT_EQ(Fetch("files/with space %.txt", &Ok), "spaced");
    EXPECT_TRUE(Ok);
}

TEST_F(FtpClientTest, MissingFileOrStoppedSinkFails)
{
    ASSERT_TRUE(FClient.Connect());
    bool Ok = true;
    EXPECT_EQ(Fetch("missing.bin", &Ok), "");
    EXPECT_FALSE(Ok);
    EXPECT_FALSE(FClient.LastError().empty());
    // The server announces short.cut as 1000 bytes longer than it is, so ending early must count
    // as a failure.
    Fetch("short.cut", &Ok); // fewer bytes than the server announced
    EXPECT_FALSE(Ok);

    size_t Seen = 0;
    // A receiver that returns false stops the download after its first chunk, and Get then reports
    // failure.
    EXPECT_FALSE(FClient.Get("files/sub/big.bin", [&](const char*, size_t Len) {
        Seen += Len;
        return false;
    }));
    EXPECT_GT(Seen, 0u);
    // An exception in the receiver is kept from libcurl and fails the download.
    EXPECT_FALSE(FClient.Get("top.bin", [](const char*, size_t) -> bool { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(FClient.LastError(), "disk full");
    // After both failures, the session can still download.
    EXPECT_EQ(Fetch("top.bin", &Ok).size(), 10u);
    EXPECT_TRUE(Ok);
}

TEST_F(FtpClientTest, StalledTransferEndsAfterTheReplyTimeout)
{
    // The server answers 150 and then sends nothing, so only this 200 ms timeout ends the
    // transfer.
    FClient.ResponseTimeoutMs = 200;
    ASSERT_TRUE(FClient.Connect());
    bool Ok = true;
    EXPECT_EQ(Fetch("dead.stall", &Ok), "");
    EXPECT_FALSE(Ok);
    EXPECT_FALSE(FClient.LastError().empty());
}

TEST_F(FtpClientTest, WrongPasswordOrDeadServerRefusesConnect)
{
    FClient.Password = "wrong";
    EXPECT_FALSE(FClient.Connect());
    // The error text must not contain the password that was sent.
    EXPECT_EQ(FClient.LastError().find("wrong"), std::string::npos);
    EXPECT_EQ(FClient.Size("top.bin"), -1);

    // Destroying the server kills its process, so the next Connect finds nothing listening.
    FServer.reset();
    FClient.Password = "s3cret";
    EXPECT_FALSE(FClient.Connect());
}

} // namespace
