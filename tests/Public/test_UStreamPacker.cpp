/*
 * Tests TStreamPacker's frame, a 4-byte little-endian size of the plain bytes followed by a zlib
 * stream, against fixtures packed by another zlib and by decoding its own output with pigz. One
 * packer is reused across payloads and after refused input. Bad frames raise EPackError without
 * growing the output to a size the frame merely declares. PackStream and UnpackStream replace a
 * TMemoryStream's contents with the packed or plain bytes.
 */
#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UStreamPacker.h"

#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

std::string ReadFixture(const std::string& Name)
{
    std::ifstream In(std::string(TARNVALE_TEST_DATA) + "/packed/" + Name, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// Goes through uint32_t so the shifts are defined for negatives: -1 gives FF FF FF FF, and 1136
// gives 70 04 00 00.
std::string Int32Le(int32_t V)
{
    const auto U = static_cast<uint32_t>(V);
    return std::string { static_cast<char>(U), static_cast<char>(U >> 8), static_cast<char>(U >> 16),
                         static_cast<char>(U >> 24) };
}

// The zlib stream inflated by pigz, a zlib that is not ours.
std::string InflateWithPigz(const std::string& ZlibBytes)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath("data.zz");
    std::ofstream(File.toStdString(), std::ios::binary) << ZlibBytes;
    QProcess P;
    // -d decompresses, -z selects the zlib format and -c writes to standard output, which is read
    // back after waiting at most 10 seconds.
    P.start("pigz", { "-d", "-z", "-c", File });
    P.waitForFinished(10000);
    return P.readAllStandardOutput().toStdString();
}

} // namespace

TEST(UStreamPacker, UnpacksWhatAnotherZlibPacked)
{
    const std::string Plain = ReadFixture("plain.bin");
    ASSERT_EQ(Plain.size(), 1136u);
    TStreamPacker Packer;
    for (const char* Name : { "python_level6.bin", "python_level9.bin" }) {
        std::string Out;
        Packer.Unpack(ReadFixture(Name), Out);
        EXPECT_EQ(Out, Plain) << Name;
    }
}

TEST(UStreamPacker, PackedBytesUnpackWithAnotherZlib)
{
    const std::string Plain = ReadFixture("plain.bin");
    std::string Packed;
    TStreamPacker Packer;
    Packer.Pack(Plain, Packed);
    ASSERT_GT(Packed.size(), 6u);
    // Size field 1136 = 0x470 little-endian, then the zlib header of the default level.
    EXPECT_EQ(Packed.substr(0, 6), std::string("\x70\x04\x00\x00\x78\x9C", 6));
    // The size field is dropped, so pigz sees only the zlib stream.
    EXPECT_EQ(InflateWithPigz(Packed.substr(4)), Plain);
}

TEST(UStreamPacker, OnePackerServesManyPayloads)
{
    TStreamPacker Packer;
    const std::vector<std::string> Payloads = { "first", "second payload", std::string(100000, 'x') };
    for (const std::string& Plain : Payloads) {
        std::string Packed, Out;
        Packer.Pack(Plain, Packed);
        Packer.Unpack(Packed, Out);
        EXPECT_EQ(Out, Plain);
    }
}

TEST(UStreamPacker, EmptyInputStaysEmpty)
{
    TStreamPacker Packer;
    std::string Packed = "stale";
    // The stale text shows that Pack clears its output; empty input yields no frame at all.
    Packer.Pack("", Packed);
    EXPECT_TRUE(Packed.empty());
    std::string Out;
    // An empty frame has no size field.
    EXPECT_THROW(Packer.Unpack("", Out), EPackError);
}

TEST(UStreamPacker, RefusesBadInput)
{
    const std::string Good = ReadFixture("python_level6.bin");
    const std::string Zlib = Good.substr(4);
    struct TCase
    {
        const char* What;
        std::string Bytes;
    };
    // The cap is 64 MiB = 67108864 bytes: one byte more is refused outright, the cap itself only
    // once the data runs short. 1137 claims one byte more than the fixture's 1136. The last case
    // flips the low bit of the final byte, which belongs to the Adler-32 trailer that ends a zlib
    // stream.
    const TCase Cases[] = {
        { "short header", std::string("\x01\x00\x00", 3) },
        { "negative size", Int32Le(-1) + Zlib },
        { "size above the cap", Int32Le(64 * 1024 * 1024 + 1) + Zlib },
        { "huge size", Int32Le(INT32_MAX) + Zlib },
        { "truncated data", Good.substr(0, Good.size() / 2) },
        { "fewer bytes than declared", Int32Le(1137) + Zlib },
        { "the cap declared by a short frame", Int32Le(64 * 1024 * 1024) + Zlib },
        { "corrupt data", Int32Le(1136) + std::string("\x78\x9C\xFF\xFF\xFF\xFF\xFF\xFF", 8) },
        { "bad checksum", Good.substr(0, Good.size() - 1) + static_cast<char>(Good.back() ^ 1) },
    };
    TStreamPacker Packer;
    for (const TCase& C : Cases) {
        std::string Out;
        // Out starts empty for each case, so its capacity reflects only that case.
        EXPECT_THROW(Packer.Unpack(C.Bytes, Out), EPackError) << C.What;
        // The output grows only with what the data holds, never to the size a frame merely declares.
        EXPECT_LT(Out.capacity(), 1024u * 1024) << C.What;
    }
    // The packer still works after refusals.
    std::string Out;
    Packer.Unpack(Good, Out);
    EXPECT_EQ(Out, ReadFixture("plain.bin"));
}

TEST(UStreamPacker, PackAndUnpackStreamInPlace)
{
    TMemoryStream Empty;
    PackStream(Empty);
    EXPECT_EQ(Empty.Size(), 0u);

    const std::string Plain = ReadFixture("plain.bin");
    TMemoryStream S(Plain);
    PackStream(S);
    // Packing leaves the position at the end of the packed bytes, whose first four hold the plain
    // size 1136.
    EXPECT_EQ(S.Position(), S.Size());
    EXPECT_EQ(S.Bytes().substr(0, 4), Int32Le(1136));
    S.SetPosition(3);
    // Unpacking takes the whole stream even from position 3, and leaves the position at 0.
    UnpackStream(S);
    EXPECT_EQ(S.Bytes(), Plain);
    EXPECT_EQ(S.Position(), 0u);

    TMemoryStream Fixture(ReadFixture("python_level9.bin"));
    UnpackStream(Fixture);
    EXPECT_EQ(Fixture.Bytes(), Plain);

    TMemoryStream Bad(std::string("\x05\x00", 2));
    // Two bytes are too few for the 4-byte size field.
    EXPECT_THROW(UnpackStream(Bad), EPackError);
}
