#pragma once
// The region the paint events of the watched widgets asked to paint, since it was last taken.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

#include <utility>

namespace TestSupport {

class TPaintedRegion : public QObject
{
public:
    QRegion Take() { return std::exchange(FRegion, QRegion()); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            FRegion += static_cast<QPaintEvent*>(Event)->region();
        return QObject::eventFilter(Watched, Event);
    }

private:
    QRegion FRegion;
};

} // namespace TestSupport
