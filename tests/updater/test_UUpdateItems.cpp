/*
 * Checks that TUpdateItems reads a list of update entries from a byte stream and writes the same
 * bytes back. It also checks that reading stops at the first malformed entry but keeps the entries
 * before it, and that writing refuses more than MaxWriteItems entries. Each text is a four-byte
 * little-endian length followed by its bytes, and integers are four-byte little-endian, so
 * FileSize 258 is 02 01 00 00.
 */
#include "TTestRecords.h"
#include "UUpdateItems.h"

#include <gtest/gtest.h>

namespace {

// One entry laid out by hand: CheckSum "AB", DesPath "", FileName "zubpro", FileSize 258, NeedRestart -1,
// SourcePath "f", Version "1".
const QByteArray OneRecord = QByteArray::fromHex("02000000"
                                                 "4142"
                                                 "00000000"
                                                 "06000000"
                                                 "7a756270726f"
                                                 "02010000"
                                                 "ffffffff"
                                                 "01000000"
                                                 "66"
                                                 "01000000"
                                                 "31");

// toStdString keeps the array's full size, so the zero bytes inside the records reach the stream.
TMemoryStream StreamOf(const QByteArray& Bytes)
{
    return TMemoryStream(Bytes.toStdString());
}

TEST(UpdateItems, ReadsRecordsInTheirWireOrder)
{
    TUpdateItems Items;
    EXPECT_TRUE(Items.LoadFromStream(StreamOf(OneRecord + OneRecord)));
    ASSERT_EQ(Items.GetCount(), 2);
    const TUpdateItem& E = *Items.Items(1);
    EXPECT_EQ(E.CheckSum, "AB");
    EXPECT_EQ(E.DesPath, "");
    EXPECT_EQ(E.FileName, "zubpro");
    EXPECT_EQ(E.FileSize, 258);
    EXPECT_EQ(E.NeedRestart, -1);
    EXPECT_EQ(E.SourcePath, "f");
    EXPECT_EQ(E.Version, "1");

    // One record is 38 bytes, so both copies (76 bytes) fit the 100-byte buffer and Len must come
    // back as 76.
    size_t Len = 0;
    std::string Buf(100, '\0');
    ASSERT_TRUE(Items.WriteToBuf(Buf.data(), Buf.size(), Len));
    EXPECT_EQ(QByteArray(Buf.data(), static_cast<qsizetype>(Len)), OneRecord + OneRecord);
}

TEST(UpdateItems, BadRecordEndsTheListAndKeepsTheEntriesBefore)
{
    const QByteArray Cases[] = {
        OneRecord.left(OneRecord.size() - 1), // cut inside the last text
        TestRecords::Int32(500) + "abc", // a text longer than the whole list
        QByteArray("\x01\x00", 2), // not even a length field
    };
    for (const QByteArray& Bad : Cases) {
        TUpdateItems Items;
        // LoadFromStream reports failure, yet the good entry read before the bad bytes stays in
        // the list.
        EXPECT_FALSE(Items.LoadFromStream(StreamOf(OneRecord + Bad)));
        ASSERT_EQ(Items.GetCount(), 1);
        EXPECT_EQ(Items.Items(0)->FileName, "zubpro");
    }
    TUpdateItems Empty;
    // An empty stream is not an error; it just gives no entries.
    EXPECT_TRUE(Empty.LoadFromStream(TMemoryStream()));
    EXPECT_EQ(Empty.GetCount(), 0);
}

TEST(UpdateItems, WriteToBufRefusesMoreThanTenThousandItems)
{
    TUpdateItems Items;
    for (size_t I = 0; I < TUpdateItems::MaxWriteItems; ++I)
        Items.Add();
    // An empty entry is five zero text lengths plus FileSize and NeedRestart, which makes seven
    // four-byte fields.
    std::string Buf(TUpdateItems::MaxWriteItems * 28 + 100, '\0'); // an empty entry takes 28 bytes
    // Len starts at 7 so the test can see that a refused write leaves it untouched.
    size_t Len = 7;
    EXPECT_TRUE(Items.WriteToBuf(Buf.data(), Buf.size(), Len));
    EXPECT_EQ(Len, TUpdateItems::MaxWriteItems * 28);
    Items.Add();
    Len = 7;
    EXPECT_FALSE(Items.WriteToBuf(Buf.data(), Buf.size(), Len));
    EXPECT_EQ(Len, 7u);
}

} // namespace
