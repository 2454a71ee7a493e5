#include "UTradePosts.h"

#include "UCustBillItem.h"
#include "UDbcs.h"
#include "UTradeCommands.h"
#include "UTradeResultRec.h"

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

bool IsPendingOrder(const TCustBillItem& Bill)
{
    return Bill.stype != "MO";
}

// An order post answered by the result push ResultCmd: a pending order's by 5305, a market order's by 5302.
bool OfResultKind(const TTradePost& P, uint16_t ResultCmd)
{
    return !P.Bill || IsPendingOrder(*P.Bill) == (ResultCmd == TradeCmd::ResultPending);
}

std::string PositionOf(const TTradePost& P)
{
    return P.Bill ? P.Bill->RefBillId : std::string();
}

// The first sent of the posts Pick takes.
template <typename TPick> TTradePost* Oldest(std::vector<TTradePost>& Posts, TPick Pick)
{
    TTradePost* Found = nullptr;
    for (TTradePost& P : Posts)
        if (Pick(P) && (!Found || P.SentSeq < Found->SentSeq))
            Found = &P;
    return Found;
}

} // namespace

bool TTradePosts::AwaitsResult(uint16_t Cmd)
{
    return Cmd == TradeCmd::NewBill || Cmd == TradeCmd::CloseBill || Cmd == TradeCmd::CloseAll;
}

bool TTradePosts::SameOrder(const TCustBillItem& A, const TCustBillItem& B)
{
    if (!SameText(A.Symbol, B.Symbol) || A.itype != B.itype || A.Qty != B.Qty || IsPendingOrder(A) != IsPendingOrder(B))
        return false;
    // A pending order is listed with its type and entry as sent.
    return !IsPendingOrder(A) || (A.stype == B.stype && A.OpenPrice == B.OpenPrice);
}

const TTradePost* TTradePosts::Holding(uint16_t Cmd, const TCustBillItem* Bill, uint64_t Except) const
{
    for (const TTradePost& P : FPosts) {
        if (P.Id == Except || P.Cmd != Cmd || P.State == TPostState::Settled)
            continue;
        if (Cmd == TradeCmd::CloseAll && !P.Finished)
            return &P;
        if (Cmd == TradeCmd::NewBill && P.Bill && Bill && SameOrder(*P.Bill, *Bill))
            return &P;
        if (Cmd == TradeCmd::CloseBill && Bill && SameText(PositionOf(P), Bill->RefBillId))
            return &P;
    }
    return nullptr;
}

bool TTradePosts::NeedsSettling(const TTradePost& P, uint64_t Link)
{
    return AwaitsResult(P.Cmd) && P.SentSeq != 0 && P.State != TPostState::Settled
        && (P.State == TPostState::GivenUp || P.Link != Link);
}

bool TTradePosts::Unsettled(uint64_t Link) const
{
    return std::any_of(FPosts.begin(), FPosts.end(), [Link](const TTradePost& P) { return NeedsSettling(P, Link); });
}

std::vector<uint64_t> TTradePosts::UnsettledIds(uint64_t Link) const
{
    std::vector<uint64_t> Ids;
    for (const TTradePost& P : FPosts)
        if (NeedsSettling(P, Link))
            Ids.push_back(P.Id);
    return Ids;
}

bool TTradePosts::CloseCarriedOut(const TTradePost& P, const TPostLists& Lists)
{
    const TCustBillItem* Position = Lists.FindBill ? Lists.FindBill(PositionOf(P)) : nullptr;
    return !Position || Position->Qty - Position->CloseQty < P.OpenQtyBefore;
}

std::vector<uint64_t> TTradePosts::ClosesShownCarriedOut(const TPostLists& Lists) const
{
    std::vector<uint64_t> Ids;
    for (const TTradePost& P : FPosts)
        // A page that still waits for its answer shows that answer rather than the list.
        if (P.Cmd == TradeCmd::CloseBill && P.SentSeq != 0 && P.State != TPostState::Settled && P.Bill
            && !(P.Receiver && P.State == TPostState::Waiting) && CloseCarriedOut(P, Lists))
            Ids.push_back(P.Id);
    return Ids;
}

uint64_t TTradePosts::Reserve(uint16_t Cmd, TTradeResultReceiver* Receiver, std::shared_ptr<const TCustBillItem> Bill)
{
    TTradePost Post;
    Post.Id = FNextId++;
    Post.Cmd = Cmd;
    Post.Receiver = Receiver;
    Post.Watched = Receiver && Cmd != TradeCmd::CloseAll && AwaitsResult(Cmd);
    Post.Bill = std::move(Bill);
    // A close-all nobody counts the results of is done once the desk is past it.
    Post.Finished = Cmd == TradeCmd::CloseAll && !Receiver;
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

void TTradePosts::MarkSent(uint64_t Id, uint64_t Link)
{
    if (TTradePost* P = FindMutable(Id)) {
        P->SentSeq = ++FSendSeq;
        P->Link = Link;
    }
}

void TTradePosts::Passed(uint64_t Mark)
{
    for (TTradePost& P : FPosts)
        if (P.SentSeq != 0 && P.SentSeq <= Mark)
            P.MayBeRefused = false;
    std::erase_if(FPosts, [](const TTradePost& P) {
        return P.SentSeq != 0 && !P.MayBeRefused
            && (!AwaitsResult(P.Cmd) || (P.Cmd == TradeCmd::CloseAll && P.Finished));
    });
}

void TTradePosts::LinkChanged(uint64_t Link)
{
    for (TTradePost& P : FPosts)
        if (P.SentSeq != 0 && P.Link != Link)
            P.MayBeRefused = false;
    Passed(0);
}

TTradePost TTradePosts::Take(std::vector<TTradePost>::iterator It)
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
    TTradePost* Refused = Oldest(FPosts, [](const TTradePost& P) { return P.SentSeq != 0 && P.MayBeRefused; });
    if (!Refused)
        return std::nullopt;
    return Take(FPosts.begin() + (Refused - FPosts.data()));
}

TTradePost* TTradePosts::Answered(uint16_t ResultCmd, const TTradeResultRec& Result, const TPostLists& Lists)
{
    const uint16_t Cmd = PostOfResult(ResultCmd);
    const bool Done = Result.Status == TTradeResultRec::StatusDone;
    const std::string Ticket = Result.TicketText();
    // A settled post is answered first as the lists showed it: a done result for one they showed carried out, a
    // failure for one they did not.
    const auto Eligible = [&](const TTradePost& P) {
        return P.Cmd == Cmd && P.SentSeq != 0 && (P.State != TPostState::Settled || P.Fate.CarriedOut == Done);
    };
    TTradePost* Found = Named(Cmd, ResultCmd, Ticket, Done, Lists, Eligible);
    // A done result that no other post can take is a post's the lists showed not carried out: the desk dealt it
    // later, and its late answer sets the record straight.
    if (!Found && Done && Cmd != TradeCmd::CloseAll)
        Found = Named(Cmd, ResultCmd, Ticket, Done, Lists, [&](const TTradePost& P) {
            return P.Cmd == Cmd && P.SentSeq != 0 && P.State == TPostState::Settled && !P.Fate.CarriedOut;
        });
    return Found;
}

TTradePost* TTradePosts::Named(uint16_t Cmd, uint16_t ResultCmd, const std::string& Ticket, bool Done,
                               const TPostLists& Lists, const std::function<bool(const TTradePost&)>& Eligible)
{
    if (Cmd == TradeCmd::CloseAll) {
        // One close-all waits at a time: the results are the last one's.
        TTradePost* Last = nullptr;
        for (TTradePost& P : FPosts)
            if (Eligible(P) && (!Last || P.SentSeq > Last->SentSeq))
                Last = &P;
        return Last;
    }
    if (Cmd == TradeCmd::NewBill) {
        const auto OfKind = [&](const TTradePost& P) { return Eligible(P) && OfResultKind(P, ResultCmd); };
        if (!Done || Ticket.empty())
            return Oldest(FPosts, OfKind);
        if (TTradePost* P = Oldest(FPosts, [&](const TTradePost& P) {
                return OfKind(P) && P.State == TPostState::Settled && SameText(P.Fate.Ticket, Ticket);
            }))
            return P;
        // The bill of its ticket says which order it is, once the lists show it.
        const TCustBillItem* Listed = Lists.FindBill ? Lists.FindBill(Ticket) : nullptr;
        return Oldest(FPosts, [&](const TTradePost& P) {
            // An order the lists showed carried out has its own ticket.
            const bool Ticketed = P.State == TPostState::Settled && P.Fate.CarriedOut;
            return OfKind(P) && !Ticketed && (!Listed || !P.Bill || SameOrder(*P.Bill, *Listed));
        });
    }
    if (Cmd != TradeCmd::CloseBill)
        return nullptr;
    if (Ticket.empty())
        return Oldest(FPosts, Eligible);
    const auto Closes = [&](const std::string& Position) {
        return Oldest(FPosts, [&](const TTradePost& P) { return Eligible(P) && SameText(PositionOf(P), Position); });
    };
    if (TTradePost* Named = Closes(Ticket))
        return Named;
    // Another open position's result answers none of these closes.
    if (Lists.IsOpen && Lists.IsOpen(Ticket))
        return nullptr;
    const std::string Position = Lists.ClosedPosition ? Lists.ClosedPosition(Ticket) : std::string();
    if (!Position.empty())
        return Closes(Position);
    return Oldest(FPosts, Eligible);
}

bool TTradePosts::Unnamed(uint16_t ResultCmd, const TTradeResultRec& Result, const TPostLists& Lists) const
{
    const uint16_t Cmd = PostOfResult(ResultCmd);
    const std::string Ticket = Result.TicketText();
    if (Result.Status != TTradeResultRec::StatusDone || Ticket.empty()
        || (Cmd != TradeCmd::NewBill && Cmd != TradeCmd::CloseBill))
        return false;
    if (Lists.FindBill && Lists.FindBill(Ticket))
        return false;
    if (Cmd == TradeCmd::CloseBill && Lists.ClosedPosition && !Lists.ClosedPosition(Ticket).empty())
        return false;
    size_t Candidates = 0;
    for (const TTradePost& P : FPosts) {
        if (P.Cmd != Cmd || P.SentSeq == 0)
            continue;
        if (P.State == TPostState::Settled && SameText(Cmd == TradeCmd::NewBill ? P.Fate.Ticket : PositionOf(P), Ticket))
            return false;
        if (Cmd == TradeCmd::CloseBill && SameText(PositionOf(P), Ticket))
            return false;
        const bool OfKind = Cmd != TradeCmd::NewBill || OfResultKind(P, ResultCmd);
        if (OfKind && (P.State != TPostState::Settled || (Cmd == TradeCmd::CloseBill && P.Fate.CarriedOut)))
            ++Candidates;
    }
    return Candidates > 1;
}

std::optional<TTradePost> TTradePosts::TakeAnswered(uint16_t ResultCmd, const TTradeResultRec& Result,
                                                    const TPostLists& Lists)
{
    TTradePost* Post = Answered(ResultCmd, Result, Lists);
    if (!Post)
        return std::nullopt;
    const uint64_t Id = Post->Id;
    const uint64_t Seq = Post->SentSeq;
    // The desk answers in the order it handles: a settled post sent before this one gets no answer any more.
    std::erase_if(FPosts, [Seq](const TTradePost& P) { return P.State == TPostState::Settled && P.SentSeq < Seq; });
    const auto It = std::find_if(FPosts.begin(), FPosts.end(), [Id](const TTradePost& P) { return P.Id == Id; });
    // A close-all's results do not show the desk past it, nor end it: its refusal may still come first.
    if (It->Cmd == TradeCmd::CloseAll)
        return *It;
    return Take(It);
}

void TTradePosts::NoteListed(uint64_t Id, std::vector<std::string> Tickets, int32_t OpenQty)
{
    if (TTradePost* P = FindMutable(Id)) {
        P->ListedBefore = std::move(Tickets);
        P->OpenQtyBefore = OpenQty;
    }
}

void TTradePosts::GiveUp(uint64_t Id)
{
    TTradePost* P = FindMutable(Id);
    if (!P || P->State != TPostState::Waiting)
        return;
    P->State = TPostState::GivenUp;
    if (P->Cmd == TradeCmd::CloseAll)
        Finish(Id);
}

std::optional<TTradePost> TTradePosts::Settle(uint64_t Id, const TPostLists& Lists)
{
    TTradePost* P = FindMutable(Id);
    if (!P || P->SentSeq == 0 || P->State == TPostState::Settled)
        return std::nullopt;
    P->Fate = {};
    if (P->Cmd == TradeCmd::NewBill && P->Bill) {
        const auto Claimed = [this](const std::string& Ticket) {
            return std::any_of(FPosts.begin(), FPosts.end(), [&](const TTradePost& Q) {
                return Q.State == TPostState::Settled && SameText(Q.Fate.Ticket, Ticket);
            });
        };
        for (const TCustBillItem* Bill : Lists.Listed ? Lists.Listed() : std::vector<const TCustBillItem*>()) {
            const auto Before = std::find(P->ListedBefore.begin(), P->ListedBefore.end(), Bill->BillId);
            if (SameOrder(*Bill, *P->Bill) && Before == P->ListedBefore.end() && !Claimed(Bill->BillId)) {
                P->Fate = { true, Bill->BillId, Bill->OpenPrice };
                break;
            }
        }
    } else if (P->Cmd == TradeCmd::CloseBill) {
        P->Fate.CarriedOut = CloseCarriedOut(*P, Lists);
    }
    P->State = TPostState::Settled;
    P->MayBeRefused = false;
    P->Finished = true;
    TTradePost Settled = *P;
    // Only an order's or a close's late answer is still told; the rest is over.
    if (P->Cmd != TradeCmd::NewBill && P->Cmd != TradeCmd::CloseBill)
        Cancel(Id);
    return Settled;
}

void TTradePosts::Finish(uint64_t Id)
{
    TTradePost* P = FindMutable(Id);
    if (!P)
        return;
    P->Finished = true;
    if (P->SentSeq != 0 && !P->MayBeRefused)
        Cancel(Id);
}

void TTradePosts::Forget(const TTradeResultReceiver* Receiver)
{
    std::erase_if(FPosts, [Receiver](const TTradePost& P) { return P.Receiver == Receiver && P.SentSeq == 0; });
    std::vector<uint64_t> CloseAlls;
    for (TTradePost& P : FPosts)
        if (P.Receiver == Receiver) {
            P.Receiver = nullptr;
            if (P.Cmd == TradeCmd::CloseAll)
                CloseAlls.push_back(P.Id);
        }
    // Nobody counts a close-all's results any more; an order or a close still waits its time for its answer.
    for (const uint64_t Id : CloseAlls)
        Finish(Id);
}

TTradePost* TTradePosts::FindMutable(uint64_t Id)
{
    const auto It = std::find_if(FPosts.begin(), FPosts.end(), [Id](const TTradePost& P) { return P.Id == Id; });
    return It == FPosts.end() ? nullptr : &*It;
}

const TTradePost* TTradePosts::Find(uint64_t Id) const
{
    const auto It = std::find_if(FPosts.begin(), FPosts.end(), [Id](const TTradePost& P) { return P.Id == Id; });
    return It == FPosts.end() ? nullptr : &*It;
}

const TTradePost* TTradePosts::OfReceiver(const TTradeResultReceiver* Receiver) const
{
    const TTradePost* Found = nullptr;
    for (const TTradePost& P : FPosts)
        if (Receiver && P.Receiver == Receiver)
            Found = &P;
    return Found;
}
