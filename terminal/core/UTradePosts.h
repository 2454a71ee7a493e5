#pragma once
// The posts of the trading link that the desk has not answered yet, and which post an answer belongs to. A
// refusal (an error frame) carries only a code and a trade result names no post; the desk handles a link's
// frames in their order and refuses a post when it handles it, while its trade results may come late. So an
// error frame belongs to the one post that may still be refused (a post is sent only once the desk has been
// seen past every earlier one), and a trade result to the post that what it names points to: an order's result
// names its new ticket, whose bill the lists show with its product, side and lots; a close's names its position
// or the close ticket that the closed trades list with their position. A post is held only while an earlier
// one is outstanding whose answer could not be told from its own, and a post nobody answered is settled from
// the lists once it was given up or its link is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TCustBillItem;
class TTradeResultReceiver;
struct TTradeResultRec;

enum class TPostState {
    // Sent (or being sent) and awaiting its answer.
    Waiting,
    // No answer within the request timeout, or nobody waits any more: still the desk's to answer.
    GivenUp,
    // The lists showed what became of it; a late answer is still told as its own.
    Settled,
};

// What the lists show of a post that was not answered.
struct TPostFate
{
    // An order's bill is listed, or a close's position is gone or smaller.
    bool CarriedOut = false;
    // The order's ticket and its open price (or entry) as listed.
    std::string Ticket;
    double Price = 0;
};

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
    // The connection it was sent on.
    uint64_t Link = 0;
    // Until the desk has been seen past it.
    bool MayBeRefused = true;
    TPostState State = TPostState::Waiting;
    TPostFate Fate;
    // A close-all whose receiver counts no more results.
    bool Finished = false;
    // What the lists held when it was posted: the tickets of the bills an order's could be taken for, the open
    // lots of a close's position.
    std::vector<std::string> ListedBefore;
    int32_t OpenQtyBefore = 0;
};

// What the session's lists show, as the posts ask it.
struct TPostLists
{
    // An open position or a pending order of that ticket; null when not listed.
    std::function<const TCustBillItem*(const std::string& Ticket)> FindBill;
    // Whether the ticket is an open position.
    std::function<bool(const std::string& Ticket)> IsOpen;
    // The position a close ticket closed, as the closed trades list it; empty when not listed.
    std::function<std::string(const std::string& CloseTicket)> ClosedPosition;
    // Every open position and pending order.
    std::function<std::vector<const TCustBillItem*>()> Listed;
};

class TTradePosts
{
public:
    // An order's (5301) or a close's (5304) answer is a trade result; a close-all (5307) is answered by the
    // results of its positions; the other posts are answered by nothing but a refusal.
    static bool AwaitsResult(uint16_t Cmd);
    // Whether two orders' results could be taken for each other's: the same product, side, lots and kind, and for
    // a pending order the same type and entry.
    static bool SameOrder(const TCustBillItem& A, const TCustBillItem& B);

    // The outstanding post that a post of Cmd for Bill must wait for, since its answer could not be told from
    // the new one's: an order of the same product, side and lots, a close of the same position, a close-all
    // whose results are still counted. Settled posts hold nothing.
    const TTradePost* Holding(uint16_t Cmd, const TCustBillItem* Bill, uint64_t Except = 0) const;
    // Orders, closes and close-alls that were given up (or sent on another link than Link) and not settled yet:
    // their answers could be taken for a new post's.
    bool Unsettled(uint64_t Link) const;
    std::vector<uint64_t> UnsettledIds(uint64_t Link) const;
    // The closes nobody waits for on their page (or given up) whose position the lists show gone or smaller.
    std::vector<uint64_t> ClosesShownCarriedOut(const TPostLists& Lists) const;

    // A post that is about to be sent; Cancel takes it back when it is not.
    uint64_t Reserve(uint16_t Cmd, TTradeResultReceiver* Receiver, std::shared_ptr<const TCustBillItem> Bill);
    void Cancel(uint64_t Id);
    // Some post other than Id that was sent may still be refused: Id's refusal could not be told from its.
    bool OtherMayBeRefused(uint64_t Id) const;
    void MarkSent(uint64_t Id, uint64_t Link);
    // What a request sent now carries as its place: its reply shows the desk past every post sent before it.
    uint64_t SendMark() const { return FSendSeq; }
    // The desk answered something sent after the posts up to Mark: none of them can be refused any more, and
    // those that await no result (or none any more) are done.
    void Passed(uint64_t Mark);

    // The link is now Link: a post sent on another can be refused no more, and one that awaits no result is done.
    void LinkChanged(uint64_t Link);

    // The post an error frame refuses, taken out; none when no post may be refused.
    std::optional<TTradePost> TakeRefused();
    // The post that the trade result ResultCmd answers, by what it names and what the lists show; taken out
    // but for a close-all, whose later results are its own too. Settled posts sent before it had their last
    // chance of an answer and go.
    std::optional<TTradePost> TakeAnswered(uint16_t ResultCmd, const TTradeResultRec& Result,
                                           const TPostLists& Lists);

    // A done result that could be the answer of more than one post until the lists show what it names (the
    // bill of its ticket, or the position its close ticket closed); the session holds it back until they do.
    bool Unnamed(uint16_t ResultCmd, const TTradeResultRec& Result, const TPostLists& Lists) const;

    // What the lists held before the post went out: the tickets its result could be taken for (an order), the
    // open lots of its position (a close).
    void NoteListed(uint64_t Id, std::vector<std::string> Tickets, int32_t OpenQty);
    // Nobody waits for its answer any more; the post stays the desk's to answer.
    void GiveUp(uint64_t Id);
    // Settles the post from the lists; what they show becomes its fate. The post as settled (an order's or a
    // close's stays for its late answer, the others are over); none when it was not outstanding.
    std::optional<TTradePost> Settle(uint64_t Id, const TPostLists& Lists);
    // A close-all's receiver counts no more results: once the desk is past it, it is done.
    void Finish(uint64_t Id);

    // Receiver waits for nothing any more: its unsent posts are cancelled, the answers of the others go to
    // nobody (an order or a close is still given up only when its time is over), and its close-all counts no
    // more results.
    void Forget(const TTradeResultReceiver* Receiver);

    const TTradePost* Find(uint64_t Id) const;
    // The receiver's outstanding post (the last it made), or null.
    const TTradePost* OfReceiver(const TTradeResultReceiver* Receiver) const;
    const std::vector<TTradePost>& All() const { return FPosts; }
    size_t Count() const { return FPosts.size(); }

private:
    static bool NeedsSettling(const TTradePost& P, uint64_t Link);
    // A close whose position the lists show gone, or with fewer lots open than when it was posted.
    static bool CloseCarriedOut(const TTradePost& P, const TPostLists& Lists);
    TTradePost* FindMutable(uint64_t Id);
    TTradePost Take(std::vector<TTradePost>::iterator It);
    // The post that a result names; null when none.
    TTradePost* Answered(uint16_t ResultCmd, const TTradeResultRec& Result, const TPostLists& Lists);
    // The first sent of the posts Eligible takes that the result (of Cmd's kind, naming Ticket) points to.
    TTradePost* Named(uint16_t Cmd, uint16_t ResultCmd, const std::string& Ticket, bool Done, const TPostLists& Lists,
                      const std::function<bool(const TTradePost&)>& Eligible);

    // In the order they were reserved; sent posts may be sent in another order (a post waits for the desk).
    std::vector<TTradePost> FPosts;
    uint64_t FNextId = 1;
    uint64_t FSendSeq = 0;
};
