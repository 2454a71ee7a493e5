/*
 * Paints each of the 21 icons as a 16 x 16 picture, through a table of painting functions where
 * entry i draws icon i + 1. ChartIconPicture paints one icon with antialiasing off on an opaque
 * ground, white for every icon but the last, which gets black. It then resets the bottom-left
 * pixel to that ground colour. ChartIcon builds the whole keyed set once, on its first valid call,
 * turning every pixel that equals the bottom-left one transparent. It hands out pointers into that
 * set, which last until the program ends.
 */
#include "ChartIcons.h"

#include "ImageCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <array>
#include <memory>

namespace {

using TPaint = void (*)(QPainter&);

// A triangle head plus a rectangular shaft. Up puts the tip at y 1 with the shaft below it down to
// y 14, and down mirrors this with the tip at y 14.
void Arrow(QPainter& P, QColor Colour, bool Up)
{
    P.setPen(Colour);
    P.setBrush(Colour);
    const QPolygon head = Up ? QPolygon({ QPoint(8, 1), QPoint(14, 8), QPoint(2, 8) })
                             : QPolygon({ QPoint(8, 14), QPoint(14, 7), QPoint(2, 7) });
    P.drawPolygon(head);
    P.fillRect(Up ? QRect(5, 8, 6, 7) : QRect(5, 1, 6, 6), Colour);
}

// Mood 0, 1 and 2 choose the surprised, frowning and smiling mouths; any other value draws the sad
// arc.
void Face(QPainter& P, QColor Colour, int Mood)
{
    P.setPen(Qt::black);
    P.setBrush(Colour);
    P.drawEllipse(1, 1, 13, 13);
    P.fillRect(5, 5, 2, 2, Qt::black);
    P.fillRect(9, 5, 2, 2, Qt::black);
    // With no brush, the mouth ellipse and arcs are outlines rather than filled in the face
    // colour.
    P.setBrush(Qt::NoBrush);
    switch (Mood) {
    case 0: // surprised
        P.drawEllipse(6, 9, 3, 3);
        break;
    case 1: // frowning
        P.drawLine(5, 10, 10, 10);
        P.drawLine(4, 9, 5, 9);
        break;
    case 2: // smiling
        // Qt arc angles are in sixteenths of a degree. This arc starts at 200 degrees and sweeps
        // 140, the lower half of the ellipse; the sad one starts at 20 degrees, the upper half.
        P.drawArc(4, 6, 8, 6, 200 * 16, 140 * 16);
        break;
    default: // sad
        P.drawArc(4, 9, 8, 6, 20 * 16, 140 * 16);
        break;
    }
}

void Letter(QPainter& P, QColor Colour, const char* Text)
{
    QFont font(QString::fromLatin1(TImageCanvas::FontFamily));
    font.setPixelSize(15);
    font.setBold(true);
    // Without antialiasing, no edge pixel blends ink and ground; such pixels would not match the
    // key and would stay as a visible fringe.
    font.setStyleStrategy(QFont::NoAntialias);
    P.setFont(font);
    P.setPen(Colour);
    P.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(Text));
}

// D is the diameter at X, Y. The gloss square sits D / 4 in from the corner and is D / 5 wide, at
// least 1: D 14 gives a 2 x 2 square at offset 3, and D 7 gives 1 x 1 at offset 1.
void Ball(QPainter& P, QColor Colour, int X, int Y, int D)
{
    P.setPen(Colour.darker(150));
    P.setBrush(Colour);
    P.drawEllipse(X, Y, D, D);
    P.fillRect(X + D / 4, Y + D / 4, std::max(1, D / 5), std::max(1, D / 5), Qt::white); // the gloss
}

void Hand(QPainter& P, bool Up)
{
    const QColor skin(240, 200, 150);
    P.setPen(QColor(120, 80, 40));
    P.setBrush(skin);
    if (Up) {
        P.drawRect(6, 1, 3, 8);
        P.drawRoundedRect(3, 7, 10, 8, 2, 2);
    } else {
        P.drawRect(6, 7, 3, 8);
        P.drawRoundedRect(3, 1, 10, 8, 2, 2);
    }
}

// The order of this table is the icon numbering: ChartIconPicture calls entry Number - 1. Each
// lambda captures nothing, so it converts to the plain function pointer TPaint.
const std::array<TPaint, ChartIconCount> Paints = {
    [](QPainter& P) { Arrow(P, QColor(230, 0, 0), true); },
    [](QPainter& P) { Arrow(P, QColor(0, 160, 0), false); },
    [](QPainter& P) { Face(P, QColor(255, 220, 0), 0); },
    [](QPainter& P) { Face(P, QColor(255, 220, 0), 1); },
    [](QPainter& P) { Face(P, QColor(255, 220, 0), 2); },
    [](QPainter& P) { Face(P, QColor(160, 60, 200), 3); },
    [](QPainter& P) { Letter(P, QColor(220, 0, 0), "B"); },
    [](QPainter& P) { Letter(P, QColor(0, 150, 0), "S"); },
    [](QPainter& P) { // money bag
        P.setPen(QColor(110, 70, 20));
        P.setBrush(QColor(200, 150, 60));
        P.drawEllipse(2, 5, 12, 10);
        P.drawRect(6, 2, 4, 3);
        P.setPen(QColor(0, 110, 0));
        P.drawLine(8, 6, 8, 14);
        P.drawLine(6, 8, 10, 8);
        P.drawLine(6, 10, 10, 10);
        P.drawLine(6, 12, 10, 12);
    },
    [](QPainter& P) { // wooden signpost
        P.fillRect(7, 4, 2, 12, QColor(120, 70, 20));
        P.setPen(QColor(90, 50, 10));
        P.setBrush(QColor(190, 130, 60));
        P.drawPolygon(QPolygon({ QPoint(2, 2), QPoint(12, 2), QPoint(15, 4), QPoint(12, 6), QPoint(2, 6) }));
    },
    [](QPainter& P) { Hand(P, true); },
    [](QPainter& P) { Hand(P, false); },
    [](QPainter& P) { Ball(P, QColor(220, 20, 20), 1, 1, 14); },
    [](QPainter& P) { Ball(P, QColor(30, 60, 220), 1, 1, 14); },
    [](QPainter& P) { // running figure
        P.setPen(QPen(QColor(0, 0, 0), 2));
        P.drawEllipse(9, 1, 3, 3);
        P.drawLine(10, 5, 7, 10);
        P.drawLine(7, 10, 3, 14);
        P.drawLine(7, 10, 11, 14);
        P.drawLine(9, 6, 13, 8);
        P.drawLine(9, 6, 4, 7);
    },
    [](QPainter& P) { // green apple
        P.setPen(QColor(0, 100, 0));
        P.setBrush(QColor(80, 200, 40));
        P.drawEllipse(2, 4, 12, 11);
        P.drawLine(8, 4, 9, 1);
        P.fillRect(10, 1, 3, 2, QColor(0, 140, 0));
    },
    [](QPainter& P) { // orange
        P.setPen(QColor(180, 90, 0));
        P.setBrush(QColor(255, 150, 0));
        P.drawEllipse(1, 2, 13, 13);
        P.fillRect(7, 1, 3, 2, QColor(0, 130, 0));
    },
    [](QPainter& P) { // three coloured balls
        Ball(P, QColor(220, 20, 20), 0, 8, 7);
        Ball(P, QColor(20, 160, 20), 8, 8, 7);
        Ball(P, QColor(30, 60, 220), 4, 1, 7);
    },
    [](QPainter& P) { // blue cup
        P.setPen(QColor(0, 0, 120));
        P.setBrush(QColor(40, 90, 220));
        P.drawRect(2, 4, 9, 10);
        P.setBrush(Qt::NoBrush);
        P.drawEllipse(10, 6, 4, 5);
    },
    [](QPainter& P) { // blue glass
        P.setPen(QColor(0, 0, 120));
        P.setBrush(QColor(120, 170, 255));
        P.drawPolygon(QPolygon({ QPoint(3, 1), QPoint(12, 1), QPoint(10, 14), QPoint(5, 14) }));
    },
    [](QPainter& P) { // red dollar sign with a small arrow, on black
        Letter(P, QColor(255, 0, 0), "$");
        P.setPen(QColor(255, 255, 0));
        P.drawLine(12, 2, 15, 2);
        P.drawLine(15, 2, 15, 5);
        P.drawLine(11, 6, 15, 2);
    },
};

struct TIconSet
{
    std::array<QImage, ChartIconCount> Keyed;
    TIconSet()
    {
        for (int n = 1; n <= ChartIconCount; ++n) {
            // ARGB32 has an alpha channel, so the setPixel below can store full transparency; the
            // RGB32 picture would keep every pixel opaque.
            QImage picture = ChartIconPicture(n).convertToFormat(QImage::Format_ARGB32);
            // Every pixel equal to the key turns transparent, not just the ground around the
            // drawing. On a white ground, the white gloss of Ball goes as well.
            const QRgb key = picture.pixel(0, ChartIconSize - 1);
            for (int y = 0; y < ChartIconSize; ++y) {
                for (int x = 0; x < ChartIconSize; ++x) {
                    if (picture.pixel(x, y) == key) {
                        picture.setPixel(x, y, qRgba(0, 0, 0, 0));
                    }
                }
            }
            // Premultiplied ARGB is the format QPainter draws from fastest.
            Keyed[std::size_t(n - 1)] = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
};

} // namespace

QImage ChartIconPicture(int Number)
{
    if (Number < 1 || Number > ChartIconCount) {
        return {};
    }
    // RGB32 is opaque, so the ground and the ink are the only colours the picture holds.
    QImage picture(ChartIconSize, ChartIconSize, QImage::Format_RGB32);
    picture.fill(Number == ChartIconCount ? Qt::black : Qt::white);
    QPainter painter(&picture);
    // Both hints are off so each pixel is exactly ground or ink, as the keying in TIconSet needs.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    Paints[std::size_t(Number - 1)](painter);
    painter.end();
    // The ground colour stays in the bottom-left pixel: it is the transparent colour.
    picture.setPixel(0, ChartIconSize - 1, Number == ChartIconCount ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return picture;
}

const QImage* ChartIcon(int Number)
{
    if (Number < 1 || Number > ChartIconCount) {
        return nullptr;
    }
    // A function-local static is built once, on the first call that passes the range check, and
    // C++ makes that initialisation thread-safe. The returned pointers stay valid for the rest of
    // the program.
    static const TIconSet set;
    return &set.Keyed[std::size_t(Number - 1)];
}
