/*
 * Writes a node tree as a tab-indented UTF-8 document and reads such documents back into a tree,
 * so the two sides must agree on layout. The writer puts each element on its own line with its
 * text before its children, and the reader strips that layout again. TXmlReader scans the bytes
 * once, keeping a stack of open elements whose nodes the tree owns. It stops at the root's end and
 * hands back whatever it built, with Error set on failure. Attributes, comments, instructions and
 * declarations are passed over and never kept.
 */
#include "UXmlTree.h"

#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr const char* Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr const char* LineEnd = "\r\n";
// Deeper nesting than any library file has is taken for damage (it also bounds the tree's destruction).
constexpr std::size_t MaxDepth = 64;

struct TEntity
{
    char Character;
    std::string_view Name;
};
// Escape and DecodeEntities share these five pairs, so only these names are ever turned back into
// characters.
constexpr std::array<TEntity, 5> Entities
    = { { { '&', "&amp;" }, { '<', "&lt;" }, { '>', "&gt;" }, { '\'', "&apos;" }, { '"', "&quot;" } } };

std::string Escape(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char C = Text[i];
        // The LF after a CR LF stands for the pair; CRs before the pair go with it, or the CR LF written would be
        // read back as one more pair and shrink on the next save.
        if (C == '\r') {
            // Next is the first non-CR byte at or after i, or the end. Example: "a\r\r\nb" drops
            // both CRs and writes "a\nb", while "a\r\rb" keeps both CRs.
            const std::size_t Next = std::min(Text.find_first_not_of('\r', i), Text.size());
            if (Next == Text.size() || Text[Next] != '\n')
                Out.append(Next - i, '\r');
            i = Next - 1;
            continue;
        }
        bool Special = false;
        for (const auto& E : Entities)
            if (E.Character == C) {
                Out += E.Name;
                Special = true;
                break;
            }
        if (!Special)
            Out += C;
    }
    return Out;
}

bool IsBlank(std::string_view Text)
{
    // Any byte of 32 or less counts as blank: spaces, tabs, CR, LF and control bytes alike.
    for (const char C : Text)
        if (static_cast<unsigned char>(C) > 32)
            return false;
    return true;
}

void WriteNode(const TXmlNode& Node, std::size_t Level, std::string& Out)
{
    const std::string Indent(Level, '\t');
    bool HasElements = false;
    // Only element children decide the layout; all text children are joined by Value and written
    // as one run ahead of the first child element.
    for (const auto& Child : Node.Children())
        HasElements = HasElements || Child->IsElement();
    // The reader drops blank text: it is not written either.
    const std::string Value = Node.Value();
    const std::string Text = IsBlank(Value) ? std::string() : Escape(Value);
    if (!HasElements && Text.empty()) {
        Out += Indent + "<" + Node.Name() + "/>" + LineEnd;
        return;
    }
    // An element with text only stays on one line, as "<Name>text</Name>"; otherwise the line
    // break after the text is the layout that WithoutLayout removes on reading.
    Out += Indent + "<" + Node.Name() + ">" + Text;
    if (!HasElements) {
        Out += "</" + Node.Name() + ">" + LineEnd;
        return;
    }
    Out += LineEnd;
    for (const auto& Child : Node.Children())
        if (Child->IsElement())
            WriteNode(*Child, Level + 1, Out);
    Out += Indent + "</" + Node.Name() + ">" + LineEnd;
}

bool IsNameEnd(char C)
{
    return static_cast<unsigned char>(C) <= 32 || C == '/' || C == '>';
}

} // namespace

// Reads the document left to right with an explicit stack of open elements.
class TXmlReader
{
public:
    explicit TXmlReader(std::string_view Bytes)
        : FText(Bytes)
    {
    }

    std::unique_ptr<TXmlNode> Read(std::string& Error)
    {
        // Once the root has closed, FDone ends the loop, so nothing after the root element is
        // read.
        if (FText.starts_with("\xEF\xBB\xBF"))
            FPos = 3;
        while (FPos < FText.size() && !FDone) {
            const bool Ok = FText[FPos] == '<' ? Markup() : CharacterData();
            if (!Ok) {
                // On failure the partial tree is returned, and Error names the reason and the byte
                // offset reached.
                Error = FError + " at byte " + std::to_string(FPos);
                return std::move(FRoot);
            }
        }
        if (!FStack.empty())
            Error = "unexpected end of the document inside <" + FStack.back()->Name() + ">";
        return std::move(FRoot);
    }

private:
    bool Fail(std::string Text)
    {
        FError = std::move(Text);
        return false;
    }

    // Moves past Terminator; false when the document ends first.
    bool SkipPast(std::string_view Terminator)
    {
        const std::size_t End = FText.find(Terminator, FPos);
        if (End == std::string_view::npos)
            return false;
        FPos = End + Terminator.size();
        return true;
    }

    bool Markup()
    {
        const std::string_view Rest = FText.substr(FPos);
        // The checks go from most to least specific: "<![CDATA[" and "<!--" must be tried before a
        // plain "<!" declaration, and "</" before a start tag.
        if (Rest.starts_with("<?"))
            return SkipPast("?>") || Fail("unterminated processing instruction");
        if (Rest.starts_with("<!--"))
            return SkipPast("-->") || Fail("unterminated comment");
        if (Rest.starts_with("<![CDATA[")) {
            const std::size_t Start = FPos + 9;
            if (!SkipPast("]]>"))
                return Fail("unterminated CDATA section");
            // FPos now sits after "]]>", so FPos - 3 is where the terminator began and Data is the
            // section's content, taken without entity decoding.
            const std::string_view Data = FText.substr(Start, FPos - 3 - Start);
            // Blank CDATA is blank text: dropped like the layout between elements.
            return IsBlank(Data) || AddText(std::string(Data));
        }
        if (Rest.starts_with("<!"))
            return SkipPast(">") || Fail("unterminated declaration");
        if (Rest.starts_with("</"))
            return EndTag();
        return StartTag();
    }

    bool EndTag()
    {
        const std::size_t Start = FPos + 2;
        const std::size_t Close = FText.find('>', Start);
        if (Close == std::string_view::npos)
            return Fail("unterminated end tag");
        // The name between "</" and ">" is trimmed and must equal the innermost open element's
        // name exactly.
        const std::string Name = Trim(FText.substr(Start, Close - Start));
        if (FStack.empty() || FStack.back()->Name() != Name)
            return Fail("end tag </" + Name + "> does not close the open element");
        FStack.back()->FComplete = true;
        FStack.pop_back();
        FPos = Close + 1;
        FDone = FStack.empty();
        return true;
    }

    bool StartTag()
    {
        std::size_t P = FPos + 1;
        while (P < FText.size() && !IsNameEnd(FText[P]))
            ++P;
        std::string Name(FText.substr(FPos + 1, P - FPos - 1));
        if (Name.empty())
            return Fail("element without a name");
        // Attributes are passed over (none is written); a quoted value may hold ">".
        char Quote = 0;
        for (; P < FText.size(); ++P) {
            const char C = FText[P];
            if (Quote) {
                // Inside quotes only the matching quote ends the value, so ">" or "<" there does
                // not end the tag; an unquoted "<" stops the scan and fails below.
                Quote = C == Quote ? 0 : Quote;
            } else if (C == '"' || C == '\'') {
                Quote = C;
            } else if (C == '>' || C == '<') {
                break;
            }
        }
        if (P >= FText.size() || FText[P] != '>')
            return Fail("unterminated start tag <" + Name + ">");
        // A "/" just before ">" makes the element empty: it joins the tree but is never pushed, so
        // it needs no end tag. With 64 elements open, a 65th non-empty start tag fails, while an
        // empty one is still added.
        const bool Empty = FText[P - 1] == '/';
        // Checked before the element joins the tree, so a tree read in part is never deeper than a whole one.
        if (!Empty && FStack.size() >= MaxDepth)
            return Fail("elements nested too deeply");
        FPos = P + 1;
        std::unique_ptr<TXmlNode> Node = TXmlNode::Element(std::move(Name));
        // Raw keeps pointing at the node after ownership moves into the tree, since moving a
        // unique_ptr does not move its object.
        TXmlNode* Raw = Node.get();
        if (FStack.empty()) {
            FRoot = std::move(Node);
        } else {
            FStack.back()->Add(std::move(Node));
        }
        if (Empty) {
            FDone = FStack.empty();
            return true;
        }
        Raw->FComplete = false;
        FStack.push_back(Raw);
        return true;
    }

    bool CharacterData()
    {
        std::size_t End = FText.find('<', FPos);
        if (End == std::string_view::npos)
            End = FText.size();
        std::string_view Raw = FText.substr(FPos, End - FPos);
        FPos = End;
        // Only text that comes before a child start tag loses the writer's layout; text before an
        // end tag, comment or CDATA keeps it.
        if (StartsChildElement(End))
            Raw = WithoutLayout(Raw);
        if (IsBlank(Raw))
            return true;
        // Example: "abc\r\n\t\t<child>" keeps "abc"; entities are decoded only after blank text
        // has been dropped.
        return AddText(XmlTree::DecodeEntities(Raw));
    }

    // A start tag (not an end tag, comment, CDATA or instruction) at Pos.
    bool StartsChildElement(std::size_t Pos) const
    {
        return Pos + 1 < FText.size() && FText[Pos] == '<' && FText[Pos + 1] != '/' && FText[Pos + 1] != '!'
            && FText[Pos + 1] != '?';
    }

    // The writer puts a line break and the child's indent between an element's text and its first child.
    static std::string_view WithoutLayout(std::string_view Raw)
    {
        std::size_t End = Raw.size();
        // Trailing tabs go first, then at most one CR LF; a bare LF or trailing spaces stay in the
        // text.
        while (End > 0 && Raw[End - 1] == '\t')
            --End;
        if (End >= 2 && Raw.substr(End - 2, 2) == "\r\n")
            return Raw.substr(0, End - 2);
        return Raw;
    }

    bool AddText(std::string Value)
    {
        // The root closing ends the read, so this failure is met only by non-blank text before the
        // root opens.
        if (FStack.empty())
            return Fail("text outside the root element");
        FStack.back()->AddText(std::move(Value));
        return true;
    }

    std::string_view FText;
    std::size_t FPos = 0;
    std::unique_ptr<TXmlNode> FRoot;
    std::vector<TXmlNode*> FStack;
    bool FDone = false;
    std::string FError;
};

TXmlNode::TXmlNode(bool IsElement, std::string Name, std::string Value)
    : FElement(IsElement)
    , FName(std::move(Name))
    , FValue(std::move(Value))
{
}

std::unique_ptr<TXmlNode> TXmlNode::Element(std::string Name)
{
    return std::unique_ptr<TXmlNode>(new TXmlNode(true, std::move(Name), {}));
}

std::unique_ptr<TXmlNode> TXmlNode::Text(std::string Value)
{
    return std::unique_ptr<TXmlNode>(new TXmlNode(false, {}, std::move(Value)));
}

std::string TXmlNode::Value() const
{
    // An element's value is its text children joined in order; text inside child elements is not
    // included.
    if (!FElement)
        return FValue;
    std::string Joined;
    for (const auto& Child : FChildren)
        if (!Child->IsElement())
            Joined += Child->FValue;
    return Joined;
}

TXmlNode* TXmlNode::AddElement(std::string Name)
{
    FChildren.push_back(Element(std::move(Name)));
    return FChildren.back().get();
}

void TXmlNode::AddTextElement(std::string Name, std::string Value, bool SkipEmpty)
{
    // With SkipEmpty set, an empty Value adds nothing; without it, an empty element with no text
    // child is added.
    if (Value.empty() && SkipEmpty)
        return;
    TXmlNode* Child = AddElement(std::move(Name));
    if (!Value.empty())
        Child->AddText(std::move(Value));
}

void TXmlNode::AddText(std::string Value)
{
    FChildren.push_back(Text(std::move(Value)));
}

const TXmlNode* TXmlNode::FindElement(std::string_view Name) const
{
    // Only direct children are searched, and the first element with that name wins.
    for (const auto& Child : FChildren)
        if (Child->IsElement() && Child->FName == Name)
            return Child.get();
    return nullptr;
}

namespace XmlTree {

std::string WriteDocument(const TXmlNode& Root)
{
    std::string Out = std::string(Declaration) + LineEnd;
    WriteNode(Root, 0, Out);
    return Out;
}

std::unique_ptr<TXmlNode> ReadDocument(std::string_view Bytes, std::string& Error)
{
    // Read sets Error only on failure, so an empty Error after the call means the whole document
    // was read.
    Error.clear();
    return TXmlReader(Bytes).Read(Error);
}

std::string DecodeEntities(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        bool Decoded = false;
        if (Text[i] == '&')
            for (const auto& E : Entities)
                if (Text.substr(i).starts_with(E.Name)) {
                    Out += E.Character;
                    i += E.Name.size() - 1;
                    Decoded = true;
                    break;
                }
        if (!Decoded)
            Out += Text[i];
    }
    return Out;
}

} // namespace XmlTree
