// The reader of a font's "name" table on any bytes: what it gives is printable ASCII.

#include "UFontNames.h"

#include "FuzzSupport.h"

#include <cstdlib>

TARNVALE_FUZZ_TARGET(FontNames)
{
    const QString Family
        = UFontNames::AsciiFamily(QByteArrayView(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    for (const QChar C : Family)
        if (C.unicode() < 0x20 || C.unicode() > 0x7E)
            std::abort();
    return 0;
}
