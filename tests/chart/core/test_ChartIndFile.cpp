// The library file: byte-exact writing, round trips of hand-made files, the tolerant reading of other
// documents, damaged and unreadable files, and saving.

#include "FuncStr.h"
#include "USysDebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ReadBytes(const std::string& FileName)
{
    // An unopenable file gives an empty string, the same as an empty file, so callers that need
    // content check for non-empty.
    QFile File(QString::fromStdString(FileName));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return File.readAll().toStdString();
}

void WriteBytes(const std::string& FileName, const std::string& Bytes)
{
    QFile File(QString::fromStdString(FileName));
    // The ASSERTs return only from this helper; the calling test goes on after a failed write.
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    ASSERT_EQ(File.write(Bytes.data(), qint64(Bytes.size())), qint64(Bytes.size()));
}

std::string Fixture(const char* Name)
{
    // TARNVALE_TEST_DATA is a build-time definition naming the data directory.
    return std::string(TARNVALE_TEST_DATA) + "/chart/" + Name;
}

bool LogHolds(const std::string& Text)
{
    // The whole debug log is searched, so any earlier line with the same text also matches. Paths
    // inside each test's temporary directory keep the searched text distinct.
    return ReadBytes(USysDebugLog::GetLogFileName()).find(Text) != std::string::npos;
}

// name/overlay/title/parameter count of every indicator, joined by "|".
std::string Describe(const TIndicators& List)
{
    std::string Out;
    for (int i = 0; i < List.GetCount(); ++i) {
        const TIndicator& I = *List.GetItem(i);
        // For example, an indicator named MA shown in the main window, with no title and no
        // parameters, gives "MA/T//0". The separator goes before every entry except the first.
        Out += (i ? "|" : "") + I.SName + "/" + (I.MainWin ? "T" : "F") + "/" + I.STitle + "/"
            + std::to_string(I.Parameters.GetCount());
    }
    return Out;
}

class ChartIndFile : public ::testing::Test
{
protected:
    // Each test gets its own QTemporaryDir, so names such as Chart.ind never clash between tests.
    std::string Path(const char* Name) const { return QDir(Dir.path()).filePath(Name).toStdString(); }
    QTemporaryDir Dir;
};

// The declaration the writer puts first, with a CRLF break like every line of the written file.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

} // namespace

TEST_F(ChartIndFile, HandMadeFilesReadAndWriteBackByteForByte)
{
    for (const char* Name : { "two_indicators.ind", "empty_library.ind" }) {
        SCOPED_TRACE(Name);
        const std::string Original = ReadBytes(Fixture(Name));
        ASSERT_FALSE(Original.empty());
        TIndicators List;
        ASSERT_TRUE(List.LoadFromFile(Fixture(Name)));
        // The text output and the saved file must both equal the fixture bytes, so reading keeps
        // every field the writer emits and the writer's layout matches the hand-made files
        // exactly.
        EXPECT_EQ(List.SaveToText(), Original);
        ASSERT_TRUE(List.SaveToFile(Path("Chart.ind")));
        EXPECT_EQ(ReadBytes(Path("Chart.ind")), Original);
    }
}

TEST_F(ChartIndFile, HandMadeFileGivesEveryField)
{
    TIndicators List;
    ASSERT_TRUE(List.LoadFromFile(Fixture("two_indicators.ind")));
    ASSERT_EQ(List.GetCount(), 2);
    const TIndicator& WR = *List.GetItem(0);
    // The title and group bytes are compared raw: the reader keeps them as stored, with no change
    // of encoding.
    EXPECT_EQ(WR.GroupName, "\xC7\xF7\xCF\xF2\xC0\xE0\xD6\xB8\xB1\xEA"); // the GBK bytes, as stored
    EXPECT_EQ(WR.SName, "W&R");
    EXPECT_EQ(WR.STitle, "\xCD\xFE\xC1\xAE\xD6\xB8\xB1\xEA <'N'> \"10\"");
    EXPECT_FALSE(WR.MainWin);
    EXPECT_EQ(WR.SProgram, "WR:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));\r\nUP:C>O;");
    EXPECT_EQ(WR.Remark, "* first note\r\n* second note");
    ASSERT_EQ(WR.Parameters.GetCount(), 2);
    const TIndPara& N = *WR.Parameters.GetItem(0);
    // ToInputLine rebuilds the declaration text from the stored parameter fields.
    EXPECT_EQ(N.ToInputLine(), "N:=INPUT(1,250,5,10);");
    EXPECT_EQ(N.STitle, "N");
    const TIndPara& M = *WR.Parameters.GetItem(1);
    EXPECT_EQ(M.SName, "M");
    EXPECT_EQ(M.STitle, "");
    EXPECT_EQ(M.Value, "3");
    EXPECT_EQ(M.Remark, "smoothing");
    ASSERT_EQ(WR.Serieses.GetCount(), 1);
    EXPECT_EQ(WR.Serieses.GetItem(0)->SProgram, "WR:1;");
    const TIndicator& MA = *List.GetItem(1);
    EXPECT_EQ(MA.SName, "MA");
    EXPECT_TRUE(MA.MainWin);
    EXPECT_EQ(MA.Parameters.GetCount(), 0);
    EXPECT_EQ(MA.Serieses.GetCount(), 0);
}

TEST_F(ChartIndFile, WriterLayout)
{
    TIndicators List;
    TIndicator& A = *List.Add();
    A.SName = "A&B";
    A.SProgram = "X:C;\r\nY:O<C;\r\n";
    TIndicator& B = *List.Add();
    B.MainWin = true;
    B.Remark = "'q' \"r\" a>b\r";
    B.Parameters.Add();
    // Empty texts are left out, while MainWin and both lists are always written. Line breaks in
    // values become LF, a trailing break stays, and & < > ' " become the five named entities. Each
    // list carries its class name as text, and an empty parameter is written as a self-closing
    // element.
    EXPECT_EQ(List.SaveToText(),
              Declaration
                  + "<StyleSheets>\r\n"
                    "\t<ChartIndicators>\r\n"
                    "\t\t<TIndicator>\r\n"
                    "\t\t\t<SName>A&amp;B</SName>\r\n"
                    "\t\t\t<MainWin>False</MainWin>\r\n"
                    "\t\t\t<SProgram>X:C;\nY:O&lt;C;\n</SProgram>\r\n"
                    "\t\t\t<Parameters>(TIndParas)</Parameters>\r\n"
                    "\t\t\t<Serieses>(TIndSeries)</Serieses>\r\n"
                    "\t\t</TIndicator>\r\n"
                    "\t\t<TIndicator>\r\n"
                    "\t\t\t<MainWin>True</MainWin>\r\n"
                    "\t\t\t<Remark>&apos;q&apos; &quot;r&quot; a&gt;b\r</Remark>\r\n"
                    "\t\t\t<Parameters>(TIndParas)\r\n"
                    "\t\t\t\t<TIndPara/>\r\n"
                    "\t\t\t</Parameters>\r\n"
                    "\t\t\t<Serieses>(TIndSeries)</Serieses>\r\n"
                    "\t\t</TIndicator>\r\n"
                    "\t</ChartIndicators>\r\n"
                    "</StyleSheets>\r\n");

    TIndicators Back;
    std::string Error;
    ASSERT_TRUE(Back.LoadFromText(List.SaveToText(), Error)) << Error;
    EXPECT_EQ(Describe(Back), "A&B/F//0|/T//0");
    // On reading, the trailing break is trimmed and LF becomes CRLF again.
    EXPECT_EQ(Back.GetItem(0)->SProgram, "X:C;\r\nY:O<C;");
    // The trailing CR of the remark counts as an outer blank and is dropped.
    EXPECT_EQ(Back.GetItem(1)->Remark, "'q' \"r\" a>b");

    // An empty library still writes the list element, as a self-closing tag.
    EXPECT_EQ(TIndicators().SaveToText(), Declaration + "<StyleSheets>\r\n\t<ChartIndicators/>\r\n</StyleSheets>\r\n");
}

TEST_F(ChartIndFile, OtherDocumentsAreReadTolerantly)
{
    const struct
    {
        const char* Why;
        std::string Document;
        const char* Expected;
    } Cases[] = {
        { "any declaration, a byte-order mark, comments, attributes, CDATA, other elements",
          "\xEF\xBB\xBF<?xml version='1.0' encoding='GBK'?>\n<!-- made by hand -->\n<Root a=\"1>2\"><Other/>"
          "<ChartIndicators><TIndicator x='y'><SName> MA </SName><MainWin>true</MainWin>"
          "<STitle><![CDATA[a<b]]></STitle><Unknown>u</Unknown></TIndicator></ChartIndicators></Root>",
          "MA/T/a<b/0" },
        { "a Boolean that is neither True nor False leaves the flag",
          "<R><ChartIndicators><TIndicator><SName>X</SName><MainWin>yes</MainWin></TIndicator></ChartIndicators></R>",
          "X/F//0" },
        { "only the five named entities are decoded, once",
          "<R><ChartIndicators><TIndicator><SName>&#38;&amp;lt;&unknown;</SName></TIndicator></ChartIndicators></R>",
          "&#38;&lt;&unknown;/F//0" },
        { "names are case-sensitive",
          "<R><chartindicators><TIndicator/></chartindicators><ChartIndicators><TIndicator><sname>a</sname>"
          "<SName>b</SName></TIndicator></ChartIndicators></R>",
          "b/F//0" },
        { "a parameter list is read only under its own class name",
          "<R><ChartIndicators>"
          "<TIndicator><SName>A</SName><Parameters>(TIndParas)<TIndPara><SName>N</SName></TIndPara>"
          "<TIndPara><STitle>unnamed</STitle></TIndPara><Other><SName>M</SName></Other></Parameters></TIndicator>"
          "<TIndicator><SName>B</SName><Parameters><TIndPara><SName>N</SName></TIndPara></Parameters></TIndicator>"
          "<TIndicator><SName>C</SName><Parameters>(TIndSeries)<TIndPara><SName>N</SName></TIndPara>"
          "</Parameters></TIndicator>"
          "</ChartIndicators></R>",
          "A/F//2|B/F//0|C/F//0" },
        { "every child node is an indicator, a text too",
          "<R><ChartIndicators>junk<TIndicator><SName>A</SName></TIndicator></ChartIndicators></R>", "/F//0|A/F//0" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TIndicators List;
        // Each case starts with an OLD indicator, so an expected string without OLD shows that a
        // successful load replaces the library.
        List.AddIndicator("OLD", "");
        std::string Error;
        // The cases show that " MA " is trimmed and lowercase "true" is accepted; that "&#38;"
        // stays literal while "&amp;lt;" decodes once, to "&lt;"; that lowercase element names are
        // skipped; and that parameters are read only after the "(TIndParas)" marker. There, both
        // TIndPara elements count, even the one without a name, while the Other element does not.
        // Stray text becomes an empty indicator.
        ASSERT_TRUE(List.LoadFromText(C.Document, Error)) << Error;
        EXPECT_EQ(Describe(List), C.Expected);
    }
}

TEST_F(ChartIndFile, StoredTextsLoseOuterBlanksAndGetCrLfBreaks)
{
    TIndicators List;
    std::string Error;
    // The leading CRLF, tab and space, and the trailing blank lines, are trimmed; the remaining
    // bare LF breaks become CRLF.
    ASSERT_TRUE(List.LoadFromText("<R><ChartIndicators><TIndicator><SName>A</SName>"
                                  "<SProgram>\r\n\t A;\r\nB;\nC;\n\n </SProgram></TIndicator></ChartIndicators></R>",
                                  Error));
    ASSERT_EQ(List.GetCount(), 1);
    EXPECT_EQ(List.GetItem(0)->SProgram, "A;\r\nB;\r\nC;");
}

TEST_F(ChartIndFile, DocumentWithoutTheListOrWithoutElements)
{
    TIndicators List;
    List.AddIndicator("OLD", "");
    std::string Error;
    // Without a ChartIndicators element the load still succeeds and leaves the library as it was.
    ASSERT_TRUE(List.LoadFromText("<?xml version=\"1.0\"?><StyleSheets><Other/></StyleSheets>", Error));
    EXPECT_EQ(Describe(List), "OLD/F//0") << "no list element: the library is unchanged";
    // A document with no element at all loads successfully and empties the library.
    ASSERT_TRUE(List.LoadFromText("<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n", Error)) << Error;
    EXPECT_EQ(List.GetCount(), 0) << "no element at all: the library is empty";
}

TEST_F(ChartIndFile, ADamagedFileKeepsTheIndicatorsThatReadWholeAndSaysSo)
{
    const std::string Good = ReadBytes(Fixture("two_indicators.ind"));
    const std::string Both = "W&R/F/\xCD\xFE\xC1\xAE\xD6\xB8\xB1\xEA <'N'> \"10\"/2|MA/T//0";
    std::string Deep;
    for (int i = 0; i < 100; ++i)
        Deep += "<a>";
    const struct
    {
        const char* Why;
        std::string Bytes;
        std::string Kept;
    } Cases[] = {
        { "the last end tag missing", Good.substr(0, Good.rfind("</StyleSheets>")), Both },
        { "20 bytes short", Good.substr(0, Good.size() - 20), Both },
        { "cut inside the second indicator", Good.substr(0, Good.find("<SName>MA")), Both.substr(0, Both.find('|')) },
        { "cut inside the first indicator", Good.substr(0, Good.size() / 4), "" },
        { "an end tag that closes another element", "<R><ChartIndicators></R></ChartIndicators>", "" },
        { "text after the declaration outside any element", "<?xml version=\"1.0\"?>junk<R/>", "" },
        { "an unterminated comment", "<R><!-- <ChartIndicators/></R>", "" },
        { "an element without a name", "<R><ChartIndicators>< /></ChartIndicators></R>", "" },
        { "an unterminated start tag", "<R><ChartIndicators", "" },
        { "nesting beyond any library", Deep, "" },
        { "random bytes", std::string("\x00\x01<\xFF\xFE>", 6), "" },
    };
    int Index = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TIndicators List;
        List.AddIndicator("OLD", "");
        std::string Error;
        // Every case must fail and give a non-empty error.
        EXPECT_FALSE(List.LoadFromText(C.Bytes, Error));
        EXPECT_FALSE(Error.empty());
        EXPECT_EQ(Describe(List), C.Kept);

        const std::string File = Path(("damaged" + std::to_string(Index++) + ".ind").c_str());
        WriteBytes(File, C.Bytes);
        // OLD is added again before the file load, so the same Kept check shows that the file path
        // also replaces the library.
        List.AddIndicator("OLD", "");
        EXPECT_FALSE(List.LoadFromFile(File));
        EXPECT_TRUE(List.Damaged());
        EXPECT_EQ(Describe(List), C.Kept);
        // The name of the damaged file is still stored, so a later save with an empty name goes
        // back over it.
        EXPECT_EQ(List.FileName, File);
        EXPECT_TRUE(LogHolds("TIndicators.LoadFromFile " + File + ": "));
        EXPECT_EQ(ReadBytes(File), C.Bytes) << "reading never writes";
    }
}

TEST_F(ChartIndFile, AWholeReadOrASaveOverTheFileClearsTheDamage)
{
    const std::string Good = ReadBytes(Fixture("two_indicators.ind"));
    WriteBytes(Path("Chart.ind"), Good.substr(0, Good.size() - 20));
    TIndicators List;
    EXPECT_FALSE(List.LoadFromFile(Path("Chart.ind")));
    ASSERT_TRUE(List.Damaged());
    EXPECT_TRUE(LogHolds("TIndicators.LoadFromFile " + Path("Chart.ind") + ": "));

    // The backup copies the damaged bytes unchanged to the name plus ".bak".
    ASSERT_TRUE(List.BackUpFile());
    EXPECT_EQ(List.BackupName(), Path("Chart.ind.bak"));
    EXPECT_EQ(ReadBytes(Path("Chart.ind.bak")), Good.substr(0, Good.size() - 20));
    ASSERT_TRUE(List.SaveToFile(Path("other.ind")));
    EXPECT_TRUE(List.Damaged()) << "another file leaves the damaged one as it was";
    // An empty name saves over the stored file. That rewrites the full fixture, because both
    // indicators were kept, and it clears the damage flag.
    ASSERT_TRUE(List.SaveToFile(""));
    EXPECT_FALSE(List.Damaged());
    EXPECT_EQ(ReadBytes(Path("Chart.ind")), Good);

    WriteBytes(Path("Chart.ind"), "<R");
    // An empty name also reloads the stored file; a damaged read sets the flag again and a whole
    // read clears it.
    EXPECT_FALSE(List.LoadFromFile(""));
    EXPECT_TRUE(List.Damaged());
    WriteBytes(Path("Chart.ind"), Good);
    EXPECT_TRUE(List.LoadFromFile(""));
    EXPECT_FALSE(List.Damaged());
}

TEST_F(ChartIndFile, UnreadableOrOversizedFileGivesAnEmptyLibraryAndALogLine)
{
    // A directory named Chart.ind cannot be read as a file; the load fails, the library empties
    // and the log names the path.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("Chart.ind"));
    TIndicators List;
    List.AddIndicator("OLD", "");
    EXPECT_FALSE(List.LoadFromFile(Path("Chart.ind")));
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_TRUE(LogHolds("TIndicators.LoadFromFile " + Path("Chart.ind") + ": "));

    QFile Big(QString::fromStdString(Path("big.ind")));
    ASSERT_TRUE(Big.open(QIODevice::WriteOnly));
    // A 65 MiB file is rejected by size before parsing, with a "larger than" log line, and the
    // library empties as well.
    ASSERT_TRUE(Big.resize(qint64(65) * 1024 * 1024));
    Big.close();
    List.AddIndicator("OLD", "");
    EXPECT_FALSE(List.LoadFromFile(Path("big.ind")));
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_TRUE(LogHolds("TIndicators.LoadFromFile " + Path("big.ind") + ": larger than"));
}

TEST_F(ChartIndFile, MissingFileKeepsTheLibraryAndTheNameForTheNextSave)
{
    TIndicators List;
    List.AddIndicator("MA", "TECHWIN:=0;");
    // A missing file is not an error: the load succeeds, keeps the indicators already held and
    // stores the name for the next save.
    EXPECT_TRUE(List.LoadFromFile(Path("Chart.ind")));
    EXPECT_EQ(Describe(List), "MA/T//0");
    EXPECT_EQ(List.FileName, Path("Chart.ind"));

    ASSERT_TRUE(List.SaveToFile(""));
    ASSERT_TRUE(List.SaveToFile(Path("other.ind")));
    EXPECT_EQ(List.FileName, Path("Chart.ind")) << "a name given to the save is not stored";
    // The explicit save writes the same bytes as the save to the stored name.
    EXPECT_EQ(ReadBytes(Path("other.ind")), ReadBytes(Path("Chart.ind")));

    TIndicators Back;
    EXPECT_TRUE(Back.LoadFromFile(Path("Chart.ind")));
    EXPECT_EQ(Describe(Back), "MA/T//0");
    Back.AddIndicator("KDJ", "");
    ASSERT_TRUE(Back.SaveToFile(""));
    TIndicators Again;
    EXPECT_TRUE(Again.LoadFromFile(Path("Chart.ind")));
    EXPECT_EQ(Describe(Again), "MA/T//0|KDJ/F//0");
    // The save leaves only the library itself behind.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).join(","), QString("Chart.ind,other.ind"));
}

TEST_F(ChartIndFile, FailedSaveSaysSoAndLeavesTheOldFile)
{
    TIndicators List;
    // With no stored name, an empty name cannot be saved.
    EXPECT_FALSE(List.SaveToFile("")) << "no file name";
    List.AddIndicator("MA", "");
    const std::string Missing = Path("missing/Chart.ind");
    // A save into a directory that does not exist fails, logs the path and creates no file.
    EXPECT_FALSE(List.SaveToFile(Missing));
    EXPECT_TRUE(LogHolds("TIndicators.SaveToFile " + Missing + ": "));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Missing)));

    ASSERT_TRUE(QDir(Dir.path()).mkdir("taken.ind"));
    // A directory in the way makes the save fail, and the directory is left as it was.
    EXPECT_FALSE(List.SaveToFile(Path("taken.ind")));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("taken.ind"))).isDir());
}
