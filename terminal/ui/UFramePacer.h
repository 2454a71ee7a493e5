#pragma once
// Paints a window at most once an interval. A quote feed asks for repaints far more often than a screen can
// show them; the repaints asked for within an interval are drawn together by one paint at its end, and the
// first after a quiet spell is drawn at once, so a lone change waits for nothing.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

class TFramePacer : public QObject
{
public:
    // Paces Window's repaints (Window owns the pacer).
    TFramePacer(QWidget* Window, int IntervalMs);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void PaintDeferred();

    QWidget* FWindow;
    qint64 FIntervalNs;
    QElapsedTimer FSinceLastPaint;
    QTimer FDeferred;
    bool FReleasing = false;
};
