/*
 * Keeps the indicator library in three forms, and checks the INPUT parameter lines a user types.
 * The XML file goes through LoadFromFile, LoadFromText and ReadCollection, with ReadProps filling
 * each object from its property table; DeleteUnnamed then drops the empty items that text nodes
 * produce. SaveToText and SaveToFile write the same shape back through WriteProps and
 * WriteNestedCollection. The line text form is read by SetText and built by GetFullText; Classify
 * chooses the meaning of each trimmed line, and CheckText runs ParameterLineFault on each INPUT
 * line before SetText is trusted with it. FDamaged is set on every load and cleared only by a full
 * read or a save to the stored name.
 */
#include "FuncStr.h"

#include "FormulaSyntax.h"
#include "SysUtils.h"
#include "ToolsUtils.h"
#include "UDbcs.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UXmlTree.h"
#include "gongsi.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <initializer_list>

namespace {

// Ends every line of the text forms and of the statements built here.
constexpr const char* CRLF = "\r\n";
// A library file is a few kilobytes; anything this large is not one.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// The element order of each class in the file (the declaration order of its published properties).
constexpr std::initializer_list<const char*> IndicatorElements
    = { "GroupName", "SName", "STitle", "MainWin", "SProgram", "Remark" };
constexpr std::initializer_list<const char*> ParaElements
    = { "SName", "STitle", "VRangeS", "VRangeE", "Value", "VDefault", "Remark" };
constexpr std::initializer_list<const char*> SerieElements = { "SName", "STitle", "SProgram", "Remark" };

// Names fixes the element order. An Enum property is written as "True" when its ordinal is nonzero
// and "False" otherwise; any other kind is written as its text.
void WriteProps(const TRecordObject& Obj, std::initializer_list<const char*> Names, TXmlNode& Node)
{
    const TPropTable& Table = Obj.GetPropTable();
    for (const char* Name : Names) {
        const TPropInfo* Info = Table.Find(Name);
        if (Info->Kind == TPropKind::Enum)
            Node.AddTextElement(Name, Info->GetOrd(Obj) ? "True" : "False", false);
        else
            Node.AddTextElement(Name, Info->GetText(Obj));
    }
}

// A stored text: blanks and control bytes off both ends, every line break a CR LF.
std::string ReadValue(const std::string& Stored)
{
    // Trims first, then normalises line ends. A CR that comes before an LF is skipped, and each LF
    // is given a CR in front. So "a\nb" and "a\r\nb" both become "a\r\nb", while a lone CR is kept
    // as it is.
    const std::string Text = Trim(Stored);
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
            continue;
        if (Text[i] == '\n')
            Out += '\r';
        Out += Text[i];
    }
    return Out;
}

// A missing element leaves its property as it was. For an Enum property, any text other than True
// or False (ignoring case) also leaves it unchanged.
void ReadProps(TRecordObject& Obj, std::initializer_list<const char*> Names, const TXmlNode& Node)
{
    const TPropTable& Table = Obj.GetPropTable();
    for (const char* Name : Names) {
        const TXmlNode* Element = Node.FindElement(Name);
        if (!Element)
            continue;
        const TPropInfo* Info = Table.Find(Name);
        const std::string Value = ReadValue(Element->Value());
        if (Info->Kind != TPropKind::Enum)
            Info->SetText(Obj, Value);
        else if (SameText(Value, "True"))
            Info->SetOrd(Obj, 1);
        else if (SameText(Value, "False"))
            Info->SetOrd(Obj, 0);
    }
}

// One item per child node, of whatever kind (a text node gives an item that stays empty).
// An element the reader did not see the end of (a damaged file) gives no item.
template <class TList, class TReadItem> void ReadCollection(TList& List, const TXmlNode& Node, TReadItem ReadItem)
{
    // Clearing first makes the list hold only what the file gives, in file order.
    List.Clear();
    for (const auto& Child : Node.Children()) {
        if (!Child->Complete())
            continue;
        auto* Item = List.Add();
        if (Child->IsElement())
            ReadItem(*Item, *Child);
    }
}

// A nested list is read only when its element carries its class name as written: "(TIndParas)".
template <class TList>
void ReadNestedCollection(TList& List, const TXmlNode& Owner, const char* Name,
                          std::initializer_list<const char*> ItemElements)
{
    // With no such element, the list is left as it is. For an item just added by ReadCollection,
    // that means empty.
    const TXmlNode* Node = Owner.FindElement(Name);
    if (!Node)
        return;
    const std::string Text = Trim(Node->Value());
    const std::string_view Class = List.ClassName();
    // For TIndParas, which is 9 characters, the text must be 11 characters long, start with "("
    // and carry the class name right after it, as in "(TIndParas)".
    if (Text.size() != Class.size() + 2 || Text[0] != '(' || Text.compare(1, Class.size(), Class) != 0)
        return;
    // ReadProps takes the item through its virtual property table, so this one lambda serves both
    // parameter and series lists.
    ReadCollection(List, *Node,
                   [&](TCollectionItemEx& Item, const TXmlNode& Child) { ReadProps(Item, ItemElements, Child); });
}

template <class TList>
void WriteNestedCollection(const TList& List, TXmlNode& Owner, const char* Name, const char* ItemName,
                           std::initializer_list<const char*> Elements)
{
    // The class-name text node written here is what ReadNestedCollection checks. It is also a
    // child that ReadCollection turns into an empty item, which DeleteUnnamed later removes.
    TXmlNode* Node = Owner.AddElement(Name);
    Node->AddText(std::string("(") + List.ClassName() + ")");
    for (int i = 0; i < List.GetCount(); ++i)
        WriteProps(*List.GetItem(i), Elements, *Node->AddElement(ItemName));
}

// The text reading puts back the item that a collection's own text node stands for: unnamed ones go.
template <class TList> void DeleteUnnamed(TList& List)
{
    // Walking backwards keeps the indices still to be visited valid as items are deleted.
    for (int i = List.GetCount() - 1; i >= 0; --i)
        if (List.GetItem(i)->SName.empty())
            List.Delete(i);
}

template <class TList> void CopyItems(const TList& Source, TList& Dest)
{
    // Dest is cleared before Source is read, so the two must be different lists. AssignTo and
    // Assign check this before calling.
    Dest.Clear();
    for (int i = 0; i < Source.GetCount(); ++i)
        Dest.Add()->Assign(*Source.GetItem(i));
}

// The text between ":=" and ";", so "TECHNAME:=MA;" gives "MA".
std::string Extracted(const std::string& Line)
{
    std::string Rest = Line;
    std::string Value;
    ExtractBetween(Rest, ":=", ";", Value);
    return Value;
}

std::string Statement(const char* Name, const std::string& Value)
{
    // Statement("TECHWIN", "0") gives "TECHWIN:=0;" followed by CR LF.
    return std::string(Name) + ":=" + Value + ";" + CRLF;
}

// How SetText takes a trimmed line: the first rule that matches.
enum class TLineKind { Group, Name, Title, Win, Remark, Input, Program };

TLineKind Classify(const std::string& Line)
{
    // Order decides the kind. A line holding both TECHNAME and INPUT is a Name, and "*TECHWIN" is
    // a Win, not a remark. Line must not be empty for the '*' test; EachLine passes only non-empty
    // lines.
    if (AnsiContains(Line, "TECHGROUP"))
        return TLineKind::Group;
    if (AnsiContains(Line, "TECHNAME"))
        return TLineKind::Name;
    if (AnsiContains(Line, "TECHTITLE"))
        return TLineKind::Title;
    if (AnsiContains(Line, "TECHWIN"))
        return TLineKind::Win;
    if (Line[0] == '*')
        return TLineKind::Remark;
    if (AnsiContains(Line, "INPUT"))
        return TLineKind::Input;
    return TLineKind::Program;
}

// Every non-empty line of Text (CR, LF or CR LF ends a line), trimmed.
template <class TEach> void EachLine(const std::string& Text, TEach Each)
{
    std::size_t Start = 0;
    // Using <= lets a last line with no line end still be read. An empty Text runs once, yields an
    // empty line and stops.
    while (Start <= Text.size()) {
        std::size_t End = Text.find_first_of("\r\n", Start);
        if (End == std::string::npos)
            End = Text.size();
        const std::string Line = Trim(std::string_view(Text).substr(Start, End - Start));
        // CR LF counts as one break, while a lone CR or LF counts as one each. So "a\r\rb" gives
        // "a" and "b", the empty line between them being skipped. compare at End == size is
        // allowed and simply does not match.
        Start = End + (Text.compare(End, 2, CRLF) == 0 ? 2 : 1);
        if (!Line.empty())
            Each(Line);
    }
}

// A line end inside a value splits its parameter's line in two.
bool HasLineEnd(std::string_view Line)
{
    return Line.find_first_of("\r\n") != std::string_view::npos;
}

bool IsBlank(char C)
{
    // Every byte up to the space, control bytes included. The unsigned cast keeps UTF-8 bytes of
    // 0x80 and above from counting as blank.
    return static_cast<unsigned char>(C) <= ' ';
}

// A blank between a value's characters: the compiler drops it, so "5 6" would be read as 56.
bool HasInnerBlank(std::string_view Value)
{
    const auto First = std::find_if_not(Value.begin(), Value.end(), IsBlank);
    const auto Last = std::find_if_not(Value.rbegin(), Value.rend(), IsBlank).base();
    // First and Last cut off the outer blanks, so " 5 6 " has an inner blank and "  56 " does not.
    // An all-blank text leaves First at the end and Last at the start, and gives false.
    return First < Last && std::find_if(First, Last, IsBlank) != Last;
}

bool HasInnerBlank(const TIndPara& Para)
{
    // Only the four number texts are checked; the name and the title may hold blanks.
    return HasInnerBlank(Para.VRangeS) || HasInnerBlank(Para.VRangeE) || HasInnerBlank(Para.VDefault)
        || HasInnerBlank(Para.Value);
}

// Digits after an optional "-": the compiler takes a "+" for an operator, and the engine reads no exponent.
bool IsWholeNumber(std::string_view Text)
{
    // A lone "-" leaves no digits and fails, as do "+5" and "1e3".
    const std::string_view Digits = Text.starts_with('-') ? Text.substr(1) : Text;
    return !Digits.empty() && std::all_of(Digits.begin(), Digits.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// A stored bound as INPUT gets it: the compiler drops its blanks.
std::int32_t Bound(std::string_view Text)
{
    std::string Kept;
    // Only space and tab are dropped, so "- 5" becomes "-5" before InputInteger reads it.
    for (const char C : Text)
        if (C != ' ' && C != '\t')
            Kept += C;
    return InputInteger(Kept);
}

// Why Value cannot be Para's value (a UTF-8 text), or empty: the program reads it by the parameter's name, so
// only a plain whole number within the parameter's own bounds is one.
std::string ParameterValueFault(const TIndPara& Para, std::string_view Value)
{
    // The checks run in order and the first to fail gives the message: a line end, any blank at
    // all, not a whole number, out of range, then a sign that the range forbids.
    if (HasLineEnd(Value))
        return "参数值不能含有换行。";
    if (std::any_of(Value.begin(), Value.end(), IsBlank))
        return "参数值不能含有空格。";
    if (!IsWholeNumber(Value))
        return "参数值必须是整数。";
    const std::int32_t Min = Bound(Para.VRangeS), Max = Bound(Para.VRangeE);
    double Number = 0;
    ParseDecimal(Value, Number);
    // The value is compared as a double, so a digit string too large for 32 bits still falls
    // outside the bounds. For bounds 1 and 100, "150" gets the range message.
    if (Number < Min || Number > Max)
        return "参数值必须在 " + std::to_string(Min) + " 到 " + std::to_string(Max) + " 之间。";
    // "-0" is within a range from 0, but with a sign the range does not allow.
    if (Value.starts_with('-') && Min >= 0)
        return "参数值不能带负号。";
    return {};
}

// Whether the compiler reads Line as one statement alone: the INPUT of Para's four texts, under Para's name.
bool CompilesAsWritten(const std::string& Line, const TIndPara& Para)
{
    // A nameless parameter never passes.
    if (Para.SName.empty())
        return false;
    std::string Written = Para.ToInputLine();
    Written.pop_back(); // the ";" the compiler drops
    TGS Engine;
    std::vector<std::string> Program;
    // A fresh engine compiles just this line. It must give exactly one statement, equal to the
    // upper-cased parameter line without its ";". For "n:=INPUT(1,100,5,10)" that is
    // "N:=INPUT(1,100,5,10)".
    return Engine.Compile({ Line }, Program) && Program.size() == 1 && Program[0] == AnsiUpperCase(Written);
}

// Why a parameter line would not read back as the line typed, or as the parameter the compiler reads (a UTF-8
// text); empty when it would.
std::string ParameterLineFault(const std::string& Line)
{
    if (HasLineEnd(Line))
        return "参数值不能含有换行。";
    TIndPara Para;
    // ParseInputLine takes what it can from any line. Comparing its result with what the compiler
    // reads catches lines it would misread.
    Para.ParseInputLine(Line);
    if (HasInnerBlank(Para))
        return "参数值不能含有空格。";
    // A line that holds a header word reads as that header, not as a parameter.
    if (Classify(Line) != TLineKind::Input || !CompilesAsWritten(Line, Para))
        return "参数行的格式为 名称:=INPUT(最小值,最大值,缺省值,当前值);";
    if (!IsWholeNumber(Para.VRangeS) || !IsWholeNumber(Para.VRangeE) || !IsWholeNumber(Para.VDefault))
        return "最小值、最大值和缺省值必须是整数。";
    // The current value goes through the range and sign checks, which the three other numbers do
    // not.
    return ParameterValueFault(Para, Para.Value);
}

// A refusal naming what was typed, on one line (a line end shows as a blank), then the reason.
std::string Refusal(const char* Head, std::string Typed, const std::string& Reason)
{
    // Typed is taken by value so its line ends can be replaced. Head and Reason are converted from
    // UTF-8, while Typed is appended as it is.
    const auto LineEnd = [](char C) { return C == '\r' || C == '\n'; };
    std::replace_if(Typed.begin(), Typed.end(), LineEnd, ' ');
    return FromUtf8(Head) + Typed + CRLF + FromUtf8(Reason);
}

void LogLoadFailure(const std::string& FileName, const std::string& Why, int Kept)
{
    USysDebugLog::LogMsg("TIndicators.LoadFromFile " + FileName + ": " + Why + "; "
                         + (Kept > 0 ? std::to_string(Kept) + " whole indicators kept" : "the library is empty"));
}

} // namespace

// --- TIndPara ---

const TPropTable& TIndPara::GetPropTable() const
{
    static const TPropTable Table({
        Prop("SName", &TIndPara::SName),
        Prop("STitle", &TIndPara::STitle),
        Prop("VRangeS", &TIndPara::VRangeS),
        Prop("VRangeE", &TIndPara::VRangeE),
        Prop("Value", &TIndPara::Value),
        Prop("VDefault", &TIndPara::VDefault),
        Prop("Remark", &TIndPara::Remark),
    });
    return Table;
}

std::string TIndPara::ToInputLine() const
{
    // SName "N", bounds "1" and "100", default "5" and value "10" give "N:=INPUT(1,100,5,10);".
    // The default comes before the value, the order ParseInputLine reads.
    return SName + ":=INPUT(" + VRangeS + "," + VRangeE + "," + VDefault + "," + Value + ");";
}

void TIndPara::ParseInputLine(const std::string& Line)
{
    // The name is what comes before ":=", and the title starts as a copy of it. The four arguments
    // are taken from between the parentheses, comma by comma, in the order ToInputLine writes
    // them.
    std::string Rest = Line;
    SplitHeadStr(Rest, ":=", SName);
    STitle = SName;
    std::string Arguments;
    ExtractBetween(Rest, "(", ")", Arguments);
    SplitHead(Arguments, ',', VRangeS);
    SplitHead(Arguments, ',', VRangeE);
    SplitHead(Arguments, ',', VDefault);
    SplitHead(Arguments, ',', Value);
}

bool TIndPara::ReadsBack(const std::string& Line)
{
    return ParameterLineFault(Line).empty();
}

std::string TIndPara::ValueError(const std::string& Typed) const
{
    const std::string Fault = ParameterValueFault(*this, Typed);
    return Fault.empty() ? Fault : Refusal("参数值不能保存: ", Typed, Fault);
}

TIndPara* TIndParas::Find(std::string_view Name) const
{
    // A linear search: a later parameter with the same name is never found here.
    for (int i = 0; i < GetCount(); ++i)
        if (SameText(GetItem(i)->SName, Name))
            return GetItem(i);
    return nullptr;
}

// --- TIndSerie ---

const TPropTable& TIndSerie::GetPropTable() const
{
    static const TPropTable Table({
        Prop("SName", &TIndSerie::SName),
        Prop("STitle", &TIndSerie::STitle),
        Prop("SProgram", &TIndSerie::SProgram),
        Prop("Remark", &TIndSerie::Remark),
    });
    return Table;
}

// --- TIndicator ---

const TPropTable& TIndicator::GetPropTable() const
{
    static const TPropTable Table({
        Prop("GroupName", &TIndicator::GroupName),
        Prop("SName", &TIndicator::SName),
        Prop("STitle", &TIndicator::STitle),
        Prop("MainWin", &TIndicator::MainWin),
        Prop("SProgram", &TIndicator::SProgram),
        Prop("Remark", &TIndicator::Remark),
    });
    return Table;
}

void TIndicator::AssignTo(TRecordObject& Dest) const
{
    TCollectionItemEx::AssignTo(Dest);
    // Skipping self-assignment matters because CopyItems clears the target lists before reading
    // the source ones.
    if (auto* Target = dynamic_cast<TIndicator*>(&Dest); Target && Target != this) {
        CopyItems(Parameters, Target->Parameters);
        CopyItems(Serieses, Target->Serieses);
    }
}

std::string TIndicator::GetFullText() const
{
    std::string Text = Statement("TECHNAME", SName) + Statement("TECHTITLE", STitle) + Statement("TECHGROUP", GroupName)
        + Statement("TECHWIN", MainWin ? "0" : "1");
    for (int i = 0; i < Parameters.GetCount(); ++i)
        Text += Parameters.GetItem(i)->ToInputLine() + CRLF;
    // SProgram and Remark already end each line with CR LF, so the extra one adds an empty line,
    // which EachLine skips on reading.
    return Text + SProgram + CRLF + Remark + CRLF;
}

std::string TIndicator::GetProgramText() const
{
    // No group, no window and no remark: only the part that is compiled.
    std::string Text = Statement("TECHNAME", SName) + Statement("TECHTITLE", STitle);
    for (int i = 0; i < Parameters.GetCount(); ++i)
        Text += Parameters.GetItem(i)->ToInputLine() + CRLF;
    return Text + SProgram + CRLF;
}

void TIndicator::SetText(const std::string& Text)
{
    // Remark, SProgram and Parameters grow line by line below, so they must start empty.
    Parameters.Clear();
    Serieses.Clear();
    Remark.clear();
    SProgram.clear();
    EachLine(Text, [this](const std::string& Line) {
        switch (Classify(Line)) {
        case TLineKind::Group:
            GroupName = Extracted(Line);
            break;
        case TLineKind::Name:
            SName = Extracted(Line);
            break;
        case TLineKind::Title:
            STitle = Extracted(Line);
            break;
        case TLineKind::Win:
            MainWin = StrToIntDef(Extracted(Line), 0) == 0;
            break;
        case TLineKind::Remark:
            Remark += Line + CRLF;
            break;
        case TLineKind::Input:
            // Taken as it parses, with no check; CheckText is what refuses lines that would not
            // read back.
            Parameters.Add()->ParseInputLine(Line);
            break;
        case TLineKind::Program:
            SProgram += Line + CRLF;
            break;
        }
    });
}

bool TIndicator::CheckText(const std::string& Text, std::string& Error)
{
    Error.clear();
    // Only the first faulty INPUT line is reported; once Error is set, later lines are not
    // checked.
    EachLine(Text, [&](const std::string& Line) {
        if (Error.empty() && Classify(Line) == TLineKind::Input)
            Error = ParameterLineError(Line);
    });
    return Error.empty();
}

std::string TIndicator::ParameterLineError(const std::string& Line)
{
    const std::string Fault = ParameterLineFault(Line);
    return Fault.empty() ? Fault : Refusal("参数行不能保存: ", Line, Fault);
}

// --- TIndicators ---

int TIndicators::IndexOf(std::string_view Name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (SameText(GetItem(i)->SName, Name))
            return i;
    return -1;
}

TIndicator* TIndicators::Find(std::string_view Name) const
{
    const int Index = IndexOf(Name);
    return Index < 0 ? nullptr : GetItem(Index);
}

TIndicator* TIndicators::AddIndicator(const std::string& Name, const std::string& Text)
{
    // The name is set before SetText, so a TECHNAME line in Text replaces it.
    TIndicator* Indicator = Add();
    Indicator->SName = Name;
    Indicator->SetText(Text);
    return Indicator;
}

void TIndicators::Assign(const TIndicators& Source)
{
    if (&Source != this)
        CopyItems(Source, *this);
}

std::string TIndicators::SaveToText() const
{
    // StyleSheets holds ChartIndicators, which holds one TIndicator element per indicator, each
    // with its Parameters and Serieses lists.
    const auto Root = TXmlNode::Element("StyleSheets");
    TXmlNode* List = Root->AddElement("ChartIndicators");
    for (int i = 0; i < GetCount(); ++i) {
        const TIndicator& Indicator = *GetItem(i);
        TXmlNode* Node = List->AddElement("TIndicator");
        WriteProps(Indicator, IndicatorElements, *Node);
        WriteNestedCollection(Indicator.Parameters, *Node, "Parameters", "TIndPara", ParaElements);
        WriteNestedCollection(Indicator.Serieses, *Node, "Serieses", "TIndSerie", SerieElements);
    }
    return XmlTree::WriteDocument(*Root);
}

bool TIndicators::LoadFromText(std::string_view Bytes, std::string& Error)
{
    const std::unique_ptr<TXmlNode> Root = XmlTree::ReadDocument(Bytes, Error);
    // The reader may hand back a partial tree along with an error; Whole records whether it read
    // everything.
    const bool Whole = Error.empty();
    const TXmlNode* List = Root ? Root->FindElement("ChartIndicators") : nullptr;
    if (!List) {
        // No element at all, or damage before the list: nothing to keep.
        if (!Root || !Whole)
            Clear();
        // A whole document without the list leaves the library unchanged and gives true.
        return Whole;
    }
    // ReadCollection clears the library first, so only the indicators in the file remain.
    ReadCollection(*this, *List, [](TIndicator& Indicator, const TXmlNode& Node) {
        ReadProps(Indicator, IndicatorElements, Node);
        ReadNestedCollection(Indicator.Parameters, Node, "Parameters", ParaElements);
        ReadNestedCollection(Indicator.Serieses, Node, "Serieses", SerieElements);
    });
    // This removes the empty items made from the class-name text nodes, and also any parameter or
    // series stored without a name.
    for (int i = 0; i < GetCount(); ++i) {
        DeleteUnnamed(GetItem(i)->Parameters);
        DeleteUnnamed(GetItem(i)->Serieses);
    }
    return Whole;
}

bool TIndicators::LoadFromFile(const std::string& Name)
{
    if (!Name.empty())
        FileName = Name;
    if (FileName.empty())
        return true;
    QFile File(QString::fromStdString(FileName));
    if (!File.exists())
        return true;
    std::string Error;
    // Set before any step that can fail, so every failure path leaves the library marked; only a
    // full read clears it.
    FDamaged = true;
    if (!File.open(QIODevice::ReadOnly)) {
        Error = File.errorString().toStdString();
    } else if (File.size() > MaxFileSize) {
        Error = "larger than " + std::to_string(MaxFileSize) + " bytes";
    } else {
        const QByteArray Bytes = File.readAll();
        if (File.error() != QFileDevice::NoError) {
            Error = File.errorString().toStdString();
        } else if (LoadFromText(std::string_view(Bytes.constData(), std::size_t(Bytes.size())), Error)) {
            FDamaged = false;
            return true;
        } else {
            // A partial read keeps the indicators that were read whole, and the log line gives
            // their count.
            LogLoadFailure(FileName, Error, GetCount());
            return false;
        }
    }
    // A file that could not be opened, was too large or failed to read leaves the library empty.
    Clear();
    LogLoadFailure(FileName, Error, 0);
    return false;
}

bool TIndicators::BackUpFile() const
{
    const QString From = QString::fromStdString(FileName), To = QString::fromStdString(BackupName());
    if (!QFile::exists(From))
        return true;
    // QFile::copy does not overwrite an existing file, so the old backup is removed first.
    QFile::remove(To);
    if (QFile::copy(From, To))
        return true;
    USysDebugLog::LogMsg("TIndicators.BackUpFile " + BackupName() + ": not written");
    return false;
}

bool TIndicators::SaveToFile(const std::string& Name)
{
    const std::string Target = Name.empty() ? FileName : Name;
    if (Target.empty()) {
        USysDebugLog::LogMsg("TIndicators.SaveToFile: no file name");
        return false;
    }
    const std::string Bytes = SaveToText();
    QSaveFile File(QString::fromStdString(Target));
    // Short-circuit order means commit runs only after a complete write. A QSaveFile that is never
    // committed discards its temporary file, so the target is untouched.
    const bool Ok = File.open(QIODevice::WriteOnly)
        && File.write(Bytes.data(), qint64(Bytes.size())) == qint64(Bytes.size()) && File.commit();
    if (!Ok)
        USysDebugLog::LogMsg("TIndicators.SaveToFile " + Target + ": " + File.errorString().toStdString());
    else if (Target == FileName)
        FDamaged = false;
    return Ok;
}
