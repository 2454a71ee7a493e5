/*
 * Tests USysDebugLog. Each line is the date, then the time unless it is exactly midnight, a
 * semicolon, the text and CRLF. Lines are appended to a file named after the executable in the
 * program folder. Writing never throws, and printf-style formatting keeps a point as the decimal
 * separator whatever the C locale.
 */
#include "TCommaNumbers.h"
#include "TLogTail.h"
#include "ToolsUtils.h"
#include "USysDebugLog.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

std::string ReadAll(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

} // namespace

TEST(USysDebugLog, LineFormat)
{
    EXPECT_EQ(USysDebugLog::FormatLogLine(EncodeDateTime(2024, 3, 5, 14, 7, 9), "Client connected"),
              "2024-03-05 14:07:09;Client connected\r\n");
    // Exactly midnight: the date alone.
    EXPECT_EQ(USysDebugLog::FormatLogLine(EncodeDateTime(2024, 12, 31), "x"), "2024-12-31;x\r\n");
    // One second past midnight already brings the time back.
    EXPECT_EQ(USysDebugLog::FormatLogLine(EncodeDateTime(2024, 12, 31, 0, 0, 1), ""), "2024-12-31 00:00:01;\r\n");
}

TEST(USysDebugLog, AppendsOneLinePerCall)
{
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("zubpro.log").toStdString();
    USysDebugLog::WriteLogLine(File, "one");
    // Semicolons and non-ASCII bytes in the text are written unchanged.
    USysDebugLog::WriteLogLine(File, "two;\xD6\xD0");
    const std::string Text = ReadAll(File);
    const std::regex Line(
        R"(\d{4}-\d\d-\d\d( \d\d:\d\d:\d\d)?;one\r\n\d{4}-\d\d-\d\d( \d\d:\d\d:\d\d)?;two;\xD6\xD0\r\n)");
    EXPECT_TRUE(std::regex_match(Text, Line)) << Text;
}

TEST(USysDebugLog, NeverFails)
{
    QTemporaryDir Dir;
    EXPECT_NO_THROW(USysDebugLog::WriteLogLine(Dir.filePath("no/such/folder/x.log").toStdString(), "lost"));
}

TEST(USysDebugLog, LogLivesInTheProgramFolder)
{
    QTemporaryDir Dir;
    SetAppDir(Dir.path().toStdString());
    const std::string Exe = GetExeFileName();
    // The executable's base name is what follows its last slash.
    const std::string Expected = Dir.path().toStdString() + "/" + Exe.substr(Exe.rfind('/') + 1) + ".log";
    EXPECT_EQ(USysDebugLog::GetLogFileName(), Expected);
    USysDebugLog::LogFmt("%s %d %.2f", "fmt", 7, 1.5);
    EXPECT_NE(ReadAll(Expected).find(";fmt 7 1.50\r\n"), std::string::npos);
    // The program folder is a process-wide setting, so it is reset for later tests.
    SetAppDir("");
}

// A Qt program hands the user's locale to the C library: the log still writes its numbers with a point.
TEST(USysDebugLog, NumbersAreWrittenWithAPointUnderACommaLocale)
{
    const TestSupport::TCommaNumbers Comma;
    ASSERT_TRUE(Comma.Ok);
    const TestSupport::TLogTail Tail;
    USysDebugLog::LogFmt("Quote %s %.5f, %g lots", "EURUSD", 1.08511, 0.5);
    // %.5f and %g give 1.08511 and 0.5 with points, although the locale in force writes numbers
    // with commas.
    EXPECT_NE(Tail.Text().find(";Quote EURUSD 1.08511, 0.5 lots\r\n"), std::string::npos) << Tail.Text();
}
