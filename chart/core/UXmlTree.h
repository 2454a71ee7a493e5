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

    TXmlNode* AddElement(std::string Name);
    // Adds Name holding the text Value (nothing added for an empty Value when SkipEmpty).
    void AddTextElement(std::string Name, std::string Value, bool SkipEmpty = true);
    void AddText(std::string Value);
    void Add(std::unique_ptr<TXmlNode> Child) { FChildren.push_back(std::move(Child)); }
    // The first child element named exactly Name, or null.
    const TXmlNode* FindElement(std::string_view Name) const;

private:
    TXmlNode(bool IsElement, std::string Name, std::string Value);

    bool FElement;
    std::string FName;
    std::string FValue;
    std::vector<std::unique_ptr<TXmlNode>> FChildren;
};

namespace XmlTree {

// The document: the declaration line, then Root; every line ends in CR LF and each level is indented by one
// TAB. A CR LF inside a text is written as LF; the five special characters as entities.
std::string WriteDocument(const TXmlNode& Root);

// Reads a document written as above, or by hand: any declaration, comments and processing instructions are
// skipped, blank text between elements is dropped, CDATA is text, and only the five named entities are
// decoded. Null (and Error) for a document that is not well formed; an empty element-less document gives a
// null root and no error.
std::unique_ptr<TXmlNode> ReadDocument(std::string_view Bytes, std::string& Error);

// The five entities written back as their characters; any other "&...;" stays as it is.
std::string DecodeEntities(std::string_view Text);

} // namespace XmlTree
