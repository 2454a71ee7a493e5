#pragma once
// Cuts an incoming byte stream into frames at the end marker "SendOK" (the marker is not part of a frame).
// Used by every link of the terminal and by the simulated desk. Safe when a frame handler feeds the same
// splitter again from a nested event loop: frames are delivered from buffers that later input cannot move.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

class TFrameSplitter
{
public:
    static constexpr std::string_view EndMarker = "SendOK";
    // A frame that grows past this without a marker is dropped up to the next marker.
    static constexpr size_t MaxFrameSize = 64u * 1024 * 1024;

    // One complete frame; the view stays valid until the handler returns.
    std::function<void(std::string_view Frame)> OnFrame;
    // A frame was dropped because it passed MaxFrameSize.
    std::function<void(size_t DroppedBytes)> OnOversize;

    void Feed(const char* Data, size_t Len);
    // Forgets a partial frame (a new connection starts clean). Frames being handled are not affected.
    void Clear();
    // Bytes received after the last complete frame.
    size_t Pending() const { return FBuf.size() - FStart; }
    void SetMaxFrameSize(size_t Value) { FMaxFrameSize = Value; }

private:
    void DeliverFrame(size_t Begin, size_t End);
    void DropOversize();

    std::string FBuf;
    size_t FStart = 0; // first byte of the frame being received
    size_t FScanFrom = 0; // no marker starts before this
    bool FDiscarding = false;
    unsigned FGeneration = 0;
    size_t FMaxFrameSize = MaxFrameSize;
    int FDepth = 0;
    std::deque<std::string> FFrameBufs; // one per nesting depth, reused; a deque never moves them
};
