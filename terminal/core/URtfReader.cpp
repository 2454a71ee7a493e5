#include "URtfReader.h"

#include "SysUtils.h"

#include <QStringDecoder>
#include <QStringList>
#include <cctype>
#include <optional>
#include <vector>

namespace {

// A stretch of decoded text in one paragraph, with one combination of the three style flags.
struct TRun
{
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// The formatting in force inside one group; each nested group starts from a copy of it, so a
// change made inside a group is undone at its closing brace.
struct TState
{
    bool Skip = false; // inside a destination whose text is not shown
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int UnicodeSkip = 1; // \ucN: bytes that stand in for each \u character
};

// Destinations whose content is never text of the document.
bool IsHiddenDestination(std::string_view Word)
{
    // Compared whole and case-sensitively against the control word alone, so \fonttbl matches but
    // \FontTbl does not.
    static const char* const Hidden[]
        = { "fonttbl", "colortbl",  "stylesheet", "info",         "pict",      "header",
            "footer",  "headerl",   "headerr",    "footerl",      "footerr",   "footnote",
            "object",  "themedata", "datastore",  "latentstyles", "listtable", "listoverridetable",
            "rsidtbl", "generator", "xmlnstbl",   "filetbl" };
    for (const char* H : Hidden)
        if (Word == H)
            return true;
    return false;
}

// Maps \ansicpgN to a codec name; the desk's documents are GBK when nothing is said.
const char* CodecForCodePage(int CodePage)
{
    // Only these four numbers are known; any other value, negative ones included, gives GBK, the
    // codec FCodec starts with.
    switch (CodePage) {
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 1252:
        return "windows-1252";
    case 65001:
        return "UTF-8";
    default:
        return "GBK";
    }
}

class TRtfParser
{
public:
    explicit TRtfParser(std::string_view Rtf)
        : FIn(Rtf)
    {
    }

    std::vector<std::vector<TRun>> Parse()
    {
        // Only input that begins with exactly "{\rtf" is parsed; a leading space or byte-order
        // mark sends the whole input down the plain-text path, decoded as GBK.
        if (FIn.substr(0, 5) != "{\\rtf") {
            // Not RTF: plain text, one paragraph per line.
            QString All = QStringDecoder("GBK").decode(QByteArrayView(FIn.data(), qsizetype(FIn.size())));
            for (const QString& Line : All.split(u'\n'))
                FParas.push_back({ TRun { QString(Line).remove(u'\r') } });
            return FParas;
        }
        // The root state; "}" never pops it, so State() has a group to refer to even when the
        // braces do not balance.
        FStack.push_back(TState {});
        while (FPos < FIn.size()) {
            const char C = FIn[FPos];
            if (C == '{') {
                // Bytes read under the outer state must be decoded before the new group can change
                // the style or Skip.
                FlushBytes();
                FStack.push_back(FStack.back());
                ++FPos;
            } else if (C == '}') {
                FlushBytes();
                if (FStack.size() > 1)
                    FStack.pop_back();
                ++FPos;
            } else if (C == '\\') {
                ReadControl();
            } else if (C == '\r' || C == '\n') {
                ++FPos;
            } else {
                AddByte(C);
                ++FPos;
            }
        }
        // Bytes still pending at the end are decoded under the state they were read in.
        FlushBytes();
        // Input cut inside a hidden destination still ends the text read so far.
        FStack.assign(1, TState {});
        // Keeps the text after the last \par, which no paragraph mark would otherwise close.
        EndParagraph();
        // A trailing empty paragraph is the document's final \par.
        while (!FParas.empty() && FParas.back().empty())
            FParas.pop_back();
        return FParas;
    }

private:
    // A view, not a copy: the caller's bytes must outlive the parser.
    std::string_view FIn;
    size_t FPos = 0;
    std::vector<TState> FStack;
    std::vector<std::vector<TRun>> FParas;
    // Runs of the paragraph being built; EndParagraph moves them into FParas.
    std::vector<TRun> FCurrent;
    QByteArray FBytes; // code-page bytes waiting to be decoded together (double-byte pairs)
    const char* FCodec = "GBK";
    bool FAfterCell = false; // the last text was the tab of a \cell

    TState& State() { return FStack.back(); }

    // Bytes inside a skipped destination are dropped here rather than buffered.
    void AddByte(char C)
    {
        if (!State().Skip)
            FBytes.append(C);
    }

    void AddText(const QString& Text)
    {
        if (State().Skip || Text.isEmpty())
            return;
        // Any shown text clears the flag, so \row drops the tab of \cell only when nothing was
        // shown after it.
        FAfterCell = false;
        const TState& S = State();
        // Plain "ab" then plain "d" gives one run "abd"; plain "ab" then bold "c" gives runs "ab"
        // and "c".
        if (FCurrent.empty() || FCurrent.back().Bold != S.Bold || FCurrent.back().Italic != S.Italic
            || FCurrent.back().Underline != S.Underline)
            FCurrent.push_back(TRun { QString(), S.Bold, S.Italic, S.Underline });
        FCurrent.back().Text += Text;
    }

    // The tab of a row's last cell separates nothing.
    void DropCellTab()
    {
        FAfterCell = false;
        if (FCurrent.empty() || !FCurrent.back().Text.endsWith(u'\t'))
            return;
        FCurrent.back().Text.chop(1);
        // A run that held only the tab is removed, so no empty run is left behind.
        if (FCurrent.back().Text.isEmpty())
            FCurrent.pop_back();
    }

    void FlushBytes()
    {
        if (FBytes.isEmpty())
            return;
        // A fresh decoder each time carries no partial character from one flush to the next, so
        // both bytes of a double-byte character must reach FBytes before the next flush.
        QStringDecoder Decoder(FCodec);
        const QString Text = Decoder.decode(FBytes);
        FBytes.clear();
        AddText(Text);
    }

    void EndParagraph()
    {
        // A paragraph mark inside a hidden destination (a footnote, a header) ends nothing shown.
        if (State().Skip)
            return;
        // Pending bytes belong to the paragraph being closed.
        FlushBytes();
        FParas.push_back(std::move(FCurrent));
        FCurrent.clear();
    }

    // Skips what stands in for a \u character: N bytes, a \'hh escape counting as one.
    void SkipFallback(int Count)
    {
        while (Count-- > 0 && FPos < FIn.size()) {
            // A \'hh counts as one fallback byte and skips four input characters, clamped to the
            // input's end.
            if (FIn[FPos] == '\\' && FPos + 1 < FIn.size() && FIn[FPos + 1] == '\'')
                FPos = std::min(FIn.size(), FPos + 4);
            else if (FIn[FPos] == '{' || FIn[FPos] == '}' || FIn[FPos] == '\\')
                return;
            else
                ++FPos;
        }
    }

    void ReadControl()
    {
        ++FPos; // the backslash
        if (FPos >= FIn.size())
            return;
        const char C = FIn[FPos];
        if (!std::isalpha(static_cast<unsigned char>(C))) {
            ++FPos;
            switch (C) {
            case '\'': {
                // Needs two characters after \'; when either is not a hex digit, only the \' is
                // consumed and those characters are read as ordinary text.
                if (FPos + 2 <= FIn.size()) {
                    const int Hi = HexDigit(FIn[FPos]), Lo = HexDigit(FIn[FPos + 1]);
                    if (Hi >= 0 && Lo >= 0) {
                        AddByte(char(Hi * 16 + Lo));
                        FPos += 2;
                    }
                }
                break;
            }
            // \* marks the rest of the current group as skipped, whether or not the destination
            // that follows is known.
            case '*':
                State().Skip = true;
                break;
            case '~':
                FlushBytes();
                AddText(QString(QChar(0xA0)));
                break;
            case '\\':
            case '{':
            case '}':
                AddByte(C);
                break;
            // A backslash before a raw line break is a paragraph mark, like \par.
            case '\r':
            case '\n':
                EndParagraph();
                break;
            default:
                break;
            }
            return;
        }
        const size_t Start = FPos;
        while (FPos < FIn.size() && std::isalpha(static_cast<unsigned char>(FIn[FPos])))
            ++FPos;
        const std::string_view Word = FIn.substr(Start, FPos - Start);
        std::optional<int> Param;
        bool Negative = false;
        if (FPos < FIn.size() && FIn[FPos] == '-') {
            Negative = true;
            ++FPos;
        }
        if (FPos < FIn.size() && std::isdigit(static_cast<unsigned char>(FIn[FPos]))) {
            long long V = 0;
            while (FPos < FIn.size() && std::isdigit(static_cast<unsigned char>(FIn[FPos]))) {
                if (V < 100000000)
                    V = V * 10 + (FIn[FPos] - '0');
                ++FPos;
            }
            // A "-" with no digits after it is consumed and leaves the word without a parameter.
            Param = int(Negative ? -V : V);
        }
        if (FPos < FIn.size() && FIn[FPos] == ' ')
            ++FPos; // the delimiter belongs to the control word
        Apply(Word, Param);
    }

    void Apply(std::string_view Word, std::optional<int> Param)
    {
        // Skip is inherited by nested groups and dropped at the closing brace, so the whole
        // destination group is skipped.
        if (IsHiddenDestination(Word)) {
            State().Skip = true;
            return;
        }
        if (Word == "ansicpg" && Param) {
            // Bytes read so far are decoded with the old codec before the switch.
            FlushBytes();
            FCodec = CodecForCodePage(*Param);
        } else if (Word == "par" || Word == "sect") {
            EndParagraph();
        } else if (Word == "cell") {
            // A table row reads as one line, its cells separated by tabs.
            FlushBytes();
            AddText(QStringLiteral("\t"));
            // Set only when the tab was really added: "a\cell b\cell\row" gives "a\tb" once \row
            // drops the trailing tab.
            FAfterCell = !State().Skip;
        } else if (Word == "row") {
            if (FAfterCell)
                DropCellTab();
            EndParagraph();
        } else if (Word == "page") {
            // \page ends a paragraph only when the paragraph has text, so a page break right after
            // \par adds no empty paragraph.
            FlushBytes();
            if (!FCurrent.empty())
                EndParagraph();
        } else if (Word == "line") {
            FlushBytes();
            // \line stays inside the paragraph as "\n", which RtfToHtml prints as <br>.
            AddText(QStringLiteral("\n"));
        } else if (Word == "tab") {
            FlushBytes();
            AddText(QStringLiteral("\t"));
        } else if (Word == "b" || Word == "i" || Word == "ul" || Word == "ulnone" || Word == "plain") {
            FlushBytes();
            const bool On = !Param || *Param != 0;
            if (Word == "b")
                State().Bold = On;
            else if (Word == "i")
                State().Italic = On;
            else if (Word == "ul")
                State().Underline = On;
            else if (Word == "ulnone")
                State().Underline = false;
            else
                State().Bold = State().Italic = State().Underline = false;
        } else if (Word == "uc" && Param) {
            // A negative count is treated as zero, so no fallback is skipped.
            State().UnicodeSkip = std::max(0, *Param);
        } else if (Word == "u" && Param) {
            FlushBytes();
            const int Code = *Param < 0 ? *Param + 65536 : *Param;
            AddText(QString(QChar(char16_t(Code))));
            SkipFallback(State().UnicodeSkip);
        } else if (Word == "emdash" || Word == "endash") {
            FlushBytes();
            AddText(QString(QChar(Word == "emdash" ? 0x2014 : 0x2013)));
        } else if (Word == "lquote" || Word == "rquote") {
            FlushBytes();
            AddText(QString(QChar(Word == "lquote" ? 0x2018 : 0x2019)));
        } else if (Word == "ldblquote" || Word == "rdblquote") {
            FlushBytes();
            AddText(QString(QChar(Word == "ldblquote" ? 0x201C : 0x201D)));
        } else if (Word == "bin" && Param) {
            // Binary data is never text.
            FPos = std::min(FIn.size(), FPos + size_t(std::max(0, *Param)));
        }
    }
};

} // namespace

namespace URtfReader {

QString RtfToHtml(std::string_view Rtf)
{
    QString Html;
    for (const auto& Para : TRtfParser(Rtf).Parse()) {
        Html += QStringLiteral("<p>");
        for (const TRun& Run : Para) {
            // Escaping happens before <br> is inserted, so the tag itself is not escaped.
            QString Text = Run.Text.toHtmlEscaped();
            Text.replace(u'\n', QStringLiteral("<br>"));
            // The tags nest with bold outermost, then italic, then underline:
            // <b><i><u>x</u></i></b>.
            if (Run.Underline)
                Text = QStringLiteral("<u>") + Text + QStringLiteral("</u>");
            if (Run.Italic)
                Text = QStringLiteral("<i>") + Text + QStringLiteral("</i>");
            if (Run.Bold)
                Text = QStringLiteral("<b>") + Text + QStringLiteral("</b>");
            Html += Text;
        }
        Html += QStringLiteral("</p>");
    }
    return Html;
}

QString RtfToPlainText(std::string_view Rtf)
{
    QStringList Lines;
    for (const auto& Para : TRtfParser(Rtf).Parse()) {
        QString Line;
        for (const TRun& Run : Para)
            Line += Run.Text;
        Lines << Line;
    }
    // An empty parse gives an empty string; a \line inside a paragraph also comes out as "\n",
    // just like a paragraph break.
    return Lines.join(u'\n');
}

} // namespace URtfReader
