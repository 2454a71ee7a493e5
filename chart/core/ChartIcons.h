// The indicator icons "IC1" .. "IC21": 16 x 16 pictures painted by our own code, with the colour of their
// bottom-left pixel (white, black for icon 21) made transparent.
#pragma once

#include <QImage>

inline constexpr int ChartIconCount = 21;
inline constexpr int ChartIconSize = 16;

// The picture of icon Number (1 .. 21) as it is drawn, keyed colour transparent; null for any other number.
const QImage* ChartIcon(int Number);
// The picture before keying, on its white (or black) ground.
QImage ChartIconPicture(int Number);
