// The wait helper keeps events running and ends on its condition or its time limit.

#include "TestApp.h"
#include "UWaitPump.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs before any timer is queued, for its side effect only; its return value is not used.
TEST(UWaitPump, EndsWhenTheConditionHoldsWhileTimersRun)
{
    TestSupport::TestApp();
    bool Fired = false;
    QTimer::singleShot(30, [&] { Fired = true; });
    QElapsedTimer Clock;
    Clock.start();
    // A 30 ms timer against a 5000 ms limit: true in under 2000 ms means the condition ended the
    // wait, not the limit.
    EXPECT_TRUE(UWaitPump::WaitFor([&] { return Fired; }, 5000));
    EXPECT_LT(Clock.elapsed(), 2000);
}

TEST(UWaitPump, GivesUpAfterItsTimeLimit)
{
    TestSupport::TestApp();
    QElapsedTimer Clock;
    Clock.start();
    // The condition is never true, so the result is false and at least the full 50 ms must pass.
    EXPECT_FALSE(UWaitPump::WaitFor([] { return false; }, 50));
    EXPECT_GE(Clock.elapsed(), 50);
    EXPECT_LT(Clock.elapsed(), 2000);
}

TEST(UWaitPump, NestedWaitsBothSeeTheirEvents)
{
    TestSupport::TestApp();
    bool Outer = false, Inner = false, InnerDone = false;
    // Runs inside the outer wait's pump and starts a second WaitFor there; Outer is set only after
    // that inner wait returns.
    QTimer::singleShot(10, [&] {
        QTimer::singleShot(20, [&] { Inner = true; });
        InnerDone = UWaitPump::WaitFor([&] { return Inner; }, 2000);
        Outer = true;
    });
    EXPECT_TRUE(UWaitPump::WaitFor([&] { return Outer; }, 3000));
    EXPECT_TRUE(InnerDone);
}

TEST(UWaitPump, AnAbortEndsTheRunningWaitAndEveryLaterOne)
{
    TestSupport::TestApp();
    bool InnerResult = true;
    // Fires inside the 20000 ms wait below and must end it early with false.
    QTimer::singleShot(10, [&] { UWaitPump::AbortWaits(); });
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(UWaitPump::WaitFor([] { return false; }, 20000));
    EXPECT_LT(Clock.elapsed(), 2000);
    // The abort persists: even a condition that is already true gives false until ResetAbort
    // clears it.
    InnerResult = UWaitPump::WaitFor([] { return true; }, 1000);
    EXPECT_FALSE(InnerResult) << "a condition that holds does not outrun the abort";
    EXPECT_TRUE(UWaitPump::WaitsAborted());
    UWaitPump::ResetAbort();
    EXPECT_TRUE(UWaitPump::WaitFor([] { return true; }, 1000));
}

} // namespace
