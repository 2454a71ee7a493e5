/*
 * Tests TVeskCollectionT through TQuoteItem, an item with five typed properties, and TQuotes, a
 * list that counts its hooks. Lookups go by property name and text, both ignoring case: an
 * unsorted list scans and the last match wins, while a sorted one is re-sorted by the searched
 * property and gives the insertion point when nothing matches. Items are read from and written to
 * a binary record in alphabetical property order, all or nothing on short input, and copied to and
 * from a TMemTable dataset. IDs grow without reuse, and list updates are held back between
 * BeginUpdate and EndUpdate.
 */
#include "MemTable.h"
#include "RecordTestUtil.h"
#include "UVeskCollection.h"

#include <gtest/gtest.h>

#include <cstring>

using RecordTest::Bytes;

namespace {

class TQuoteItem : public TVeskCollectionItem
{
public:
    std::string Symbol;
    std::string BillId;
    int32_t Qty = 0;
    double Price = 0;
    bool Flag = false;

    // One static table for the class; Find, Sort and the record look properties up in it by name.
    const TPropTable& GetPropTable() const override
    {
        static const TPropTable Table { Prop("Symbol", &TQuoteItem::Symbol), Prop("BillId", &TQuoteItem::BillId),
                                        Prop("Qty", &TQuoteItem::Qty), Prop("Price", &TQuoteItem::Price),
                                        Prop("Flag", &TQuoteItem::Flag) };
        return Table;
    }
    const char* ClassName() const override { return "TQuoteItem"; }
};

// Counts the hooks.
class TQuotes : public TVeskCollectionT<TQuoteItem>
{
public:
    int AddedCount = 0;
    int ListUpdates = 0;
    int ItemUpdates = 0;
    void Added(TVeskCollectionItem*) override { ++AddedCount; }
    // Update receives nullptr for a change of the whole list, and the item for a change of one
    // item.
    void Update(TVeskCollectionItem* Item) override { ++(Item ? ItemUpdates : ListUpdates); }
    // A list that keeps itself sorted by a key from the start.
    void KeepSortedBy(const std::string& Prop)
    {
        SetSortProp(Prop);
        SetSorted(true);
    }
};

// Appends through Add, which fires Added and a list update, then sets the fields.
TQuoteItem* AddQuote(TQuotes& L, const std::string& Symbol, const std::string& BillId = "", int32_t Qty = 0)
{
    TQuoteItem* Q = L.Add();
    Q->Symbol = Symbol;
    Q->BillId = BillId;
    Q->Qty = Qty;
    return Q;
}

std::string Symbols(const TQuotes& L)
{
    std::string Out;
    for (int i = 0; i < L.GetCount(); ++i)
        Out += L.Items(i)->Symbol + ",";
    return Out;
}

// Record order: BillId, Flag, Price, Qty, Symbol. ("1", false, 0.5, 2, "AB") written by hand.
const std::string QuoteRecord = Bytes("01 00 00 00 31  00 00 00 00  00 00 00 00 00 00 E0 3F  02 00 00 00"
                                      "  02 00 00 00 41 42");

} // namespace

TEST(TVeskCollection, FindUnsortedLastMatchWins)
{
    TQuotes L;
    AddQuote(L, "B");
    AddQuote(L, "A");
    AddQuote(L, "B");
    int Index = -1;
    TVeskCollectionItem* Item = nullptr;
    EXPECT_TRUE(L.Find("Symbol", "B", Index, Item));
    EXPECT_EQ(Index, 2);
    EXPECT_EQ(Item, L.Items(2));
    EXPECT_FALSE(L.Find("Symbol", "C", Index, Item));
    // Not found in an unsorted list: Index 0 and a null item.
    EXPECT_EQ(Index, 0);
    EXPECT_EQ(Item, nullptr);
    EXPECT_FALSE(L.Sorted());
    // Keys match ignoring case; the property name too.
    EXPECT_EQ(L.FindItem("symbol", "b"), L.Items(2));
    // A property that is not a text reads as empty.
    EXPECT_TRUE(L.Find("Qty", "", Index, Item));
    // An unknown property name finds nothing.
    EXPECT_FALSE(L.Find("Missing", "B", Index, Item));
}

TEST(TVeskCollection, CaseInsensitiveKeysNeverFoldADoubleByteCharacter)
{
    TQuotes L;
    AddQuote(L, "EURUSD");
    AddQuote(L,
             "\x81"
             "a"); // a double-byte character whose trail byte is 'a'
    EXPECT_EQ(L.FindItem("Symbol", "eurusd"), L.Items(0));
    EXPECT_EQ(L.FindItem("Symbol",
                         "\x81"
                         "A"),
              nullptr);
    EXPECT_EQ(L.FindItem("Symbol",
                         "\x81"
                         "a"),
              L.Items(1));
    // ComparePropText orders the property's text against a key ignoring case, as negative, zero or
    // positive.
    EXPECT_EQ(ComparePropText(L.Items(0), "SYMBOL", "EurUsd"), 0);
    EXPECT_LT(ComparePropText(L.Items(0), "Symbol", "F"), 0);
    EXPECT_GT(ComparePropText(L.Items(0), "Symbol", ""), 0);
    // Qty reads as empty text, which sorts before 1.
    EXPECT_LT(ComparePropText(L.Items(0), "Qty", "1"), 0);
    EXPECT_TRUE(NameInList("symbol", { "Qty", "SYMBOL" }));
    // Names match whole, never by prefix.
    EXPECT_FALSE(NameInList("Symbol", { "Symbols" }));
}

TEST(TVeskCollection, SortedFindResortsByTheSearchedProperty)
{
    TQuotes L;
    AddQuote(L, "gbpusd", "3");
    AddQuote(L, "EURUSD", "1");
    AddQuote(L, "Audusd", "2");
    L.Sort("Symbol");
    EXPECT_TRUE(L.Sorted());
    EXPECT_EQ(Symbols(L), "Audusd,EURUSD,gbpusd,");
    int Index = -1;
    TVeskCollectionItem* Item = nullptr;
    // Searching by BillId re-sorts by BillId: 1, 2, 3 gives EURUSD, Audusd, gbpusd.
    EXPECT_TRUE(L.Find("BillId", "1", Index, Item));
    EXPECT_EQ(L.SortProp(), "BillId");
    EXPECT_EQ(Symbols(L), "EURUSD,Audusd,gbpusd,");
    EXPECT_EQ(Index, 0);
    EXPECT_TRUE(L.Find("Symbol", "GBPUSD", Index, Item));
    EXPECT_EQ(Symbols(L), "Audusd,EURUSD,gbpusd,");
    EXPECT_EQ(Index, 2);
    // A name that differs only in case does not re-sort.
    L.Items(0)->Symbol = "zzz";
    EXPECT_FALSE(L.Find("SYMBOL", "b", Index, Item));
    EXPECT_EQ(Symbols(L), "zzz,EURUSD,gbpusd,");
    // Not found: the insertion point.
    L.Sort("Symbol");
    // Sorted, the list is EURUSD, gbpusd, zzz: F falls after EURUSD, so Index 1; zzzz falls past
    // zzz, so Index 3, the count.
    EXPECT_FALSE(L.Find("Symbol", "F", Index, Item));
    EXPECT_EQ(Index, 1);
    EXPECT_FALSE(L.Find("Symbol", "zzzz", Index, Item));
    EXPECT_EQ(Index, 3);
}

TEST(TVeskCollection, SortIsTheClassicQuicksort)
{
    // Equal keys end up in the order the middle-pivot quicksort leaves them (worked by hand): d b a c,
    // where a stable sort would give b d a c.
    TQuotes L;
    AddQuote(L, "a", "", 2);
    AddQuote(L, "b", "", 1);
    AddQuote(L, "c", "", 2);
    AddQuote(L, "d", "", 1);
    L.Sort("Qty");
    EXPECT_EQ(Symbols(L), "d,b,a,c,");
    // Texts ignore case.
    TQuotes T;
    for (const char* S : { "b", "C", "a", "B", "c", "A" })
        AddQuote(T, S);
    T.Sort("Symbol");
    std::string Folded;
    for (int i = 0; i < T.GetCount(); ++i)
        Folded += char(T.Items(i)->Symbol[0] | 0x20);
    EXPECT_EQ(Folded, "aabbcc");
}

TEST(TVeskCollection, CompareItemsByKind)
{
    TQuotes L;
    TQuoteItem* A = AddQuote(L, "x", "", 1);
    TQuoteItem* B = AddQuote(L, "X", "", 2);
    // With true, Qty 1 against 2 gives -1; false reverses the sign.
    EXPECT_EQ(L.CompareItems(A, B, true, "Qty"), -1);
    EXPECT_EQ(L.CompareItems(A, B, false, "Qty"), 1);
    // Texts compare ignoring case, so x and X are equal.
    EXPECT_EQ(L.CompareItems(A, B, true, "Symbol"), 0);
    A->Flag = true;
    EXPECT_EQ(L.CompareItems(A, B, true, "Flag"), 0); // enumerations do not compare
    // A null item or an unknown property compares as 0.
    EXPECT_EQ(L.CompareItems(A, nullptr, true, "Qty"), 0);
    EXPECT_EQ(L.CompareItems(A, B, true, "None"), 0);
    A->Price = 1e6;
    B->Price = 1e6 + 1e-7; // within 1e-12 of the magnitude
    // The tolerance is 1e-12 of the magnitude, here 1e6 * 1e-12 = 1e-6: a difference of 1e-7
    // counts as equal, 1e-5 does not.
    EXPECT_EQ(L.CompareItems(A, B, true, "Price"), 0);
    B->Price = 1e6 + 1e-5;
    EXPECT_EQ(L.CompareItems(A, B, true, "Price"), -1);
    A->Price = 0;
    B->Price = 5e-13; // the absolute floor of 1e-12
    // At zero the floor of 1e-12 applies: 5e-13 counts as equal, and 2e-12 is greater.
    EXPECT_EQ(L.CompareItems(A, B, true, "Price"), 0);
    B->Price = 2e-12;
    EXPECT_EQ(L.CompareItems(B, A, true, "Price"), 1);
}

TEST(TVeskCollection, AddByKey)
{
    TQuotes L;
    AddQuote(L, "B");
    AddQuote(L, "A");
    // Unsorted: a new key goes to the front.
    TQuoteItem* C = L.AddByKey("Symbol", "C");
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(Symbols(L), "C,B,A,");
    // A key already present, here B matched ignoring case, is refused with nullptr while
    // duplicates are not allowed.
    EXPECT_EQ(L.AddByKey("Symbol", "b"), nullptr);
    L.SetAllowDuplicates(true);
    // A repeated key goes before the last item that holds it.
    ASSERT_NE(L.AddByKey("Symbol", "b"), nullptr);
    EXPECT_EQ(Symbols(L), "C,b,B,A,");
    // Sorted: the order is kept.
    TQuotes S;
    S.KeepSortedBy("Symbol");
    for (const char* K : { "m", "c", "x", "a", "c" })
        S.AddByKey("Symbol", K);
    // The repeated c is refused, and each key lands at its sorted place.
    EXPECT_EQ(Symbols(S), "a,c,m,x,");
}

TEST(TVeskCollection, ReadFromBuf)
{
    TQuotes L;
    const std::string Two = QuoteRecord + QuoteRecord;
    ASSERT_TRUE(L.ReadFromBuf(Two.data(), Two.size()));
    ASSERT_EQ(L.GetCount(), 2);
    const TQuoteItem* Q = L.Items(1);
    EXPECT_EQ(Q->BillId, "1");
    EXPECT_FALSE(Q->Flag);
    EXPECT_EQ(Q->Price, 0.5);
    EXPECT_EQ(Q->Qty, 2);
    EXPECT_EQ(Q->Symbol, "AB");
    EXPECT_EQ(Q->Collection(), &L);
    // IDs count from 0 in order of creation, and Added fires once per item read.
    EXPECT_EQ(Q->ID(), 1);
    EXPECT_EQ(L.AddedCount, 2);
    // A null, empty buffer succeeds and adds nothing.
    EXPECT_TRUE(L.ReadFromBuf(nullptr, 0));
    EXPECT_EQ(L.GetCount(), 2);
    // Clear first replaces the items.
    ASSERT_TRUE(L.ReadFromBuf(QuoteRecord.data(), QuoteRecord.size(), true));
    EXPECT_EQ(L.GetCount(), 1);
    // The replacing item gets ID 2: IDs continue after the cleared items.
    EXPECT_EQ(L.Items(0)->ID(), 2);
}

TEST(TVeskCollection, ReadFromBufCutOffLeavesTheListAsItWas)
{
    TQuotes L;
    AddQuote(L, "KEEP");
    const std::string Two = QuoteRecord + QuoteRecord;
    // QuoteRecord is 27 bytes (5 + 4 + 8 + 4 + 6). The cuts fall inside BillId's length (1), after
    // that length but before its text (4), after BillId (5), inside the second record's first
    // length (30) and one byte short of both records (53). Each read fails, and KEEP shows that
    // the clear was not applied.
    for (size_t Cut : { size_t(1), size_t(4), size_t(5), QuoteRecord.size() + 3, Two.size() - 1 }) {
        SCOPED_TRACE(Cut);
        EXPECT_FALSE(L.ReadFromBuf(Two.data(), Cut, true));
        EXPECT_EQ(Symbols(L), "KEEP,");
    }
    // A text length larger than the bytes left, in an otherwise long enough buffer.
    std::string BadLen = QuoteRecord;
    BadLen[0] = 0x7F;
    BadLen += std::string(200, 'z');
    EXPECT_FALSE(L.ReadFromBuf(BadLen.data(), BadLen.size()));
    EXPECT_EQ(Symbols(L), "KEEP,");
    // Added fired only for KEEP: the failed reads added no item at all.
    EXPECT_EQ(L.AddedCount, 1);
}

TEST(TVeskCollection, ReadFromBufResortsASortedList)
{
    TQuotes L;
    L.KeepSortedBy("Symbol");
    AddQuote(L, "ZZ");
    ASSERT_TRUE(L.ReadFromBuf(QuoteRecord.data(), QuoteRecord.size()));
    // A record read into a sorted list takes its sorted place: AB before ZZ.
    EXPECT_EQ(Symbols(L), "AB,ZZ,");
}

TEST(TVeskCollection, WriteToBuf)
{
    TQuotes L;
    TQuoteItem* Q = AddQuote(L, "AB", "1", 2);
    Q->Price = 0.5;
    AddQuote(L, "AB", "1", 2)->Price = 0.5;
    char Buf[128];
    size_t Len = 0;
    ASSERT_TRUE(L.WriteToBuf(Buf, sizeof(Buf), Len));
    EXPECT_EQ(std::string(Buf, Len), QuoteRecord + QuoteRecord);
    // One byte short of a record: nothing is written and Len is 0. Room for one record but not
    // two: false, with Len 27 covering the whole first record.
    EXPECT_FALSE(L.WriteToBuf(Buf, QuoteRecord.size() - 1, Len));
    EXPECT_EQ(Len, 0u);
    EXPECT_FALSE(L.WriteToBuf(Buf, QuoteRecord.size() * 2 - 1, Len));
    EXPECT_EQ(Len, QuoteRecord.size());
    size_t Used = 0;
    TQuoteItem Back;
    // The first record reads back on its own and uses exactly its 27 bytes.
    ASSERT_TRUE(Back.ReadFromBuf(Buf, Len, Used));
    EXPECT_EQ(Used, QuoteRecord.size());
    EXPECT_EQ(Back.Symbol, "AB");
}

TEST(TVeskCollection, HooksIdsAndUpdates)
{
    TQuotes L;
    AddQuote(L, "a");
    AddQuote(L, "b");
    EXPECT_EQ(L.AddedCount, 2);
    // Each Add reports one list update.
    EXPECT_EQ(L.ListUpdates, 2);
    L.BeginUpdate();
    AddQuote(L, "c");
    L.Items(0)->ItemChanged();
    // Between BeginUpdate and EndUpdate neither the add nor the item change is reported; EndUpdate
    // then reports one list update.
    EXPECT_EQ(L.ListUpdates, 2);
    L.EndUpdate();
    EXPECT_EQ(L.ListUpdates, 3);
    L.Items(0)->ItemChanged();
    EXPECT_EQ(L.ItemUpdates, 1);
    // An insertion moves the new item, which reports a change of all items once more.
    L.Insert(0)->Symbol = "z";
    EXPECT_EQ(Symbols(L), "z,a,b,c,");
    EXPECT_EQ(L.ListUpdates, 5);
    // The inserted item is the fourth one created, so its ID is 3.
    EXPECT_EQ(L.Items(0)->ID(), 3);
    // SetIndex moves the item to that position; an index past the end leaves the list alone.
    L.Items(0)->SetIndex(3);
    EXPECT_EQ(Symbols(L), "a,b,c,z,");
    L.Items(0)->SetIndex(9); // outside: nothing
    EXPECT_EQ(Symbols(L), "a,b,c,z,");
    L.Delete(1);
    EXPECT_EQ(Symbols(L), "a,c,z,");
    // GetItem checks its index: 3 is past the three items left.
    EXPECT_THROW(L.GetItem(3), std::out_of_range);
    const int Before = L.ListUpdates;
    L.Clear();
    EXPECT_EQ(L.GetCount(), 0);
    // Clear reports a single list update, however many items it removes.
    EXPECT_EQ(L.ListUpdates, Before + 1);
    // IDs are never reused.
    EXPECT_EQ(AddQuote(L, "n")->ID(), 4);
    EXPECT_EQ(L.Items(0)->GetIndex(), 0);
}

TEST(TVeskCollection, AssignAndMoveBetweenCollections)
{
    TQuotes A;
    AddQuote(A, "x", "7", 3);
    AddQuote(A, "y", "8", 4);
    TQuotes B;
    AddQuote(B, "old");
    // Assign replaces B's items with copies of A's, so old is gone.
    B.Assign(A);
    EXPECT_EQ(Symbols(B), "x,y,");
    EXPECT_EQ(B.Items(1)->Qty, 4);
    EXPECT_NE(B.Items(0), A.Items(0));

    // RemoveItem hands A's item out; InsertItem appends it to B and makes B its collection.
    TVeskCollectionItem* Moved = B.InsertItem(A.RemoveItem(A.Items(0)));
    EXPECT_EQ(Symbols(A), "y,");
    EXPECT_EQ(Symbols(B), "x,y,x,");
    EXPECT_EQ(Moved->Collection(), &B);

    class TOther : public TVeskCollectionItem
    {
    public:
        const TPropTable& GetPropTable() const override
        {
            static const TPropTable Table {};
            return Table;
        }
        const char* ClassName() const override { return "TOther"; }
    };
    try {
        B.InsertItem(std::make_unique<TOther>());
        ADD_FAILURE();
    } catch (const std::invalid_argument& E) {
        // An item of another class is refused with invalid_argument, and B keeps its three items.
        EXPECT_STREQ(E.what(), "Invalid property value");
    }
    EXPECT_EQ(B.GetCount(), 3);
}

TEST(TVeskCollectionItem, AssignExcept)
{
    TQuoteItem A;
    A.Symbol = "s";
    A.Qty = 5;
    A.Price = 1.25;
    TQuoteItem B;
    // Names in the exception list match ignoring case, so qty leaves B.Qty at 0.
    A.AssignToExcept(&B, { "qty" });
    EXPECT_EQ(B.Symbol, "s");
    EXPECT_EQ(B.Qty, 0);
    EXPECT_EQ(B.Price, 1.25);
    // B belongs to no collection: its index is -1 and its display name is its class name.
    EXPECT_EQ(B.GetIndex(), -1);
    EXPECT_EQ(B.GetDisplayName(), "TQuoteItem");
}

TEST(TVeskCollection, DataSetRoundTrip)
{
    TMemTable T;
    T.AddField("Symbol", TFieldType::String, 10);
    // Field names match properties ignoring case; TradeNum has no matching property.
    T.AddField("billid", TFieldType::String, 10);
    T.AddField("Qty", TFieldType::Integer);
    T.AddField("Price", TFieldType::Float);
    T.AddField("Flag", TFieldType::Boolean);
    T.AddField("TradeNum", TFieldType::Float);
    TQuotes L;
    AddQuote(L, "EURUSD", "1", 3)->Price = 1.5;
    AddQuote(L, "GBPUSD", "2", 4)->Flag = true;
    // A closed dataset takes nothing.
    EXPECT_FALSE(L.SaveToDataSet(&T)); // closed
    T.Open();
    ASSERT_TRUE(L.SaveToDataSet(&T));
    EXPECT_EQ(T.RecordCount(), 2);
    // Saving adds one row per item and leaves the dataset in Browse state.
    EXPECT_EQ(T.State(), TDataSetState::Browse);

    TQuotes Back;
    AddQuote(Back, "gone");
    Back.KeepSortedBy("BillId");
    // Loading first drops the existing gone item; the rows come back in BillId order.
    ASSERT_TRUE(Back.LoadFromDataSet(&T));
    ASSERT_EQ(Back.GetCount(), 2);
    EXPECT_EQ(Back.Items(0)->Symbol, "EURUSD");
    EXPECT_EQ(Back.Items(0)->Price, 1.5);
    EXPECT_EQ(Back.Items(0)->Qty, 3);
    EXPECT_EQ(Back.Items(1)->BillId, "2");
    EXPECT_TRUE(Back.Items(1)->Flag);
    // A null dataset returns false.
    EXPECT_FALSE(Back.LoadFromDataSet(nullptr));

    // Named properties are left out; read-only fields are not written.
    TMemTable E;
    E.AddField("Symbol", TFieldType::String);
    E.AddField("Qty", TFieldType::Integer).SetReadOnly(true);
    E.AddField("Price", TFieldType::Float);
    E.Open();
    // PRICE excludes Price ignoring case, and Qty's read-only field stays null.
    ASSERT_TRUE(L.SaveToDataSetExcept(&E, { "PRICE" }));
    E.First();
    EXPECT_EQ(E.FieldByName("Symbol").AsString(), "EURUSD");
    EXPECT_TRUE(E.FieldByName("Price").IsNull());
    EXPECT_TRUE(E.FieldByName("Qty").IsNull());
    // Browse state: the item does not write.
    EXPECT_FALSE(L.Items(0)->SaveToDataSet(&E));
    // An empty dataset loads nothing.
    TMemTable Empty;
    Empty.AddField("Symbol", TFieldType::String);
    Empty.Open();
    TQuoteItem Q;
    // An item loads nothing from an empty dataset and returns false; the list returns true and
    // ends empty, its items dropped.
    EXPECT_FALSE(Q.LoadFromDataSet(&Empty));
    EXPECT_TRUE(Back.LoadFromDataSet(&Empty));
    EXPECT_EQ(Back.GetCount(), 0);
}

TEST(TVeskCollection, DataSetTextThatDoesNotConvertRaises)
{
    TMemTable T;
    T.AddField("Qty", TFieldType::String);
    T.Open();
    T.Append();
    T.FieldByName("Qty").SetAsString("abc");
    T.Post();
    TQuotes L;
    // The text abc can't become an integer, so loading raises EConvertError.
    EXPECT_THROW(L.LoadFromDataSet(&T), EConvertError);
}
