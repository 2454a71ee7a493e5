/*
 * Tests of the TGS interpreter through the TEngineTest fixture. They cover how names resolve to
 * input series, aliases and derived date and time series, how TryConst reads numbers, parameters
 * and the finance and index tables, colour names, and field splitting. They also check what a
 * compile produces in Program, Params and DrawList, how operators bind and behave, and how errors
 * are reported and headed. The remaining tests cover runs across new bars, panes, assignments to
 * inputs and stopped runs. Most tests feed bars, compile a text (which also runs it), and then
 * inspect series through Values or the engine's fields.
 */
#include "EngineTest.h"

#include <functional>

namespace {

using TValues = std::vector<double>;
using TLines = std::vector<std::string>;

TEST_F(TEngineTest, NameResolutionAliasesAndDerivedSeries)
{
    // Only Close is fed at first, so the other price aliases show what happens when a series is
    // missing.
    Feed("Close", { 1, 2 });
    // Dates are fed as YYYYMMDD and times as HHMM.
    Feed("Date", { 20120105, 19901219 });
    Feed("Time", { 930, 1505 });
    EXPECT_EQ(Engine.GetVar("C"), Engine.FindVar("close"));
    EXPECT_EQ(Engine.GetVar("h"), Engine.FindVar("close")); // high missing: close stands in
    EXPECT_EQ(Engine.GetVar("OPEN"), Engine.FindVar("close"));
    EXPECT_EQ(Engine.GetVar("v"), nullptr);
    EXPECT_EQ(Engine.GetVar("nothing"), nullptr);
    Feed("High", { 3, 4 });
    EXPECT_EQ(Engine.GetVar("H"), Engine.FindVar("high"));
    EXPECT_EQ(Values("year"), (TValues { 2012, 1990 }));
    EXPECT_EQ(Values("month"), (TValues { 1, 12 }));
    EXPECT_EQ(Values("day"), (TValues { 5, 19 }));
    EXPECT_EQ(Values("week"), (TValues { 5, 4 })); // Thursday, Wednesday (1 = Sunday)
    // The second bar's date gives 0, and the first bar lies 7687 days after it.
    EXPECT_EQ(Values("datetoday"), (TValues { 7687, 0 }));
    EXPECT_EQ(Values("hour"), (TValues { 9, 15 }));
    EXPECT_EQ(Values("minute"), (TValues { 30, 5 }));
    // This counts minutes from 9:30, so 15:05 gives 335.
    EXPECT_EQ(Values("fromopen"), (TValues { 0, 335 }));
    // derived series follow new bars
    ASSERT_TRUE(Engine.CompileText("X:YEAR+0;"));
    // A bar is appended to each source series, and the next run extends the derived YEAR series
    // with it.
    Engine.AddValue("close", true, 3);
    Engine.AddValue("date", true, 20130101);
    Engine.AddValue("time", true, 1000);
    Engine.Execute();
    EXPECT_EQ(Values("x"), (TValues { 2012, 1990, 2013 }));
    // an invalid date gives no weekday
    Engine.AddValue("date", false, 20131345);
    Engine.Execute();
    EXPECT_EQ(Values("week")[2], 0);
}

TEST_F(TEngineTest, DerivedSeriesNeedTheirSource)
{
    Feed("Close", { 1, 2 });
    // Without Date or Time fed, the derived names do not resolve.
    EXPECT_EQ(Engine.GetVar("year"), nullptr);
    EXPECT_EQ(Engine.GetVar("hour"), nullptr);
    // NewVar never derives: assigning to YEAR makes an ordinary series
    Feed("Date", { 20120105, 20120106 });
    // NewVar creates a plain zero-filled series even though a Date series exists.
    Tbian* year = Engine.NewVar("YEAR", 2);
    EXPECT_EQ(year->Values[0], 0);
}

TEST_F(TEngineTest, TryConst)
{
    Feed("Close", { 7, 8 });
    struct TCase
    {
        const char* Name;
        bool Ok;
        double Value;
    };
    // Plain numbers with an optional leading minus or a leading dot are accepted, while exponents
    // and expressions are rejected. A series name gives its bar-0 value: 7, not the last close 8.
    for (const auto& c :
         { TCase { "5", true, 5 }, TCase { "-2.5", true, -2.5 }, TCase { ".5", true, 0.5 }, TCase { "c", true, 7 },
           TCase { "", false, 0 }, TCase { "1-2", false, 0 }, TCase { "1..2", false, 0 }, TCase { "-", false, 0 },
           TCase { "1e5", false, 0 }, TCase { "abc", false, 0 } }) {
        // The value is preset to -1 to show that every failure sets it to 0.
        double value = -1;
        EXPECT_EQ(Engine.TryConst(c.Name, value), c.Ok) << c.Name;
        EXPECT_EQ(value, c.Value) << c.Name;
    }
    // Parameters are "name=value" strings, matched regardless of case. A value that does not parse
    // as a number fails.
    Engine.Params = { "n=10", "bad=x1" };
    double value = 0;
    EXPECT_TRUE(Engine.TryConst("N", value));
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(Engine.TryConst("bad", value));
    // CAPITAL reads entry 7 divided by 100 (1234 becomes 12.34), and TOTALCAPITAL reads entry 1
    // divided by 100 (250 becomes 2.5).
    const float finance[8] = { 0, 250, 0, 0, 0, 0, 0, 1234 };
    Engine.FinanceData = finance;
    EXPECT_TRUE(Engine.TryConst("CAPITAL", value));
    EXPECT_DOUBLE_EQ(value, 12.34);
    EXPECT_TRUE(Engine.TryConst("totalcapital", value));
    EXPECT_EQ(value, 2.5);
    // ADVANCE reads entry 1, DECLINE entry 2 and INDEXV entry 7. INDEXC maps to entry 3, which is
    // 0 here.
    const float index[8] = { 1, 2, 3, 0, 5, 6, 7, 8 };
    Engine.IndexData = index;
    EXPECT_TRUE(Engine.TryConst("advance", value));
    EXPECT_EQ(value, 2);
    const double advances[2] = { 4, 5 };
    Engine.AppendData("advance", advances, 2); // a series of that name: the word is no constant
    EXPECT_FALSE(Engine.TryConst("advance", value));
    // The failed lookup still zeroes the output value.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(Engine.TryConst("decline", value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(Engine.TryConst("IndexV", value));
    EXPECT_EQ(value, 8);
    EXPECT_FALSE(Engine.TryConst("indexc", value)); // zero goes on to the other rules
    const float shortTable[1] = { 1 };
    Engine.FinanceData = shortTable; // too short: no entry is read past its end
    EXPECT_FALSE(Engine.TryConst("capital", value));
}

TEST_F(TEngineTest, ColorFromName)
{
    // Colours are stored with red in the low byte, so red is 0x0000FF and blue is 0xFF0000.
    EXPECT_EQ(Engine.ColorFromName("colorred"), 0x0000FFu);
    EXPECT_EQ(Engine.ColorFromName("COLORBLUE"), 0xFF0000u);
    EXPECT_EQ(Engine.ColorFromName("COLORLIGHTRED"), Engine.ColorFromName("COLORBROWN"));
    EXPECT_EQ(Engine.ColorFromName("COLORLIGHTMAGENTA"), 0x800080u);
    // COLOR followed by six hex digits is taken as the number itself. Digits that are not hex,
    // unknown names and other words all give white.
    EXPECT_EQ(Engine.ColorFromName("COLOR0000FF"), 0x0000FFu);
    EXPECT_EQ(Engine.ColorFromName("color00ff80"), 0x00FF80u);
    EXPECT_EQ(Engine.ColorFromName("COLORXYZXYZ"), 0xFFFFFFu);
    EXPECT_EQ(Engine.ColorFromName("COLORPURPLE"), 0xFFFFFFu);
    EXPECT_EQ(Engine.ColorFromName("nothing"), 0xFFFFFFu);
    Engine.Params = { "up=COLOR00FF00", "n=5" };
    // A parameter whose value is a colour name resolves to that colour, while a numeric parameter
    // gives white.
    EXPECT_EQ(Engine.ColorFromName("UP"), 0x00FF00u);
    EXPECT_EQ(Engine.ColorFromName("n"), 0xFFFFFFu);
}

TEST_F(TEngineTest, GetField)
{
    // Fields are counted from 1. Field 0, a field past the end and an empty field all return "".
    EXPECT_EQ(TGS::GetField("a,b,c", ",", 1), "a");
    EXPECT_EQ(TGS::GetField("a,b,c", ",", 3), "c");
    EXPECT_EQ(TGS::GetField("a,b,c", ",", 4), "");
    EXPECT_EQ(TGS::GetField("a,b,c", ",", 0), "");
    EXPECT_EQ(TGS::GetField("a,,c", ",", 2), "");
    EXPECT_EQ(TGS::GetField("x,'a,b',y", ",", 2), "'a,b'");
    EXPECT_EQ(TGS::GetField("x,'a,b',y", ",", 3), "y");
    EXPECT_EQ(TGS::GetField("x,'a,b", ",", 2), "'a,b"); // no closing quote: through the end
    EXPECT_EQ(TGS::GetField("'q',x,'r,s'", ",", 4), "s'"); // only the first quoted part protects
    // A delimiter longer than one character splits the same way, and the second field keeps
    // everything after it.
    EXPECT_EQ(TGS::GetField("syline=x::colorred,linethick2", "::", 2), "colorred,linethick2");
}

TEST_F(TEngineTest, ParametersAndConstants)
{
    FeedSmall();
    // Assigning a number, with either = or :=, or assigning an existing parameter's name records a
    // lower-cased parameter instead of a series. M is therefore C*10.
    ASSERT_TRUE(Engine.CompileText("X=5;N:=10;M:=C*N;K:=N;"));
    EXPECT_EQ(Engine.Program, (TLines { "X=5", "N:=10", "M:=C*N", "K:=N" }));
    EXPECT_EQ(Engine.Params, (TLines { "x=5", "n=10", "k=n" }));
    EXPECT_EQ(Values("m"), (TValues { 10, 30, 20, 50, 40 }));
    EXPECT_EQ(Engine.FindVar("x"), nullptr);
    EXPECT_EQ(Engine.Execute(), 4);
}

TEST_F(TEngineTest, ArithmeticAndLogic)
{
    FeedSmall();
    // FeedSmall's closes are 1,3,2,5,4 and its opens are 2,2,3,4,5, as D and Q show.
    ASSERT_TRUE(Engine.CompileText("A:1+2*3;B:=0-5;D:C*-1;E:=C/0;F:=2&1;G:=0|0;H1:=C>=O;H2:=C<=O;H3:=C=O;"
                                   "P:=C^2;Q:=C-O-1;R:=2--1;S:C>O&O>2|C<2;F2:=6&3;F3:=5|2;F4:=C|O;F5:=2.9&7.5;"
                                   "F6:=0-1&6;T1:=1+2^2;T2:=2*3^2;T3:=2^3<9;"));
    EXPECT_EQ(Values("a"), (TValues { 7, 7, 7, 7, 7 }));
    EXPECT_EQ(Values("b"), (TValues { -5, -5, -5, -5, -5 }));
    EXPECT_EQ(Values("d"), (TValues { -1, -3, -2, -5, -4 }));
    // Dividing by zero yields 0 on every bar.
    EXPECT_EQ(Values("e"), (TValues { 0, 0, 0, 0, 0 }));
    // "&" and "|" work bit by bit on the truncated values
    EXPECT_EQ(Values("f"), (TValues { 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Values("f2"), (TValues { 2, 2, 2, 2, 2 }));
    EXPECT_EQ(Values("f3"), (TValues { 7, 7, 7, 7, 7 }));
    EXPECT_EQ(Values("f4"), (TValues { 3, 3, 3, 5, 5 }));
    EXPECT_EQ(Values("f5"), (TValues { 2, 2, 2, 2, 2 }));
    // 0-1 is computed first and truncates to -1, and -1 & 6 gives 6.
    EXPECT_EQ(Values("f6"), (TValues { 6, 6, 6, 6, 6 }));
    // "^" binds looser than "+" and "*": (1+2)^2, (2*3)^2; tighter than "<": 8<9
    EXPECT_EQ(Values("t1"), (TValues { 9, 9, 9, 9, 9 }));
    EXPECT_EQ(Values("t2"), (TValues { 36, 36, 36, 36, 36 }));
    EXPECT_EQ(Values("t3"), (TValues { 1, 1, 1, 1, 1 }));
    EXPECT_EQ(Values("g"), (TValues { 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Values("h1"), (TValues { 0, 1, 0, 1, 0 }));
    EXPECT_EQ(Values("h2"), (TValues { 1, 0, 1, 0, 1 }));
    // No bar here has equal close and open.
    EXPECT_EQ(Values("h3"), (TValues { 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Values("p"), (TValues { 1, 9, 4, 25, 16 }));
    EXPECT_EQ(Values("q"), (TValues { -2, 0, -2, 0, -2 }));
    // 2--1 parses as 2 minus -1.
    EXPECT_EQ(Values("r"), (TValues { 3, 3, 3, 3, 3 }));
    // C>O & (O>2 | C<2): C>O holds at bars 1 and 3, O>2 at bar 3
    EXPECT_EQ(Values("s"), (TValues { 0, 0, 0, 1, 0 }));
}

TEST_F(TEngineTest, NegativeLiteralFailsWithMessage)
{
    FeedSmall();
    // A := with a bare negative literal does not fail the compile. The run stops at that line and
    // queues a message headed by the stock name and formula file, empty here so the head is ":",
    // followed by the line number and the line's text.
    ASSERT_TRUE(Engine.CompileText("Y:C;\nX:=-5;\nZ:C;"));
    EXPECT_EQ(Messages(), TLines { ":\r\n" + G(u8"第2行发现错误:") + "X:=-5" });
    // Only Y is drawn, because the run stopped before Z.
    EXPECT_EQ(Engine.DrawList, TLines { "syline=y::colorwhite," });
    Messages();
    Engine.StkName = "AGK";
    Engine.FormulaFile = "ma.txt";
    // Execute reports the one line that completed before the bad line.
    EXPECT_EQ(Engine.Execute(), 1);
    EXPECT_EQ(Messages(), TLines { "AGK:ma.txt\r\n" + G(u8"第2行发现错误:") + "X:=-5" });
    Messages();
    ASSERT_TRUE(Engine.CompileText("C>NOTHING;"));
    EXPECT_EQ(Engine.Program, TLines { "@TT_0:=C>NOTHING" });
    EXPECT_EQ(Messages(), TLines { ":\r\n" + G(u8"第1行发现错误:") + "@TT_0:=C>NOTHING" });
}

// The chart names its panes when it paints them, after the runs of a load: a run error takes the name it has then,
// and a pane or an overlay that reads the chart's bars takes the chart's.
TEST_F(TEngineTest, ARunErrorIsHeadedByTheChartsNameWhenItIsShown)
{
    // Each case compiles with the stock name AGK, then renames the chart before the messages are
    // taken. The expected EURUSD head shows the name is read when the messages are taken, and the
    // pane's and the overlay's messages both use the chart's name.
    FeedSmall();
    const std::string Bad = "Y:C;\nX:=-5;";
    const std::string Expected = "EURUSD:\r\n" + G(u8"第2行发现错误:") + "X:=-5";
    TGS Pane(&Engine);
    const struct
    {
        const char* Name;
        std::function<void()> Run;
        TGS& Taken;
    } Cases[] = {
        { "the price pane", [&] { Engine.CompileText(Bad); }, Engine },
        { "an indicator pane", [&] { Pane.CompileText(Bad); }, Pane },
        { "an overlay", [&] { Engine.CompileOverlays({ Bad }); }, Engine },
    };
    for (const auto& C : Cases) {
        Engine.StkName = "AGK";
        C.Run();
        Engine.StkName = "EURUSD";
        EXPECT_EQ(C.Taken.TakeMessages(), TLines { Expected }) << C.Name;
    }
}

TEST_F(TEngineTest, DrawListAndColourRotation)
{
    FeedSmall();
    // Lines without a colour take the next one from a six-colour rotation: white, yellow, magenta,
    // green, gray, blue, then white again at A3. X's explicit red does not use up a slot, so Y
    // still gets white.
    ASSERT_TRUE(Engine.CompileText("X:MA(C,5),COLORRED,LINETHICK2;\nY:C;\nZ:C,LINETHICK2;\nC;\nO,POINTDOT;\n"
                                   "W:5;\nA2:C;\nA3:C;\nA4:C;\nA5:C;\nA6:C"));
    EXPECT_EQ(Engine.DrawList,
              (TLines { "syline=x::colorred,linethick2", "syline=y::colorwhite,", "syline=z::coloryellow,linethick2",
                        "syline=c::colormagenta,", "syline=o::colorgreen,pointdot", "syline=w::colorgray,",
                        "syline=a2::colorblue,", "syline=a3::colorwhite,", "syline=a4::coloryellow,",
                        "syline=a5::colormagenta,", "syline=a6::colorgreen," }));
    // W:5 is drawn and is also recorded as a parameter.
    EXPECT_EQ(Engine.Params, TLines { "w=5" });
    // every run rebuilds the list and restarts the rotation
    Engine.Execute();
    EXPECT_EQ(Engine.DrawList[1], "syline=y::colorwhite,");
    EXPECT_EQ(Engine.DrawList.size(), 11u);
}

TEST_F(TEngineTest, AssignmentToAnInputIsSeenByTheLaterLinesOfItsRunOnly)
{
    // C:=C*2 doubles C for B. CLOSE:=MA(CLOSE,2) then averages the doubled values 2,6,4 into
    // 2,4,5. O:=C makes E that result plus 1. After every run, the close and o input series are
    // back to their fed values.
    Feed("Close", { 1, 3, 2 });
    Feed("Open", { 4, 5, 6 });
    ASSERT_TRUE(Engine.CompileText("A:C;\nC:=C*2;\nB:C;\nCLOSE:=MA(CLOSE,2);\nD:C;\nO:=C;\nE:O+1;"));
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(Engine.Execute(), int(Engine.Program.size())) << Engine.ErrorText;
        EXPECT_EQ(Values("a"), (TValues { 1, 3, 2 })) << "run " << run;
        EXPECT_EQ(Values("b"), (TValues { 2, 6, 4 })) << "run " << run;
        EXPECT_EQ(Values("d"), (TValues { 2, 4, 5 })) << "run " << run;
        EXPECT_EQ(Values("e"), (TValues { 3, 5, 6 })) << "run " << run;
        EXPECT_EQ(Values("close"), (TValues { 1, 3, 2 })) << "run " << run;
        EXPECT_EQ(Values("o"), (TValues { 4, 5, 6 })) << "run " << run;
    }
}

TEST_F(TEngineTest, PaneAssigningAnInputLeavesTheSharedBarsAlone)
{
    Feed("Close", { 1, 3, 2 });
    TGS pane(&Engine);
    // The pane sees its own doubled C, so bar 2 is 2*2 = 4, while the main engine's close and a
    // later compile of the main engine see the original bars.
    ASSERT_TRUE(pane.CompileText("C:=C*2;X:C+0;"));
    pane.Execute();
    ASSERT_NE(pane.GetVar("x"), nullptr);
    EXPECT_EQ(pane.GetVar("x")->Values[2], 4);
    EXPECT_EQ(Values("close"), (TValues { 1, 3, 2 }));
    ASSERT_TRUE(Engine.CompileText("Y:C;"));
    EXPECT_EQ(Values("y"), (TValues { 1, 3, 2 }));
}

TEST_F(TEngineTest, HeadlessLinesAreNamedOnTheFirstRun)
{
    FeedSmall();
    ASSERT_TRUE(Engine.CompileText("DRAWTEXT(C>O,H,'Up');"));
    // The condition argument is moved into its own line named L_0_0, and the call is stored under
    // @TT_1.
    EXPECT_EQ(Engine.Program, (TLines { "L_0_0:=C>O", "@TT_1:=DRAWTEXT(L_0_0,H,'Up')" }));
    EXPECT_EQ(Engine.DrawList, TLines { "drawtext=l_0_0,h,'up'" });
    EXPECT_EQ(Values("l_0_0"), (TValues { 0, 1, 0, 1, 0 }));
    // Running again keeps the generated names instead of numbering them anew.
    Engine.Execute();
    EXPECT_EQ(Engine.Program[1], "@TT_1:=DRAWTEXT(L_0_0,H,'Up')");
    // a quoted ":" is no head
    ASSERT_TRUE(Engine.CompileText("DRAWTEXT(C>O,H,'a:b=c');"));
    EXPECT_EQ(Engine.DrawList, TLines { "drawtext=l_0_0,h,'a:b=c'" });
}

TEST_F(TEngineTest, TitleNameAndDrawkStatements)
{
    FeedSmall();
    // TECHNAME and TECHTITLE are stored in lower case, and TRUE sets DRAWK to 1.
    ASSERT_TRUE(Engine.CompileText("TECHNAME:=KDJ;\nTECHTITLE:=KDJ(9,3,3);\nDRAWK:=TRUE;"));
    EXPECT_EQ(Engine.TECHNAME, "kdj");
    EXPECT_EQ(Engine.TECHTITLE, "kdj(9,3,3)");
    EXPECT_EQ(Engine.DRAWK, 1);
    ASSERT_TRUE(Engine.CompileText("DRAWK:=FALSE;\nTECHTITLE:=\x81\x41\x81\x61z"));
    EXPECT_EQ(Engine.DRAWK, 0);
    // This title is kept byte for byte, unlike the ASCII titles above, which are lower-cased.
    EXPECT_EQ(Engine.TECHTITLE, "\x81\x41\x81\x61z");
}

TEST_F(TEngineTest, RunWithoutBarsOrProgram)
{
    // With no bars, Execute returns -1 and leaves DrawList and Params as they were. With bars but
    // an empty program, it also returns -1.
    EXPECT_EQ(Engine.Execute(), -1);
    Engine.Program = { "X:C" };
    Engine.DrawList = { "keep" };
    Engine.Params = { "p=1" };
    EXPECT_EQ(Engine.Execute(), -1);
    EXPECT_EQ(Engine.DrawList, TLines { "keep" });
    EXPECT_EQ(Engine.Params, TLines { "p=1" });
    FeedSmall();
    Engine.Program.clear();
    EXPECT_EQ(Engine.Execute(), -1);
    EXPECT_EQ(Engine.DrawList, TLines { "keep" });
}

TEST_F(TEngineTest, ResultThatIsAlsoAnArgumentReadsTheOldValues)
{
    FeedSmall();
    // An argument that names the line's own result reads the value from before the line. REF(X,1)
    // therefore shifts C to 1,1,3,2,5, and Z keeps C only on bars 1 and 3, where C>O.
    ASSERT_TRUE(Engine.CompileText("X:=C;X:=REF(X,1);Y:=C;Y:=MA(Y,2);Z:=C;Z:=IF(C>O,Z,0);"));
    EXPECT_EQ(Values("x"), (TValues { 1, 1, 3, 2, 5 }));
    EXPECT_EQ(Values("y"), (TValues { 1, 2, 2.5, 3.5, 4.5 }));
    EXPECT_EQ(Values("z"), (TValues { 0, 3, 0, 5, 0 }));
}

TEST_F(TEngineTest, SharedTemporaryKeepsItsValue)
{
    FeedSmall();
    // C*O appears inside both SUM arguments, and each bar's result must still count it twice.
    ASSERT_TRUE(Engine.CompileText("X:=SUM(C*O+H*L,1)+SUM(C*O,1);"));
    // C*O+H*L + C*O at every bar
    EXPECT_EQ(Values("x"), (TValues { 4, 20, 15, 64, 64 }));
}

TEST_F(TEngineTest, StoppedRunKeepsWhatWasComputed)
{
    FeedSmall();
    ASSERT_TRUE(Engine.CompileText("A:C+1;\nB:WINNER(C);\nD:C+2;"));
    EXPECT_EQ(Engine.Execute(), 1);
    EXPECT_EQ(Engine.ErrorText, G(u8"尚不支持: WINNER函数 !"));
    // The error goes to ErrorText and no message is queued. A stays computed, D is never created,
    // and B still appears in DrawList.
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Values("a"), (TValues { 2, 4, 3, 6, 5 }));
    EXPECT_EQ(Engine.FindVar("d"), nullptr);
    EXPECT_EQ(Engine.DrawList, (TLines { "syline=a::colorwhite,", "syline=b::coloryellow," }));
}

} // namespace
