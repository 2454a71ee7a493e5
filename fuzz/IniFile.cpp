// The ini reader on any file: every section and key it lists can be read back, and a write keeps it readable.

#include "IniFile.h"

#include "FuzzSupport.h"

#include <cstdlib>

TARNVALE_FUZZ_TARGET(IniFile)
{
    const std::string File = FuzzSupport::WriteInput("fuzz.ini", Data, Size);
    TIniFile Ini(File);
    for (const std::string& Section : Ini.ReadSections()) {
        if (!Ini.SectionExists(Section))
            std::abort();
        for (const std::string& Key : Ini.ReadSection(Section)) {
            Ini.ReadString(Section, Key, "");
            Ini.ReadInteger(Section, Key, 0);
            Ini.ReadFloat(Section, Key, 0);
        }
    }
    try {
        Ini.WriteString("Fuzz", "Key", "Value");
    } catch (const EIniFileException&) {
        return 0;
    }
    if (TIniFile(File).ReadString("Fuzz", "Key", "") != "Value")
        std::abort();
    return 0;
}
