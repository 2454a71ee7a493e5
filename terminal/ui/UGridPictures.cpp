/*
 * Draws each grid picture on a transparent pixmap of a fixed size. GridPicture picks the picture
 * by its exact, case-sensitive name, and any other name returns a null pixmap.
 */
#include "UGridPictures.h"

#include <QPainter>
#include <QPolygon>

#include <cstring>

namespace {

QPixmap Blank(int Width, int Height)
{
    QPixmap P(Width, Height);
    P.fill(Qt::transparent);
    return P;
}

QPixmap Chart()
{
    // The frame is given as 15x13 because a one-pixel pen covers one pixel more, which fills the
    // 16x14 pixmap exactly.
    QPixmap P = Blank(16, 14);
    QPainter G(&P);
    G.setPen(QColor(0x9A, 0x9A, 0x9A));
    G.drawRect(0, 0, 15, 13);
    G.setPen(QPen(QColor(0x40, 0xC0, 0xFF), 1.5));
    G.drawPolyline(QPolygon({ QPoint(2, 10), QPoint(5, 6), QPoint(8, 8), QPoint(13, 3) }));
    return P;
}

QPixmap News()
{
    QPixmap P = Blank(12, 12);
    QPainter G(&P);
    G.setPen(QColor(0xD0, 0xD0, 0xD0));
    G.setBrush(QColor(0x30, 0x60, 0xA0));
    G.drawRect(1, 1, 10, 10);
    G.setPen(QColor(0xFF, 0xFF, 0xFF));
    // Three white lines at Y = 4, 6 and 8 stand for lines of text on the marker.
    for (int Y = 4; Y <= 8; Y += 2)
        G.drawLine(3, Y, 9, Y);
    return P;
}

QPixmap Arrow(bool Up)
{
    QPixmap P = Blank(10, 10);
    QPainter G(&P);
    // Antialiasing smooths the slanted edges at this small size; the up triangle's tip is at
    // (5,1), the down triangle's at (5,9).
    G.setRenderHint(QPainter::Antialiasing);
    const QColor Color = Up ? QColor(0xFF, 0x50, 0x50) : QColor(0x00, 0xFF, 0xFF);
    G.setPen(Color);
    G.setBrush(Color);
    G.drawPolygon(Up ? QPolygon({ QPoint(5, 1), QPoint(1, 9), QPoint(9, 9) })
                     : QPolygon({ QPoint(1, 1), QPoint(9, 1), QPoint(5, 9) }));
    return P;
}

} // namespace

QPixmap GridPicture(const char* Name)
{
    if (std::strcmp(Name, "chart") == 0)
        return Chart();
    if (std::strcmp(Name, "NEWS") == 0)
        return News();
    if (std::strcmp(Name, "ARROW_UP3") == 0)
        return Arrow(true);
    if (std::strcmp(Name, "ARROW_DOWN3") == 0)
        return Arrow(false);
    return QPixmap();
}
