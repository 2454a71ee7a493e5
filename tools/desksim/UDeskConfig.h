#pragma once
// The simulated desk's settings: ports, products, the quote rate and the faults it is told to produce.
// Read from an ini file (desksim.ini) and overridden from the command line.

#include <string>
#include <vector>

#include <QStringList>

struct TDeskProduct
{
    TDeskProduct(std::string ASymbol = "", int ADigits = 5, double AStartPrice = 1.0, int ASpreadPoints = 2)
        : Symbol(std::move(ASymbol))
        , Digits(ADigits)
        , StartPrice(AStartPrice)
        , SpreadPoints(ASpreadPoints)
    {
    }
    std::string Symbol;
    int Digits = 5;
    double StartPrice = 1.0;
    int SpreadPoints = 2;
    // What the product list tells the terminal (defaults: the list position, tradable, the symbol, the start
    // price twice, one pip, the pip of the digits, a contract of 100,000).
    int Seq = -1; // -1: the product's position in the list
    int State = 1; // 0 not tradable, 1 tradable, 2 close only
    std::string Name; // UTF-8; empty: the symbol
    std::string Ref3; // first reference price as text; empty: the start price
    std::string Ref4; // second reference price (base of the change); empty: the start price
    int Pips = 1;
    double Unit = 0; // dUnit; 0: the pip of the digits
    int DAmount = 100000; // the contract amount of one lot (100 for an ounce contract of gold)
};

// Sets one named setting of a product (seq, state, name, ref3, ref4, pips, unit, damount, digits, price, spread; names
// in any case); false for an unknown name or a bad value. The ini's [ProductInfo] and the control channel
// both use it.
bool SetProductValue(TDeskProduct& Product, const QString& Name, const QString& Value);

// What the desk does wrong on purpose, so tests can reproduce each failure.
struct TDeskFaults
{
    int ReplyDelayMs = 0; // every trading reply waits this long
    int DropAfterMs = 0; // every new connection is closed this long after it was accepted (0: never)
    size_t ChunkSize = 0; // outgoing frames go out in pieces of this many bytes (0: whole)
    int ChunkDelayMs = 2; // pause between two pieces
    int BadFrameEvery = 0; // every Nth quote frame is replaced by one that does not unpack (0: never)
    int ChartDelayMs = 0; // every history answer waits this long
    bool ChartNoAnswer = false; // history requests are received and never answered
    int ChartWrongEcho = 0; // 1: the echo names another period; 2: the echo spells the symbol in lower case
    bool ChartJunkBars = false; // a bar with a zero low and one older than five years among the bars
    bool ChartUnsorted = false; // bars sent newest first
    int ChartTrailingBytes = 0; // bytes after the last whole bar record
};

struct TDeskConfig
{
    // The loopback address the desk listens on (a second desk on 127.0.0.2 plays a second line).
    std::string Host = "127.0.0.1";
    // 0 asks the system for a free port.
    int TradePort = 0;
    int QuotePort = 0;
    int ChartPort = 0;
    // The control channel (UDeskControl) of the desk program: a port (0: none) and standard input (1: read).
    int ControlPort = 0;
    int ControlStdin = 0;
    // The news host (UDeskNews) of the desk program: a port, 0 none.
    int NewsPort = 0;
    bool Packed = true;
    int QuoteRate = 10; // quote frames per second (0: no stream)
    int TicksPerFrame = 1; // ticks in one quote frame
    unsigned Seed = 1;
    int HistoryBars = 300; // bars in one history answer (above 1489 they no longer fit a 16-bit length)
    std::vector<TDeskProduct> Products;
    TDeskFaults Faults;

    // False with Error when the file cannot be read or a product line is malformed.
    bool LoadFromFile(const std::string& FileName, std::string& Error);
    // Command-line switches (--trade-port=N, --reply-delay=MS, ...); false with Error on an unknown or bad one.
    bool ApplyArguments(const QStringList& Args, std::string& Error);
    static std::string Usage();
};
