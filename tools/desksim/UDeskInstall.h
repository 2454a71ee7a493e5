#pragma once
// The installation files of a terminal that talks to this desk: Distribution.dst and CntConfig.ini with the
// desk's host and ports, written by the terminal's own record and ini code (the demo's program folder).

#include <string>

namespace UDeskInstall {

struct TDeskAddress
{
    std::string Host;
    int TradePort = 0;
    int QuotePort = 0;
    int ChartPort = 0;
    int NewsPort = 0; // 0: the desk serves no news
};

// Writes both files into Folder (replacing them); false with Error when one cannot be written.
bool WriteInstallation(const std::string& Folder, const TDeskAddress& Desk, std::string& Error);

} // namespace UDeskInstall
