// The ASCII family of a font: from "name" tables laid out by hand, and from the Chinese font the terminal ships
// with.

#include "UFontNames.h"

#include <QFont>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One record of a font "name" table, made up of platform, encoding, language and name id, and the
// raw bytes of its string.
struct TNameRecord
{
    quint16 Platform, Encoding, Language, NameId;
    QByteArray Text;
};

// Writes the low 16 bits big-endian, high byte first; for example 0x0409 becomes 0x04 then 0x09.
void PutU16(QByteArray& Bytes, qsizetype Value)
{
    Bytes += char((Value >> 8) & 0xFF);
    Bytes += char(Value & 0xFF);
}

// A "name" table: version 0, the count, the strings' offset, the records, then the strings.
QByteArray NameTable(const std::vector<TNameRecord>& Records)
{
    // Each record is six 16-bit fields, 12 bytes, after a 6-byte header, so the strings start at 6
    // + 12 × count; for two records that is 30. Each record's offset is the size of the strings
    // written before it.
    QByteArray Head, Strings;
    PutU16(Head, 0);
    PutU16(Head, qsizetype(Records.size()));
    PutU16(Head, 6 + 12 * qsizetype(Records.size()));
    for (const TNameRecord& R : Records) {
        for (const qsizetype V : { qsizetype(R.Platform), qsizetype(R.Encoding), qsizetype(R.Language),
                                   qsizetype(R.NameId), R.Text.size(), Strings.size() })
            PutU16(Head, V);
        Strings += R.Text;
    }
    return Head + Strings;
}

// One big-endian 16-bit unit for each QChar.
QByteArray Utf16Be(const QString& Text)
{
    QByteArray Bytes;
    for (const QChar C : Text)
        PutU16(Bytes, C.unicode());
    return Bytes;
}

// The English Windows record with name id 1 wins over the other records, and a Macintosh record
// with name id 1 is taken only when no English Windows record is there. A Chinese-only table, or
// an English record whose text is not ASCII, gives an empty family.
TEST(FontNames, TheAsciiFamilyOfANameTable)
{
    const TNameRecord Chinese { 3, 1, 0x0804, 1, Utf16Be(QString::fromUtf8("文泉驿正黑")) };
    const TNameRecord English { 3, 1, 0x0409, 1, Utf16Be("WenQuanYi Zen Hei") };
    const TNameRecord Mac { 1, 0, 0, 1, "Zen Hei Mac" };
    const TNameRecord FullName { 3, 1, 0x0409, 4, Utf16Be("WenQuanYi Zen Hei Regular") };
    // Whole is 30 bytes of header and records, then 10 bytes of Chinese and 34 of English. Cutting
    // 2 bytes shortens the English string; 20 bytes cuts into the second record, which spans bytes
    // 18 to 29; and 5 bytes cuts into the 6-byte header.
    const QByteArray Whole = NameTable({ Chinese, English });
    const struct
    {
        const char* Name;
        QByteArray Table;
        const char* Family;
    } Cases[] = {
        { "the English Windows record among others", NameTable({ Chinese, FullName, English }), "WenQuanYi Zen Hei" },
        { "before a Macintosh one", NameTable({ Mac, English }), "WenQuanYi Zen Hei" },
        { "a Macintosh Roman record alone", NameTable({ Chinese, Mac }), "Zen Hei Mac" },
        { "a Chinese family alone", NameTable({ Chinese, FullName }), "" },
        { "an English record in Chinese", NameTable({ { 3, 1, 0x0409, 1, Chinese.Text } }), "" },
        { "a string beyond the table", Whole.left(Whole.size() - 2), "" },
        { "records beyond the table", Whole.left(20), "" },
        { "a cut header", Whole.left(5), "" },
        { "nothing", QByteArray(), "" },
    };
    for (const auto& C : Cases)
        EXPECT_EQ(UFontNames::AsciiFamily(C.Table), QString::fromLatin1(C.Family)) << C.Name;
}

TEST(FontNames, TheChineseFontOfTheTerminalHasItsEnglishName)
{
    // The QFont overload is expected to give the same English family as a hand-built table for
    // this font.
    EXPECT_EQ(UFontNames::AsciiFamily(QFont(QString::fromUtf8("文泉驿正黑"))), "WenQuanYi Zen Hei");
}

} // namespace
