#pragma once
// The desk's news host: a small HTTP server on the desk's address serving the two market news feeds
// ("/CHS/news/content/xml/rss.xml", GBK-declared, and "/EN/news/content/xml/rss.xml"), with the feed's own and
// the standard date forms and one unreadable date, and faults on demand: a delay, 404 or 500, malformed XML,
// a 20 MiB body, a redirect to a file: address. Control commands: "news fault KIND [MS]", "news requests".
// Beside the feeds it serves the desk's deposit page ("/pay/deposit", UTF-8), whose form sends a request back
// to the same page.

#include <QObject>

#include <map>
#include <string>

class QTcpServer;
class QTcpSocket;
class TDeskControl;

enum class TDeskNewsFault { None, Delay, NotFound, ServerError, Malformed, Huge, RedirectToFile };

class TDeskNews : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* ChinesePath = "/CHS/news/content/xml/rss.xml";
    static constexpr const char* EnglishPath = "/EN/news/content/xml/rss.xml";
    static constexpr const char* DepositPath = "/pay/deposit";
    static constexpr const char* DepositTitle = "Tarnvale Demo Desk - 出入金";
    static constexpr qint64 HugeBytes = 20 * 1024 * 1024;

    explicit TDeskNews(QObject* Parent = nullptr);
    ~TDeskNews() override;

    // Listens on Host at Port (0: a free one); false with Error when it cannot.
    bool Listen(const std::string& Host, int Port, std::string& Error);
    int Port() const;
    // "host:port" as the terminal's news host setting takes it.
    std::string HostSetting() const;

    TDeskNewsFault Fault = TDeskNewsFault::None;
    int DelayMs = 0;
    // Requests of a path (any path, known or not).
    int Requests(const std::string& Path) const;
    // The feed documents as served.
    static std::string ChineseFeed();
    static std::string EnglishFeed();
    // The deposit page for a request's query (empty: the form alone; "kind=in|out&amount=N": the request shown
    // back as received).
    static std::string DepositPage(const std::string& Query);

    void AddCommands(TDeskControl& Control);

private:
    void Serve(QTcpSocket* Socket);
    void Answer(QTcpSocket* Socket, const std::string& Path);
    void SendHuge(QTcpSocket* Socket);

    QTcpServer* FServer = nullptr;
    std::map<std::string, int> FRequests;
};
