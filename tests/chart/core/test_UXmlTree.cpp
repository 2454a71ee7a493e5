// The XML tree of the library file: what the writer wrote reads back as the same tree, and a damaged
// document gives the tree as far as it was read.

#include "UXmlTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Name{text|children}, with "!" after an element the reader did not see the end of.
std::string Dump(const TXmlNode& Node)
{
    // Value comes first, then each element child after "|". Text children are skipped here because
    // their text already appears in Value, as "xy\r\n" in the third case shows.
    std::string Out = Node.Name() + (Node.Complete() ? "" : "!") + "{" + Node.Value();
    for (const auto& Child : Node.Children())
        if (Child->IsElement())
            Out.append("|").append(Dump(*Child));
    return Out + "}";
}

// A clean read is expected: Error stays empty and a root is returned.
std::unique_ptr<TXmlNode> Read(const std::string& Bytes)
{
    std::string Error;
    auto Root = XmlTree::ReadDocument(Bytes, Error);
    EXPECT_TRUE(Error.empty()) << Error;
    EXPECT_TRUE(Root);
    return Root;
}

} // namespace

TEST(XmlTree, ReadingWhatWasWrittenGivesTheSameTree)
{
    const struct
    {
        const char* Why;
        std::string Document;
        const char* Tree; // after the first read
    } Cases[] = {
        { "text before child elements", "<R>(TIndParas)<P><N>a</N></P><P/></R>", "R{(TIndParas)|P{|N{a}}|P{}}" },
        { "text that ends in blanks, tabs and a CR before child elements", "<R>a \t\r<P/></R>", "R{a \t\r|P{}}" },
        { "text between and after child elements", "<R><P/>x<Q/>y\r\n</R>", "R{xy\r\n|P{}|Q{}}" },
        { "CRs before a CR LF", "<R><P>a\r\r\nb\r\rc</P></R>", "R{|P{a\r\r\nb\r\rc}}" },
        { "a blank CDATA text", "<R><P><![CDATA[ \t]]></P><Q><![CDATA[ x ]]></Q></R>", "R{|P{}|Q{ x }}" },
        { "a leaf with a blank text", "<R><P> </P></R>", "R{|P{}}" },
        { "entities and a CR LF", "<R><P>&lt;&amp;\r\n&apos;</P></R>", "R{|P{<&\r\n'}}" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        const auto First = Read(C.Document);
        ASSERT_TRUE(First);
        EXPECT_EQ(Dump(*First), C.Tree);
        // Write, read and write again: the second write must equal the first, so writing is stable
        // after one pass.
        const std::string Written = XmlTree::WriteDocument(*First);
        const auto Second = Read(Written);
        ASSERT_TRUE(Second);
        const std::string Again = XmlTree::WriteDocument(*Second);
        EXPECT_EQ(Again, Written);
        // The one change a write makes: a CR LF (with CRs before it) becomes LF.
        std::string Expected = Dump(*First);
        // Each CR LF is replaced by one LF together with the CRs directly before it: "a\r\r\nb"
        // becomes "a\nb", while CRs not followed by LF, as in "b\r\rc", stay.
        for (std::size_t At; (At = Expected.find("\r\n")) != std::string::npos;) {
            std::size_t From = At;
            while (From > 0 && Expected[From - 1] == '\r')
                --From;
            Expected.replace(From, At + 2 - From, 1, '\n');
        }
        EXPECT_EQ(Dump(*Second), Expected);
    }
}

TEST(XmlTree, TheWriterLaysTextBeforeTheChildrenAndCollapsesCrsBeforeALineBreak)
{
    const auto Root = TXmlNode::Element("R");
    Root->AddText("(T)");
    Root->AddElement("P")->AddText("a\r\r\nb");
    Root->AddTextElement("Q", " ", false);
    // The declaration ends in CR LF. The parent's text follows its start tag, each child goes on
    // its own line indented by a tab, the blank text of Q is written as the empty element Q/, and
    // the CRs before the LF in P collapse.
    EXPECT_EQ(XmlTree::WriteDocument(*Root),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<R>(T)\r\n"
              "\t<P>a\nb</P>\r\n"
              "\t<Q/>\r\n"
              "</R>\r\n");
}

TEST(XmlTree, ADamagedDocumentGivesTheTreeAsFarAsItWasRead)
{
    // The cases below cut this document: removing 6 bytes drops the closing R tag and its CR LF,
    // and removing 9 also drops the CR LF and the ">" of the closing L tag.
    const std::string Whole = "<R>\r\n\t<L>\r\n\t\t<I><N>a</N></I>\r\n\t\t<I><N>b</N></I>\r\n\t</L>\r\n</R>\r\n";
    const struct
    {
        const char* Why;
        std::string Document;
        const char* Tree;
    } Cases[] = {
        { "the last end tag missing", Whole.substr(0, Whole.size() - 6), "R!{|L{|I{|N{a}}|I{|N{b}}}}" },
        { "cut inside an end tag", Whole.substr(0, Whole.size() - 9), "R!{|L!{|I{|N{a}}|I{|N{b}}}}" },
        { "cut inside an element", Whole.substr(0, Whole.find("b</N>")), "R!{|L!{|I{|N{a}}|I!{|N!{}}}}" },
        { "an end tag that closes another element", "<R><L><I></L></I></R>", "R!{|L!{|I!{}}}" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        std::string Error;
        const auto Root = XmlTree::ReadDocument(C.Document, Error);
        // A damaged document fills Error but still returns the partial tree, marking each element
        // whose end was not read.
        EXPECT_FALSE(Error.empty());
        ASSERT_TRUE(Root);
        EXPECT_EQ(Dump(*Root), C.Tree);
    }
    std::string Error;
    // Text with no element at all gives no root.
    EXPECT_FALSE(XmlTree::ReadDocument("junk<", Error));
    EXPECT_FALSE(Error.empty());
}
