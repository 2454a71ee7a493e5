#pragma once
// Test helpers for byte formats: hex literals written by hand, files read whole, the program's log tail.

#include "USysDebugLog.h"

#include <fstream>
#include <sstream>
#include <string>

namespace RecordTest {

// "03 00 00 00 61" -> the bytes; blanks and line breaks are ignored.
inline std::string Bytes(const std::string& Hex)
{
    std::string Out;
    std::string Digits;
    for (char C : Hex) {
        if (C == ' ' || C == '\n')
            continue;
        Digits += C;
        if (Digits.size() == 2) {
            Out += static_cast<char>(std::stoi(Digits, nullptr, 16));
            Digits.clear();
        }
    }
    return Out;
}

inline std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

inline void WriteFile(const std::string& Path, const std::string& Data)
{
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Data;
}

// What the program's log gained since the mark was taken.
class TLogTail
{
public:
    TLogTail()
        : FStart(ReadFile(USysDebugLog::GetLogFileName()).size())
    {
    }
    std::string Text() const { return ReadFile(USysDebugLog::GetLogFileName()).substr(FStart); }

private:
    size_t FStart;
};

} // namespace RecordTest
