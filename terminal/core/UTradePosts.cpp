#include "UTradePosts.h"

#include "UCustBillItem.h"
#include "UOrderRules.h"
#include "UTradeCommands.h"

#include <algorithm>

namespace {

// The post a trade-result push answers.
uint16_t PostOfResult(uint16_t ResultCmd)
{
    switch (ResultCmd) {
    case TradeCmd::ResultNew:
    case TradeCmd::ResultPending:
        return TradeCmd::NewBill;
    case TradeCmd::ResultClose:
        return TradeCmd::CloseBill;
    case TradeCmd::ResultCloseAll:
        return TradeCmd::CloseAll;
    default:
        return 0;
    }
}

} // namespace

bool TTradePosts::AwaitsResult(uint16_t Cmd)
{
    return Cmd == TradeCmd::NewBill || Cmd == TradeCmd::CloseBill;
}

bool TTradePosts::Waiting(uint16_t Cmd) const
{
    return AwaitsResult(Cmd)
        && std::any_of(FPosts.begin(), FPosts.end(), [Cmd](const TTradePost& P) { return P.Cmd == Cmd; });
}

uint64_t TTradePosts::Reserve(uint16_t Cmd, TTradeResultReceiver* Receiver, std::shared_ptr<const TCustBillItem> Bill)
{
    TTradePost Post;
    Post.Id = FNextId++;
    Post.Cmd = Cmd;
    Post.Receiver = Receiver;
    Post.Watched = Receiver && AwaitsResult(Cmd);
    Post.Bill = std::move(Bill);
    FPosts.push_back(std::move(Post));
    return FPosts.back().Id;
}

void TTradePosts::Cancel(uint64_t Id)
{
    std::erase_if(FPosts, [Id](const TTradePost& P) { return P.Id == Id; });
}

bool TTradePosts::OtherMayBeRefused(uint64_t Id) const
{
    return std::any_of(FPosts.begin(), FPosts.end(),
                       [Id](const TTradePost& P) { return P.Id != Id && P.SentSeq != 0 && P.MayBeRefused; });
}

void TTradePosts::MarkSent(uint64_t Id)
{
    for (TTradePost& P : FPosts)
        if (P.Id == Id)
            P.SentSeq = ++FSendSeq;
}

void TTradePosts::Passed(uint64_t Mark)
{
    for (TTradePost& P : FPosts)
        if (P.SentSeq != 0 && P.SentSeq <= Mark)
            P.MayBeRefused = false;
    std::erase_if(FPosts, [](const TTradePost& P) { return !P.MayBeRefused && !AwaitsResult(P.Cmd); });
}

std::optional<TTradePost> TTradePosts::Take(std::vector<TTradePost>::iterator It)
{
    TTradePost Post = std::move(*It);
    FPosts.erase(It);
    // The desk handled the posts sent before this one first.
    Passed(Post.SentSeq - 1);
    return Post;
}

std::optional<TTradePost> TTradePosts::TakeRefused()
{
    // The oldest that may be refused; there is only one once every post waits for the desk to pass the earlier.
    auto Oldest = FPosts.end();
    for (auto It = FPosts.begin(); It != FPosts.end(); ++It)
        if (It->SentSeq != 0 && It->MayBeRefused && (Oldest == FPosts.end() || It->SentSeq < Oldest->SentSeq))
            Oldest = It;
    if (Oldest == FPosts.end())
        return std::nullopt;
    return Take(Oldest);
}

std::optional<TTradePost> TTradePosts::TakeAnswered(uint16_t ResultCmd, const std::string& Ticket,
                                                    const TIsOpen& IsOpen)
{
    const uint16_t Cmd = PostOfResult(ResultCmd);
    const auto It = std::find_if(FPosts.begin(), FPosts.end(), [&](const TTradePost& P) {
        if (P.Cmd != Cmd || P.SentSeq == 0)
            return false;
        // A close's result names the position it closed; one naming another open position is not this one's.
        return Cmd != TradeCmd::CloseBill || !P.Bill
            || OrderRules::AnswersClose(ResultCmd, Ticket, P.Bill->RefBillId, IsOpen && IsOpen(Ticket));
    });
    if (It == FPosts.end())
        return std::nullopt;
    return Take(It);
}

void TTradePosts::Forget(const TTradeResultReceiver* Receiver)
{
    for (TTradePost& P : FPosts)
        if (P.Receiver == Receiver)
            P.Receiver = nullptr;
}
