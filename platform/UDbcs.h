#pragma once
// Double-byte text routines for the desk's code page (GBK: lead bytes 0x81..0xFE): search, ASCII case
// folding, case-insensitive compare and truncation, none of which ever splits or alters a double-byte character.

#include <cstddef>
#include <string>
#include <string_view>

bool IsLeadByte(unsigned char C);
// Bytes of the character that starts at Index: 2 for a lead byte with a byte after it, else 1.
size_t CharSizeAt(std::string_view S, size_t Index);
// True when the byte at Index is the second byte of a double-byte character.
bool IsTrailByte(std::string_view S, size_t Index);

// Byte index of the first occurrence of Sub at a character boundary at or after From; npos when absent
// (an empty Sub is never found).
size_t AnsiFind(std::string_view S, std::string_view Sub, size_t From = 0);
// 1-based position of Sub in S, 0 when absent.
size_t AnsiPos(std::string_view Sub, std::string_view S);
bool AnsiContains(std::string_view S, std::string_view Sub);

// ASCII letters only; bytes of double-byte characters are never touched.
std::string AnsiUpperCase(std::string_view S);
std::string AnsiLowerCase(std::string_view S);

// Case-insensitive (ASCII letters) byte-wise compare of keys: <0, 0, >0.
int CompareText(std::string_view A, std::string_view B);
bool SameText(std::string_view A, std::string_view B);

// At most MaxBytes bytes of S, cut before a double-byte character that would not fit whole.
std::string AnsiTruncate(std::string_view S, size_t MaxBytes);
