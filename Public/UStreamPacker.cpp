#include "UStreamPacker.h"

#include <cstdint>
#include <cstring>
#include <zlib.h>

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
    Plain.resize(static_cast<size_t>(Size));
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.data() + 4));
    Z.avail_in = static_cast<uInt>(Packed.size() - 4);
    Z.next_out = reinterpret_cast<Bytef*>(Plain.data());
    Z.avail_out = static_cast<uInt>(Size);
    const int Rc = inflate(&Z, Z_FINISH);
    // Exactly the declared bytes are taken; a stream that holds more ends the read there.
    const bool Complete = Z.avail_out == 0 && (Rc == Z_STREAM_END || Rc == Z_BUF_ERROR || Rc == Z_OK);
    if (!Complete) {
        Plain.clear();
        throw EPackError(Rc == Z_DATA_ERROR ? "Unpack: corrupt zlib data"
                                            : "Unpack: the zlib data holds fewer bytes than declared");
    }
}
