/*
 * Unit tests for the chart engine's series buffer, its function table, the period tables and the
 * engine built on them. Tbian holds one named series in a fixed Capacity-long buffer with a
 * separate Count. TFunclist maps lower-cased names to callables and reports problems through
 * OnMessage. Engine tests use the TEngineTest fixture, whose Feed, FeedSmall, Values and Messages
 * helpers load bars, read a variable back and collect reported texts. These tests cover compiling
 * and running formula text, appending and replacing values within capacity limits, sharing inputs
 * between an owner engine and a pane, and which state each clear call resets.
 */
#include "EngineTest.h"

#include "Comm.h"

namespace {

TEST(Tbian, CreateAssignSetData)
{
    // The buffer is always Capacity long and zero-filled, and Count only says how much of it is in
    // use, so the last slot reads 0 even though only 3 values were asked for.
    Tbian a("x", 3);
    EXPECT_EQ(a.Count, 3);
    ASSERT_EQ(a.Values.size(), std::size_t(Tbian::Capacity));
    EXPECT_EQ(a.Values[Tbian::Capacity - 1], 0);
    const double v[] = { 1, 2, 3, 4 };
    // SetData replaces the contents, raising Count from 3 to 4.
    a.SetData(v, 4);
    Tbian b("y", 0);
    // Assign copies the name as well as the count and values, so b built as "y" ends up named "x".
    b.Assign(a);
    EXPECT_EQ(b.Name, "x");
    EXPECT_EQ(b.Count, 4);
    EXPECT_EQ(b.Values[3], 4);
    // The count given to the constructor is clamped into 0..Capacity: Capacity + 5 becomes
    // Capacity, and -1 becomes 0.
    EXPECT_EQ(Tbian("z", Tbian::Capacity + 5).Count, Tbian::Capacity);
    EXPECT_EQ(Tbian("z", -1).Count, 0);
}

TEST(TFunclist, AddFindAndCapacity)
{
    TFunclist list;
    std::vector<std::string> messages;
    // OnMessage receives each report; here the only one expected is the duplicate below.
    list.OnMessage = [&](const std::string& Text) { messages.push_back(Text); };
    // Names are compared without case, so "FOO" clashes with "Foo" and is refused with one
    // message, and stored names come back lower-cased. An entry with an empty callable still
    // registers, and FindFunc returns a pointer to the stored callable so its set or empty state
    // can be tested.
    list.AddFunc("Foo", {}, [](std::string&, std::string&, TFuncArgs&) { return true; });
    list.AddFunc("word", {}, {});
    list.AddFunc("FOO", {}, {});
    EXPECT_EQ(messages, std::vector<std::string> { G(u8"函数表已存在:FOO") });
    EXPECT_EQ(list.Names(), (std::vector<std::string> { "foo", "word" }));
    ASSERT_NE(list.FindFunc("fOo"), nullptr);
    EXPECT_TRUE(*list.FindFunc("fOo"));
    ASSERT_NE(list.FindFunc("WORD"), nullptr);
    EXPECT_FALSE(*list.FindFunc("WORD"));
    // Both an empty name and an unknown name give null.
    EXPECT_EQ(list.FindFunc(""), nullptr);
    EXPECT_EQ(list.FindFunc("bar"), nullptr);
    // 500 further adds overflow the table: the name count stops at Capacity, so adds past it are
    // not kept.
    for (int i = 0; i < 500; ++i) {
        list.AddFunc(std::string("f").append(std::to_string(i)), {}, {});
    }
    EXPECT_EQ(int(list.Names().size()), TFunclist::Capacity);
    std::vector<std::string> names { "old" };
    // GetNames replaces the vector's contents, because the size matches Names() with no trace of
    // "old". A null target is accepted.
    list.GetNames(&names);
    EXPECT_EQ(names.size(), list.Names().size());
    list.GetNames(nullptr);
}

TEST(Comm, PeriodTables)
{
    // Both lists follow PeriodTable's order, so entry i of each pairs with PeriodTable[i]. A
    // minute count outside the table, such as 7, has an empty name.
    const std::vector<int> minutes = { 1, 5, 10, 15, 30, 60, 120, 240, 1440, 10080, 43200 };
    const std::vector<std::string> names = { "M1", "M5", "M10", "M15", "M30", "H1", "H2", "H4", "D1", "W1", "MN" };
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        EXPECT_EQ(PeriodTable[i].Minutes, minutes[i]);
        EXPECT_EQ(PeriodName(minutes[i]), names[i]);
    }
    EXPECT_EQ(PeriodName(7), "");
    // Listed periods map to their own styles and 0 maps to wsFenBi. Both 120, which is listed, and
    // 77, which is not, fall to wsMin30.
    EXPECT_EQ(PeriodToWeekStyle(1), wsMin1);
    EXPECT_EQ(PeriodToWeekStyle(240), wsH4);
    EXPECT_EQ(PeriodToWeekStyle(1440), wsDay);
    EXPECT_EQ(PeriodToWeekStyle(43200), wsMonth);
    EXPECT_EQ(PeriodToWeekStyle(0), wsFenBi);
    EXPECT_EQ(PeriodToWeekStyle(120), wsMin30);
    EXPECT_EQ(PeriodToWeekStyle(77), wsMin30);
    EXPECT_EQ(WeekStyleCaption(wsDay), "\xC8\xD5\xCF\xDF"); // 日线 in GBK
    EXPECT_EQ(WeekStyleCaption(wsFenBi), G(u8"分笔线"));
    // wsNone has no caption, unlike every style with a name.
    EXPECT_EQ(WeekStyleCaption(wsNone), "");
}

TEST(FormulaText, InTheDeskCodePage)
{
    // The text is compared as raw bytes in the desk code page, not as UTF-8.
    EXPECT_EQ(FormulaText(TFormulaText::Undefined), "\xCE\xB4\xB6\xA8\xD2\xE5!"); // 未定义! in GBK
}

TEST_F(TEngineTest, DoubleByteNamesKeepTheirBytes)
{
    // 0x81 0x41 and 0x81 0x61 are double-byte characters whose trail bytes are 'A' and 'a'.
    Feed("\x81\x41Q", { 1, 2 });
    // Lookup folds case only outside double-byte characters: the trailing 'Q' folds to 'q', but a
    // trail byte 'A' is not taken to equal 'a'.
    ASSERT_NE(Engine.FindVar("\x81\x41q"), nullptr);
    EXPECT_EQ(Engine.FindVar("\x81\x61q"), nullptr);
    // Compiling upper-cases the single-byte letters and leaves each double-byte character as
    // written, so the two statements name two different series.
    ASSERT_TRUE(Engine.CompileText("x:=\x81\x41q+1;y:=\x81\x61q+1;"));
    EXPECT_EQ(Engine.Program, (std::vector<std::string> { "X:=\x81\x41Q+1", "Y:=\x81\x61Q+1" }));
    // With the fed values 1 and 2, x = value + 1 gives 2 and 3.
    EXPECT_EQ(Engine.Execute(), 1);
    EXPECT_EQ(Values("x"), (std::vector<double> { 2, 3 }));
}

TEST_F(TEngineTest, CreateDefaults)
{
    // Construction defaults, checked before anything changes them.
    EXPECT_EQ(Engine.LineColor, 0x000080u);
    EXPECT_TRUE(Engine.ShowHighLow);
    EXPECT_TRUE(Engine.FsMode);
    EXPECT_TRUE(Engine.ShowTop && Engine.ShowLeft && !Engine.ShowRight && !Engine.ShowBottom);
    EXPECT_EQ(Engine.PrevClose, -10000000.0);
    EXPECT_EQ(Engine.ZhouQi, wsNone);
    EXPECT_EQ(Engine.BarWidth, -1.0f);
    EXPECT_EQ(Engine.FirstBar, -1);
    EXPECT_EQ(Engine.FsCol, 14);
    EXPECT_EQ(Engine.FsRow, 8);
    EXPECT_EQ(Engine.DRAWK, -1);
    EXPECT_FALSE(Engine.Shared());
    // The registry holds 113 names: the 33 reserved words first, then the 80 functions, in
    // registration order. Index 3 is therefore the fourth reserved word and index 33 the first
    // function.
    EXPECT_EQ(Engine.Functions.Names().size(), 113u);
    EXPECT_EQ(Engine.Functions.Names()[3], "indexa");
    EXPECT_EQ(Engine.Functions.Names()[33], "barslastcount");
    EXPECT_EQ(Engine.Functions.Names()[112], "trough");
    // The arguments are taken as top, bottom, left, right, judging by the flags they set.
    Engine.SetAxes(false, true, false, true);
    EXPECT_TRUE(!Engine.ShowTop && Engine.ShowBottom && !Engine.ShowLeft && Engine.ShowRight);
    // SetAdjustMode returns false here yet still stores the mode.
    EXPECT_FALSE(Engine.SetAdjustMode(qsBack));
    EXPECT_EQ(Engine.QuanStyle, qsBack);
}

TEST_F(TEngineTest, RegisteredNamesAndReservedWords)
{
    // Reserved words are registered with empty callables and come before the functions, which have
    // callables, so Names() equals the two lists joined.
    const std::vector<std::string> reserved
        = { "drawk",  "techname", "techtitle", "indexa",       "indexadv", "indexdec", "indexc", "indexh", "indexl",
            "indexo", "indexv",   "capital",   "totalcapital", "advance",  "decline",  "h",      "l",      "o",
            "c",      "v",        "high",      "low",          "open",     "close",    "vol",    "amount", "year",
            "month",  "day",      "week",      "hour",         "minute",   "fromopen" };
    const std::vector<std::string> functions
        = { "barslastcount", "rgb",       "exist",     "downnday",  "upnday",   "nday",      "every",      "const",
            "refdate",       "finance",   "dynainfo",  "ema",       "wma",      "xma",       "expma",      "hhv",
            "llv",           "ma",        "sma",       "dma",       "ref",      "if",        "var",        "varp",
            "std",           "stdp",      "devsq",     "avedev",    "max",      "min",       "sum",        "pow",
            "mod",           "cross",     "sin",       "abs",       "cos",      "sqrt",      "log",        "tan",
            "exp",           "reverse",   "acos",      "sgn",       "ln",       "not",       "atan",       "asin",
            "ployline",      "stickline", "drawkline", "drawicon",  "drawtext", "partline",  "colorstick", "volstick",
            "twr",           "btx",       "backset",   "barscount", "barslast", "barssince", "count",      "hhvbars",
            "llvbars",       "filter",    "sumbars",   "range",     "ceiling",  "floor",     "intpart",    "between",
            "last",          "input",     "forecast",  "slope",     "winner",   "cost",      "peak",       "trough" };
    std::vector<std::string> all = reserved;
    all.insert(all.end(), functions.begin(), functions.end());
    EXPECT_EQ(Engine.Functions.Names(), all);
    for (const auto& name : reserved) {
        ASSERT_NE(Engine.Functions.FindFunc(name), nullptr) << name;
        EXPECT_FALSE(*Engine.Functions.FindFunc(name)) << name;
    }
    for (const auto& name : functions) {
        ASSERT_NE(Engine.Functions.FindFunc(name), nullptr) << name;
        EXPECT_TRUE(*Engine.Functions.FindFunc(name)) << name;
    }
    // Re-adding an existing function under another case is refused and reported through the
    // engine's message sink.
    Engine.Functions.AddFunc("MA", {}, {});
    EXPECT_EQ(Messages(), std::vector<std::string> { G(u8"函数表已存在:MA") });
}

TEST_F(TEngineTest, AppendDataAndLimits)
{
    // One value over Capacity, sent to a new series, is refused: AppendData returns null and sets
    // ErrorText.
    const std::vector<double> many(Tbian::Capacity + 1, 1.0);
    EXPECT_EQ(Engine.AppendData("big", many.data(), Tbian::Capacity + 1), nullptr);
    EXPECT_EQ(Engine.ErrorText, G(u8"数据长度大于 15000 溢出!"));
    Engine.ErrorText.clear();
    // The series name is stored lower-cased. Appending to an existing series returns the same
    // object and adds to it: 2 + 3 = 5.
    Tbian* close = Engine.AppendData("CLOSE", many.data(), 2);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->Name, "close");
    EXPECT_EQ(Engine.AppendData("close", many.data(), 3), close);
    EXPECT_EQ(close->Count, 5);
    EXPECT_TRUE(Engine.ErrorText.empty());
    // more than 19998 at once to an existing series, or past the capacity: nothing stored
    EXPECT_EQ(Engine.AppendData("close", many.data(), 19999), close);
    EXPECT_EQ(close->Count, 5);
    EXPECT_EQ(Engine.ErrorText, G(u8"数据长度大于 15000 溢出!"));
    Engine.ErrorText.clear();
    // 5 + 19996 = 20001 would pass Capacity, which the next check shows is 20000 (5 + 19995), so
    // nothing is stored.
    EXPECT_EQ(Engine.AppendData("close", many.data(), 19996), close);
    EXPECT_EQ(close->Count, 5);
    EXPECT_FALSE(Engine.ErrorText.empty());
    // 5 + 19995 fills the buffer exactly, and GetDataCount then reports the full length.
    EXPECT_EQ(Engine.AppendData("close", many.data(), 19995)->Count, Tbian::Capacity);
    EXPECT_EQ(Engine.GetDataCount(), Tbian::Capacity);
    // values that are no finite numbers are stored as 0
    const double odd[] = { std::nan(""), INFINITY, -INFINITY, 2 };
    Tbian* open = Engine.AppendData("open", odd, 4);
    EXPECT_EQ(std::vector<double>(open->Values.begin(), open->Values.begin() + 4),
              (std::vector<double> { 0, 0, 0, 2 }));
    // Null data or a negative count yields an empty series rather than null.
    EXPECT_EQ(Engine.AppendData("none", nullptr, 5)->Count, 0);
    EXPECT_EQ(Engine.AppendData("neg", odd, -3)->Count, 0);
}

TEST_F(TEngineTest, AddValue)
{
    // With false, AddValue appends to an empty series but overwrites the last value of a non-empty
    // one. With true it always appends.
    Tbian* s = Engine.AddValue("Close", false, 5); // empty: appends
    EXPECT_EQ(s->Count, 1);
    Engine.AddValue("close", false, 6); // replaces the last value
    EXPECT_EQ(s->Count, 1);
    EXPECT_EQ(s->Values[0], 6);
    Engine.AddValue("close", true, 7);
    EXPECT_EQ(s->Count, 2);
    EXPECT_EQ(s->Values[1], 7);
    // 2 + 19997 leaves the series at 19999.
    const std::vector<double> many(19997, 1.0);
    Engine.AppendData("close", many.data(), 19997);
    ASSERT_EQ(s->Count, 19999);
    // At 19999 values neither the replacing call nor the appending call changes anything: the last
    // value stays 1 and the overflow text is set.
    Engine.AddValue("close", false, 9);
    Engine.AddValue("close", true, 9);
    EXPECT_EQ(s->Count, 19999);
    EXPECT_EQ(s->Values[19998], 1);
    EXPECT_EQ(Engine.ErrorText, G(u8"数据长度大于 15000 溢出!"));
}

TEST_F(TEngineTest, SharedEngineReadsOwnersInputs)
{
    // FeedSmall loads 5 bars, as the count checks below show.
    FeedSmall();
    const float finance[65] = {};
    Engine.FinanceData = finance;
    // A TGS built with an owner is shared. It reads the owner's inputs and finance data by address
    // rather than holding copies.
    TGS pane(&Engine);
    EXPECT_TRUE(pane.Shared());
    EXPECT_EQ(&pane.Inputs(), &Engine.Inputs());
    EXPECT_EQ(pane.FinanceData.data(), finance);
    // C * 2 reading 10 at index 3 means the fed close there is 5. The variable lives only in the
    // pane, so the owner does not see it.
    ASSERT_TRUE(pane.CompileText("X:C*2;"));
    EXPECT_EQ(pane.GetVar("x")->Values[3], 10);
    EXPECT_EQ(Engine.FindVar("x"), nullptr);
    // Clearing the pane drops its variables but not the owner's 5 bars. Clearing the owner empties
    // the data both of them read.
    pane.ClearAll();
    EXPECT_EQ(Engine.GetDataCount(), 5);
    EXPECT_EQ(pane.FindVar("x"), nullptr);
    Engine.ClearAll();
    EXPECT_EQ(Engine.GetDataCount(), 0);
    EXPECT_EQ(pane.GetDataCount(), 0);
}

TEST_F(TEngineTest, ClearVarsAndClearAll)
{
    FeedSmall();
    // The script sets TECHNAME and DRAWK, outputs X and defines parameter N, giving ClearVars
    // state to reset.
    ASSERT_TRUE(Engine.CompileText("TECHNAME:=T;\nDRAWK:=TRUE;\nX:C;\nN:=3;"));
    Engine.StkName = "AGK";
    Engine.Week = "w";
    // ClearVars resets script, names, DRAWK and variables but keeps the 5 input bars.
    Engine.ClearVars();
    EXPECT_TRUE(Engine.DrawList.empty() && Engine.Params.empty() && Engine.Source.empty() && Engine.Program.empty());
    EXPECT_TRUE(Engine.TECHNAME.empty() && Engine.StkName.empty() && Engine.Week.empty());
    EXPECT_EQ(Engine.DRAWK, -1);
    EXPECT_EQ(Engine.Vars.Count(), 0);
    EXPECT_EQ(Engine.GetDataCount(), 5);
    ASSERT_TRUE(Engine.CompileText("X:C;\nN:=3;"));
    // ClearAll drops data and variables but keeps the compiled Program and Params.
    Engine.ClearAll();
    EXPECT_EQ(Engine.GetDataCount(), 0);
    EXPECT_EQ(Engine.Vars.Count(), 0);
    EXPECT_FALSE(Engine.Program.empty());
    EXPECT_FALSE(Engine.Params.empty());
    Engine.Drawings.push_back(std::make_unique<XXLine>());
    // HotDrawing points into Drawings, so ClearDrawings must null it along with the list or it
    // would be left pointing at a freed object.
    Engine.HotDrawing = Engine.Drawings.back().get();
    Engine.ClearDrawings();
    EXPECT_TRUE(Engine.Drawings.empty());
    EXPECT_EQ(Engine.HotDrawing, nullptr);
}

} // namespace
