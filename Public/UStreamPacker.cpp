#include "UStreamPacker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <zlib.h>

namespace {

// The first output block of an unpack is this or a few times the packed bytes, whichever is more; it doubles
// while the data yields more, up to the declared size. So what is allocated follows what the frame holds.
constexpr size_t FirstUnpackStep = 64 * 1024;
constexpr size_t FirstUnpackRatio = 4;

} // namespace

struct TStreamPacker::TImpl
{
    z_stream Deflate {};
    z_stream Inflate {};
    bool DeflateReady = false;
    bool InflateReady = false;

    ~TImpl()
    {
        if (DeflateReady)
            deflateEnd(&Deflate);
        if (InflateReady)
            inflateEnd(&Inflate);
    }
};

TStreamPacker::TStreamPacker()
    : FImpl(std::make_unique<TImpl>())
{
    FImpl->DeflateReady = deflateInit(&FImpl->Deflate, Z_DEFAULT_COMPRESSION) == Z_OK;
    FImpl->InflateReady = inflateInit(&FImpl->Inflate) == Z_OK;
    if (!FImpl->DeflateReady || !FImpl->InflateReady)
        throw EPackError("zlib could not be set up");
}

TStreamPacker::~TStreamPacker() = default;

void TStreamPacker::Pack(std::string_view Plain, std::string& Packed)
{
    Packed.clear();
    if (Plain.empty())
        return;
    if (Plain.size() > MaxUnpackedSize)
        throw EPackError("Pack: " + std::to_string(Plain.size()) + " bytes exceed the packing limit");
    z_stream& Z = FImpl->Deflate;
    deflateReset(&Z);
    const uLong Bound = deflateBound(&Z, static_cast<uLong>(Plain.size()));
    Packed.resize(4 + Bound);
    const int32_t Size = static_cast<int32_t>(Plain.size());
    const unsigned char Header[4] = { static_cast<unsigned char>(Size), static_cast<unsigned char>(Size >> 8),
                                      static_cast<unsigned char>(Size >> 16), static_cast<unsigned char>(Size >> 24) };
    std::memcpy(Packed.data(), Header, 4);
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Plain.data()));
    Z.avail_in = static_cast<uInt>(Plain.size());
    Z.next_out = reinterpret_cast<Bytef*>(Packed.data() + 4);
    Z.avail_out = static_cast<uInt>(Bound);
    if (deflate(&Z, Z_FINISH) != Z_STREAM_END)
        throw EPackError("Pack: zlib could not deflate the data");
    Packed.resize(4 + Z.total_out);
}

void TStreamPacker::Unpack(std::string_view Packed, std::string& Plain)
{
    Plain.clear();
    if (Packed.size() < 4)
        throw EPackError("Unpack: the packed data is shorter than its size field");
    const auto* B = reinterpret_cast<const unsigned char*>(Packed.data());
    const int32_t Size
        = static_cast<int32_t>(uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24);
    if (Size < 0)
        throw EPackError("Unpack: negative size " + std::to_string(Size));
    if (static_cast<size_t>(Size) > MaxUnpackedSize)
        throw EPackError("Unpack: size " + std::to_string(Size) + " exceeds the limit");
    if (Size == 0)
        return;
    z_stream& Z = FImpl->Inflate;
    inflateReset(&Z);
    // The output grows with what the data really holds, so a short frame that declares a large size costs
    // no more than its own bytes unpack to.
    const size_t Declared = static_cast<size_t>(Size);
    Plain.resize(std::min(Declared, std::max(FirstUnpackStep, (Packed.size() - 4) * FirstUnpackRatio)));
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.data() + 4));
    Z.avail_in = static_cast<uInt>(Packed.size() - 4);
    Z.next_out = reinterpret_cast<Bytef*>(Plain.data());
    Z.avail_out = static_cast<uInt>(Plain.size());
    int Rc = Z_OK;
    while (Rc == Z_OK) {
        if (Z.avail_out == 0 && Plain.size() < Declared) {
            const size_t Have = Plain.size();
            Plain.resize(std::min(Declared, Have * 2));
            Z.next_out = reinterpret_cast<Bytef*>(Plain.data() + Have);
            Z.avail_out = static_cast<uInt>(Plain.size() - Have);
        }
        // Once the declared bytes are out, the calls with no room left still read the stream's end and its
        // checksum; a stream that holds more ends the read there (no progress).
        Rc = inflate(&Z, Z_NO_FLUSH);
    }
    const bool Complete = Z.total_out == Declared && (Rc == Z_STREAM_END || Rc == Z_BUF_ERROR);
    if (!Complete) {
        Plain.clear();
        throw EPackError(Rc == Z_DATA_ERROR ? "Unpack: corrupt zlib data"
                                            : "Unpack: the zlib data holds fewer bytes than declared");
    }
}
