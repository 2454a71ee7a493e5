/*
 * Keeps one trading session over a link to the trading desk, in two styles of exchange. Queries,
 * sign-in and edits go through DoRequest, which waits for the matching reply. Orders, closes and
 * the like go through Post, which sends without waiting and tracks the post in FPosts until a
 * pushed trade result, a pushed error, a timeout or the reloaded position lists settle it. Every
 * pushed message enters through ClientRecvMessage and ReadPush, which update the shared lists,
 * raise their change events and route results to the registered receivers. FLink counts
 * connections: after a reconnect the session signs in again and settles what went out on the old
 * link before new posts may leave.
 */
#include "UClientTrading.h"

#include "TMemoryStream.h"
#include "UClientConfig.h"
#include "UCompanys.h"
#include "UCustBillItem.h"
#include "UCustFunds.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UDbcs.h"
#include "UIPTrading.h"
#include "UMails.h"
#include "UProducts.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UTickContainer.h"
#include "UTradeCommands.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// Built-in default texts, UTF-8 here and in the code page on use.
const char* const TextPasswordFailed = "修改密码失败";
const char* const TextSerialize = "对象序列化错误";
const char* const TextRegisterFailed = "新建账户未知错误.";
const char* const TextLoginFailed = "帐号或密码错误，登录失败.";
const char* const TextTradeFailed = "交易发生未知错误.";
const char* const TextPostWaiting = "上一笔交易请求还没有得到服务器的回复,请稍后再试.\n请查看持仓和挂单列表.";
const char* const TextWaitsFor = "等待回复的是: ";
const char* const TextCancelled = "订单还没有发出,已经取消.";

// 41 bytes: a 20-byte CustId field, the kind byte at offset 20, then a 20-byte digest field from
// offset 21 to 40.
constexpr size_t PasswordRecordSize = 41;
constexpr size_t PasswordFieldSize = 20;

// True for the four pushed trade-result commands; ReadPush routes these to TradeResultReceived
// before its switch.
bool IsTradeResultPush(uint16_t Cmd)
{
    return Cmd == TradeCmd::ResultNew || Cmd == TradeCmd::ResultClose || Cmd == TradeCmd::ResultPending
        || Cmd == TradeCmd::ResultCloseAll;
}

// The server's code: the first int32 of a reply's data; a reply too short to carry one is unreadable.
int ReplyCode(const std::string& Data)
{
    // The int32 is copied in host byte order. A 2-byte reply, for example, yields
    // ErrReplyUnreadable rather than reading past the data.
    if (Data.size() < sizeof(int32_t))
        return TClientTrading::ErrReplyUnreadable;
    int32_t Code;
    std::memcpy(&Code, Data.data(), sizeof(Code));
    return Code;
}

// The property record of Obj as a request's data; false when it does not fit a request.
bool RequestRecord(const TRecordObject* Obj, std::string& Data)
{
    // A serializer exception and a record larger than MaxRequestSize both fail the same way, so
    // callers cannot tell the two apart.
    TMemoryStream Stream;
    try {
        PropRecord::WriteRecord(*Obj, Stream);
    } catch (const std::exception&) {
        return false;
    }
    if (Stream.Size() > TClientTrading::MaxRequestSize)
        return false;
    Data = Stream.Bytes();
    return true;
}

// A field of the password record: at most Size - 1 bytes, NUL-padded.
void PutPaddedField(std::string& Record, size_t Offset, const std::string& Value)
{
    // A 19-byte cap keeps the field's last byte NUL. A 25-byte CustId keeps its first 19 bytes,
    // and a 5-byte one fills bytes 0 to 4 and leaves 5 to 19 zero. Equal lengths in replace keep
    // the record at 41 bytes.
    const size_t Count = std::min(Value.size(), PasswordFieldSize - 1);
    Record.replace(Offset, Count, Value, 0, Count);
}

// Runs Call and logs any exception under Where instead of letting it propagate; used wherever a
// callback or Qt event could otherwise throw out of the session.
void CallGuarded(const char* Where, const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const std::exception& E) {
        USysDebugLog::LogMsg(std::string(Where) + " Failed " + E.what());
    } catch (...) {
        USysDebugLog::LogMsg(std::string(Where) + " Failed");
    }
}

} // namespace

// A receiver destroyed first unhooks itself, so the session holds no pointer to it. FSession is
// null once the session is gone, because the session's destructor clears it.
TTradeResultReceiver::~TTradeResultReceiver()
{
    if (FSession)
        FSession->ClearTradeDlg(this);
}

// The link is made once and lives as long as the session. Its receive and connect callbacks
// capture this, which is why the destructor clears them before the link goes.
TClientTrading::TClientTrading(QObject* Owner)
    : QObject(Owner)
    , FClient(std::make_unique<TIPClientTrading>())
{
    // Packed framing and automatic reconnection are set before any activation; every reconnect
    // then arrives at ClientConnected.
    FClient->Packed = true;
    FClient->AutoReconnect = true;
    FClient->OnRecvMessage = [this](TIPClientTrading*, uint32_t Id, uint16_t Cmd, const char* Data, size_t Len) {
        ClientRecvMessage(Id, Cmd, Data, Len);
    };
    FClient->OnConnected = [this](TIPClientBase*, const std::string&, int) { ClientConnected(); };
}

TClientTrading::~TClientTrading()
{
    // Each registered receiver is detached, so its own destructor does not call back into a
    // destroyed session.
    if (FTradeDlg)
        FTradeDlg->FSession = nullptr;
    if (FCloseAll)
        FCloseAll->FSession = nullptr;
    // The link goes first, so none of its events reaches a half-destroyed session.
    FClient->OnRecvMessage = nullptr;
    FClient->OnConnected = nullptr;
    FClient.reset();
}

// Shared by the trade-dialog and close-all slots. Replacing a different receiver detaches it and
// has FPosts forget it, so later results for its posts are not delivered to it. Registering the
// same receiver again forgets nothing, and passing null only clears the slot.
void TClientTrading::Register(TTradeResultReceiver*& Slot, TTradeResultReceiver* Receiver)
{
    if (Slot && Slot != Receiver) {
        Slot->FSession = nullptr;
        FPosts.Forget(Slot);
    }
    Slot = Receiver;
    if (Receiver)
        Receiver->FSession = this;
}

void TClientTrading::SetTradeDlg(TTradeResultReceiver* Dlg)
{
    Register(FTradeDlg, Dlg);
}

void TClientTrading::SetCloseAllReceiver(TTradeResultReceiver* Receiver)
{
    Register(FCloseAll, Receiver);
}

// Only the slot that actually holds Dlg is cleared; the trade-dialog slot is checked first, and a
// receiver held by neither is ignored.
void TClientTrading::ClearTradeDlg(TTradeResultReceiver* Dlg)
{
    if (!Dlg)
        return;
    if (FTradeDlg == Dlg)
        SetTradeDlg(nullptr);
    else if (FCloseAll == Dlg)
        SetCloseAllReceiver(nullptr);
}

// Without Resources the built-in default is returned. Otherwise the code is looked up, with
// Default as the fallback text.
std::string TClientTrading::GetErrorText(int Code, const std::string& Default) const
{
    if (!Resources)
        return Default;
    return Resources->GetResById("", Code, Default);
}

// Does nothing when the wish matches the current connected state. Switching on first resets the
// link, then applies Timeout and, when a Config is set, its host, trade port and proxy.
void TClientTrading::SetActive(bool Value)
{
    if (Value == FClient->GetConnected())
        return;
    if (!Value) {
        FClient->SetActive(false);
        return;
    }
    FClient->SetActive(false);
    FClient->Timeout = Timeout;
    if (Config) {
        FClient->RemoteHost = Config->ZUB_Host;
        FClient->RemotePort = Config->Trade_Port;
        Config->ApplyProxy(*FClient);
    }
    FClient->SetActive(true);
}

bool TClientTrading::GetConnected() const
{
    return FClient->GetConnected();
}

// Mark is taken before the request. Only when a reply actually arrives are posts sent before that
// mark reported to FPosts as passed; a failed request reports nothing and leaves Reply untouched.
bool TClientTrading::DoRequest(uint16_t Cmd, const std::string& Data, TReply& Reply)
{
    uint16_t ReplyCmd = 0;
    const char* ReplyData = nullptr;
    size_t ReplyLen = 0;
    const uint64_t Mark = FPosts.SendMark();
    if (!FClient->Request(Cmd, Data.data(), Data.size(), ReplyCmd, ReplyData, ReplyLen))
        return false;
    Reply.Cmd = ReplyCmd;
    Reply.Data.assign(ReplyData, ReplyLen);
    FPosts.Passed(Mark);
    return true;
}

// Empty when no earlier post holds back one of kind Cmd for Bill. Except excludes the asking
// post's own id, and 0 excludes none.
std::string TClientTrading::HoldText(uint16_t Cmd, const TCustBillItem* Bill, uint64_t Except) const
{
    const TTradePost* Holder = FPosts.Holding(Cmd, Bill, Except);
    if (!Holder)
        return {};
    // When the holding post has a bill, the text also describes what it was waiting for, built by
    // PostedFacts.
    std::string Text = GetErrorText(ErrPostWaiting, FromUtf8(TextPostWaiting));
    if (Holder->Bill)
        Text += "\n" + FromUtf8(TextWaitsFor) + OrderRules::PostedText(PostedFacts(Holder->Cmd, *Holder->Bill));
    return Text;
}

// Collects the texts describing a post. Ticket is set only for a close, taken from its RefBillId.
// Lots fall back to a DAmount of 0 and the name to the raw symbol when Products is unset.
OrderRules::TLateAnswerFacts TClientTrading::PostedFacts(uint16_t PostCmd, const TCustBillItem& Bill) const
{
    const TProductItem* Product = Products ? Products->GetBySymbol(Bill.Symbol) : nullptr;
    OrderRules::TLateAnswerFacts Facts;
    Facts.Close = PostCmd == TradeCmd::CloseBill;
    Facts.Market = Bill.stype == "MO";
    Facts.Ticket = Facts.Close ? Bill.RefBillId : std::string();
    Facts.SideText = Resources ? Resources->GetRes("", OrderRules::SideKey(Bill.stype, Bill.itype), "") : "";
    Facts.Lots = OrderRules::LotsText(Bill.Amount, Product ? Product->DAmount : 0);
    Facts.ProductName = Products ? Products->GetSymbolName(Bill.Symbol) : Bill.Symbol;
    return Facts;
}

// Open positions first, then pending orders; a list that is not set contributes nothing.
std::vector<const TCustBillItem*> TClientTrading::ListedBills() const
{
    std::vector<const TCustBillItem*> Listed;
    for (TCustBills* List : { OpenBills, PendBills })
        for (int I = 0; List && I < List->GetCount(); ++I)
            Listed.push_back(List->GetItem(I));
    return Listed;
}

// Returns true only after a round in which nothing ran the event loop. That means no reconnect was
// started, no probe was sent, no settling was done, FLink is unchanged and no post was sent since
// Mark. Each of these would make the earlier checks stale.
bool TClientTrading::MakeWay(uint64_t Id, std::string& ErrMsg)
{
    QPointer<TClientTrading> Self(this);
    // Each wait runs the event loop: the link may drop and sign in again, other posts may go out, the post may be
    // cancelled. So every step is taken again until one round needed no wait.
    for (;;) {
        const uint64_t Link = FLink;
        const uint64_t Mark = FPosts.SendMark();
        bool Waited = false;
        if (!FClient->GetConnected()) {
            FClient->SetActive(true);
            Waited = true;
        }
        // SetActive may run the event loop, and the session may be destroyed there; no member is
        // touched after that.
        if (!Self)
            return false;
        // A post made while a new link signs in runs inside that sign-in's wait: it cannot wait for it to end,
        // and must not go out before it.
        if (!FClient->GetConnected() || FReconnecting > 0) {
            ErrMsg = GetErrorText(ErrNoReply, "");
            return false;
        }
        if (!FPosts.Find(Id)) {
            ErrMsg = FromUtf8(TextCancelled);
            return false;
        }
        // The answers of posts nobody waits for could be taken for this one's: the lists say first what became
        // of them.
        if (FPosts.Unsettled(FLink)) {
            if (!SettleUnanswered() || !Self) {
                if (Self)
                    ErrMsg = GetErrorText(ErrNoReply, "");
                return false;
            }
            continue;
        }
        // Find succeeded earlier in this same round and nothing since ran the event loop, so Post
        // is not null here.
        const TTradePost* Post = FPosts.Find(Id);
        const std::string Held = HoldText(Post->Cmd, Post->Bill.get(), Id);
        if (!Held.empty()) {
            USysDebugLog::LogFmt("Post %u not sent: one before it that its answer could be taken for has no answer "
                                 "yet",
                                 static_cast<unsigned>(Post->Cmd));
            ErrMsg = Held;
            return false;
        }
        // Each probe's reply passes the posts sent before it; one sent meanwhile needs another.
        if (FPosts.OtherMayBeRefused(Id)) {
            TReply Reply;
            if (!DoRequest(TIPClientTrading::ProbeCmd, TIPClientTrading::ProbeData(), Reply)) {
                if (Self)
                    ErrMsg = GetErrorText(ErrNoReply, "");
                return false;
            }
            if (!Self)
                return false;
            continue;
        }
        // Reached after a reconnect wait, or if the link or the send mark moved: the loop checks
        // everything once more.
        if (!Waited && Link == FLink && Mark == FPosts.SendMark())
            return true;
    }
}

// Every failure path cancels the reserved id, so FPosts keeps no post that never left. ErrMsg is
// set on each failure except when the session itself was destroyed during MakeWay.
bool TClientTrading::Post(uint16_t Cmd, const std::string& Data, TTradeResultReceiver* Receiver,
                          std::shared_ptr<const TCustBillItem> Bill, std::string& ErrMsg)
{
    // Reserved at once, so that a second post of its kind made while this one waits for the desk is held by it.
    const uint64_t Id = FPosts.Reserve(Cmd, Receiver, Bill);
    // A new order records the tickets of already listed bills that match it under SameOrder. A
    // close records the open quantity still left on its position, Qty minus CloseQty; a close
    // whose position is not listed records nothing.
    if (Bill && Cmd == TradeCmd::NewBill) {
        std::vector<std::string> Tickets;
        for (const TCustBillItem* Listed : ListedBills())
            if (TTradePosts::SameOrder(*Listed, *Bill))
                Tickets.push_back(Listed->BillId);
        FPosts.NoteListed(Id, std::move(Tickets), 0);
    } else if (Bill && Cmd == TradeCmd::CloseBill) {
        TCustBillItem* Position = nullptr;
        if (OpenBills && OpenBills->FindBillId(Bill->RefBillId, Position))
            FPosts.NoteListed(Id, {}, Position->Qty - Position->CloseQty);
    }
    QPointer<TClientTrading> Self(this);
    if (!MakeWay(Id, ErrMsg)) {
        if (Self)
            FPosts.Cancel(Id);
        return false;
    }
    // No Self check is needed here: MakeWay returns true only after a round that ran no event
    // loop.
    if (!FClient->PostData(Cmd, Data.data(), Data.size())) {
        FPosts.Cancel(Id);
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    FPosts.MarkSent(Id, FLink);
    if (TTradePosts::AwaitsResult(Cmd)) {
        // Whoever waits, the wait ends: a post given up is settled from the lists before one its answer could be
        // taken for goes out.
        const int Wait = AnswerTimeout ? AnswerTimeout() : Timeout;
        // The timer is tied to this session, so Qt drops it if the session goes first. GiveUpPost
        // ignores it if the post was already answered or settled.
        QTimer::singleShot(Wait, this, [this, Id] { CallGuarded("TClientTrading.GiveUpPost", [&] { GiveUpPost(Id); }); });
        if (Receiver)
            CallGuarded("TClientTrading.PostSent", [&] { Receiver->DoPostSent(); });
    }
    return true;
}

// Acts only on a post still in the Waiting state. The receiver is read before GiveUp, and the
// record is not used after it; the receiver then learns its wait has ended.
void TClientTrading::GiveUpPost(uint64_t Id)
{
    const TTradePost* Post = FPosts.Find(Id);
    if (!Post || Post->State != TPostState::Waiting)
        return;
    TTradeResultReceiver* Receiver = Post->Receiver;
    USysDebugLog::LogFmt("Post %u has no answer in time: given up, still the desk's to answer",
                         static_cast<unsigned>(Post->Cmd));
    FPosts.GiveUp(Id);
    if (Receiver)
        Receiver->DoPostGivenUp();
}

// Only a post not yet sent, with SentSeq 0, can be withdrawn. For a sent post, or a receiver with
// none, this returns false.
bool TClientTrading::CancelPost(const TTradeResultReceiver* Receiver)
{
    const TTradePost* Post = FPosts.OfReceiver(Receiver);
    if (!Post || Post->SentSeq != 0)
        return false;
    USysDebugLog::LogFmt("Post %u cancelled before it was sent", static_cast<unsigned>(Post->Cmd));
    FPosts.Cancel(Post->Id);
    return true;
}

// True while some post of any kind would hold back a new close-all; it passes no bill and excludes
// no id.
bool TClientTrading::CloseAllWaiting() const
{
    return FPosts.Holding(TradeCmd::CloseAll, nullptr, 0) != nullptr;
}

// The callbacks capture this and read the live lists on each call, so a TPostLists must not
// outlive the session.
TPostLists TClientTrading::Lists() const
{
    TPostLists L;
    L.FindBill = [this](const std::string& Ticket) -> const TCustBillItem* {
        TCustBillItem* Bill = nullptr;
        for (TCustBills* List : { OpenBills, PendBills })
            if (List && List->FindBillId(Ticket, Bill))
                return Bill;
        return nullptr;
    };
    L.IsOpen = [this](const std::string& Ticket) {
        TCustBillItem* Bill = nullptr;
        return OpenBills && OpenBills->FindBillId(Ticket, Bill);
    };
    // Maps a closing ticket to the ticket of the position it closed, by scanning the history; an
    // empty ticket or a missing Historys yields an empty string.
    L.ClosedPosition = [this](const std::string& CloseTicket) {
        for (int I = 0; Historys && !CloseTicket.empty() && I < Historys->GetCount(); ++I)
            if (SameText(Historys->GetItem(I)->CLOSEBILLID, CloseTicket))
                return Historys->GetItem(I)->OPENBILLID;
        return std::string();
    };
    L.Listed = [this] { return ListedBills(); };
    return L;
}

// Requests state 1 and then state 2 bills. The first reply is read into the open positions as
// BillsFull, the second into the pending orders as PendBillsFull. Each request may run the event
// loop, hence a Self check after each step, and any failure stops at once.
bool TClientTrading::ReloadBills()
{
    if (!Customer)
        return false;
    QPointer<TClientTrading> Self(this);
    for (const int32_t State : { 1, 2 }) {
        TCustBill_Query Query;
        Query.CustId = Customer->CustId;
        Query.BillState = State;
        Query.CustiType = -1;
        Query.subCust = 1;
        std::string Data;
        TReply Reply;
        if (!RequestRecord(&Query, Data) || !DoRequest(TradeCmd::Bills, Data, Reply) || !Self)
            return false;
        if (Reply.Cmd != TradeCmd::Bills && Reply.Cmd != TradeCmd::QueryOk && Reply.Cmd != TradeCmd::BillsFull
            && Reply.Cmd != TradeCmd::PendBillsFull)
            return false;
        // Read as the full lists the desk pushes.
        const bool Read = State == 1 ? BillsReceived(TradeCmd::BillsFull, Reply.Data.data(), Reply.Data.size())
                                     : PendBillsReceived(TradeCmd::PendBillsFull, Reply.Data.data(), Reply.Data.size());
        if (!Self || !Read)
            return false;
    }
    return true;
}

// Returns true at once when nothing is unsettled on the current link. It fails if the lists cannot
// be reloaded or the session went away while they did.
bool TClientTrading::SettleUnanswered()
{
    const std::vector<uint64_t> Ids = FPosts.UnsettledIds(FLink);
    if (Ids.empty())
        return true;
    QPointer<TClientTrading> Self(this);
    if (!ReloadBills() || !Self)
        return false;
    // The waits ran the event loop: one answered or settled meanwhile is settled no more.
    const std::vector<uint64_t> Still = FPosts.UnsettledIds(FLink);
    // Receivers are told only after every post has been settled, so a receiver that posts again
    // sees FPosts already updated.
    std::vector<TTradePost> Settled;
    for (const uint64_t Id : Ids)
        if (std::find(Still.begin(), Still.end(), Id) != Still.end())
            if (auto Post = FPosts.Settle(Id, Lists()))
                Settled.push_back(std::move(*Post));
    for (const TTradePost& Post : Settled)
        TellSettled(Post);
    return true;
}

// Settles the close posts that FPosts judges carried out from the current lists, and then tells
// about them, as SettleUnanswered does.
void TClientTrading::SettleClosedPositions()
{
    const TPostLists L = Lists();
    std::vector<TTradePost> Settled;
    for (const uint64_t Id : FPosts.ClosesShownCarriedOut(L))
        if (auto Post = FPosts.Settle(Id, L))
            Settled.push_back(std::move(*Post));
    for (const TTradePost& Post : Settled)
        TellSettled(Post);
}

// A post's receiver hears of its fate directly. Without one, the fate is raised as a late answer
// only for a watched post and only when OnLateAnswer is set; otherwise it is only logged.
void TClientTrading::TellSettled(const TTradePost& Post)
{
    USysDebugLog::LogFmt("Post %u settled from the lists: %s", static_cast<unsigned>(Post.Cmd),
                         Post.Fate.CarriedOut ? "carried out" : "not carried out");
    if (Post.Receiver) {
        CallGuarded("TClientTrading.TellSettled", [&] { Post.Receiver->DoPostSettled(Post.Fate); });
        return;
    }
    if (!Post.Watched || !OnLateAnswer)
        return;
    TLateAnswer Answer;
    Answer.PostCmd = Post.Cmd;
    Answer.Bill = Post.Bill;
    Answer.Settled = true;
    Answer.Fate = Post.Fate;
    OnLateAnswer(Answer);
}

// The post keeps its own copy of the bill, so the caller's item may change or go away while the
// post waits. The receiver is whichever trade dialog is registered at this moment.
bool TClientTrading::PostBill(uint16_t Cmd, const TCustBillItem* Bill, std::string& ErrMsg)
{
    std::string Data;
    if (!Bill || !RequestRecord(Bill, Data)) {
        ErrMsg = GetErrorText(ErrSerialize, FromUtf8(TextSerialize));
        return false;
    }
    auto Sent = std::make_shared<TCustBillItem>();
    Sent->Assign(*Bill);
    return Post(Cmd, Data, FTradeDlg, std::move(Sent), ErrMsg);
}

void TClientTrading::RaiseEvent(const TNotifyEvent& Event)
{
    if (Event)
        Event(this);
}

bool TClientTrading::ChangePassword(const std::string& CustId, uint8_t Kind, const std::string& NewDigest,
                                    std::string& ErrMsg)
{
    // Builds the fixed 41-byte record. An 8-byte CustId fills bytes 0 to 7, Kind goes to byte 20,
    // the digest starts at byte 21, and every other byte stays zero.
    std::string Record(PasswordRecordSize, '\0');
    PutPaddedField(Record, 0, CustId);
    Record[PasswordFieldSize] = static_cast<char>(Kind);
    PutPaddedField(Record, PasswordFieldSize + 1, NewDigest);
    TReply Reply;
    if (!DoRequest(TradeCmd::ChangePassword, Record, Reply)) {
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    // Any reply other than Ok is a refusal whose code picks the message text.
    if (Reply.Cmd == TradeCmd::Ok)
        return true;
    ErrMsg = GetErrorText(ReplyCode(Reply.Data), FromUtf8(TextPasswordFailed));
    return false;
}

bool TClientTrading::GetCustomer(const std::string& CustId, TCustomerItem* Target, std::string& ErrMsg)
{
    TReply Reply;
    if (!DoRequest(TradeCmd::Customer, CustId, Reply)) {
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    // Fails with ErrReplyUnreadable both for a reply of another command and for a record that does
    // not read. With a null Target it succeeds without reading anything.
    if (Reply.Cmd == TradeCmd::Customer && CustomerReceived(Reply.Data.data(), Reply.Data.size(), Target))
        return true;
    ErrMsg = GetErrorText(ErrReplyUnreadable, "");
    return false;
}

bool TClientTrading::RegisterCustomer(TCustomerItem* NewCustomer, std::string& ErrMsg)
{
    std::string Data;
    // A null customer or a record that does not serialize fails without setting ErrMsg.
    if (!NewCustomer || !RequestRecord(NewCustomer, Data))
        return false;
    TReply Reply;
    if (!DoRequest(TradeCmd::Register, Data, Reply)) {
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    if (Reply.Cmd != TradeCmd::Ok) {
        ErrMsg = GetErrorText(ReplyCode(Reply.Data), FromUtf8(TextRegisterFailed));
        return false;
    }
    size_t Used = 0;
    TCustomerItem Copy;
    // Read into a copy first, so a reply that does not read leaves NewCustomer as it was.
    if (!Copy.ReadFromBuf(Reply.Data.data(), Reply.Data.size(), Used)) {
        ErrMsg = GetErrorText(ErrSerialize, FromUtf8(TextSerialize));
        return false;
    }
    NewCustomer->Assign(Copy);
    return true;
}

bool TClientTrading::Login(TCustomerItem* Target, int& Code)
{
    std::string Data;
    if (!Target || !RequestRecord(Target, Data))
        return false;
    // Up to LoginTries attempts. Only a missing reply is retried; a refusal ends the loop with the
    // server's code. With three tries, two silent attempts and then LoginOk succeed, while three
    // silent ones end with Code set to ErrNoReply. With LoginTries at zero or below, Code is left
    // unset.
    for (int Try = 0; Try < LoginTries; ++Try) {
        TReply Reply;
        if (!DoRequest(TradeCmd::Login, Data, Reply)) {
            Code = ErrNoReply;
            continue;
        }
        if (Reply.Cmd != TradeCmd::LoginOk) {
            Code = ReplyCode(Reply.Data);
            return false;
        }
        // FLoginMode 1 together with bOnline 1 is what lets ClientConnected sign in again
        // automatically after a reconnect.
        Target->bOnline = 1;
        FLoginMode = 1;
        return true;
    }
    return false;
}

bool TClientTrading::CustomerRelogin(TCustomerItem* Target, std::string& ErrMsg)
{
    std::string Data;
    if (!Target || !RequestRecord(Target, Data))
        return false;
    TReply Reply;
    if (!DoRequest(TradeCmd::Relogin, Data, Reply)) {
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    // Unlike Login, this is a single attempt, and Target's online flag is not changed.
    if (Reply.Cmd == TradeCmd::LoginOk)
        return true;
    ErrMsg = GetErrorText(ReplyCode(Reply.Data), FromUtf8(TextLoginFailed));
    return false;
}

bool TClientTrading::GetCompany(const std::string& CompId, TCompanyItem* Target, std::string& ErrMsg)
{
    TReply Reply;
    if (!DoRequest(TradeCmd::Company, CompId, Reply)) {
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    // A reply of another command fails without setting ErrMsg; only a Company reply that does not
    // read reports ErrReplyUnreadable.
    if (Reply.Cmd != TradeCmd::Company)
        return false;
    if (CompanyReceived(Reply.Data.data(), Reply.Data.size(), Target))
        return true;
    ErrMsg = GetErrorText(ErrReplyUnreadable, "");
    return false;
}

bool TClientTrading::GetProducts(TProducts* Target, std::string& ErrMsg)
{
    TReply Reply;
    if (!DoRequest(TradeCmd::Products, "", Reply)) {
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    if (Reply.Cmd == TradeCmd::Products && ProductsReceived(Reply.Data.data(), Reply.Data.size(), Target))
        return true;
    ErrMsg = GetErrorText(ErrReplyUnreadable, "");
    return false;
}

bool TClientTrading::GetSYSParams(TSYSParams* Target, std::string& ErrMsg)
{
    TReply Reply;
    if (!DoRequest(TradeCmd::SYSParams, "", Reply)) {
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    // As with GetCompany, a reply of another command leaves ErrMsg as it was.
    if (Reply.Cmd != TradeCmd::SYSParams)
        return false;
    if (Target && Target->ReadFromBuf(Reply.Data.data(), Reply.Data.size(), true))
        return true;
    ErrMsg = GetErrorText(ErrReplyUnreadable, "");
    return false;
}

// Every failure here leaves ErrMsg untouched, including a null Target.
bool TClientTrading::GetCompParams(const std::string& CompId, TCompParams* Target, std::string&)
{
    TReply Reply;
    if (!Target || !DoRequest(TradeCmd::CompParams, CompId, Reply) || Reply.Cmd != TradeCmd::CompParams)
        return false;
    return Target->ReadFromBuf(Reply.Data.data(), Reply.Data.size(), true);
}

bool TClientTrading::TradeRequest(uint16_t Cmd, const TCustBillItem* Bill, std::string& ErrMsg)
{
    std::string Data;
    if (!Bill || !RequestRecord(Bill, Data)) {
        ErrMsg = GetErrorText(ErrSerialize, FromUtf8(TextSerialize));
        return false;
    }
    TReply Reply;
    if (!DoRequest(Cmd, Data, Reply)) {
        ErrMsg = GetErrorText(ErrNoReply, "");
        return false;
    }
    // Any reply whose size is not exactly one TTradeResultRec is rejected, whatever its command.
    // Success needs both the Ok command and StatusDone; otherwise the record's own ErrorCode picks
    // the text.
    if (Reply.Data.size() != sizeof(TTradeResultRec)) {
        ErrMsg = GetErrorText(ErrBadTradeReply, FromUtf8(TextTradeFailed));
        return false;
    }
    TTradeResultRec Result;
    std::memcpy(&Result, Reply.Data.data(), sizeof(Result));
    if (Reply.Cmd == TradeCmd::Ok && Result.Status == TTradeResultRec::StatusDone)
        return true;
    ErrMsg = GetErrorText(Result.ErrorCode, FromUtf8(TextTradeFailed));
    return false;
}

bool TClientTrading::CancelPending(const TCustBillItem* Bill, std::string& ErrMsg)
{
    return TradeRequest(TradeCmd::CancelPending, Bill, ErrMsg);
}

bool TClientTrading::ModifyBill(const TCustBillItem* Bill, std::string& ErrMsg)
{
    return TradeRequest(TradeCmd::ModifyBill, Bill, ErrMsg);
}

// The list is cleared before anything is sent, so every failure leaves it empty rather than stale.
bool TClientTrading::QueryFundSummary(const TCustFund_Query* Query, TCustFundSumms* List)
{
    if (!List)
        return false;
    List->Clear();
    std::string Data;
    TReply Reply;
    if (!Query || !RequestRecord(Query, Data) || !DoRequest(TradeCmd::FundSummary, Data, Reply))
        return false;
    if (Reply.Cmd != TradeCmd::FundSummary && Reply.Cmd != TradeCmd::QueryOk)
        return false;
    return List->ReadFromBuf(Reply.Data.data(), Reply.Data.size(), false);
}

bool TClientTrading::QueryFunds(const TCustFund_Query* Query, TCustFunds* List)
{
    if (!List)
        return false;
    List->Clear();
    std::string Data;
    TReply Reply;
    if (!Query || !RequestRecord(Query, Data) || !DoRequest(TradeCmd::Funds, Data, Reply))
        return false;
    if (Reply.Cmd != TradeCmd::Funds && Reply.Cmd != TradeCmd::QueryOk)
        return false;
    return List->ReadFromBuf(Reply.Data.data(), Reply.Data.size(), true);
}

// Accepts the same four reply commands that ReloadBills does.
bool TClientTrading::QueryBillsBy(const TCustBill_Query* Query, TCustBills* List)
{
    if (!List)
        return false;
    List->Clear();
    std::string Data;
    TReply Reply;
    if (!Query || !RequestRecord(Query, Data) || !DoRequest(TradeCmd::Bills, Data, Reply))
        return false;
    if (Reply.Cmd != TradeCmd::Bills && Reply.Cmd != TradeCmd::QueryOk && Reply.Cmd != TradeCmd::BillsFull
        && Reply.Cmd != TradeCmd::PendBillsFull)
        return false;
    return List->ReadFromBuf(Reply.Data.data(), Reply.Data.size(), true);
}

bool TClientTrading::QueryHistoryBy(const TCustBill_Query* Query, TCustHistorys* List)
{
    if (!List)
        return false;
    List->Clear();
    std::string Data;
    TReply Reply;
    if (!Query || !RequestRecord(Query, Data) || !DoRequest(TradeCmd::Historys, Data, Reply))
        return false;
    if (Reply.Cmd != TradeCmd::Historys)
        return false;
    return List->ReadFromBuf(Reply.Data.data(), Reply.Data.size(), true);
}

bool TClientTrading::QueryBills(const std::string& CustId, int32_t State, TCustBills* List)
{
    TCustBill_Query Query;
    Query.CustId = CustId;
    Query.BillState = State;
    Query.CustiType = -1;
    Query.subCust = 1;
    return QueryBillsBy(&Query, List);
}

// Unlike QueryHistoryBy, the list is not cleared first, and a null List fails before any request
// is made.
bool TClientTrading::QueryHistory(const std::string& CustId, int32_t State, TDateTime DtStart, TDateTime DtEnd,
                                  TCustHistorys* List)
{
    TCustBill_Query Query;
    Query.CustId = CustId;
    Query.BillState = State;
    Query.CustiType = -1;
    Query.subCust = 1;
    Query.dtStart = DtStart;
    Query.dtEnd = DtEnd;
    std::string Data;
    TReply Reply;
    if (!List || !RequestRecord(&Query, Data) || !DoRequest(TradeCmd::Historys, Data, Reply)
        || Reply.Cmd != TradeCmd::Historys)
        return false;
    return List->ReadFromBuf(Reply.Data.data(), Reply.Data.size(), true);
}

// Sent as a post with no receiver and no bill; why it failed is discarded.
bool TClientTrading::PostCustomerRefresh(const std::string& CustId)
{
    std::string Ignored;
    return Post(TradeCmd::CustomerRefresh, CustId, nullptr, nullptr, Ignored);
}

bool TClientTrading::SendNewBill(const TCustBillItem* Bill, std::string& ErrMsg)
{
    return PostBill(TradeCmd::NewBill, Bill, ErrMsg);
}

bool TClientTrading::SendCloseBill(const TCustBillItem* Bill, std::string& ErrMsg)
{
    return PostBill(TradeCmd::CloseBill, Bill, ErrMsg);
}

// Posted for the close-all receiver registered at this moment.
bool TClientTrading::CloseAll(const std::string& CustId)
{
    std::string Ignored;
    return Post(TradeCmd::CloseAll, CustId, FCloseAll, nullptr, Ignored);
}

bool TClientTrading::NotifyClientReady()
{
    std::string Ignored;
    return Post(TradeCmd::ClientReady, "", nullptr, nullptr, Ignored);
}

// A null Target accepts the push and reads nothing. The local online flag is never taken from the
// record.
bool TClientTrading::CustomerReceived(const char* Data, size_t Len, TCustomerItem* Target)
{
    if (!Target)
        return true;
    // Read into a copy first, so a bad record leaves the account as it was.
    TCustomerItem Copy;
    size_t Used = 0;
    if (!Copy.ReadFromBuf(Data, Len, Used))
        return false;
    // A record without a password must not clear the digest the next automatic sign-in sends.
    if (Copy.password.empty())
        Target->AssignExcept(&Copy, { "bOnline", "password" });
    else
        Target->AssignExcept(&Copy, { "bOnline" });
    // Recalculated before the event, so handlers see derived values that match the new record.
    Target->Recalc(false);
    RaiseEvent(OnCustomerChanged);
    return true;
}

bool TClientTrading::CompanyReceived(const char* Data, size_t Len, TCompanyItem* Target)
{
    if (!Target)
        return true;
    TCompanyItem Copy;
    size_t Used = 0;
    if (!Copy.ReadFromBuf(Data, Len, Used))
        return false;
    // The local Online flag is kept, as bOnline is for the account.
    Target->AssignExcept(&Copy, { "Online" });
    RaiseEvent(OnCompanyChanged);
    return true;
}

bool TClientTrading::ProductsReceived(const char* Data, size_t Len, TProducts* Target)
{
    if (!Target || !Target->ReadFromBuf(Data, Len, true))
        return false;
    // Every product in the new list is registered with the tick container, when one is set, before
    // listeners hear of the change.
    if (Ticks) {
        for (int I = 0; I < Target->GetCount(); ++I) {
            const TProductItem* Product = Target->GetItem(I);
            Ticks->AddSymbol(Product->Symbol, Product->DSymbol, Product->dUnit, Product->Pips);
        }
    }
    RaiseEvent(OnProductsChanged);
    return true;
}

bool TClientTrading::BillsReceived(uint16_t Cmd, const char* Data, size_t Len)
{
    if (!OpenBills)
        return true;
    // A full list that does not read leaves the old positions: no event may present them as current.
    if (Cmd == TradeCmd::BillsFull) {
        if (!OpenBills->ReadFromBuf(Data, Len, true))
            return false;
    } else {
        // A change push is read into its own list and merged, so a change that does not read
        // leaves the positions untouched.
        TCustBills Changed(false);
        if (!Changed.ReadFromBuf(Data, Len, false))
            return false;
        OpenBills->MergeFrom(Changed);
    }
    RaiseEvent(OnBillsChanged);
    // New positions can name results held back by TradeResultReceived, so those are tried again,
    // without forcing, right after the event.
    RouteHeldResults(false);
    // A close whose position is gone was carried out, whether or not its answer comes.
    SettleClosedPositions();
    return true;
}

bool TClientTrading::PendBillsReceived(uint16_t Cmd, const char* Data, size_t Len)
{
    if (!PendBills)
        return true;
    // A full push empties the list before the new bills are read. If that read then fails, the
    // pending list stays empty and no event is raised.
    if (Cmd == TradeCmd::PendBillsFull) {
        PendBills->Lock();
        PendBills->Clear();
        PendBills->Unlock();
    }
    TCustBills Changed(true);
    if (!Changed.ReadFromBuf(Data, Len, false))
        return false;
    PendBills->MergeFrom(Changed);
    RaiseEvent(OnPendBillsChanged);
    RouteHeldResults(false);
    return true;
}

bool TClientTrading::HistorysReceived(uint16_t Cmd, const char* Data, size_t Len)
{
    if (!Historys)
        return true;
    // Read as a full list only for the Historys command. The event and the retry of held results
    // happen even when the read fails, and the read's outcome is returned.
    const bool Read = Historys->ReadFromBuf(Data, Len, Cmd == TradeCmd::Historys);
    RaiseEvent(OnHistorysChanged);
    RouteHeldResults(false);
    return Read;
}

bool TClientTrading::MailsReceived(const char* Data, size_t Len)
{
    // The event is raised whether or not the mails read; a missing Mails list counts as read.
    const bool Read = !Mails || Mails->ReadFromBuf(Data, Len, false);
    RaiseEvent(OnMailsChanged);
    return Read;
}

// A push of any other size is rejected, and DispatchPush logs it as unreadable.
bool TClientTrading::TradeResultReceived(uint16_t Cmd, const char* Data, size_t Len)
{
    if (Len != sizeof(TTradeResultRec))
        return false;
    TTradeResultRec Result;
    std::memcpy(&Result, Data, sizeof(Result));
    // A result that comes before the pushed bill it names waits for it, but never longer than a request.
    if (FPosts.Unnamed(Cmd, Result, Lists())) {
        USysDebugLog::LogFmt("Trade result %u %s held until the lists show it", static_cast<unsigned>(Cmd),
                             Result.TicketText().c_str());
        FHeldResults.push_back({ Cmd, Result });
        // Each held result starts its own timer; when one fires, every held result still queued is
        // routed, named or not.
        QTimer::singleShot(Timeout, this, [this] { CallGuarded("TClientTrading.HeldResults", [this] { RouteHeldResults(true); }); });
        return true;
    }
    RouteResult(Cmd, Result);
    return true;
}

// Force routes every held result regardless of the lists. Each is removed from the queue before it
// is routed, so a call made while routing does not see it a second time.
void TClientTrading::RouteHeldResults(bool Force)
{
    // In their order: an earlier result still unnamed keeps the later ones back too.
    while (!FHeldResults.empty()) {
        const THeldResult Held = FHeldResults.front();
        if (!Force && FPosts.Unnamed(Held.Cmd, Held.Result, Lists()))
            return;
        FHeldResults.erase(FHeldResults.begin());
        RouteResult(Held.Cmd, Held.Result);
    }
}

// The answered post goes to its receiver, or else becomes a late answer when it is watched. A
// result matching no post, or a post with neither, is only logged.
void TClientTrading::RouteResult(uint16_t Cmd, const TTradeResultRec& Result)
{
    const auto Post = FPosts.TakeAnswered(Cmd, Result, Lists());
    if (Post && Post->Receiver)
        Post->Receiver->DoTradeResult(Cmd, Result);
    else if (Post && Post->Watched)
        RaiseLateAnswer(*Post, false, 0, Result);
    else
        USysDebugLog::LogFmt("Trade result %u %s (status %u, code %u) dropped: %s", static_cast<unsigned>(Cmd),
                             Result.TicketText().c_str(), Result.Status, Result.ErrorCode,
                             Post ? "nobody waits for it" : "it answers no post");
}

void TClientTrading::RaiseLateAnswer(const TTradePost& Post, bool Refused, int32_t Code, const TTradeResultRec& Result)
{
    USysDebugLog::LogFmt("Post %u answered after its receiver went: %s %d", static_cast<unsigned>(Post.Cmd),
                         Refused ? "refused with code" : "result status", Refused ? Code : Result.Status);
    if (!OnLateAnswer)
        return;
    TLateAnswer Answer;
    Answer.PostCmd = Post.Cmd;
    Answer.Bill = Post.Bill;
    Answer.Refused = Refused;
    Answer.Code = Code;
    Answer.Result = Result;
    OnLateAnswer(Answer);
}

// A payload too short for a code gives ErrReplyUnreadable as the code.
bool TClientTrading::ErrorReceived(uint32_t Id, const char* Data, size_t Len)
{
    const int Code = ReplyCode(std::string(Data, Len));
    // A request's error carries its id: one that comes after its request gave up refuses no post.
    if (Id != 0) {
        USysDebugLog::LogFmt("Error %d of a request that no longer waits dropped", Code);
        return true;
    }
    // A post's refusal carries no id: it refuses the one post the desk may still refuse.
    const auto Post = FPosts.TakeRefused();
    if (!Post) {
        USysDebugLog::LogFmt("Error %d that answers no waiting post dropped", Code);
        return true;
    }
    USysDebugLog::LogFmt("Post %u refused with code %d", static_cast<unsigned>(Post->Cmd), Code);
    if (Post->Receiver)
        Post->Receiver->DoPostRefused(Code);
    else if (Post->Watched)
        RaiseLateAnswer(*Post, true, Code, {});
    return true;
}

// Qt ignores exceptions from the link's callbacks only if they are caught; every push is guarded
// here.
void TClientTrading::ClientRecvMessage(uint32_t Id, uint16_t Cmd, const char* Data, size_t Len)
{
    // Pushes arrive from the event loop: nothing thrown here may reach Qt.
    CallGuarded("TClientTrading.ClientRecvMessage", [&] { DispatchPush(Id, Cmd, Data, Len); });
}

void TClientTrading::DispatchPush(uint32_t Id, uint16_t Cmd, const char* Data, size_t Len)
{
    if (!ReadPush(Id, Cmd, Data, Len))
        USysDebugLog::LogFmt("TClientTrading.ClientRecvMessage unreadable push %u of %zu bytes dropped",
                             static_cast<unsigned>(Cmd), Len);
}

// Returns false only when a known push does not read. Unknown commands are accepted and ignored.
bool TClientTrading::ReadPush(uint32_t Id, uint16_t Cmd, const char* Data, size_t Len)
{
    // A late reply answered a request that gave up, perhaps into a list of its own: it is no push. An account
    // is the account all the same.
    if (Id != 0 && Cmd != TradeCmd::Error && Cmd != TradeCmd::Customer) {
        USysDebugLog::LogFmt("Reply %u of a request that no longer waits dropped", static_cast<unsigned>(Cmd));
        return true;
    }
    if (IsTradeResultPush(Cmd))
        return TradeResultReceived(Cmd, Data, Len);
    switch (Cmd) {
    case TradeCmd::Error:
        return ErrorReceived(Id, Data, Len);
    case TradeCmd::ForcedLogout:
        // Queued, so the main window handles the quit request after this push has been fully
        // processed.
        if (MainWindow)
            QMetaObject::invokeMethod(MainWindow, QuitRequestSlot, Qt::QueuedConnection);
        return true;
    case TradeCmd::Customer:
        return CustomerReceived(Data, Len, Customer);
    case TradeCmd::Company:
        return CompanyReceived(Data, Len, Company);
    case TradeCmd::Products:
        return ProductsReceived(Data, Len, Products);
    case TradeCmd::SYSParams:
        return !SYSParams || SYSParams->ReadFromBuf(Data, Len, true);
    case TradeCmd::BillsChanged:
    case TradeCmd::BillsFull:
        return BillsReceived(Cmd, Data, Len);
    case TradeCmd::PendBillsChanged:
    case TradeCmd::PendBillsFull:
        return PendBillsReceived(Cmd, Data, Len);
    case TradeCmd::HistorysAdded:
    case TradeCmd::Historys:
        return HistorysReceived(Cmd, Data, Len);
    case TradeCmd::Mails:
        return MailsReceived(Data, Len);
    // Raw messages are handed to OnMsg6600 unread, when it is set.
    case TradeCmd::RawMessage:
        if (OnMsg6600)
            OnMsg6600(Data, Len);
        return true;
    default:
        return true;
    }
}

void TClientTrading::ClientConnected()
{
    CallGuarded("TClientTrading.ClientConnected", [this] {
        // Every connection moves FLink on, so FPosts can tell which posts went out on an earlier
        // link, whether or not a sign-in follows.
        ++FLink;
        FPosts.LinkChanged(FLink);
        // Only a session that signed in through Login and still shows the account online signs in
        // again on its own.
        if (FLoginMode != 1 || !Customer || Customer->bOnline != 1)
            return;
        // Posts wait until the new link is signed in and what went out on the old one is settled.
        QPointer<TClientTrading> Self(this);
        ++FReconnecting;
        // Whatever happens in the waits, the posts are not held beyond them.
        const std::unique_ptr<void, std::function<void(void*)>> Done(this, [Self](void*) {
            if (Self)
                --Self->FReconnecting;
        });
        std::string Ignored;
        // What went out on the old link is settled only after the new link has signed in
        // successfully.
        if (CustomerRelogin(Customer, Ignored) && Self)
            SettleUnanswered();
    });
}
