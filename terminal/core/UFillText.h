#pragma once
// Fills the placeholders of a language text. Texts come from files a user may edit, so they are never
// used as a printf pattern: only "%s" and "%d" are replaced, in order, and "%%" gives "%".

#include <initializer_list>
#include <string>
#include <string_view>

// Each "%s" or "%d" takes the next argument; placeholders beyond the arguments become empty and arguments
// beyond the placeholders are dropped. Any other "%" sequence is copied as it stands.
std::string FillText(std::string_view Pattern, std::initializer_list<std::string_view> Args);
