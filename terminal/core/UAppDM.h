#pragma once
// The data module: creates, wires, owns and frees the installation record, the configuration, the language
// texts, every data list, the quote store and the trading session; signs in on the server groups and lines
// of the installation record and loads the account. The windows reach it through the global AppDM.

#include "TDateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TClientConfig;
class TClientTrading;
class TCompanyItem;
class TCompParams;
class TCustBills;
class TCustHistorys;
class TCustomerItem;
class TIPClientTrading;
class TMails;
class TMemTable;
class TReport;
class TProducts;
class TSoftDistribution;
class TSYSParams;
class TSYSResources;
class TTickContainer;

// Set once from the command line at start (developer run); the configuration reads CntConfig.ini's server
// keys only then.
extern bool DebugRun;
// The key Debug of section Client in CntConfig.ini: the language texts are written back at exit.
extern bool ClientDebug;

// One server group of the installation record: group 1 is TradeHost, TradeHostB, TradePort, TickPort, group
// N the same fields with the digit N.
struct TServerGroup
{
    std::string Name; // TradeHostName[N], shown in the login window's server list
    std::string HostA;
    std::string HostB;
    int TradePort = 0;
    int TickPort = 0;
};

class TAppDM
{
public:
    static constexpr int GroupCount = 5;
    static constexpr int LoadSteps = 9;
    static constexpr int LoadTries = 3;
    static constexpr int ProbeRounds = 3;
    static constexpr const char* UpdaterName = "zubtum";
    static constexpr const char* NewUpdaterName = "zubtum.new";

    TAppDM();
    // Runs DataModuleDestroy when DataModuleCreate ran.
    ~TAppDM();
    TAppDM(const TAppDM&) = delete;
    TAppDM& operator=(const TAppDM&) = delete;

    // --- Timings (ms), the values the terminal uses by default; tests make them short. ---
    int RequestTimeout = 25000;
    int ProbeTimeout = 1000;
    // How long the updater may take to end by itself, and the pause after it.
    int UpdaterEndWait = 5000;
    int UpdaterStepWait = 500;

    // Creates the members in their order (the updater replacement right after the installation record),
    // then LoadConfig. Raises when Distribution.dst cannot be read.
    void DataModuleCreate();
    // Writes the language texts back when ClientDebug, then frees the members in their order.
    void DataModuleDestroy();
    void LoadConfig();

    // --- Members (created by DataModuleCreate). ---
    std::unique_ptr<TSoftDistribution> Distribution;
    std::unique_ptr<TClientConfig> Config;
    std::unique_ptr<TSYSResources> Resources;
    std::unique_ptr<TCustomerItem> Customer;
    std::unique_ptr<TSYSParams> SYSParams;
    std::unique_ptr<TCompanyItem> RootCompany;
    std::unique_ptr<TCompanyItem> Company;
    std::unique_ptr<TCompParams> CompParams;
    std::unique_ptr<TProducts> Products;
    std::unique_ptr<TCustBills> OpenBills;
    std::unique_ptr<TCustBills> PendBills;
    std::unique_ptr<TCustHistorys> Historys;
    std::unique_ptr<TMails> Mails;
    std::unique_ptr<TTickContainer> Ticks;
    std::unique_ptr<TClientTrading> ClientTrading;

    // Filled by the account load.
    int32_t PendBillUseMrg = 0;
    bool BatchCloseAll = false;

    // The line (1 = A, 2 = B) that the first successful automatic choice found; reused by later sign-ins.
    int LastAutoLine = 0;

    // Group 1 to 5 of the installation record (an empty group outside that range).
    TServerGroup ServerGroup(int Group) const;

    // Signs in: AccountKind 0 practice, 1 live; Line in: 0 automatic, 1 A, 2 B, out: the line used;
    // ServerGroup out: the group signed in to. On success Customer holds the id, the password digest, the
    // kind and bOnline = 1, and the trading link is connected to that group and line.
    bool Login(const std::string& CustId, const std::string& Password, uint8_t AccountKind, int& Line,
               int& ServerGroupOut, std::string& ErrMsg);

    // The account load after a sign-in: nine steps, each loading step tried three times.
    using TLoadStartedEvent = std::function<void(TAppDM* Sender, int Count)>;
    using TLoadProgressEvent = std::function<void(TAppDM* Sender, int Step)>;
    using TLoadFinishedEvent = std::function<void(TAppDM* Sender)>;
    bool LoadAccountData(std::string& ErrMsg, const TLoadStartedEvent& OnStarted, const TLoadFinishedEvent& OnFinished,
                         const TLoadProgressEvent& OnProgress);

    // Gives up the sign-in or account load that is running: its waits end at once and nothing further is
    // probed or sent. The next Login starts afresh.
    void CancelSignIn();
    bool SignInCancelled() const { return FCancelled; }

    // Connects the trading link to the faster line of group 1 (the practice registration calls it).
    bool ConnectFastest(std::string& ErrMsg);
    // Line 1 when HostA answers the probe faster, 2 when HostB does or both tie; false when neither answers.
    bool PickFasterHost(const std::string& HostA, const std::string& HostB, int Port, int& Line);
    bool TestHost(const std::string& Host, int Port);

    // Starts or stops the quote feed on the signed-in trading host and its tick port.
    void SetTickActive(bool Active);
    // Products, open positions and pending orders become tick observers, in this order.
    void AttachTickObservers();
    // Posts the account refresh (323); false without an account.
    bool RequestAccountRefresh();
    // --- Account statements. ---
    // The report component of the statements: it keeps the last loaded template for the run.
    std::unique_ptr<TReport> Report;
    // Query the period's data, build the statement's datasets and show it (the designer when ClientDebug).
    // A statement started while another waits on its queries is ignored.
    void ShowSingleStatement(TDateTime StartDt, TDateTime EndDt);
    void ShowTradeStatement(TDateTime StartDt, TDateTime EndDt);
    bool StatementRunning() const { return FStatementRunning; }
    // The template file of a report name: the program folder, Name + "_cs.dat".
    std::string GetReportFileName(const std::string& Name) const;
    void FillCompanyDataset(TMemTable& Table);
    void FillCustomerDataset(TMemTable& Table);
    // True when the server's query succeeded and the table holds its rows.
    bool FillFundSummaryDataset(TMemTable& Table, TDateTime StartDt, TDateTime EndDt);
    bool FillFundListDataset(TMemTable& Table, const std::string& Type, TDateTime StartDt, TDateTime EndDt);
    bool FillHistoryDataset(TMemTable& Table, TDateTime StartDt, TDateTime EndDt);
    // Open positions (lots of what is still open) or pending orders, by opening time.
    void FillBillsDataset(TMemTable& Table, bool Pending);

    // The daily-bar rollover times: 06:00 and 04:30.
    TDateTime GetDayOpenTime() const;
    TDateTime GetDayCloseTime() const;

private:
    std::unique_ptr<TIPClientTrading> NewProbeClient() const;
    // A sign-in or connect of its own starts without an earlier cancel.
    void BeginSignIn();
    // Runs Probes on a new probe client that a cancel halts; false when the sign-in is cancelled.
    bool RunProbe(const std::function<void(TIPClientTrading&)>& Probes);
    // Disconnects, points the configuration at Host and the ports, connects again.
    void UseServer(const std::string& Host, int TradePort, int TickPort, const std::string& DataHost, int DataPort);
    // Chooses the line for a sign-in (user choice, remembered line, automatic pick, probe rounds); 0 when
    // no host answered.
    int ChooseLine(int Line, bool Live);
    bool SignInOnGroup(int Group, int Line, int& Code);
    bool RunLoadStep(const std::function<bool(std::string&)>& Step, std::string& ErrMsg);
    void RemoveUntradableProducts();
    std::string ErrorText(int Code, const std::string& Default) const;

    // Loads the template file when there is one, lists the datasets (a null table is a failed query's), sets
    // the period and shows the report.
    void RunStatement(const std::string& ReportName, TDateTime StartDt, TDateTime EndDt,
                      const std::vector<std::pair<std::string, TMemTable*>>& DataSets);
    // A failed query's band stays empty and a line above the bands says so.
    void NoteFailedPart(const std::string& DataSet);

    bool FCreated = false;
    bool FStatementRunning = false;
    bool FCancelled = false;
    // The probe client of the probe that is running, or null.
    TIPClientTrading* FProbe = nullptr;
};

// The one data module of the running terminal, or null.
extern TAppDM* AppDM;
