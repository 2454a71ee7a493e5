#pragma once
// Shared by the session, data-module and window tests: a simulated desk with its dealing on a given address,
// the records the tests push through it, and a session wired to the account's lists.

#include "LinkTestSupport.h"
#include "ModelTestUtils.h"
#include "ToolsUtils.h"
#include "UClientConfig.h"
#include "UClientTrading.h"
#include "UCompanys.h"
#include "UCustBillItem.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UDeskSim.h"
#include "UDeskTrading.h"
#include "UMails.h"
#include "UProducts.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "UTickContainer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SessionTest {

// The demo practice account and a live one of the tests' desks.
inline const std::string PracticeId = "P100";
inline const std::string PracticePassword = "secret7";
inline const std::string LiveId = "L200";
inline const std::string LivePassword = "liveword";

inline TDeskTradingConfig DealingConfig()
{
    TDeskTradingConfig Config;
    Config.Accounts = { TDeskTradingConfig::MakeAccount(PracticeId, 0, PracticePassword, "C01", 10000, "Practice"),
                        TDeskTradingConfig::MakeAccount(LiveId, 1, LivePassword, "C02", 50000, "Live") };
    Config.CompParams = { { "C01", "XAUUSD", 0 }, { "C01", "eurusd", 1 }, { "C02", "GBPUSD", 0 } };
    Config.SysParams = { { "PendBillUseMrg", "1" }, { "BatchCloseAll", "1" }, { "ServerTimeZone", "-5" } };
    return Config;
}

inline std::vector<TDeskProduct> DeskProducts()
{
    return { { "EURUSD", 5, 1.08500, 2 }, { "GBPUSD", 5, 1.26500, 3 }, { "XAUUSD", 2, 2350.00, 30 } };
}

// A desk with its own dealing and products on Host (and TradePort; 0: a free one), no quote stream.
struct TTestDesk
{
    explicit TTestDesk(const std::string& Host = "127.0.0.1", int TradePort = 0,
                       TDeskTradingConfig Dealing = DealingConfig(),
                       std::vector<TDeskProduct> Products = DeskProducts())
    {
        TDeskConfig Config;
        Config.Host = Host;
        Config.TradePort = TradePort;
        Config.QuoteRate = 0;
        Config.Products = std::move(Products);
        Desk = std::make_unique<TDeskSim>(Config);
        std::string Error;
        Started = Desk->Start(Error);
        EXPECT_TRUE(Started) << Error;
        Trading = std::make_unique<TDeskTrading>(std::move(Dealing));
        Trading->Attach(*Desk);
        Desk->OnRequest = [this](const TDeskRequest& Request) {
            if (Request.Cmd == TDeskSim::ProbeCmd)
                ++Probes;
        };
    }
    ~TTestDesk()
    {
        Trading.reset();
        Desk->Stop();
    }
    int Port() const { return Desk->Port(TDeskPort::Trade); }

    std::unique_ptr<TDeskSim> Desk;
    std::unique_ptr<TDeskTrading> Trading;
    bool Started = false;
    int Probes = 0;
};

// Fills B as a market position (State 1) or a limit entry order (State 2) of one lot of EURUSD.
inline TCustBillItem& SetBill(TCustBillItem& B, const std::string& Id, const std::string& CustId, int32_t State,
                              double OpenPrice)
{
    B.BillId = Id;
    B.CustId = CustId;
    B.Symbol = "EURUSD";
    B.State = State;
    B.itype = 1;
    B.Qty = 1;
    B.Amount = 100000;
    B.OpenPrice = OpenPrice;
    B.Price = OpenPrice;
    B.dUnit = 0.0001;
    B.stype = State == 2 ? "EL" : "MO";
    return B;
}

// The Qt application must exist before the sockets and timers of a fixture do.
struct TWithApp
{
    TWithApp() { LinkTest::EnsureApp(); }
};

// A program folder, the account's lists and a session wired to them as the data module wires them; the
// trading port and the request timeout are the test's.
class TAccountSession : private TWithApp
{
public:
    TAccountSession()
        : Config(Dir.path().toStdString())
        , OpenBills(false)
        , PendBills(true)
    {
        Config.ZUB_Host = "127.0.0.1";
        Products.CompParams = &CompParams;
        OpenBills.Products = &Products;
        PendBills.Products = &Products;
        Customer.OpenBills = &OpenBills;
        Customer.PendingBills = &PendBills;
        Session.Config = &Config;
        Session.CompParams = &CompParams;
        Session.Products = &Products;
        Session.Company = &Company;
        Session.Customer = &Customer;
        Session.SYSParams = &SYSParams;
        Session.Resources = &Resources;
        Session.Ticks = &Ticks;
        Session.OpenBills = &OpenBills;
        Session.PendBills = &PendBills;
        Session.Historys = &Historys;
        Session.Mails = &Mails;
    }

    void SetAccount(const std::string& Id, const std::string& Password, int32_t Kind)
    {
        Customer.CustId = Id;
        Customer.password = GetPasswordHash(Password);
        Customer.itype = Kind;
    }

    // Signs in as the practice account.
    void SignIn()
    {
        SetAccount(PracticeId, PracticePassword, 0);
        Session.SetActive(true);
        int Code = 0;
        ASSERT_TRUE(Session.Login(&Customer, Code)) << Code;
    }

    QTemporaryDir Dir;
    TClientConfig Config;
    TCompParams CompParams;
    TProducts Products;
    TCompanyItem Company;
    TCustomerItem Customer;
    TSYSParams SYSParams;
    TSYSResources Resources;
    TTickContainer Ticks;
    TCustBills OpenBills;
    TCustBills PendBills;
    TCustHistorys Historys;
    TMails Mails;
    TClientTrading Session;
};

} // namespace SessionTest
