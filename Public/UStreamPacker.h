#pragma once
// The packed-stream form of every frame payload: [int32 unpacked size][zlib stream of those bytes].
// One packer keeps its two zlib streams for its whole life (reset per payload), so a link packs
// frame after frame without setting zlib up again.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when packed bytes cannot be unpacked (short header, negative or oversized size, corrupt or short data).
class EPackError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TStreamPacker
{
public:
    // Unpacked sizes above this are refused before anything is allocated.
    static constexpr size_t MaxUnpackedSize = 64u * 1024 * 1024;

    TStreamPacker();
    ~TStreamPacker();
    TStreamPacker(const TStreamPacker&) = delete;
    TStreamPacker& operator=(const TStreamPacker&) = delete;

    // Empty input gives empty output (no size field).
    void Pack(std::string_view Plain, std::string& Packed);
    // Raises EPackError; Plain is then unspecified.
    void Unpack(std::string_view Packed, std::string& Plain);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
