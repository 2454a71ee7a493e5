#include "UVeskHistOrderGrid.h"

#include "UAccountGridCells.h"
#include "UCustHistorys.h"
#include "UGridPictures.h"
#include "UProducts.h"
#include "UVeskGridModel.h"

TVeskHistOrderGrid::TVeskHistOrderGrid(QWidget* Parent)
    : TVeskColGrid("TVeskHistOrderGrid", Parent)
    , FUpBitmap(GridPicture("ARROW_UP3"))
    , FDownBitmap(GridPicture("ARROW_DOWN3"))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetDataColCount(13);
    BandsActive = true;
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
    SetColumns({ { L, 80 },
                 { L, 60 },
                 { R, 40 },
                 { R, 50 },
                 { R, 100 },
                 { R, 55 },
                 { R, 55 },
                 { R, 55 },
                 { R, 100 },
                 { R, 50 },
                 { R, 83 },
                 { R, 50 },
                 { R, 50 } },
               5);
    LoadColumnTitles();
}

void TVeskHistOrderGrid::LoadColumnTitles()
{
    LoadTitles({ "订单", "商品", "类型", "数量", "开仓时间", "建仓价", "止损", "止盈", "平仓时间", "平仓价", "利润",
                 "加工费", "利息" },
               false);
}

void TVeskHistOrderGrid::SetHistory(TCustHistorys* History)
{
    FHistory = History;
    ReloadHistory();
}

void TVeskHistOrderGrid::ReloadHistory()
{
    ClearData();
    if (!FHistory)
        return;
    FSides = ReadSideTexts(Resources());
    FHistory->Lock();
    SetDataRowCount(FHistory->GetCount());
    for (int I = 0; I < FHistory->GetCount(); ++I)
        FillRow(I);
    FHistory->Unlock();
}

void TVeskHistOrderGrid::FillRow(int Row)
{
    if (!FHistory || !FProducts || Row < 0 || Row >= FHistory->GetCount())
        return;
    const TCustHistoryItem* Item = FHistory->Items(Row);
    const TProductItem* Product = FProducts->GetBySymbol(Item->SYMBOL);
    if (!Product)
        return;
    TBillCells Cells;
    HistoryCells(*Item, *Product, FSides, Cells);
    SetRowTexts(Row, Cells);
    Model().SetPicture(Row, 0, Item->MTMPL >= 0 ? FUpBitmap : FDownBitmap, false);
    Model().NotifyCells(Row, 0, Row, DataColCount() - 1);
}
