#pragma once
// The grids' tests: a desk whose products have pages, states, Chinese names and reference prices, a session
// signed in to it with the account's lists, and the quote feed with the lists as tick observers; a last
// observer hands every tick to the grids under test as the main window does.

#include "SessionTestSupport.h"
#include "TestApp.h"

#include "SysUtils.h"
#include "TDateTime.h"
#include "ToolsUtils.h"
#include "UClientConfig.h"
#include "UClientTrading.h"
#include "UCompanys.h"
#include "UCustBillItem.h"
#include "UCustHistorys.h"
#include "UCustomers.h"
#include "UMails.h"
#include "UProducts.h"
#include "USYSParams.h"
#include "USYSResources.h"
#include "UTickContainer.h"
#include "UTickUpdateObserver.h"
#include "UWaitPump.h"

#include <QMouseEvent>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace GridTest {

inline TDeskProduct Product(const char* Symbol, int Digits, double Price, int Seq, int State, const char* Name,
                            const char* Ref4)
{
    TDeskProduct P(Symbol, Digits, Price, 2);
    P.Seq = Seq;
    P.State = State;
    P.Name = Name;
    P.Ref3 = Ref4;
    P.Ref4 = Ref4;
    return P;
}

// A quote of Symbol as the feed gives it.
inline TTickRec MakeTick(const char* Symbol, double Bid, double Ask, int8_t Trend)
{
    TTickRec Tick;
    std::memset(&Tick, 0, sizeof(Tick));
    std::memcpy(Tick.Symbol, Symbol, std::strlen(Symbol));
    Tick.Bid = Bid;
    Tick.Ask = Ask;
    Tick.High = Bid;
    Tick.Low = Bid;
    Tick.Trend = Trend;
    return Tick;
}

// Page 0: EURUSD, GBPUSD (not tradable), USDJPY (close only), USDCNY; page 1: USDX, AUDUSD; XAUUSD on no page.
inline std::vector<TDeskProduct> Products()
{
    return { Product("EURUSD", 5, 1.08500, 0, 1, "欧元美元", "1.08000"),
             Product("GBPUSD", 5, 1.26500, 1, 0, "英镑美元", "1.26000"),
             Product("USDJPY", 3, 151.200, 2, 2, "美元日元", "0"),
             Product("USDCNY", 4, 7.2000, 3, 1, "美元人民币", "7.1000"),
             Product("USDX", 3, 104.500, 1000, 1, "美元指数", "104.000"),
             Product("AUDUSD", 5, 0.66000, 1001, 1, "澳元美元", "0.65000"),
             Product("XAUUSD", 2, 2350.00, 2000, 1, "黄金", "2340.00") };
}

// A double click on a cell as the user makes it (press, release, double click, release), then the queued
// action of the grid.
inline void DoubleClickCell(QTableView& View, int Row, int Col)
{
    QWidget* Port = View.viewport();
    const QPoint At = View.visualRect(View.model()->index(Row, Col)).center();
    QTest::mouseClick(Port, Qt::LeftButton, {}, At);
    QMouseEvent Double(QEvent::MouseButtonDblClick, At, Port->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(Port, &Double);
    QTest::mouseRelease(Port, Qt::LeftButton, {}, At);
    UWaitPump::Pump(20);
}

class TGridSession : public SessionTest::TAccountSession
{
public:
    explicit TGridSession(std::vector<TDeskProduct> DeskProducts = GridTest::Products())
    {
        TDeskConfig DeskConfig;
        DeskConfig.QuoteRate = 0;
        DeskConfig.Products = std::move(DeskProducts);
        Desk = std::make_unique<TDeskSim>(DeskConfig);
        std::string Error;
        EXPECT_TRUE(Desk->Start(Error)) << Error;
        Trading = std::make_unique<TDeskTrading>(SessionTest::DealingConfig());
        Trading->Attach(*Desk);

        Config.Trade_Port = Desk->Port(TDeskPort::Trade);
        Session.Timeout = 1000;
        Observer.OnTickUpdateEvent = [this](TTickUpdateObserver*, const TTickRec& Tick) {
            if (OnTick)
                OnTick(Tick);
        };
    }
    ~TGridSession()
    {
        Ticks.SetActive(false);
        Session.SetActive(false);
        Trading.reset();
        Desk->Stop();
    }

    // The practice account's records on the desk: positions (one partly closed, one on a product the account
    // may not trade), pending orders of all four kinds and one of another kind, closed trades with profit
    // above, at and below zero.
    void SeedAccount()
    {
        const TDateTime Opened = EncodeDateTime(2024, 3, 5, 9, 30);
        const auto Bill
            = [&](const char* Id, const char* Symbol, int Type, int State, const char* Kind, int Amount, int Closed,
                  double Price, double Stop, double Limit, double Margin, double Close = 0, double Profit = 0) {
                  TCustBillItem B;
                  B.BillId = Id;
                  B.CustId = SessionTest::PracticeId;
                  B.Symbol = Symbol;
                  B.itype = Type;
                  B.State = State;
                  B.stype = Kind;
                  B.Amount = Amount;
                  B.CloseAmount = Closed;
                  B.OpenPrice = Price;
                  B.Price = Price;
                  B.Stop = Stop;
                  B.Limit = Limit;
                  B.usedMrg = Margin;
                  B.ClosePrice = Close;
                  B.MTMpl = Profit;
                  B.Comm = 1234.5;
                  B.dtOpen = Opened;
                  B.UnitSize = 100000;
                  B.dUnit = 0.0001;
                  Trading->AddBill(B);
              };
        Bill("B1", "EURUSD", 1, 1, "MO", 100000, 0, 1.08500, 0, 1.09500, 1085, 1.08500, 0);
        Bill("B2", "EURUSD", 0, 1, "MO", 10000, 5000, 1.08600, 1.09000, 0, -5, 1.08502, 4.9);
        Bill("B3", "GBPUSD", 1, 1, "MO", 200000, 0, 1.26000, 0, 0, 0);
        Bill("B4", "XAUUSD", 1, 1, "MO", 100, 0, 2340.00, 0, 0, 50);
        Bill("P1", "EURUSD", 0, 2, "ES", 100000, 0, 1.07000, 0, 0, 0);
        Bill("P2", "EURUSD", 0, 2, "EL", 100000, 0, 1.09000, 1.09500, 0, 0);
        Bill("P3", "GBPUSD", 1, 2, "ES", 50000, 0, 1.27000, 0, 1.28000, 0);
        Bill("P4", "GBPUSD", 1, 2, "EL", 100000, 0, 1.25000, 0, 0, 0);
        Bill("P5", "EURUSD", 1, 2, "MO", 100000, 0, 1.08000, 0, 0, 0);
        const auto Closed = [&](const char* Id, int Type, double Profit, double Comm) {
            TCustHistoryItem H;
            H.OPENBILLID = Id;
            H.CLOSEBILLID = std::string("C") + Id;
            H.CUSTID = SessionTest::PracticeId;
            H.SYMBOL = "EURUSD";
            H.ITYPE = Type;
            H.AMOUNT = 1200000;
            H.OPENPRICE = 1.08500;
            H.OPENDT = Opened;
            H.CLOSEPRICE = 1.08625;
            H.CLOSEDT = EncodeDateTime(2024, 3, 6, 16, 5);
            H.MTMPL = Profit;
            H.Comm = Comm;
            H.STATE = 3;
            Trading->AddHistory(H);
        };
        Closed("H1", 1, 1500, 12.5);
        Closed("H2", 0, 0, 0);
        Closed("H3", 0, -7.25, 0);
    }
    // What the account load does with a product the company may not trade.
    void DropProduct(const std::string& Symbol)
    {
        for (int I = 0; I < Products.GetCount(); ++I)
            if (Products.Items(I)->Symbol == Symbol)
                Products.Delete(I);
    }

    // Signs in as the practice account and loads the products, the account and its lists.
    void SignInAndLoad()
    {
        SignIn();
        if (::testing::Test::HasFatalFailure())
            return;
        std::string Err;
        ASSERT_TRUE(Session.GetProducts(&Products, Err)) << Err;
        ASSERT_TRUE(Session.GetCustomer(Customer.CustId, &Customer, Err)) << Err;
        ASSERT_TRUE(Session.QueryBills(Customer.CustId, 1, &OpenBills));
        ASSERT_TRUE(Session.QueryBills(Customer.CustId, 2, &PendBills));
        ASSERT_TRUE(Session.QueryHistory(Customer.CustId, 0, 0, 0, &Historys));
    }
    // The quote feed with the lists and the grids' observer, in the main window's order.
    void StartQuotes()
    {
        Ticks.AddObserver(&Products);
        Ticks.AddObserver(&OpenBills);
        Ticks.AddObserver(&PendBills);
        Ticks.AddObserver(&Observer);
        Ticks.Host = "127.0.0.1";
        Ticks.Port = Desk->Port(TDeskPort::Quote);
        Ticks.SetActive(true);
        ASSERT_TRUE(UWaitPump::WaitFor([&] { return Desk->LinkCount(TDeskPort::Quote) == 1; }, 2000));
    }
    // A tick sent by the desk; true once it has reached the grids' observer.
    bool SendTick(const char* Symbol, double Bid, double Ask, int8_t Trend)
    {
        TTickRec Tick = MakeTick(Symbol, Bid, Ask, Trend);
        Tick.Time = TDeskSim::LocalSeconds();
        bool Arrived = false;
        auto Before = OnTick;
        OnTick = [&](const TTickRec& T) {
            if (Before)
                Before(T);
            Arrived = Arrived || (T.SymbolText() == Symbol && T.Bid == Bid);
        };
        Desk->SendQuotes(&Tick, 1);
        const bool Ok = UWaitPump::WaitFor([&] { return Arrived; }, 2000);
        OnTick = Before;
        return Ok;
    }
    // The reference prices of a product as the main window passes them with each tick.
    void RefPrices(const std::string& Symbol, double& Ref3, double& Ref4)
    {
        const TProductItem* P = Products.GetBySymbol(Symbol);
        Ref3 = P ? StrToFloatDef(P->reserved_3, 0) : 0;
        Ref4 = P ? StrToFloatDef(P->reserved_4, 0) : 0;
    }

    std::unique_ptr<TDeskSim> Desk;
    std::unique_ptr<TDeskTrading> Trading;
    TTickUpdateObserver Observer;
    std::function<void(const TTickRec&)> OnTick;
};

} // namespace GridTest
