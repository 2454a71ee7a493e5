#include "UUpdatePaths.h"

#include <gtest/gtest.h>

namespace {

struct TRemoteCase
{
    const char* SourcePath;
    const char* FileName;
    const char* Expected;
};

TEST(UpdatePaths, RemoteNamesAreTheServersOwn)
{
    const TRemoteCase Cases[] = {
        { "files", "zubpro", "files/zubpro" },
        { "", "zubtum.new", "zubtum.new" },
        { "files\\sub\\", "a.dll", "files/sub/a.dll" },
        { "files///deep/./x", "a b%.txt", "files/deep/./x/a b%.txt" },
        { "files", "sub\\a.txt", "files/sub/a.txt" },
        // An ordinary FTP path from the server's root, and the server's own "..".
        { "/files", "a", "/files/a" },
        { "\\files", "a", "/files/a" },
        { "", "/pub/a", "/pub/a" },
        { "files/../other", "a", "files/../other/a" },
        { "files", "../a", "files/../a" },
        { "files", "\x81\x5C", "files/\x81\x5C" }, // a backslash that is a trail byte stays
    };
    for (const TRemoteCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.SourcePath) + " | " + Case.FileName);
        EXPECT_EQ(UUpdatePaths::RemoteFileName(Case.SourcePath, Case.FileName), Case.Expected);
    }
}

struct TLocalCase
{
    const char* DesPath;
    const char* FileName;
    QString Expected; // empty: refused
};

TEST(UpdatePaths, LocalNamesStayInTheProgramFolder)
{
    const TLocalCase Cases[] = {
        { "", "zubpro", "/opt/zub/zubpro" },
        { "data", "a.dat", "/opt/zub/data/a.dat" },
        { "\\data\\sub\\", "a.dat", "/opt/zub/data/sub/a.dat" },
        { "/data", "a.dat", "/opt/zub/data/a.dat" }, // a leading separator is still below the folder
        { "", "\xD6\xD0\xCE\xC4.txt", QString::fromUtf8("/opt/zub/中文.txt") }, // names are desk texts (GBK)
        { "..", "a.dat", {} },
        { "data", "../../a.dat", {} },
        { "data/..", "a.dat", {} },
        { "data", "", {} },
        { "", "..", {} },
        { "", "/", {} },
        // Checked as decoded: a double-byte character cut short would vanish and leave "..", or no name at all.
        { "..\x81", "a.dat", {} },
        { "data", "..\x81", {} },
        { "", "\xC2", {} },
        { "data\x81 x", "a.dat", {} },
        { "", "\x81\x5C.txt", QString::fromUtf8("/opt/zub/乗.txt") }, // the trail byte is no separator
    };
    for (const TLocalCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.DesPath) + " | " + Case.FileName);
        QString Name = "untouched";
        EXPECT_EQ(UUpdatePaths::LocalFileName("/opt/zub/", Case.DesPath, Case.FileName, Name),
                  !Case.Expected.isEmpty());
        EXPECT_EQ(Name, Case.Expected.isEmpty() ? QString("untouched") : Case.Expected);
    }
}

} // namespace
