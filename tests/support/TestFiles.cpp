/*
 * Resolves paths against the build's TARNVALE_TEST_DATA and TARNVALE_BIN_DIR folders, lists and
 * reads or writes whole files in binary mode, and turns hand-written hex text into raw bytes. A
 * missing folder or unreadable file gives an empty result rather than an exception; only Bytes
 * throws, on malformed hex.
 */
#include "TestFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

std::string TestDataPath(const std::string& Relative)
{
    return std::string(TARNVALE_TEST_DATA) + "/" + Relative;
}

std::string BinPath(const std::string& Name)
{
    return std::string(TARNVALE_BIN_DIR) + "/" + Name;
}

std::vector<std::string> TestDataFiles(const std::string& Folder)
{
    std::vector<std::string> Files;
    std::error_code Ec;
    // The error_code overload keeps a missing folder from throwing: the loop then runs zero times
    // and an empty list comes back.
    for (const auto& Entry : std::filesystem::directory_iterator(TestDataPath(Folder), Ec))
        if (Entry.is_regular_file())
            Files.push_back(Entry.path().string());
    // Sorting the full path strings gives a fixed order whatever order the directory yields.
    std::sort(Files.begin(), Files.end());
    return Files;
}

std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

bool WriteFile(const std::string& Path, const std::string& Data)
{
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Data;
    // flush returns the stream, so a file that failed to open or a write that failed both show as
    // false.
    return static_cast<bool>(Out.flush());
}

std::string Bytes(const std::string& Hex)
{
    std::string Out;
    std::string Digits;
    for (char C : Hex) {
        // Blanks are skipped before pairing, so the two digits of a byte may even sit on either
        // side of a space.
        if (C == ' ' || C == '\n' || C == '\r' || C == '\t')
            continue;
        Digits += C;
        if (Digits.size() == 2) {
            size_t Used = 0;
            const int Value = std::stoi(Digits, &Used, 16);
            // stoi stops at the first non-hex character: for "0g" it parses only "0", Used is 1
            // and the pair is refused.
            if (Used != 2)
                throw std::invalid_argument("not a hex byte: " + Digits);
            Out += static_cast<char>(Value);
            Digits.clear();
        }
    }
    // One digit left over, as in "03 0", is half a byte.
    if (!Digits.empty())
        throw std::invalid_argument("odd number of hex digits");
    return Out;
}

} // namespace TestSupport
