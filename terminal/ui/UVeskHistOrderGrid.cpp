/*
 * Shows the closed trades of a TCustHistorys list, one row each, in the columns of the Columns
 * table. ReloadHistory rereads the side texts and hands FillRow to ReloadRows. FillRow turns an
 * item and its product into cell texts, gives the ticket cell an up or down picture and announces
 * the whole row once.
 */
#include "UVeskHistOrderGrid.h"

#include "UAccountGridCells.h"
#include "UCustHistorys.h"
#include "UGridPictures.h"
#include "UProducts.h"
#include "UVeskGridModel.h"

namespace {

constexpr Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;

const TGridColumn Columns[] = {
    { L, 80, "订单" },   { L, 60, "商品" },   { R, 40, "类型" }, { R, 50, "数量" },      { R, 100, "开仓时间" },
    { R, 55, "建仓价" }, { R, 55, "止损" },   { R, 55, "止盈" }, { R, 100, "平仓时间" }, { R, 50, "平仓价" },
    { R, 83, "利润" },   { R, 50, "加工费" }, { R, 50, "利息" },
};

} // namespace

TVeskHistOrderGrid::TVeskHistOrderGrid(QWidget* Parent)
    : TVeskColGrid("TVeskHistOrderGrid", Parent)
    , FUpBitmap(GridPicture("ARROW_UP3"))
    , FDownBitmap(GridPicture("ARROW_DOWN3"))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Wider than a narrow window: scrolled, not cut.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    BandsActive = true;
    SetColumns(Columns, 5);
    LoadColumnTitles();
}

void TVeskHistOrderGrid::LoadColumnTitles()
{
    LoadTitles(Columns, false);
}

void TVeskHistOrderGrid::SetHistory(TCustHistorys* History)
{
    FHistory = History;
    ReloadHistory();
}

void TVeskHistOrderGrid::ReloadHistory()
{
    if (FHistory)
        FSides = ReadSideTexts(Resources());
    ReloadRows(FHistory, [this](int Row) { FillRow(Row); });
}

void TVeskHistOrderGrid::FillRow(int Row)
{
    if (!FHistory || !FProducts || Row < 0 || Row >= FHistory->GetCount())
        return;
    const TCustHistoryItem* Item = FHistory->Items(Row);
    const TProductItem* Product = FProducts->GetBySymbol(Item->SYMBOL);
    // An item whose product is unknown leaves its row as it was.
    if (!Product)
        return;
    TBillCells Cells;
    HistoryCells(*Item, *Product, FSides, Cells);
    SetRowTexts(Row, Cells);
    // A zero profit counts as a gain and gets the up picture. The picture is set before
    // NotifyCells, so one signal covers both texts and picture.
    Model().SetPicture(Row, 0, Item->MTMPL >= 0 ? FUpBitmap : FDownBitmap, false);
    Model().NotifyCells(Row, 0, Row, DataColCount() - 1);
}
