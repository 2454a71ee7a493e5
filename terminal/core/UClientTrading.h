#pragma once
// The trading session: every server command as a typed operation over the trading link, the server's
// pushes dispatched into the data lists with change events, every answer of a post handed to the receiver of
// that post (or told as late once it is gone), and a new sign-in after the link comes back, after which what
// went out on the old link is settled from the reloaded lists.

#include "TDateTime.h"
#include "UOrderRules.h"
#include "UTradePosts.h"
#include "UTradeResultRec.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TClientConfig;
class TCompanyItem;
class TCompParams;
class TCustBill_Query;
class TCustBillItem;
class TCustBills;
class TCustFund_Query;
class TCustFunds;
class TCustFundSumms;
class TCustHistorys;
class TCustomerItem;
class TIPClientTrading;
class TMails;
class TProducts;
class TSYSParams;
class TSYSResources;
class TTickContainer;
class TClientTrading;

// One who waits for the answer of its posts: an order dialog, or the close-all. The session tells it what becomes
// of each post it made, and only of its own. A receiver that is destroyed while registered unregisters itself.
class TTradeResultReceiver
{
public:
    TTradeResultReceiver() = default;
    TTradeResultReceiver(const TTradeResultReceiver&) = delete;
    TTradeResultReceiver& operator=(const TTradeResultReceiver&) = delete;
    virtual ~TTradeResultReceiver();
    // Cmd is the push that carried the result (5302 a new order, 5303 a close, 5305 a pending order, 5306 one
    // position of a close of all).
    virtual void DoTradeResult(uint16_t Cmd, const TTradeResultRec& Result) = 0;
    // The desk refused a post of this receiver with an error frame (102) and its code.
    virtual void DoPostRefused(int32_t Code) = 0;
    // The post went out (it may have waited for the desk first); until then leaving cancels it.
    virtual void DoPostSent() { }
    // No answer within the request timeout: the post is still the desk's to answer.
    virtual void DoPostGivenUp() { }
    // A post without an answer that the lists settled (it was given up, or its link went): what they show.
    virtual void DoPostSettled(const TPostFate& Fate) { (void)Fate; }

private:
    friend class TClientTrading;
    TClientTrading* FSession = nullptr;
};

class TClientTrading : public QObject
{
    Q_OBJECT
public:
    // The terminal's own codes; every other code comes from the server.
    static constexpr int ErrReplyUnreadable = 10001;
    static constexpr int ErrNoReply = 10002;
    static constexpr int ErrSerialize = 10003;
    // An order or a close is not posted while the desk has not answered the one before it.
    static constexpr int ErrPostWaiting = 10004;
    static constexpr int ErrBadTradeReply = 30000;
    // A request's data is at most this long.
    static constexpr size_t MaxRequestSize = 8187;
    static constexpr int LoginTries = 3;
    // The forced log-out push calls this slot of the main window through the event queue.
    static constexpr const char* QuitRequestSlot = "WMQuitRequest";

    explicit TClientTrading(QObject* Owner = nullptr);
    ~TClientTrading() override;

    // The owned trading link: packed, reconnecting.
    TIPClientTrading* Client() const { return FClient.get(); }

    using TNotifyEvent = std::function<void(TClientTrading* Sender)>;
    TNotifyEvent OnCompanyChanged;
    TNotifyEvent OnCustomerChanged;
    TNotifyEvent OnProductsChanged;
    TNotifyEvent OnBillsChanged;
    TNotifyEvent OnPendBillsChanged;
    TNotifyEvent OnHistorysChanged;
    TNotifyEvent OnMailsChanged;
    std::function<void(const char* Data, size_t Len)> OnMsg6600;

    // The answer of an order or a close whose receiver is gone (its dialog closed while it waited), or what the
    // lists showed of it once it was settled without one.
    struct TLateAnswer
    {
        uint16_t PostCmd = 0;
        // What was posted.
        std::shared_ptr<const TCustBillItem> Bill;
        // An error frame and its code, or the trade result.
        bool Refused = false;
        int32_t Code = 0;
        TTradeResultRec Result {};
        // Settled from the lists: Fate holds what they show, the rest is empty.
        bool Settled = false;
        TPostFate Fate;
    };
    std::function<void(const TLateAnswer& Answer)> OnLateAnswer;

    // Request timeout in ms, given to the link at every connect (the data module sets 25000).
    int Timeout = 5000;
    // How long a post's answer is waited for before its receiver is told it was given up; Timeout when unset.
    std::function<int()> AnswerTimeout;

    // 0 until a sign-in succeeds, then 1 for good.
    uint8_t LoginMode() const { return FLoginMode; }

    // Set by the data module, not owned.
    TClientConfig* Config = nullptr;
    TCompParams* CompParams = nullptr;
    TProducts* Products = nullptr;
    TCompanyItem* Company = nullptr;
    TCustomerItem* Customer = nullptr;
    TSYSParams* SYSParams = nullptr;
    TSYSResources* Resources = nullptr;
    TTickContainer* Ticks = nullptr;
    TCustBills* OpenBills = nullptr;
    TCustBills* PendBills = nullptr;
    TCustHistorys* Historys = nullptr;
    TMails* Mails = nullptr;
    // The main window once it exists; it must have the slot named by QuitRequestSlot.
    QPointer<QObject> MainWindow;

    // The dialog whose orders and closes are posted now; registering another replaces it. The answers of a post
    // go to the receiver registered when it was made.
    void SetTradeDlg(TTradeResultReceiver* Dlg);
    // The close-all receiver of the close-alls posted now; registering another replaces it.
    void SetCloseAllReceiver(TTradeResultReceiver* Receiver);
    // Unregisters Dlg from whichever of the two it is registered as; the answers of its posts go to nobody.
    void ClearTradeDlg(TTradeResultReceiver* Dlg);
    TTradeResultReceiver* TradeDlg() const { return FTradeDlg; }
    TTradeResultReceiver* CloseAllReceiver() const { return FCloseAll; }
    // The posts the desk has not answered yet.
    const TTradePosts& Posts() const { return FPosts; }
    // Receiver's post that is being sent (it waits for the desk first) is not sent; false when there is none.
    bool CancelPost(const TTradeResultReceiver* Receiver);
    // Whether a close-all still counts its results: a second one is not posted meanwhile.
    bool CloseAllWaiting() const;

    // What a post of PostCmd for Bill was, as the trader is told it: kind, side, lots, product (and a close's
    // position).
    OrderRules::TLateAnswerFacts PostedFacts(uint16_t PostCmd, const TCustBillItem& Bill) const;

    // The language text of Code (a missing key is learned with Default), or Default without texts.
    std::string GetErrorText(int Code, const std::string& Default) const;

    // True connects to Config's trading host, port and proxy (waiting); False disconnects.
    void SetActive(bool Value);
    bool GetConnected() const;

    // --- Requests: each waits for its reply and gives False with a text on failure. ---

    // Command 20; CustId is cut to 19 bytes and NewDigest to 19 in the 41-byte record.
    bool ChangePassword(const std::string& CustId, uint8_t Kind, const std::string& NewDigest, std::string& ErrMsg);
    bool GetCustomer(const std::string& CustId, TCustomerItem* Target, std::string& ErrMsg);
    // On success NewCustomer holds the server's copy of the account.
    bool RegisterCustomer(TCustomerItem* NewCustomer, std::string& ErrMsg);
    // Command 306, tried up to three times while there is no reply; Code gets the failure code.
    bool Login(TCustomerItem* Target, int& Code);
    bool CustomerRelogin(TCustomerItem* Target, std::string& ErrMsg);
    // An unexpected reply command gives False with ErrMsg unchanged.
    bool GetCompany(const std::string& CompId, TCompanyItem* Target, std::string& ErrMsg);
    bool GetProducts(TProducts* Target, std::string& ErrMsg);
    bool GetSYSParams(TSYSParams* Target, std::string& ErrMsg);
    // Any failure gives False with ErrMsg unchanged.
    bool GetCompParams(const std::string& CompId, TCompParams* Target, std::string& ErrMsg);
    // Commands 5203 and 5205: success is reply 101 with a trade result of status 5001.
    bool CancelPending(const TCustBillItem* Bill, std::string& ErrMsg);
    bool ModifyBill(const TCustBillItem* Bill, std::string& ErrMsg);

    // --- Queries (no text on failure). ---

    // Command 6001; List is emptied before the request.
    bool QueryFundSummary(const TCustFund_Query* Query, TCustFundSumms* List);
    // Command 6003; List is emptied before the request.
    bool QueryFunds(const TCustFund_Query* Query, TCustFunds* List);
    // Command 6021; List is emptied before the request and stays empty on failure.
    bool QueryBillsBy(const TCustBill_Query* Query, TCustBills* List);
    // Command 6022; List is emptied before the request.
    bool QueryHistoryBy(const TCustBill_Query* Query, TCustHistorys* List);
    // State 1 open positions, 2 pending orders.
    bool QueryBills(const std::string& CustId, int32_t State, TCustBills* List);
    // Command 6022 over a period; List changes only when the reply reads.
    bool QueryHistory(const std::string& CustId, int32_t State, TDateTime DtStart, TDateTime DtEnd,
                      TCustHistorys* List);

    // --- Posts: True when the frame was handed to the link. A post is sent only on a link that is signed in, once
    // the given-up posts and those of a link that went are settled from the lists, and once the desk is seen past
    // every earlier post (a probe asks it when nothing else showed it), so that a refusal is never taken for
    // another's. An order is not posted while one of the same product, side and lots awaits its answer, a close
    // while one of the same position does, a close-all while one counts its results (ErrPostWaiting, naming the
    // post it waits for). ---

    bool PostCustomerRefresh(const std::string& CustId);
    // Command 5301; the result comes later as a trade-result push.
    bool SendNewBill(const TCustBillItem* Bill, std::string& ErrMsg);
    // Command 5304; as SendNewBill.
    bool SendCloseBill(const TCustBillItem* Bill, std::string& ErrMsg);
    bool CloseAll(const std::string& CustId);
    bool NotifyClientReady();

    // --- The link's events (bound at creation; a drop needs nothing here: the link reconnects itself). ---

    // Id 0: a push or the answer to a post; any other: a reply whose request no longer waits, dropped but for an
    // account, which is still the account's. A trade result goes to the post it answers (TTradePosts), an error
    // frame to the one post the desk may still refuse; a post whose receiver is gone is told through
    // OnLateAnswer.
    void ClientRecvMessage(uint32_t Id, uint16_t Cmd, const char* Data, size_t Len);
    // Once per established connection: signs in again (307) when the account is online, then settles the posts
    // sent on the link that went from the reloaded lists.
    void ClientConnected();

private:
    struct TReply
    {
        uint16_t Cmd = 0;
        std::string Data;
    };
    // Sends one request; false when no reply came (not connected, no slot, send error, time-out).
    bool DoRequest(uint16_t Cmd, const std::string& Data, TReply& Reply);
    // Posts Data as Cmd for Receiver (may be null); false with ErrMsg when it was not sent.
    bool Post(uint16_t Cmd, const std::string& Data, TTradeResultReceiver* Receiver,
              std::shared_ptr<const TCustBillItem> Bill, std::string& ErrMsg);
    // An order's or a close's record, posted.
    bool PostBill(uint16_t Cmd, const TCustBillItem* Bill, std::string& ErrMsg);
    // Waits until the link is up and signed in, the posts nobody waits for are settled and the desk is past every
    // post but Id; false with ErrMsg when the link or the desk failed, Id was cancelled or is held.
    bool MakeWay(uint64_t Id, std::string& ErrMsg);
    // The post Bill of Cmd would wait for, as the trader is told; empty when none holds it.
    std::string HoldText(uint16_t Cmd, const TCustBillItem* Bill, uint64_t Except) const;
    // The open positions and pending orders loaded again, with requests of their own; false when one failed.
    bool ReloadBills();
    // Settles from reloaded lists the orders, closes and close-alls given up or sent on a link that went.
    bool SettleUnanswered();
    // A close whose position the pushed list shows gone or smaller is settled as carried out.
    void SettleClosedPositions();
    // Tells Post's receiver (or, for an order or a close, the trader) what the lists show of it.
    void TellSettled(const TTradePost& Post);
    // Post's answer time is over: its receiver is told, the post stays the desk's to answer.
    void GiveUpPost(uint64_t Id);
    TPostLists Lists() const;
    // Every open position and pending order.
    std::vector<const TCustBillItem*> ListedBills() const;
    // The answer of Post whose receiver is gone: the trader is told of an order or a close.
    void RaiseLateAnswer(const TTradePost& Post, bool Refused, int32_t Code, const TTradeResultRec& Result);
    bool TradeRequest(uint16_t Cmd, const TCustBillItem* Bill, std::string& ErrMsg);
    void RaiseEvent(const TNotifyEvent& Event);

    bool CustomerReceived(const char* Data, size_t Len, TCustomerItem* Target);
    bool CompanyReceived(const char* Data, size_t Len, TCompanyItem* Target);
    bool ProductsReceived(const char* Data, size_t Len, TProducts* Target);
    // The readers of pushes: false when the data did not read.
    bool BillsReceived(uint16_t Cmd, const char* Data, size_t Len);
    bool PendBillsReceived(uint16_t Cmd, const char* Data, size_t Len);
    bool HistorysReceived(uint16_t Cmd, const char* Data, size_t Len);
    bool MailsReceived(const char* Data, size_t Len);
    bool TradeResultReceived(uint16_t Cmd, const char* Data, size_t Len);
    // The result to the post it answers, its receiver or the trader.
    void RouteResult(uint16_t Cmd, const TTradeResultRec& Result);
    // The results held back until the lists show what they name: those the lists now name, or (Force) all.
    void RouteHeldResults(bool Force);
    bool ErrorReceived(uint32_t Id, const char* Data, size_t Len);
    bool ReadPush(uint32_t Id, uint16_t Cmd, const char* Data, size_t Len);
    // A push that does not read is logged.
    void DispatchPush(uint32_t Id, uint16_t Cmd, const char* Data, size_t Len);
    // Receiver takes Slot's place; the one it replaces is told it has no session any more.
    void Register(TTradeResultReceiver*& Slot, TTradeResultReceiver* Receiver);

    std::unique_ptr<TIPClientTrading> FClient;
    uint8_t FLoginMode = 0;
    // Counts the established connections; a post knows the one it went out on.
    uint64_t FLink = 0;
    // While a new connection signs in and settles the old one's posts.
    int FReconnecting = 0;
    TTradeResultReceiver* FTradeDlg = nullptr;
    TTradeResultReceiver* FCloseAll = nullptr;
    TTradePosts FPosts;
    struct THeldResult
    {
        uint16_t Cmd;
        TTradeResultRec Result;
    };
    std::vector<THeldResult> FHeldResults;
};
