/*
 * Tests TSoftDistribution against fixture files: a record of 51 properties written in the property
 * table's order, then two pictures, each led by a 4-byte count and stored with a kind name.
 * Loading fills the fields, decodes each picture and keeps its raw bytes beside the image. A load
 * that fails raises std::runtime_error and leaves every earlier value in place. Saving writes the
 * record and both pictures back byte for byte, while PropRecord::WriteRecord writes the record
 * alone. Truncated copies of full.dst, made by the fixture's Cut, end the file at chosen offsets.
 */
#include "RecordTestUtil.h"
#include "USoftDistribution.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Joins the test data root TARNVALE_TEST_DATA, the distribution folder and the file name into a
// fixture path.
std::string Fixture(const char* Name)
{
    return std::string(TARNVALE_TEST_DATA) + "/distribution/" + Name;
}

// full.dst (made by tests/data/distribution/make_fixtures.py): a 549-byte record, a 35-byte GIF, a 58-byte BMP.
constexpr size_t FullRecord = 549;
// The first picture's data starts after the record and its 4-byte count: 549 + 4 = 553.
constexpr size_t GifStart = FullRecord + 4;
// Offset of the second picture's count, right after the 35-byte GIF: 553 + 35 = 588; the 58-byte
// BMP follows its own count, from 592 to 650.
constexpr size_t BmpCount = GifStart + 35;

class TSoftDistributionTest : public ::testing::Test
{
protected:
    // Copies the first Len bytes of full.dst to cut.dst in the temporary folder and returns that
    // path, giving a file that ends exactly at offset Len.
    std::string Cut(size_t Len)
    {
        const std::string Path = Dir.filePath("cut.dst").toStdString();
        RecordTest::WriteFile(Path, RecordTest::ReadFile(Fixture("full.dst")).substr(0, Len));
        return Path;
    }
    // Made for each test and removed with the fixture, so the files written here never outlive the
    // test.
    QTemporaryDir Dir;
};

} // namespace

// Checks the names the property table yields, in order; the record is read and written in this
// order. The list is alphabetical ignoring case: CompanyName precedes CompHomepage, and
// TradeHost5B precedes TradeHostB.
TEST_F(TSoftDistributionTest, RecordOrderIsTheTableOrder)
{
    const std::vector<std::string> Table = { "AdminUpdateFile",
                                             "ClientUpdateFile",
                                             "CompanyName",
                                             "CompHomepage",
                                             "CompShortName",
                                             "CustPayType",
                                             "CustPayUrl",
                                             "DataHost",
                                             "DataHost2",
                                             "DataPort",
                                             "DataPort2",
                                             "ImgCompTitleClassName",
                                             "ImgSoftTitleClassName",
                                             "ManageUpdateFile",
                                             "SoftHelpUrl",
                                             "SoftName",
                                             "SoftStatement",
                                             "TickHPort",
                                             "TickHPort2",
                                             "TickHPort3",
                                             "TickHPort4",
                                             "TickHPort5",
                                             "TickPort",
                                             "TickPort2",
                                             "TickPort3",
                                             "TickPort4",
                                             "TickPort5",
                                             "TradeHost",
                                             "TradeHost2",
                                             "TradeHost2B",
                                             "TradeHost3",
                                             "TradeHost3B",
                                             "TradeHost4",
                                             "TradeHost4B",
                                             "TradeHost5",
                                             "TradeHost5B",
                                             "TradeHostB",
                                             "TradeHostName",
                                             "TradeHostName2",
                                             "TradeHostName3",
                                             "TradeHostName4",
                                             "TradeHostName5",
                                             "TradePort",
                                             "TradePort2",
                                             "TradePort3",
                                             "TradePort4",
                                             "TradePort5",
                                             "UpdateHost",
                                             "UpdatePort",
                                             "UserRegType",
                                             "UserRegUrl" };
    TSoftDistribution D;
    std::vector<std::string> Names;
    for (const TPropInfo& P : D.GetPropTable().Props())
        Names.push_back(P.Name);
    EXPECT_EQ(Names, Table);
}

TEST_F(TSoftDistributionTest, LoadsTheRecordAndBothPictures)
{
    TSoftDistribution D;
    D.LoadFromFile(Fixture("full.dst"));
    EXPECT_EQ(D.AdminUpdateFile, "AdminUpdateFile");
    EXPECT_EQ(D.CompanyName, "\xCB\xFE\xB6\xF7\xB9\xC8"); // GBK bytes kept as they are
    // In this fixture each integer equals its 1-based place in the table (CustPayType 6, DataPort
    // 10, UpdatePort 49) and each text its own name, so a value read from the wrong slot shows at
    // once.
    EXPECT_EQ(D.CustPayType, 6);
    EXPECT_EQ(D.DataPort, 10);
    EXPECT_EQ(D.DataPort2, 11);
    EXPECT_EQ(D.TickHPort5, 22);
    EXPECT_EQ(D.TickPort, 23);
    EXPECT_EQ(D.TradeHost5B, "TradeHost5B");
    EXPECT_EQ(D.TradeHostB, "TradeHostB");
    EXPECT_EQ(D.TradePort5, 47);
    EXPECT_EQ(D.UpdateHost, "UpdateHost");
    EXPECT_EQ(D.UpdatePort, 49);
    EXPECT_EQ(D.UserRegType, 50);
    EXPECT_EQ(D.UserRegUrl, "UserRegUrl");

    ASSERT_FALSE(D.SoftTitlePicture().isNull());
    EXPECT_EQ(D.SoftTitlePicture().size(), QSize(1, 1));
    EXPECT_EQ(D.SoftTitlePicture().pixelColor(0, 0), QColor(255, 0, 0));
    // SoftTitleBytes keeps the picture's stored bytes, all 35 of the GIF, beside the decoded
    // image.
    EXPECT_EQ(D.SoftTitleBytes().size(), 35);
    // The kind name "tbitmap" ignores case.
    ASSERT_FALSE(D.CompTitlePicture().isNull());
    EXPECT_EQ(D.CompTitlePicture().pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(D.CompTitleBytes().size(), 58);

    // The record written back is the file's first 549 bytes.
    TMemoryStream Out;
    // Only the property record is written here, with no picture counts after it.
    PropRecord::WriteRecord(D, Out);
    EXPECT_EQ(Out.Bytes(), RecordTest::ReadFile(Fixture("full.dst")).substr(0, FullRecord));
}

TEST_F(TSoftDistributionTest, EmptyAndMissingPictures)
{
    TSoftDistribution D;
    // A file whose pictures are empty still loads the record, and both images stay null.
    D.LoadFromFile(Fixture("no_pictures.dst"));
    EXPECT_EQ(D.SoftName, "SoftName");
    EXPECT_TRUE(D.SoftTitlePicture().isNull());
    EXPECT_TRUE(D.CompTitlePicture().isNull());
    // The file ends before a count: that picture and the next stay empty.
    for (size_t Len : { FullRecord, BmpCount }) {
        SCOPED_TRACE(Len);
        TSoftDistribution C;
        C.LoadFromFile(Cut(Len));
        EXPECT_EQ(C.UserRegUrl, "UserRegUrl");
        // At 549 bytes the first count is missing too; at 588 the GIF is whole and only the BMP's
        // count is missing, so only the company picture stays null.
        EXPECT_EQ(C.SoftTitlePicture().isNull(), Len == FullRecord);
        EXPECT_TRUE(C.CompTitlePicture().isNull());
    }
}

TEST_F(TSoftDistributionTest, OtherKindsAreSkippedJpegDecodes)
{
    TSoftDistribution D;
    D.LoadFromFile(Fixture("png_and_jpeg.dst"));
    // The first picture is of a kind that is not decoded: neither an image nor its bytes are kept,
    // yet reading goes on to the second picture, which decodes to 2x2.
    EXPECT_TRUE(D.SoftTitlePicture().isNull());
    EXPECT_TRUE(D.SoftTitleBytes().isEmpty());
    ASSERT_FALSE(D.CompTitlePicture().isNull());
    EXPECT_EQ(D.CompTitlePicture().size(), QSize(2, 2));
}

TEST_F(TSoftDistributionTest, RecordOfExactly8192Bytes)
{
    TSoftDistribution D;
    // Here the record alone is 8192 bytes long; the last property and the picture after it are
    // still read.
    D.LoadFromFile(Fixture("record_8192.dst"));
    EXPECT_EQ(D.UserRegUrl, "UserRegUrl");
    EXPECT_FALSE(D.SoftTitlePicture().isNull());
}

TEST_F(TSoftDistributionTest, BadFilesRaiseAndKeepWhatWasLoaded)
{
    TSoftDistribution D;
    // D first holds full.dst's values; every case below must fail and leave them untouched.
    D.LoadFromFile(Fixture("full.dst"));
    struct TCase
    {
        std::string Path;
        const char* Error;
    };
    const std::string Huge = Dir.filePath("huge.dst").toStdString();
    // A text length field of FF FF FF 7F, 2147483647 read little-endian, with only two bytes after
    // it.
    RecordTest::WriteFile(Huge, RecordTest::Bytes("FF FF FF 7F 41 42"));
    const TCase Cases[] = {
        { Cut(100), "Stream read error" }, // inside the record
        { Cut(FullRecord + 2), "Stream read error" }, // inside the first count
        { Cut(GifStart + 10), "Stream read error" }, // inside the first picture
        { Cut(BmpCount + 3), "Stream read error" }, // inside the second count
        { Cut(BmpCount + 30), "Stream read error" }, // inside the second picture
        { Huge, "Stream read error: Invalid string length \"2147483647" },
        { Fixture("bad_gif.dst"), "Picture is not a valid TGIFImage" },
        { Dir.filePath("missing.dst").toStdString(), "Cannot open file \"" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Path);
        try {
            D.LoadFromFile(C.Path);
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& E) {
            // rfind from position 0 can only match at the start, so this checks that the message
            // begins with the expected text.
            EXPECT_EQ(std::string(E.what()).rfind(C.Error, 0), 0u) << E.what();
        }
        // The failed load changed neither the fields nor the pictures nor their kept bytes.
        EXPECT_EQ(D.SoftName, "SoftName");
        EXPECT_EQ(D.UpdatePort, 49);
        EXPECT_FALSE(D.SoftTitlePicture().isNull());
        EXPECT_EQ(D.CompTitleBytes().size(), 58);
    }
}

// The record and both pictures written back give the fixture's bytes, made by the fixture script.
TEST_F(TSoftDistributionTest, SaveWritesTheRecordAndBothPicturesAsTheyAreRead)
{
    TSoftDistribution D;
    D.LoadFromFile(Fixture("full.dst"));
    const std::string Saved = Dir.filePath("saved.dst").toStdString();
    // The saved file equals full.dst byte for byte, so the pictures' counts and data come out
    // exactly as they were read.
    D.SaveToFile(Saved);
    EXPECT_EQ(RecordTest::ReadFile(Saved), RecordTest::ReadFile(Fixture("full.dst")));
}

TEST_F(TSoftDistributionTest, SaveWritesEmptyPicturesAsZeroCounts)
{
    TSoftDistribution D;
    // 0x3E81 appears as 81 3E 00 00 below: integers take four little-endian bytes.
    D.TradePort = 0x3E81;
    D.CompanyName = "AB";
    const std::string Saved = Dir.filePath("saved.dst").toStdString();
    D.SaveToFile(Saved);
    // 51 properties in record order: CompanyName third, TradePort 43rd; then two empty pictures.
    const std::string Expected = std::string(8, '\0') + RecordTest::Bytes("02 00 00 00 41 42")
        + std::string(39 * 4, '\0') + RecordTest::Bytes("81 3E 00 00") + std::string(8 * 4, '\0')
        + std::string(2 * 4, '\0');
    // 8 + 6 + 156 + 4 + 32 + 8 = 214 bytes: each empty text is a zero 4-byte length, and each
    // empty picture a zero count.
    EXPECT_EQ(RecordTest::ReadFile(Saved), Expected);
}

TEST_F(TSoftDistributionTest, SaveToAFolderThatDoesNotExistRaises)
{
    // A file that can't be created raises EDistributionError.
    EXPECT_THROW(TSoftDistribution().SaveToFile(Dir.filePath("no/such/Distribution.dst").toStdString()),
                 EDistributionError);
}
