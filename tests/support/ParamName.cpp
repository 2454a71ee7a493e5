/*
 * Builds a gtest case name from a case's index and text.
 */
#include "ParamName.h"

namespace TestSupport {

namespace {

constexpr size_t MaxTextLength = 40;

bool IsNameChar(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
}

} // namespace

std::string ParamName(std::string_view Text, size_t Index)
{
    std::string Name = std::to_string(Index);
    Name += '_';
    const size_t Start = Name.size();
    for (char C : Text) {
        // The cap counts only bytes after "<index>_", so the index does not use up the text's
        // length.
        if (Name.size() - Start >= MaxTextLength)
            break;
        if (IsNameChar(C))
            Name += C;
        else if (Name.back() != '_')
            Name += '_';
    }
    // Drops a trailing underscore; if no text byte was kept, the next step drops the separator
    // too, so index 3 with text "!!" gives "3".
    if (Name.size() > Start && Name.back() == '_')
        Name.pop_back();
    if (Name.back() == '_')
        Name.pop_back();
    return Name;
}

} // namespace TestSupport
