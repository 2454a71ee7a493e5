/*
 * Tests of TIniFile against a file in a temporary folder that each test gets fresh. The fixture
 * writes the raw text, the TIniFile under test reads or changes it, and Read returns the exact
 * bytes left on disk for comparison. The tests check that section and key lookups ignore case and
 * that a rewritten file ends every line in CRLF. They also check that a write changes its line in
 * place or adds it at the end of its section.
 */
#include "IniFile.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    // Each test makes its own fixture and so its own QTemporaryDir, so no file carries over from
    // one test to the next.
    std::string Path() const { return FDir.filePath("test.ini").toStdString(); }
    // Binary mode keeps line endings exactly as given, so a test can feed LF-only or CRLF text.
    void Write(const std::string& Text) const { std::ofstream(Path(), std::ios::binary) << Text; }
    // Reads in binary so the CRLF endings the writer produces are compared byte for byte.
    std::string Read() const
    {
        std::ifstream In(Path(), std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(IniFileTest, ReadsIgnoringCaseAndBlanks)
{
    // Mixed case, spaces round a key and its value, a quoted value, a value that is no number, and
    // a second section that repeats the key Host.
    Write("; comment\r\n[Net]\r\n Host = 10.0.0.1 \r\nPort=4791\r\nOn=1\r\nQuoted=\"a b\"\r\nRate=1.5\r\n"
          "Bad=x\r\n[Other]\r\nHost=other\r\n");
    TIniFile Ini(Path());
    EXPECT_EQ(Ini.ReadString("net", "HOST", "d"), "10.0.0.1");
    EXPECT_EQ(Ini.ReadString("Net", "Missing", "d"), "d");
    EXPECT_EQ(Ini.ReadString("Nowhere", "Host", "d"), "d");
    EXPECT_EQ(Ini.ReadString("Net", "Quoted", ""), "a b");
    EXPECT_EQ(Ini.ReadInteger("NET", "port", 0), 4791);
    // Bad=x is no integer, so the default comes back; the same text as a bool keeps the default
    // true below.
    EXPECT_EQ(Ini.ReadInteger("Net", "Bad", 7), 7);
    EXPECT_TRUE(Ini.ReadBool("Net", "On", false));
    EXPECT_TRUE(Ini.ReadBool("Net", "Bad", true));
    EXPECT_FALSE(Ini.ReadBool("Net", "Missing", false));
    EXPECT_DOUBLE_EQ(Ini.ReadFloat("Net", "Rate", 0), 1.5);
    EXPECT_EQ(Ini.ReadString("Other", "Host", ""), "other");
    // Keys come back in file order and spelt as in the file, though the section was asked for in
    // lower case.
    EXPECT_EQ(Ini.ReadSection("net"), (TStringList { "Host", "Port", "On", "Quoted", "Rate", "Bad" }));
    EXPECT_EQ(Ini.ReadSections(), (TStringList { "Net", "Other" }));
    EXPECT_TRUE(Ini.ValueExists("NET", "rate"));
    EXPECT_FALSE(Ini.SectionExists("none"));
}

TEST_F(IniFileTest, UpdatesInPlaceAndAppendsToTheSection)
{
    Write("; keep me\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
    TIniFile Ini(Path());
    Ini.WriteString("a", "X", "10");
    Ini.WriteInteger("A", "new", 5);
    Ini.WriteBool("C", "flag", true);
    // The LF file is rewritten with CRLF throughout; x keeps its spelling with the new value, new
    // goes after y but before the blank line, and the absent section C is appended at the end.
    EXPECT_EQ(Read(), "; keep me\r\n[A]\r\nx=10\r\ny=2\r\nnew=5\r\n\r\n[B]\r\nz=3\r\n[C]\r\nflag=1\r\n");
    // A fresh reader sees what was written.
    TIniFile Again(Path());
    EXPECT_EQ(Again.ReadInteger("A", "x", 0), 10);
    EXPECT_TRUE(Again.ReadBool("c", "FLAG", false));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    Write("[A]\nx=1\n[List]\nu1=u1\nu2=u2\n[B]\ny=2\n");
    TIniFile Ini(Path());
    Ini.EraseSection("list");
    Ini.DeleteKey("B", "Y");
    Ini.DeleteKey("B", "absent");
    // The whole List section goes, and deleting a key that is not there changes nothing.
    EXPECT_EQ(Read(), "[A]\r\nx=1\r\n[B]\r\n");
    EXPECT_TRUE(Ini.ReadSection("List").empty());
}

TEST_F(IniFileTest, KeepsDoubleByteValuesAsBytes)
{
    // Bytes above 0x7F must pass through unchanged both as a value and as a section name.
    const std::string Gbk = "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4"; // 简体中文
    TIniFile Ini(Path());
    Ini.WriteString("userConfig", "SYSResourceFile", Gbk);
    Ini.WriteString(Gbk, "key", "v");
    TIniFile Again(Path());
    EXPECT_EQ(Again.ReadString("userconfig", "sysresourcefile", ""), Gbk);
    EXPECT_EQ(Again.ReadString(Gbk, "KEY", ""), "v");
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndUnwritableFileRaises)
{
    // The folder none does not exist, so reads give defaults while the write cannot make the file.
    TIniFile Missing(FDir.filePath("none/x.ini").toStdString());
    EXPECT_EQ(Missing.ReadInteger("S", "K", 3), 3);
    EXPECT_THROW(Missing.WriteString("S", "K", "v"), EIniFileException);
}

TEST_F(IniFileTest, WritesNeverAddLines)
{
    TIniFile Ini(Path());
    Ini.WriteString("A", "k", "x\r\n[NetSetting]\r\nFirewallHost=evil");
    // CR and LF each become one space, so the value stays on one line and cannot start a section.
    EXPECT_EQ(Read(), "[A]\r\nk=x  [NetSetting]  FirewallHost=evil\r\n");
    EXPECT_FALSE(Ini.SectionExists("NetSetting"));
    // Keys that are empty, hold = or a line break, or start with a space, [ or ; are refused.
    for (const char* Key : { "", "a=b", "a\nb", " a", "[x", ";x" })
        EXPECT_THROW(Ini.WriteString("A", Key, "v"), EIniFileException) << Key;
    for (const char* Section : { "", "a]b", "a\rb" })
        EXPECT_THROW(Ini.WriteString(Section, "k", "v"), EIniFileException) << Section;
    EXPECT_TRUE(TIniFile::IsValidKey("80012345"));
    EXPECT_FALSE(TIniFile::IsValidKey("a=b"));
}

TEST_F(IniFileTest, BatchedWritesWaitForUpdateFile)
{
    Write("[A]\nx=1\n");
    TIniFile Ini(Path());
    // With auto-save off, changes stay in memory until UpdateFile, while reads see them at once.
    Ini.SetAutoSave(false);
    Ini.WriteString("A", "x", "2");
    Ini.EraseSection("B");
    EXPECT_EQ(Read(), "[A]\nx=1\n");
    EXPECT_EQ(Ini.ReadString("A", "x", ""), "2");
    Ini.UpdateFile();
    EXPECT_EQ(Read(), "[A]\r\nx=2\r\n");
}
