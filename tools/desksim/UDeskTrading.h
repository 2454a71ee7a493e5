#pragma once
// The simulated desk's dealing: accounts and sign-in (306, 307, digest checked), registration and password
// change, the account load (2041, 2001, 301, 2012, 2501, 6021), queries (6001, 6003, 6022), orders, closes
// and pending changes answered by trade results and by position, pending-order and account pushes, and the
// mail and forced log-out pushes on demand. On every tick it deals on its own as a desk does: stop-loss and
// take-profit, pending entries filled at the market when the free margin covers them, and the forced sell,
// each close told to the customer by a broadcast message. Two margin rules: a pending order is placed when the
// free margin holds its margin at its entry price (the quote with its side there); a market order and a pending
// fill are made when the free margin after the fill, the new position valued at the quote, is not negative.
// Every amount it books stays in cents within ExactMoney: a tick or balance that could take one beyond is
// refused. One dealing state may serve several desks (line A and line B).

#include "UDeskSim.h"
#include "UTradeCommands.h"

#include "TDateTime.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TCustBillItem;
class TCustBills;
class TCustHistoryItem;
class TCustHistorys;
class TCustFundItem;
class TCustFunds;
class TCustomerItem;
class TSYSParams;
struct TTickRec;

struct TDeskAccount
{
    std::string CustId;
    int32_t Kind = 0; // 0 practice, 1 live
    std::string PasswordDigest;
    std::string CompId;
    std::string Name; // in the terminal's code page
    double Balance = 0;
    int32_t Leverage = 100;
    int32_t UnitSize = 100000; // the lot factor is UnitSize / 100000
    int32_t DefaultQty = 1;
    int32_t CanTrade = 1;
    int32_t CanFund = 1;
};

struct TDeskCompParam
{
    std::string CompId;
    std::string Symbol;
    int32_t CanTrade = 1;
};

// A position or pending order the desk holds from the start ([Bills]).
struct TDeskSeedBill
{
    std::string BillId;
    std::string CustId;
    std::string Symbol;
    int32_t Type = 1; // 0 sell, 1 buy
    std::string Kind = "MO"; // MO a position; ES, EL a pending stop or limit order
    int32_t Amount = 0;
    int32_t ClosedAmount = 0;
    double Price = 0;
    double Stop = 0;
    double Limit = 0;
};

// A closed trade the desk holds from the start ([History]).
struct TDeskSeedTrade
{
    std::string BillId;
    std::string CustId;
    std::string Symbol;
    int32_t Type = 1;
    int32_t Amount = 0;
    double OpenPrice = 0;
    double ClosePrice = 0;
    double Profit = 0;
};

struct TDeskTradingConfig
{
    std::vector<TDeskAccount> Accounts;
    std::vector<TDeskCompParam> CompParams;
    std::vector<std::pair<std::string, std::string>> SysParams;
    std::vector<TDeskSeedBill> Bills;
    std::vector<TDeskSeedTrade> History;
    // When not 0, every account starts with fund movements and closed trades of the weeks before this day
    // (kinds out of time order, one unknown kind), so the statements have figures. [Statements] Seed=1
    // sets it to today in server time.
    TDateTime StatementDay = 0;
    // A company's lot list (QtyList) by company id; a company not named gets DefaultLotList.
    std::map<std::string, std::string> LotLists;
    static constexpr const char* DefaultLotList = "1;2;5;10;20;50";

    // The desk's clock: now in the server's time zone (the "ServerTimeZone" it announces, as the terminal
    // reads it), for every trade, fund movement and statement.
    TDateTime ServerNow() const;

    // The account with the digest of Password; the clear password is not kept.
    static TDeskAccount MakeAccount(const std::string& CustId, int32_t Kind, const std::string& Password,
                                    const std::string& CompId, double Balance, const std::string& Name = "");
    // Sections [Accounts] (id=kind,password,company,balance[,name]), [AccountSettings]
    // (id=unitsize,defaultqty,leverage,cantrade,canfund), [CompParams] (company.symbol=1 or 0), [LotLists]
    // (company=list), [SysParams] (name=value), [Bills] (ticket=account,symbol,side,kind,amount,closed amount,
    // price[,stop,limit]) and [History] (ticket=account,symbol,side,amount,open price,close price,profit). False
    // with Error on a malformed line.
    bool LoadFromFile(const std::string& FileName, std::string& Error);
};

// How a request that is told to fail fails.
enum class TDeskFailMode {
    Silent, // no reply at all
    ErrorReply // reply 102 with the code 40001
};

// How the next order, close, modification or cancellation fails.
enum class TDeskTradeFault {
    Refuse, // a trade result with the given error code
    Malformed, // a trade result cut short
    Silent // no trade result at all
};

class TDeskTrading : public QObject
{
    Q_OBJECT
public:
    static constexpr int32_t ErrUnknownAccount = 20003;
    static constexpr int32_t ErrWrongPassword = 20005;
    static constexpr int32_t ErrSystem = 40001;
    static constexpr int32_t ErrNotTradable = 30001;
    static constexpr int32_t ErrBadQty = 30007;
    static constexpr int32_t ErrNoMargin = 30008;
    // The size below which an amount's cents are exact in a double.
    static constexpr double ExactMoney = 1e13;

    explicit TDeskTrading(TDeskTradingConfig Config, QObject* Parent = nullptr);
    ~TDeskTrading() override;

    // Installs the dealing handlers on Desk, whose products it trades. The desk must outlive this object. The
    // first desk's products give the seeded records their lot units.
    void Attach(TDeskSim& Desk);

    // The next Count requests of Cmd fail as Mode says.
    void FailNext(uint16_t Cmd, int Count, TDeskFailMode Mode = TDeskFailMode::ErrorReply);
    // The next request of Cmd (NewBill, CloseBill, ModifyBill or CancelPending) fails as Fault says.
    void FaultNextTrade(uint16_t Cmd, TDeskTradeFault Fault, uint16_t Code = 0);
    // The trade results of orders and closes are pushed this long after the request.
    int ResultDelayMs = 0;
    // Every request received ("request ..."; orders, closes, modifications and cancellations also with their
    // decoded fields, "order ..."), what it was answered ("answer ..."), and what the desk did on its own
    // ("desk ...").
    std::function<void(const std::string& Line)> OnLog;
    // Sign-in requests (306) get no answer while set.
    bool SilentLogin = false;
    // How many requests of Cmd reached the desk (failed ones included).
    int Requests(uint16_t Cmd) const;
    // Whether the dealing answers (and logs) requests of Cmd.
    static bool Deals(uint16_t Cmd);

    const TDeskAccount* FindAccount(const std::string& CustId) const;
    // Whether a link is signed in with that account.
    bool IsOnline(const std::string& CustId) const;
    int OpenCount(const std::string& CustId) const;
    int PendingCount(const std::string& CustId) const;

    // Pushes to every link signed in with CustId: a broadcast message (6514), the account (301), the forced
    // log-out (108).
    void PushMail(const std::string& CustId, const std::string& Subject, const std::string& Content);
    void PushAccount(const std::string& CustId);
    void ForceLogout(const std::string& CustId);
    // The product list (2012) to every signed-in link, as after a change of the desk's products.
    void PushProducts();
    // The whole open (6030) or pending (6031) list of CustId.
    void PushBillList(const std::string& CustId, bool Pending);
    // Sets the balance to Balance in cents, booking the difference as an adjustment fund movement. False, with
    // why in Why when given, for no such account, a balance or adjustment not below ExactMoney in size, or
    // positions whose closes could then book beyond it.
    bool SetBalance(const std::string& CustId, double Balance, std::string* Why = nullptr);
    // Records the desk holds from the start: a position (State 1) or pending order (State 2), a closed trade,
    // a fund movement.
    void AddBill(const TCustBillItem& Bill);
    void AddHistory(const TCustHistoryItem& Item);
    void AddFund(const TCustFundItem& Item);
    // A done trade result that answers no request (command 5302).
    void PushStrayResult(const std::string& CustId, const std::string& Ticket, double Price);
    // The open position or pending order of that ticket, or null.
    const TCustBillItem* FindOpen(const std::string& BillId) const;
    const TCustBillItem* FindPending(const std::string& BillId) const;
    // The account's free margin at the present quotes: balance plus floating profit minus the used margin (the
    // pending orders' with "PendBillUseMrg" 1).
    double FreeMargin(const std::string& CustId) const;
    // The risk rate as the terminal computes it: equity in percent of the used margin, 0 when none is used.
    double MarginLevel(const std::string& CustId) const;
    TDateTime ServerNow() const { return FConfig.ServerNow(); }
    // A price at the digits of the product (5 for one the desk does not deal in).
    std::string PriceText(const std::string& Symbol, double Price) const;

private:
    struct TSession
    {
        QPointer<TDeskLink> Link;
        TDeskSim* Desk = nullptr;
        std::string CustId;
    };

    // Logs the request and its answer around Dispatch, which answers it.
    void Handle(TDeskSim& Desk, const TDeskRequest& Request);
    void Dispatch(TDeskSim& Desk, const TDeskRequest& Request);
    bool TakeFailure(TDeskSim& Desk, const TDeskRequest& Request);
    void ReplyCode(TDeskSim& Desk, const TDeskRequest& Request, int32_t Code);
    // The account signed in on the request's link, or null (then an error reply has gone out).
    TDeskAccount* SignedIn(TDeskSim& Desk, const TDeskRequest& Request);
    // The same for a query record of the signed-in account's own records (read into Query).
    template <class TQuery>
    const TDeskAccount* QueryAccount(TDeskSim& Desk, const TDeskRequest& Request, TQuery& Query);
    void PushTo(const std::string& CustId, uint16_t Cmd, const std::string& Data);

    void SignIn(TDeskSim& Desk, const TDeskRequest& Request);
    void Register(TDeskSim& Desk, const TDeskRequest& Request);
    void ChangePassword(TDeskSim& Desk, const TDeskRequest& Request);
    void SendCustomer(TDeskSim& Desk, const TDeskRequest& Request);
    void SendCompany(TDeskSim& Desk, const TDeskRequest& Request);
    void SendSysParams(TDeskSim& Desk, const TDeskRequest& Request);
    void SendProducts(TDeskSim& Desk, const TDeskRequest& Request);
    void SendCompParams(TDeskSim& Desk, const TDeskRequest& Request);
    void SendBills(TDeskSim& Desk, const TDeskRequest& Request);
    void SendHistory(TDeskSim& Desk, const TDeskRequest& Request);
    void SendFundSummary(TDeskSim& Desk, const TDeskRequest& Request);
    void SendFunds(TDeskSim& Desk, const TDeskRequest& Request);
    void NewBill(TDeskSim& Desk, const TDeskRequest& Request);
    void CloseBill(TDeskSim& Desk, const TDeskRequest& Request);
    void CloseAll(TDeskSim& Desk, const TDeskRequest& Request);
    void CancelPending(TDeskSim& Desk, const TDeskRequest& Request);
    void ModifyBill(TDeskSim& Desk, const TDeskRequest& Request);

    // Closes Qty units (0: the whole open amount) of one open position at the present quote, booking its
    // profit as a fund movement: trade result ResultCmd (none for 0: a close the desk makes on its own), then
    // the position, history and account pushes. The closed trade, or null when refused.
    const TCustHistoryItem* ClosePosition(TDeskAccount& Account, const std::string& BillId, int32_t Qty,
                                          uint16_t ResultCmd);
    // What the desk does on its own on a tick, in this order: the stop-loss and take-profit levels it reached,
    // the pending orders it reached, the levels of the positions it filled, the forced sell of the accounts
    // holding the product.
    void DealOnTick(const TTickRec& Tick);
    void ExecuteLevels(const TTickRec& Tick);
    void FillPending(const TTickRec& Tick);
    void ForcedSell(const std::string& Symbol);
    // The rule of market orders and pending fills (not of placing a pending order): a fill of Amount of Symbol at
    // the quote, which uses Margin, is made only when the free margin after it (After), the new position valued at
    // the quote so its spread is lost already, is not negative, and the account's books stay exact with it. Held
    // is margin the order holds while it waits.
    bool CoversFill(const TDeskAccount& Account, const std::string& Symbol, int32_t Amount, double Bid, double Ask,
                    double Margin, double Held, double& After) const;
    // Whether the account with Balance keeps every amount it could book below ExactMoney in size: each profit of
    // its positions, and its balance plus all their profits, or plus all their losses and Loss (closed in any
    // order, the balance stays between), valued at At for its product and the present quotes for the others.
    bool Bookable(const TDeskAccount& Account, double Balance, const TTickRec* At, double Loss) const;
    // SetBalance's work: why the balance was not set, "" when it was.
    std::string ApplyBalance(const std::string& CustId, double Balance);
    // Why the desk cannot deal on a tick: an account holding its product could book ExactMoney or more at it.
    std::string BookingFault(const TTickRec& Tick) const;
    // A pending order whose fill the free margin does not cover is cancelled, told by a message.
    void CancelUncovered(TCustBillItem& Order, double Fill, double Margin, double After);
    // A pending fill the desk made, told by a message.
    void TellDeskFill(const TCustBillItem& Open);
    // Whether the account holds an open position of Symbol.
    bool Holds(const TDeskAccount& Account, const std::string& Symbol) const;
    // The open position of the account with the largest loss (the smallest profit), or empty.
    std::string LargestLoss(const TDeskAccount& Account) const;
    // A desk's close on its own: the log line and the broadcast message "<Kind>平仓 #ticket" that tells the
    // customer Why, followed by the close's price and profit.
    void TellDeskClose(const TCustHistoryItem& Closed, const char* Kind, const std::string& Why);
    // "#ticket name side lots" of a bill, for the broadcast messages (UTF-8), the product named as the terminal's
    // grids name it.
    std::string BillText(const std::string& Ticket, const std::string& Symbol, int32_t Side, int32_t Amount) const;
    std::string BillText(const TCustHistoryItem& Closed) const;
    TDeskAccount* AccountOf(const std::string& CustId);
    // Takes the fault set for the request's command: true when it has answered the request.
    bool TakeTradeFault(TDeskSim& Desk, const TDeskRequest& Request, const std::string& CustId, uint16_t ResultCmd,
                        const std::string& Ticket);
    void LogOrder(uint16_t Cmd, const TCustBillItem& Order);
    void Log(const std::string& Line) const;
    // The request's answer (after the configured reply delay), logged.
    void Reply(TDeskSim& Desk, const TDeskRequest& Request, uint16_t Cmd, const std::string& Data);
    void LogAnswer(const std::string& What);
    void PushTradeResult(const std::string& CustId, uint16_t Cmd, const std::string& Ticket, double Price,
                         uint16_t ErrorCode);
    void PushResultBytes(const std::string& CustId, uint16_t Cmd, const std::string& Bytes);
    std::string CustomerRecord(const TDeskAccount& Account) const;
    std::string ProductRecords(const TDeskSim& Desk) const;
    std::string BillRecords(const std::string& CustId, bool Pending) const;
    const TDeskProduct* FindProduct(const std::string& Symbol) const;
    bool Quote(const std::string& Symbol, double& Bid, double& Ask) const;
    // The open amount's profit at the present quote of its closing side (At's, when it is of the product); false
    // when the product is not quoted.
    bool FloatingProfit(const TCustBillItem& Bill, double& Profit, const TTickRec* At = nullptr) const;
    // Equity (balance plus floating profit) and used margin of an account at the present quotes.
    struct TDeskFigures
    {
        double Equity;
        double Used;
    };
    TDeskFigures AccountFigures(const TDeskAccount& Account) const;
    // The amount of one lot unit of the account in a product: the lot factor times the product's contract.
    int32_t LotUnit(const TDeskAccount& Account, const std::string& Symbol) const;
    // A fund movement of Kind and Amount (in cents) that the account's balance already holds.
    TCustFundItem& BookFund(const TDeskAccount& Account, const char* Kind, double Amount, TDateTime When);
    // The fund movement of a closed trade's profit or loss.
    void BookProfit(const TDeskAccount& Account, const TCustHistoryItem& Closed);
    std::string NextTicket();
    void SeedBills();
    // A closed trade the desk holds from the start, with its profit's fund movement.
    void SeedTrade(const TDeskSeedTrade& Seed, const std::string& CloseId, TDateTime OpenDt, TDateTime CloseDt);
    void SeedStatements();

    TDeskTradingConfig FConfig;
    std::vector<TDeskSim*> FDesks;
    std::vector<TSession> FSessions;
    std::map<uint16_t, int> FRequests;
    std::map<uint16_t, std::pair<int, TDeskFailMode>> FFailures;
    std::map<uint16_t, std::pair<TDeskTradeFault, uint16_t>> FTradeFaults;
    std::unique_ptr<TCustBills> FOpen;
    std::unique_ptr<TCustBills> FPending;
    std::unique_ptr<TCustHistorys> FHistory;
    std::unique_ptr<TCustFunds> FFunds;
    std::unique_ptr<TSYSParams> FParams;
    // The request being handled (0 for none) and how many answers were logged so far.
    uint16_t FHandling = 0;
    int FAnswers = 0;
    int FNextTicket = 100001;
    int FNextFund = 1;
};
