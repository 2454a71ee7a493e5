#pragma once
// Shared by the session and data-module tests: a simulated desk with its dealing on a given address, and the
// records the tests push through it.

#include "LinkTestSupport.h"
#include "ModelTestUtils.h"
#include "UCustBillItem.h"
#include "UDeskSim.h"
#include "UDeskTrading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// A desk with its own dealing on Host (and TradePort; 0: a free one), no quote stream.
struct TTestDesk
{
    explicit TTestDesk(const std::string& Host = "127.0.0.1", int TradePort = 0,
                       TDeskTradingConfig Dealing = DealingConfig())
    {
        TDeskConfig Config;
        Config.Host = Host;
        Config.TradePort = TradePort;
        Config.QuoteRate = 0;
        Config.Products = { { "EURUSD", 5, 1.08500, 2 }, { "GBPUSD", 5, 1.26500, 3 }, { "XAUUSD", 2, 2350.00, 30 } };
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

} // namespace SessionTest
