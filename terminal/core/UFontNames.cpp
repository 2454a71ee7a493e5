/*
 * Reads a font's family name straight from its OpenType "name" table. U16 reads big-endian values
 * and returns nothing past the end, so a short table yields an empty name rather than a read
 * beyond it. AsciiFamily returns the first printable English Windows UTF-16 record at once, and
 * otherwise the first printable Roman Macintosh one. The QFont overload passes the resolved face's
 * raw table to it.
 */
#include "UFontNames.h"

#include <QFont>
#include <QRawFont>

#include <optional>

namespace {

constexpr quint16 FamilyNameId = 1;
constexpr quint16 WindowsPlatform = 3, WindowsUnicodeBmp = 1, WindowsUnicodeFull = 10, WindowsEnglishUs = 0x0409;
constexpr quint16 MacPlatform = 1, MacRoman = 0, MacEnglish = 0;

std::optional<quint16> U16(QByteArrayView Bytes, qsizetype At)
{
    // At + 2 > size rejects a value whose second byte lies past the end: in a 6-byte table, offset
    // 4 can be read and offset 5 cannot.
    if (At < 0 || At + 2 > Bytes.size())
        return std::nullopt;
    return quint16((quint8(Bytes[At]) << 8) | quint8(Bytes[At + 1]));
}

bool IsPrintableAscii(const QString& Text)
{
    for (const QChar C : Text)
        if (C.unicode() < 0x20 || C.unicode() > 0x7E)
            return false;
    // A blank or all-space record does not count as a name.
    return !Text.trimmed().isEmpty();
}

} // namespace

namespace UFontNames {

QString AsciiFamily(QByteArrayView Table)
{
    const auto Count = U16(Table, 2), Storage = U16(Table, 4);
    if (!Count || !Storage)
        return {};
    QString Mac;
    for (qsizetype I = 0; I < *Count; ++I) {
        const qsizetype Record = 6 + I * 12;
        const auto Platform = U16(Table, Record), Encoding = U16(Table, Record + 2), Language = U16(Table, Record + 4),
                   Name = U16(Table, Record + 6), Length = U16(Table, Record + 8), Offset = U16(Table, Record + 10);
        if (!Offset)
            return {}; // the records run past the table
        // Offsets count from the storage area, not the table start: storage 100 and offset 20 put
        // the text at byte 120.
        const qsizetype At = qsizetype(*Storage) + *Offset;
        if (*Name != FamilyNameId || At + *Length > Table.size())
            continue;
        const QByteArrayView Text = Table.sliced(At, *Length);
        if (*Platform == WindowsPlatform && *Language == WindowsEnglishUs
            && (*Encoding == WindowsUnicodeBmp || *Encoding == WindowsUnicodeFull)) {
            QString Family;
            // Each two bytes make one big-endian UTF-16 unit; an odd last byte is dropped.
            for (qsizetype C = 0; C + 1 < Text.size(); C += 2)
                Family += QChar(char16_t((quint8(Text[C]) << 8) | quint8(Text[C + 1])));
            if (IsPrintableAscii(Family))
                return Family;
        } else if (*Platform == MacPlatform && *Encoding == MacRoman && *Language == MacEnglish && Mac.isEmpty()) {
            const QString Family = QString::fromLatin1(Text);
            if (IsPrintableAscii(Family))
                Mac = Family;
        }
    }
    return Mac;
}

QString AsciiFamily(const QFont& Font)
{
    return AsciiFamily(QRawFont::fromFont(Font).fontTable("name"));
}

} // namespace UFontNames
