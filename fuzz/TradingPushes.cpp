// The server's pushes as the trading session receives them, and the quote feed's ticks, on the data module's
// own lists. An input is a run of messages: [kind byte][uint16 length, little-endian][bytes]; the kind picks
// one push command or a quote frame.

#include "UAppDM.h"
#include "UClientTrading.h"
#include "UTickContainer.h"
#include "UTradeCommands.h"

#include "FuzzSupport.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 16> PushCmds = {
    TradeCmd::ForcedLogout,     TradeCmd::Customer,      TradeCmd::Company,
    TradeCmd::Products,         TradeCmd::SYSParams,     TradeCmd::BillsChanged,
    TradeCmd::PendBillsChanged, TradeCmd::HistorysAdded, TradeCmd::ResultNew,
    TradeCmd::ResultClose,      TradeCmd::ResultPending, TradeCmd::ResultCloseAll,
    TradeCmd::BillsFull,        TradeCmd::PendBillsFull, TradeCmd::Mails,
    TradeCmd::RawMessage,
};

// An installation record with every property empty or 0 and no pictures.
void WriteEmptyDistribution()
{
    static const bool Written = [] {
        const std::string Zeros(51 * 4 + 2 * 4, '\0');
        FuzzSupport::WriteInput("Distribution.dst", reinterpret_cast<const uint8_t*>(Zeros.data()), Zeros.size());
        return true;
    }();
    (void)Written;
}

} // namespace

TARNVALE_FUZZ_TARGET(TradingPushes)
{
    FuzzSupport::EnsureApp();
    WriteEmptyDistribution();
    TAppDM DM;
    DM.DataModuleCreate();
    DM.AttachTickObservers();
    size_t At = 0;
    while (At + 3 <= Size) {
        const unsigned Kind = Data[At] % (PushCmds.size() + 1);
        const size_t Len = std::min<size_t>(Data[At + 1] | (Data[At + 2] << 8), Size - At - 3);
        const char* Bytes = reinterpret_cast<const char*>(Data + At + 3);
        if (Kind < PushCmds.size())
            DM.ClientTrading->ClientRecvMessage(0, PushCmds[Kind], Bytes, Len);
        else
            DM.Ticks->OnIPClientRecvDataX(nullptr, "127.0.0.1", 0, TTickContainer::QuoteCmd, Bytes, Len);
        At += 3 + Len;
    }
    return 0;
}
