// A single-account statement of 5,000 closed trades: queried from the simulated desk, copied into the
// in-memory tables, prepared and laid out in the preview window (goal: under 3 s).

#include "QtBenchMain.h"
#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UAppDM.h"
#include "UDeskSim.h"
#include "UDeskTrading.h"
#include "UPropertyRecord.h"
#include "UReport.h"
#include "UReportPreview.h"
#include "USoftDistribution.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

// The statement's row count is checked against this after timing.
constexpr int ClosedTrades = 5000;
const char* const AccountId = "B1000";
const char* const Password = "bench";

TDeskTradingConfig DealingWithTrades()
{
    TDeskTradingConfig Config;
    // One account, whose id and password the login below uses.
    Config.Accounts = { TDeskTradingConfig::MakeAccount(AccountId, 0, Password, "C01", 100000, "Bench") };
    const char* Symbols[] = { "EURUSD", "GBPUSD", "XAUUSD" };
    for (int I = 0; I < ClosedTrades; ++I) {
        TDeskSeedTrade T;
        T.BillId = std::to_string(700000 + I);
        T.CustId = AccountId;
        T.Symbol = Symbols[I % 3];
        // Fields cycle with I; for example, I=10 gives type 0, amount 100000, open 1.081, and
        // I%7=3, so close equals open and profit is 0.
        T.Type = I % 2;
        T.Amount = 100000 * (1 + I % 5);
        T.OpenPrice = 1.08 + I % 100 * 0.0001;
        T.ClosePrice = T.OpenPrice + (I % 7 - 3) * 0.0002;
        T.Profit = (I % 7 - 3) * 20.0;
        Config.History.push_back(T);
    }
    return Config;
}

void BM_SingleStatementOfClosedTrades(benchmark::State& State)
{
    // The temporary folder becomes the app directory, and SetAppDir({}) resets it at the end.
    QTemporaryDir Folder;
    SetAppDir(Folder.path().toStdString());
    TDeskConfig DeskConfig;
    DeskConfig.QuoteRate = 0;
    DeskConfig.Products = { { "EURUSD", 5, 1.08500, 2 }, { "GBPUSD", 5, 1.26500, 3 }, { "XAUUSD", 2, 2350.00, 30 } };
    TDeskSim Desk(DeskConfig);
    std::string Error;
    if (!Desk.Start(Error)) {
        State.SkipWithError(Error.c_str());
        return;
    }
    TDeskTrading Dealing(DealingWithTrades());
    Dealing.Attach(Desk);
    TSoftDistribution Record;
    Record.TradeHostName = "Main";
    Record.TradeHost = Record.TradeHostB = "127.0.0.1";
    // The distribution record points the trade and tick ports at the running desk and is written
    // with eight zero bytes after it.
    Record.TradePort = Desk.Port(TDeskPort::Trade);
    Record.TickPort = Desk.Port(TDeskPort::Quote);
    TMemoryStream Stream;
    PropRecord::WriteRecord(Record, Stream);
    std::ofstream(JoinPath({ GetAppDir(), "Distribution.dst" }), std::ios::binary)
        << Stream.Bytes() << std::string(8, '\0');

    TAppDM DM;
    DM.RequestTimeout = 20000;
    DM.DataModuleCreate();
    int Line = 0, Group = 0;
    // A failed login or account load skips the benchmark with the desk's error text.
    if (!DM.Login(AccountId, Password, 0, Line, Group, Error) || !DM.LoadAccountData(Error, {}, {}, {})) {
        State.SkipWithError(Error.c_str());
        return;
    }
    int Rows = 0, Pages = 0;
    // Each preview records the row count of the block with the matched caption and the page count
    // of the laid-out window.
    DM.Report->OnPreview = [&](TReport& Report) {
        for (const TReportBlock& B : Report.Blocks())
            if (B.Caption == QString::fromUtf8("平仓交易"))
                Rows = int(B.Rows.size());
        TfrmReportPreview Window(Report);
        Window.show();
        // Showing the preview lays out and paints every page.
        QApplication::processEvents();
        Pages = Window.Preview->pageCount();
    };
    for (auto _ : State)
        DM.ShowSingleStatement(0, 0);
    // Checked after timing; Rows stays 0 if no preview ever ran.
    if (Rows != ClosedTrades)
        State.SkipWithError("the statement does not hold every closed trade");
    State.counters["pages"] = Pages;
    DM.DataModuleDestroy();
    SetAppDir({});
}
// Three fixed iterations, timed by wall clock.
BENCHMARK(BM_SingleStatementOfClosedTrades)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // QApplication is needed because the preview window is a widget.
    return RunQtBenchmarks<QApplication>(argc, argv);
}
