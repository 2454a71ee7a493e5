// Cutting a byte stream at "SendOK": pieces, nesting (a handler that feeds again), oversized frames, clearing.

#include "UFrameSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every frame and every oversize drop of one splitter. The callbacks capture this, so the
// collector must not be copied or moved after construction and must outlive the splitter's feeds.
struct TCollector
{
    explicit TCollector(TFrameSplitter& S)
    {
        // Frames arrive as a string_view, so each one is copied into a string before the next
        // Feed.
        S.OnFrame = [this](std::string_view F) { Frames.emplace_back(F); };
        S.OnOversize = [this](size_t Dropped) { OversizeDrops.push_back(Dropped); };
    }
    std::vector<std::string> Frames;
    std::vector<size_t> OversizeDrops;
};

TEST(TFrameSplitter, EveryWayOfCuttingGivesTheSameFrames)
{
    // The stream is fed in pieces of every size from 1 to its whole length, so the marker is split
    // at every possible point. SendOKSendOK gives an empty frame between the two markers, and
    // SendO before SendOK stays inside the third frame. The trailing gammaSend has no full marker,
    // so its 9 bytes stay pending.
    const std::string Stream = "alphaSendOKSendOKbetaSendOSendOKgammaSend";
    const std::vector<std::string> Expected = { "alpha", "", "betaSendO" };
    for (size_t Piece = 1; Piece <= Stream.size(); ++Piece) {
        SCOPED_TRACE(Piece);
        TFrameSplitter S;
        TCollector C(S);
        for (size_t At = 0; At < Stream.size(); At += Piece)
            S.Feed(Stream.data() + At, std::min(Piece, Stream.size() - At));
        EXPECT_EQ(C.Frames, Expected);
        EXPECT_EQ(S.Pending(), std::string("gammaSend").size());
    }
}

TEST(TFrameSplitter, HandlerThatFeedsAgainKeepsItsFrameAndTheOrder)
{
    TFrameSplitter S;
    std::vector<std::string> Seen;
    bool Nested = false;
    // F must still hold the same bytes after the nested Feed; the copy taken first is compared
    // with it at the end.
    S.OnFrame = [&](std::string_view F) {
        const std::string Copy(F);
        Seen.push_back(Copy.substr(0, 5));
        if (!Nested) {
            Nested = true;
            // Enough bytes to move the buffer: the outer frame's view must survive it.
            const std::string More = std::string(100000, 'x') + "SendOKinnerSendOK";
            S.Feed(More.data(), More.size());
        }
        EXPECT_EQ(std::string(F), Copy);
    };
    const std::string First = "outerSendOKnextSendOK";
    S.Feed(First.data(), First.size());
    // Delivered in the order the bytes came, the nested ones while the outer frame is still being handled.
    EXPECT_EQ(Seen, (std::vector<std::string> { "outer", "next", "xxxxx", "inner" }));
    EXPECT_EQ(S.Pending(), 0u);
}

TEST(TFrameSplitter, OversizedFrameIsDroppedUpToItsMarker)
{
    TFrameSplitter S;
    S.SetMaxFrameSize(16);
    TCollector C(S);
    const std::string Big(40, 'b');
    // The 40 b's arrive in two feeds of 20, then 3 more come before the marker. That makes a
    // 43-byte frame over the cap of 16, so one drop above 16 is reported and only small is
    // delivered.
    S.Feed(Big.data(), 20);
    S.Feed(Big.data(), 20);
    const std::string Rest = "bbbSendOKsmallSendOK";
    S.Feed(Rest.data(), Rest.size());
    EXPECT_EQ(C.Frames, std::vector<std::string> { "small" });
    ASSERT_EQ(C.OversizeDrops.size(), 1u);
    EXPECT_GT(C.OversizeDrops[0], 16u);
}

TEST(TFrameSplitter, OversizedFrameThatArrivesWholeIsDroppedToo)
{
    TFrameSplitter S;
    S.SetMaxFrameSize(16);
    TCollector C(S);
    // The 30-byte frame (10 a's then 20 b's) spans two feeds, the second carrying the marker; the
    // reported drop is exactly those 30 bytes.
    const std::string Bytes = std::string(10, 'a') + std::string(20, 'b') + "SendOKsmallSendOK";
    S.Feed(Bytes.data(), 10);
    S.Feed(Bytes.data() + 10, Bytes.size() - 10);
    EXPECT_EQ(C.Frames, std::vector<std::string> { "small" });
    EXPECT_EQ(C.OversizeDrops, std::vector<size_t> { 30 });
}

TEST(TFrameSplitter, MarkerAtTheEdgeOfTheCapStillEndsTheFrame)
{
    TFrameSplitter S;
    S.SetMaxFrameSize(16);
    TCollector C(S);
    // 16 bytes is exactly the cap. Fed one byte at a time, up to 21 bytes of frame plus partial
    // marker wait in the buffer, yet nothing is dropped, because the cap counts the frame without
    // its marker.
    const std::string Exact = std::string(16, 'e') + "SendOK";
    for (char Ch : Exact)
        S.Feed(&Ch, 1);
    EXPECT_EQ(C.Frames, std::vector<std::string> { std::string(16, 'e') });
    EXPECT_TRUE(C.OversizeDrops.empty());
}

TEST(TFrameSplitter, ClearInAHandlerDropsTheRest)
{
    TFrameSplitter S;
    std::vector<std::string> Seen;
    S.OnFrame = [&](std::string_view F) {
        Seen.emplace_back(F);
        // Clear inside the handler discards the rest of the current feed (two and the partial
        // thr), yet the splitter still accepts new bytes afterwards.
        S.Clear();
    };
    const std::string Bytes = "oneSendOKtwoSendOKthr";
    S.Feed(Bytes.data(), Bytes.size());
    EXPECT_EQ(Seen, std::vector<std::string> { "one" });
    EXPECT_EQ(S.Pending(), 0u);
    const std::string Next = "freshSendOK";
    S.Feed(Next.data(), Next.size());
    EXPECT_EQ(Seen.back(), "fresh");
}

} // namespace
