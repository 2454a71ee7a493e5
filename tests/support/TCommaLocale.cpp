/*
 * Switches the C library's LC_NUMERIC to the first listed locale whose decimal point is a comma,
 * and puts the earlier one back at destruction.
 */
#include "TCommaLocale.h"

#include <clocale>
#include <cstring>

namespace TestSupport {

TCommaLocale::TCommaLocale()
    : FBefore(std::setlocale(LC_NUMERIC, nullptr))
{
    for (const char* Name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8" }) {
        if (std::setlocale(LC_NUMERIC, Name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            FActive = true;
            return;
        }
    }
    // A name can be set yet use a point, so the saved locale is put back.
    std::setlocale(LC_NUMERIC, FBefore.c_str());
}

TCommaLocale::~TCommaLocale()
{
    std::setlocale(LC_NUMERIC, FBefore.c_str());
}

} // namespace TestSupport
