#pragma once
// The family name a font file gives in ASCII. A family named in Chinese is named in the export's code page,
// which a reader without that code page cannot match; the ASCII name stands beside it.

#include <QByteArrayView>
#include <QString>

class QFont;

namespace UFontNames {

// The family (name id 1) of an OpenType "name" table in printable ASCII, from its English Windows record or
// its Roman Macintosh one; empty when it has neither or the table is cut short.
QString AsciiFamily(QByteArrayView NameTable);
// The ASCII family of the face that Font resolves to; empty when its file names none.
QString AsciiFamily(const QFont& Font);

} // namespace UFontNames
