/*
 * Reads the news feed into items and turns its dates and titles into grid text. TMarketGetThread
 * counts one-second passes on a single-shot timer, starts an asynchronous GET when a refresh is
 * due, and limits redirects and size while the reply runs. When the reply finishes, it parses the
 * document, keeps the last good items on failure, hands them to OnFill and restarts the pass
 * timer.
 */
#include "UMarketNews.h"

#include "ToolsUtils.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// ParseStandardDate compares the first three letters of these names, and ParseFeedDate compares
// whole names.
const char* const Months[] = { "January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December" };

// Checks the feed address and every redirect target.
bool IsWebAddress(const QUrl& Url)
{
    return Url.isValid() && (Url.scheme() == QLatin1String("http") || Url.scheme() == QLatin1String("https"))
        && !Url.host().isEmpty();
}

// The element's text; a description may hold markup or CDATA, both kept as text.
QString ElementText(QXmlStreamReader& Xml)
{
    return Xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

// Starts on an item element and reads its children until the item ends, skipping unknown ones so
// the reader stays at the item's depth. A repeated child overwrites the earlier one.
TNewsItem ReadItem(QXmlStreamReader& Xml)
{
    TNewsItem Item;
    while (Xml.readNextStartElement()) {
        const QStringView Name = Xml.name();
        if (Name == QLatin1String("title"))
            Item.Title = ElementText(Xml);
        else if (Name == QLatin1String("description"))
            Item.Description = ElementText(Xml);
        else if (Name == QLatin1String("pubDate"))
            Item.PubDate = ElementText(Xml);
        else
            Xml.skipCurrentElement();
    }
    return Item;
}

std::optional<QTime> ReadTime(const QString& Text)
{
    // Tries the form with seconds first, so "9:30" is read only by the second form and becomes
    // 09:30:00.
    for (const char* Format : { "H:mm:ss", "H:mm" }) {
        const QTime T = QTime::fromString(Text, QLatin1String(Format));
        if (T.isValid())
            return T;
    }
    return std::nullopt;
}

int64_t UnixOf(const QDate& Date, const QTime& Time)
{
    // Building the value in UTC keeps the clock time as written: 5 March 2014 09:30:00 gives
    // 1394011800.
    return QDateTime(Date, Time, Qt::UTC).toSecsSinceEpoch();
}

// "Wed, 05 Mar 2014 09:30:00 +0800" (the day name and the zone may be missing, the zone may be a name): the date
// and the clock time as written.
std::optional<int64_t> ParseStandardDate(const QString& Text)
{
    QString S = Text.trimmed();
    // Drops a "Wed," prefix: a comma at index 3 means a three-letter day name came first.
    if (S.size() > 4 && S[3] == QLatin1Char(','))
        S = S.mid(4);
    static const QRegularExpression Blanks(QStringLiteral("\\s+"));
    const QStringList Parts = S.split(Blanks, Qt::SkipEmptyParts);
    // Expects day, month, year, time and an optional zone. The month must be three letters long.
    if (Parts.size() < 4 || Parts.size() > 5 || Parts[1].size() != 3)
        return std::nullopt;
    int Month = 0;
    // When no month matches, Month stays 0 and the date below is invalid.
    for (int M = 0; M < 12; ++M)
        if (Parts[1].compare(QLatin1String(Months[M]).left(3), Qt::CaseInsensitive) == 0)
            Month = M + 1;
    bool DayOk = false, YearOk = false;
    const QDate Date(Parts[2].toInt(&YearOk), Month, Parts[0].toInt(&DayOk));
    // The zone part, if any, is never read. "05 Mar 2014 09:30:00 +0800" gives 2014-03-05
    // 09:30:00.
    const std::optional<QTime> Time = ReadTime(Parts[3]);
    if (!DayOk || !YearOk || !Date.isValid() || !Time)
        return std::nullopt;
    return UnixOf(Date, *Time);
}

// "March 5, 2014 09:30:00"
std::optional<int64_t> ParseFeedDate(const QString& Text)
{
    QString S = Text.trimmed();
    QString Head;
    // For "March 5, 2014 09:30:00" the tokens are taken in order: "March", then "5" at the comma,
    // then "2014", leaving "09:30:00". A missing delimiter leaves Head empty and S unchanged, so
    // the default is used.
    SplitToken(S, QStringLiteral(" "), Head);
    int Month = 1;
    for (int M = 0; M < 12; ++M)
        if (Head.compare(QLatin1String(Months[M]), Qt::CaseInsensitive) == 0) {
            Month = M + 1;
            break;
        }
    SplitToken(S, QStringLiteral(","), Head);
    bool Ok = false;
    int Day = Head.toInt(&Ok);
    Day = Ok ? Day : 1;
    SplitToken(S, QStringLiteral(" "), Head);
    int Year = Head.toInt(&Ok);
    Year = Ok ? Year : 2011;
    const QDate Date(Year, Month, Day);
    const std::optional<QTime> Time = ReadTime(S);
    if (!Date.isValid() || !Time)
        return std::nullopt;
    return UnixOf(Date, *Time);
}

} // namespace

QString NewsFeedUrl(const std::string& Host, int Language)
{
    const QString Name = QString::fromStdString(Host).trimmed();
    static const QRegularExpression PlainHost(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    if (!PlainHost.match(Name).hasMatch())
        return QString();
    return QStringLiteral("http://") + Name
        + (Language == 1 ? QStringLiteral("/CHS/news/content/xml/rss.xml")
                         : QStringLiteral("/EN/news/content/xml/rss.xml"));
}

bool ParseNewsFeed(const QByteArray& Document, std::vector<TNewsItem>& Items, QString& Error)
{
    QXmlStreamReader Xml(Document);
    std::vector<TNewsItem> Read;
    // An empty document or a different root element fails here with the reader's message or a
    // fixed one.
    if (!Xml.readNextStartElement() || Xml.name() != QLatin1String("rss")) {
        Error = Xml.hasError() ? Xml.errorString() : QStringLiteral("not an RSS document");
        return false;
    }
    // rss > channel > item, other elements skipped.
    while (Xml.readNextStartElement()) {
        if (Xml.name() != QLatin1String("channel")) {
            Xml.skipCurrentElement();
            continue;
        }
        while (Xml.readNextStartElement()) {
            if (Xml.name() == QLatin1String("item"))
                Read.push_back(ReadItem(Xml));
            else
                Xml.skipCurrentElement();
        }
    }
    // A read error anywhere fails the whole document, and the items read so far are discarded.
    if (Xml.hasError()) {
        Error = Xml.errorString();
        return false;
    }
    Items = std::move(Read);
    return true;
}

void SplitToken(QString& Text, const QString& Delimiter, QString& Head)
{
    const qsizetype At = Text.indexOf(Delimiter);
    if (At < 0) {
        Head.clear();
        return;
    }
    Head = Text.left(At).trimmed();
    Text = Text.mid(At + Delimiter.size()).trimmed();
}

std::optional<int64_t> ParsePubDate(const QString& Text)
{
    // The feed's own form is tried only when the standard form fails.
    if (const std::optional<int64_t> Standard = ParseStandardDate(Text.trimmed()))
        return Standard;
    return ParseFeedDate(Text);
}

QString NewsTimeText(const QString& PubDate)
{
    const std::optional<int64_t> Unix = ParsePubDate(PubDate);
    return Unix ? QString::fromStdString(FormatUnixTime(*Unix, "yyyy/mm/dd hh:nn", '.')) : QString();
}

QString NewsHeadline(const QString& Title)
{
    const qsizetype At = Title.indexOf(QLatin1String("DJ"));
    // The text after "DJ" is not trimmed: "DJ Markets rise" gives " Markets rise".
    return At >= 0 && At < 4 ? Title.mid(At + 2) : Title;
}

TMarketGetThread::TMarketGetThread(QObject* Parent)
    : QObject(Parent)
    , FNetwork(new QNetworkAccessManager(this))
{
    // Single-shot, so Pass and Finished restart it, and no pass runs while a fetch waits.
    FPassTimer.setSingleShot(true);
    connect(&FPassTimer, &QTimer::timeout, this, [this] { Pass(); });
}

TMarketGetThread::~TMarketGetThread()
{
    // Ends a running fetch without its callbacks.
    if (FReply) {
        // Disconnected before the abort, so the finished signal the abort raises does not reach
        // Finished.
        FReply->disconnect(this);
        FReply->abort();
    }
}

void TMarketGetThread::SetActive(bool Active)
{
    if (!Active) {
        // Aborting raises finished, so Finished still reports to OnFill and restarts the pass
        // timer.
        if (FReply)
            FReply->abort();
        return;
    }
    // A second activation does nothing, so two timers cannot run.
    if (FStarted)
        return;
    FStarted = true;
    Pass();
}

void TMarketGetThread::Pass()
{
    ++FCounter;
    // The first pass fetches with FCounter at 1. Passes 2 to 901 make up the first wait, then the
    // counter restarts from 0, so later waits are 901 passes long.
    if (FFirst) {
        FFirst = false;
        FetchFeed();
    } else if (FCounter > PassesPerRefresh) {
        FCounter = 0;
        FetchFeed();
    }
    // A fetch restarts the timer from Finished. When FetchFeed returns without a reply, the next
    // pass is scheduled here.
    if (!FReply)
        FPassTimer.start(PassMs);
}

void TMarketGetThread::FetchFeed()
{
    const QUrl Url(FeedURL);
    // An empty or rejected address sends nothing and does not call OnFill.
    if (FeedURL.isEmpty())
        return;
    if (!IsWebAddress(Url)) {
        FLastError = QStringLiteral("not an http or https address: ") + FeedURL;
        return;
    }
    QNetworkRequest Request(Url);
    Request.setTransferTimeout(TimeoutMs);
    // Each redirect waits until the handler below allows it, and at most five are followed.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    Request.setMaximumRedirectsAllowed(5);
    QNetworkReply* Reply = FNetwork->get(Request);
    FReply = Reply;
    connect(Reply, &QNetworkReply::redirected, this, [this, Reply](const QUrl& Target) {
        if (IsWebAddress(Target)) {
            emit Reply->redirectAllowed();
            return;
        }
        FLastError = QStringLiteral("redirected to ") + Target.toString();
        // Marks the abort as deliberate, so Finished keeps this FLastError rather than the abort's
        // error text.
        Reply->setProperty("refused", true);
        Reply->abort();
    });
    const auto CheckSize = [this, Reply](qint64 Received) {
        const QVariant Length = Reply->header(QNetworkRequest::ContentLengthHeader);
        // Checks both the declared Content-Length and the bytes received so far. The metadata
        // signal passes 0, so there only the header counts.
        if (Received > MaxBytes || (Length.isValid() && Length.toLongLong() > MaxBytes)) {
            Reply->setProperty("refused", true);
            FLastError = QStringLiteral("the feed is larger than its limit");
            Reply->abort();
        }
    };
    connect(Reply, &QNetworkReply::metaDataChanged, this, [CheckSize] { CheckSize(0); });
    connect(Reply, &QNetworkReply::downloadProgress, this,
            [CheckSize](qint64 Received, qint64) { CheckSize(Received); });
    connect(Reply, &QNetworkReply::finished, this, [this, Reply] { Finished(Reply); });
}

void TMarketGetThread::Finished(QNetworkReply* Reply)
{
    // Deletion is deferred because the call comes from the reply's own signal, so the reply can
    // still be read below.
    Reply->deleteLater();
    // Cleared first, so Fetching is false while OnFill runs.
    FReply.clear();
    // A reply with no HTTP status reads as 0, and that case reports "HTTP status 0".
    const int Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (Reply->property("refused").toBool()) {
        // FLastError says why.
    } else if (Reply->error() != QNetworkReply::NoError) {
        FLastError = Reply->errorString();
    } else if (Status != 200) {
        FLastError = QStringLiteral("HTTP status %1").arg(Status);
    } else {
        QString Error;
        // FItems changes only on a good parse, so OnFill gets the last good items after any
        // failure.
        if (ParseNewsFeed(Reply->readAll(), FItems, Error))
            FLastError.clear();
        else
            FLastError = Error;
    }
    if (OnFill)
        OnFill(FItems);
    // Restarts the passes after every fetch, failed ones included.
    FPassTimer.start(PassMs);
}
