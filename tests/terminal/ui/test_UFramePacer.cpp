#include "UFramePacer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts its paints and remembers the value it last drew.
class TCountingWidget : public QWidget
{
public:
    int Paints = 0;
    int Value = 0;
    int Drawn = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++Paints;
        Drawn = Value;
    }
};

constexpr int Interval = 400;

// Counts the update requests that reach the window's own filters (a chart renders on each).
class TRequestCounter : public QObject
{
public:
    int Requests = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::UpdateRequest)
            ++Requests;
        return false;
    }
};

class TFramePacerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Pacer = new TFramePacer(&Window, Interval);
        Window.resize(200, 100);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        QTest::qWait(Interval + 50);
        Window.Paints = 0;
    }
    // The window asks for a repaint and its posted request is handled.
    void Change(int Value)
    {
        Window.Value = Value;
        Window.update();
        QApplication::sendPostedEvents(&Window, QEvent::UpdateRequest);
    }
    TCountingWidget Window;
    TFramePacer* Pacer = nullptr;
};

TEST_F(TFramePacerTest, TheFirstRepaintAfterAQuietSpellIsPaintedAtOnce)
{
    Change(1);
    EXPECT_EQ(Window.Paints, 1);
    EXPECT_EQ(Window.Drawn, 1);
}

TEST_F(TFramePacerTest, RepaintsWithinAnIntervalArePaintedOnceAtItsEndWithTheLastState)
{
    Change(1);
    ASSERT_EQ(Window.Paints, 1);
    QElapsedTimer SinceFirst;
    SinceFirst.start();
    for (int V = 2; V <= 5; ++V)
        Change(V);
    const bool WithinInterval = SinceFirst.elapsed() < Interval;
    if (WithinInterval) {
        EXPECT_EQ(Window.Paints, 1) << "a repaint within the interval was painted at once";
    }
    QTRY_COMPARE_WITH_TIMEOUT(Window.Drawn, 5, 5000);
    EXPECT_EQ(Window.Paints, 2);
    EXPECT_GE(SinceFirst.elapsed(), Interval - 20);
}

// What waits for a frame is run once before the paint, however often it was asked for, and what it changes is
// in that paint; asked for again within the interval, it runs at the interval's end.
TEST_F(TFramePacerTest, AFrameAskedForRunsOnceBeforeItsPaintAndIsPaintedWithIt)
{
    int Frames = 0;
    int Next = 1;
    Pacer->OnFrame = [&] {
        ++Frames;
        Window.Value = Next;
        Window.update();
    };
    Pacer->RequestFrame();
    Pacer->RequestFrame();
    QApplication::sendPostedEvents(&Window, QEvent::UpdateRequest);
    EXPECT_EQ(Frames, 1);
    QApplication::sendPostedEvents(&Window, QEvent::UpdateRequest);
    EXPECT_EQ(Window.Paints, 1);
    EXPECT_EQ(Window.Drawn, 1) << "the frame's change is in its paint";

    QElapsedTimer SinceFirst;
    SinceFirst.start();
    Next = 2;
    Pacer->RequestFrame();
    QApplication::sendPostedEvents(&Window, QEvent::UpdateRequest);
    if (SinceFirst.elapsed() < Interval) {
        EXPECT_EQ(Frames, 1) << "a frame within the interval was run at once";
    }
    QTRY_COMPARE_WITH_TIMEOUT(Window.Drawn, 2, 5000);
    EXPECT_EQ(Frames, 2);
    EXPECT_EQ(Window.Paints, 2);
    EXPECT_GE(SinceFirst.elapsed(), Interval - 20);
    QTest::qWait(Interval + 50);
    EXPECT_EQ(Frames, 2) << "no frame without a request";
}

// A request held back is held back from the window's other filters too: they see the requests that paint.
TEST_F(TFramePacerTest, ARequestHeldBackReachesNoFilterOfTheWindow)
{
    TRequestCounter Counter;
    Window.installEventFilter(&Counter);
    Change(1);
    for (int V = 2; V <= 5; ++V) {
        Change(V);
        Pacer->RequestFrame();
        QApplication::sendPostedEvents(&Window, QEvent::UpdateRequest);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Window.Drawn, 5, 5000);
    QTest::qWait(50);
    EXPECT_EQ(Counter.Requests, Window.Paints);
}

} // namespace
