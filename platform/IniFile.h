#pragma once
// An ini file with the Windows semantics the programs rely on: section and key names compared without
// regard to case, the file's order and every untouched line kept, an existing key updated in place, a new
// key appended to the end of its section. Every change is written to the file at once (unless batched);
// bytes stay bytes.

#include "SysUtils.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised when a change cannot be written to the file ("Unable to write to <file>").
class EIniFileException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TIniFile
{
public:
    // Reads the file now; a missing or unreadable file is an empty ini.
    explicit TIniFile(std::string FileName);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const;
    // Decimal or hexadecimal ("0x..."); the default for a missing key or a text that is not an integer.
    int32_t ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const;
    // A non-zero integer is true; a value that is not an integer gives the default.
    bool ReadBool(std::string_view Section, std::string_view Key, bool Default) const;
    double ReadFloat(std::string_view Section, std::string_view Key, double Default) const;

    // A line break in Value becomes a blank, so a value never adds lines; a section or key name that the
    // file cannot hold (empty, a line break, "=" in a key, "]" in a section) raises EIniFileException.
    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Key, int32_t Value);
    void WriteBool(std::string_view Section, std::string_view Key, bool Value);
    void WriteFloat(std::string_view Section, std::string_view Key, double Value);

    bool SectionExists(std::string_view Section) const;
    bool ValueExists(std::string_view Section, std::string_view Key) const;
    // Key names of the section in file order (empty when the section is absent).
    TStringList ReadSection(std::string_view Section) const;
    TStringList ReadSections() const;
    void EraseSection(std::string_view Section);
    void DeleteKey(std::string_view Section, std::string_view Key);
    // True when Key can be written as a key name and read back as the same name.
    static bool IsValidKey(std::string_view Key);
    // Off: changes wait for UpdateFile, so a batch of writes reaches the file at once or not at all.
    void SetAutoSave(bool AutoSave) { FAutoSave = AutoSave; }
    // Writes the lines when a change has not reached the file yet; raises EIniFileException on failure.
    void UpdateFile();

private:
    struct TLine
    {
        std::string Text; // the line as in the file, without its line break
        std::string Section; // header lines: the section name
        std::string Key; // key lines: the trimmed key name
        bool IsHeader = false;
        bool IsKey = false;
    };

    static TLine ParseLine(std::string Text);
    // Index of the header of the first section named Section, or -1.
    int FindSection(std::string_view Section) const;
    // [Begin, End) of the lines after the header up to the next header.
    size_t SectionEnd(size_t Header) const;
    int FindKey(std::string_view Section, std::string_view Key) const;
    void Changed();

    std::string FFileName;
    std::vector<TLine> FLines;
    bool FDirty = false;
    bool FAutoSave = true;
};
