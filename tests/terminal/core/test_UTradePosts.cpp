// Which post an answer belongs to: a refusal to the one post the desk may still refuse, a trade result to the
// post that what it names points to, which post holds a new one, and what the lists settle.

#include "UClientTrading.h"
#include "UCustBillItem.h"
#include "UTradeCommands.h"
#include "UTradePosts.h"
#include "UTradeResultRec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// Side goes into itype, and the cases use 1 and 0 as the two sides. Type defaults to "MO", and the
// cases treat "EL" and "ES" as pending orders. Entry becomes OpenPrice, which the holding cases
// compare only between pending orders (1.08 against 1.09).
std::shared_ptr<TCustBillItem> OrderOf(const char* Symbol, int32_t Side, int32_t Qty, const char* Type = "MO",
                                       double Entry = 1.08)
{
    auto Bill = std::make_shared<TCustBillItem>();
    Bill->Symbol = Symbol;
    Bill->itype = Side;
    Bill->Qty = Qty;
    Bill->stype = Type;
    Bill->OpenPrice = Entry;
    return Bill;
}

// The position's ticket goes into RefBillId and the type is "CT". Holding and TakeAnswered match a
// close to its position by that ticket.
std::shared_ptr<TCustBillItem> CloseOf(const std::string& Position)
{
    auto Bill = std::make_shared<TCustBillItem>();
    Bill->RefBillId = Position;
    Bill->stype = "CT";
    return Bill;
}

// Reserve comes before MarkSent, as for a post that has gone out. Bill defaults to null, as for a
// refresh or a close-all, and Link defaults to 1, so most tests put every post on link 1.
uint64_t Send(TTradePosts& Posts, uint16_t Cmd, std::shared_ptr<const TCustBillItem> Bill = nullptr,
              TTradeResultReceiver* Receiver = nullptr, uint64_t Link = 1)
{
    const uint64_t Id = Posts.Reserve(Cmd, Receiver, std::move(Bill));
    Posts.MarkSent(Id, Link);
    return Id;
}

// strncpy copies at most one byte less than the field, so the zero-initialised last byte always
// ends the ticket. Done gives StatusDone with no error code; otherwise the status is 0 and the
// error code nonzero.
TTradeResultRec Result(const char* Ticket, bool Done = true)
{
    TTradeResultRec R {};
    std::strncpy(R.Ticket, Ticket, sizeof(R.Ticket) - 1);
    R.Status = Done ? TTradeResultRec::StatusDone : 0;
    R.ErrorCode = Done ? 0 : 30024;
    return R;
}

// Ignores every call: posts are tied to it only so tests can compare receiver addresses.
class TSilentReceiver : public TTradeResultReceiver
{
public:
    void DoTradeResult(uint16_t, const TTradeResultRec&) override { }
    void DoPostRefused(int32_t) override { }
};

// The lists as a test sets them: bills by ticket (Open tells a position), close tickets by their position.
struct TTestLists
{
    // Keyed by ticket; FindBill and Listed read it.
    std::map<std::string, std::shared_ptr<TCustBillItem>> Bills;
    std::map<std::string, bool> Open;
    // A close ticket maps to the position it closed; an unknown ticket gives an empty string.
    std::map<std::string, std::string> Closed;

    // The lambdas capture this, so the returned lists read the maps live: bills listed after
    // View() are still seen, and the lists must not outlive this object.
    TPostLists View() const
    {
        TPostLists L;
        L.FindBill = [this](const std::string& T) -> const TCustBillItem* {
            const auto It = Bills.find(T);
            return It == Bills.end() ? nullptr : It->second.get();
        };
        L.IsOpen = [this](const std::string& T) { return Open.count(T) && Open.at(T); };
        L.ClosedPosition = [this](const std::string& T) { return Closed.count(T) ? Closed.at(T) : std::string(); };
        L.Listed = [this] { return Listed(); };
        return L;
    }
    // Returns raw pointers in ticket order (map order); they stay valid while Bills holds the
    // shared pointers.
    std::vector<const TCustBillItem*> Listed() const
    {
        std::vector<const TCustBillItem*> All;
        for (const auto& [Ticket, Bill] : Bills)
            All.push_back(Bill.get());
        return All;
    }
    // Sets BillId so the bill names its own ticket, replaces any bill already under that ticket,
    // and records it open unless IsOpen is false.
    void List(const std::string& Ticket, std::shared_ptr<TCustBillItem> Bill, bool IsOpen = true)
    {
        Bill->BillId = Ticket;
        Bills[Ticket] = std::move(Bill);
        Open[Ticket] = IsOpen;
    }
};

} // namespace

TEST(TradePosts, APostIsHeldOnlyByAnOutstandingOneWhoseAnswerCouldBeTakenForItsOwn)
{
    struct TCase
    {
        const char* Name;
        uint16_t Cmd;
        std::shared_ptr<TCustBillItem> Bill;
        bool Held;
    };
    // Matching ignores the symbol's case and needs the same side and lots. A pending order also
    // needs the same type and entry, so a market order never matches the pending one, even with
    // the same lots. A close matches only a close of the same RefBillId, and any close-all matches
    // the watched close-all.
    const TCase Cases[] = {
        { "the same order", TradeCmd::NewBill, OrderOf("EURUSD", 1, 1), true },
        { "the same order, other case", TradeCmd::NewBill, OrderOf("eurusd", 1, 1), true },
        { "the other side", TradeCmd::NewBill, OrderOf("EURUSD", 0, 1), false },
        { "other lots", TradeCmd::NewBill, OrderOf("EURUSD", 1, 2), false },
        { "another product", TradeCmd::NewBill, OrderOf("GBPUSD", 1, 1), false },
        { "a pending order", TradeCmd::NewBill, OrderOf("EURUSD", 1, 1, "EL"), false },
        { "the same pending order", TradeCmd::NewBill, OrderOf("EURUSD", 1, 2, "EL"), true },
        { "a pending order of another type", TradeCmd::NewBill, OrderOf("EURUSD", 1, 2, "ES"), false },
        { "a pending order at another entry", TradeCmd::NewBill, OrderOf("EURUSD", 1, 2, "EL", 1.09), false },
        { "a close of the same position", TradeCmd::CloseBill, CloseOf("100001"), true },
        { "a close of another position", TradeCmd::CloseBill, CloseOf("100002"), false },
        { "a close-all", TradeCmd::CloseAll, nullptr, true },
    };
    // Each case starts from fresh posts: a buy of 1 lot, a pending "EL" buy of 2 lots, a close of
    // 100001 and a close-all watched by its own receiver.
    for (const TCase& C : Cases) {
        TTradePosts Posts;
        TSilentReceiver Dlg, CloseAll;
        Send(Posts, TradeCmd::NewBill, OrderOf("EURUSD", 1, 1), &Dlg);
        Send(Posts, TradeCmd::NewBill, OrderOf("EURUSD", 1, 2, "EL"), &Dlg);
        Send(Posts, TradeCmd::CloseBill, CloseOf("100001"), &Dlg);
        const uint64_t All = Send(Posts, TradeCmd::CloseAll, nullptr, &CloseAll);
        // Holding gives the outstanding post that holds a new request, or null; a holder found
        // here always has the asked command.
        const TTradePost* Holder = Posts.Holding(C.Cmd, C.Bill.get());
        EXPECT_EQ(Holder != nullptr, C.Held) << C.Name;
        if (Holder) {
            EXPECT_EQ(Holder->Cmd, C.Cmd) << C.Name;
        }
        // Nothing holds once settled (or, for the close-all, once it counts no more results).
        for (const TTradePost& P : std::vector<TTradePost>(Posts.All()))
            Posts.Settle(P.Id, TTestLists().View());
        // Settling alone leaves the close-all holding while it counts results; Finish ends that.
        Posts.Finish(All);
        EXPECT_EQ(Posts.Holding(C.Cmd, C.Bill.get()), nullptr) << C.Name;
    }
    // A close-all sent with no receiver never holds. A post that is only reserved already holds.
    // Holding's third argument leaves that post out, so a reserved post is not held by itself.
    TTradePosts Posts;
    EXPECT_EQ(Posts.Holding(TradeCmd::CloseAll, nullptr), nullptr);
    const uint64_t Unwatched = Send(Posts, TradeCmd::CloseAll);
    EXPECT_EQ(Posts.Holding(TradeCmd::CloseAll, nullptr), nullptr) << "nobody counts its results";
    const uint64_t Reserved = Posts.Reserve(TradeCmd::NewBill, nullptr, OrderOf("EURUSD", 1, 1));
    EXPECT_NE(Posts.Holding(TradeCmd::NewBill, OrderOf("EURUSD", 1, 1).get()), nullptr) << "being posted counts";
    EXPECT_EQ(Posts.Holding(TradeCmd::NewBill, OrderOf("EURUSD", 1, 1).get(), Reserved), nullptr) << "not itself";
    (void)Unwatched;
}

TEST(TradePosts, ARefusalBelongsToTheFirstPostSentThatTheDeskHasNotBeenSeenPast)
{
    TTradePosts Posts;
    EXPECT_FALSE(Posts.TakeRefused()) << "nothing posted";
    // A refresh awaits no result; only its refusal, if any, concerns it.
    const uint64_t Refresh = Send(Posts, TradeCmd::CustomerRefresh);
    // A post being sent after it: its refusal could not be told from the refresh's until the desk is past it.
    const uint64_t Order = Posts.Reserve(TradeCmd::NewBill, nullptr, nullptr);
    // The order, reserved but not sent, could be refused in the refresh's place while the refresh
    // can still be refused.
    EXPECT_TRUE(Posts.OtherMayBeRefused(Order));
    EXPECT_FALSE(Posts.OtherMayBeRefused(Refresh)) << "the order is not sent yet";
    const uint64_t Mark = Posts.SendMark(); // a probe goes out and is answered
    // Once the probe sent after the refresh is answered, the desk is past the refresh. The refresh
    // leaves the list and no longer blocks the order.
    Posts.Passed(Mark);
    EXPECT_FALSE(Posts.OtherMayBeRefused(Order));
    EXPECT_EQ(Posts.Count(), 1u) << "the refresh is done: it awaits no result";
    // Only a sent post can be refused; the order was sent after the mark, so TakeRefused picks it.
    Posts.MarkSent(Order, 1);
    const auto Refused = Posts.TakeRefused();
    ASSERT_TRUE(Refused);
    EXPECT_EQ(Refused->Cmd, TradeCmd::NewBill);
    EXPECT_FALSE(Posts.TakeRefused()) << "refused once";
    // Taking the refusal removed the order, so the list is empty.
    EXPECT_EQ(Posts.Count(), 0u);
}

TEST(TradePosts, APostOfALinkThatWentCanBeRefusedNoMore)
{
    TTradePosts Posts;
    Send(Posts, TradeCmd::CustomerRefresh, nullptr, nullptr, 1);
    Send(Posts, TradeCmd::NewBill, OrderOf("EURUSD", 1, 1), nullptr, 1);
    // After the link changes from 1 to 2, posts sent on link 1 can be refused no more. The
    // refresh, with no result to wait for, is dropped; the order stays.
    Posts.LinkChanged(2);
    EXPECT_FALSE(Posts.TakeRefused()) << "a refusal on the new link is none of theirs";
    EXPECT_EQ(Posts.Count(), 1u) << "the refresh is done, the order still awaits its result";
    EXPECT_TRUE(Posts.Unsettled(2)) << "the order was sent on the link that went";
    EXPECT_FALSE(Posts.Unsettled(1));
}

TEST(TradePosts, AResultGoesToThePostThatWhatItNamesPointsTo)
{
    struct TCase
    {
        const char* Name;
        uint16_t ResultCmd;
        TTradeResultRec Result;
        // The lists when it comes: a listed bill, a closed trade.
        std::function<void(TTestLists&)> Lists;
        // Which of the posts (0: the EURUSD buy, 1: the GBPUSD sell, 2: the close of 100001, 3: the close of
        // 100002), -1 none.
        int Answers;
    };
    // Copies Ticket and Bill into the returned lambda, so each case lists its own bill when the
    // case runs.
    const auto Listed = [](const char* Ticket, std::shared_ptr<TCustBillItem> Bill) {
        return [=](TTestLists& L) { L.List(Ticket, Bill); };
    };
    const auto None = [](TTestLists&) {};
    // These cases show how a result picks its post. A listed filled ticket picks by the bill's
    // symbol and side (GBPUSD sell, post 1). An unlisted or empty ticket goes to the earliest new
    // order (post 0). A close naming an open position, or a close ticket that Closed maps to
    // 100002, picks post 3. An unknown close ticket goes to the earliest close (post 2). No posts
    // here await pending or close-all results.
    const TCase Cases[] = {
        { "a filled order whose bill is listed", TradeCmd::ResultNew, Result("100010"),
          Listed("100010", OrderOf("GBPUSD", 0, 1)), 1 },
        { "a filled order not listed yet", TradeCmd::ResultNew, Result("100010"), None, 0 },
        { "a refused order", TradeCmd::ResultNew, Result("", false), None, 0 },
        { "a pending order's result", TradeCmd::ResultPending, Result("100010"), None, -1 },
        { "a close naming its position", TradeCmd::ResultClose, Result("100002", false),
          Listed("100002", OrderOf("EURUSD", 1, 1)), 3 },
        { "a close whose ticket the closed trades list", TradeCmd::ResultClose, Result("100020"),
          [](TTestLists& L) { L.Closed["100020"] = "100002"; }, 3 },
        { "a close of another open position", TradeCmd::ResultClose, Result("100005"),
          Listed("100005", OrderOf("EURUSD", 1, 1)), -1 },
        { "a close ticket the lists do not show yet", TradeCmd::ResultClose, Result("100020"), None, 2 },
        { "a close-all's result", TradeCmd::ResultCloseAll, Result("100020"), None, -1 },
    };
    for (const TCase& C : Cases) {
        TTradePosts Posts;
        // Sent in this order on link 1, so Answers indexes these ids.
        const uint64_t Ids[] = {
            Send(Posts, TradeCmd::NewBill, OrderOf("EURUSD", 1, 1)),
            Send(Posts, TradeCmd::NewBill, OrderOf("GBPUSD", 0, 1)),
            Send(Posts, TradeCmd::CloseBill, CloseOf("100001")),
            Send(Posts, TradeCmd::CloseBill, CloseOf("100002")),
        };
        TTestLists Lists;
        C.Lists(Lists);
        const auto Answered = Posts.TakeAnswered(C.ResultCmd, C.Result, Lists.View());
        ASSERT_EQ(Answered.has_value(), C.Answers >= 0) << C.Name;
        if (Answered) {
            EXPECT_EQ(Answered->Id, Ids[C.Answers]) << C.Name;
        }
        // An answered post leaves the list (3 left); an unanswered result leaves all 4.
        EXPECT_EQ(Posts.Count(), C.Answers >= 0 ? 3u : 4u) << C.Name << ": the answered post is taken out";
    }
}

TEST(TradePosts, ACloseAllsResultsNeitherEndItNorShowTheDeskPastIt)
{
    TTradePosts Posts;
    TSilentReceiver CloseAll;
    const uint64_t Id = Send(Posts, TradeCmd::CloseAll, nullptr, &CloseAll);
    // Both results go to the one close-all and carry its receiver; neither removes it.
    for (const char* Ticket : { "100020", "100021" }) {
        const auto Answered = Posts.TakeAnswered(TradeCmd::ResultCloseAll, Result(Ticket), TTestLists().View());
        ASSERT_TRUE(Answered) << Ticket;
        EXPECT_EQ(Answered->Receiver, &CloseAll);
    }
    EXPECT_NE(Posts.Holding(TradeCmd::CloseAll, nullptr), nullptr) << "still counting: a second one waits";
    // The results could be another close-all's, so this one can still be refused: TakeRefused
    // gives it.
    const auto Refused = Posts.TakeRefused();
    ASSERT_TRUE(Refused) << "a result may be an earlier close-all's: this one may still be refused";
    EXPECT_EQ(Refused->Id, Id);
}

TEST(TradePosts, TheListsSettleAPostNobodyAnsweredAndItsLateAnswerIsStillItsOwn)
{
    TTradePosts Posts;
    TTestLists Lists;
    // An EURUSD buy of one lot was open before the order: the one after it is the order's.
    Lists.List("100003", OrderOf("EURUSD", 1, 1));
    const uint64_t Order = Posts.Reserve(TradeCmd::NewBill, nullptr, OrderOf("EURUSD", 1, 1));
    // Records 100003 as listed before the order, so settling will not take that bill as the
    // order's.
    Posts.NoteListed(Order, { "100003" }, 0);
    Posts.MarkSent(Order, 1);
    const uint64_t Close = Send(Posts, TradeCmd::CloseBill, CloseOf("100001"));
    // The 2 matches the two lots that 100001 is listed with just after.
    Posts.NoteListed(Close, {}, 2);
    Lists.List("100001", OrderOf("EURUSD", 0, 2));
    // After GiveUp, neither post waits any longer and only the lists can settle them; Unsettled(1)
    // now reports that.
    Posts.GiveUp(Order);
    Posts.GiveUp(Close);
    EXPECT_TRUE(Posts.Unsettled(1));

    Lists.List("100011", OrderOf("EURUSD", 1, 1));
    // Changed after listing: the lists are read at Settle, so the fate's price is 1.08507.
    Lists.Bills["100011"]->OpenPrice = 1.08507;
    // The first Settle of each post returns true; a second Settle of the same post returns false.
    ASSERT_TRUE(Posts.Settle(Order, Lists.View()));
    ASSERT_TRUE(Posts.Settle(Close, Lists.View()));
    EXPECT_FALSE(Posts.Unsettled(1));
    EXPECT_FALSE(Posts.Settle(Order, Lists.View())) << "settled once";
    const TTradePost* O = Posts.Find(Order);
    ASSERT_NE(O, nullptr);
    EXPECT_TRUE(O->Fate.CarriedOut);
    EXPECT_EQ(O->Fate.Ticket, "100011") << "not the bill listed before it";
    EXPECT_DOUBLE_EQ(O->Fate.Price, 1.08507);
    // 100001 is still listed open with 2 lots and no CloseQty, so the close is not carried out.
    EXPECT_FALSE(Posts.Find(Close)->Fate.CarriedOut) << "its position is still open with its two lots";
    EXPECT_EQ(Posts.Holding(TradeCmd::NewBill, OrderOf("EURUSD", 1, 1).get()), nullptr);

    // A new order of the same kind goes out; the settled order's late result is the settled order's, a failure
    // the close's (the lists showed it not carried out), and the new order's result its own.
    const uint64_t Next = Send(Posts, TradeCmd::NewBill, OrderOf("EURUSD", 1, 1));
    // The result names 100011, the settled order's fate ticket, so it goes to that order and not
    // to Next, though both are EURUSD buys of 1 lot.
    auto Answered = Posts.TakeAnswered(TradeCmd::ResultNew, Result("100011"), Lists.View());
    ASSERT_TRUE(Answered);
    EXPECT_EQ(Answered->Id, Order);
    // The close's fate shows it not carried out, so this failed close result is still the close's.
    Answered = Posts.TakeAnswered(TradeCmd::ResultClose, Result("", false), Lists.View());
    ASSERT_TRUE(Answered);
    EXPECT_EQ(Answered->Id, Close);
    Answered = Posts.TakeAnswered(TradeCmd::ResultNew, Result("100012"), Lists.View());
    ASSERT_TRUE(Answered);
    EXPECT_EQ(Answered->Id, Next);
    // All three answered posts are gone.
    EXPECT_EQ(Posts.Count(), 0u);
}

TEST(TradePosts, AClosesPositionGoneOrSmallerShowsItCarriedOut)
{
    struct TCase
    {
        const char* Name;
        bool Listed;
        int32_t CloseQty;
        bool CarriedOut;
    };
    // A position gone from the lists, or one with CloseQty 1 of 2 lots, counts as closed; a
    // position still open with CloseQty 0 does not.
    for (const TCase& C : { TCase { "gone", false, 0, true }, TCase { "one lot of two closed", true, 1, true },
                            TCase { "as it was", true, 0, false } }) {
        TTradePosts Posts;
        TTestLists Lists;
        const uint64_t Close = Send(Posts, TradeCmd::CloseBill, CloseOf("100001"));
        Posts.NoteListed(Close, {}, 2);
        if (C.Listed) {
            Lists.List("100001", OrderOf("EURUSD", 0, 2));
            Lists.Bills["100001"]->CloseQty = C.CloseQty;
        }
        ASSERT_TRUE(Posts.Settle(Close, Lists.View())) << C.Name;
        EXPECT_EQ(Posts.Find(Close)->Fate.CarriedOut, C.CarriedOut) << C.Name;
        // A settled post is answered only as the lists showed it.
        EXPECT_EQ(Posts.TakeAnswered(TradeCmd::ResultClose, Result("100001", false), Lists.View()).has_value(),
                  !C.CarriedOut)
            << C.Name;
    }
}

TEST(TradePosts, AForgottenReceiverCancelsWhatItHasNotSentAndItsOtherPostsStillWaitTheirTime)
{
    TTradePosts Posts;
    TSilentReceiver Receiver;
    const uint64_t Sent = Send(Posts, TradeCmd::NewBill, OrderOf("EURUSD", 1, 1), &Receiver);
    const uint64_t All = Send(Posts, TradeCmd::CloseAll, nullptr, &Receiver);
    const uint64_t Unsent = Posts.Reserve(TradeCmd::CloseBill, &Receiver, CloseOf("100001"));
    // Of the receiver's three posts, only the close is unsent, and OfReceiver gives it here.
    EXPECT_EQ(Posts.OfReceiver(&Receiver)->Id, Unsent);
    // Forget drops the unsent post, leaves the sent order waiting, and finishes the close-all.
    Posts.Forget(&Receiver);
    EXPECT_EQ(Posts.Find(Unsent), nullptr);
    ASSERT_NE(Posts.Find(Sent), nullptr);
    EXPECT_EQ(Posts.Find(Sent)->State, TPostState::Waiting) << "the desk may still deal it in its time";
    EXPECT_TRUE(Posts.Find(All)->Finished) << "nobody counts the close-all's results";
    EXPECT_FALSE(Posts.Unsettled(1));
    // Once the order's waiting is over, it needs settling by the lists even without a receiver.
    Posts.GiveUp(Sent);
    EXPECT_TRUE(Posts.Unsettled(1)) << "its time is over: the lists will settle it";
    // Its receiver was forgotten, so the answer carries no receiver.
    const auto Answered = Posts.TakeAnswered(TradeCmd::ResultNew, Result("100001"), TTestLists().View());
    ASSERT_TRUE(Answered);
    EXPECT_EQ(Answered->Receiver, nullptr);
    EXPECT_TRUE(Answered->Watched) << "its dialog is gone: the trader is told";
}
