// The standard library shipped beside the executables, and the test compile of the indicator dialog.

#include "FuncStr.h"
#include "TChartBars.h"
#include "UIndTestCompile.h"
#include "UTextCodec.h"
#include "gongsi.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string ShippedFile()
{
    // TARNVALE_BIN_DIR is a compile-time string macro naming the directory that holds the shipped
    // file.
    return std::string(TARNVALE_BIN_DIR) + "/Chart.ind";
}

// A chart's input series over Count bars of a swinging price.
TestSupport::TChartBars FeedBars(TGS& Engine, int Count)
{
    TestSupport::TChartBars Bars;
    for (int i = 0; i < Count; ++i) {
        // The close swings 25 around 1800, one cycle about every 44 bars, plus i % 5. The open
        // lies 1.5 below to 0.5 above it. High and low sit 2 beyond both, so every bar keeps low
        // <= open, close <= high.
        const double C = 1800 + 25 * std::sin(i / 7.0) + (i % 5);
        const double O = C - 1.5 + (i % 3);
        // The date number steps by one every 48 bars and the time is 1000 + i % 48, so 300 bars
        // span 20120101 to 20120107.
        Bars.Add({ 20120101.0 + i / 48, 1000.0 + i % 48, O, std::max(C, O) + 2, std::min(C, O) - 2, C });
    }
    // The bars are returned as well, so callers can check results against their Close series.
    Bars.AppendTo(Engine);
    return Bars;
}

} // namespace

TEST(ShippedChartInd, ReadsAndWritesBackByteForByte)
{
    QFile File(QString::fromStdString(ShippedFile()));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const std::string Bytes = File.readAll().toStdString();
    // The file must start with the UTF-8 XML declaration and end with the closing tag, both ending
    // in CR LF.
    ASSERT_TRUE(Bytes.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
    ASSERT_TRUE(Bytes.ends_with("</StyleSheets>\r\n"));
    TIndicators Library;
    ASSERT_TRUE(Library.LoadFromFile(ShippedFile()));
    // Loading and saving again must reproduce the file byte for byte.
    EXPECT_EQ(Library.SaveToText(), Bytes);
}

TEST(ShippedChartInd, TheCommonIndicatorsInTheFiveMenuGroups)
{
    TIndicators Library;
    ASSERT_TRUE(Library.LoadFromFile(ShippedFile()));
    // Entries are listed in library order; the group names are UTF-8 literals compared after
    // FromUtf8, and only BOLL and MA are overlays.
    const struct
    {
        const char* Name;
        const char* Group;
        bool Overlay;
    } Expected[] = {
        { "BOLL", "压力支撑指标", true }, { "DMI", "趋向类指标", false },    { "KDJ", "反趋向类指标", false },
        { "W&R", "反趋向类指标", false }, { "BIAS", "反趋向类指标", false }, { "MACD", "趋向类指标", false },
        { "CCI", "反趋向类指标", false }, { "CR", "能量类指标", false },     { "MA", "趋向类指标", true },
        { "RSI", "反趋向类指标", false }, { "ROC", "其他指标", false },      { "PSY", "能量类指标", false },
    };
    ASSERT_EQ(Library.GetCount(), int(std::size(Expected)));
    for (int i = 0; i < Library.GetCount(); ++i) {
        const TIndicator& I = *Library.GetItem(i);
        SCOPED_TRACE(I.SName);
        EXPECT_EQ(I.SName, Expected[i].Name);
        EXPECT_EQ(I.GroupName, FromUtf8(Expected[i].Group));
        EXPECT_EQ(I.MainWin, Expected[i].Overlay);
        EXPECT_FALSE(I.STitle.empty());
        EXPECT_FALSE(I.Remark.empty());
        EXPECT_GT(I.Parameters.GetCount(), 0);
    }
}

TEST(ShippedChartInd, EveryIndicatorCompilesAndRunsOnChartBars)
{
    TIndicators Library;
    ASSERT_TRUE(Library.LoadFromFile(ShippedFile()));
    for (int i = 0; i < Library.GetCount(); ++i) {
        const TIndicator& I = *Library.GetItem(i);
        SCOPED_TRACE(I.SName);
        // A fresh engine with its own 300 bars for each indicator, so no variable carries over
        // from the previous one.
        TGS Engine;
        FeedBars(Engine, 300);
        ASSERT_TRUE(Engine.CompileText(I.GetProgramText())) << Engine.ErrorText;
        // Execute returns how many program lines ran; equal to the program size means every line
        // ran.
        EXPECT_EQ(Engine.Execute(), int(Engine.Program.size())) << Engine.ErrorText;
        EXPECT_TRUE(Engine.TakeMessages().empty());
        int Lines = 0;
        for (const std::string& Entry : Engine.DrawList) {
            if (!Entry.starts_with("syline="))
                continue;
            ++Lines;
            // An entry reads "syline=NAME::..."; substr skips the 7-character prefix and stops at
            // "::", so "syline=MA1::x" looks up MA1.
            const Tbian* Series = Engine.GetVar(Entry.substr(7, Entry.find("::") - 7));
            ASSERT_NE(Series, nullptr) << Entry;
            // Index 299 is the last bar fed, so the series must have a finite value there.
            EXPECT_TRUE(std::isfinite(Series->Values[299])) << Entry;
        }
        EXPECT_GT(Lines, 0);
        // The full text must also pass the dialog's test compile, here without a message callback.
        EXPECT_TRUE(IndicatorTestCompile(I.GetFullText(), {}));
    }
}

TEST(ShippedChartInd, MovingAverageTakesItsLengthsFromTheParameters)
{
    TIndicators Library;
    ASSERT_TRUE(Library.LoadFromFile(ShippedFile()));
    TIndicator* MA = Library.Find("ma");
    ASSERT_NE(MA, nullptr);
    // Assigned as a character: GCC 12 reports a false overlap (-Wrestrict) for the literal here in a Release build.
    MA->Parameters.Find("M1")->Value.assign(1, '3');
    TGS Engine;
    const std::vector<double> Close = FeedBars(Engine, 100).Close;
    ASSERT_TRUE(Engine.CompileText(MA->GetProgramText()));
    const Tbian* MA1 = Engine.GetVar("ma1");
    ASSERT_NE(MA1, nullptr);
    // At the last of 100 bars that is the mean of closes 97, 98 and 99.
    EXPECT_NEAR(MA1->Values[99], (Close[97] + Close[98] + Close[99]) / 3, 1e-9);
}

TEST(IndicatorTestCompile, ResultIsTheCompileResult)
{
    const struct
    {
        const char* Text;
        bool Compiles;
        size_t Messages;
    } Cases[] = {
        { "X:MA(C,3);", true, 0 },
        { "X:C;\r\nY:REF(DATE,1)+TIME;", true, 0 },
        { "* only a remark", true, 0 },
        { "X:FOO(1);", false, 1 },
        { "X:(C+1;", false, 0 },
        { "", false, 1 },
        // A failing run after a good compile still passes.
        { "X:=-5;", true, 1 },
    };
    // The result follows the compile alone. An unknown function or empty text fails with one
    // message, and the unbalanced bracket fails with none. "X:=-5;" compiles and still passes even
    // though running it gives one message.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        std::vector<std::string> Messages;
        EXPECT_EQ(IndicatorTestCompile(C.Text, [&](const std::string& Text) { Messages.push_back(Text); }), C.Compiles);
        EXPECT_EQ(Messages.size(), C.Messages);
    }
}
