/*
 * Owns the terminal's shared data objects and drives sign-in, account loading, the tick feed and
 * the account statements. DataModuleCreate builds every object, gives the trading session and the
 * lists raw pointers to each other, and loads the configuration; DataModuleDestroy releases them.
 * Sign-in runs BeginSignIn, then a line choice by probing hosts, then a login per server group,
 * and CancelSignIn can interrupt any probe or request from outside. LoadAccountData then fills the
 * objects in a fixed order, and the statement methods build in-memory tables that the report uses
 * for one run.
 */
#include "UAppDM.h"

#include "ToolsUtils.h"
#include "UClientConfig.h"
#include "UClientTrading.h"
#include "UCompanys.h"
#include "UCustBillItem.h"
#include "UCustFunds.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UIPTrading.h"
#include "UMails.h"
#include "UProducts.h"
#include "UReport.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "USoftDistribution.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UTickContainer.h"
#include "UUpdaterInstall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <exception>

// Set before DataModuleCreate. A debug run keeps the configured servers and skips host probing and
// the group fallback.
bool DebugRun = false;
// Read from CntConfig.ini by LoadConfig. It turns on saving the language texts on destroy and
// opens statements in the designer.
bool ClientDebug = false;
TAppDM* AppDM = nullptr;

namespace {

// Built-in default texts, UTF-8 here and in the code page on use.
const char* const TextLoginFailed = "帐号或密码错误，登录失败.";

// Nothing but blanks and control characters (what a trim removes).
bool IsBlank(const std::string& Text)
{
    // Bytes are compared as unsigned, so bytes of double-byte characters count as not blank.
    for (const char C : Text)
        if (static_cast<unsigned char>(C) > ' ')
            return false;
    return true;
}

// A file named by a setting stays inside the program folder.
bool InsideFolder(const std::string& Folder, const std::string& FileName)
{
    // Both paths are made absolute and cleaned of "." and ".." before the prefix test. The
    // trailing '/' stops a sibling folder with the same prefix from matching: with folder
    // /opt/app, /opt/app/../etc/x becomes /opt/etc/x and fails, and /opt/app2/x fails too.
    const QString Base = QDir::cleanPath(QFileInfo(QString::fromStdString(Folder)).absoluteFilePath()) + '/';
    return QDir::cleanPath(QFileInfo(QString::fromStdString(FileName)).absoluteFilePath()).startsWith(Base);
}

} // namespace

TAppDM::TAppDM() = default;

TAppDM::~TAppDM()
{
    // Objects are released here only when DataModuleCreate ran and DataModuleDestroy has not yet
    // run.
    if (FCreated)
        DataModuleDestroy();
}

void TAppDM::DataModuleCreate()
{
    const std::string Folder = GetAppDir();
    FCreated = true;
    Distribution = std::make_unique<TSoftDistribution>();
    // The distribution file is read before the configuration, since LoadConfig copies its hosts
    // and ports over the configured ones.
    Distribution->LoadFromFile(JoinPath({ Folder, "Distribution.dst" }));
    UUpdaterInstall::InstallNewUpdater(Folder, UpdaterName, NewUpdaterName, UpdaterEndWait, UpdaterStepWait);
    Config = std::make_unique<TClientConfig>(Folder);
    Resources = std::make_unique<TSYSResources>();
    Customer = std::make_unique<TCustomerItem>();
    SYSParams = std::make_unique<TSYSParams>();
    RootCompany = std::make_unique<TCompanyItem>();
    Company = std::make_unique<TCompanyItem>();
    CompParams = std::make_unique<TCompParams>();
    Products = std::make_unique<TProducts>();
    // The objects are owned here by unique_ptr and shared by raw pointer; those pointers stay
    // valid until DataModuleDestroy.
    Products->CompParams = CompParams.get();
    OpenBills = std::make_unique<TCustBills>(false);
    PendBills = std::make_unique<TCustBills>(true);
    OpenBills->Products = Products.get();
    PendBills->Products = Products.get();
    Historys = std::make_unique<TCustHistorys>();
    Mails = std::make_unique<TMails>();
    Customer->OpenBills = OpenBills.get();
    Customer->PendingBills = PendBills.get();
    Ticks = std::make_unique<TTickContainer>();
    ClientTrading = std::make_unique<TClientTrading>();
    ClientTrading->Config = Config.get();
    ClientTrading->CompParams = CompParams.get();
    ClientTrading->Products = Products.get();
    ClientTrading->Company = Company.get();
    ClientTrading->Customer = Customer.get();
    ClientTrading->SYSParams = SYSParams.get();
    ClientTrading->Resources = Resources.get();
    ClientTrading->Ticks = Ticks.get();
    ClientTrading->OpenBills = OpenBills.get();
    ClientTrading->PendBills = PendBills.get();
    ClientTrading->Historys = Historys.get();
    ClientTrading->Mails = Mails.get();
    ClientTrading->Timeout = RequestTimeout;
    // The answer of a post is waited for as long as a request's, also when a test shortens it later.
    ClientTrading->AnswerTimeout = [this] { return RequestTimeout; };
    Report = std::make_unique<TReport>();
    Report->Resources = Resources.get();
    // Called last, because it needs Config, Distribution and Resources in place.
    LoadConfig();
}

void TAppDM::DataModuleDestroy()
{
    // Cleared first so the destructor does not run this again.
    FCreated = false;
    if (ClientDebug && Resources) {
        try {
            // A failed save is logged, not raised, so the releases below still run.
            Resources->SaveToFile();
        } catch (const std::exception& E) {
            USysDebugLog::LogMsg(std::string("Language texts not saved: ") + E.what());
        }
    }
    // The report and the tick feed go first, and the trading session goes before the
    // configuration, customer and lists it was given.
    Report.reset();
    Ticks.reset();
    Distribution.reset();
    ClientTrading.reset();
    Config.reset();
    Customer.reset();
    SYSParams.reset();
    RootCompany.reset();
    Company.reset();
    Products.reset();
    CompParams.reset();
    OpenBills.reset();
    PendBills.reset();
    Resources.reset();
    Mails.reset();
    Historys.reset();
}

void TAppDM::LoadConfig()
{
    const std::string Folder = GetAppDir();
    Config->Load(DebugRun, Folder);
    // Outside a debug run, the distribution's trade and data hosts replace the ones the
    // configuration file named.
    if (!DebugRun) {
        Config->ZUB_Host = Distribution->TradeHost;
        Config->Trade_Port = Distribution->TradePort;
        Config->Tick_Port = Distribution->TickPort;
        Config->TickCenter_Host = Distribution->DataHost;
        Config->TickCenter_Port = Distribution->DataPort;
    }
    const std::string TextsFile = JoinPath({ Folder, Config->SYSResourceFile });
    // The texts file name comes from a setting. A name that leads outside the program folder is
    // logged and not read.
    if (InsideFolder(Folder, TextsFile)) {
        Resources->FileName = TextsFile;
        Resources->LoadFromFile();
    } else {
        USysDebugLog::LogMsg("Language file outside the program folder ignored");
    }
    const std::string CntConfig = JoinPath({ Folder, "CntConfig.ini" });
    // Without the file, ClientDebug keeps its earlier value.
    if (QFileInfo::exists(QString::fromStdString(CntConfig)))
        ClientDebug = IniReadBool(CntConfig, "Client", "Debug", false);
}

TServerGroup TAppDM::ServerGroup(int Group) const
{
    // Groups 1 to 5 read the distribution's numbered fields; any other number gives an empty group
    // whose hosts are empty.
    const TSoftDistribution& D = *Distribution;
    switch (Group) {
    case 1:
        return { D.TradeHostName, D.TradeHost, D.TradeHostB, D.TradePort, D.TickPort };
    case 2:
        return { D.TradeHostName2, D.TradeHost2, D.TradeHost2B, D.TradePort2, D.TickPort2 };
    case 3:
        return { D.TradeHostName3, D.TradeHost3, D.TradeHost3B, D.TradePort3, D.TickPort3 };
    case 4:
        return { D.TradeHostName4, D.TradeHost4, D.TradeHost4B, D.TradePort4, D.TickPort4 };
    case 5:
        return { D.TradeHostName5, D.TradeHost5, D.TradeHost5B, D.TradePort5, D.TickPort5 };
    default:
        return {};
    }
}

std::string TAppDM::ErrorText(int Code, const std::string& Default) const
{
    return ClientTrading->GetErrorText(Code, Default);
}

std::unique_ptr<TIPClientTrading> TAppDM::NewProbeClient() const
{
    auto Probe = std::make_unique<TIPClientTrading>();
    // A short-lived client with its own timeout and the configured proxy, used only to time hosts.
    Probe->Timeout = ProbeTimeout;
    Probe->Packed = true;
    Config->ApplyProxy(*Probe);
    return Probe;
}

bool TAppDM::RunProbe(const std::function<void(TIPClientTrading&)>& Probes)
{
    // A cancelled sign-in starts no probe.
    if (FCancelled)
        return false;
    const auto Probe = NewProbeClient();
    // Published while the probes run so CancelSignIn can halt this client in the middle of a test.
    // It is cleared before the client is destroyed at return.
    FProbe = Probe.get();
    Probes(*Probe);
    FProbe = nullptr;
    // A cancel during the probes also gives false, whatever the probes found.
    return !FCancelled;
}

bool TAppDM::PickFasterHost(const std::string& HostA, const std::string& HostB, int Port, int& Line)
{
    Line = 0;
    if (HostA == HostB) {
        Line = 1;
        return true;
    }
    int ElapsedA = 0, ElapsedB = 0;
    bool A = false, B = false;
    if (!RunProbe([&](TIPClientTrading& Probe) {
            A = Probe.TestServer(HostA, Port, ElapsedA);
            B = Probe.TestServer(HostB, Port, ElapsedB);
        }))
        return false;
    if (A && B)
        Line = ElapsedA < ElapsedB ? 1 : 2;
    else if (A)
        Line = 1;
    else if (B)
        Line = 2;
    return Line != 0;
}

bool TAppDM::TestHost(const std::string& Host, int Port)
{
    int Elapsed = 0;
    bool Answered = false;
    // True only when the probe ran without a cancel and the host answered.
    return RunProbe([&](TIPClientTrading& Probe) { Answered = Probe.TestServer(Host, Port, Elapsed); }) && Answered;
}

void TAppDM::BeginSignIn()
{
    // Clears the cancel of an earlier attempt and lets the session's client send again.
    FCancelled = false;
    ClientTrading->Client()->SetHalted(false);
}

void TAppDM::CancelSignIn()
{
    // Marks the attempt as cancelled for every loop that checks the flag. It also halts the probe
    // in flight, if any, and the session's client.
    FCancelled = true;
    if (FProbe)
        FProbe->SetHalted(true);
    if (ClientTrading)
        ClientTrading->Client()->SetHalted(true);
}

void TAppDM::UseServer(const std::string& Host, int TradePort, int TickPort, const std::string& DataHost, int DataPort)
{
    // The session is closed before the addresses change and reopened after, so it connects to the
    // new server.
    ClientTrading->SetActive(false);
    Config->ZUB_Host = Host;
    Config->Trade_Port = TradePort;
    Config->Tick_Port = TickPort;
    Config->TickCenter_Host = DataHost;
    Config->TickCenter_Port = DataPort;
    ClientTrading->SetActive(true);
}

int TAppDM::ChooseLine(int Line, bool Live)
{
    const TServerGroup Group1 = ServerGroup(1);
    const TServerGroup Group2 = ServerGroup(2);
    // A demo account uses group 1 and a live one uses group 2.
    const TServerGroup& Own = Live ? Group2 : Group1;
    // A live account without a group-2 host has no line of its own to probe.
    const bool HasOwnHosts = !Live || !Group2.HostA.empty();
    int L = (Line == 1 || Line == 2) ? Line : 0;
    if (L != 0 && HasOwnHosts && !TestHost(L == 1 ? Own.HostA : Own.HostB, Own.TradePort))
        L = 0;
    // Otherwise, the line from an earlier automatic choice is reused without a new probe. Failing
    // that, the faster of the own group's hosts is chosen and remembered.
    if (L == 0 && LastAutoLine != 0)
        L = LastAutoLine;
    else if (L == 0 && HasOwnHosts && PickFasterHost(Own.HostA, Own.HostB, Own.TradePort, L))
        LastAutoLine = L;
    // If there is still no line, up to ProbeRounds rounds go over the groups in order. Each round
    // always tries group 1, stops at the first later group without a host, and stops at the first
    // group where a host answers. The result is only the line number: 1, 2, or 0 when none
    // answered.
    for (int Round = 0; L == 0 && !FCancelled && Round < ProbeRounds; ++Round) {
        for (int G = 1; G <= GroupCount; ++G) {
            const TServerGroup Group = ServerGroup(G);
            if (G >= 2 && Group.HostA.empty())
                break;
            if (PickFasterHost(Group.HostA, Group.HostB, Group.TradePort, L))
                break;
        }
    }
    return L;
}

bool TAppDM::SignInOnGroup(int Group, int Line, int& Code)
{
    if (FCancelled)
        return false;
    const TServerGroup G = ServerGroup(Group);
    UseServer(Line == 1 ? G.HostA : G.HostB, G.TradePort, G.TickPort,
              Line == 1 ? Distribution->DataHost : Distribution->DataHost2, Distribution->DataPort);
    return ClientTrading->Login(Customer.get(), Code);
}

bool TAppDM::Login(const std::string& CustId, const std::string& Password, uint8_t AccountKind, int& Line,
                   int& ServerGroupOut, std::string& ErrMsg)
{
    BeginSignIn();
    Customer->CustId = CustId;
    // Only the password's digest is kept on the customer.
    Customer->password = GetPasswordHash(Password);
    Customer->itype = AccountKind;
    int Code = TClientTrading::ErrSerialize;
    if (DebugRun) {
        ClientTrading->SetActive(true);
        if (!ClientTrading->Login(Customer.get(), Code)) {
            ErrMsg = ErrorText(Code, FromUtf8(TextLoginFailed));
            return false;
        }
        Customer->bOnline = 1;
        Line = 0;
        ServerGroupOut = 1;
        return true;
    }
    const bool Live = AccountKind != 0;
    const int L = ChooseLine(Line, Live);
    if (L == 0) {
        ErrMsg = ErrorText(TClientTrading::ErrNoReply, "");
        return false;
    }
    int Group = 1;
    bool Ok;
    // A demo account, or a live one whose distribution has a blank group-2 host, signs in on group
    // 1.
    if (!Live || IsBlank(Distribution->TradeHost2)) {
        Ok = SignInOnGroup(1, L, Code);
    } else {
        Group = 2;
        Ok = SignInOnGroup(2, L, Code);
        // A live sign-in falls over to group 3 and beyond only while the last failure has code
        // 20003 or ErrNoReply. A group without a host is skipped, as is a group-5 host of four
        // bytes or fewer. Group reports the last group tried.
        for (int Next = 3; !Ok && Next <= GroupCount; ++Next) {
            if (Code != 20003 && Code != TClientTrading::ErrNoReply)
                break;
            const std::string Host = ServerGroup(Next).HostA;
            if (Host.empty() || (Next == 5 && Host.size() <= 4))
                continue;
            Group = Next;
            Ok = SignInOnGroup(Next, L, Code);
        }
    }
    if (!Ok) {
        ErrMsg = ErrorText(Code, FromUtf8(TextLoginFailed));
        return false;
    }
    Customer->bOnline = 1;
    Line = L;
    ServerGroupOut = Group;
    return true;
}

bool TAppDM::RunLoadStep(const std::function<bool(std::string&)>& Step, std::string& ErrMsg)
{
    // A text an earlier step left behind must not stand for this step's failure.
    ErrMsg.clear();
    // Each try gets ErrMsg to fill. A cancel stops the tries, and the step then counts as failed.
    for (int Try = 0; Try < LoadTries && !FCancelled; ++Try)
        if (Step(ErrMsg))
            return true;
    // Some requests fail without a text; the user must still be told something.
    if (ErrMsg.empty())
        ErrMsg = ErrorText(TClientTrading::ErrReplyUnreadable, "");
    return false;
}

void TAppDM::RemoveUntradableProducts()
{
    TListLock<TProducts> Lock(*Products);
    // Walked from the end so a deletion does not shift items still to be checked; the list lock is
    // held throughout.
    for (int I = Products->GetCount() - 1; I >= 0; --I)
        if (!CompParams->CanTrade(Customer->CompId, Products->GetItem(I)->Symbol))
            Products->Delete(I);
}

bool TAppDM::LoadAccountData(std::string& ErrMsg, const TLoadStartedEvent& OnStarted,
                             const TLoadFinishedEvent& OnFinished, const TLoadProgressEvent& OnProgress)
{
    QElapsedTimer Clock;
    Clock.start();
    if (OnStarted)
        OnStarted(this, LoadSteps);
    TClientTrading& S = *ClientTrading;
    // The order matters: the customer step sets the CompId that the company and company-parameter
    // steps use, and the bill steps need the customer's CustId. The bill queries give no text, so
    // a failure there gets RunLoadStep's default text.
    const std::function<bool(std::string&)> Steps[] = {
        [&](std::string& E) { return S.GetSYSParams(SYSParams.get(), E); },
        [&](std::string& E) { return S.GetCompany("root", RootCompany.get(), E); },
        [&](std::string& E) { return S.GetCustomer(Customer->CustId, Customer.get(), E); },
        [&](std::string& E) { return S.GetCompany(Customer->CompId, Company.get(), E); },
        [&](std::string& E) { return S.GetProducts(Products.get(), E); },
        [&](std::string& E) { return S.GetCompParams(Customer->CompId, CompParams.get(), E); },
        [&](std::string&) { return S.QueryBills(Customer->CustId, 1, OpenBills.get()); },
        [&](std::string&) { return S.QueryBills(Customer->CustId, 2, PendBills.get()); },
    };
    int Number = 0;
    for (const auto& Step : Steps) {
        // Counted also without a progress callback: the steps' follow-ups go by it.
        ++Number;
        if (OnProgress)
            OnProgress(this, Number);
        // A failing step ends the load with ErrMsg set, and OnFinished is then not called.
        if (!RunLoadStep(Step, ErrMsg))
            return false;
        // The system parameters are read right after step 1 loads them. The pending-margin choice
        // is set on the customer after step 3 has loaded it.
        if (Number == 1) {
            PendBillUseMrg = SYSParams->GetParamInt("PendBillUseMrg", 0);
            BatchCloseAll = SYSParams->GetParamBool("BatchCloseAll", false);
        } else if (Number == 3) {
            Customer->IncludePendingMargin = PendBillUseMrg == 1;
        }
    }
    if (OnProgress)
        OnProgress(this, LoadSteps);
    // Runs after the company parameters and the products are both loaded, since it needs both.
    RemoveUntradableProducts();
    if (OnFinished)
        OnFinished(this);
    // Logs the load's elapsed milliseconds.
    USysDebugLog::LogFmt("0000000   %d", static_cast<int>(Clock.elapsed()));
    return true;
}

bool TAppDM::ConnectFastest(std::string& ErrMsg)
{
    BeginSignIn();
    // Probes only group 1; a debug run keeps the configured server and just opens the session.
    if (!DebugRun) {
        const TServerGroup Group = ServerGroup(1);
        int L = 0;
        if (!PickFasterHost(Group.HostA, Group.HostB, Group.TradePort, L)) {
            ErrMsg = ErrorText(TClientTrading::ErrNoReply, "");
            return false;
        }
        ClientTrading->SetActive(false);
        Config->ZUB_Host = L == 1 ? Group.HostA : Group.HostB;
        Config->Trade_Port = Group.TradePort;
        Config->Tick_Port = Group.TickPort;
        Config->TickCenter_Host = L == 1 ? Distribution->DataHost : Distribution->DataHost2;
        Config->TickCenter_Port = Distribution->DataPort;
    }
    ClientTrading->SetActive(true);
    return true;
}

void TAppDM::SetTickActive(bool Active)
{
    if (!Active) {
        Ticks->SetActive(false);
        return;
    }
    // The feed connects to the trade host on the tick port through the configured proxy, all set
    // before it is activated.
    Ticks->Host = Config->ZUB_Host;
    Ticks->Port = Config->Tick_Port;
    Config->ApplyProxy(*Ticks);
    Ticks->SetActive(true);
}

void TAppDM::AttachTickObservers()
{
    Ticks->AddObserver(Products.get());
    Ticks->AddObserver(OpenBills.get());
    Ticks->AddObserver(PendBills.get());
}

bool TAppDM::RequestAccountRefresh()
{
    // False without a customer object.
    return Customer && ClientTrading->PostCustomerRefresh(Customer->CustId);
}

TDateTime TAppDM::GetDayOpenTime() const
{
    // A fraction of a day: 6/24 = 0.25, that is 06:00.
    return 6.0 / 24.0;
}

TDateTime TAppDM::GetDayCloseTime() const
{
    // 4.5/24 = 0.1875, that is 04:30.
    return 4.5 / 24.0;
}

// --- Account statements ---

std::string TAppDM::GetReportFileName(const std::string& Name) const
{
    // Example: "zub_RptCustSingle" gives zub_RptCustSingle_cs.dat in the program folder.
    return JoinPath({ GetAppDir(), Name + "_cs.dat" });
}

void TAppDM::FillCompanyDataset(TMemTable& Table)
{
    TCompanys::BuildCompanyFieldDefs(Table);
    Table.Open();
    Table.Append();
    // One row, taken from the root company, not the customer's own company.
    RootCompany->SaveToDataSet(&Table);
    Table.Post();
}

void TAppDM::FillCustomerDataset(TMemTable& Table)
{
    // The password column is read-only in the layout, so it stays empty.
    TCustomers::BuildCustomerFieldDefs(Table);
    Table.Open();
    Table.Append();
    Customer->SaveToDataSet(&Table);
    Table.Post();
}

namespace {

void SetFundQuery(TCustFund_Query& Query, const TCustomerItem& Customer, const std::string& Type, TDateTime StartDt,
                  TDateTime EndDt)
{
    Query.CustId = Customer.CustId;
    Query.CompId = Customer.CompId;
    // Fund queries always set SubCust to 1.
    Query.SubCust = 1;
    Query.CustiType = Customer.itype;
    Query.stype = Type;
    Query.dtStart = StartDt;
    Query.dtEnd = EndDt;
}

// Walks the rows from the first: lots into "TradeNum" from Amount(Row), the product name into SymbolField.
void SetLotsAndNames(TMemTable& Table, TProducts& Products, const char* SymbolField,
                     const std::function<int32_t(TMemTable&)>& Amount)
{
    TField& Symbol = Table.FieldByName(SymbolField);
    for (Table.First(); !Table.Eof(); Table.Next()) {
        Table.Edit();
        // The code is read before the field is overwritten with the name, since the lots are
        // looked up by code.
        const std::string Code = Symbol.AsString();
        Table.FieldByName("TradeNum").SetAsFloat(Products.AmountToLots(Code, Amount(Table)));
        Symbol.SetAsString(Products.GetSymbolName(Code));
        Table.Post();
    }
    // Left on the first row for the report.
    Table.First();
}

} // namespace

bool TAppDM::FillFundSummaryDataset(TMemTable& Table, TDateTime StartDt, TDateTime EndDt)
{
    TCustFund_Query Query;
    SetFundQuery(Query, *Customer, "", StartDt, EndDt);
    TCustFundSumms List;
    // A failed query leaves the table unopened and returns false, which the statement turns into a
    // notice.
    if (!ClientTrading->QueryFundSummary(&Query, &List))
        return false;
    TCustFundSumms::BuildFundSummFieldDefs(Table);
    Table.Open();
    List.SaveToDataSet(&Table);
    Table.First();
    return true;
}

bool TAppDM::FillFundListDataset(TMemTable& Table, const std::string& Type, TDateTime StartDt, TDateTime EndDt)
{
    TCustFund_Query Query;
    SetFundQuery(Query, *Customer, Type, StartDt, EndDt);
    TCustFunds List;
    if (!ClientTrading->QueryFunds(&Query, &List))
        return false;
    // Codes are replaced by names in the list before it becomes rows.
    for (int I = 0; I < List.GetCount(); ++I)
        List.GetItem(I)->SYMBOL = Products->GetSymbolName(List.GetItem(I)->SYMBOL);
    TCustFunds::BuildFundFieldDefs(Table);
    Table.Open();
    List.SaveToDataSet(&Table);
    Table.SortOn("DTLOG");
    return true;
}

bool TAppDM::FillHistoryDataset(TMemTable& Table, TDateTime StartDt, TDateTime EndDt)
{
    TCustBill_Query Query;
    Query.CustId = Customer->CustId;
    Query.CompId = Customer->CompId;
    Query.subCust = 1;
    Query.CustiType = -1;
    Query.BillState = -1;
    Query.dtStart = StartDt;
    Query.dtEnd = EndDt;
    TCustHistorys List;
    if (!ClientTrading->QueryHistoryBy(&Query, &List))
        return false;
    TCustHistorys::BuildHistoryFieldDefs(Table);
    Table.Open();
    List.SaveToDataSet(&Table);
    // Lots and names are filled in before the rows are sorted by close time.
    SetLotsAndNames(Table, *Products, "SYMBOL",
                    [](TMemTable& T) { return int32_t(T.FieldByName("Amount").AsInteger()); });
    Table.SortOn("CLOSEDT");
    return true;
}

void TAppDM::FillBillsDataset(TMemTable& Table, bool Pending)
{
    TCustBills List(Pending);
    // A local list is assigned from the live one, so sorting and field edits touch only the table
    // rows.
    List.Assign(Pending ? *PendBills : *OpenBills);
    TCustBills::BuildBillFieldDefs(Table);
    Table.Open();
    List.SaveToDataSet(&Table);
    Table.SortOn("dtOpen");
    // A pending order's lots come from its whole Amount, and an open position's from what is still
    // open: Amount 300 with CloseAmount 100 gives the lots of 200.
    SetLotsAndNames(Table, *Products, "Symbol", [Pending](TMemTable& T) {
        const int64_t Amount = T.FieldByName("Amount").AsInteger();
        return int32_t(Pending ? Amount : Amount - T.FieldByName("CloseAmount").AsInteger());
    });
}

void TAppDM::NoteFailedPart(const std::string& DataSet)
{
    USysDebugLog::LogMsg("Statement: the query of " + DataSet + " failed; the statement is shown without it");
    QString Caption = QString::fromStdString(DataSet);
    // The notice uses the caption of the band that shows this data set, or the last matching band
    // if there are several. With no such band, it uses the data set's name.
    for (const TReportBand& Band : Report->Template().Bands)
        if (Band.DataSet == DataSet)
            Caption = Band.Caption;
    Report->AddNotice(QString::fromUtf8("未能载入: ") + Caption);
}

void TAppDM::RunStatement(const std::string& ReportName, TDateTime StartDt, TDateTime EndDt,
                          const std::vector<std::pair<std::string, TMemTable*>>& DataSets)
{
    const std::string FileName = GetReportFileName(ReportName);
    // Without a template file, the report keeps its current template; the file name is set either
    // way.
    if (QFileInfo::exists(QString::fromStdString(FileName)))
        Report->LoadFromFile(FileName);
    Report->SetFileName(FileName);
    // After the template: a notice names the band of the template this statement is shown in.
    for (const auto& [Name, Table] : DataSets) {
        // A failed part is noted and still added as a null table, so the template's band gets a
        // data set of that name.
        if (!Table)
            NoteFailedPart(Name);
        Report->AddDataSet(Name, Table);
    }
    Report->SetVariable("startdt", StartDt);
    Report->SetVariable("enddt", EndDt);
    // A client debug run opens the designer instead of showing the report.
    if (ClientDebug)
        Report->DesignReport();
    else
        Report->ShowReport();
    // The tables are the caller's locals, so the report must drop them before the caller returns.
    Report->ClearDataSets();
}

namespace {

// Clears the running mark however the statement ends.
struct TStatementMark
{
    // Sets the flag on construction, and the destructor clears it on a return or an exception
    // alike.
    explicit TStatementMark(bool& Flag)
        : FFlag(Flag)
    {
        FFlag = true;
    }
    ~TStatementMark() { FFlag = false; }
    bool& FFlag;
};

} // namespace

void TAppDM::ShowSingleStatement(TDateTime StartDt, TDateTime EndDt)
{
    // Only one statement runs at a time; a request made during another is logged and dropped.
    if (FStatementRunning) {
        USysDebugLog::LogMsg("Statement: one is being prepared; this one is ignored");
        return;
    }
    TStatementMark Mark(FStatementRunning);
    Report->ClearDataSets();
    TMemTable Company, Cust, Summary, History, Bills, PendingBills;
    FillCompanyDataset(Company);
    FillCustomerDataset(Cust);
    // Only the summary and the history come from queries that can fail. A failed one is passed as
    // a null table, so the statement is shown without it.
    const bool SummaryOk = FillFundSummaryDataset(Summary, StartDt, EndDt);
    const bool HistoryOk = FillHistoryDataset(History, StartDt, EndDt);
    FillBillsDataset(Bills, false);
    FillBillsDataset(PendingBills, true);
    RunStatement("zub_RptCustSingle", StartDt, EndDt,
                 { { "DBCompany", &Company },
                   { "DBCustomer", &Cust },
                   { "DBFundSummary", SummaryOk ? &Summary : nullptr },
                   { "DBHistoryList", HistoryOk ? &History : nullptr },
                   { "DBCustBills", &Bills },
                   { "DBCustPendBills", &PendingBills } });
}

void TAppDM::ShowTradeStatement(TDateTime StartDt, TDateTime EndDt)
{
    if (FStatementRunning) {
        USysDebugLog::LogMsg("Statement: one is being prepared; this one is ignored");
        return;
    }
    TStatementMark Mark(FStatementRunning);
    Report->ClearDataSets();
    TMemTable Company, Cust, Summary, Funds;
    FillCompanyDataset(Company);
    FillCustomerDataset(Cust);
    const bool SummaryOk = FillFundSummaryDataset(Summary, StartDt, EndDt);
    // As in the single statement, a failed summary or fund list becomes a null table and a notice.
    const bool FundsOk = FillFundListDataset(Funds, "", StartDt, EndDt);
    RunStatement("zub_RptCustTrade", StartDt, EndDt,
                 { { "DBCompany", &Company },
                   { "DBCustomer", &Cust },
                   { "DBFundSummary", SummaryOk ? &Summary : nullptr },
                   { "DBFundList", FundsOk ? &Funds : nullptr } });
}
