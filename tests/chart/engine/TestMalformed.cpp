/*
 * Each malformed, overflowing or out-of-range formula must either be refused with an error text,
 * or compile and run twice with every variable left finite at every bar. The data is made hostile
 * before each compile: a NaN and an infinity under "amount", and inputs near the largest double.
 * The other tests cover limits of size. Three hundred nested MA calls or summed terms compile.
 * Over-long programs are refused while the previous program stays, and a close series filled to
 * Tbian::Capacity takes windows and forward references beyond its end.
 */
#include "EngineTest.h"

#include <cmath>

namespace {

// Parameterised over the formula text; each string passed to INSTANTIATE_TEST_SUITE_P below is one
// case.
class TMalformedTest : public TEngineTest, public ::testing::WithParamInterface<const char*>
{
};

// No formula, however malformed, may crash, read outside a series or leave a value that is not a finite number.
TEST_P(TMalformedTest, CompilesOrFailsCleanly)
{
    FeedSmall();
    // A NaN and an infinity under "amount" give the AMOUNT cases non-finite input to read.
    const double odd[] = { std::nan(""), INFINITY };
    Engine.AppendData("amount", odd, 2);
    // A close near the largest double makes C*C*C, C^1000, POW and MOD(C*1e300,2) overflow unless
    // the engine keeps its results finite.
    Engine.AddValue("close", true, 1e308);
    for (const char* input : { "open", "high", "low", "vol", "date", "time" }) {
        // The other inputs sit at the opposite extreme, so sums and differences with the close can
        // overflow as well.
        Engine.AddValue(input, true, -1e308);
    }
    const std::string text = GetParam();
    const bool compiled = Engine.CompileText(text);
    if (compiled) {
        const int stop = Engine.Execute();
        // A run may stop anywhere from -1 up to the program's size, but not outside it.
        EXPECT_GE(stop, -1);
        EXPECT_LE(stop, int(Engine.Program.size()));
        Engine.Execute(); // a second run over the rewritten program
    } else {
        // A refusal must always leave an error text behind.
        EXPECT_FALSE(Engine.ErrorText.empty()) << text;
    }
    // Checks every variable at every bar, including those a formula defined before it failed or
    // stopped.
    for (int k = 0; k < Engine.Vars.Count(); ++k) {
        const Tbian* s = Engine.Vars.Item(k);
        for (int i = 0; i < Engine.GetDataCount(); ++i) {
            ASSERT_TRUE(std::isfinite(s->Values[std::size_t(i)])) << text << ": " << s->Name << " at " << i;
        }
    }
}

// TNameByText names each case after its formula text.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TMalformedTest,
    ::testing::Values("X:=C/0;", "X:MOD(C,0);", "X:MOD(C*1e300,2);", "X:MA(C,0);", "X:MA(C,-5);", "X:HHV(C,-3);",
                      "X:LLVBARS(C,-3);", "X:REF(C,-100000);", "X:REF(C,99999999999999999999999);",
                      "X:REF(C,0-99999999999999999);", "X:SUM(C,-1);", "X:COUNT(C,99999999999);",
                      "X:XMA(C,99999999999);", "X:WMA(C,99999999999);", "X:SLOPE(C,1);", "X:STD(C,99999999999);",
                      "X:SMA(C,1,5);", "X:UPNDAY(C,-1);", "X:LAST(C,-1,-2);", "X:LAST(C,99999999999,1);",
                      "X:FILTER(C,-1);", "X:FILTER(C,99999999999);", "X:BACKSET(C>0,-5);",
                      "X:BACKSET(C>0,99999999999);", "X:SUMBARS(C,-1);", "X:SUMBARS(C,1e9);", "X:EXIST(C,99999999999);",
                      "X:EVERY(C,99999999999);", "X:NDAY(C,O,99999999999);", "X:SQRT(0-C);", "X:LOG(0);", "X:LN(0-1);",
                      "X:EXP(1000);", "X:POW(C,1000);", "X:POW(0,0-1);", "X:ASIN(2);", "X:TAN(90);", "X:=C*C*C;",
                      "X:=C^1000;", "X:=AMOUNT+1;", "X:MA(AMOUNT,3);", "X:DYNAINFO(5);", "X:FINANCE(100);",
                      "X:RGB(1e30,0,0);", "X:INPUT(A,B,C,D);", "X:YEAR+MONTH+WEEK+DATETODAY+FROMOPEN;", "X:QQQ+1;",
                      "X:=((((C", ")))", "X:=C)(", "X:=()", "X:()", "(", ")", "X:=,,,", ";;;", ":=", "X:==", "X:==C",
                      "=", ":", "'", "X:'abc", "X:'a''b'c", "X:IF(C,1);", "X:MA(C);", "X:MA();", "X:MA(,);",
                      "X:MA(C,,5);", "X:DRAWTEXT(", "X:DRAWTEXT(C>O,H,'a)b');", "X:=C+')'+O+'(';",
                      "DRAWTEXT(C>O,H,'x,y'),COLORRED", "X:C,,,COLORRED", "X:=C<>O;", "X:=C==O;", "X:=C=<O;", "X:=-C;",
                      "X:=C--O;", "X:=C+-O;", "X:=C*(-O);", "-", "--", "X:=C-", "X:=*C", "X:=&|", "A:=B;B:=A;", "C:=C;",
                      "@TT_0:=C;", "X:@_0_0+1;", "{comment", "X:=C;\nTECHTITLE:=\x81\x41(\x81\x61)",
                      "X:\x81\x41\x81\x61+1;", "X:MA(C,5) AND OR AND C;", "X:=C AND;", "WINNER", "X:WINNER(C)+1;",
                      "X:CLOSE+OPEN(1);", "X:MA(MA(MA(MA(MA(MA(MA(MA(MA(MA(C,2),2),2),2),2),2),2),2),2),2);"),
    TestSupport::TNameByText());

TEST_F(TEngineTest, DeeplyNestedAndVeryLongFormulas)
{
    FeedSmall();
    std::string nested = "C";
    for (int k = 0; k < 300; ++k) {
        nested = "MA(" + nested + ",2)";
    }
    ASSERT_TRUE(Engine.CompileText("X:" + nested + ";"));
    EXPECT_EQ(Engine.Execute(), int(Engine.Program.size()));
    // Builds "X:=C+C+...+C" with Terms terms.
    auto sum = [](int Terms) {
        std::string text = "X:=C";
        for (int k = 1; k < Terms; ++k) {
            text += "+C";
        }
        return text;
    };
    ASSERT_TRUE(Engine.CompileText(sum(300)));
    // The close at bar 1 is 3, so 300 terms give 900.
    EXPECT_EQ(Values("x")[1], 3.0 * 300);
    const auto program = Engine.Program;
    // past 1000 compiled lines or 4000 characters a statement is refused, and the old program stays
    EXPECT_FALSE(Engine.CompileText(sum(1500)));
    EXPECT_EQ(Engine.ErrorText, G(u8"第 1 行:程序过长!"));
    // Twenty thousand parentheses pass the 4000-character limit and get the same refusal as too
    // many compiled lines.
    EXPECT_FALSE(Engine.CompileText("X:=" + std::string(20000, '(') + "C;"));
    EXPECT_EQ(Engine.ErrorText, G(u8"第 1 行:程序过长!"));
    std::string many;
    for (int k = 0; k < 600; ++k) {
        many.append("A").append(std::to_string(k)).append(":=C+O*H;\n");
    }
    EXPECT_FALSE(Engine.CompileText(many));
    EXPECT_EQ(Engine.ErrorText, G(u8"第 501 行:程序过长!"));
    // The program saved after sum(300) is unchanged, so none of the three refusals touched it.
    EXPECT_EQ(Engine.Program, program);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TEngineTest, FullCapacitySeries)
{
    // Every bar is 2, so HHV is 2 and XMA starts at 2 even with windows of 30000 bars.
    const std::vector<double> bars(Tbian::Capacity, 2.0);
    Feed("Close", bars);
    ASSERT_TRUE(Engine.CompileText("X:REF(C,-5);Y:HHV(C,30000);Z:XMA(C,30000);W:=C*2;"));
    EXPECT_EQ(Engine.Execute(), 4);
    // REF with -5 looks five bars past the last one and yields 0 there.
    EXPECT_EQ(Values("x")[Tbian::Capacity - 1], 0);
    EXPECT_EQ(Values("y")[Tbian::Capacity - 1], 2);
    EXPECT_EQ(Values("z")[0], 2);
    EXPECT_EQ(Values("w")[Tbian::Capacity - 1], 4);
}

} // namespace
