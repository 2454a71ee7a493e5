/*
 * Checks the values of the formula functions on small fixed series, bar by bar. Each table row is
 * compiled as "X:=expression;", run, and compared with hand-worked values within 1e-12. The
 * fixture tests that follow cover partial windows, reruns after the data changes, and statements
 * that fill Params and InputSlots. They also cover the drawing directives and the run-time
 * failures, where Execute stops at the failing statement and later statements never run.
 */
#include "EngineTest.h"
#include "TCommaNumbers.h"

#include <cmath>

namespace {

using TValues = std::vector<double>;
using TLines = std::vector<std::string>;

// One function row: the expression, and its expected value on each of the five bars.
struct TFuncCase
{
    const char* Expression;
    TValues Expected;
};

class TFunctionTest : public TEngineTest, public ::testing::WithParamInterface<TFuncCase>
{
};

// On the five bars of FeedSmall: C 1 3 2 5 4, O 2 2 3 4 5, H 2 4 3 6 6, L 0 2 1 4 4, V 10 20 30 40 50.
TEST_P(TFunctionTest, ValuesWorkedOutByHand)
{
    // The five bars listed above, which every row's expected values are worked from.
    FeedSmall();
    const std::string text = std::string("X:=") + GetParam().Expression + ";";
    ASSERT_TRUE(Engine.CompileText(text)) << Engine.ErrorText;
    // Execute returns the number of statements it ran, so a full count means that nothing failed
    // part way.
    ASSERT_EQ(Engine.Execute(), int(Engine.Program.size())) << text << ": " << Engine.ErrorText;
    ExpectSeries(Values("x"), GetParam().Expected, text, 1e-12);
}

// Worked: DMA(C,0.5) gives 0.5 × 3 + 0.5 × 1 = 2 at bar 1. SMA(C,3,1) starts from 0, so bar 0 is
// 1/3 and bar 1 is (3 + 2/3) / 3 = 11/9. With N 0, SUM and COUNT run over all bars so far, while
// HHV and LLV return X itself; REF with a negative N looks ahead and gives 0 past the last bar.
INSTANTIATE_TEST_SUITE_P(
    Window, TFunctionTest,
    ::testing::Values(
        TFuncCase { "MA(C,2)", { 1, 2, 2.5, 3.5, 4.5 } }, TFuncCase { "SUM(C,2)", { 1, 4, 5, 7, 9 } },
        TFuncCase { "SUM(C,0)", { 1, 4, 6, 11, 15 } },
        TFuncCase { "EMA(C,2)", { 1, 3, 7.0 / 3, 37.0 / 9, 109.0 / 27 } },
        TFuncCase { "EXPMA(C,2)", { 1, 3, 7.0 / 3, 37.0 / 9, 109.0 / 27 } },
        // N below 1: 2X[i] + (N-1)R[i-1] over N+1; a division by zero gives 0
        TFuncCase { "EMA(C,0)", { 1, 5, -1, 11, -3 } }, TFuncCase { "EXPMA(C,-1)", { 1, 0, 0, 0, 0 } },
        TFuncCase { "DMA(C,0.5)", { 1, 2, 2, 3.5, 3.75 } },
        // every later bar overflows and is stored as 0
        TFuncCase { "DMA(POW(10,307)*C,50)", { 1e307, 0, 0, 0, 0 } },
        TFuncCase { "SMA(C,3,1)", { 1.0 / 3, 11.0 / 9, 40.0 / 27, 215.0 / 81, 754.0 / 243 } },
        TFuncCase { "WMA(C,2)", { 1, 7.0 / 3, 7.0 / 3, 4, 13.0 / 3 } },
        TFuncCase { "FORECAST(C,2)", { 1, 3, 2, 5, 4 } }, TFuncCase { "XMA(C,3)", { 2, 2, 10.0 / 3, 11.0 / 3, 4.5 } },
        TFuncCase { "SLOPE(C,3)", { 0, 2, 0.5, 1, 1 } }, TFuncCase { "REF(C,1)", { 1, 1, 3, 2, 5 } },
        TFuncCase { "REF(C,-1)", { 3, 2, 5, 4, 0 } }, TFuncCase { "REF(C,0)", { 1, 3, 2, 5, 4 } },
        TFuncCase { "HHV(C,2)", { 1, 3, 3, 5, 5 } }, TFuncCase { "LLV(C,2)", { 1, 1, 2, 2, 4 } },
        TFuncCase { "LLV(C,0)", { 1, 3, 2, 5, 4 } }, TFuncCase { "HHV(C,0)", { 1, 3, 2, 5, 4 } },
        TFuncCase { "HHVBARS(C,0)", { 0, 0, 1, 0, 1 } }, TFuncCase { "HHV(0-C,2)", { -1, -1, -2, -2, -4 } },
        TFuncCase { "LLV(C+2000000,2)", { 2000001, 2000001, 2000002, 2000002, 2000004 } },
        TFuncCase { "HHVBARS(C,3)", { 0, 0, 1, 0, 1 } }, TFuncCase { "LLVBARS(C,2)", { 0, 1, 0, 1, 0 } },
        TFuncCase { "COUNT(C>O,3)", { 0, 1, 1, 2, 1 } }, TFuncCase { "COUNT(C>O,0)", { 0, 1, 1, 2, 2 } },
        TFuncCase { "FILTER(C>0,2)", { 1, 0, 0, 1, 0 } },
        // the N bars ending at each bar with X = 1, as every window of N bars; N below 1 reaches bar 0
        TFuncCase { "BACKSET(C>O,1)", { 0, 1, 0, 1, 0 } }, TFuncCase { "BACKSET(C>O,2)", { 1, 1, 1, 1, 0 } },
        TFuncCase { "BACKSET(C>4,0)", { 1, 1, 1, 1, 0 } }, TFuncCase { "SUMBARS(C,4)", { 0, 1, 1, 0, 1 } }),
    TestSupport::TNameBy<&TFuncCase::Expression>());

// Each window of three holds a full set of bars from bar 2 on, and bars 0 and 1 repeat bar 2's
// value. At bar 3 the window 3 2 5 has a mean of 10/3 and squared deviations summing to 42/9; over
// N - 1 that gives the 7/3 of VAR. With N 6 over five bars every value is 0.
INSTANTIATE_TEST_SUITE_P(
    Statistics, TFunctionTest,
    ::testing::Values(TFuncCase { "STD(C,3)", { 1, 1, 1, std::sqrt(7.0 / 3), std::sqrt(7.0 / 3) } },
                      TFuncCase { "STDP(C,3)",
                                  { std::sqrt(2.0 / 3), std::sqrt(2.0 / 3), std::sqrt(2.0 / 3), std::sqrt(14.0 / 9),
                                    std::sqrt(14.0 / 9) } },
                      TFuncCase { "VAR(C,3)", { 1, 1, 1, 7.0 / 3, 7.0 / 3 } },
                      TFuncCase { "VARP(C,3)", { 2.0 / 3, 2.0 / 3, 2.0 / 3, 14.0 / 9, 14.0 / 9 } },
                      TFuncCase { "DEVSQ(C,3)", { 2, 2, 2, 42.0 / 9, 42.0 / 9 } },
                      TFuncCase { "AVEDEV(C,3)", { 2.0 / 3, 2.0 / 3, 2.0 / 3, 10.0 / 9, 10.0 / 9 } },
                      TFuncCase { "STD(C,6)", { 0, 0, 0, 0, 0 } }),
    TestSupport::TNameBy<&TFuncCase::Expression>());

// The angles are in degrees, so SIN(90) and ASIN(1) meet at 90. CEILING, FLOOR and INTPART differ
// only below zero: for -0.5 they give 0, -1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Unary, TFunctionTest,
    ::testing::Values(
        TFuncCase { "SIN(90)", { 1, 1, 1, 1, 1 } }, TFuncCase { "COS(0)", { 1, 1, 1, 1, 1 } },
        TFuncCase { "TAN(45)", { 1, 1, 1, 1, 1 } }, TFuncCase { "ASIN(1)", { 90, 90, 90, 90, 90 } },
        TFuncCase { "ACOS(1)", { 0, 0, 0, 0, 0 } }, TFuncCase { "ACOS(0)", { 90, 90, 90, 90, 90 } },
        TFuncCase { "ATAN(1)", { 45, 45, 45, 45, 45 } },
        // each undoes its partner
        TFuncCase { "SIN(ASIN(0.5))", { 0.5, 0.5, 0.5, 0.5, 0.5 } },
        TFuncCase { "COS(ACOS(C/5))", { 0.2, 0.6, 0.4, 1, 0.8 } }, TFuncCase { "TAN(ATAN(C))", { 1, 3, 2, 5, 4 } },
        TFuncCase { "ABS(0-C)", { 1, 3, 2, 5, 4 } }, TFuncCase { "SQRT(C*C)", { 1, 3, 2, 5, 4 } },
        TFuncCase { "EXP(0)", { 1, 1, 1, 1, 1 } }, TFuncCase { "LOG(100)", { 2, 2, 2, 2, 2 } },
        TFuncCase { "LN(C)", { 0, std::log(3.0), std::log(2.0), std::log(5.0), std::log(4.0) } },
        TFuncCase { "REVERSE(C)", { -1, -3, -2, -5, -4 } }, TFuncCase { "CEILING(C/2)", { 1, 2, 1, 3, 2 } },
        TFuncCase { "CEILING(0-C/2)", { 0, -1, -1, -2, -2 } }, TFuncCase { "FLOOR(C/2)", { 0, 1, 1, 2, 2 } },
        TFuncCase { "FLOOR(0-C/2)", { -1, -2, -1, -3, -2 } }, TFuncCase { "INTPART(0-C/2)", { 0, -1, -1, -2, -2 } },
        TFuncCase { "NOT(C>O)", { 1, 0, 1, 0, 1 } }, TFuncCase { "SGN(C-O)", { -1, 1, -1, 1, -1 } },
        TFuncCase { "BARSCOUNT(C)", { 1, 2, 3, 4, 5 } }, TFuncCase { "BARSLAST(C>O)", { 0, 0, 1, 0, 1 } },
        TFuncCase { "BARSSINCE(C>O)", { 0, 0, 1, 2, 3 } }, TFuncCase { "BARSLAST(1)", { 0, 0, 0, 0, 0 } }),
    TestSupport::TNameBy<&TFuncCase::Expression>());

// C > O holds only at bars 1 and 3. MOD keeps the dividend's sign and gives 0 for a divisor of 0.
// EVERY with N of 0 or below is 1 whatever X is. BETWEEN accepts its bounds in either order, RANGE
// only as low then high, and both give 0 when C equals a bound, as at bar 4, where C and L are
// both 4.
INSTANTIATE_TEST_SUITE_P(
    PairsAndConditions, TFunctionTest,
    ::testing::Values(
        TFuncCase { "MAX(C,O)", { 2, 3, 3, 5, 5 } }, TFuncCase { "MIN(C,O)", { 1, 2, 2, 4, 4 } },
        TFuncCase { "MAX(C,3)", { 3, 3, 3, 5, 4 } }, TFuncCase { "POW(C,2)", { 1, 9, 4, 25, 16 } },
        TFuncCase { "MOD(C,2)", { 1, 1, 0, 1, 0 } }, TFuncCase { "MOD(0-C,2)", { -1, -1, 0, -1, 0 } },
        TFuncCase { "MOD(C,0)", { 0, 0, 0, 0, 0 } }, TFuncCase { "CROSS(C,O)", { 0, 1, 0, 1, 0 } },
        TFuncCase { "IF(C>O,C,O)", { 2, 3, 3, 5, 5 } }, TFuncCase { "IF(C>O,1,0)", { 0, 1, 0, 1, 0 } },
        TFuncCase { "BARSLASTCOUNT(C>2)", { 0, 1, 0, 1, 2 } }, TFuncCase { "UPNDAY(C,1)", { 0, 1, 0, 1, 0 } },
        TFuncCase { "DOWNNDAY(C,1)", { 0, 0, 1, 0, 1 } }, TFuncCase { "UPNDAY(V,2)", { 0, 0, 1, 1, 1 } },
        TFuncCase { "NDAY(H,L,2)", { 0, 1, 1, 1, 1 } }, TFuncCase { "NDAY(C,O,1)", { 0, 1, 0, 1, 0 } },
        TFuncCase { "NDAY(C,O,0)", { 1, 1, 1, 1, 1 } }, TFuncCase { "NDAY(C,O,-2)", { 0, 0, 0, 0, 0 } },
        TFuncCase { "EXIST(C>O,2)", { 0, 1, 1, 1, 1 } }, TFuncCase { "EVERY(C>1.5,2)", { 0, 0, 1, 1, 1 } },
        TFuncCase { "EVERY(C>1.5,0)", { 1, 1, 1, 1, 1 } }, TFuncCase { "EVERY(C>9,-1)", { 1, 1, 1, 1, 1 } },
        TFuncCase { "LAST(C>1.5,3,1)", { 0, 0, 0, 0, 1 } }, TFuncCase { "LAST(C>1.5,1,3)", { 0, 0, 0, 0, 0 } },
        TFuncCase { "BETWEEN(C,L,H)", { 1, 1, 1, 1, 0 } }, TFuncCase { "BETWEEN(C,H,L)", { 1, 1, 1, 1, 0 } },
        TFuncCase { "BETWEEN(2.5,C,O)", { 0, 1, 1, 0, 0 } }, TFuncCase { "RANGE(C,L,H)", { 1, 1, 1, 1, 0 } },
        TFuncCase { "RANGE(C,H,L)", { 0, 0, 0, 0, 0 } }),
    TestSupport::TNameBy<&TFuncCase::Expression>());

TEST_F(TEngineTest, ExamplesOnFourBars)
{
    // Only Close is fed: four bars of 1, 2, 3, 4.
    Feed("Close", { 1, 2, 3, 4 });
    ASSERT_TRUE(Engine.CompileText("A:=MA(C,3);B:=SUM(C,3);D:=SUM(C,0);E:=EMA(C,3);F:=REF(C,1);G:=SIN(90);"));
    // Until three bars exist, MA averages the bars so far: (1 + 2) / 2 = 1.5 at bar 1.
    EXPECT_EQ(Values("a"), (TValues { 1, 1.5, 2, 3 }));
    EXPECT_EQ(Values("b"), (TValues { 1, 3, 6, 9 }));
    EXPECT_EQ(Values("d"), (TValues { 1, 3, 6, 10 }));
    ExpectSeries(Values("e"), { 1, 2, 8.0 / 3, 10.0 / 3 }, "EMA", 1e-12);
    EXPECT_EQ(Values("f")[0], 1);
    ExpectSeries(Values("g"), { 1, 1, 1, 1 }, "SIN", 1e-12);
}

TEST_F(TEngineTest, RerunsGiveFreshValues)
{
    FeedSmall();
    ASSERT_TRUE(Engine.CompileText("F:=FILTER(C>2,1);B:=BACKSET(C>4,1);"));
    EXPECT_EQ(Values("f"), (TValues { 0, 1, 0, 1, 0 }));
    EXPECT_EQ(Values("b"), (TValues { 0, 0, 0, 1, 0 }));
    // After this and the write below, C is above 2 only at bar 1 and never above 4. The 1s that
    // the first run set at bar 3 must therefore be gone after the rerun.
    Engine.AddValue("close", false, 1); // the last bar changes: bars set by the earlier run must not stay
    Engine.Execute();
    Engine.FindVar("close")->Values[3] = 0;
    Engine.Execute();
    EXPECT_EQ(Values("f"), (TValues { 0, 1, 0, 0, 0 }));
    EXPECT_EQ(Values("b"), (TValues { 0, 0, 0, 0, 0 }));
}

TEST_F(TEngineTest, ParameterProducers)
{
    FeedSmall();
    // Zeroed except for the one entry each DYNAINFO and FINANCE call reads.
    float dyna[65] = {};
    dyna[3] = 12.5f;
    float finance[65] = {};
    finance[64] = 1234.5f;
    Engine.DynaInfoData = dyna;
    Engine.FinanceData = finance;
    ASSERT_TRUE(Engine.CompileText("N:=INPUT(1,100,5,10);M:=INPUT(2,3,4,X);K:=CONST(C);R:=REFDATE(C,1120103);"
                                   "S:=REFDATE(C,1120109);D:=DYNAINFO(3);F:=FINANCE(64);U:=RGB(255,0,0);"
                                   "W:=RGB(300,-1,16);Y:=C*N+D;"));
    // INPUT lists its current value, or the name in lower case when that is a name. CONST gives
    // the last close, 4, with three decimals. RGB writes blue, green, red as hex after clamping
    // each component to 0..255, so 300, -1, 16 becomes 10 00 FF. S, whose date does not match,
    // adds nothing.
    EXPECT_EQ(
        Engine.Params,
        (TLines { "n=10", "m=x", "k=4.000", "r=2.000", "d=12.500", "f=1234.500", "u=COLOR0000FF", "w=COLOR1000FF" }));
    EXPECT_EQ(Engine.InputSlots[0].Name, "n");
    EXPECT_EQ(Engine.InputSlots[0].Min, 1);
    EXPECT_EQ(Engine.InputSlots[0].Max, 100);
    EXPECT_EQ(Engine.InputSlots[0].Default, 5);
    EXPECT_EQ(Engine.InputSlots[0].Current, 10);
    EXPECT_EQ(Engine.InputSlots[1].Name, "m");
    // A name given as the current value leaves the slot's number at 0.
    EXPECT_EQ(Engine.InputSlots[1].Current, 0);
    EXPECT_EQ(Engine.InputSlots[2].Name, "");
    EXPECT_EQ(Engine.ColorFromName("u"), 0x0000FFu);
    // N is 10 and D is 12.5, so Y is 10C + 12.5: 22.5 at bar 0.
    EXPECT_EQ(Values("y"), (TValues { 22.5, 42.5, 32.5, 62.5, 52.5 }));
    // every run rebuilds the slots and the list
    Engine.Execute();
    EXPECT_EQ(Engine.Params.size(), 8u);
    EXPECT_EQ(Engine.InputSlots[2].Name, "");
}

// The engine reads the values it writes into its parameter list as numbers of the program, also under a user's
// locale with a decimal comma.
TEST_F(TEngineTest, ParameterValuesReadBackAsNumbersUnderACommaLocale)
{
    // The guard sets a decimal-comma locale for this test; the test asserts that the switch
    // worked.
    const TestSupport::TCommaNumbers comma;
    ASSERT_TRUE(comma.Ok);
    FeedSmall();
    ASSERT_TRUE(Engine.CompileText("K:=CONST(C);Y:=C*K;"));
    EXPECT_EQ(Engine.Params, (TLines { "k=4.000" }));
    // "4.000" must read back as 4, not as a truncated or rejected number, so Y is 4C.
    EXPECT_EQ(Values("y"), (TValues { 4, 12, 8, 20, 16 }));
}

TEST_F(TEngineTest, DrawingDirectives)
{
    FeedSmall();
    ASSERT_TRUE(Engine.CompileText("STICKLINE(C>O,C,O,2,0);\nDRAWICON(C>O,L,1);\nPLOYLINE(C,C);\nBTX(C);"));
    // The directives are kept in lower case with their arguments; STICKLINE's and DRAWICON's
    // condition is lifted into the temporary l_0_0.
    EXPECT_EQ(Engine.DrawList, (TLines { "stickline=l_0_0,c,o,2,0", "drawicon=l_0_0,l,1", "ployline=c,c", "btx=c" }));
    EXPECT_EQ(Engine.FindVar("@tt_1"), nullptr);
}

// The expected ErrorText as UTF-8, converted with G before it is compared.
struct TErrorCase
{
    const char* Formula;
    std::u8string_view Error;
};

class TFunctionErrorTest : public TEngineTest, public ::testing::WithParamInterface<TErrorCase>
{
};

TEST_P(TFunctionErrorTest, FailsSilentlyWithText)
{
    FeedSmall();
    float dyna[3] = {};
    Engine.DynaInfoData = dyna;
    // The failing statement stands between two good ones, so a run that stops there has run
    // exactly one statement and never creates Z.
    ASSERT_TRUE(Engine.CompileText(std::string("A:C;\nX:") + GetParam().Formula + ";\nZ:C;"));
    EXPECT_EQ(Engine.Execute(), 1) << GetParam().Formula;
    // The length or count argument is checked before the series, so MA(Q,R) reports R. SMA's count
    // arguments report with a different wording. Some failures, such as SIN(Q), leave the text
    // empty.
    EXPECT_EQ(Engine.ErrorText, G(GetParam().Error)) << GetParam().Formula;
    // Run-time failures set ErrorText only and raise no message.
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Engine.FindVar("z"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, TFunctionErrorTest,
    ::testing::Values(
        TErrorCase { "MA(Q,5)", u8"q未定义!" }, TErrorCase { "MA(Q,R)", u8"r未定义!" },
        TErrorCase { "STD(Q,R)", u8"r未定义!" }, TErrorCase { "STD(Q,3)", u8"q未定义!" },
        TErrorCase { "SMA(C,Q,1)", u8"q没有定义!" }, TErrorCase { "SMA(C,3,Q)", u8"q没有定义!" },
        TErrorCase { "SMA(Q,3,1)", u8"" }, TErrorCase { "EXIST(C,0)", u8"EXIST(X,N) N不能小于1!" },
        TErrorCase { "BARSLASTCOUNT(Q)", u8"q未定义!" }, TErrorCase { "NDAY(C,Q,2)", u8"q未定义!" },
        TErrorCase { "UPNDAY(C,Q)", u8"q未定义!" }, TErrorCase { "LAST(C,3,Q)", u8"q未定义!" },
        TErrorCase { "EVERY(Q,2)", u8"q未定义!" }, TErrorCase { "CONST(Q)", u8"q未定义!" },
        TErrorCase { "RGB(1,Q,1)", u8"q未定义!" }, TErrorCase { "REFDATE(Q,1)", u8"q未定义!" },
        TErrorCase { "REFDATE(C,Q)", u8"q未定义!" }, TErrorCase { "WINNER(C)", u8"尚不支持: WINNER函数 !" },
        TErrorCase { "COST(10)", u8"尚不支持: COST函数 !" }, TErrorCase { "PEAK(1,5,1)", u8"尚不支持: PEAK函数 !" },
        TErrorCase { "TROUGH(1,5,1)", u8"尚不支持: TROUGH函数 !" }, TErrorCase { "MA(C,0)", u8"MA(X,N) N不能小于1!" },
        TErrorCase { "XMA(C,0)", u8"XMA(X,N) N不能小于1!" },
        TErrorCase { "WMA(C,0)", u8"WMA(X,N) N不能小于1!" }, TErrorCase { "SLOPE(C,0)", u8"SLOPE(X,N) N不能小于1!" },
        TErrorCase { "STD(C,1)", u8"STD(X,N) N不能小于2!" }, TErrorCase { "AVEDEV(C,0)", u8"AVEDEV(X,N) N不能小于1!" },
        TErrorCase { "SMA(C,0,1)", u8"SMA(X,N,M) N不能小于1!" },
        // failures without a text
        TErrorCase { "SIN(Q)", u8"" }, TErrorCase { "MAX(C,Q)", u8"" }, TErrorCase { "IF(1,C,O)", u8"" },
        TErrorCase { "IF(C,Q,O)", u8"" }, TErrorCase { "BETWEEN(C,Q,H)", u8"" }, TErrorCase { "DYNAINFO(3)", u8"" },
        TErrorCase { "DYNAINFO(0)", u8"" }, TErrorCase { "FINANCE(1)", u8"" }),
    TestSupport::TNameBy<&TErrorCase::Formula>());

TEST_F(TEngineTest, RefDateNeedsDateInput)
{
    // Only Close is fed, with no Date series, so REFDATE fails before it writes any parameter and
    // Execute runs no statement.
    Feed("Close", { 1, 2 });
    ASSERT_TRUE(Engine.CompileText("X:REFDATE(C,1120103);"));
    EXPECT_EQ(Engine.Execute(), 0);
    EXPECT_EQ(Engine.ErrorText, G(u8"没有Date原始数据,不能使用:REFDATE!"));
    EXPECT_TRUE(Engine.Params.empty());
}

} // namespace
