#pragma once
// A small reader of RTF documents (the market-entry agreement, exported statements): paragraphs, line breaks,
// tabs, bold, italic and underline, ANSI code-page bytes and Unicode escapes; a table row reads as one
// paragraph with its cells separated by tabs. Pictures, tables' layout, fonts and colours are dropped; the
// text stays.

#include <QString>
#include <string_view>

namespace URtfReader {

// HTML for a rich-text box: one <p> per paragraph, <b>/<i>/<u> runs, every text character escaped.
// Bytes that are not RTF give their text as it stands. Never reads past the input.
QString RtfToHtml(std::string_view Rtf);
// The text alone, paragraphs separated by "\n".
QString RtfToPlainText(std::string_view Rtf);

} // namespace URtfReader
