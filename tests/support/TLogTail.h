#pragma once
// What the program's log gained during a test: the mark is the log's size when the tail is made.

#include <string>

namespace TestSupport {

class TLogTail
{
public:
    TLogTail();
    // The log text appended since the mark.
    std::string Text() const;
    // How often Needle occurs in that text (occurrences do not overlap).
    int Count(const std::string& Needle) const;

private:
    size_t FStart;
};

} // namespace TestSupport
