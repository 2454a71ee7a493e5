// The indicator model: the parameter line, the full and program texts, reading a text back, copies and
// look-ups by name.

#include "FuncStr.h"
#include "UTextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Expected values for every TIndPara field; after ParseInputLine the cases expect STitle to equal
// SName, and the four numbers come in the order the INPUT line writes them: range start, range
// end, default, value.
struct TParaFields
{
    std::string SName, STitle, VRangeS, VRangeE, VDefault, Value;
};

// Uses EXPECT_EQ rather than ASSERT_EQ, so a mismatch in one field still reports the other fields.
void ExpectPara(const TIndPara& P, const TParaFields& F)
{
    EXPECT_EQ(P.SName, F.SName);
    EXPECT_EQ(P.STitle, F.STitle);
    EXPECT_EQ(P.VRangeS, F.VRangeS);
    EXPECT_EQ(P.VRangeE, F.VRangeE);
    EXPECT_EQ(P.VDefault, F.VDefault);
    EXPECT_EQ(P.Value, F.Value);
}

// Adds one indicator to List and returns a reference into it, so the reference is only usable
// while List lives; MainWin false is what the full text writes as TECHWIN:=1.
TIndicator& Sample(TIndicators& List)
{
    TIndicator& I = *List.Add();
    I.SName = "KDJ";
    I.STitle = "Stochastics";
    I.GroupName = "Counter";
    I.MainWin = false;
    TIndPara& N = *I.Parameters.Add();
    // N gets range 1 to 100 with default and value both 9, while M1 below has default 3 and value
    // 4, so later checks can tell the default and value fields apart.
    N.ParseInputLine("N:=INPUT(1,100,9,9);");
    TIndPara& M = *I.Parameters.Add();
    M.ParseInputLine("M1:=INPUT(1,100,3,4);");
    // Program lines already end in CRLF; the full text adds one more CRLF after the program and
    // after the remark.
    I.SProgram = "K:SMA(RSV,M1,1);\r\nD:SMA(K,3,1);\r\n";
    I.Remark = "* the note\r\n";
    return I;
}

} // namespace

TEST(TIndPara, ParseInputLineTakesNameRangeDefaultAndValue)
{
    const struct
    {
        const char* Line;
        TParaFields Fields;
    } Cases[] = {
        { "N:=INPUT(1,250,5,10);", { "N", "N", "1", "250", "5", "10" } },
        { "  LONG := INPUT( 2 , 200 , 26 , 26 ) ;", { "LONG", "LONG", "2", "200", "26", "26" } },
        // Any line holding INPUT is a parameter line, whatever it makes of it.
        { "X:=INPUTS;", { "X", "X", "", "", "", "" } },
        { "M:=INPUT(3);", { "M", "M", "3", "", "", "" } },
    };
    // Each case parses into a fresh TIndPara, so no field carries over from an earlier case; a
    // missing number leaves its field empty, as the INPUTS and INPUT(3) cases show.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        TIndPara P;
        P.ParseInputLine(C.Line);
        ExpectPara(P, C.Fields);
    }
}

TEST(TIndPara, InputLineWritesRangeDefaultThenValue)
{
    TIndPara P;
    P.ParseInputLine("N:=INPUT(1,250,5,10);");
    EXPECT_EQ(P.ToInputLine(), "N:=INPUT(1,250,5,10);");
    // Assigning a char to the std::string field gives "7"; only the fourth number of the written
    // line changes.
    P.Value = '7';
    EXPECT_EQ(P.ToInputLine(), "N:=INPUT(1,250,5,7);");
}

TEST(TIndicator, FullTextHoldsTheTechLinesParametersProgramAndRemark)
{
    TIndicators List;
    const TIndicator& I = Sample(List);
    EXPECT_EQ(I.GetFullText(),
              "TECHNAME:=KDJ;\r\n"
              "TECHTITLE:=Stochastics;\r\n"
              "TECHGROUP:=Counter;\r\n"
              "TECHWIN:=1;\r\n"
              "N:=INPUT(1,100,9,9);\r\n"
              "M1:=INPUT(1,100,3,4);\r\n"
              "K:SMA(RSV,M1,1);\r\nD:SMA(K,3,1);\r\n\r\n"
              "* the note\r\n\r\n");
    // The program text keeps the name, title, parameter lines and program, but drops TECHGROUP,
    // TECHWIN and the remark.
    EXPECT_EQ(I.GetProgramText(),
              "TECHNAME:=KDJ;\r\n"
              "TECHTITLE:=Stochastics;\r\n"
              "N:=INPUT(1,100,9,9);\r\n"
              "M1:=INPUT(1,100,3,4);\r\n"
              "K:SMA(RSV,M1,1);\r\nD:SMA(K,3,1);\r\n\r\n");
}

TEST(TIndicator, FullTextReadsBackToTheSameFields)
{
    TIndicators List;
    const TIndicator& I = Sample(List);
    // A remark set on a parameter is not written into the text, so the parameter read back has an
    // empty remark.
    I.Parameters.GetItem(0)->Remark = "lost: a text keeps no parameter note";
    TIndicator Back;
    // Back starts with MainWin true, so the false after SetText shows that the TECHWIN line was
    // read.
    Back.MainWin = true;
    Back.SetText(I.GetFullText());
    EXPECT_EQ(Back.SName, "KDJ");
    EXPECT_EQ(Back.STitle, "Stochastics");
    EXPECT_EQ(Back.GroupName, "Counter");
    EXPECT_FALSE(Back.MainWin);
    EXPECT_EQ(Back.SProgram, I.SProgram);
    EXPECT_EQ(Back.Remark, I.Remark);
    ASSERT_EQ(Back.Parameters.GetCount(), 2);
    ExpectPara(*Back.Parameters.GetItem(1), { "M1", "M1", "1", "100", "3", "4" });
    EXPECT_EQ(Back.Parameters.GetItem(0)->Remark, "");
    // Writing the read-back indicator gives the same text again, so one read and write cycle
    // changes nothing.
    EXPECT_EQ(Back.GetFullText(), I.GetFullText());
}

TEST(TIndicator, SetTextClassifiesEachTrimmedLine)
{
    TIndicator I;
    I.SName = "OLD";
    I.STitle = "kept";
    // The old parameter and series are cleared by SetText, while STitle survives because the text
    // has no TECHTITLE line.
    I.Parameters.Add()->SName = "GONE";
    I.Serieses.Add()->SName = "GONE";
    // Lines may end in CR, LF or CRLF. Blank lines vanish and each line is trimmed. A line
    // beginning with * goes to the remark, and any line containing INPUT, even after other text,
    // becomes a parameter. The remaining program lines are rejoined with CRLF.
    I.SetText("  A:=C+1;  \r"
              "\n\n"
              "# old TECHNAME:=NEW;\n"
              "\t*remark\r\n"
              "B:=A*2; {INPUT elsewhere}\r\n"
              "techname:=lower;");
    EXPECT_EQ(I.SName, "NEW") << "a line that merely contains the word sets the name";
    EXPECT_EQ(I.STitle, "kept");
    EXPECT_EQ(I.Remark, "*remark\r\n");
    ASSERT_EQ(I.Parameters.GetCount(), 1);
    EXPECT_EQ(I.Parameters.GetItem(0)->SName, "B");
    EXPECT_EQ(I.Serieses.GetCount(), 0);
    // The words are case-sensitive: the lower-case line is program.
    EXPECT_EQ(I.SProgram, "A:=C+1;\r\ntechname:=lower;\r\n");
}

// A value holding a line end passes the blank-blind comparison but splits its line: the next read of the
// text loses the value, so the line is refused and the message says why.
TEST(TIndicator, AParameterValueHoldingALineEndIsRefusedWithTheReason)
{
    const struct
    {
        const char* Value;
        // A line end in the value is shown as a blank, so "5\r\n" appears as "5" followed by two
        // blanks.
        const char* Shown; // the line in the message; empty when accepted
        const char* Reason;
    } Cases[] = {
        { "5\n6", "N:=INPUT(1,9,3,5 6);", "参数值不能含有换行。" },
        { "5\r6", "N:=INPUT(1,9,3,5 6);", "参数值不能含有换行。" },
        { "5\r\n", "N:=INPUT(1,9,3,5  );", "参数值不能含有换行。" },
        { "\n5", "N:=INPUT(1,9,3, 5);", "参数值不能含有换行。" },
        { "5)", "N:=INPUT(1,9,3,5));", "参数行的格式为 名称:=INPUT(最小值,最大值,缺省值,当前值);" },
        // The compiler would read 56.
        { "5 6", "N:=INPUT(1,9,3,5 6);", "参数值不能含有空格。" },
        { "5\t6", "N:=INPUT(1,9,3,5\t6);", "参数值不能含有空格。" },
        { " 6 ", "", "" },
        { "6", "", "" },
    };
    // A value with blanks only around it, " 6 ", is accepted for a stored line, whereas ValueError
    // below refuses "12 " when it is typed.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Value);
        TIndPara P;
        P.SName = "N";
        P.VRangeS = "1";
        P.VRangeE = "9";
        P.VDefault = "3";
        P.Value = C.Value;
        const std::string Line = P.ToInputLine();
        // An empty Shown marks an accepted case, in which ReadsBack must be true and the error
        // must be empty.
        const bool Ok = *C.Shown == 0;
        EXPECT_EQ(TIndPara::ReadsBack(Line), Ok);
        const std::string Error = TIndicator::ParameterLineError(Line);
        if (Ok) {
            EXPECT_EQ(Error, "");
        } else {
            // The expected message is a fixed prefix, the line as shown, CRLF, then the reason;
            // the UTF-8 literals go through FromUtf8 before the comparison.
            EXPECT_EQ(Error, FromUtf8("参数行不能保存: ") + C.Shown + "\r\n" + FromUtf8(C.Reason));
        }
    }
}

// The compiler takes a value as typed: only a plain whole number reads as the parameter's number, and the
// bounds are read as the compiler reads them (blanks dropped).
TEST(TIndPara, ATypedValueThatIsNoWholeNumberWithinItsOwnRangeIsRefusedWithTheReason)
{
    const char* const NoInteger = "参数值必须是整数。";
    const char* const Range = "参数值必须在 2 到 200 之间。";
    const char* const NoSign = "参数值不能带负号。";
    // An overflowing run of digits is reported as out of range, not as no integer, and "-0" is
    // refused only when the range starts at 0 or above.
    const struct
    {
        const char* Min;
        const char* Max;
        const char* Typed;
        const char* Reason; // null when accepted
    } Cases[] = {
        { "2", "200", "abc", NoInteger },
        { "2", "200", "0", Range },
        { "2", "200", "500", Range },
        { "2", "200", "-3", Range },
        { "2", "200", "99999999999999999999", Range },
        { "2", "200", "1e1", NoInteger },
        { "2", "200", "5.5", NoInteger },
        { "2", "200", "5.", NoInteger },
        { "2", "200", "+5", NoInteger },
        { "2", "200", "", NoInteger },
        // These change the indicator's program.
        { "2", "200", "5;6", NoInteger },
        { "2", "200", "(5", NoInteger },
        { "2", "200", "'5", NoInteger },
        { "2", "200", "9+", NoInteger },
        { "2", "200", "5:=6", NoInteger },
        { "2", "200", "5 6", "参数值不能含有空格。" },
        { "2", "200", "12 ", "参数值不能含有空格。" },
        { "2", "200", "5\n6", "参数值不能含有换行。" },
        { "2", "200", "2", nullptr },
        { "2", "200", "200", nullptr },
        { "-10", "10", "-3", nullptr },
        { "-10", "10", "-11", "参数值必须在 -10 到 10 之间。" },
        // A minus only where the range reaches below 0.
        { "0", "100", "-0", NoSign },
        { "0", "100", "-00", NoSign },
        { "0", "100", "0", nullptr },
        { "-10", "10", "-0", nullptr },
        // A stored bound holding a blank is read as the compiler reads it.
        { "1", "2 50", "250", nullptr },
        { "1", "2 50", "251", "参数值必须在 1 到 250 之间。" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        TIndPara P;
        // Each case builds the parameter with default and value 12, so the last check can see that
        // ValueError left Value untouched.
        P.ParseInputLine(std::string("SHORT:=INPUT(") + C.Min + "," + C.Max + ",12,12);");
        // The typed value is judged against this parameter's own bounds without being stored; a
        // bound of "2 50" acts as 250, so 250 passes and 251 is refused.
        const std::string Error = P.ValueError(C.Typed);
        if (!C.Reason) {
            EXPECT_EQ(Error, "");
        } else {
            std::string Shown = C.Typed;
            // Only LF is replaced in the expected text, because LF is the only line end these
            // cases hold.
            std::replace(Shown.begin(), Shown.end(), '\n', ' ');
            EXPECT_EQ(Error, FromUtf8("参数值不能保存: ") + Shown + "\r\n" + FromUtf8(C.Reason));
        }
        EXPECT_EQ(P.Value, "12") << "judging a value changes nothing";
    }
}

TEST(TIndicator, CheckTextRefusesAParameterLineThatWouldNotReadBackAsTyped)
{
    const struct
    {
        const char* Line;
        bool Ok;
    } Cases[] = {
        { "N:=INPUT(1,250,5,10);", true },
        // Blanks and the last ";" the compiler ignores too.
        { "  LONG := INPUT( 2 , 200 , 26 , 26 ) ", true },
        { "N:=INPUT(1,2 50,5,10);", false },
        { "*a remark about INPUT", true },
        { "X:MA(C,5);", true },
        // The name would take the whole line, which then grows with every save.
        { ":=:=INPUT(1,2,3,4);", false },
        // Without ")" the values are lost.
        { "N:=INPUT(1,250,5,10;", false },
        { "M:=INPUT(3);", false },
        { "N:=INPUT(1,2,3,4,5);", false },
        { "N:=INPUT(1,2,3,4);X:=C;", false },
        // A program line holding the word would become a parameter.
        { "X:=INPUTS;", false },
        // The compiler reads the first one as INPUT(1), with no value; the second as two statements, the
        // parameter under the name F1 where the line names it "X;F1".
        { "F1:=INPUT(1,,=,5);", false },
        { "X;F1:=INPUT(1,100,5,5);", false },
        { "N:=INPUT(1,100,5,);", false },
        { "N:=INPUT(1,100,5,9+);", false },
        { "#N:=INPUT(1,100,5,9);", false },
        { "N:=INPUT(1,100,5,'5');", false },
        // The value and the bounds follow the grid's rule.
        { "N:=INPUT(2,200,12,abc);", false },
        { "N:=INPUT(2,200,12,500);", false },
        { "N:=INPUT(2,200,12,5.5);", false },
        { "N:=INPUT(2,2x,12,12);", false },
        { "N:=INPUT(-10,10,0,-3);", true },
        { "N1:=INPUT(0,100,5,-0);", false },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        // Each line sits between a TECHNAME line and a program line, so CheckText judges it inside
        // a full text.
        const std::string Text = std::string("TECHNAME:=T;\r\n") + C.Line + "\r\nY:C;\r\n";
        // Error starts as "stale" to show that CheckText clears it on success and replaces it on
        // failure.
        std::string Error = "stale";
        EXPECT_EQ(TIndicator::CheckText(Text, Error), C.Ok);
        if (C.Ok) {
            EXPECT_EQ(Error, "");
        } else {
            // On failure, the message must quote the line exactly as given.
            EXPECT_NE(Error.find(C.Line), std::string::npos) << Error;
        }
        // What is accepted reads back as itself, save after save.
        if (C.Ok) {
            // An accepted text is read, written, read and written again, and the two written texts
            // must match, so nothing grows from one save to the next.
            TIndicator Once, Twice;
            Once.SetText(Text);
            Twice.SetText(Once.GetFullText());
            EXPECT_EQ(Twice.GetFullText(), Once.GetFullText());
        }
    }
}

TEST(TIndicator, TechWinZeroOrNoNumberMakesAnOverlay)
{
    const struct
    {
        const char* Text;
        bool Before, After;
    } Cases[] = {
        { "TECHWIN:=0;", false, true }, { "TECHWIN:=X;", false, true }, { "TECHWIN:=1;", true, false },
        { "TECHWIN:=2;", true, false }, { "A:=1;", true, true },        { "A:=1;", false, false },
    };
    // TECHWIN 0 or a non-number sets MainWin true, any other number sets it false, and with no
    // TECHWIN line MainWin keeps the value it had before SetText.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        TIndicator I;
        I.MainWin = C.Before;
        I.SetText(C.Text);
        EXPECT_EQ(I.MainWin, C.After);
    }
}

TEST(TIndicator, AssignGivesTheCopyItsOwnParametersAndSeries)
{
    TIndicators List;
    TIndicator& I = Sample(List);
    I.Serieses.Add()->SName = "K";
    I.MainWin = true;
    TIndicator Copy;
    // The copy starts with a stale parameter; after Assign it holds exactly the source's two.
    Copy.Parameters.Add()->SName = "STALE";
    Copy.Assign(I);
    EXPECT_EQ(Copy.GetFullText(), I.GetFullText());
    ASSERT_EQ(Copy.Parameters.GetCount(), 2);
    ASSERT_EQ(Copy.Serieses.GetCount(), 1);
    EXPECT_TRUE(Copy.MainWin);
    // Changing the copy's parameter and series leaves the source's unchanged, so the two
    // indicators do not share items.
    Copy.Parameters.GetItem(0)->Value = "99";
    Copy.Serieses.GetItem(0)->SName = "X";
    EXPECT_EQ(I.Parameters.GetItem(0)->Value, "9");
    EXPECT_EQ(I.Serieses.GetItem(0)->SName, "K");
}

TEST(TIndicators, LookUpByNameIgnoresCaseAndFindsTheFirst)
{
    TIndicators List;
    // The second argument is applied with SetText after the name is set, so TECHTITLE here sets
    // the title.
    List.AddIndicator("MACD", "TECHTITLE:=first;");
    List.AddIndicator("KDJ", "");
    List.AddIndicator("macd", "TECHTITLE:=second;");
    // IndexOf returns -1 for an absent name, and when two names differ only in case, both IndexOf
    // and Find give the first.
    EXPECT_EQ(List.IndexOf("Macd"), 0);
    EXPECT_EQ(List.IndexOf("kdj"), 1);
    EXPECT_EQ(List.IndexOf("RSI"), -1);
    ASSERT_NE(List.Find("macd"), nullptr);
    EXPECT_EQ(List.Find("macd")->STitle, "first");
    EXPECT_EQ(List.Find(""), nullptr);
}

TEST(TIndicators, AddIndicatorAppliesTheTextAfterTheName)
{
    TIndicators List;
    // TECHNAME in the text overrides the name argument, and with no TECHWIN line MainWin stays
    // false; parameter look-up also ignores case.
    TIndicator* I = List.AddIndicator("ONE", "TECHNAME:=TWO;\r\nN:=INPUT(1,9,2,3);\r\nX:C;");
    EXPECT_EQ(I->SName, "TWO");
    EXPECT_FALSE(I->MainWin);
    ASSERT_NE(I->Parameters.Find("n"), nullptr);
    EXPECT_EQ(I->Parameters.Find("N")->Value, "3");
    EXPECT_EQ(I->Parameters.Find("X"), nullptr);
    EXPECT_EQ(I->SProgram, "X:C;\r\n");
}

TEST(TIndicators, AssignReplacesTheWholeContentWithCopies)
{
    TIndicators Source;
    Sample(Source);
    // TECHWIN:=0 makes this second indicator's MainWin true, which the copy must keep.
    Source.AddIndicator("MA", "TECHWIN:=0;");
    TIndicators Dest;
    Dest.FileName = "kept.ind";
    Dest.AddIndicator("OLD", "");
    // Assign drops Dest's own indicator and copies both of Source's, but FileName keeps Dest's
    // value.
    Dest.Assign(Source);
    ASSERT_EQ(Dest.GetCount(), 2);
    EXPECT_EQ(Dest.GetItem(0)->GetFullText(), Source.GetItem(0)->GetFullText());
    EXPECT_TRUE(Dest.GetItem(1)->MainWin);
    EXPECT_EQ(Dest.FileName, "kept.ind");
    Dest.GetItem(0)->Parameters.GetItem(0)->Value = "1";
    EXPECT_EQ(Source.GetItem(0)->Parameters.GetItem(0)->Value, "9");
    // Assigning the list to itself keeps its two indicators.
    Dest.Assign(Dest);
    EXPECT_EQ(Dest.GetCount(), 2);
}
