// The compiler of the formula language: formula text to a flat program of one-operation lines.
#include "gongsi.h"

#include "FormulaSyntax.h"
#include "FormulaText.h"
#include "UDbcs.h"

#include <algorithm>

namespace {

// CompileStatement swaps the statement's first quoted text for this marker before any parsing and
// swaps it back into every line the statement produced, so operators, commas and parentheses
// inside the quotes are never split.
constexpr std::string_view QuoteMarker = "@@@@_s";
// The field limit SplitFields is given for the ";"-separated statements of one source line.
constexpr std::size_t MaxStatements = 100;
// The field limit SplitFields is given for the arguments of one call.
constexpr std::size_t MaxCallArgs = 101;

// Word operators, in the order they are replaced.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> WordOperators = { {
    { ")and ", ")&" },
    { ")and( ", ")&(" },
    { " and ", "&" },
    { ")or ", ")|" },
    { ")or(", ")|(" },
    { " or ", "|" },
} };

// Folded after "*" and "/", then "+" and "-": each its own level, from the left. "^" binds looser than "+" and
// "-", and "|" tighter than "&", so A&B|C is A&(B|C); stored formulas rely on both.
constexpr std::array<std::string_view, 12> Precedence
    = { "*", "/", "+", "-", "^", "<", "<=", ">=", ">", "=", "|", "&" };

// Only single bytes are tested; "<=" and ">=" are made of two of them, and callers pair them
// themselves.
bool IsOpChar(char C)
{
    return std::string_view("&*+-/<=>^|").find(C) != std::string_view::npos;
}

// Operators outside quotes; "<=" and ">=" count once; a "-" that opens the text (when LeadingSign) or follows
// "(" or "," is a sign.
int CountOperators(std::string_view Text, bool LeadingSign)
{
    // Examples: "A<=B" counts 1; "MA(C,-5)" counts 0; "-C" counts 0 with LeadingSign and 1
    // without. A byte inside a two-byte character is never counted.
    int count = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < Text.size();) {
        const char c = Text[i];
        const std::size_t len = CharSizeAt(Text, i);
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && len == 1 && IsOpChar(c)) {
            const bool sign = c == '-' && (i == 0 ? LeadingSign : Text[i - 1] == '(' || Text[i - 1] == ',');
            const bool secondOfPair = c == '=' && i > 0 && (Text[i - 1] == '<' || Text[i - 1] == '>');
            count += sign || secondOfPair ? 0 : 1;
        }
        i += len;
    }
    return count;
}

std::string ReplaceNoCaseOutsideQuotes(std::string_view Text, std::string_view From, std::string_view To)
{
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < Text.size();) {
        // The match is tested before the quote toggle, so only text outside quotes is replaced.
        // The replacement is not scanned again: scanning resumes after the matched From.
        if (!quoted && i + From.size() <= Text.size() && SameText(Text.substr(i, From.size()), From)) {
            out.append(To);
            i += From.size();
            continue;
        }
        const std::size_t len = CharSizeAt(Text, i);
        quoted = Text[i] == '\'' ? !quoted : quoted;
        out.append(Text.substr(i, len));
        i += len;
    }
    return out;
}

// Outside quotes: blanks dropped and ASCII letters upper-cased; quoted text stays as written.
std::string FoldLine(std::string_view Text)
{
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < Text.size();) {
        const std::size_t len = CharSizeAt(Text, i);
        const char c = Text[i];
        if (c == '\'') {
            quoted = !quoted;
        }
        // Two-byte characters and the quote marks themselves are copied as they are. For example,
        // "ma5 : ma(c, 5)" becomes "MA5:MA(C,5)".
        if (len == 2 || quoted || c == '\'') {
            out.append(Text.substr(i, len));
        } else if (c != ' ' && c != '\t') {
            out.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        }
        i += len;
    }
    return out;
}

// Outside quotes every ")" closes an earlier "(" and every "(" is closed.
bool Balanced(std::string_view Text)
{
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < Text.size(); i += CharSizeAt(Text, i)) {
        const char c = Text[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            ++depth;
        } else if (!quoted && c == ')' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

// Operands and operators alternating; a "-" right after an operator is the sign of the next operand.
std::vector<std::string> Tokenize(std::string_view E)
{
    std::vector<std::string> tokens;
    std::string operand;
    bool afterOperator = false;
    bool quoted = false;
    for (std::size_t i = 0; i < E.size();) {
        const std::size_t len = CharSizeAt(E, i);
        const char c = E[i];
        // The quote is toggled before the test, so the opening quote, the quoted text and the
        // closing quote all go into the operand.
        quoted = c == '\'' ? !quoted : quoted;
        if (quoted || len == 2 || !IsOpChar(c) || (c == '-' && afterOperator)) {
            operand.append(E.substr(i, len));
            afterOperator = false;
            i += len;
            continue;
        }
        // A "-" that opens the text gives an empty first operand, so "-B+C" is "", "-", "B", "+",
        // "C", and its fold writes "-B".
        tokens.push_back(std::move(operand));
        operand.clear();
        // "<=" and ">=" are one token each, so "A<=B" tokenizes as "A", "<=", "B".
        const bool pair = (c == '<' || c == '>') && i + 1 < E.size() && E[i + 1] == '=';
        tokens.emplace_back(E.substr(i, pair ? 2 : 1));
        afterOperator = true;
        i += pair ? 2 : 1;
    }
    // An expression that ends in an operator leaves the operators unmatched.
    if (!operand.empty()) {
        tokens.push_back(std::move(operand));
    }
    return tokens;
}

std::string Join(const std::vector<std::string>& Parts, std::string_view Separator)
{
    std::string out;
    for (std::size_t i = 0; i < Parts.size(); ++i) {
        out.append(i ? Separator : std::string_view()).append(Parts[i]);
    }
    return out;
}

std::string HeadName(std::string_view Line)
{
    // FindHead finds the assignment head; the name is the text before it, or empty when the line
    // has none.
    const THead head = FindHead(Line);
    return head.Found() ? std::string(Line.substr(0, head.Pos)) : std::string();
}

std::string CanonicalName(std::string_view Name)
{
    // Names are compared in upper case with the one-letter aliases expanded, so "c" and "CLOSE"
    // are the same series.
    const std::string upper = AnsiUpperCase(Name);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> Aliases
        = { { { "H", "HIGH" }, { "L", "LOW" }, { "O", "OPEN" }, { "C", "CLOSE" }, { "V", "VOL" } } };
    for (const auto& [alias, full] : Aliases) {
        if (upper == alias) {
            return std::string(full);
        }
    }
    return upper;
}

bool IsNameChar(char C)
{
    // "@" counts as a name character, so a temporary such as "@_0_3" is read as one name.
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '@';
}

// True when a line after Line assigns Name or one of the names that Expression reads.
bool AssignedLater(const std::vector<std::string>& Program, std::size_t Line, std::string_view Name,
                   std::string_view Expression)
{
    // The names are the runs of name characters; any other byte separates them. For example,
    // "MA(C,5)" reads MA, CLOSE and 5, next to Name itself.
    std::vector<std::string> reads { CanonicalName(Name) };
    for (std::size_t i = 0; i < Expression.size();) {
        std::size_t j = i;
        while (j < Expression.size() && IsNameChar(Expression[j])) {
            ++j;
        }
        if (j > i) {
            reads.push_back(CanonicalName(Expression.substr(i, j - i)));
        }
        i = j + 1;
    }
    // Only the heads of the lines after Line are compared; assignments before it do not matter.
    for (std::size_t k = Line + 1; k < Program.size(); ++k) {
        const std::string head = HeadName(Program[k]);
        if (!head.empty() && std::find(reads.begin(), reads.end(), CanonicalName(head)) != reads.end()) {
            return true;
        }
    }
    return false;
}

} // namespace

int TGS::CountOps(std::string_view Text)
{
    // A leading "-" counts here, so "-A+B" has two operators and goes to the tokenizer.
    return CountOperators(Text, false);
}

std::string TGS::FindAssigned(std::string_view Expression, const std::vector<std::string>& Program)
{
    for (std::size_t j = 0; j < Program.size(); ++j) {
        const std::string_view line = Program[j];
        // Only ":=" lines are candidates; output lines written with ":" are never reused.
        const auto p = line.find(":=");
        if (p == std::string_view::npos) {
            continue;
        }
        std::string_view right = line.substr(p + 2);
        right = right.substr(0, StylePos(right));
        // A name assigned again later no longer holds this value.
        if (right == Expression && !AssignedLater(Program, j, line.substr(0, p), Expression)) {
            return std::string(line.substr(0, p));
        }
    }
    return {};
}

std::string TGS::NewTemporary(const char* Prefix, int LineIndex, const std::vector<std::string>& Program,
                              std::string_view Pending)
{
    // Named after the line and the program's length; a name already taken moves on, so no two temporaries meet.
    auto taken = [&](const std::string& Name) {
        return std::any_of(Program.begin(), Program.end(), [&](const std::string& Line) {
            return Line.size() > Name.size() && Line.starts_with(Name)
                && (Line[Name.size()] == ':' || Line[Name.size()] == '=');
        });
    };
    // Example: Prefix "@_", LineIndex 2 and 7 program lines give "@_2_7". If a line starts
    // "@_2_7:" or "@_2_7=", "@_2_8" is tried next. The check of the byte after the name keeps
    // "@_2_70:=" from taking "@_2_7". Pending is the name of the statement in progress, whose line
    // is not in Program yet.
    for (std::size_t n = Program.size();; ++n) {
        std::string name = Prefix + std::to_string(LineIndex) + "_" + std::to_string(n);
        if (name != Pending && !taken(name)) {
            return name;
        }
    }
}

bool TGS::Room(const std::vector<std::string>& Program, int LineIndex, std::size_t Length)
{
    // This is checked before a line is added. Length is given only for a whole statement; the
    // default 0 tests the line count alone.
    if (Program.size() <= MaxProgramLines && Length <= MaxStatementLength) {
        return true;
    }
    ErrorText = FormulaText(TFormulaText::LineNoSpaced) + std::to_string(LineIndex + 1)
        + FormulaText(TFormulaText::LineTail) + FormulaText(TFormulaText::TooLong);
    return false;
}

bool TGS::UnbalancedParens(int LineIndex)
{
    // Unlike an unknown function, this error is not queued through ShowError; the false result
    // lets callers return it directly.
    ErrorText = FormulaText(TFormulaText::LineNoSpaced) + std::to_string(LineIndex + 1)
        + FormulaText(TFormulaText::LineTail) + FormulaText(TFormulaText::Parens);
    return false;
}

bool TGS::CompileText(const std::string& Text)
{
    // A program compiled again may tell its messages again.
    FQueuedMessages.clear();
    if (Text.empty()) {
        ErrorText = FormulaText(TFormulaText::EmptyProgram);
        ShowError(ErrorText);
        return false;
    }
    FormulaFile.clear();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "\r\n" is one break, and a lone "\r" or "\n" is one too. Blank lines inside the text are
    // kept, so a line's index matches its source line. A final break adds no empty line:
    // "A\r\nB\n" gives "A", "B".
    for (std::size_t i = 0; i <= Text.size(); ++i) {
        if (i == Text.size() || Text[i] == '\r' || Text[i] == '\n') {
            if (i < Text.size() || start < Text.size()) {
                lines.push_back(Text.substr(start, i - start));
            }
            if (i + 1 < Text.size() && Text[i] == '\r' && Text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    std::vector<std::string> program;
    const bool ok = Compile(lines, program);
    // A failed compile, or one that leaves no lines (only comments or blanks), keeps the installed
    // program and its series. In the second case the result is still true.
    if (ok && !program.empty()) {
        ClearVars();
        Source = std::move(lines);
        Program = std::move(program);
        StartBar = 0;
        Execute();
    }
    return ok;
}

bool TGS::Compile(const std::vector<std::string>& Lines, std::vector<std::string>& Program)
{
    // On failure, Program keeps the lines compiled so far; CompileText passes a local vector, so
    // those lines are dropped.
    Program.clear();
    ErrorText.clear();
    for (std::size_t index = 0; index < Lines.size(); ++index) {
        std::string line(TrimText(Lines[index]));
        if (line.empty() || line[0] == '*' || line[0] == '#') {
            continue;
        }
        // The word operators are replaced before FoldLine, because folding removes the blanks that
        // " and " and " or " need.
        for (const auto& [word, op] : WordOperators) {
            line = ReplaceNoCaseOutsideQuotes(line, word, op);
        }
        line = FoldLine(line);
        // The trailing ";" is dropped, so "A:=C;" yields no empty last statement.
        if (!line.empty() && line.back() == ';') {
            line.pop_back();
        }
        for (const auto& statement : SplitFields(line, ";", MaxStatements)) {
            // The first empty field ends the line; the fields after it are not compiled.
            if (statement.empty()) {
                break;
            }
            if (!CompileStatement(statement, Program, int(index))) {
                return false;
            }
        }
    }
    return true;
}

bool TGS::CompileStatement(const std::string& Statement, std::vector<std::string>& Program, int LineIndex)
{
    if (!Room(Program, LineIndex, Statement.size())) {
        return false;
    }
    // Only the lines from here on belong to this statement and get their quoted text back.
    const std::size_t firstLine = Program.size();
    std::string s = Statement;
    std::string quoted;
    if (const auto q1 = s.find('\''); q1 != std::string::npos) {
        const auto q2 = s.find('\'', q1 + 1);
        // An unclosed quote runs to the end of the statement. ReplaceAll swaps every copy of that
        // text.
        quoted = s.substr(q1, q2 == std::string::npos ? std::string::npos : q2 - q1 + 1);
        s = ReplaceAll(s, quoted, QuoteMarker);
    }
    THead head = FindHead(s);
    // A lone "=" head is kept only before the first "(". "X=MA(C,5)" assigns X. "A=B" and
    // "IF(A=B,1,0)" have no head, so their "=" is a comparison.
    if (head.Found() && head.Len == 1 && s[head.Pos] == '=') {
        const auto open = s.find('(');
        if (open == std::string::npos || head.Pos > open) {
            head = THead();
        }
    }
    const std::string headText = head.Found() ? s.substr(0, head.Pos + head.Len) : std::string();
    std::string e = s.substr(headText.size());
    const std::string name = head.Found() ? s.substr(0, head.Pos) : std::string();
    if (name == "TECHNAME" || name == "TECHTITLE") {
        // Titles are text, not expressions: a "(" in a title is no call.
        Program.push_back(Statement);
        return true;
    }
    // Balance is checked on the text with the marker, so parentheses in the first quoted text are
    // not counted.
    if (!Balanced(headText) || !Balanced(e)) {
        return UnbalancedParens(LineIndex);
    }
    std::string style;
    // The style words are removed before the calls are compiled and are appended only to the
    // statement's final line.
    if (const auto sp = StylePos(e); sp != std::string::npos) {
        style = e.substr(sp);
        e.resize(sp);
    }
    // LiftCalls turns calls and groups into operands first; CompileExpression then folds the
    // operators left in the text.
    const bool ok
        = LiftCalls(e, headText, LineIndex, Program) && CompileExpression(headText + e, style, LineIndex, Program);
    if (!quoted.empty()) {
        for (std::size_t i = firstLine; i < Program.size(); ++i) {
            Program[i] = ReplaceAll(Program[i], QuoteMarker, quoted);
        }
    }
    return ok;
}

bool TGS::LiftCalls(std::string& E, const std::string& Head, int LineIndex, std::vector<std::string>& Program)
{
    const bool headless = Head.empty();
    // Each pass takes the first ")" and the nearest "(" before it, which is an innermost group.
    // Each pass also removes that pair from E, so the loop ends.
    for (auto p = E.find(')'); p != std::string::npos; p = E.find(')')) {
        if (!Room(Program, LineIndex)) {
            return false;
        }
        const auto q = E.rfind('(', p);
        if (q == std::string::npos) {
            // A ")" inside a second quoted text, which the balance check skipped.
            return UnbalancedParens(LineIndex);
        }
        auto nameStart = q;
        // The function name is the run of upper-case letters before "(" (FoldLine has upper-cased
        // them). A trailing byte of a two-byte character ends the name.
        while (nameStart > 0 && E[nameStart - 1] >= 'A' && E[nameStart - 1] <= 'Z' && !IsTrailByte(E, nameStart - 1)) {
            --nameStart;
        }
        const std::string name = E.substr(nameStart, q - nameStart);
        const std::string inner = E.substr(q + 1, p - q - 1);
        const bool whole = nameStart == 0 && p + 1 == E.size();
        const int ops = CountOperators(inner, true);
        if (name.empty() && ops == 0) {
            // A group without an operator is its content: (C) is C, C*(-1) is C*-1.
            E = E.substr(0, q) + inner + E.substr(p + 1);
            continue;
        }
        if (!name.empty()) {
            const TFuncHandler* handler = Functions.FindFunc(name);
            // A name whose handler tests false is rejected the same way as a name that is not
            // found. This error is queued for the host.
            if (!handler || !*handler) {
                ErrorText = FormulaText(TFormulaText::LineNo) + std::to_string(LineIndex + 1)
                    + FormulaText(TFormulaText::LineFunc) + name + FormulaText(TFormulaText::NotSupported);
                ShowError(ErrorText);
                return false;
            }
            // For example, "MA(C,5)" is the whole expression and has no operator in its arguments,
            // so E stays as it is and becomes one line.
            if (ops == 0 && whole) {
                return true;
            }
        }
        std::string call = name.empty() ? inner : name + "(" + inner + ")";
        // Example: "X:=MA(C+O,5)" compiles "@_0_0:=C+O" and then "X:=MA(@_0_0,5)". Arguments with
        // no operator, such as "-5", stay in place.
        if (!name.empty() && ops > 0) {
            std::vector<std::string> args;
            for (auto& arg : SplitFields(inner, ",", MaxCallArgs)) {
                if (arg.empty()) {
                    break;
                }
                args.push_back(std::move(arg));
            }
            for (auto& arg : args) {
                if (CountOperators(arg, true) == 0) {
                    continue;
                }
                // An argument that an earlier line already computes, and that no later line
                // assigns again, reuses that line's name.
                std::string temp = FindAssigned(arg, Program);
                if (temp.empty()) {
                    // "L_" is used only for the first call of a statement without a head; every
                    // other temporary is "@_".
                    temp = NewTemporary(nameStart == 0 && headless ? "L_" : "@_", LineIndex, Program, {});
                    if (!CompileExpression(temp + ":=" + arg, {}, LineIndex, Program)) {
                        return false;
                    }
                }
                arg = std::move(temp);
            }
            call = name + "(" + Join(args, ",") + ")";
        }
        if (whole) {
            E = call;
            return true;
        }
        // Example: "X:=C-MA(C,5)*2" compiles "@_0_0:=MA(C,5)" and leaves E as "C-@_0_0*2" for the
        // operator folding.
        std::string temp = FindAssigned(call, Program);
        if (temp.empty()) {
            const bool lead = (nameStart == 0 || (p + 1 < E.size() && E[p + 1] == ',')) && headless;
            temp = NewTemporary(lead ? "L_" : "@_", LineIndex, Program, {});
            if (!CompileExpression(temp + ":=" + call, {}, LineIndex, Program)) {
                return false;
            }
        }
        // The text from the name through the ")" is replaced, so the call or group is now one
        // operand.
        E = E.substr(0, nameStart) + temp + E.substr(p + 1);
    }
    return true;
}

bool TGS::CompileExpression(const std::string& Text, const std::string& Style, int LineIndex,
                            std::vector<std::string>& Program)
{
    const THead head = FindHead(Text);
    const std::string headText = head.Found() ? Text.substr(0, head.Pos + head.Len) : std::string();
    const std::string e = Text.substr(headText.size());
    // An expression with fewer than two operators is already one operation and is kept as a single
    // line, head and style included.
    if (CountOps(e) < 2) {
        Program.push_back(Text + Style);
        return true;
    }
    std::vector<std::string> tokens = Tokenize(e);
    // An even count means an operand is missing, for example "A+B-", which gives four tokens.
    if (tokens.size() % 2 == 0) {
        ErrorText = FormulaText(TFormulaText::LineNoSpaced) + std::to_string(LineIndex + 1)
            + FormulaText(TFormulaText::LineTail) + FormulaText(TFormulaText::Operators);
        return false;
    }
    const std::string pending = head.Found() ? Text.substr(0, head.Pos) : std::string();
    bool room = true;
    // The operation at token At and its two operands become one temporary line, and the three
    // tokens become that temporary's name. Once Room fails, no further folds are made and the
    // result is false.
    auto fold = [&](std::size_t At) {
        room = Room(Program, LineIndex);
        if (!room) {
            return;
        }
        std::string temp = NewTemporary("@_", LineIndex, Program, pending);
        Program.push_back(temp + ":=" + tokens[At - 1] + tokens[At] + tokens[At + 1]);
        tokens.erase(tokens.begin() + std::ptrdiff_t(At), tokens.begin() + std::ptrdiff_t(At) + 2);
        tokens[At - 1] = std::move(temp);
    };
    // One level of operators folded from the left, until three tokens remain.
    auto foldLevel = [&](std::initializer_list<std::string_view> Level) {
        // Only operators, at the odd indices, are tested. After a fold, i stays put, because the
        // next operator has moved there. Folding stops at three tokens, so the last operation
        // stays in the statement's own line.
        for (std::size_t i = 1; room && tokens.size() > 3 && i < tokens.size();) {
            if (std::find(Level.begin(), Level.end(), tokens[i]) != Level.end()) {
                fold(i);
            } else {
                i += 2;
            }
        }
    };
    // "*" and "/" share a level, so A/B*C folds as (A/B)*C. Example: "X:=A+B*C-D" compiles
    // "@_0_0:=B*C", then "@_0_1:=A+@_0_0", then "X:=@_0_1-D".
    foldLevel({ "*", "/" });
    foldLevel({ "+", "-" });
    for (const auto op : Precedence) {
        foldLevel({ op });
    }
    // The statement's own line takes the tokens that remain, with its head and style. Room is
    // checked once more after this line is added.
    Program.push_back(headText + Join(tokens, {}) + Style);
    return room && Room(Program, LineIndex);
}
