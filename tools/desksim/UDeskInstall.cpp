/*
 * Writes the two installation files a terminal needs to reach the simulated desk: a distribution
 * record and an ini section, both filled from one TDeskAddress. WriteInstallation writes the
 * distribution first and the config second. It turns any std::exception from either step into
 * false, with the message in Error, so a failure on the second file can leave the first one
 * already written.
 */
#include "UDeskInstall.h"

#include "IniFile.h"
#include "ToolsUtils.h"
#include "UClientConfig.h"
#include "UDeskNews.h"
#include "USerializer.h"
#include "USoftDistribution.h"

#include <stdexcept>

namespace UDeskInstall {

namespace {

void WriteDistribution(const std::string& FileName, const TDeskAddress& Desk)
{
    // The desk host goes into both data host fields and both trade host fields, so the primary and
    // the backup address point at the desk.
    TSoftDistribution D;
    D.CompanyName = "Tarnvale Demo Desk";
    D.SoftName = "Tarnvale";
    D.CompShortName = "Tarnvale";
    D.CompHomepage = "http://" + Desk.Host + "/";
    D.DataHost = D.DataHost2 = Desk.Host;
    D.TradeHost = D.TradeHostB = Desk.Host;
    D.TradeHostName = "Demo desk";
    D.ImgSoftTitleClassName = D.ImgCompTitleClassName = "TBitmap";
    // The names differ between the record and the desk: the chart port becomes the data port and
    // the quote port becomes the tick port.
    D.DataPort = Desk.ChartPort;
    D.TickPort = Desk.QuotePort;
    D.TradePort = Desk.TradePort;
    if (Desk.NewsPort > 0) {
        // The desk's deposit page, opened in the terminal's own window.
        D.CustPayType = 0;
        D.CustPayUrl = "http://" + Desk.Host + ":" + std::to_string(Desk.NewsPort) + TDeskNews::DepositPath;
    }
    D.SaveToFile(FileName);
}

// The [SvrConfig] settings the terminal reads under its developer switch.
void WriteCntConfig(const std::string& FileName, const TDeskAddress& Desk)
{
    TClientConfig C;
    C.ZUB_Host = Desk.Host;
    C.Trade_Port = Desk.TradePort;
    C.Tick_Port = Desk.QuotePort;
    C.TickCenter_Host = Desk.Host;
    C.TickCenter_Port = Desk.ChartPort;
    TIniSerializer().SaveToIni(FileName, &C, "SvrConfig");
    if (Desk.NewsPort > 0) {
        TIniFile Ini(FileName);
        Ini.WriteString("SvrConfig", "News_Host", Desk.Host + ":" + std::to_string(Desk.NewsPort));
        Ini.UpdateFile();
    }
}

} // namespace

bool WriteInstallation(const std::string& Folder, const TDeskAddress& Desk, std::string& Error)
{
    try {
        WriteDistribution(JoinPath({ Folder, "Distribution.dst" }), Desk);
        WriteCntConfig(JoinPath({ Folder, "CntConfig.ini" }), Desk);
    } catch (const std::exception& E) {
        Error = E.what();
        return false;
    }
    return true;
}

} // namespace UDeskInstall
