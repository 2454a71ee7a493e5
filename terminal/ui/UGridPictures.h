#pragma once
// The grids' small pictures, drawn here: "chart" (the quotes grid's chart cell), "NEWS" (the headline
// marker), "ARROW_UP3" and "ARROW_DOWN3" (profit and loss of a closed trade). An unknown name gives a null
// picture.

#include <QPixmap>

QPixmap GridPicture(const char* Name);
