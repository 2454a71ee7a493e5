#pragma once
// Files in tests: the shared fixtures under tests/data, whole-file reads and writes, hand-written hex bytes.

#include <string>
#include <vector>

namespace TestSupport {

// A path under tests/data, e.g. TestDataPath("packed/plain.bin").
std::string TestDataPath(const std::string& Relative);
// A path in the build's bin folder (the built programs and the files laid beside them).
std::string BinPath(const std::string& Name);
// The regular files of a folder under tests/data, sorted by name; empty if the folder is missing.
std::vector<std::string> TestDataFiles(const std::string& Folder);

// The whole file; empty if it cannot be read.
std::string ReadFile(const std::string& Path);
// Replaces the file with Data; false if it cannot be written.
bool WriteFile(const std::string& Path, const std::string& Data);

// "03 00 00 00 61" -> the bytes; blanks and line breaks are ignored.
std::string Bytes(const std::string& Hex);

} // namespace TestSupport
