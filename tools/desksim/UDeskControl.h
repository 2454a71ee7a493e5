#pragma once
// The desk's control channel: one command a line, from a local port on the desk's host or from standard input,
// each answered by one line, "OK" with an optional text or "ERR" with the reason. For tests and for trying the
// terminal by hand (e.g. `nc 127.0.0.1 16004`). Commands:
//   help                                    the command list
//   tick SYMBOL BID ASK [TREND [HIGH LOW]]  one tick to every quote link (trend 1, -1 or 0; default 0); the
//                                           desk's market of the product moves there, at the product's digits
//                                           ("OK placed at BID ASK" when that rounded it), and deals on it; a
//                                           price that is not a finite number above 0 and at most 1000000, an
//                                           ask below the bid, or a tick at which an account could book an
//                                           amount beyond the exact range, is refused
//   rate N                                  quote frames per second (0 stops the stream)
//   mail CUSTID SUBJECT | CONTENT           a broadcast message to the account's links
//   logout CUSTID                           the forced log-out
//   product SYMBOL NAME=VALUE ...           changes a product (seq, state, name, ref3, ref4, pips, unit, damount,
//                                           digits, price, spread); "products" then tells the terminal
//   products                                the product list to every signed-in link
//   positions CUSTID | pending CUSTID       the whole open or pending list of the account
//   account CUSTID [balance=N]              the account record (after setting its balance to N in cents, by an
//                                           adjustment; one of 10^13 or more in size is refused)
//   drop trade|quote|chart                  closes every link of that port
//   requests CMD                            "OK n": how many requests of that command number arrived
//   fault order|close|modify|cancel refuse CODE|malformed|silent
//                                           the next such request gets a refusal with CODE, a result cut
//                                           short, or no result at all
//   delay MS                                the results of orders and closes come this long after the request
//   stray CUSTID TICKET PRICE               a done trade result that answers no request
//   fail CMD COUNT [silent|error]           the next COUNT requests of CMD get no reply (default) or code 40001
// More commands are added through AddCommand.

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;
class QTcpServer;
class TDeskSim;
class TDeskTrading;

// One command line split at blanks; Rest gives the text from a word on as it was typed.
struct TDeskCommandLine
{
    QString Line;
    QStringList Words;
    QString Rest(int FromWord) const;
};

class TDeskControl : public QObject
{
    Q_OBJECT
public:
    // Fills Reply (the text after "OK" or the error) and returns whether the command succeeded.
    using TCommand = std::function<bool(const TDeskCommandLine& Command, std::string& Reply)>;

    TDeskControl(TDeskSim& Desk, TDeskTrading& Trading, QObject* Parent = nullptr);
    ~TDeskControl() override;

    void AddCommand(const std::string& Name, const std::string& Usage, TCommand Command);
    // One line in, the answer line out (without its line end).
    std::string Execute(const std::string& Line);

    // Listens on the desk's host at Port (0: a free one); false with Error when it cannot.
    bool Listen(int Port, std::string& Error);
    int Port() const;
    // Reads commands from standard input and answers on standard output.
    void ReadStandardInput();

private:
    struct TEntry
    {
        std::string Usage;
        TCommand Run;
    };
    void AddBuiltins();
    void AddFaultCommands();
    void Accept();

    TDeskSim& FDesk;
    TDeskTrading& FTrading;
    std::map<std::string, TEntry> FCommands;
    QTcpServer* FServer = nullptr;
    std::unique_ptr<QSocketNotifier> FStdin;
    std::string FStdinLine;
};
