#include "UFrameSplitter.h"

namespace {

struct TDepthGuard
{
    explicit TDepthGuard(int& Depth)
        : FDepth(Depth)
    {
        ++FDepth;
    }
    ~TDepthGuard() { --FDepth; }
    int& FDepth;
};

} // namespace

void TFrameSplitter::Feed(const char* Data, size_t Len)
{
    if (Len == 0)
        return;
    FBuf.append(Data, Len);
    const unsigned Generation = FGeneration;
    for (;;) {
        const size_t Pos = FBuf.find(EndMarker.data(), FScanFrom, EndMarker.size());
        if (Pos == std::string::npos)
            break;
        const size_t Begin = FStart;
        const bool Discard = FDiscarding;
        FStart = Pos + EndMarker.size();
        FScanFrom = FStart;
        FDiscarding = false;
        // A frame that came whole in one piece never met the check on a growing frame below.
        const bool Oversize = !Discard && Pos - Begin > FMaxFrameSize;
        if (Oversize && OnOversize)
            OnOversize(Pos - Begin);
        if (!Discard && !Oversize)
            DeliverFrame(Begin, Pos);
        if (Generation != FGeneration)
            return; // cleared by the handler: the rest belongs to a closed connection
    }
    const size_t Tail = EndMarker.size() - 1;
    FScanFrom = FBuf.size() > FStart + Tail ? FBuf.size() - Tail : FStart;
    if (Pending() > FMaxFrameSize + Tail)
        DropOversize();
    if (FDepth == 0 && FStart > 0) {
        FBuf.erase(0, FStart);
        FScanFrom -= FStart;
        FStart = 0;
    }
}

void TFrameSplitter::Clear()
{
    FBuf.clear();
    FStart = 0;
    FScanFrom = 0;
    FDiscarding = false;
    ++FGeneration;
}

void TFrameSplitter::DeliverFrame(size_t Begin, size_t End)
{
    if (!OnFrame)
        return;
    TDepthGuard Guard(FDepth);
    if (FFrameBufs.size() < static_cast<size_t>(FDepth))
        FFrameBufs.emplace_back();
    std::string& Frame = FFrameBufs[FDepth - 1];
    Frame.assign(FBuf, Begin, End - Begin);
    OnFrame(Frame);
}

void TFrameSplitter::DropOversize()
{
    // Keep the last bytes: they may be the start of the marker that ends the oversized frame.
    const size_t Keep = EndMarker.size() - 1;
    const size_t Dropped = Pending() - Keep;
    if (FDepth == 0) {
        FBuf.erase(0, FBuf.size() - Keep);
        FStart = 0;
        FScanFrom = 0;
    } else {
        FStart = FBuf.size() - Keep;
        FScanFrom = FStart;
    }
    const bool First = !FDiscarding;
    FDiscarding = true;
    if (First && OnOversize)
        OnOversize(Dropped);
}
