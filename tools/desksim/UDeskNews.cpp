/*
 * Serves HTTP/1.0 from a QTcpServer. Each accepted socket collects its request in a dynamic
 * property until the blank line arrives, then the request path is counted. Answer chooses a reply
 * from the path and the current Fault, writes it and closes the socket. The deposit page is
 * answered whatever the Fault. The feed paths get either the feed documents or the fault's reply,
 * and Huge streams its body as the socket drains. Fault and DelayMs are public fields, also set by
 * the "news" command, and are read when each request is answered.
 */
#include "UDeskNews.h"

#include "UDeskControl.h"

#include <QHostAddress>
#include <QPointer>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace {

// A request that grows past 16 KiB without its blank line is dropped without an answer.
constexpr qsizetype MaxRequest = 16 * 1024;
// The huge body is written in steps of up to 64 KiB, and only while less than that is waiting in
// the socket's buffer.
constexpr qint64 Piece = 64 * 1024;

// Every reply states its Content-Length and Connection: close. Each line in Headers must end in
// CRLF, since only the blank separator line is added here. Example: status 404 with no headers and
// the body "no such feed" gives Content-Length 12.
std::string Response(int Status, const char* Reason, const std::string& Headers, const std::string& Body)
{
    return "HTTP/1.0 " + std::to_string(Status) + " " + Reason + "\r\nContent-Length: " + std::to_string(Body.size())
        + "\r\nConnection: close\r\n" + Headers + "\r\n" + Body;
}

// Encoding only names the charset in the XML declaration; Items must already be bytes in that
// charset.
std::string Feed(const char* Encoding, const std::string& Items)
{
    return std::string("<?xml version=\"1.0\" encoding=\"") + Encoding
        + "\"?>\n<rss version=\"2.0\"><channel><title>Market news</title>" + Items + "</channel></rss>\n";
}

// Title and Date go in unescaped, while Description is wrapped in CDATA so it may carry markup.
std::string Item(const std::string& Date, const std::string& Title, const std::string& Description)
{
    return "<item><title>" + Title + "</title><pubDate>" + Date + "</pubDate><description><![CDATA[" + Description
        + "]]></description></item>";
}

// Maps the names accepted by "news fault" to fault values; the lookup ignores case.
const struct
{
    TDeskNewsFault Fault;
    const char* Name;
} FaultNames[] = { { TDeskNewsFault::None, "none" },
                   { TDeskNewsFault::Delay, "delay" },
                   { TDeskNewsFault::NotFound, "404" },
                   { TDeskNewsFault::ServerError, "500" },
                   { TDeskNewsFault::Malformed, "malformed" },
                   { TDeskNewsFault::Huge, "huge" },
                   { TDeskNewsFault::RedirectToFile, "redirect" } };

} // namespace

TDeskNews::TDeskNews(QObject* Parent)
    : QObject(Parent)
{
}

TDeskNews::~TDeskNews() = default;

// Calling Listen again deletes the previous server first. On failure FServer is left null, so Port
// returns 0 and HostSetting returns an empty string.
bool TDeskNews::Listen(const std::string& Host, int Port, std::string& Error)
{
    delete FServer;
    FServer = new QTcpServer(this);
    if (!FServer->listen(QHostAddress(QString::fromStdString(Host)), static_cast<quint16>(Port))) {
        Error = "cannot listen on news port " + std::to_string(Port) + ": " + FServer->errorString().toStdString();
        delete FServer;
        FServer = nullptr;
        return false;
    }
    // Takes every pending connection on each signal, since one newConnection may stand for
    // several.
    connect(FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* Socket = FServer->nextPendingConnection())
            Serve(Socket);
    });
    return true;
}

int TDeskNews::Port() const
{
    return FServer ? FServer->serverPort() : 0;
}

std::string TDeskNews::HostSetting() const
{
    return FServer ? FServer->serverAddress().toString().toStdString() + ":" + std::to_string(Port()) : std::string();
}

int TDeskNews::Requests(const std::string& Path) const
{
    const auto It = FRequests.find(Path);
    return It == FRequests.end() ? 0 : It->second;
}

// The items are built as Unicode text and turned into GBK bytes, and only then placed in the ASCII
// frame, so the declaration matches the bytes. The three items use different date forms, and the
// last one has a day and time out of range.
std::string TDeskNews::ChineseFeed()
{
    const QString Items = QString::fromStdString(
        Item("March 5, 2014 09:30:00", "DJ 美元走强",
             "<p>美元走强。<img src=\"file:///etc/hostname\"><a href=\"http://example.com/more\">详情</a></p>")
        + Item("Wed, 05 Mar 2014 10:15:00 +0800", "XDJ欧元回落", "<p>欧元回落。</p>")
        + Item("March 45, 2014 25:99", "黄金价格DJ稳定", "<p>黄金稳定。</p>"));
    QStringEncoder Gbk("GBK");
    const QByteArray Bytes = Gbk.encode(Items);
    return Feed("GBK", Bytes.toStdString());
}

std::string TDeskNews::EnglishFeed()
{
    return Feed("UTF-8",
                Item("March 5, 2014 09:30:00", "DJ Dollar firms", "<p>The dollar firms.</p>")
                    + Item("Thu, 06 Mar 2014 08:05:00 GMT", "Euro slips", "<p>The euro slips.</p>"));
}

std::string TDeskNews::DepositPage(const std::string& Query)
{
    // A missing or non-numeric amount leaves Ok false, which the check below treats as invalid.
    // Example: "kind=in&amount=12.5" shows 12.50, "kind=in&amount=-3" shows the invalid message,
    // and an empty query adds no answer paragraph.
    const QUrlQuery Fields(QString::fromStdString(Query));
    const QString Kind = Fields.queryItemValue(QStringLiteral("kind"));
    bool Ok = false;
    const double Amount = Fields.queryItemValue(QStringLiteral("amount")).toDouble(&Ok);
    std::string Answer;
    if (!Query.empty()) {
        // Only a number and a known kind are shown back, so nothing of the query reaches the page as markup.
        if (Ok && Amount > 0 && Amount < 1e9 && (Kind == "in" || Kind == "out"))
            Answer = std::string("<p id=\"answer\">") + (Kind == "in" ? "入金" : "出金")
                + "申请已收到 Request received: " + QString::number(Amount, 'f', 2).toStdString() + "</p>";
        else
            Answer = "<p id=\"answer\">金额无效 Invalid amount</p>";
    }
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + DepositTitle
        + "</title><style>body{font-family:sans-serif;margin:32px;background:#f4f6f8;color:#222}"
          "form{background:#fff;padding:16px 24px;border:1px solid #ccd;max-width:420px}</style></head><body>"
          "<h1>出入金 Deposit and withdrawal</h1>"
          "<p>模拟交易台的演示页面，不划转任何资金。The simulated desk's page: no money moves.</p>"
          "<form method=\"get\" action=\""
        + DepositPath
        + "\"><p><label><input type=\"radio\" name=\"kind\" value=\"in\" checked> 入金 Deposit</label> "
          "<label><input type=\"radio\" name=\"kind\" value=\"out\"> 出金 Withdrawal</label></p>"
          "<p><label>金额 Amount <input name=\"amount\" type=\"number\" min=\"0.01\" step=\"0.01\" "
          "required></label></p>"
          "<p><button type=\"submit\">提交 Submit</button></p></form>"
        + Answer + "</body></html>\n";
}

void TDeskNews::Serve(QTcpSocket* Socket)
{
    // The socket deletes itself once disconnected, so no list has to track it. The delay timer and
    // the huge writer use the socket as context and go with it.
    connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
    connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] {
        // Once an answer has been chosen, further bytes from the client are ignored.
        if (Socket->property("answered").toBool())
            return;
        // Partial reads are kept in the socket's "request" property between readyRead calls.
        QByteArray Request = Socket->property("request").toByteArray() + Socket->readAll();
        Socket->setProperty("request", Request);
        if (Request.size() > MaxRequest) {
            Socket->disconnectFromHost();
            return;
        }
        // Waits for the blank line that ends the headers; a request body is never read.
        if (!Request.contains("\r\n\r\n"))
            return;
        Socket->setProperty("answered", true);
        // The path is the second word of the request line, and a line with fewer words gives an
        // empty path, which Answer treats as unknown. Example: "GET /pay/deposit?kind=in HTTP/1.0"
        // gives "/pay/deposit?kind=in".
        const QList<QByteArray> Line = Request.left(Request.indexOf("\r\n")).split(' ');
        const std::string Path = Line.value(1).toStdString();
        // Counted before any fault is applied, so delayed and 404 requests count as well.
        ++FRequests[Path];
        if (Fault == TDeskNewsFault::Delay && DelayMs > 0) {
            // The socket is the timer's context, so a client that disconnects first cancels the
            // answer.
            QTimer::singleShot(DelayMs, Socket, [this, Socket, Path] { Answer(Socket, Path); });
            return;
        }
        Answer(Socket, Path);
    });
}

void TDeskNews::Answer(QTcpSocket* Socket, const std::string& Path)
{
    std::string Reply;
    // Only the part before '?' is compared with DepositPath, so any query still reaches the
    // deposit page. The feeds must match exactly, so a query on a feed path makes it unknown.
    const size_t QueryAt = Path.find('?');
    const bool Deposit = Path.compare(0, QueryAt, DepositPath) == 0;
    const bool Known = Path == ChinesePath || Path == EnglishPath;
    const std::string Xml = "Content-Type: text/xml\r\n";
    if (Deposit) // the feeds' faults leave the deposit page alone
        Reply = Response(200, "OK", "Content-Type: text/html; charset=utf-8\r\n",
                         DepositPage(QueryAt == std::string::npos ? std::string() : Path.substr(QueryAt + 1)));
    else if (!Known || Fault == TDeskNewsFault::NotFound)
        Reply = Response(404, "Not Found", "", "no such feed");
    else if (Fault == TDeskNewsFault::ServerError)
        Reply = Response(500, "Internal Server Error", "", "feed broken");
    else if (Fault == TDeskNewsFault::Malformed)
        Reply = Response(200, "OK", Xml, "<?xml version=\"1.0\"?><rss><channel><item><title>cut");
    else if (Fault == TDeskNewsFault::Huge) {
        // SendHuge writes and closes on its own, so the shared write below is skipped.
        SendHuge(Socket);
        return;
    } else if (Fault == TDeskNewsFault::RedirectToFile)
        Reply = Response(302, "Found", "Location: file:///etc/passwd\r\n", "");
    else
        Reply = Response(200, "OK", Xml, Path == ChinesePath ? ChineseFeed() : EnglishFeed());
    Socket->write(Reply.data(), static_cast<qint64>(Reply.size()));
    Socket->disconnectFromHost();
}

void TDeskNews::SendHuge(QTcpSocket* Socket)
{
    // The body goes out in pieces as the socket drains, so the desk never holds it whole.
    const std::string Head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(HugeBytes)
        + "\r\nConnection: close\r\nContent-Type: text/xml\r\n\r\n<rss><channel><!--";
    Socket->write(Head.data(), static_cast<qint64>(Head.size()));
    // The count is shared through a pointer so the lambda keeps it across bytesWritten calls; it
    // starts at the header's size.
    auto Sent = std::make_shared<qint64>(static_cast<qint64>(Head.size()));
    const auto More = [Socket, Sent] {
        // Filling stops while 64 KiB or more is still queued, and the next bytesWritten resumes
        // it.
        while (*Sent < HugeBytes && Socket->bytesToWrite() < Piece) {
            const qint64 Count = std::min(Piece, HugeBytes - *Sent);
            Socket->write(QByteArray(static_cast<qsizetype>(Count), 'x'));
            *Sent += Count;
        }
        if (*Sent >= HugeBytes)
            Socket->disconnectFromHost();
    };
    // The socket is the connection's context, so the writer stops once the socket is deleted after
    // it disconnects.
    connect(Socket, &QTcpSocket::bytesWritten, Socket, More);
    More();
}

void TDeskNews::AddCommands(TDeskControl& Control)
{
    Control.AddCommand("news", "news fault none|delay MS|404|500|malformed|huge|redirect | news requests",
                       [this](const TDeskCommandLine& C, std::string& Reply) {
                           // Word 0 is "news"; a missing word yields an empty string, which
                           // matches no subcommand.
                           const QString Sub = C.Words.value(1).toLower();
                           if (Sub == "requests") {
                               // Only the two feed paths are summed, so deposit and unknown
                               // requests are left out.
                               Reply = std::to_string(Requests(ChinesePath) + Requests(EnglishPath));
                               return true;
                           }
                           if (Sub != "fault")
                               return false;
                           for (const auto& F : FaultNames)
                               if (C.Words.value(2).compare(QLatin1String(F.Name), Qt::CaseInsensitive) == 0) {
                                   bool Ok = true;
                                   // Only "delay" reads a millisecond count, and a missing or
                                   // non-numeric MS makes the command fail. Every other fault
                                   // resets DelayMs to 0. Example: "news fault delay 1500" sets
                                   // Delay with 1500 ms.
                                   const int Ms = F.Fault == TDeskNewsFault::Delay ? C.Words.value(3).toInt(&Ok) : 0;
                                   if (!Ok || Ms < 0)
                                       return false;
                                   Fault = F.Fault;
                                   DelayMs = Ms;
                                   return true;
                               }
                           return false;
                       });
}
