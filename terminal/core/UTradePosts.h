#pragma once
// The posts of the trading link that the desk has not answered yet, and which post an answer belongs to. A
// refusal (an error frame) carries only a code and a trade result names no post; the desk handles a link's
// frames in their order and refuses a post when it handles it, while its trade results may come late. So an
// error frame belongs to the one post that may still be refused (a post is sent only once the desk has been
// seen past every earlier one), and a trade result to the one post of its kind that awaits it (a second order
// or close is not posted while one awaits its result).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TCustBillItem;
class TTradeResultReceiver;

struct TTradePost
{
    uint64_t Id = 0;
    uint16_t Cmd = 0;
    // Null when nobody waits for its answer, or nobody any more.
    TTradeResultReceiver* Receiver = nullptr;
    // An order or a close somebody waited for when it was posted: its answer is told even once nobody waits.
    bool Watched = false;
    // What an order or a close sent.
    std::shared_ptr<const TCustBillItem> Bill;
    // 0 until sent, then its place among everything sent on the link.
    uint64_t SentSeq = 0;
    // Until the desk has been seen past it.
    bool MayBeRefused = true;
};

class TTradePosts
{
public:
    using TIsOpen = std::function<bool(const std::string& Ticket)>;

    // An order's (5301) or a close's (5304) answer is a trade result that could be taken for the result of a
    // second post of its kind; the other posts are answered by results that say what they are, or by nothing.
    static bool AwaitsResult(uint16_t Cmd);
    // A post of Cmd awaits its result, or is being posted: a second one is not posted meanwhile.
    bool Waiting(uint16_t Cmd) const;

    // A post that is about to be sent; Cancel takes it back when it is not.
    uint64_t Reserve(uint16_t Cmd, TTradeResultReceiver* Receiver, std::shared_ptr<const TCustBillItem> Bill);
    void Cancel(uint64_t Id);
    // Some post other than Id that was sent may still be refused: Id's refusal could not be told from its.
    bool OtherMayBeRefused(uint64_t Id) const;
    void MarkSent(uint64_t Id);
    // What a request sent now carries as its place: its reply shows the desk past every post sent before it.
    uint64_t SendMark() const { return FSendSeq; }
    // The desk answered something sent after the posts up to Mark: none of them can be refused any more, and
    // those that await no result are done.
    void Passed(uint64_t Mark);

    // The post an error frame refuses, taken out; none when no post may be refused.
    std::optional<TTradePost> TakeRefused();
    // The post the trade result ResultCmd (naming Ticket) answers, taken out; the posts sent before it are
    // passed. IsOpen tells whether a ticket is an open position (a close's result names the one it closed).
    std::optional<TTradePost> TakeAnswered(uint16_t ResultCmd, const std::string& Ticket, const TIsOpen& IsOpen);

    // Receiver waits for nothing any more: the answers of its posts go to nobody.
    void Forget(const TTradeResultReceiver* Receiver);

    size_t Count() const { return FPosts.size(); }

private:
    std::optional<TTradePost> Take(std::vector<TTradePost>::iterator It);

    // In the order they were reserved; sent posts may be sent in another order (a post waits for the desk).
    std::vector<TTradePost> FPosts;
    uint64_t FNextId = 1;
    uint64_t FSendSeq = 0;
};
