#include "UUpdatePaths.h"

#include <gtest/gtest.h>

namespace {

struct TRemoteCase
{
    const char* SourcePath;
    const char* FileName;
    const char* Expected; // nullptr: refused
};

TEST(UpdatePaths, RemoteNamesStayBelowTheLoginFolder)
{
    const TRemoteCase Cases[] = {
        { "files", "zubpro", "files/zubpro" },
        { "", "zubtum.new", "zubtum.new" },
        { "files\\sub\\", "a.dll", "files/sub/a.dll" },
        { "files//deep/./x", "a b%.txt", "files/deep/x/a b%.txt" },
        { "files", "sub\\a.txt", "files/sub/a.txt" },
        { "/files", "a", nullptr },
        { "\\files", "a", nullptr },
        { "C:\\files", "a", nullptr },
        { "", "/etc/passwd", nullptr },
        { "files/../..", "a", nullptr },
        { "files", "../a", nullptr },
        { "files", "..", nullptr },
        { "files", "", nullptr },
        { "files", "/", nullptr },
    };
    for (const TRemoteCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.SourcePath) + " | " + Case.FileName);
        std::string Name = "untouched";
        EXPECT_EQ(UUpdatePaths::RemoteFileName(Case.SourcePath, Case.FileName, Name), Case.Expected != nullptr);
        EXPECT_EQ(Name, Case.Expected ? Case.Expected : "untouched");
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
