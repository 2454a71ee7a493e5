#pragma once
// The one place where texts (bytes in the desk's code page, GBK unless set otherwise) become QString at
// the window edge, and back.

#include <QString>
#include <string>
#include <string_view>

// The code page of every text; "GBK" until changed. False (and no change) for a name Qt does not know.
bool SetTextCodePage(const std::string& Name);
const std::string& TextCodePage();

QString ToQString(std::string_view Text);
// As ToQString, but false when some bytes are no whole character of the code page (a double-byte character cut
// short, a sequence the code page does not have), which ToQString drops or replaces.
bool ToQStringWhole(std::string_view Text, QString& Decoded);
// Characters the code page cannot hold become "?".
std::string FromQString(const QString& Text);
// A UTF-8 literal of the source (the built-in Chinese defaults) as a text of the code page.
std::string FromUtf8(std::string_view Utf8);
