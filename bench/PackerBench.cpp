// Unpacking payloads: a well-formed one of each size, and a short frame that declares the largest size allowed.

#include "UStreamPacker.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// Text-like bytes that pack about as well as the desk's records do.
std::string Payload(size_t Size)
{
    std::string Bytes(Size, '\0');
    for (size_t I = 0; I < Size; ++I)
        Bytes[I] = static_cast<char>('A' + (I * 7 + I / 13) % 26);
    return Bytes;
}

void BM_UnpackPayload(benchmark::State& State)
{
    TStreamPacker Packer;
    std::string Packed, Plain;
    Packer.Pack(Payload(static_cast<size_t>(State.range(0))), Packed);
    for (auto _ : State) {
        Packer.Unpack(Packed, Plain);
        benchmark::DoNotOptimize(Plain.data());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_UnpackPayload)->Arg(200)->Arg(64 * 1024)->Arg(4 * 1024 * 1024);

// A few packed bytes that claim 64 MiB: refused after what they really hold, at the cost of those bytes.
void BM_RefuseShortFrameDeclaringTheCap(benchmark::State& State)
{
    TStreamPacker Packer;
    std::string Packed;
    Packer.Pack(Payload(100), Packed);
    const uint32_t Cap = static_cast<uint32_t>(TStreamPacker::MaxUnpackedSize);
    for (int I = 0; I < 4; ++I)
        Packed[static_cast<size_t>(I)] = static_cast<char>(Cap >> (8 * I));
    for (auto _ : State) {
        // A fresh output each time, as a link's frame buffer after a dropped frame would be.
        std::string Plain;
        try {
            Packer.Unpack(Packed, Plain);
        } catch (const EPackError&) {
        }
        benchmark::DoNotOptimize(Plain.data());
    }
}
BENCHMARK(BM_RefuseShortFrameDeclaringTheCap);

} // namespace

BENCHMARK_MAIN();
