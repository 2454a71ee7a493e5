#pragma once
// What the fuzz targets share: a Qt application, a program folder of the fuzzing process and input files in it.

#include "ToolsUtils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

// A target's body is a function named after its reader: the fuzzer build (TARNVALE_FUZZER_ENTRY) makes it
// libFuzzer's entry point, the test run replays the saved findings through the same function.
#ifdef TARNVALE_FUZZER_ENTRY
#define TARNVALE_FUZZ_TARGET(Name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
#else
#define TARNVALE_FUZZ_TARGET(Name) int Fuzz##Name(const uint8_t* Data, size_t Size)
#endif

namespace FuzzSupport {

// Made once, never destroyed (libFuzzer may end the process from any point).
inline void EnsureApp()
{
    static int Argc = 1;
    static char Name[] = "fuzz";
    static char* Argv[] = { Name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(Argc, Argv);
}

// As EnsureApp, for a target that lays out documents (fonts need the GUI application; offscreen).
inline void EnsureGuiApp()
{
    static int Argc = 1;
    static char Name[] = "fuzz";
    static char* Argv[] = { Name, nullptr };
    if (!QCoreApplication::instance())
        new QGuiApplication(Argc, Argv);
}

// An empty folder of this process, chosen as the program folder, so the log and every file stay in it.
inline const std::string& WorkFolder()
{
    static QTemporaryDir* Dir = new QTemporaryDir;
    static const std::string Path = [] {
        const std::string P = Dir->path().toStdString();
        SetAppDir(P);
        return P;
    }();
    return Path;
}

// Writes the input to Name in the work folder; the file's path.
inline std::string WriteInput(const std::string& Name, const uint8_t* Data, size_t Size)
{
    const std::string Path = WorkFolder() + "/" + Name;
    std::ofstream(Path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    return Path;
}

// The next value of an input's bytes (zero-filled where the input ends), which it consumes.
template <class T> T Take(const uint8_t*& Data, size_t& Size)
{
    T Value {};
    const size_t N = std::min(Size, sizeof(T));
    if (N > 0)
        std::memcpy(&Value, Data, N);
    Data += N;
    Size -= N;
    return Value;
}

inline std::string_view Text(const uint8_t* Data, size_t Size)
{
    return { reinterpret_cast<const char*>(Data), Size };
}

} // namespace FuzzSupport
