// The frame splitter on a byte stream cut into pieces: the first input byte sets the piece length.

#include "UFrameSplitter.h"

#include "FuzzSupport.h"

#include <cstdlib>

TARNVALE_FUZZ_TARGET(FrameSplitter)
{
    if (Size == 0)
        return 0;
    const size_t Piece = 1 + Data[0] % 16;
    const std::string_view Stream = FuzzSupport::Text(Data + 1, Size - 1);
    TFrameSplitter Splitter;
    Splitter.SetMaxFrameSize(64); // small, so the drop of an oversized frame is reached
    size_t FrameBytes = 0;
    Splitter.OnFrame = [&](std::string_view Frame) {
        if (Frame.find(TFrameSplitter::EndMarker) != std::string_view::npos || Frame.size() > 64)
            std::abort();
        FrameBytes += Frame.size() + TFrameSplitter::EndMarker.size();
    };
    for (size_t At = 0; At < Stream.size(); At += Piece)
        Splitter.Feed(Stream.data() + At, std::min(Piece, Stream.size() - At));
    if (FrameBytes + Splitter.Pending() > Stream.size())
        std::abort();
    return 0;
}
