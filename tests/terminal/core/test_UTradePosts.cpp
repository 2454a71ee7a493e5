// Which post an answer belongs to: a refusal to the one post the desk may still refuse, a trade result to the
// post of its kind, and what the desk has been seen past.

#include "UClientTrading.h"
#include "UCustBillItem.h"
#include "UTradeCommands.h"
#include "UTradePosts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::shared_ptr<const TCustBillItem> CloseOf(const std::string& Position)
{
    auto Bill = std::make_shared<TCustBillItem>();
    Bill->RefBillId = Position;
    return Bill;
}

uint64_t Send(TTradePosts& Posts, uint16_t Cmd, std::shared_ptr<const TCustBillItem> Bill = nullptr)
{
    const uint64_t Id = Posts.Reserve(Cmd, nullptr, std::move(Bill));
    Posts.MarkSent(Id);
    return Id;
}

class TSilentReceiver : public TTradeResultReceiver
{
public:
    void DoTradeResult(uint16_t, const TTradeResultRec&) override { }
    void DoPostRefused(int32_t) override { }
};

const TTradePosts::TIsOpen NoneOpen = [](const std::string&) { return false; };

} // namespace

TEST(TradePosts, OnlyOrdersAndClosesWaitForTheirResultAndAReservedOneCountsAlready)
{
    TTradePosts Posts;
    for (const uint16_t Cmd : { TradeCmd::CustomerRefresh, TradeCmd::CloseAll, TradeCmd::ClientReady })
        Send(Posts, Cmd);
    for (const uint16_t Cmd : { TradeCmd::NewBill, TradeCmd::CloseBill, TradeCmd::CloseAll }) {
        EXPECT_FALSE(Posts.Waiting(Cmd)) << Cmd;
        const uint64_t Id = Posts.Reserve(Cmd, nullptr, nullptr);
        EXPECT_EQ(Posts.Waiting(Cmd), Cmd != TradeCmd::CloseAll) << Cmd << ": not yet sent";
        Posts.Cancel(Id);
        EXPECT_FALSE(Posts.Waiting(Cmd)) << Cmd;
    }
}

TEST(TradePosts, ARefusalBelongsToTheFirstPostSentThatTheDeskHasNotBeenSeenPast)
{
    TTradePosts Posts;
    EXPECT_FALSE(Posts.TakeRefused()) << "nothing posted";
    const uint64_t Refresh = Send(Posts, TradeCmd::CustomerRefresh);
    // A post being sent after it: its refusal could not be told from the refresh's until the desk is past it.
    const uint64_t Order = Posts.Reserve(TradeCmd::NewBill, nullptr, nullptr);
    EXPECT_TRUE(Posts.OtherMayBeRefused(Order));
    EXPECT_FALSE(Posts.OtherMayBeRefused(Refresh)) << "the order is not sent yet";
    const uint64_t Mark = Posts.SendMark(); // a probe goes out and is answered
    Posts.Passed(Mark);
    EXPECT_FALSE(Posts.OtherMayBeRefused(Order));
    EXPECT_EQ(Posts.Count(), 1u) << "the refresh is done: it awaits no result";
    Posts.MarkSent(Order);
    const auto Refused = Posts.TakeRefused();
    ASSERT_TRUE(Refused);
    EXPECT_EQ(Refused->Cmd, TradeCmd::NewBill);
    EXPECT_FALSE(Posts.TakeRefused()) << "refused once";
    EXPECT_EQ(Posts.Count(), 0u);
}

TEST(TradePosts, AnOrderPassedByTheDeskStillAwaitsItsLateResult)
{
    TTradePosts Posts;
    Send(Posts, TradeCmd::NewBill);
    Posts.Passed(Posts.SendMark());
    EXPECT_FALSE(Posts.TakeRefused()) << "the desk took it: no refusal of it can come";
    EXPECT_TRUE(Posts.Waiting(TradeCmd::NewBill));
    EXPECT_FALSE(Posts.TakeAnswered(TradeCmd::ResultClose, "", NoneOpen)) << "a close's result is not an order's";
    const auto Answered = Posts.TakeAnswered(TradeCmd::ResultPending, "100001", NoneOpen);
    ASSERT_TRUE(Answered);
    EXPECT_EQ(Answered->Cmd, TradeCmd::NewBill);
    EXPECT_FALSE(Posts.Waiting(TradeCmd::NewBill));
}

TEST(TradePosts, AResultPassesThePostsSentBeforeItsPost)
{
    TTradePosts Posts;
    Send(Posts, TradeCmd::ClientReady);
    Send(Posts, TradeCmd::CloseAll);
    Send(Posts, TradeCmd::NewBill);
    ASSERT_TRUE(Posts.TakeAnswered(TradeCmd::ResultCloseAll, "7", NoneOpen));
    EXPECT_EQ(Posts.Count(), 1u) << "the ready notice was handled before the close-all";
    const auto Refused = Posts.TakeRefused();
    ASSERT_TRUE(Refused);
    EXPECT_EQ(Refused->Cmd, TradeCmd::NewBill);
}

TEST(TradePosts, ACloseIsAnsweredByTheResultNamingItsPositionOrNone)
{
    struct TCase
    {
        const char* Ticket;
        bool Open;
        bool Answers;
    };
    const TCase Cases[] = {
        { "100001", true, true }, // its position
        { "", true, true }, // the desk names none
        { "100002", true, false }, // another open position's close
        { "100002", false, true }, // no open position: the desk's name for this one
    };
    for (const TCase& C : Cases) {
        TTradePosts Posts;
        Send(Posts, TradeCmd::CloseBill, CloseOf("100001"));
        const auto Answered
            = Posts.TakeAnswered(TradeCmd::ResultClose, C.Ticket, [&](const std::string&) { return C.Open; });
        EXPECT_EQ(Answered.has_value(), C.Answers) << C.Ticket << (C.Open ? " open" : " gone");
        EXPECT_EQ(Posts.Waiting(TradeCmd::CloseBill), !C.Answers) << C.Ticket;
    }
}

TEST(TradePosts, AForgottenReceiverGetsNoAnswerButThePostStillWaits)
{
    TTradePosts Posts;
    TSilentReceiver Receiver;
    const uint64_t Id = Posts.Reserve(TradeCmd::NewBill, &Receiver, nullptr);
    Posts.MarkSent(Id);
    Posts.Forget(&Receiver);
    EXPECT_TRUE(Posts.Waiting(TradeCmd::NewBill));
    const auto Answered = Posts.TakeAnswered(TradeCmd::ResultNew, "100001", NoneOpen);
    ASSERT_TRUE(Answered);
    EXPECT_EQ(Answered->Receiver, nullptr);
    EXPECT_TRUE(Answered->Watched) << "its dialog is gone: the trader is told";
}
