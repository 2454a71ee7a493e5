// The status line's HTML label: the runs of the HTML it keeps to, and its text drawn and sized as the
// label's own rich text draws and sizes it; other HTML is left to the label.

#include "TPaintedRegion.h"
#include "TestApp.h"
#include "UHtmlLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString Nbsp4(4, QChar(0xA0));

TEST(HtmlLabel, TheRunsOfTheStatusLinesHtml)
{
    std::vector<THtmlRun> Runs;
    ASSERT_TRUE(
        SimpleHtmlRuns(QString::fromUtf8("余额 <B>10,000.00</B>&nbsp;&nbsp;&nbsp;&nbsp;净值 <b>1.5</b>"), Runs));
    ASSERT_EQ(Runs.size(), 4u);
    EXPECT_EQ(Runs[0].Text, QString::fromUtf8("余额 "));
    EXPECT_FALSE(Runs[0].Bold);
    EXPECT_EQ(Runs[1].Text, "10,000.00");
    EXPECT_TRUE(Runs[1].Bold);
    EXPECT_EQ(Runs[2].Text, Nbsp4 + QString::fromUtf8("净值 "));
    EXPECT_EQ(Runs[3].Text, "1.5");
    EXPECT_FALSE(Runs[3].Color.isValid());

    ASSERT_TRUE(SimpleHtmlRuns("<font color=\"#FF0000\">a <B>1 &amp; 2</B></font> b", Runs));
    ASSERT_EQ(Runs.size(), 3u);
    EXPECT_EQ(Runs[0].Color, QColor(0xFF, 0, 0));
    EXPECT_EQ(Runs[1].Text, "1 & 2");
    EXPECT_EQ(Runs[1].Color, QColor(0xFF, 0, 0));
    EXPECT_EQ(Runs[2].Text, " b");
    EXPECT_FALSE(Runs[2].Color.isValid());

    // White space folds as in HTML: one space, none at the ends.
    ASSERT_TRUE(SimpleHtmlRuns("  a \n  <B> b </B>  ", Runs));
    ASSERT_EQ(Runs.size(), 2u);
    EXPECT_EQ(Runs[0].Text, "a ");
    EXPECT_EQ(Runs[1].Text, "b");

    for (const char* Other : { "a<br>b", "<i>a</i>", "&copy;", "a < b", "<font size=\"3\">a</font>", "<B>a" })
        EXPECT_TRUE(!SimpleHtmlRuns(Other, Runs) || QString(Other) == "<B>a") << Other;
}

// The label draws what the label's own rich text draws, pixel for pixel, and asks for the same size.
TEST(HtmlLabel, ItIsDrawnAndSizedAsTheLabelsOwnRichText)
{
    const char* const Lines[] = {
        "余额 <B>10,000.00</B>&nbsp;&nbsp;&nbsp;&nbsp;净值 <B>11,194.90</B>&nbsp;&nbsp;&nbsp;&nbsp;浮动盈亏 "
        "<B>1,194.90</B>&nbsp;&nbsp;&nbsp;&nbsp;风险率 <B>298.52%</B>",
        "<font color=\"#FF0000\">余额 <B>-5.00</B>&nbsp;&nbsp;&nbsp;&nbsp;风险率 <B>80.00%</B></font>",
        "Plain <B>12.5</B>",
    };
    // In a panel higher than the line, as high, and lower (the line at the top, cut at the bottom), also inside
    // the label's own margins.
    const struct
    {
        int Height;
        QMargins Margins;
    } Rooms[] = { { 24, {} }, { 17, {} }, { 14, {} }, { 9, {} }, { 4, {} }, { 14, { 0, 4, 0, 4 } } };
    for (const char* Line : Lines)
        for (const auto& Room : Rooms) {
            const int Height = Room.Height;
            THtmlLabel Fast;
            QLabel Own;
            Own.setTextFormat(Qt::RichText);
            for (QLabel* L : { static_cast<QLabel*>(&Fast), &Own }) {
                QPalette P = L->palette();
                P.setColor(QPalette::Window, Qt::black);
                P.setColor(QPalette::WindowText, QColor(0xD9, 0xD9, 0xD9));
                L->setPalette(P);
                L->setAutoFillBackground(true);
                L->setContentsMargins(Room.Margins);
                L->resize(800, Height);
            }
            Fast.SetHtml(QString::fromUtf8(Line));
            Own.setText(QString::fromUtf8(Line));
            EXPECT_EQ(Fast.sizeHint(), Own.sizeHint()) << Line;
            EXPECT_EQ(Fast.minimumSizeHint(), Own.minimumSizeHint()) << Line;
            EXPECT_EQ(Fast.grab().toImage(), Own.grab().toImage()) << Line << " " << Height;
        }
}

// One size for one text: a line emptied after any text, the runs drawn here or the label's own rich text, asks
// for what the label's own empty text asks for, as a fresh status line does.
TEST(HtmlLabel, AnEmptiedLineAsksForTheSizeOfAFreshOne)
{
    const char* const Earlier[] = { "余额 <B>10,000.00</B>", "<i>x</i>", "a<br>b", "<i>x</i> <B>1</B>", "" };
    for (const char* Empty : { "", " \n " }) {
        QLabel Own;
        Own.setTextFormat(Qt::RichText);
        Own.setText(Empty);
        THtmlLabel Fresh;
        Fresh.SetHtml(Empty);
        EXPECT_EQ(Fresh.sizeHint(), Own.sizeHint()) << '"' << Empty << '"';
        for (const char* Text : Earlier) {
            QWidget Window;
            auto* Layout = new QVBoxLayout(&Window);
            auto* Used = new THtmlLabel(&Window);
            Layout->addWidget(Used);
            Window.show();
            Used->SetHtml(QString::fromUtf8(Text));
            QCoreApplication::processEvents();
            Used->SetHtml(Empty);
            QCoreApplication::processEvents();
            const std::string Case = std::string(Text) + " then \"" + Empty + '"';
            EXPECT_EQ(Used->sizeHint(), Own.sizeHint()) << Case;
            EXPECT_EQ(Used->minimumSizeHint(), Own.minimumSizeHint()) << Case;
            EXPECT_EQ(Layout->sizeHint(), Own.sizeHint().grownBy(Layout->contentsMargins()))
                << Case << ": the window learns it";
        }
    }
}

// Counts the layout requests its widget receives.
class TLayoutRequests : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        Count += Event->type() == QEvent::LayoutRequest;
        return QObject::eventFilter(Watched, Event);
    }
};

// A quote feed changes the figures every frame; only a text that needs another size lays the window out again,
// and HTML the label does not draw itself is still its own rich text.
TEST(HtmlLabel, OnlyATextOfAnotherSizeLaysTheWindowOutAgain)
{
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Label = new THtmlLabel(&Window);
    Layout->addWidget(Label);
    Label->SetHtml("Balance <B>10,000.00</B>");
    Window.show();
    QCoreApplication::processEvents();
    TLayoutRequests Requests;
    Window.installEventFilter(&Requests);

    const struct
    {
        const char* Html;
        bool LaysOut;
    } Cases[] = {
        { "Balance <B>10,000.01</B>", false }, // the same digits' widths
        { "Balance <B>10,000.01</B>", false }, // the same text
        { "Balance <B>110,000.01</B>", true }, { "Balance <i>1</i>", true }, // the label's own rich text
        { "Balance <i>1</i>", false },         { "Balance <B>1.00</B>", true },
    };
    for (const auto& Case : Cases) {
        Requests.Count = 0;
        Label->SetHtml(Case.Html);
        QCoreApplication::processEvents();
        EXPECT_EQ(Label->Html(), Case.Html);
        EXPECT_EQ(Requests.Count > 0, Case.LaysOut) << Case.Html;
    }
    EXPECT_TRUE(Label->text().isEmpty()) << "the runs drawn here leave the label's own text empty";
}

using TestSupport::TPaintedRegion;

// A new figure repaints only where a run changed; the screen then shows what a whole paint of the text shows.
TEST(HtmlLabel, ANewFigureRepaintsItsRunAndTheScreenShowsTheWholeText)
{
    const QString Line = QString::fromUtf8("余额 <B>10,000.00</B>&nbsp;&nbsp;&nbsp;&nbsp;浮动盈亏 <B>%1</B>"
                                           "&nbsp;&nbsp;&nbsp;&nbsp;风险率 <B>%2</B>");
    THtmlLabel Label;
    QPalette P = Label.palette();
    P.setColor(QPalette::Window, Qt::black);
    P.setColor(QPalette::WindowText, QColor(0xD9, 0xD9, 0xD9));
    Label.setPalette(P);
    Label.setAutoFillBackground(true);
    Label.SetHtml(Line.arg("1,194.90", "298.52%"));
    Label.resize(600, 17);
    Label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Label));
    QCoreApplication::processEvents();
    TPaintedRegion Painted;
    Label.installEventFilter(&Painted);
    const struct
    {
        const char* Name;
        QString Html;
        bool Part; // only a part of the line is painted again
    } Cases[] = {
        { "one figure", Line.arg("1,194.80", "298.52%"), true },
        { "two figures", Line.arg("1,193.80", "298.51%"), true },
        { "a first digit", Line.arg("2,193.80", "298.51%"), true },
        { "a last digit", Line.arg("2,193.81", "298.51%"), true },
        { "a wider figure", Line.arg("21,193.80", "298.51%"), false },
        { "another colour", "<font color=\"#FF0000\">" + Line.arg("21,193.80", "98.51%") + "</font>", false },
        { "fewer runs", QString::fromUtf8("余额 <B>10,000.00</B>"), false },
    };
    const QRect Caption = QRect(0, 0, 20, 17); // the first caption's glyphs
    for (const auto& C : Cases) {
        Painted.Take();
        Label.SetHtml(C.Html);
        QCoreApplication::processEvents();
        const QRegion Region = Painted.Take();
        EXPECT_FALSE(Region.isEmpty()) << C.Name;
        EXPECT_EQ(!Region.intersects(Caption), C.Part) << C.Name;
        const QImage Shown = Label.screen()->grabWindow(Label.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(Shown, Label.grab().toImage().convertToFormat(QImage::Format_RGB32)) << C.Name;
    }
}

} // namespace
