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

class TFramePacerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        new TFramePacer(&Window, Interval);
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

} // namespace
