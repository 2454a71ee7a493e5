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
    Window->installEventFilter(this);
}

bool TFramePacer::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FWindow || Event->type() != QEvent::UpdateRequest)
        return false;
    if (FReleasing || !FSinceLastPaint.isValid() || FSinceLastPaint.nsecsElapsed() >= FIntervalNs) {
        FDeferred.stop();
        FSinceLastPaint.restart();
        return false;
    }
    // Held back: the window keeps what is to be repainted and asks for no more paints until this one is done.
    if (!FDeferred.isActive())
        FDeferred.start(int((FIntervalNs - FSinceLastPaint.nsecsElapsed() + 999999) / 1000000));
    return true;
}

void TFramePacer::PaintDeferred()
{
    FReleasing = true;
    QEvent Update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(FWindow, &Update);
    FReleasing = false;
}
