/*
 * Writes a numbers-only locale source with a comma decimal point and an ASCII character map into a
 * temporary folder. It compiles them with localedef and points the C library there through
 * LOCPATH. Then it switches LC_NUMERIC to the result, saving the earlier locale, which the
 * destructor restores along with unsetting LOCPATH.
 */
#include "TCommaNumbers.h"

#include <QProcess>

#include <clocale>
#include <cstdio>
#include <fstream>

namespace TestSupport {

TCommaNumbers::TCommaNumbers()
{
    const QString Source = FDir.filePath("comma.def"), Map = FDir.filePath("ascii.map");
    std::ofstream(Source.toStdString())
        << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    std::ofstream Chars(Map.toStdString());
    Chars << "<code_set_name> ANSI_X3.4-1968\n<escape_char> /\nCHARMAP\n";
    for (int C = 0; C < 128; ++C) {
        char Line[32];
        // One line per ASCII code, e.g. 65 gives "<U0041> /x41".
        std::snprintf(Line, sizeof(Line), "<U%04X> /x%02x\n", C, C);
        Chars << Line;
    }
    Chars << "END CHARMAP\n";
    // Closed so the whole map is on disk before localedef reads it.
    Chars.close();
    // It warns of the categories the source leaves out.
    QProcess Make;
    Make.setStandardOutputFile(QProcess::nullDevice());
    Make.setStandardErrorFile(QProcess::nullDevice());
    // -c makes localedef write its output despite warnings, into the folder comma, the name
    // setlocale asks for below.
    Make.start("localedef", { "-c", "-f", Map, "-i", Source, FDir.filePath("comma") });
    Make.waitForFinished();
    // LOCPATH must be set before setlocale looks the name up.
    qputenv("LOCPATH", FDir.path().toLocal8Bit());
    FBefore = std::setlocale(LC_NUMERIC, nullptr);
    // A missing or failed localedef shows only here, as a false Ok.
    Ok = std::setlocale(LC_NUMERIC, "comma") != nullptr;
}

TCommaNumbers::~TCommaNumbers()
{
    std::setlocale(LC_NUMERIC, FBefore.c_str());
    qunsetenv("LOCPATH");
}

} // namespace TestSupport
