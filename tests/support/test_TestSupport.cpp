/*
 * Checks the test-support helpers themselves: parameter names, hex bytes, the shared test data,
 * the per-test program folder and log set up by the test main, the temporary program folder, and
 * how TChartBars hands its bar series on. TSeriesSink stands in for both a chart and an engine by
 * recording every call it gets. The calls can then be compared, in order, with one expected list
 * of names, values and recalculation flags.
 */
#include "ParamName.h"
#include "TChartBars.h"
#include "TLogTail.h"
#include "TTempProgramFolder.h"
#include "TestFiles.h"
#include "ToolsUtils.h"
#include "USysDebugLog.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The cases show the rule: the index and "_" come first, each run of other characters becomes one
// "_", a trailing run is dropped, so "MA(C,2)" gives "0_MA_C_2". Text with no letters or digits
// leaves just the index, and the last case shows an overlong name being cut short.
TEST(ParamName, KeepsLettersAndDigitsAndPrefixesTheIndex)
{
    struct TCase
    {
        const char* Text;
        size_t Index;
        const char* Name;
    };
    const TCase Cases[] = {
        { "MA(C,2)", 0, "0_MA_C_2" },
        { "X:=C<>O;", 12, "12_X_C_O" },
        { ")))", 3, "3" },
        { "", 4, "4" },
        { "X:\x81\x41+1;", 5, "5_X_A_1" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", 6, "6_ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN" },
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(TestSupport::ParamName(C.Text, C.Index), C.Name) << C.Text;
}

TEST(TestFiles, BytesReadsHandWrittenHexAndRefusesHalfABytes)
{
    // The expected value is built with an explicit length of 5 because it holds zero bytes that
    // would end a plain C string.
    EXPECT_EQ(TestSupport::Bytes("03 00\n00 00 61"), std::string("\x03\0\0\0a", 5));
    EXPECT_THROW(TestSupport::Bytes("03 0"), std::invalid_argument);
    EXPECT_THROW(TestSupport::Bytes("0g"), std::invalid_argument);
}

TEST(TestFiles, TestDataHoldsTheSharedFixtures)
{
    // One fixture file known by name must exist; the listing must be non-empty and sorted, and a
    // missing folder must list as empty rather than fail.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(TestSupport::TestDataPath("packed/plain.bin"))).isFile());
    const auto Files = TestSupport::TestDataFiles("packed");
    ASSERT_FALSE(Files.empty());
    EXPECT_TRUE(std::is_sorted(Files.begin(), Files.end()));
    EXPECT_TRUE(TestSupport::TestDataFiles("no-such-folder").empty());
}

// The test main has chosen a program folder of this test's own, so its log is its own too.
TEST(TestMain, EachTestHasItsOwnProgramFolderAndLog)
{
    const std::string Exe = GetExeFileName();
    // The program folder must differ from the executable's own folder, the part of the path before
    // the last '/'.
    EXPECT_NE(GetAppDir(), Exe.substr(0, Exe.rfind('/')));
    // rfind with position 0 is a starts-with test: the log file lies inside the chosen program
    // folder.
    EXPECT_EQ(USysDebugLog::GetLogFileName().rfind(GetAppDir() + "/", 0), 0u);
    TestSupport::TLogTail Tail;
    USysDebugLog::LogMsg("one line");
    USysDebugLog::LogMsg("one more line");
    // Both lines hold "line" and "one", so each count is 2 only if the tail sees exactly the lines
    // written since it was made.
    EXPECT_EQ(Tail.Count("line"), 2);
    EXPECT_EQ(Tail.Count("one"), 2);
}

TEST(TTempProgramFolder, IsChosenWhileItLivesAndTheEarlierFolderComesBack)
{
    const std::string Before = GetAppDir();
    std::string Path;
    {
        // The folder is scoped so that its destructor runs before the checks after the block.
        TestSupport::TTempProgramFolder Folder;
        ASSERT_TRUE(Folder.IsValid());
        Path = Folder.Path();
        EXPECT_EQ(GetAppDir(), Path);
        EXPECT_TRUE(TestSupport::WriteFile(Folder.File("user.cfg"), "x"));
        EXPECT_EQ(TestSupport::ReadFile(Folder.File("user.cfg")), "x");
    }
    // After destruction the earlier program folder is chosen again and the temporary folder is
    // gone from disk.
    EXPECT_EQ(GetAppDir(), Before);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path)));
}

// What a chart was handed: each series' name, values and whether it recalculated then.
struct TSeriesSink
{
    using TCall = std::tuple<std::string, std::vector<double>, bool>;
    std::vector<TCall> Calls;
    bool Refuse = false;

    // AppendData has no recalculation flag, so it records false; returning null for "low" when
    // Refuse is set stands for a series the engine turns down.
    const TSeriesSink* AppendData(std::string_view Name, const double* Values, int Count)
    {
        Calls.emplace_back(std::string(Name), std::vector<double>(Values, Values + Count), false);
        return Refuse && Name == "low" ? nullptr : this;
    }
    void SetSeries(const std::string& Name, const double* Values, int Count, bool Recalc)
    {
        Calls.emplace_back(Name, std::vector<double>(Values, Values + Count), Recalc);
    }
};

// Two bars across a leap day; dates reach the chart as yyyymmdd numbers, e.g. 29 Feb 2024 as
// 20240229.
TEST(TChartBars, HandsEachSeriesUnderItsNameInBarOrderAndRecalculatesOnceWithTheClose)
{
    TestSupport::TChartBars Bars;
    Bars.Add({ TestSupport::DateNumber(QDate(2024, 2, 29)), 930, 1, 4, 0.5, 2 });
    Bars.Add({ TestSupport::DateNumber(QDate(2024, 3, 1)), 1000, 2, 3, 1.5, 2.5 });
    ASSERT_EQ(Bars.Count(), 2);
    // The six series come in this fixed order, and only close carries Recalc true, so the chart
    // recalculates once after every series is in.
    const std::vector<TSeriesSink::TCall> Set = {
        { "date", { 20240229, 20240301 }, false },
        { "time", { 930, 1000 }, false },
        { "open", { 1, 2 }, false },
        { "high", { 4, 3 }, false },
        { "low", { 0.5, 1.5 }, false },
        { "close", { 2, 2.5 }, true },
    };
    TSeriesSink Chart;
    Bars.SetInto(Chart);
    EXPECT_EQ(Chart.Calls, Set);

    TSeriesSink Engine;
    EXPECT_TRUE(Bars.AppendTo(Engine));
    ASSERT_EQ(Engine.Calls.size(), Set.size());
    // Only names and values are compared for the engine, since AppendData always records false as
    // the flag.
    for (size_t i = 0; i < Set.size(); ++i) {
        EXPECT_EQ(std::get<0>(Engine.Calls[i]), std::get<0>(Set[i]));
        EXPECT_EQ(std::get<1>(Engine.Calls[i]), std::get<1>(Set[i]));
    }
    TSeriesSink Refusing;
    Refusing.Refuse = true;
    // When one append is refused, AppendTo reports false, yet all six series are still handed
    // over.
    EXPECT_FALSE(Bars.AppendTo(Refusing));
    EXPECT_EQ(Refusing.Calls.size(), Set.size()) << "a refused series stops none of the others";
}

} // namespace
