/*
 * Tests the binary record serializer, the collections built on it, the INI serializer and copying
 * items into a memory table, all against byte strings and INI text written by hand. A record holds
 * the properties sorted by name rather than declaration order, and a string is a 4-byte length
 * followed by its bytes. The helper classes declare property tables for every supported kind, for
 * names that differ only by case, digits or underscores, and for a key/quantity pair used by the
 * list tests. The collection tests cover appending, inserting at the front, all-or-nothing reads,
 * size limits with their log lines, file round trips and list editing.
 */
#include "IniFile.h"
#include "MemTable.h"
#include "RecordTestUtil.h"
#include "USerializer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using RecordTest::Bytes;

namespace {

// One property of every kind, declared out of record order.
class TAllKinds : public TCollectionItemEx
{
public:
    std::u16string Wide;
    int8_t I8 = 0;
    uint8_t U8 = 0;
    int16_t I16 = 0;
    uint16_t U16 = 0;
    int32_t I32 = 0;
    uint32_t U32 = 0;
    bool Flag = false;
    int64_t Big = 0;
    float Sgl = 0;
    double Dbl = 0;
    long double Ext = 0;
    // Cmp, Cur and When are plain doubles; the kind passed to Prop in the table decides how each
    // is stored.
    double Cmp = 0;
    double Cur = 0;
    double When = 0;
    std::string Str;

    const TPropTable& GetPropTable() const override
    {
        // Built once on first call and shared by all instances; the order of Prop entries here
        // does not decide the record order.
        static const TPropTable Table { Prop("Wide", &TAllKinds::Wide),
                                        Prop("I8", &TAllKinds::I8),
                                        Prop("U8", &TAllKinds::U8),
                                        Prop("I16", &TAllKinds::I16),
                                        Prop("U16", &TAllKinds::U16),
                                        Prop("I32", &TAllKinds::I32),
                                        Prop("U32", &TAllKinds::U32),
                                        Prop("Flag", &TAllKinds::Flag),
                                        Prop("Big", &TAllKinds::Big),
                                        Prop("Sgl", &TAllKinds::Sgl),
                                        Prop("Dbl", &TAllKinds::Dbl),
                                        Prop("Ext", &TAllKinds::Ext),
                                        Prop("Cmp", &TAllKinds::Cmp, TPropKind::Comp),
                                        Prop("Cur", &TAllKinds::Cur, TPropKind::Currency),
                                        Prop("When", &TAllKinds::When, TPropKind::DateTime),
                                        Prop("Str", &TAllKinds::Str) };
        return Table;
    }
    const char* ClassName() const override { return "TAllKinds"; }
};

// Written by hand from the kinds table, in the order Big Cmp Cur Dbl Ext Flag I16 I32 I8 Sgl Str U16 U32 U8 When Wide.
const char* const AllKindsHex = "FE FF FF FF FF FF FF FF" // Big -2
                                " 07 00 00 00 00 00 00 00" // Cmp 7.4 rounded
                                " 39 30 00 00 00 00 00 00" // Cur 1.2345 x 10000
                                " 00 00 00 00 00 00 04 40" // Dbl 2.5
                                " 00 00 00 00 00 00 00 80 FF 3F" // Ext 1.0, x87 80-bit
                                " 01 00 00 00" // Flag true
                                " FD FF" // I16 -3
                                " 78 56 34 12" // I32
                                " FE" // I8 -2
                                " 00 00 C0 3F" // Sgl 1.5
                                " 03 00 00 00 61 62 63" // Str "abc"
                                " EF BE" // U16
                                " EF BE AD DE" // U32
                                " C8" // U8 200
                                " 00 00 00 00 00 00 F8 3F" // When 1.5 = 1899-12-31 12:00
                                " 02 00 00 00 68 00 69 00"; // Wide "hi"

// Values that match AllKindsHex entry for entry: written out they must reproduce it, and read back
// they must equal a filled object except for Cmp.
void FillAllKinds(TAllKinds& O)
{
    O.Big = -2;
    // 7.4 is stored as the rounded integer 7, so ReadsEveryKind expects 7 back.
    O.Cmp = 7.4;
    // Stored as a scaled integer, so after reading it is compared with EXPECT_DOUBLE_EQ rather
    // than exact equality.
    O.Cur = 1.2345;
    O.Dbl = 2.5;
    O.Ext = 1.0L;
    O.Flag = true;
    O.I16 = -3;
    O.I32 = 0x12345678;
    O.I8 = -2;
    O.Sgl = 1.5f;
    O.Str = "abc";
    O.U16 = 0xBEEF;
    O.U32 = 0xDEADBEEF;
    O.U8 = 200;
    O.When = 1.5;
    O.Wide = u"hi";
}

// Names that differ only in case, digits and underscores.
class TCaseNames : public TCollectionItemEx
{
public:
    // Each field's value is its rank in the expected property order, so the written record reads
    // 01 up to 09 only when the sort is right.
    int8_t A_b = 9, AZ = 8, ab_ = 7, AB1 = 6, Ab = 5, Aa = 4, a2 = 3, A0 = 2, a = 1;

    const TPropTable& GetPropTable() const override
    {
        static const TPropTable Table { Prop("A_b", &TCaseNames::A_b), Prop("AZ", &TCaseNames::AZ),
                                        Prop("ab_", &TCaseNames::ab_), Prop("AB1", &TCaseNames::AB1),
                                        Prop("Ab", &TCaseNames::Ab),   Prop("Aa", &TCaseNames::Aa),
                                        Prop("a2", &TCaseNames::a2),   Prop("A0", &TCaseNames::A0),
                                        Prop("a", &TCaseNames::a) };
        return Table;
    }
    const char* ClassName() const override { return "TCaseNames"; }
};

class TOneInt : public TCollectionItemEx
{
public:
    int32_t Value = 0;
    const TPropTable& GetPropTable() const override
    {
        static const TPropTable Table { Prop("Value", &TOneInt::Value) };
        return Table;
    }
    const char* ClassName() const override { return "TOneInt"; }
};

// Key/quantity pair. Key sorts before Qty, so a record is the key's 4-byte length, the key's
// bytes, then Qty's 4 bytes: 10 bytes for (ab, 1) and 8 for an empty key.
class TPair : public TCollectionDBItem
{
public:
    std::string Key;
    int32_t Qty = 0;
    const TPropTable& GetPropTable() const override
    {
        static const TPropTable Table { Prop("Qty", &TPair::Qty), Prop("Key", &TPair::Key) };
        return Table;
    }
    const char* ClassName() const override { return "TPair"; }
};

class TPairs : public TCollectionExT<TPair, TCollectionDBEx>
{
public:
    const char* ClassName() const override { return "TPairs"; }
};

// The updater's list: refuses to write more than a fixed number of items.
class TLimitedPairs : public TCollectionExT<TPair>
{
public:
    // The limit is set at construction; from then on WriteToBuf fails for a list longer than
    // Limit.
    explicit TLimitedPairs(size_t Limit) { SetWriteItemLimit(Limit); }
};

// Appends an item through the list's Add, which returns the item held by the list, and sets both
// fields.
TPair* AddPair(TCollectionExT<TPair, TCollectionDBEx>& List, const std::string& Key, int32_t Qty)
{
    TPair* P = List.Add();
    P->Key = Key;
    P->Qty = Qty;
    return P;
}

// Two records of TPair: ("ab", 1) and ("", -1), written by hand.
const std::string TwoPairs = Bytes("02 00 00 00 61 62 01 00 00 00  00 00 00 00 FF FF FF FF");

// Joins each item's Key with a trailing comma, so an empty key still shows: items ab and an empty
// one give ab,,.
std::string Keys(const TCollectionEx& List)
{
    std::string Out;
    for (int i = 0; i < List.GetCount(); ++i)
        Out += static_cast<TPair*>(List.GetItem(i))->Key + ",";
    return Out;
}

} // namespace

TEST(USerializer, WritesEveryKindInRecordOrder)
{
    TAllKinds O;
    FillAllKinds(O);
    char Buf[128];
    size_t Len = 0;
    TSerializerObj S;
    // 128 bytes is more than the record needs; Len receives the number of bytes actually written.
    ASSERT_TRUE(S.WriteObjectToBuf(&O, Buf, sizeof(Buf), Len));
    EXPECT_EQ(std::string(Buf, Len), Bytes(AllKindsHex));
}

TEST(USerializer, ReadsEveryKind)
{
    const std::string Rec = Bytes(AllKindsHex);
    TAllKinds O;
    size_t Used = 0;
    TSerializerObj S;
    // Used must equal the whole record, showing that every property consumed exactly its own
    // bytes.
    ASSERT_TRUE(S.ReadObjectFromBuf(&O, Rec.data(), Rec.size(), Used));
    EXPECT_EQ(Used, Rec.size());
    TAllKinds Want;
    FillAllKinds(Want);
    // Only comp loses data on the round trip, so the expected object is adjusted for that field
    // alone.
    Want.Cmp = 7; // comp keeps the rounded integer
    EXPECT_EQ(O.Big, Want.Big);
    EXPECT_EQ(O.Cmp, Want.Cmp);
    EXPECT_DOUBLE_EQ(O.Cur, Want.Cur);
    EXPECT_EQ(O.Dbl, Want.Dbl);
    EXPECT_EQ(O.Ext, Want.Ext);
    EXPECT_EQ(O.Flag, Want.Flag);
    EXPECT_EQ(O.I16, Want.I16);
    EXPECT_EQ(O.I32, Want.I32);
    EXPECT_EQ(O.I8, Want.I8);
    EXPECT_EQ(O.Sgl, Want.Sgl);
    EXPECT_EQ(O.Str, Want.Str);
    EXPECT_EQ(O.U16, Want.U16);
    EXPECT_EQ(O.U32, Want.U32);
    EXPECT_EQ(O.U8, Want.U8);
    EXPECT_EQ(O.When, Want.When);
    EXPECT_EQ(O.Wide, Want.Wide);
}

TEST(USerializer, PropertyOrderMasksCaseDigitsSortFirstUnderscoreLast)
{
    TCaseNames O;
    std::vector<std::string> Names;
    for (const TPropInfo& P : O.GetPropTable().Props())
        Names.push_back(P.Name);
    // Case is ignored, digits sort before letters and underscore after them, so a comes first and
    // A_b last.
    EXPECT_EQ(Names, (std::vector<std::string> { "a", "A0", "a2", "Aa", "Ab", "AB1", "ab_", "AZ", "A_b" }));
    TMemoryStream Out;
    PropRecord::WriteRecord(O, Out);
    EXPECT_EQ(Out.Bytes(), Bytes("01 02 03 04 05 06 07 08 09"));
}

TEST(USerializer, EnumReadsTheFirstByteOnly)
{
    class TFlagOnly : public TCollectionItemEx
    {
    public:
        bool Flag = false;
        const TPropTable& GetPropTable() const override
        {
            static const TPropTable Table { Prop("Flag", &TFlagOnly::Flag) };
            return Table;
        }
        const char* ClassName() const override { return "TFlagOnly"; }
    } O;
    // A bool takes 4 bytes in the record, but only the first decides the value; the other three
    // are skipped, so Used is still 4.
    const std::string Rec = Bytes("01 FF FF FF");
    size_t Used = 0;
    ASSERT_TRUE(O.ReadObjectFromBuf(Rec.data(), Rec.size(), Used));
    EXPECT_TRUE(O.Flag);
    EXPECT_EQ(Used, 4u);
}

TEST(USerializer, StringLengthFields)
{
    struct TCase
    {
        const char* Hex;
        bool Ok;
        const char* Error; // of the raising stream reader
        const char* Key;
        int32_t Qty;
        size_t Used;
    };
    // Each record is read both from a buffer, which returns false on error, and from a stream,
    // which throws EReadError with the expected message.
    const TCase Cases[] = {
        // An empty text is its 4 length bytes alone.
        { "00 00 00 00 05 00 00 00", true, "", "", 5, 8 },
        // A negative length: an empty text, the next bytes go to the next property.
        { "FF FF FF FF 05 00 00 00", true, "", "", 5, 8 },
        // A length larger than the whole record: refused before anything is allocated.
        { "64 00 00 00 61 62 05 00 00 00", false, "Stream read error: Invalid string length \"100", "", 0, 0 },
        { "FF FF FF 7F 61", false, "Stream read error: Invalid string length \"2147483647", "", 0, 0 },
        // Short data after the text.
        { "01 00 00 00 61 05 00", false, "Stream read error", "a", 0, 0 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Hex);
        const std::string Rec = Bytes(C.Hex);
        TPair FromBuf;
        size_t Used = 0;
        TSerializerObj S;
        EXPECT_EQ(S.ReadObjectFromBuf(&FromBuf, Rec.data(), Rec.size(), Used), C.Ok);

        TPair FromStream;
        TSerializer Stream;
        // The stream reader gets the same bytes rewound to the start, so its position after
        // reading must equal the buffer reader's Used.
        Stream.Stream().Write(Rec);
        Stream.Stream().SetPosition(0);
        if (C.Ok) {
            EXPECT_EQ(Used, C.Used);
            EXPECT_EQ(FromBuf.Key, C.Key);
            EXPECT_EQ(FromBuf.Qty, C.Qty);
            ASSERT_NO_THROW(Stream.ReadObject(&FromStream));
            EXPECT_EQ(Stream.Stream().Position(), C.Used);
            EXPECT_EQ(FromStream.Qty, C.Qty);
        } else {
            try {
                Stream.ReadObject(&FromStream);
                ADD_FAILURE() << "no error raised";
            } catch (const EReadError& E) {
                EXPECT_STREQ(E.what(), C.Error);
            }
            // In the short-data case the key a is already stored when reading Qty fails; in the
            // length cases nothing was stored.
            EXPECT_EQ(FromStream.Key, C.Key); // set as soon as it was read
        }
    }
}

TEST(USerializer, WriteObjectToBufTooSmallLeavesTheBuffer)
{
    TPair P;
    P.Key = "abc";
    // The record for (abc, 0) needs 4 + 3 + 4 = 11 bytes. So a limit of 10 must fail and leave Len
    // and all 11 buffer bytes untouched, while a limit of 11 must succeed.
    char Buf[11];
    std::memset(Buf, 0xAA, sizeof(Buf));
    size_t Len = 99;
    TSerializerObj S;
    EXPECT_FALSE(S.WriteObjectToBuf(&P, Buf, 10, Len));
    EXPECT_EQ(Len, 99u);
    EXPECT_EQ(std::string(Buf, 11), std::string(11, '\xAA'));
    EXPECT_TRUE(S.WriteObjectToBuf(&P, Buf, 11, Len));
    EXPECT_EQ(std::string(Buf, Len), Bytes("03 00 00 00 61 62 63 00 00 00 00"));
    // The same serializer serves the next call from an empty stream.
    EXPECT_TRUE(S.WriteObjectToBuf(&P, Buf, 11, Len));
    EXPECT_EQ(Len, 11u);
}

TEST(USerializer, WriteObjectToStreamAppends)
{
    TMemoryStream Out;
    Out.Write("x");
    TPair P;
    P.Key = "ab";
    P.Qty = 1;
    EXPECT_TRUE(P.WriteObjectToStream(Out));
    // The record lands after the existing x rather than replacing the stream's contents; it equals
    // the first 10 bytes of TwoPairs, the record for (ab, 1).
    EXPECT_EQ(Out.Bytes(), "x" + TwoPairs.substr(0, 10));
}

TEST(TCollectionEx, WriteToBufTwoRecords)
{
    TPairs L;
    AddPair(L, "ab", 1);
    AddPair(L, "", -1);
    char Buf[64];
    size_t Len = 0;
    // 64 bytes hold both records, 10 + 8 bytes, written back to back with no count or header in
    // front.
    ASSERT_TRUE(L.WriteToBuf(Buf, sizeof(Buf), Len));
    EXPECT_EQ(std::string(Buf, Len), TwoPairs);
    TPairs Empty;
    // An empty list writes nothing and succeeds even without a buffer.
    EXPECT_TRUE(Empty.WriteToBuf(nullptr, 0, Len));
    EXPECT_EQ(Len, 0u);
}

TEST(TCollectionEx, ReadFromBufTwoRecords)
{
    TPairs L;
    // Records are read one after another until the buffer ends, since no count precedes them.
    ASSERT_TRUE(L.ReadFromBuf(TwoPairs.data(), TwoPairs.size()));
    ASSERT_EQ(L.GetCount(), 2);
    EXPECT_EQ(L.Items(0)->Key, "ab");
    EXPECT_EQ(L.Items(0)->Qty, 1);
    EXPECT_EQ(L.Items(1)->Key, "");
    EXPECT_EQ(L.Items(1)->Qty, -1);
    // Items read in are owned by the list and know their index in it.
    EXPECT_EQ(L.Items(1)->Collection(), &L);
    EXPECT_EQ(L.Items(1)->GetIndex(), 1);
    // Without ClearFirst the records are appended.
    ASSERT_TRUE(L.ReadFromBuf(TwoPairs.data(), 10));
    EXPECT_EQ(Keys(L), "ab,,ab,");
    // The third argument clears the list first, leaving only the one record read from the first 10
    // bytes.
    ASSERT_TRUE(L.ReadFromBuf(TwoPairs.data(), 10, true));
    EXPECT_EQ(Keys(L), "ab,");
    // An empty buffer adds nothing and succeeds.
    EXPECT_TRUE(L.ReadFromBuf(nullptr, 0));
    EXPECT_EQ(L.GetCount(), 1);
}

TEST(TCollectionEx, ReadFromBufInsertAtFrontReverses)
{
    TPairs L;
    const std::string ABC = Bytes("01 00 00 00 41 00 00 00 00  01 00 00 00 42 00 00 00 00  01 00 00 00 43 00 00 00 00");
    // The fourth argument inserts each record at index 0, so records read as A, B, C end up as C,
    // B, A.
    ASSERT_TRUE(L.ReadFromBuf(ABC.data(), ABC.size(), false, true));
    EXPECT_EQ(Keys(L), "C,B,A,");
}

TEST(TCollectionEx, ReadFromBufCutOffLeavesTheListAsItWas)
{
    // Two records of one int32 and 2 bytes of a third.
    const std::string Ten = Bytes("01 00 00 00 02 00 00 00 03 00");
    TCollectionExT<TOneInt> L;
    L.Add()->Value = 7;
    // The third record stops after 2 of its 4 bytes; the read fails as a whole, so neither
    // complete record is added and the existing item keeps 7.
    EXPECT_FALSE(L.ReadFromBuf(Ten.data(), Ten.size()));
    ASSERT_EQ(L.GetCount(), 1);
    EXPECT_EQ(L.Items(0)->Value, 7);
    // Nor does ClearFirst clear on a bad buffer.
    EXPECT_FALSE(L.ReadFromBuf(Ten.data(), Ten.size(), true));
    EXPECT_EQ(L.GetCount(), 1);
    // A text length past the end of the buffer.
    TPairs P;
    // The key length of 100 runs past the 10-byte buffer, so the read fails and nothing is added.
    const std::string BadLen = Bytes("64 00 00 00 61 62 01 00 00 00");
    EXPECT_FALSE(P.ReadFromBuf(BadLen.data(), BadLen.size()));
    EXPECT_EQ(P.GetCount(), 0);
}

TEST(TCollectionEx, WriteToBufOverflowLogs)
{
    TPairs L;
    AddPair(L, "ab", 1);
    AddPair(L, "", -1);
    char Buf[64];
    std::memset(Buf, 0xAA, sizeof(Buf));
    size_t Len = 99;
    {
        RecordTest::TLogTail Log;
        // 3 bytes cannot hold even the 10-byte first record, so Len is 0 and exactly one log line
        // gives the class, the count and the buffer size.
        EXPECT_FALSE(L.WriteToBuf(Buf, 3, Len));
        EXPECT_EQ(Len, 0u);
        const std::string Text = Log.Text();
        EXPECT_NE(Text.find(";TPairs  WriteToBuf  Not enough buf  Count: 2  maxlen: 3)\r\n"), std::string::npos)
            << Text;
        EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 1);
    }
    // The first record fits, the second does not: Len counts the first.
    RecordTest::TLogTail Log;
    // 12 bytes take the first record (10) but not the second (8 more). The first record's bytes
    // are written, the last two stay 0xAA, and Len reports 10.
    EXPECT_FALSE(L.WriteToBuf(Buf, 12, Len));
    EXPECT_EQ(Len, 10u);
    EXPECT_EQ(std::string(Buf, 10), TwoPairs.substr(0, 10));
    EXPECT_EQ(std::string(Buf + 10, 2), "\xAA\xAA");
    EXPECT_NE(Log.Text().find("maxlen: 12)"), std::string::npos);
}

TEST(TCollectionEx, WriteItemLimitRefusesAtOnce)
{
    // Three items against a limit of two.
    TLimitedPairs L(2);
    for (int i = 0; i < 3; ++i)
        L.Add()->Qty = i;
    char Buf[64];
    size_t Len = 99;
    RecordTest::TLogTail Log;
    // The limit is checked before writing: Len keeps 99 and nothing is logged, unlike a buffer
    // overflow.
    EXPECT_FALSE(L.WriteToBuf(Buf, sizeof(Buf), Len));
    EXPECT_EQ(Len, 99u);
    EXPECT_EQ(Log.Text(), "");
    L.Delete(2);
    EXPECT_TRUE(L.WriteToBuf(Buf, sizeof(Buf), Len));
    // Two records with empty keys make 16 bytes, each being 4 length bytes plus 4 for Qty.
    EXPECT_EQ(Len, 16u);
}

TEST(TCollectionEx, ItemReadFromEmptyBufferFails)
{
    TPair P;
    size_t Used = 0;
    // A TPair record needs at least 8 bytes, so an empty buffer fails.
    EXPECT_FALSE(P.ReadObjectFromBuf("", 0, Used));
}

TEST(TCollectionEx, StreamLoadIsAllOrNothing)
{
    TPairs L;
    AddPair(L, "x", 0);
    // Loading appends after the existing x item.
    EXPECT_TRUE(L.LoadFromStream(TMemoryStream(TwoPairs)));
    EXPECT_EQ(Keys(L), "x,ab,,");
    // The extra record promises 5 key bytes but has only 1, so the whole load fails and even the
    // two valid records before it are not added.
    EXPECT_FALSE(L.LoadFromStream(TMemoryStream(TwoPairs + Bytes("05 00 00 00 61"))));
    EXPECT_EQ(Keys(L), "x,ab,,");
}

TEST(TCollectionEx, FileRoundTrip)
{
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("pairs.dat").toStdString();
    TPairs L;
    // SaveToFile and LoadFromFile take their path from FileName.
    L.FileName = File;
    AddPair(L, "ab", 1);
    AddPair(L, "", -1);
    ASSERT_TRUE(L.SaveToFile());
    EXPECT_EQ(RecordTest::ReadFile(File), TwoPairs);

    TPairs Back;
    Back.FileName = File;
    AddPair(Back, "kept", 3);
    // LoadFromFile appends too, keeping the item added before it.
    Back.LoadFromFile();
    EXPECT_EQ(Keys(Back), "kept,ab,,");

    // A missing file: false from the serializer, the list unchanged.
    TSerializerCollection S;
    EXPECT_FALSE(S.LoadCollectionFromFile(Back, Dir.filePath("missing.dat").toStdString()));
    Back.FileName = Dir.filePath("missing.dat").toStdString();
    // The result is not checked here; the unchanged count of 3 shows the missing file added
    // nothing.
    Back.LoadFromFile();
    EXPECT_EQ(Back.GetCount(), 3);
    // A damaged file is reported and adds nothing.
    RecordTest::WriteFile(File, TwoPairs.substr(0, 13));
    EXPECT_FALSE(S.LoadCollectionFromFile(Back, File));
    EXPECT_EQ(Back.GetCount(), 3);
    // A file that cannot be written leaves false.
    L.FileName = Dir.filePath("no/such/folder/pairs.dat").toStdString();
    // Saving into a folder that does not exist returns false rather than throwing, unlike
    // SaveToIni below.
    EXPECT_FALSE(L.SaveToFile());
}

TEST(TCollectionEx, ListOperations)
{
    TPairs L;
    AddPair(L, "a", 0);
    AddPair(L, "b", 0);
    L.Insert(0)->Key = "c";
    EXPECT_EQ(Keys(L), "c,a,b,");
    L.Delete(1);
    EXPECT_EQ(Keys(L), "c,b,");
    // Indexes are checked: both one past the end and negative throw std::out_of_range.
    EXPECT_THROW(L.GetItem(2), std::out_of_range);
    EXPECT_THROW(L.Delete(-1), std::out_of_range);
    L.Clear();
    EXPECT_EQ(L.GetCount(), 0);
}

TEST(TCollectionItemEx, AssignByNames)
{
    TPair A;
    A.Key = "k";
    A.Qty = 4;
    TPair B;
    B.Assign(A);
    EXPECT_EQ(B.Key, "k");
    EXPECT_EQ(B.Qty, 4);
    TPair C;
    // Names are matched without regard to case, so KEY excludes Key and only Qty is copied. A null
    // source then copies nothing and changes no field.
    C.AssignExcept(&A, { "KEY" });
    EXPECT_EQ(C.Key, "");
    EXPECT_EQ(C.Qty, 4);
    C.AssignExcept(nullptr, {});
    EXPECT_EQ(C.Qty, 4);
    // The destination must have every property name.
    TOneInt O;
    // TOneInt has neither a Key nor a Qty property, so copying a TPair into it throws
    // std::invalid_argument.
    EXPECT_THROW(A.AssignTo(O), std::invalid_argument);
}

namespace {
class TIniTarget : public TCollectionItemEx
{
public:
    // Every field starts at a non-default value, so a load that writes defaults for missing keys
    // shows up.
    int32_t Port = 7;
    int64_t Big = 7;
    bool Debug = true;
    double Rate = 7;
    double When = 7;
    std::string Host = "seven";
    const TPropTable& GetPropTable() const override
    {
        static const TPropTable Table { Prop("Port", &TIniTarget::Port),
                                        Prop("Big", &TIniTarget::Big),
                                        Prop("Debug", &TIniTarget::Debug),
                                        Prop("Rate", &TIniTarget::Rate),
                                        Prop("When", &TIniTarget::When, TPropKind::DateTime),
                                        Prop("Host", &TIniTarget::Host) };
        return Table;
    }
    const char* ClassName() const override { return "TIniTarget"; }
};
} // namespace

TEST(TIniSerializer, ReadsKeysAndDefaultsMissingOnes)
{
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("CntConfig.ini").toStdString();
    RecordTest::WriteFile(File,
                          "[Other]\r\nPort=1\r\n[SvrConfig]\r\nport=4791\r\nDEBUG=1\r\nRate=0.25\r\nHost=10.0.0.1\r\n"
                          "Big=5000000000\r\n");
    TIniTarget O;
    TIniSerializer S;
    // Section and key names are matched without regard to case, and only keys inside SvrConfig are
    // read; Port=1 under Other is ignored.
    ASSERT_TRUE(S.LoadFromIni(File, &O, "svrconfig"));
    EXPECT_EQ(O.Port, 4791);
    EXPECT_TRUE(O.Debug);
    EXPECT_EQ(O.Rate, 0.25);
    EXPECT_EQ(O.Host, "10.0.0.1");
    EXPECT_EQ(O.When, 0); // missing: 0
    EXPECT_EQ(O.Big, 0); // read as a 32-bit integer: not one, so the default

    TIniTarget Missing;
    // A missing file is not an error: every property gets its default, as if each key were absent.
    ASSERT_TRUE(S.LoadFromIni(Dir.filePath("none.ini").toStdString(), &Missing, "SvrConfig"));
    EXPECT_EQ(Missing.Port, 0);
    EXPECT_FALSE(Missing.Debug);
    EXPECT_EQ(Missing.Rate, 0);
    EXPECT_EQ(Missing.Host, "");
}

TEST(TIniSerializer, SavesOneKeyPerPropertyAndKeepsTheRestOfTheFile)
{
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("CntConfig.ini").toStdString();
    RecordTest::WriteFile(File, "[Other]\r\nPort=1\r\n[SvrConfig]\r\nHost=old\r\n");
    // The existing key is updated in place, the others follow in record order.
    TIniTarget O;
    O.Port = 16001;
    O.Debug = true;
    O.Rate = 0.5;
    O.Host = "127.0.0.1";
    // Host, already present, keeps its place in the section. The missing keys follow in property
    // name order, and the Other section is left as it was.
    ASSERT_TRUE(TIniSerializer().SaveToIni(File, &O, "SvrConfig"));
    EXPECT_EQ(RecordTest::ReadFile(File),
              "[Other]\r\nPort=1\r\n[SvrConfig]\r\nHost=127.0.0.1\r\nBig=7\r\n"
              "Debug=1\r\nPort=16001\r\nRate=0.5\r\nWhen=7\r\n");
    TIniTarget Back;
    ASSERT_TRUE(TIniSerializer().LoadFromIni(File, &Back, "SvrConfig"));
    EXPECT_EQ(Back.Port, 16001);
    EXPECT_TRUE(Back.Debug);
    EXPECT_EQ(Back.Host, "127.0.0.1");
    // Unlike the binary SaveToFile, a folder that does not exist makes SaveToIni throw
    // EIniFileException.
    EXPECT_THROW(TIniSerializer().SaveToIni(Dir.filePath("no/such/x.ini").toStdString(), &O, "S"), EIniFileException);
}

TEST(TIniSerializer, ArgumentErrorsInOrder)
{
    TIniTarget O;
    TIniSerializer S;
    // Returns the message of the std::invalid_argument thrown, or none when the call throws
    // nothing.
    auto Error = [&](const std::string& File, TRecordObject* Obj, const std::string& Section) {
        try {
            S.LoadFromIni(File, Obj, Section);
        } catch (const std::invalid_argument& E) {
            return std::string(E.what());
        }
        return std::string("none");
    };
    // Arguments are checked in the order file name, section, object, so each call supplies one
    // more argument to reach the next message.
    EXPECT_EQ(Error("", nullptr, ""), "FileName is null");
    EXPECT_EQ(Error("x.ini", nullptr, ""), "Section is null");
    EXPECT_EQ(Error("x.ini", nullptr, "S"), "obj is null");
    EXPECT_EQ(Error("x.ini", &O, "S"), "none");
    class TNoProps : public TCollectionItemEx
    {
    public:
        const TPropTable& GetPropTable() const override
        {
            static const TPropTable Table {};
            return Table;
        }
        const char* ClassName() const override { return "TNoProps"; }
    } Empty;
    // An object without properties gives false rather than an exception.
    EXPECT_FALSE(S.LoadFromIni("x.ini", &Empty, "S"));
}

TEST(TCollectionDBEx, SaveToDataSet)
{
    TMemTable T;
    // key is declared in lower case with size 1, Qty is read-only, and TradeNum has no matching
    // property.
    T.AddField("key", TFieldType::String, 1);
    T.AddField("Qty", TFieldType::Integer).SetReadOnly(true);
    T.AddField("TradeNum", TFieldType::Float);
    TPairs L;
    AddPair(L, "ab", 1);
    AddPair(L, "c", 2);
    // The table must be open; a closed table and a null table both give false.
    EXPECT_FALSE(L.SaveToDataSet(&T)); // closed
    EXPECT_FALSE(L.SaveToDataSet(nullptr));
    T.Open();
    ASSERT_TRUE(L.SaveToDataSet(&T));
    ASSERT_EQ(T.RecordCount(), 2);
    T.First();
    // Field names are matched without regard to case, and the string is cut to the field's size of
    // 1.
    EXPECT_EQ(T.FieldByName("Key").AsString(), "a"); // cut to the field's size
    EXPECT_TRUE(T.FieldByName("Qty").IsNull()); // read-only: left alone
    T.Next();
    EXPECT_EQ(T.FieldByName("Key").AsString(), "c");
    // Outside edit or insert state nothing is copied.
    EXPECT_FALSE(ObjectToDataSet(L.Items(0), &T));
    // Append puts the table in insert state, so the copy then succeeds; a null object still fails.
    T.Append();
    EXPECT_TRUE(ObjectToDataSet(L.Items(0), &T));
    EXPECT_FALSE(ObjectToDataSet(nullptr, &T));
}
