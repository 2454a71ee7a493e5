#pragma once
// Paints a window at most once an interval. A quote feed asks for repaints far more often than a screen can
// show them; the repaints asked for within an interval are drawn together by one paint at its end, and the
// first after a quiet spell is drawn at once, so a lone change waits for nothing. What the ticks of a frame
// changed is put on screen by OnFrame, run once just before each paint: a burst is shown once, by its latest
// values, and nothing is held back past the frame it came in.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

class TFramePacer : public QObject
{
public:
    // Paces Window's repaints (Window owns the pacer).
    TFramePacer(QWidget* Window, int IntervalMs);

    // Run once for the requests of a frame, just before the paint the pacer lets through next, so what it
    // changes is in that paint.
    std::function<void()> OnFrame;
    // Something waits for OnFrame: a frame comes even when no widget asked for a repaint.
    void RequestFrame();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void PaintDeferred();
    void RunFrame();

    QWidget* FWindow;
    qint64 FIntervalNs;
    QElapsedTimer FSinceLastPaint;
    QTimer FDeferred;
    bool FReleasing = false;
    bool FFrameRequested = false;
};
