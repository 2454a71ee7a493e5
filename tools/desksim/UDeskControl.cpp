/*
 * Runs the desk's line-oriented control commands. The constructor fills a map from command name to
 * usage and handler, where each handler parses the line's words and calls into TDeskSim or
 * TDeskTrading. Execute is the one entry point: it splits the line, finds the handler by the
 * lower-cased first word, runs it, and turns the result and reply text into one "OK ..." or "ERR
 * ..." line. Lines reach Execute from TCP connections accepted after Listen, or from standard
 * input after ReadStandardInput. Both paths buffer partial input and discard more than MaxLine
 * bytes without a line end.
 */
#include "UDeskControl.h"

#include "UDeskSim.h"
#include "UDeskTrading.h"
#include "UTextCodec.h"
#include "UTickRec.h"
#include "UTradeCommands.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A command line longer than this is refused (and the connection's buffer dropped).
constexpr qsizetype MaxLine = 64 * 1024;

// Checks only that the text parses as a double. The account and stray commands add their own
// finiteness test, and tick relies on MoveQuote to refuse bad prices.
bool ToNumber(const QString& Text, double& Value)
{
    bool Ok = false;
    Value = Text.toDouble(&Ok);
    return Ok;
}

// Count includes the command word, so "logout X" needs 2.
bool NeedWords(const TDeskCommandLine& Command, qsizetype Count, std::string& Reply)
{
    if (Command.Words.size() >= Count)
        return true;
    Reply = "too few arguments";
    return false;
}

// Matches the port name regardless of case and leaves Port untouched when nothing matches.
bool PortByName(const QString& Name, TDeskPort& Port)
{
    static const std::pair<const char*, TDeskPort> Names[]
        = { { "trade", TDeskPort::Trade }, { "quote", TDeskPort::Quote }, { "chart", TDeskPort::Chart } };
    for (const auto& [Text, Which] : Names)
        if (Name.compare(QLatin1String(Text), Qt::CaseInsensitive) == 0) {
            Port = Which;
            return true;
        }
    return false;
}

// Returns a pointer into Desk.Config().Products, so the product command changes the live settings.
// Symbols are compared regardless of case and the first match wins.
TDeskProduct* FindProduct(TDeskSim& Desk, const QString& Symbol)
{
    for (TDeskProduct& Product : Desk.Config().Products)
        if (QString::fromStdString(Product.Symbol).compare(Symbol, Qt::CaseInsensitive) == 0)
            return &Product;
    return nullptr;
}

// Maps the console's trade words, in any case, to the trade command numbers that FaultNextTrade is
// keyed by.
bool TradeByName(const QString& Name, uint16_t& Cmd)
{
    static const std::pair<const char*, uint16_t> Names[] = { { "order", TradeCmd::NewBill },
                                                              { "close", TradeCmd::CloseBill },
                                                              { "modify", TradeCmd::ModifyBill },
                                                              { "cancel", TradeCmd::CancelPending } };
    for (const auto& [Text, Which] : Names)
        if (Name.compare(QLatin1String(Text), Qt::CaseInsensitive) == 0) {
            Cmd = Which;
            return true;
        }
    return false;
}

} // namespace

// For example, Line "mail 42  Hi  there | x" with FromWord 2 skips "mail" and " 42" and gives "Hi
// there | x", inner spacing kept. A line with fewer than FromWord words gives an empty text.
QString TDeskCommandLine::Rest(int FromWord) const
{
    // Skip FromWord words and the blanks after them, keeping the rest as typed.
    static const QRegularExpression Word(QStringLiteral("^\\s*\\S+"));
    QString Text = Line;
    for (int I = 0; I < FromWord; ++I) {
        const QRegularExpressionMatch M = Word.match(Text);
        if (!M.hasMatch())
            return QString();
        // Drops the matched leading blanks together with the word.
        Text = Text.mid(M.capturedLength());
    }
    return Text.trimmed();
}

TDeskControl::TDeskControl(TDeskSim& Desk, TDeskTrading& Trading, QObject* Parent)
    : QObject(Parent)
    , FDesk(Desk)
    , FTrading(Trading)
{
    // All commands are registered here. A later AddCommand with the same name replaces one of
    // them, because AddCommand assigns through operator[].
    AddBuiltins();
    AddFaultCommands();
}

TDeskControl::~TDeskControl() = default;

void TDeskControl::AddCommand(const std::string& Name, const std::string& Usage, TCommand Command)
{
    FCommands[Name] = { Usage, std::move(Command) };
}

std::string TDeskControl::Execute(const std::string& Line)
{
    TDeskCommandLine Command;
    // Trimming also removes the line end left by readLine. Command names are stored in lower case
    // and only the first word is lower-cased, so "TICK eurusd ..." finds tick while its arguments
    // keep their case.
    Command.Line = QString::fromStdString(Line).trimmed();
    Command.Words = Command.Line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (Command.Words.isEmpty())
        return "ERR empty command";
    const auto It = FCommands.find(Command.Words[0].toLower().toStdString());
    if (It == FCommands.end())
        return "ERR unknown command " + Command.Words[0].toStdString() + " (try help)";
    std::string Reply;
    bool Ok = false;
    // An exception thrown by a handler leaves Ok false, so its message is sent as "ERR <message>".
    try {
        Ok = It->second.Run(Command, Reply);
    } catch (const std::exception& E) {
        Reply = E.what();
    }
    // A failure with an empty reply is answered with the command's usage. That is how rate, drop,
    // delay and fail report bad arguments.
    if (Ok)
        return Reply.empty() ? "OK" : "OK " + Reply;
    return "ERR " + (Reply.empty() ? "usage: " + It->second.Usage : Reply);
}

bool TDeskControl::Listen(int Port, std::string& Error)
{
    // Calling Listen again deletes the previous server, which stops its listening, before a new
    // one is opened.
    delete FServer;
    FServer = new QTcpServer(this);
    if (!FServer->listen(QHostAddress(QString::fromStdString(FDesk.Config().Host)), static_cast<quint16>(Port))) {
        Error = "cannot listen on control port " + std::to_string(Port) + ": " + FServer->errorString().toStdString();
        delete FServer;
        FServer = nullptr;
        return false;
    }
    connect(FServer, &QTcpServer::newConnection, this, [this] { Accept(); });
    return true;
}

int TDeskControl::Port() const
{
    // After Listen(0) this gives the port the system chose; without a server it is 0.
    return FServer ? FServer->serverPort() : 0;
}

void TDeskControl::Accept()
{
    // One newConnection signal may cover several waiting connections, so all of them are taken.
    while (QTcpSocket* Socket = FServer->nextPendingConnection()) {
        // Each socket deletes itself once the peer disconnects. QPointer Guard then becomes null
        // instead of dangling.
        connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
        connect(Socket, &QTcpSocket::readyRead, this, [this, Guard = QPointer<QTcpSocket>(Socket)] {
            // Each answer may run pushes and waits: look the socket up again before every line.
            while (Guard && Guard->canReadLine()) {
                // Lines are executed in arrival order. Each answer goes out before the next line
                // is read.
                const QByteArray Line = Guard->readLine(MaxLine);
                const std::string Answer = Execute(Line.toStdString()) + "\n";
                // Out at once: a console that has shut its side (`nc -q1`) is closed by the next read, which
                // would drop an answer still buffered.
                if (Guard) {
                    Guard->write(Answer.data(), static_cast<qint64>(Answer.size()));
                    Guard->flush();
                }
            }
            // When no whole line has arrived and the buffered bytes exceed MaxLine, they are
            // thrown away and refused with a single error line. The connection stays open.
            if (Guard && Guard->bytesAvailable() > MaxLine) {
                Guard->readAll();
                Guard->write("ERR line too long\n");
                Guard->flush();
            }
        });
    }
}

void TDeskControl::ReadStandardInput()
{
    // Watches file descriptor 0 and reads it with ::read, so no Qt stream buffers the console
    // input. A second call replaces the previous notifier.
    FStdin = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(FStdin.get(), &QSocketNotifier::activated, this, [this] {
        char Buffer[4096];
        const ssize_t Count = ::read(STDIN_FILENO, Buffer, sizeof(Buffer));
        // A result of 0 means end of input and a negative one an error; both stop the notifier for
        // good.
        if (Count <= 0) {
            FStdin->setEnabled(false); // end of input: the desk goes on without its console
            return;
        }
        // One read may hold several lines or part of one. Whole lines are executed in order, and
        // the remainder waits in FStdinLine for the next read.
        FStdinLine.append(Buffer, static_cast<size_t>(Count));
        size_t End;
        while ((End = FStdinLine.find('\n')) != std::string::npos) {
            const std::string Line = FStdinLine.substr(0, End);
            FStdinLine.erase(0, End + 1);
            std::printf("%s\n", Execute(Line).c_str());
        }
        // More than MaxLine bytes without a line end are dropped and answered with one error line.
        if (FStdinLine.size() > static_cast<size_t>(MaxLine)) {
            FStdinLine.clear();
            std::printf("ERR line too long\n");
        }
        // Flushed after each batch so that a process reading a piped standard output sees the
        // answers at once.
        std::fflush(stdout);
    });
}

void TDeskControl::AddBuiltins()
{
    // FCommands is a std::map, so help lists the usages in name order, separated by "; ".
    AddCommand("help", "help", [this](const TDeskCommandLine&, std::string& Reply) {
        for (const auto& [Name, Entry] : FCommands)
            Reply += (Reply.empty() ? "" : "; ") + Entry.Usage;
        return true;
    });
    // The symbol may be at most 8 Latin-1 bytes, copied into the zeroed tick. The trend is parsed
    // as a number but must be exactly 1, -1 or 0. For example, "tick EURUSD 1.1 1.1002 1" sends a
    // rising tick.
    AddCommand("tick", "tick SYMBOL BID ASK [TREND [HIGH LOW]]", [this](const TDeskCommandLine& C, std::string& Reply) {
        if (!NeedWords(C, 4, Reply))
            return false;
        const QByteArray Symbol = C.Words[1].toLatin1();
        double Bid = 0, Ask = 0, Trend = 0;
        if (Symbol.size() > 8 || !ToNumber(C.Words[2], Bid) || !ToNumber(C.Words[3], Ask)
            || (C.Words.size() > 4 && (!ToNumber(C.Words[4], Trend) || (Trend != 1 && Trend != -1 && Trend != 0)))) {
            Reply = "bad symbol, price or trend";
            return false;
        }
        TTickRec Tick;
        // Zeroing first leaves the symbol zero-padded and every field not set below at 0.
        std::memset(&Tick, 0, sizeof(Tick));
        std::memcpy(Tick.Symbol, Symbol.constData(), static_cast<size_t>(Symbol.size()));
        Tick.Bid = Bid;
        Tick.Ask = Ask;
        // High and Low default to the bid. Both are replaced only when HIGH and LOW are both
        // given, so a lone HIGH word is ignored.
        Tick.High = Bid;
        Tick.Low = Bid;
        if (C.Words.size() > 6 && (!ToNumber(C.Words[5], Tick.High) || !ToNumber(C.Words[6], Tick.Low))) {
            Reply = "bad high or low";
            return false;
        }
        Tick.Time = TDeskSim::LocalSeconds();
        Tick.Trend = static_cast<int8_t>(Trend);
        // The desk's own market moves with it, so its stop-loss, take-profit and pending orders follow the tick.
        const TDeskSim::TPlacedTick Placed = FDesk.MoveQuote(Tick);
        // A tick refused by MoveQuote becomes the error text, and nothing else of the command
        // happens.
        if (!Placed.Refused.empty()) {
            Reply = Placed.Refused;
            return false;
        }
        // MoveQuote may round the prices to the product's digits. The reply then shows the prices
        // actually placed, formatted by PriceText.
        if (!Placed.Quoted)
            Reply = "sent; the desk does not quote " + Symbol.toStdString();
        else if (Placed.Tick.Bid != Bid || Placed.Tick.Ask != Ask)
            Reply = "placed at " + FTrading.PriceText(Symbol.toStdString(), Placed.Tick.Bid) + " "
                + FTrading.PriceText(Symbol.toStdString(), Placed.Tick.Ask);
        return true;
    });
    AddCommand("rate", "rate FRAMES_PER_SECOND", [this](const TDeskCommandLine& C, std::string& Reply) {
        bool Ok = false;
        // A missing word yields an empty string, which fails toInt, so "rate" alone answers with
        // its usage. The accepted range is 0..1000.
        const int Rate = C.Words.value(1).toInt(&Ok);
        if (!Ok || Rate < 0 || Rate > 1000)
            return false;
        FDesk.SetQuoteRate(Rate);
        Reply = std::to_string(Rate);
        return true;
    });
    AddCommand("mail", "mail CUSTID SUBJECT | CONTENT", [this](const TDeskCommandLine& C, std::string& Reply) {
        if (!NeedWords(C, 3, Reply))
            return false;
        // For example, "mail 7 Hello there | See you" gives subject "Hello there" and content "See
        // you". Without a '|', the whole text is the subject and the content is empty.
        const QString Text = C.Rest(2);
        const qsizetype Bar = Text.indexOf('|');
        const QString Subject = (Bar < 0 ? Text : Text.left(Bar)).trimmed();
        const QString Content = Bar < 0 ? QString() : Text.mid(Bar + 1).trimmed();
        FTrading.PushMail(C.Words[1].toStdString(), FromQString(Subject), FromQString(Content));
        return true;
    });
    AddCommand("logout", "logout CUSTID", [this](const TDeskCommandLine& C, std::string& Reply) {
        if (!NeedWords(C, 2, Reply))
            return false;
        FTrading.ForceLogout(C.Words[1].toStdString());
        return true;
    });
    AddCommand("product", "product SYMBOL NAME=VALUE ...", [this](const TDeskCommandLine& C, std::string& Reply) {
        if (!NeedWords(C, 3, Reply))
            return false;
        TDeskProduct* Product = FindProduct(FDesk, C.Words[1]);
        if (!Product) {
            Reply = "no product " + C.Words[1].toStdString();
            return false;
        }
        TDeskProduct Changed = *Product; // all settings or none
        // Words are split at blanks, so a value given here cannot contain a space.
        for (qsizetype I = 2; I < C.Words.size(); ++I) {
            const qsizetype Eq = C.Words[I].indexOf('=');
            // Eq <= 0 refuses a word without '=' and one that starts with '='.
            if (Eq <= 0 || !SetProductValue(Changed, C.Words[I].left(Eq), C.Words[I].mid(Eq + 1))) {
                Reply = "bad setting " + C.Words[I].toStdString();
                return false;
            }
        }
        *Product = Changed;
        return true;
    });
    AddCommand("products", "products", [this](const TDeskCommandLine&, std::string&) {
        FTrading.PushProducts();
        return true;
    });
    // One handler serves both commands, with Pending captured by value. The reply is the account's
    // open or pending count after the list has been pushed.
    for (const bool Pending : { false, true })
        AddCommand(Pending ? "pending" : "positions", Pending ? "pending CUSTID" : "positions CUSTID",
                   [this, Pending](const TDeskCommandLine& C, std::string& Reply) {
                       if (!NeedWords(C, 2, Reply))
                           return false;
                       const std::string CustId = C.Words[1].toStdString();
                       FTrading.PushBillList(CustId, Pending);
                       Reply = std::to_string(Pending ? FTrading.PendingCount(CustId) : FTrading.OpenCount(CustId));
                       return true;
                   });
    AddCommand("account", "account CUSTID [balance=N]", [this](const TDeskCommandLine& C, std::string& Reply) {
        if (!NeedWords(C, 2, Reply))
            return false;
        const std::string CustId = C.Words[1].toStdString();
        // The account must exist before any balance text is looked at.
        if (!FTrading.FindAccount(CustId)) {
            Reply = "no account " + CustId;
            return false;
        }
        if (C.Words.size() > 2) {
            double Balance = 0;
            // The prefix is matched regardless of case, and the number is the text after its eight
            // characters, e.g. "BALANCE=150000".
            if (!C.Words[2].startsWith("balance=", Qt::CaseInsensitive) || !ToNumber(C.Words[2].mid(8), Balance)
                || !std::isfinite(Balance)) {
                Reply = "bad setting " + C.Words[2].toStdString();
                return false;
            }
            // SetBalance may refuse and fill Reply itself. The account is pushed only once the
            // balance has been set.
            if (!FTrading.SetBalance(CustId, Balance, &Reply))
                return false;
        }
        FTrading.PushAccount(CustId);
        return true;
    });
    AddCommand("drop", "drop trade|quote|chart", [this](const TDeskCommandLine& C, std::string&) {
        TDeskPort Which;
        // A missing or unknown port name fails with an empty reply, so the usage is sent.
        if (!PortByName(C.Words.value(1), Which))
            return false;
        FDesk.DropLinks(Which);
        return true;
    });
    AddCommand("requests", "requests CMD", [this](const TDeskCommandLine& C, std::string& Reply) {
        bool Ok = false;
        const uint Cmd = C.Words.value(1).toUInt(&Ok);
        // Command numbers are 16-bit, so anything above 0xFFFF is refused before the cast.
        if (!Ok || Cmd > 0xFFFF)
            return false;
        Reply = std::to_string(FTrading.Requests(static_cast<uint16_t>(Cmd)));
        return true;
    });
}

void TDeskControl::AddFaultCommands()
{
    AddCommand("fault", "fault order|close|modify|cancel refuse CODE|malformed|silent",
               [this](const TDeskCommandLine& C, std::string& Reply) {
                   uint16_t Cmd = 0;
                   if (!NeedWords(C, 3, Reply))
                       return false;
                   if (!TradeByName(C.Words[1], Cmd)) {
                       Reply = "no such trade request " + C.Words[1].toStdString();
                       return false;
                   }
                   const QString Kind = C.Words[2].toLower();
                   if (Kind == "refuse") {
                       bool Ok = false;
                       const uint Code = C.Words.value(3).toUInt(&Ok);
                       // The refusal code must be 1..65535; a missing fourth word fails toUInt and
                       // counts as bad.
                       if (!Ok || Code == 0 || Code > 0xFFFF) {
                           Reply = "bad code";
                           return false;
                       }
                       FTrading.FaultNextTrade(Cmd, TDeskTradeFault::Refuse, static_cast<uint16_t>(Code));
                   } else if (Kind == "malformed") {
                       // Malformed and silent take no further word, and extra words are ignored.
                       FTrading.FaultNextTrade(Cmd, TDeskTradeFault::Malformed);
                   } else if (Kind == "silent") {
                       FTrading.FaultNextTrade(Cmd, TDeskTradeFault::Silent);
                   } else {
                       Reply = "bad fault " + C.Words[2].toStdString();
                       return false;
                   }
                   return true;
               });
    AddCommand("delay", "delay MS", [this](const TDeskCommandLine& C, std::string&) {
        bool Ok = false;
        const int Ms = C.Words.value(1).toInt(&Ok);
        // Accepts 0 to 600000 ms and writes the delay straight into the trading side's field.
        if (!Ok || Ms < 0 || Ms > 600000)
            return false;
        FTrading.ResultDelayMs = Ms;
        return true;
    });
    AddCommand("stray", "stray CUSTID TICKET PRICE", [this](const TDeskCommandLine& C, std::string& Reply) {
        double Price = 0;
        if (!NeedWords(C, 4, Reply))
            return false;
        // The ticket travels in 12 bytes with its terminator.
        if (C.Words[2].toLatin1().size() > 11 || !ToNumber(C.Words[3], Price) || !std::isfinite(Price)) {
            Reply = "bad ticket or price";
            return false;
        }
        FTrading.PushStrayResult(C.Words[1].toStdString(), C.Words[2].toStdString(), Price);
        return true;
    });
    AddCommand("fail", "fail CMD COUNT [silent|error]", [this](const TDeskCommandLine& C, std::string&) {
        bool CmdOk = false, CountOk = false;
        const uint Cmd = C.Words.value(1).toUInt(&CmdOk);
        const int Count = C.Words.value(2).toInt(&CountOk);
        // The mode defaults to silent when the fourth word is missing. Count may be 0, and any
        // mode other than silent or error is refused with the usage.
        const QString Mode = C.Words.value(3, QStringLiteral("silent")).toLower();
        if (!CmdOk || Cmd > 0xFFFF || !CountOk || Count < 0 || (Mode != "silent" && Mode != "error"))
            return false;
        FTrading.FailNext(static_cast<uint16_t>(Cmd), Count,
                          Mode == "silent" ? TDeskFailMode::Silent : TDeskFailMode::ErrorReply);
        return true;
    });
}
