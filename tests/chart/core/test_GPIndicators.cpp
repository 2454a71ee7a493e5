// A chart's indicator names and their placement in windows, the removal of names, the template file, and the
// series, board quote and caption the chart frame builds.
#include "FuncStr.h"
#include "GPIndicators.h"
#include "StockChartSeries.h"
#include "TLogTail.h"
#include "TTempProgramFolder.h"
#include "TestFiles.h"
#include "ToolsUtils.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace TestSupport;

namespace {

using TNames = std::vector<std::string>;

// Pane indicators P1..P12 and overlays O1, O2, each program naming itself.
void FillLibrary(TIndicators& lib)
{
    // Each pane indicator gets the same one-line program; only the name tells them apart.
    for (int i = 1; i <= 12; ++i) {
        lib.AddIndicator(std::string("P").append(std::to_string(i)), "X:C;");
    }
    for (const char* name : { "O1", "O2" }) {
        // AddIndicator returns the stored entry; setting MainWin marks it as an overlay, which the
        // plan later puts in OverlayTexts instead of giving it a window.
        lib.AddIndicator(name, "Y:O;")->MainWin = true;
    }
}

// Find's result is dereferenced unchecked, so Name must be in the library.
std::string Program(const TIndicators& Lib, const char* Name)
{
    return Lib.Find(Name)->GetProgramText();
}

// Add upper-cases the name and refuses one already present in any case; window numbers 1 and 3 are
// accepted, 4 and 5 refused.
TEST(TGPIndicators, NamesAreStoredUpperCasedOnceAndRefusedFromFourWindowsOn)
{
    TGPIndicators set;
    EXPECT_TRUE(set.Add("macd", 1));
    EXPECT_FALSE(set.Add("MACD", 1));
    EXPECT_FALSE(set.Add("Macd", 1));
    EXPECT_TRUE(set.Add("kdj", 3));
    EXPECT_FALSE(set.Add("RSI", 4));
    EXPECT_FALSE(set.Add("MA", 5));
    // Names keep the order of the accepted Adds, in upper case.
    EXPECT_EQ(set.Names(), (TNames { "MACD", "KDJ" }));
}

TEST(TGPIndicators, PaneIndicatorsTakeTheNextWindowsAndOverlaysRunTogether)
{
    TIndicators lib;
    FillLibrary(lib);
    TGPIndicators set;
    set.SetLibrary(&lib);
    for (const char* name : { "O1", "P1", "NOPE", "P2", "O2" }) {
        set.Add(name, 1);
    }
    // Windows counts the main window plus one per pane indicator found: 1 + P1 + P2 = 3. NOPE is
    // not in the library and gets neither a window nor a text, and the overlays keep the order
    // they were added in.
    const TIndicatorPlan plan = set.Plan(10);
    EXPECT_EQ(plan.Windows, 3);
    EXPECT_EQ(plan.PaneTexts, (TNames { Program(lib, "P1"), Program(lib, "P2") }));
    EXPECT_EQ(plan.OverlayTexts, (std::vector<std::string> { Program(lib, "O1"), Program(lib, "O2") }));
}

TEST(TGPIndicators, PaneIndicatorsBeyondTheWindowsGetNoneWhileOverlaysStillRun)
{
    TIndicators lib;
    FillLibrary(lib);
    TGPIndicators set;
    set.SetLibrary(&lib);
    for (int i = 1; i <= 12; ++i) {
        set.Add(std::string("P").append(std::to_string(i)), 1);
    }
    set.Add("O1", 1);
    // With a limit of 10 the main window leaves 9 panes, so P1..P9 get texts and P10..P12 none,
    // while O1 still runs as an overlay.
    const TIndicatorPlan plan = set.Plan(10);
    EXPECT_EQ(plan.Windows, 10);
    ASSERT_EQ(plan.PaneTexts.size(), 9u);
    EXPECT_EQ(plan.PaneTexts.back(), Program(lib, "P9"));
    EXPECT_EQ(plan.OverlayTexts, std::vector<std::string> { Program(lib, "O1") });
}

TEST(TGPIndicators, WithoutALibraryNothingIsPlanned)
{
    TGPIndicators set;
    set.Add("MA", 1);
    const TIndicatorPlan plan = set.Plan(10);
    // Only the main window counts when no library has been set, and no indicator is looked up.
    EXPECT_EQ(plan.Windows, 1);
    EXPECT_TRUE(plan.PaneTexts.empty());
    EXPECT_TRUE(plan.OverlayTexts.empty());
}

TEST(TGPIndicators, UncheckedNamesAreRemovedAndOnlyARemovalCounts)
{
    struct TCase
    {
        std::vector<bool> Keep;
        TNames After;
        bool Removed;
    };
    // A Keep list shorter than the names leaves the names without a flag in place: {false, true}
    // drops only MA and keeps KDJ. Removed is true only when at least one name went.
    for (const TCase& c :
         { TCase { { true, false, false }, { "MA" }, true },
           TCase { { true, true, true }, { "MA", "MACD", "KDJ" }, false },
           TCase { { false, true }, { "MACD", "KDJ" }, true }, TCase { { false, false, false }, {}, true } }) {
        TNames names { "MA", "MACD", "KDJ" };
        EXPECT_EQ(RemoveUnkept(names, c.Keep), c.Removed);
        EXPECT_EQ(names, c.After);
    }
}

TEST(IndicatorTemplate, SavedNamesAreLinesEndedByCrLfAndReadBack)
{
    TTempProgramFolder folder;
    const std::string file = folder.File(IndicatorTemplateName);
    std::string error;
    // The file holds just the names, each followed by CR LF, with no header.
    ASSERT_TRUE(SaveIndicatorTemplate(file, { "MA", "MACD" }, error)) << error;
    EXPECT_EQ(ReadFile(file), "MA\r\nMACD\r\n");
    EXPECT_EQ(ReadIndicatorTemplate(file), (TNames { "MA", "MACD" }));
}

TEST(IndicatorTemplate, MissingEmptyOrBlankFilesGiveMaAndOtherLineEndsAreRead)
{
    TTempProgramFolder folder;
    const std::string file = folder.File(IndicatorTemplateName);
    // A file that does not exist reads as the single name MA.
    EXPECT_EQ(ReadIndicatorTemplate(file), TNames { "MA" });
    struct TCase
    {
        std::string Bytes;
        TNames Names;
    };
    // Blank-only content also gives MA. Bare LF endings and a last line without an ending are
    // read, blanks around a name are trimmed, empty lines are skipped, and the case is kept ("rsi"
    // stays lower-case).
    for (const TCase& c :
         { TCase { "", { "MA" } }, TCase { "\r\n \r\n", { "MA" } }, TCase { "MACD\nKDJ", { "MACD", "KDJ" } },
           TCase { " rsi \r\n\r\nboll\r\n", { "rsi", "boll" } } }) {
        ASSERT_TRUE(WriteFile(file, c.Bytes));
        EXPECT_EQ(ReadIndicatorTemplate(file), c.Names) << c.Bytes;
    }
}

TEST(IndicatorTemplate, AFailedSaveGivesFalseWithTheReasonAndALogLine)
{
    TTempProgramFolder folder;
    TLogTail log;
    std::string error;
    // The folder "missing" does not exist, so the save fails, fills error and writes exactly one
    // log line containing "not saved".
    EXPECT_FALSE(SaveIndicatorTemplate(folder.File("missing/chartind.dat"), { "MA" }, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(log.Count("not saved"), 1);
}

TEST(StockChartSeries, BarStartsBecomeDateAndTimeNumbers)
{
    // 2024-03-05 09:07:59 UTC: the date number is yyyymmdd and the time number hhmm with the
    // seconds dropped, giving 907. Second 0 gives 19700101 and 0, so both are taken in UTC.
    const uint32_t t = uint32_t(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 59), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(BarDateNumber(t), 20240305);
    EXPECT_EQ(BarTimeNumber(t), 907);
    EXPECT_EQ(BarDateNumber(0), 19700101);
    EXPECT_EQ(BarTimeNumber(0), 0);
}

TEST(StockChartSeries, TheBoardChangeIsMeasuredFromTheSecondReference)
{
    TTickRec tick {};
    std::memcpy(tick.Symbol, "XAUUSD", 6);
    tick.Bid = 2351.5;
    tick.Ask = 2352.0;
    tick.Time = 1000;
    tick.Trend = -1;
    TBoardQuote q;
    // Change is Bid minus the second reference: 2351.5 - 2340 = 11.5. The percent is 11.5 / 2340 *
    // 100 = 0.4914, kept to two decimals as 0.49. The first reference is only stored in RefA.
    SetBoardQuote(q, tick, 2300, 2340);
    EXPECT_EQ(q.Symbol, "XAUUSD");
    EXPECT_DOUBLE_EQ(q.Change, 11.5);
    EXPECT_DOUBLE_EQ(q.ChangePercent, 0.49); // 0.4914...
    EXPECT_EQ(q.RefA, 2300);
    EXPECT_EQ(q.Trend, -1);
    // A second reference of 0 gives zero change and zero percent instead of a division by zero.
    SetBoardQuote(q, tick, 2300, 0);
    EXPECT_EQ(q.Change, 0);
    EXPECT_EQ(q.ChangePercent, 0);
}

TEST(StockChartSeries, CaptionAndPriceFormat)
{
    // 240 minutes is named H4. A period without a name, such as 7, leaves only the trailing comma.
    // The price format has width 7 and as many decimals as the digits asked for.
    EXPECT_EQ(ChartCaption("Gold", 240), "Gold,H4");
    EXPECT_EQ(ChartCaption("Gold", 7), "Gold,");
    EXPECT_EQ(PriceFormat(3), "%7.3f");
    EXPECT_EQ(PriceFormat(5), "%7.5f");
}

} // namespace
