/*
 * Keeps the ini file as a vector of parsed lines. The constructor splits the file's bytes at LF
 * and drops a CR before it, and ParseLine marks each line as a header, a key or neither while
 * keeping its raw text. Lookups go FindSection, then SectionEnd, then FindKey, so only the first
 * section of a given name is searched. Each write rebuilds or inserts one line and calls Changed,
 * which sets FDirty and, with auto-save on, has UpdateFile write every line back.
 */
#include "IniFile.h"

#include "UDbcs.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

TIniFile::TIniFile(std::string FileName)
    : FFileName(std::move(FileName))
{
    QFile File(QFile::decodeName(QByteArray::fromStdString(FFileName)));
    if (!File.open(QIODevice::ReadOnly))
        return;
    const QByteArray All = File.readAll();
    std::string_view Rest(All.constData(), static_cast<size_t>(All.size()));
    while (!Rest.empty()) {
        const size_t Eol = Rest.find('\n');
        std::string_view Line = Rest.substr(0, Eol);
        // A last line without a line break is still read, and a file ending in "\n" adds no empty
        // line: for "a\n" Rest becomes empty right after "a".
        Rest = Eol == std::string_view::npos ? std::string_view() : Rest.substr(Eol + 1);
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        FLines.push_back(ParseLine(std::string(Line)));
    }
}

TIniFile::TLine TIniFile::ParseLine(std::string Text)
{
    TLine L;
    const std::string T = Trim(Text);
    // For "[Main] x", Close is 5 and the name is "Main"; a header without "]" takes the rest of
    // the line, so "[Main" also names "Main".
    if (!T.empty() && T.front() == '[') {
        const size_t Close = T.find(']');
        L.IsHeader = true;
        L.Section = Trim(T.substr(1, Close == std::string::npos ? std::string::npos : Close - 1));
    } else if (!T.empty() && T.front() != ';') {
        const size_t Eq = T.find('=');
        if (Eq != std::string::npos) {
            L.IsKey = true;
            L.Key = Trim(T.substr(0, Eq));
        }
    }
    // The untrimmed text is kept so that UpdateFile writes untouched lines back exactly as they
    // were read.
    L.Text = std::move(Text);
    return L;
}

int TIniFile::FindSection(std::string_view Section) const
{
    for (size_t I = 0; I < FLines.size(); ++I)
        if (FLines[I].IsHeader && SameText(FLines[I].Section, Section))
            return static_cast<int>(I);
    return -1;
}

size_t TIniFile::SectionEnd(size_t Header) const
{
    size_t I = Header + 1;
    while (I < FLines.size() && !FLines[I].IsHeader)
        ++I;
    return I;
}

int TIniFile::FindKey(std::string_view Section, std::string_view Key) const
{
    const int H = FindSection(Section);
    if (H < 0)
        return -1;
    // Only the lines between this header and the next header are searched, so a key in a later
    // section of the same name is not found.
    for (size_t I = H + 1, E = SectionEnd(H); I < E; ++I)
        if (FLines[I].IsKey && SameText(FLines[I].Key, Key))
            return static_cast<int>(I);
    return -1;
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const
{
    const int K = FindKey(Section, Key);
    if (K < 0)
        return std::string(Default);
    const std::string& Text = FLines[K].Text;
    // The value starts after the first "=", so for "a=b=c" the value is "b=c"; a key line always
    // holds an "=".
    std::string Value = Trim(std::string_view(Text).substr(Text.find('=') + 1));
    // As the Windows reader: one pair of enclosing quotes is removed.
    if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front())
        Value = Value.substr(1, Value.size() - 2);
    return Value;
}

int32_t TIniFile::ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const
{
    // A missing key reads as "", which TryStrToInt rejects, so the default is returned; so are
    // "yes" and "12 ".
    return StrToIntDef(ReadString(Section, Key, ""), Default);
}

bool TIniFile::ReadBool(std::string_view Section, std::string_view Key, bool Default) const
{
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view Section, std::string_view Key, double Default) const
{
    return StrToFloatDef(ReadString(Section, Key, ""), Default);
}

bool TIniFile::IsValidKey(std::string_view Key)
{
    const std::string T = Trim(Key);
    // The size comparison rejects names with leading or trailing blanks, which ParseLine would
    // trim away when reading them back.
    return !T.empty() && T.size() == Key.size() && T.front() != '[' && T.front() != ';'
        && Key.find_first_of("=\r\n") == std::string_view::npos;
}

void TIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view RawValue)
{
    const std::string TrimmedSection = Trim(Section);
    if (!IsValidKey(Key) || TrimmedSection.empty() || TrimmedSection.size() != Section.size()
        || Section.find_first_of("]\r\n") != std::string_view::npos)
        throw EIniFileException("Invalid ini section or key name in " + FFileName);
    std::string Value(RawValue);
    for (char& C : Value)
        if (C == '\r' || C == '\n')
            C = ' ';
    const int K = FindKey(Section, Key);
    if (K >= 0) {
        // The line is rebuilt from the stored key name, so the key's spelling in the file is kept
        // but its old spacing around "=" is not.
        FLines[K] = ParseLine(FLines[K].Key + "=" + std::string(Value));
    } else {
        int H = FindSection(Section);
        if (H < 0) {
            // A new section goes at the end of the file.
            FLines.push_back(ParseLine(std::string("[").append(Section).append("]")));
            H = static_cast<int>(FLines.size()) - 1;
        }
        // After the last non-blank line of the section, so a blank line before the next section stays there.
        size_t At = SectionEnd(H);
        // For [A], x=1, blank line, [B], SectionEnd gives 3 and the blank line moves At back to 2,
        // so the new key lands after x=1.
        while (At > static_cast<size_t>(H) + 1 && Trim(FLines[At - 1].Text).empty())
            --At;
        FLines.insert(FLines.begin() + At, ParseLine(std::string(Key) + "=" + std::string(Value)));
    }
    Changed();
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Key, int32_t Value)
{
    WriteString(Section, Key, IntToStr(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Key, bool Value)
{
    WriteString(Section, Key, Value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view Section, std::string_view Key, double Value)
{
    WriteString(Section, Key, FloatToStr(Value));
}

bool TIniFile::SectionExists(std::string_view Section) const
{
    return FindSection(Section) >= 0;
}

bool TIniFile::ValueExists(std::string_view Section, std::string_view Key) const
{
    return FindKey(Section, Key) >= 0;
}

TStringList TIniFile::ReadSection(std::string_view Section) const
{
    TStringList Keys;
    const int H = FindSection(Section);
    if (H < 0)
        return Keys;
    for (size_t I = H + 1, E = SectionEnd(H); I < E; ++I)
        if (FLines[I].IsKey)
            Keys.push_back(FLines[I].Key);
    return Keys;
}

TStringList TIniFile::ReadSections() const
{
    TStringList Names;
    for (const TLine& L : FLines)
        if (L.IsHeader)
            Names.push_back(L.Section);
    return Names;
}

void TIniFile::EraseSection(std::string_view Section)
{
    bool Erased = false;
    // The search runs again after each erase because the indices shift, and every section with
    // this name is removed.
    for (int H = FindSection(Section); H >= 0; H = FindSection(Section)) {
        FLines.erase(FLines.begin() + H, FLines.begin() + SectionEnd(H));
        Erased = true;
    }
    if (Erased)
        Changed();
}

void TIniFile::DeleteKey(std::string_view Section, std::string_view Key)
{
    const int K = FindKey(Section, Key);
    if (K < 0)
        return;
    // Only the first matching key in the first matching section is removed.
    FLines.erase(FLines.begin() + K);
    Changed();
}

void TIniFile::Changed()
{
    FDirty = true;
    if (FAutoSave)
        UpdateFile();
}

void TIniFile::UpdateFile()
{
    if (!FDirty)
        return;
    std::string All;
    // Every line, the last one too, ends in CRLF; the constructor drops the CR again, so the lines
    // read back the same.
    for (const TLine& L : FLines)
        All += L.Text + "\r\n";
    // Written through a temporary file, so a failed write never leaves half a file behind.
    QSaveFile File(QFile::decodeName(QByteArray::fromStdString(FFileName)));
    if (!File.open(QIODevice::WriteOnly)
        || File.write(All.data(), static_cast<qint64>(All.size())) != qint64(All.size()) || !File.commit())
        throw EIniFileException("Unable to write to " + FFileName);
    // The flag is cleared only after a successful commit, so after an exception the changes are
    // still pending and a later UpdateFile tries again.
    FDirty = false;
}
