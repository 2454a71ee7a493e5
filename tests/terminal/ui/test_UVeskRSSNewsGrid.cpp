// The news grid against the desk's news host: the feed address, the date and headline rules, the rows of a
// fetch, the refresh cadence counted at the desk, every fault keeping the last good rows with the next refresh
// still coming, the item window (no resource loaded, a link only closes it), and closing during a fetch.

#include "GridTestSupport.h"

#include "UDeskNews.h"
#include "UFormNewsDetail.h"
#include "UVeskGridModel.h"
#include "UVeskRSSNewsGrid.h"
#include "UWaitPump.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests the feed helpers first as plain functions, with no window: the address builder, the date
// and headline rules, the token splitter and the feed parser. The grid tests then run against a
// TDeskNews host started on the loopback address. Each test drives the grid's fetch thread by
// calling Pass() itself and counts the requests that reach each feed path. The helper fixture
// waits on Fetching() because fetches run asynchronously and only finish while the event loop is
// pumped.
TEST(MarketNewsTest, TheFeedPathFollowsTheLanguageAndOnlyAPlainHostIsTaken)
{
    // Language 1 selects the CHS path; 0 and 2 both give the EN path, and the host's port is kept
    // as written.
    EXPECT_EQ(NewsFeedUrl("news.example:8080", 1), "http://news.example:8080/CHS/news/content/xml/rss.xml");
    EXPECT_EQ(NewsFeedUrl("news.example", 0), "http://news.example/EN/news/content/xml/rss.xml");
    EXPECT_EQ(NewsFeedUrl("news.example", 2), "http://news.example/EN/news/content/xml/rss.xml");
    // Each refused host gives an empty address, which the grid treats as having no feed address at
    // all.
    for (const char* Bad : { "", "a/b", "user@host", "file:///etc", "host name", "host:99999x" })
        EXPECT_EQ(NewsFeedUrl(Bad, 1), "") << Bad;
}

TEST(MarketNewsTest, PublicationDatesInBothFormsAndUnreadableOnesEmpty)
{
    // An unknown month or missing numbers fall back to fixed defaults, but an impossible calendar
    // date or clock (31 February, 25:99) empties the row.
    const struct
    {
        const char* Date;
        const char* Row;
    } Cases[] = {
        { "March 5, 2014 09:30:00", "2014.03.05 09:30" },
        { "  march 5, 2014 09:30  ", "2014.03.05 09:30" },
        { "Wed, 05 Mar 2014 10:15:00 +0800", "2014.03.05 10:15" }, // the clock as written, no zone shift
        { "Thu, 06 Mar 2014 08:05:00 GMT", "2014.03.06 08:05" },
        { "6 mar 2014 08:05", "2014.03.06 08:05" },
        { "Thu, 31 Feb 2014 08:05:00 GMT", "" },
        { "Smarch 5, 2014 09:30:00", "2014.01.05 09:30" }, // unknown month: January
        { "March x, y 09:30:00", "2011.03.01 09:30" }, // no numbers: day 1, year 2011
        { "March 5, 2014 25:99", "" },
        { "February 30, 2014 09:30", "" },
        { "", "" },
        { "yesterday", "" },
    };
    // Streaming the input date after a failure shows which case failed.
    for (const auto& C : Cases)
        EXPECT_EQ(NewsTimeText(QString::fromLatin1(C.Date)), QString::fromLatin1(C.Row)) << C.Date;
}

TEST(MarketNewsTest, SplitTokenAndTheDJRule)
{
    // The double space and trailing space check that the rest is trimmed: the head is cut at the
    // first space and the remainder "5, 2014 " loses its surrounding blanks.
    QString Text = QStringLiteral("March  5, 2014 ");
    QString Head;
    SplitToken(Text, QStringLiteral(" "), Head);
    EXPECT_EQ(Head, "March");
    EXPECT_EQ(Text, "5, 2014");
    SplitToken(Text, QStringLiteral(";"), Head);
    EXPECT_EQ(Head, "");
    EXPECT_EQ(Text, "5, 2014") << "unchanged without the delimiter";

    // The rule drops everything through the end of a case-sensitive "DJ" only when it starts
    // within the first four characters: at position 1 two characters go, at position 2 three go,
    // at position 4 five go.
    EXPECT_EQ(NewsHeadline("DJ Dollar firms"), " Dollar firms");
    EXPECT_EQ(NewsHeadline("XDJ Euro"), " Euro") << "DJ at position 2: the first three characters go";
    EXPECT_EQ(NewsHeadline("abcDJ!"), "!") << "position 4";
    EXPECT_EQ(NewsHeadline("abcdDJ!"), "abcdDJ!") << "position 5 is kept whole";
    EXPECT_EQ(NewsHeadline("Gold at DJ level"), "Gold at DJ level") << "position 9";
    EXPECT_EQ(NewsHeadline("dj lower case"), "dj lower case");
}

TEST(MarketNewsTest, AFeedThatIsNotRssIsRefusedAndLeavesTheItems)
{
    // A single item is the sentinel that a refused parse must leave untouched, including its
    // title.
    std::vector<TNewsItem> Items(1);
    Items[0].Title = "kept";
    QString Error;
    for (const char* Bad : { "", "<html><body/></html>", "<rss><channel><item><title>cut", "not xml at all" }) {
        EXPECT_FALSE(ParseNewsFeed(Bad, Items, Error)) << Bad;
        EXPECT_FALSE(Error.isEmpty()) << Bad;
        // Asserted before Items[0] is read so that a parse which cleared the list stops the loop
        // safely.
        ASSERT_EQ(Items.size(), 1u);
        EXPECT_EQ(Items[0].Title, "kept");
    }
}

class NewsGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::TestApp();
        std::string Error;
        // Port 0 lets the system pick a free port; HostSetting() then yields host:port for
        // NewsFeedUrl.
        ASSERT_TRUE(News.Listen("127.0.0.1", 0, Error)) << Error;
        Grid = std::make_unique<TVeskRSSNewsGrid>();
        // Language 1 points the grid at the Chinese path, which is the one Requests() counts.
        Grid->SetFeedURL(NewsFeedUrl(News.HostSetting(), 1));
        // With an hour between timer passes, no pass fires during a test, so refreshes happen only
        // where Pass() is called.
        Grid->Thread().PassMs = 60 * 60 * 1000; // passes by hand
        Grid->Thread().PassesPerRefresh = 3;
        // This time-out is below the 4000 ms delay set in the fault test, so the Delay fault ends
        // in a time-out.
        Grid->Thread().TimeoutMs = 2000;
        Grid->resize(520, 300);
        Grid->show();
    }
    // Only the Chinese path is counted; the English test reads EnglishPath from the host itself.
    int Requests() const { return News.Requests(TDeskNews::ChinesePath); }
    // Waits until the fetch that a pass or the activation started has ended.
    bool FetchEnded()
    {
        // This gives up after 20 s and returns false, which each caller's ASSERT turns into a
        // failure.
        return UWaitPump::WaitFor([&] { return !Grid->Thread().Fetching(); }, 20000);
    }
    QStringList Column(int Col) const
    {
        QStringList Texts;
        // DataRowCount() is used, not the model's row count, so the blank row of an empty grid is
        // never read as data.
        for (int R = 0; R < Grid->DataRowCount(); ++R)
            Texts << Grid->GetCellText(Col, R);
        return Texts;
    }
    void DoubleClick(int Row) { GridTest::DoubleClickCell(*Grid, Row, 1); }

    TDeskNews News;
    std::unique_ptr<TVeskRSSNewsGrid> Grid;
};

TEST_F(NewsGridTest, TheFirstFetchFollowsActivationAtOnceAndFillsTheRows)
{
    EXPECT_EQ(Requests(), 0);
    Grid->SetActive(true);
    // The count is still 0 right after SetActive because the request only leaves once the loop
    // below pumps events.
    EXPECT_EQ(Requests(), 0) << "asynchronous: the request leaves with the event loop";
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Grid->DataRowCount() == 3; }, 5000))
        << Grid->Thread().LastError().toStdString();
    EXPECT_EQ(Requests(), 1);
    // The third item's date is unreadable and gives an empty cell. The first headline keeps the
    // leading space left by the DJ rule, and the third keeps its DJ because it lies past position
    // 4.
    EXPECT_EQ(Column(0), QStringList({ "2014.03.05 09:30", "2014.03.05 10:15", "" }));
    EXPECT_EQ(Column(1),
              QStringList({ QString::fromUtf8(" 美元走强"), QString::fromUtf8("欧元回落"),
                            QString::fromUtf8("黄金价格DJ稳定") }));
    EXPECT_TRUE(Grid->Model().data(Grid->Model().index(2, 0), Qt::DecorationRole).isValid()) << "the news marker";
    EXPECT_TRUE(Grid->BandsActive) << "the look is applied again after a fill";
}

TEST_F(NewsGridTest, RefreshesComeAfter900PassesAndThenEvery901)
{
    // Three passes per refresh mean the first refresh comes on pass 3 and the next four passes
    // later, on pass 7. With the activation fetch that makes 3 requests.
    Grid->Thread().PassesPerRefresh = 3; // 900 and 901 scaled down to 3 and 4
    Grid->SetActive(true);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Requests() == 1 && !Grid->Thread().Fetching(); }, 5000));
    std::vector<int> FetchedAfter;
    for (int Pass = 1; Pass <= 8; ++Pass) {
        const int Before = Requests();
        Grid->Thread().Pass();
        ASSERT_TRUE(FetchEnded());
        // Pumping briefly lets the host count the request before Requests() is compared.
        UWaitPump::Pump(5);
        if (Requests() > Before)
            FetchedAfter.push_back(Pass);
    }
    EXPECT_EQ(FetchedAfter, std::vector<int>({ 3, 7 }));
    EXPECT_EQ(Requests(), 3);
}

TEST_F(NewsGridTest, EveryFaultKeepsTheLastGoodRowsAndTheNextRefreshStillComes)
{
    Grid->SetActive(true);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Grid->DataRowCount() == 3 && !Grid->Thread().Fetching(); }, 5000));
    const QStringList Good = Column(1);
    const struct
    {
        TDeskNewsFault Fault;
        const char* Name;
    } Faults[] = { { TDeskNewsFault::Delay, "delay past the time-out" },
                   { TDeskNewsFault::NotFound, "404" },
                   { TDeskNewsFault::ServerError, "500" },
                   { TDeskNewsFault::Malformed, "malformed XML" },
                   { TDeskNewsFault::Huge, "20 MiB" },
                   { TDeskNewsFault::RedirectToFile, "file: redirect" } };
    // The first loop pass therefore triggers a fetch at once for every fault.
    Grid->Thread().PassesPerRefresh = 0; // every pass refreshes
    for (const auto& F : Faults) {
        News.Fault = F.Fault;
        News.DelayMs = 4000;
        const int Before = Requests();
        Grid->Thread().Pass();
        ASSERT_TRUE(FetchEnded()) << F.Name;
        EXPECT_EQ(Requests(), Before + 1) << F.Name;
        EXPECT_FALSE(Grid->Thread().LastError().isEmpty()) << F.Name;
        EXPECT_EQ(Column(1), Good) << F.Name;
    }
    // A good fetch after the faults clears LastError. The rows match the earlier ones because the
    // feed served is the same.
    News.Fault = TDeskNewsFault::None;
    Grid->Thread().Pass();
    ASSERT_TRUE(FetchEnded());
    EXPECT_TRUE(Grid->Thread().LastError().isEmpty()) << Grid->Thread().LastError().toStdString();
    EXPECT_EQ(Column(1), Good);
}

TEST_F(NewsGridTest, WithoutAFeedAddressNothingIsFetched)
{
    // An empty address makes Pass() fetch nothing and leaves the grid with no data rows.
    Grid->SetFeedURL(QString());
    Grid->SetActive(true);
    Grid->Thread().Pass();
    UWaitPump::Pump(50);
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(Grid->DataRowCount(), 0);
    // An address that is no web address is refused, not fetched.
    Grid->SetFeedURL(QStringLiteral("file:///etc/passwd"));
    Grid->Thread().PassesPerRefresh = 0;
    Grid->Thread().Pass();
    // Fetching() is already false with no events pumped, so the refusal happens inside Pass()
    // itself.
    EXPECT_FALSE(Grid->Thread().Fetching());
    EXPECT_FALSE(Grid->Thread().LastError().isEmpty());
    // The blank row of the empty grid opens nothing.
    DoubleClick(0);
    EXPECT_EQ(Grid->Detail(), nullptr);
}

TEST_F(NewsGridTest, TheItemWindowShowsTheItemLoadsNothingAndALinkClosesIt)
{
    Grid->SetActive(true);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Grid->DataRowCount() == 3; }, 5000));
    // Double-clicking row 0 creates the detail window on first use; Detail() returns it
    // afterwards.
    DoubleClick(0);
    TFormNewsDetail* Detail = Grid->Detail();
    ASSERT_NE(Detail, nullptr);
    EXPECT_TRUE(Detail->isVisible());
    EXPECT_EQ(Detail->windowTitle(), QString::fromUtf8("市场新闻"));
    // The label joins time and headline with two spaces; the third space is the headline's own,
    // left by the DJ rule.
    EXPECT_EQ(Detail->Label1()->text(), QString::fromUtf8("2014.03.05 09:30   美元走强"));
    EXPECT_TRUE(Detail->Viewer()->toPlainText().contains(QString::fromUtf8("美元走强。")));
    EXPECT_EQ(Detail->Viewer()->RefusedResources(), 0) << "the picture is not even asked for";
    EXPECT_FALSE(
        Detail->Viewer()->document()->resource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());

    // Emitting the signal directly tests the handler without needing a rendered link to click.
    emit Detail->Viewer()->anchorClicked(QUrl("http://example.com/more"));
    EXPECT_FALSE(Detail->isVisible()) << "a link hides the window and opens nothing";

    DoubleClick(1);
    EXPECT_EQ(Grid->Detail(), Detail) << "one window, reused";
    EXPECT_TRUE(Detail->isVisible());
    EXPECT_TRUE(Detail->Label1()->text().endsWith(QString::fromUtf8("欧元回落")));
    EXPECT_TRUE(Detail->Viewer()->toPlainText().contains(QString::fromUtf8("欧元回落。")));
    Detail->close();
    // close() only hides the window, so the grid keeps the same pointer for the next double-click.
    EXPECT_EQ(Grid->Detail(), Detail) << "closing only hides it";
}

// A picture of an item is neither loaded nor replaced by the sign of a missing one; the headline is text
// whatever it holds; Escape hides the window.
TEST(NewsDetailTest, NoPictureSignAPlainHeadlineAndEscapeHides)
{
    TestSupport::TestApp();
    TFormNewsDetail Detail;
    // The headline carries markup and entities while the body holds nothing but images, one of
    // them a file URL.
    Detail.ShowNews(QStringLiteral("2014.03.05 09:30"), QStringLiteral("<b>USD</b> &amp; <i>gold</i>"),
                    QStringLiteral("<img src=\"http://example.com/a.png\" width=\"48\" height=\"48\">"
                                   "<img src=\"file:///etc/hostname\">"));
    ASSERT_TRUE(Detail.isVisible());
    // Plain-text format is why the tags and the entity appear literally in the label.
    EXPECT_EQ(Detail.Label1()->textFormat(), Qt::PlainText);
    EXPECT_EQ(Detail.Label1()->text(), QStringLiteral("2014.03.05 09:30  <b>USD</b> &amp; <i>gold</i>"));
    // Every pixel of the viewport is compared with white; any other colour would mean a picture or
    // a broken-picture sign was drawn.
    const QImage Shot = Detail.Viewer()->viewport()->grab().toImage();
    int Marked = 0;
    for (int Y = 0; Y < Shot.height(); ++Y)
        for (int X = 0; X < Shot.width(); ++X)
            Marked += Shot.pixelColor(X, Y) != QColor(Qt::white);
    EXPECT_EQ(Marked, 0) << "the body holds only pictures: nothing shows";

    QTest::keyClick(Detail.Viewer(), Qt::Key_Escape);
    EXPECT_FALSE(Detail.isVisible());
}

TEST_F(NewsGridTest, ClosingDuringAFetchEndsCleanly)
{
    News.Fault = TDeskNewsFault::Delay;
    // The 2000 ms delay is inside the 5000 ms time-out, so the fetch is still in flight when the
    // grid is destroyed.
    News.DelayMs = 2000;
    Grid->Thread().TimeoutMs = 5000;
    Grid->SetActive(true);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Requests() == 1; }, 5000));
    EXPECT_TRUE(Grid->Thread().Fetching());
    // The grid is destroyed while its thread is mid-fetch; the pump that follows lets any late
    // reply arrive.
    Grid.reset();
    UWaitPump::Pump(100); // nothing of the grid is reached afterwards (the sanitizer watches)
    SUCCEED();
}

TEST_F(NewsGridTest, TheEnglishFeedIsReadToo)
{
    // Language 0 selects the English path, which this fixture's Requests() does not count.
    Grid->SetFeedURL(NewsFeedUrl(News.HostSetting(), 0));
    Grid->SetActive(true);
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return Grid->DataRowCount() == 2; }, 5000));
    // The leading space in " Dollar firms" comes from the DJ rule, as in the headline test.
    EXPECT_EQ(Column(1), QStringList({ " Dollar firms", "Euro slips" }));
    EXPECT_EQ(Column(0), QStringList({ "2014.03.05 09:30", "2014.03.06 08:05" }));
    EXPECT_EQ(News.Requests(TDeskNews::EnglishPath), 1);
}

} // namespace
