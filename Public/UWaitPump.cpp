#include "UWaitPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace UWaitPump {

namespace {

bool GAborted = false;

} // namespace

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitFor(const std::function<bool()>& Done, int TimeoutMs)
{
    QElapsedTimer Clock;
    Clock.start();
    // Wakes the blocking step at least every StepMs, so Done() and the clock are looked at that often.
    QTimer Wake;
    Wake.setInterval(StepMs);
    Wake.start();
    ProcessMessages();
    for (;;) {
        if (GAborted)
            return false;
        if (Done && Done())
            return true;
        if (Clock.elapsed() >= TimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void Pump(int Ms)
{
    WaitFor(nullptr, Ms);
}

void AbortWaits()
{
    GAborted = true;
}

bool WaitsAborted()
{
    return GAborted;
}

void ResetAbort()
{
    GAborted = false;
}

} // namespace UWaitPump
