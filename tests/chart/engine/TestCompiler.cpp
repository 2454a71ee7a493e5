/*
 * Checks that the formula compiler flattens source text into statements with at most one operator
 * or call each, lifting inner parts into temporaries. A table of source and expected program runs
 * through the fixture's Compiled helper and must raise no message. The later tests cover the
 * per-line statement limit, the CountOps and FindAssigned helpers, the error texts, which errors
 * also raise a message, and what CompileText leaves in Source, Program and StartBar after running
 * the result.
 */
#include "EngineTest.h"

#include <cmath>

namespace {

// One compiler row: the source text and the statements expected from it, without their ";".
struct TCompileCase
{
    const char* Text;
    std::vector<std::string> Program;
};

// Rows worth noting: "A>BANDC>D" shows that a word operator needs blanks around it; "A:=1;;B:=2"
// shows that an empty statement ends its line, so B is never compiled; and the reassignment row
// shows that a name stops standing for its expression once it is assigned again.
class TCompilerTest : public TEngineTest, public ::testing::WithParamInterface<TCompileCase>
{
};

TEST_P(TCompilerTest, CompilesToProgram)
{
    // The source text is streamed on failure so the failing row can be told apart.
    EXPECT_EQ(Compiled(GetParam().Text), GetParam().Program) << GetParam().Text;
    // A compile that succeeds must not raise any message.
    EXPECT_TRUE(Messages().empty());
}

// Every program below is written out by hand from the language's rules.
INSTANTIATE_TEST_SUITE_P(
    Constructs, TCompilerTest,
    ::testing::Values(
        // assignments, parameters, signs
        TCompileCase { "X=5;", { "X=5" } }, TCompileCase { "N:=10;", { "N:=10" } },
        TCompileCase { "X:=-5;", { "X:=-5" } }, TCompileCase { "X:=0-5;", { "X:=0-5" } },
        TCompileCase { "X:=C*-1;", { "X:=C*-1" } },
        // blanks dropped, upper case outside quotes, one ";" dropped
        TCompileCase { "  x : ma( c , 5 ) ;", { "X:MA(C,5)" } },
        // word operators
        TCompileCase { "A>B AND C>D", { "@_0_0:=A>B", "@_0_1:=C>D", "@_0_0&@_0_1" } },
        TCompileCase { "(A>B)and (C>D)", { "L_0_0:=A>B", "@_0_1:=C>D", "L_0_0&@_0_1" } },
        TCompileCase { "A>1 or B>2", { "@_0_0:=A>1", "@_0_1:=B>2", "@_0_0|@_0_1" } },
        TCompileCase { "A>BANDC>D", { "@_0_0:=A>BANDC", "@_0_0>D" } },
        // precedence: "*" "/", then "+" "-", then "^", the comparisons, "|", and "&" last
        TCompileCase { "1+2*3", { "@_0_0:=2*3", "1+@_0_0" } }, TCompileCase { "A&B|C", { "@_0_0:=B|C", "A&@_0_0" } },
        TCompileCase { "A|B&C", { "@_0_0:=A|B", "@_0_0&C" } },
        TCompileCase { "A>1&B|C>2", { "@_0_0:=A>1", "@_0_1:=C>2", "@_0_2:=B|@_0_1", "@_0_0&@_0_2" } },
        TCompileCase { "X:=A+B*C-D/E;", { "@_0_0:=B*C", "@_0_1:=D/E", "@_0_2:=A+@_0_0", "X:=@_0_2-@_0_1" } },
        TCompileCase { "X:=A-B+C;", { "@_0_0:=A-B", "X:=@_0_0+C" } },
        TCompileCase { "X:=A+B>C*2;", { "@_0_0:=C*2", "@_0_1:=A+B", "X:=@_0_1>@_0_0" } },
        TCompileCase { "X:=A+B^2;", { "@_0_0:=A+B", "X:=@_0_0^2" } },
        TCompileCase { "X:=A*B^C-D;", { "@_0_0:=A*B", "@_0_1:=C-D", "X:=@_0_0^@_0_1" } },
        TCompileCase { "X:=A^B<C;", { "@_0_0:=A^B", "X:=@_0_0<C" } },
        // outputs and styles
        TCompileCase { "X:MA(C,5),COLORRED,LINETHICK2;", { "X:MA(C,5),COLORRED,LINETHICK2" } },
        TCompileCase { "C,COLORRED", { "C,COLORRED" } }, TCompileCase { "X:C+O,COLORRED;", { "X:C+O,COLORRED" } },
        TCompileCase { "X:(C+O)/2,LINETHICK2;", { "@_0_0:=C+O", "X:@_0_0/2,LINETHICK2" } },
        // nested calls lifted into temporaries, innermost first
        TCompileCase { "X:IF(C=O,1,0);", { "@_0_0:=C=O", "X:IF(@_0_0,1,0)" } },
        TCompileCase { "X:MA(EMA(C,3)+1,5);", { "@_0_0:=EMA(C,3)", "@_0_1:=@_0_0+1", "X:MA(@_0_1,5)" } },
        TCompileCase { "MA(EMA(C,3),5)", { "L_0_0:=EMA(C,3)", "MA(L_0_0,5)" } },
        TCompileCase { "X:MAX(MA(C,2),REF(C,1));", { "@_0_0:=MA(C,2)", "@_0_1:=REF(C,1)", "X:MAX(@_0_0,@_0_1)" } },
        TCompileCase { "X:REF(C+O,-1);", { "@_0_0:=C+O", "X:REF(@_0_0,-1)" } },
        TCompileCase { "X:ABS(-1);", { "X:ABS(-1)" } },
        // shared sub-expressions
        TCompileCase { "MA(C,5)+MA(C,5)", { "L_0_0:=MA(C,5)", "L_0_0+L_0_0" } },
        TCompileCase { "A:=MA(C,5);\nX:MA(C,5)*2;", { "A:=MA(C,5)", "X:A*2" } },
        // a name assigned again no longer holds the shared value
        TCompileCase { "A:=C+1;A:=A*2;X:MA(C+1,5);", { "A:=C+1", "A:=A*2", "@_0_2:=C+1", "X:MA(@_0_2,5)" } },
        // temporaries never meet, even when an argument is folded in several steps
        TCompileCase { "X:=MA(A*B+C*D,5)+MA(A*B,3);",
                       { "@_0_1:=A*B", "@_0_2:=C*D", "@_0_0:=@_0_1+@_0_2", "@_0_3:=MA(@_0_0,5)", "@_0_4:=MA(@_0_1,3)",
                         "X:=@_0_3+@_0_4" } },
        // quoted text keeps its case and its blanks and words
        TCompileCase { "DRAWTEXT(C>O,H,'Up');", { "L_0_0:=C>O", "DRAWTEXT(L_0_0,H,'Up')" } },
        TCompileCase { "DRAWTEXT(C>O,H,'a and b');", { "L_0_0:=C>O", "DRAWTEXT(L_0_0,H,'a and b')" } },
        // groups without an operator are their content
        TCompileCase { "X:=(C);", { "X:=C" } }, TCompileCase { "X:=C*(-1);", { "X:=C*-1" } },
        TCompileCase { "X:=((C+O));", { "@_0_0:=C+O", "X:=@_0_0" } },
        // "=" heads
        TCompileCase { "X=MA(C,5);", { "X=MA(C,5)" } }, TCompileCase { "X=C>O;", { "X=C>O" } },
        TCompileCase { "A>=MA(C,5)", { "@_0_0:=MA(C,5)", "A>=@_0_0" } },
        // statements and lines; comments; titles are text
        TCompileCase { "A:=C+O;B:=A*2\n* note\n# note\nX:MA(A,3)", { "A:=C+O", "B:=A*2", "X:MA(A,3)" } },
        TCompileCase { "A:=1;;B:=2", { "A:=1" } },
        TCompileCase { "TECHNAME:=KDJ;\nTECHTITLE:=KDJ(9,3,3);", { "TECHNAME:=KDJ", "TECHTITLE:=KDJ(9,3,3)" } },
        // a double-byte character whose trail bytes are letters keeps them as they are
        TCompileCase { "techtitle:=\x81\x41\x81\x61x;", { "TECHTITLE:=\x81\x41\x81\x61X" } }),
    TestSupport::TNameBy<&TCompileCase::Text>());

// The line holds 101 statements "A1:=1;" to "A101:=101;", and only the first 100 survive: the
// 101st is dropped without the compile failing.
TEST_F(TEngineTest, HundredStatementsPerLine)
{
    std::string line;
    for (int k = 1; k <= 101; ++k) {
        line.append("A").append(std::to_string(k)).append(":=").append(std::to_string(k)).append(";");
    }
    const auto program = Compiled(line);
    // Asserted rather than expected so that back() below is only read from a program of the right
    // length.
    ASSERT_EQ(program.size(), 100u);
    EXPECT_EQ(program.back(), "A100:=100");
}

// CountOps counts binary operators outside quoted text; a "-" right after "(" or "," is a sign and
// is not counted, but one after "*" is, so "C*-1" gives 2, while "<=" counts once.
TEST_F(TEngineTest, CountOpsAndFindAssigned)
{
    EXPECT_EQ(TGS::CountOps("A+B*C"), 2);
    EXPECT_EQ(TGS::CountOps("A<=B"), 1);
    EXPECT_EQ(TGS::CountOps("REF(C,-1)"), 0);
    EXPECT_EQ(TGS::CountOps("F(-1)"), 0);
    EXPECT_EQ(TGS::CountOps("C*-1"), 2);
    EXPECT_EQ(TGS::CountOps("'a+b'+C"), 1);
    EXPECT_EQ(TGS::CountOps("A^B|C&D"), 3);
    // FindAssigned skips the output "X:C+1" (":" rather than ":=") and ignores the ",COLORRED"
    // style, so "C+1" finds B; with no match it returns an empty string.
    const std::vector<std::string> program = { "X:C+1", "A:=MA(C,5),COLORRED", "B:=C+1" };
    EXPECT_EQ(TGS::FindAssigned("MA(C,5)", program), "A");
    EXPECT_EQ(TGS::FindAssigned("C+1", program), "B");
    EXPECT_EQ(TGS::FindAssigned("C+2", program), "");
}

// --- compile errors ---

TEST_F(TEngineTest, EmptyTextIsRefusedWithMessage)
{
    // An empty text fails, and its text goes both into ErrorText and into the messages.
    EXPECT_FALSE(Engine.CompileText(""));
    EXPECT_EQ(Engine.ErrorText, G(u8"程序长度不能为空!"));
    EXPECT_EQ(Messages(), std::vector<std::string> { G(u8"程序长度不能为空!") });
}

// Parenthesis errors fail with a text holding the line number between blanks, and they raise no
// message.
TEST_F(TEngineTest, UnbalancedOrMisorderedParenthesesFailWithoutMessage)
{
    for (const char* text :
         { "X:MA(C,5", "X:MA(C,5))", "X:=C)+(O", ")(", "X:=((((C", "X:=C)", "F(:=C)", "A:=1;\nX:=(C+O",
           // only the first quoted text hides its parentheses
           "X:='a'+')'" }) {
        std::vector<std::string> program;
        EXPECT_FALSE(Engine.Compile(Lines(text), program)) << text;
        const std::string line = std::string(text).find('\n') != std::string::npos ? "2" : "1";
        EXPECT_EQ(Engine.ErrorText, G(u8"第 ") + line + G(u8" 行:括号不配匹")) << text;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TEngineTest, UnknownFunctionOrReservedWordFailsWithMessage)
{
    for (const char* name : { "FOO", "CLOSE", "AND", "TECHNAME" }) {
        // Called first, with its result dropped, so the check below sees only this name's message.
        Messages();
        std::vector<std::string> program;
        const std::string text = std::string("\nX:") + name + "(1);";
        EXPECT_FALSE(Engine.Compile(Lines(text), program)) << text;
        const std::string expected = G(u8"第2行 函数:") + name + G(u8" 尚不支持!");
        EXPECT_EQ(Engine.ErrorText, expected);
        EXPECT_EQ(Messages(), std::vector<std::string> { expected });
    }
    std::vector<std::string> program;
    // Without a blank before "(", "and(" reads as a call to AND, whereas the row "(A>B)and (C>D)"
    // compiles it as the word operator.
    EXPECT_FALSE(Engine.Compile(Lines("(A>B)and(C>D)"), program));
    EXPECT_EQ(Engine.ErrorText, G(u8"第1行 函数:AND 尚不支持!"));
}

TEST_F(TEngineTest, UnmatchedOperatorsFailWithoutMessage)
{
    for (const char* text : { "X:=C+O*", "X:=C++", "A+B+" }) {
        std::vector<std::string> program;
        EXPECT_FALSE(Engine.Compile(Lines(text), program)) << text;
        EXPECT_EQ(Engine.ErrorText, G(u8"第 1 行:运算符不配匹!")) << text;
    }
    EXPECT_TRUE(Messages().empty());
}

// A source that holds only comments compiles without error but installs nothing, and a failed
// compile also leaves the program in place. The values stay those of X:C+1, so closes of 1 3 2 5 4
// give 2 4 3 6 5.
TEST_F(TEngineTest, FailedOrEmptyCompileKeepsThePreviousProgram)
{
    FeedSmall();
    ASSERT_TRUE(Engine.CompileText("X:C+1;"));
    const auto program = Engine.Program;
    EXPECT_TRUE(Engine.CompileText("* only a comment\n# and another"));
    EXPECT_EQ(Engine.Program, program);
    EXPECT_FALSE(Engine.CompileText("X:MA(C,5"));
    EXPECT_EQ(Engine.Program, program);
    EXPECT_EQ(Values("x"), (std::vector<double> { 2, 4, 3, 6, 5 }));
}

// The source is split at "\r\n", "\r" and "\n"; Source keeps each line's ";" while Program drops
// it, StartBar goes back from 7 to 0, and the program runs at once.
TEST_F(TEngineTest, CompileTextInstallsAndRuns)
{
    FeedSmall();
    Engine.StartBar = 7;
    ASSERT_TRUE(Engine.CompileText("A:=C*2;\r\nX:A+1;\rY:X-C;"));
    EXPECT_EQ(Engine.Source, (std::vector<std::string> { "A:=C*2;", "X:A+1;", "Y:X-C;" }));
    EXPECT_EQ(Engine.Program, (std::vector<std::string> { "A:=C*2", "X:A+1", "Y:X-C" }));
    EXPECT_EQ(Engine.StartBar, 0);
    // A is 2C, X is 2C+1 and Y is X-C, which is C+1: 2 4 3 6 5.
    EXPECT_EQ(Values("y"), (std::vector<double> { 2, 4, 3, 6, 5 }));
    // Only the ":" outputs X and Y are listed, in lower case and with their colours in order; the
    // ":=" assignment A is not.
    EXPECT_EQ(Engine.DrawList, (std::vector<std::string> { "syline=x::colorwhite,", "syline=y::coloryellow," }));
}

} // namespace
