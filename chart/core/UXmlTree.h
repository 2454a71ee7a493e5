// A small XML tree with the byte-exact writer and the tolerant reader of the indicator library file.
// Texts are bytes: whatever the declaration says, nothing is re-encoded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One node: an element (a name, its child nodes) or a piece of text.
class TXmlNode
{
public:
    static std::unique_ptr<TXmlNode> Element(std::string Name);
    static std::unique_ptr<TXmlNode> Text(std::string Value);

    bool IsElement() const { return FElement; }
    const std::string& Name() const { return FName; }
    // A text node's value, or an element's own text: its text children joined.
    std::string Value() const;
    const std::vector<std::unique_ptr<TXmlNode>>& Children() const { return FChildren; }
    // False for an element whose end the reader did not reach (the document was damaged inside it).
    bool Complete() const { return FComplete; }

    TXmlNode* AddElement(std::string Name);
    // Adds Name holding the text Value (nothing added for an empty Value when SkipEmpty).
    void AddTextElement(std::string Name, std::string Value, bool SkipEmpty = true);
    void AddText(std::string Value);
    void Add(std::unique_ptr<TXmlNode> Child) { FChildren.push_back(std::move(Child)); }
    // The first child element named exactly Name, or null.
    const TXmlNode* FindElement(std::string_view Name) const;

private:
    TXmlNode(bool IsElement, std::string Name, std::string Value);

    friend class TXmlReader;

    bool FElement;
    bool FComplete = true;
    std::string FName;
    std::string FValue;
    std::vector<std::unique_ptr<TXmlNode>> FChildren;
};

namespace XmlTree {

// The document: the declaration line, then Root; every line ends in CR LF and each level is indented by one
// TAB. A CR LF inside a text, with any CRs right before it, is written as LF; the five special characters as
// entities; a blank text is not written. Reading what was written gives the same tree.
std::string WriteDocument(const TXmlNode& Root);

// Reads a document written as above, or by hand: any declaration, comments and processing instructions are
// skipped, blank text (CDATA too) is dropped, the line break and indent the writer puts between an element's
// text and its first child are not text, CDATA is text, and only the five named entities are decoded. A
// document that is not well formed gives Error and the tree as far as it was read (null when no element was
// begun), in which the elements still open at the damage are not Complete(); an empty element-less document
// gives a null root and no error.
std::unique_ptr<TXmlNode> ReadDocument(std::string_view Bytes, std::string& Error);

// The five entities written back as their characters; any other "&...;" stays as it is.
std::string DecodeEntities(std::string_view Text);

} // namespace XmlTree
