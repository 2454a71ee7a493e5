#pragma once
// The simulated dealing desk on 127.0.0.1: a trading port (requests answered through a table of command
// handlers, pushes), a quote port (401 frames of a random walk) and a chart port (history requests answered
// from the same walk).
// It frames and packs as the terminal does and produces faults on request, for tests and the demo.

#include "UDeskChart.h"
#include "UDeskConfig.h"
#include "UDeskLink.h"
#include "UQuoteWalk.h"
#include "UTickRec.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTcpServer;

enum class TDeskPort { Trade = 0, Quote = 1, Chart = 2 };

enum class TBadFrame {
    NotPacked, // a size field, then bytes that are no zlib stream
    Oversize, // a declared unpacked size above 64 MiB
    Short // a packed frame shorter than the link's header
};

// One trading request as the desk received it; Data is valid only during the handler.
struct TDeskRequest
{
    TDeskLink* Link;
    uint32_t Id;
    uint16_t Cmd;
    std::string_view Data;
};

class TDeskSim : public QObject
{
    Q_OBJECT
public:
    static constexpr uint16_t ProbeCmd = 0xFFFF;
    static constexpr uint16_t QuoteCmd = 401;
    static constexpr size_t TradeHeaderSize = 6;
    static constexpr size_t QuoteHeaderSize = 5;

    using THandler = std::function<void(TDeskSim& Desk, const TDeskRequest& Request)>;

    // The desk's clock as the terminal counts it: local time taken as if it were UTC (the ticks' time).
    static int32_t LocalSeconds();

    explicit TDeskSim(TDeskConfig Config, QObject* Parent = nullptr);
    ~TDeskSim() override;

    // Listens on 127.0.0.1 at the configured ports (0: a free one) and starts the quote stream.
    bool Start(std::string& Error);
    void Stop();
    int Port(TDeskPort Which) const;
    // Faults and the quote rate may be changed while the desk runs.
    TDeskConfig& Config() { return FConfig; }
    const TDeskConfig& Config() const { return FConfig; }

    // The handler of a trading command (replacing one there was). The probe is built in.
    void SetHandler(uint16_t Cmd, THandler Handler);
    void RemoveHandler(uint16_t Cmd);
    // Answers Request with its id (after the configured reply delay).
    void Reply(const TDeskRequest& Request, uint16_t Cmd, std::string_view Data);
    // A frame with id 0 to every trading link, or to one.
    void Push(uint16_t Cmd, std::string_view Data);
    void PushTo(TDeskLink& Link, uint16_t Cmd, std::string_view Data);
    // One 401 frame holding Ticks to every quote link.
    void SendQuotes(const TTickRec* Ticks, size_t Count);
    // Bytes as they stand to every link of a port.
    void SendRaw(TDeskPort Which, std::string_view Bytes);
    void SendBadFrame(TDeskPort Which, TBadFrame Kind);
    void DropLinks(TDeskPort Which);
    void SetQuoteRate(int FramesPerSecond);
    // The present quote of a product; false when the desk does not quote it.
    bool CurrentQuote(const std::string& Symbol, double& Bid, double& Ask) const;
    // What became of a tick handed to the desk.
    struct TPlacedTick
    {
        std::string Refused; // why it was refused ("" when it went out)
        bool Quoted = false; // of a product the desk quotes: its market moved there and the listeners were told
        TTickRec Tick {}; // the tick as it went out
    };
    // Moves a product's market to Bid with the product's spread and sends its tick to every quote link; false
    // when refused (as the tick below) or the desk does not quote the product.
    bool MoveQuote(const std::string& Symbol, double Bid);
    // Sends a tick to every quote link (trend and time as given). Of a product the desk quotes, it moves that
    // market to the tick rounded to the product's digits first (see TQuoteWalk::Place), sends that and tells the
    // listeners after, so the desk deals on the prices it sent. A tick TQuoteWalk or the tick check refuses goes
    // nowhere.
    TPlacedTick MoveQuote(const TTickRec& Tick);
    // Called with every tick the desk quotes (walked or moved), after it went out, while Owner lives.
    void AddQuoteListener(QObject* Owner, std::function<void(const TTickRec& Tick)> Listener);
    // Asked, while Owner lives, before the desk's market moves to a tick (placed or walked): a tick it refuses
    // goes nowhere and changes nothing. One check, replacing the one there was.
    void SetTickCheck(QObject* Owner, TQuoteWalk::TTickCheck Check);

    int LinkCount(TDeskPort Which) const;
    int KeepAlives(TDeskPort Which) const;
    int Accepted(TDeskPort Which) const { return FAccepted[static_cast<size_t>(Which)]; }
    // The last payload the chart port received, and how many it received.
    const std::string& LastChartRequest() const { return FLastChartRequest; }
    int ChartRequests() const { return FChartRequests; }
    const TDeskChart& Chart() const { return FChart; }

    // Every trading request, before its handler runs.
    std::function<void(const TDeskRequest& Request)> OnRequest;
    // A frame from the terminal that did not unpack or was shorter than its header.
    std::function<void(TDeskPort Which, const std::string& Error)> OnBadFrame;

private:
    struct TListener
    {
        QTcpServer* Server = nullptr;
        std::vector<TDeskLink*> Links;
    };

    void Accept(TDeskPort Which);
    void TradePayload(TDeskLink& Link, std::string_view Payload);
    void QuoteTick();
    void ChartPayload(TDeskLink& Link, std::string_view Payload);
    void SendTo(TDeskLink& Link, std::string_view Payload);
    void BuildPush(uint16_t Cmd, std::string_view Data);
    void ForEachLink(TDeskPort Which, const std::function<void(TDeskLink&)>& Action);
    TListener& Listener(TDeskPort Which) { return FListeners[static_cast<size_t>(Which)]; }
    const TListener& Listener(TDeskPort Which) const { return FListeners[static_cast<size_t>(Which)]; }

    TDeskConfig FConfig;
    std::array<TListener, 3> FListeners;
    std::array<int, 3> FAccepted {};
    std::array<int, 3> FClosedKeepAlives {};
    std::unordered_map<uint16_t, THandler> FHandlers;
    TQuoteWalk FWalk;
    TDeskChart FChart;
    std::string FLastChartRequest;
    int FChartRequests = 0;
    QTimer FQuoteTimer;
    unsigned FQuoteFrames = 0;
    std::string FPayload;
    std::vector<TTickRec> FTicks;
    struct TQuoteListener
    {
        QPointer<QObject> Owner;
        std::function<void(const TTickRec&)> Call;
    };
    void TellQuoteListeners(const TTickRec& Tick);
    std::vector<TQuoteListener> FQuoteListeners;
    std::string CheckTick(const TTickRec& Tick) const;
    QPointer<QObject> FTickCheckOwner;
    TQuoteWalk::TTickCheck FTickCheck;
};
