#pragma once
// The C library's numbers in a locale that writes decimals with a comma while the object lives, as a Qt
// program under such a user's locale has them; the locale before is restored at the end.

#include <string>

namespace TestSupport {

class TCommaLocale
{
public:
    TCommaLocale();
    ~TCommaLocale();
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;

    // False when the machine has no such locale (scripts/setup generates de_DE.UTF-8).
    bool Active() const { return FActive; }

private:
    std::string FBefore;
    bool FActive = false;
};

} // namespace TestSupport
