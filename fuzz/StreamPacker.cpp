// The stream unpacker on any bytes; what unpacks must pack and unpack back to itself.

#include "UStreamPacker.h"

#include "FuzzSupport.h"

#include <cstdlib>

TARNVALE_FUZZ_TARGET(StreamPacker)
{
    static TStreamPacker Packer; // one per link, reused frame after frame
    std::string Plain;
    try {
        Packer.Unpack(FuzzSupport::Text(Data, Size), Plain);
    } catch (const EPackError&) {
        return 0;
    }
    if (Plain.empty())
        return 0; // nothing packs to no bytes at all, which are no packed stream
    std::string Packed, Again;
    Packer.Pack(Plain, Packed);
    Packer.Unpack(Packed, Again);
    if (Again != Plain)
        std::abort();
    return 0;
}
