/*
 * Tests of TMemTable, an in-memory dataset. Fields are declared with AddField before Open. A row
 * is begun by Append, filled through FieldByName and stored by Post, and First, Next and Eof walk
 * the stored rows. AddRow and Names wrap that cycle for the tests.
 */
#include "MemTable.h"

#include <gtest/gtest.h>

namespace {

// Stores one row; the table must be open with fields Name and Qty declared.
void AddRow(TMemTable& T, const std::string& Name, int64_t Qty)
{
    T.Append();
    T.FieldByName("Name").SetAsString(Name);
    T.FieldByName("Qty").SetAsInteger(Qty);
    T.Post();
}

// Lists every Name followed by a comma and leaves the cursor past the last row.
std::string Names(TMemTable& T)
{
    std::string Out;
    for (T.First(); !T.Eof(); T.Next())
        Out += T.FieldByName("Name").AsString() + ",";
    return Out;
}

} // namespace

TEST(TMemTable, ATextCutAtTheFieldSizeKeepsWholeDoubleByteCharacters)
{
    struct TCase
    {
        std::string Value;
        std::string Stored;
    };
    // Size 4: "\xC5\xB7\xD4\xAA" is two GBK characters; a third one does not fit half.
    const TCase Cases[] = {
        { "\xC5\xB7\xD4\xAA\xC3\xC0", "\xC5\xB7\xD4\xAA" },
        { "A\xC5\xB7\xD4\xAA", "A\xC5\xB7" },
        { "AB\xC5\xB7", "AB\xC5\xB7" },
        { "ABC\xC5\xB7", "ABC" },
    };
    // Worked: "A" and two characters is 5 bytes. A and the first character fill 3, and the second
    // would make 5, so 3 bytes stay. "ABC" and one character would need 5, so only ABC stays,
    // without a lone lead byte.
    for (const TCase& C : Cases) {
        // A new table per case, so the stored value is always the only row.
        TMemTable T;
        T.AddField("Name", TFieldType::String, 4);
        T.Open();
        T.Append();
        T.FieldByName("Name").SetAsString(C.Value);
        T.Post();
        EXPECT_EQ(T.FieldByName("Name").AsString(), C.Stored) << C.Value;
    }
}

TEST(TMemTable, AppendPostBrowse)
{
    TMemTable T;
    T.AddField("Name", TFieldType::String, 4);
    T.AddField("Qty", TFieldType::Integer);
    EXPECT_FALSE(T.Active());
    // A closed table reports Eof, and Append on it throws.
    EXPECT_TRUE(T.Eof());
    EXPECT_THROW(T.Append(), EDatabaseError);
    T.Open();
    EXPECT_EQ(T.State(), TDataSetState::Browse);
    EXPECT_TRUE(T.IsEmpty());
    EXPECT_TRUE(T.Eof());
    T.Append();
    EXPECT_EQ(T.State(), TDataSetState::Insert);
    T.FieldByName("name").SetAsString("EURUSD"); // cut to 4 bytes
    // A text value is converted to the integer field's type on the way in.
    T.FieldByName("Qty").SetAsString("12");
    // Append posts the pending record first.
    T.Append();
    T.FieldByName("Name").SetAsString("b");
    // Cancel drops the second appended row, so only the EURU row is stored.
    T.Cancel();
    EXPECT_EQ(T.RecordCount(), 1);
    AddRow(T, "c", 3);
    EXPECT_EQ(Names(T), "EURU,c,");
    T.First();
    EXPECT_EQ(T.FieldByName("Qty").AsInteger(), 12);
    EXPECT_EQ(T.FieldByName("Qty").AsString(), "12");
    // RecNo counts from zero.
    EXPECT_EQ(T.RecNo(), 0);
    T.Edit();
    EXPECT_EQ(T.State(), TDataSetState::Edit);
    T.FieldByName("Qty").SetAsFloat(7.4);
    T.Post();
    // 7.4 set into an integer field reads back as 7.
    EXPECT_EQ(T.FieldByName("Qty").AsInteger(), 7);
    EXPECT_EQ(T.RecordCount(), 2);
    // Values are only set in edit or insert state.
    EXPECT_THROW(T.FieldByName("Qty").SetAsInteger(1), EDatabaseError);
    EXPECT_THROW(T.FieldByName("None"), EDatabaseError);
    EXPECT_EQ(T.FindField("None"), nullptr);
    T.Close();
    EXPECT_FALSE(T.Active());
    T.Open();
    // Close drops the rows, so the reopened table is empty.
    EXPECT_EQ(T.RecordCount(), 0);
}

TEST(TMemTable, ConversionsAndReadOnly)
{
    TMemTable T;
    T.AddField("Name", TFieldType::String);
    T.AddField("Qty", TFieldType::Integer);
    T.AddField("Rate", TFieldType::Float);
    T.AddField("On", TFieldType::Boolean);
    T.AddField("Fixed", TFieldType::Integer).SetReadOnly(true);
    // Field names are unique without regard to case, whatever the type.
    EXPECT_THROW(T.AddField("qty", TFieldType::Float), EDatabaseError);
    T.Open();
    T.Append();
    // A new record's fields start null, and a null integer reads as 0.
    EXPECT_TRUE(T.FieldByName("Qty").IsNull());
    EXPECT_EQ(T.FieldByName("Qty").AsInteger(), 0);
    EXPECT_THROW(T.FieldByName("Fixed").SetAsInteger(1), EDatabaseError);
    EXPECT_THROW(T.FieldByName("Qty").SetAsString("abc"), EConvertError);
    T.FieldByName("Name").SetAsString("x1");
    T.FieldByName("Rate").SetAsString("0.25");
    // Any nonzero integer makes the boolean true; its text form is True.
    T.FieldByName("On").SetAsInteger(2);
    T.Post();
    EXPECT_EQ(T.FieldByName("Rate").AsFloat(), 0.25);
    EXPECT_EQ(T.FieldByName("Rate").AsString(), "0.25");
    EXPECT_TRUE(T.FieldByName("On").AsBoolean());
    EXPECT_EQ(T.FieldByName("On").AsString(), "True");
    // Text that holds no number raises rather than reading as 0.
    EXPECT_THROW(T.FieldByName("Name").AsInteger(), EConvertError);
    EXPECT_THROW(T.FieldByName("Name").AsFloat(), EConvertError);
}

TEST(TMemTable, SortOnKeepsEqualRowsInOrder)
{
    TMemTable T;
    T.AddField("Name", TFieldType::String);
    T.AddField("Qty", TFieldType::Integer);
    T.Open();
    AddRow(T, "a", 2);
    AddRow(T, "b", 1);
    AddRow(T, "c", 2);
    AddRow(T, "d", 1);
    // Sorting by Qty, named in another case, puts b,d (1) before a,c (2), each pair in insert
    // order, and moves the cursor to the first row.
    T.SortOn("qty");
    EXPECT_EQ(T.RecNo(), 0);
    EXPECT_EQ(Names(T), "b,d,a,c,");
}
