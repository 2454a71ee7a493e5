// The window itself, in this process: its layout and what the progress bar shows.

#include "TTestFtpServer.h"
#include "TTestRecords.h"
#include "TestApp.h"
#include "ToolsUtils.h"
#include "UfrmUpdateClient.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace TestRecords;

// Encodes a 40 by 30 picture as a BMP in memory, so the size of the window's picture can be
// compared with it.
QByteArray BitmapBytes()
{
    QImage Image(40, 30, QImage::Format_RGB32);
    Image.fill(Qt::darkBlue);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "BMP");
    return Bytes;
}

class UpdateClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetAppDir makes the temporary folder the program folder, where the form looks for
        // Distribution.dst and where fetched files land.
        TestSupport::TestApp();
        SetAppDir(FProgramDir.path().toStdString());
        FSettings.FtpUserName = "tester";
        FSettings.FtpPassword = "s3cret";
        FSettings.StartIntervalMs = 60000; // the test drives the run itself
        FSettings.CreatePauseMs = 0;
    }
    // Clears the program folder again, since the temporary folder is removed together with the
    // fixture.
    void TearDown() override { SetAppDir(""); }

    // Distribution.dst with the product title picture as a Windows bitmap.
    void WriteDistribution(int Port)
    {
        // The SoftName bytes are in the desk's local encoding; the window title test expects them
        // decoded to Chinese text.
        QByteArray Bytes = Distribution({ { "ClientUpdateFile", "client.lst" },
                                          { "ImgSoftTitleClassName", "TBitmap" },
                                          { "SoftName", "\xD6\xD0\xCE\xC4 Update" },
                                          { "UpdateHost", "127.0.0.1" } },
                                        { { "UpdatePort", Port } });
        const QByteArray Picture = BitmapBytes();
        // Drops the last eight bytes of the generated record, then appends the picture as a
        // four-byte length and its bytes, followed by a zero four-byte field.
        Bytes.chop(8);
        Bytes += Int32(static_cast<int32_t>(Picture.size())) + Picture + Int32(0);
        WriteFile(FProgramDir.filePath("Distribution.dst"), Bytes);
    }

    QTemporaryDir FProgramDir;
    QTemporaryDir FServerRoot;
    TUpdaterSettings FSettings;
};

TEST_F(UpdateClientTest, WindowShowsTheInstallationRecord)
{
    // The port is never used, because this test makes no connection.
    WriteDistribution(21);
    TfrmUpdateClient Form(FSettings);
    EXPECT_EQ(Form.size(), QSize(395, 307));
    EXPECT_EQ(Form.windowTitle(), QString::fromUtf8("中文 Update"));
    const auto* Image = Form.findChild<QLabel*>("Image1");
    ASSERT_TRUE(Image);
    EXPECT_EQ(Image->pixmap().size(), QSize(40, 30));
    // The picture fills the whole form, and the bar sits on its bottom edge: 294 plus 13 gives the
    // form's height of 307.
    EXPECT_EQ(Image->geometry(), QRect(0, 0, 395, 307));
    const auto* Status = Form.findChild<QLabel*>("Label2");
    ASSERT_TRUE(Status);
    EXPECT_EQ(Status->pos(), QPoint(1, 279));
    const auto* Bar = Form.findChild<QProgressBar*>("ProgressBar1");
    ASSERT_TRUE(Bar);
    EXPECT_EQ(Bar->geometry(), QRect(0, 294, 395, 13));
    EXPECT_TRUE(Bar->isHidden());
    Form.ShowStatus("Checking for application update...");
    EXPECT_EQ(Status->text(), "Checking for application update...");
}

TEST_F(UpdateClientTest, MissingInstallationRecordRaises)
{
    // No Distribution.dst has been written, so the constructor throws.
    EXPECT_ANY_THROW(TfrmUpdateClient Form(FSettings));
}

TEST_F(UpdateClientTest, ProgressBarFollowsTheLastSizeQuery)
{
    TTestFtpServer Server(FServerRoot.path(), "tester", "s3cret");
    ASSERT_TRUE(Server.Started()) << Server.Error().toStdString();
    WriteDistribution(Server.Port());
    const QByteArray Big(150000, 'b'), Small(1234, 's');
    WriteFile(FServerRoot.filePath("f/big.dat"), Big);
    WriteFile(FServerRoot.filePath("f/small.dat"), Small);
    // Both entries list FileSize 0, so the bar's maximum of 1234 can only come from the size asked
    // of the server for the second file.
    const QByteArray List = Entry({ Md5Hex(Big), "", "big.dat", 0, 0, "f", "" })
        + Entry({ Md5Hex(Small), "", "small.dat", 0, 0, "f", "" });
    WriteFile(FServerRoot.filePath("client.lst"), List);
    WriteFile(FProgramDir.filePath("zubpro"), "#!/bin/sh\ntouch started\n");
    QFile::setPermissions(FProgramDir.filePath("zubpro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TfrmUpdateClient Form(FSettings);
    Form.show();
    // CheckForUpdates returns only after the whole run, so the downloads, the status text and the
    // hiding are already done when the checks start.
    Form.UpdateClient().CheckForUpdates();
    const auto* Bar = Form.findChild<QProgressBar*>("ProgressBar1");
    EXPECT_FALSE(Bar->isHidden());
    EXPECT_EQ(Bar->maximum(), Small.size());
    EXPECT_EQ(Bar->value(), 0);
    EXPECT_EQ(Form.findChild<QLabel*>("Label2")->text(), "Check finished.");
    EXPECT_FALSE(Form.isVisible()); // the run ended the updater
    EXPECT_EQ(ReadFile(FProgramDir.filePath("big.dat")), Big);
    EXPECT_EQ(ReadFile(FProgramDir.filePath("small.dat")), Small);
    const QDeadlineTimer Deadline(10000);
    while (!QFile::exists(FProgramDir.filePath("started")) && !Deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(FProgramDir.filePath("started")));
}

} // namespace
