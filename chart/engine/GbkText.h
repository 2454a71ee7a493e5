// Byte-string routines that never split a double-byte (GBK) character: a lead byte 0x81-0xFE and its trail byte
// are always stepped over together, so case folding touches ASCII letters only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bytes of the character at Pos: 2 for a lead byte followed by a trail byte, else 1.
std::size_t GbkCharLen(std::string_view Text, std::size_t Pos);
// True when Pos is the trail byte of a double-byte character.
bool GbkIsTrail(std::string_view Text, std::size_t Pos);
std::string GbkLower(std::string_view Text);
std::string GbkUpper(std::string_view Text);
// The longest prefix of at most MaxLen bytes that does not end inside a double-byte character.
std::string_view GbkCut(std::string_view Text, std::size_t MaxLen);
// Case-insensitive equality of ASCII letters; other bytes compare exactly.
bool GbkSameText(std::string_view A, std::string_view B);
