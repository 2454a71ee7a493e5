#pragma once
// The C library's numbers in a locale whose decimal point is a comma while the object lives, as a Qt program
// has them under such a user's locale; the numbers' locale before is restored at the end.

#include <QTemporaryDir>

#include <string>

namespace TestSupport {

// The locale is made by the C library's localedef in a folder of its own, so no locale need be installed.
class TCommaNumbers
{
public:
    TCommaNumbers();
    ~TCommaNumbers();
    TCommaNumbers(const TCommaNumbers&) = delete;
    TCommaNumbers& operator=(const TCommaNumbers&) = delete;

    bool Ok = false;

private:
    QTemporaryDir FDir;
    std::string FBefore;
};

} // namespace TestSupport
