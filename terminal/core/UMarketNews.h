#pragma once
// The market news without a window: the feed's address, the RSS document read item by item, the headline and
// date rules of the news grid, and the refresh that fetches the feed at once on activation and then about
// every 15 minutes, on the GUI thread through Qt's asynchronous network access.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

struct TNewsItem
{
    QString PubDate; // as the feed gives it
    QString Title;
    QString Description; // HTML
};

// "http://<host>/CHS/news/content/xml/rss.xml" for language 1 (simplified Chinese), the "/EN/" path otherwise;
// empty when Host is empty or not a plain host[:port].
QString NewsFeedUrl(const std::string& Host, int Language);
// The items of an RSS 2.0 document in feed order, the encoding taken from its declaration. False with Error
// (and Items untouched) for a document that is not well-formed RSS.
bool ParseNewsFeed(const QByteArray& Document, std::vector<TNewsItem>& Items, QString& Error);
// Head := the trimmed text before the first Delimiter (empty when there is none); Text := the trimmed rest
// (unchanged when there is no Delimiter).
void SplitToken(QString& Text, const QString& Delimiter, QString& Head);
// Unix seconds of a publication date, the clock time as written (no zone shift): the standard RSS form
// ("Wed, 05 Mar 2014 09:30:00 +0800") or the feed's own ("March 5, 2014 09:30:00"; an unknown month is
// January, a day or year that is no number 1 or 2011). Nothing when the time or the day cannot be read.
std::optional<int64_t> ParsePubDate(const QString& Text);
// The row time "yyyy.mm.dd hh:nn" of a publication date; empty when it cannot be read.
QString NewsTimeText(const QString& PubDate);
// The headline after a "DJ" that starts at one of the first four characters (that "DJ" and what precedes it
// dropped); any other headline whole.
QString NewsHeadline(const QString& Title);

// The refresh of the news grid: SetActive (true) fetches at once, then after 900 one-second passes, then every
// 901 passes (passes do not run while a fetch does). After every fetch OnFill gets the items: those of the
// document fetched, or the last good ones when the fetch failed (time-out, error status, too large, not RSS,
// a redirect to anything but http or https).
class TMarketGetThread : public QObject
{
    Q_OBJECT
public:
    explicit TMarketGetThread(QObject* Parent = nullptr);
    ~TMarketGetThread() override;

    QString FeedURL; // empty: nothing is fetched
    int TimeoutMs = 15000;
    int PassMs = 1000;
    int PassesPerRefresh = 900;
    qint64 MaxBytes = 4 * 1024 * 1024;

    std::function<void(const std::vector<TNewsItem>& Items)> OnFill;

    // True starts the refresh (once); false interrupts a running fetch, the refresh goes on.
    void SetActive(bool Active);
    // One one-second pass of the refresh (the pass timer calls it): counts, and fetches when it is time.
    void Pass();
    bool Fetching() const { return !FReply.isNull(); }
    const std::vector<TNewsItem>& Items() const { return FItems; }
    // Why the last fetch failed; empty after a good one.
    const QString& LastError() const { return FLastError; }

private:
    void FetchFeed();
    void Finished(QNetworkReply* Reply);

    QNetworkAccessManager* FNetwork;
    QPointer<QNetworkReply> FReply;
    QTimer FPassTimer;
    std::vector<TNewsItem> FItems;
    QString FLastError;
    bool FStarted = false;
    bool FFirst = true;
    int FCounter = 0;
};
