#pragma once
// The history grid: one row per closed trade of the queried period (13 columns), its ticket marked by a
// profit or loss picture.

#include "UAccountGridCells.h"
#include "UVeskColGrid.h"

#include <QPixmap>

class TCustHistorys;
class TProducts;

class TVeskHistOrderGrid : public TVeskColGrid
{
    Q_OBJECT
public:
    explicit TVeskHistOrderGrid(QWidget* Parent = nullptr);

    void SetProducts(TProducts* Products) { FProducts = Products; }
    void SetHistory(TCustHistorys* History);
    void ReloadHistory();
    void FillRow(int Row);
    void LoadColumnTitles() override;

    const QPixmap& UpBitmap() const { return FUpBitmap; }
    const QPixmap& DownBitmap() const { return FDownBitmap; }

private:
    TCustHistorys* FHistory = nullptr;
    TProducts* FProducts = nullptr;
    TSideTexts FSides;
    QPixmap FUpBitmap;
    QPixmap FDownBitmap;
};
