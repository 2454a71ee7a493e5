#include "UFramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TFramePacer::TFramePacer(QWidget* Window, int IntervalMs)
    : QObject(Window)
    , FWindow(Window)
    , FIntervalNs(qint64(IntervalMs) * 1000000)
{
    FDeferred.setSingleShot(true);
    FDeferred.setTimerType(Qt::PreciseTimer);
    connect(&FDeferred, &QTimer::timeout, this, &TFramePacer::PaintDeferred);
    // Before the window's own filters: a request held back must reach none of them (a chart renders on it).
    QCoreApplication::instance()->installEventFilter(this);
}

void TFramePacer::RequestFrame()
{
    if (FFrameRequested)
        return;
    FFrameRequested = true;
    // The window's own update request, as a repaint asks for it: the posted requests of one window are one.
    QCoreApplication::postEvent(FWindow, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool TFramePacer::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FWindow || Event->type() != QEvent::UpdateRequest)
        return false;
    if (FReleasing || !FSinceLastPaint.isValid() || FSinceLastPaint.nsecsElapsed() >= FIntervalNs) {
        FDeferred.stop();
        FSinceLastPaint.restart();
        RunFrame();
        return false;
    }
    // Held back: the window keeps what is to be repainted and asks for no more paints until this one is done.
    if (!FDeferred.isActive())
        FDeferred.start(int((FIntervalNs - FSinceLastPaint.nsecsElapsed() + 999999) / 1000000));
    return true;
}

void TFramePacer::RunFrame()
{
    if (!FFrameRequested)
        return;
    FFrameRequested = false;
    if (OnFrame)
        OnFrame();
}

void TFramePacer::PaintDeferred()
{
    FReleasing = true;
    QEvent Update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(FWindow, &Update);
    FReleasing = false;
}
