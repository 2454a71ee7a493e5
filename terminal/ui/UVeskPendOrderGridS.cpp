#include "UVeskPendOrderGridS.h"

#include "UAccountGridCells.h"
#include "UCustBillItem.h"
#include "UProducts.h"
#include "UVeskGridModel.h"

TVeskPendOrderGridS::TVeskPendOrderGridS(QWidget* Parent)
    : TVeskColGrid("TVeskPendOrderGridS", Parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetDataColCount(13);
    BandsActive = true;
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
    SetColumns({ { L, 80 },
                 { L, 60 },
                 { R, 50 },
                 { R, 50 },
                 { R, 55 },
                 { R, 55 },
                 { R, 55 },
                 { R, 55 },
                 { R, 50 },
                 { R, 50 },
                 { R, 55 },
                 { R, 55 },
                 { R, 120 } },
               2);
    LoadColumnTitles();
}

void TVeskPendOrderGridS::LoadColumnTitles()
{
    LoadTitles({ "订单", "商品", "类型", "数量", "建仓价", "平仓价", "止损", "止盈", "保证金", "利润", "加工费", "利息",
                 "时间" },
               false);
}

void TVeskPendOrderGridS::SetBills(TCustBills* Bills)
{
    FBills = Bills;
    ReloadBills();
}

void TVeskPendOrderGridS::ReloadBills()
{
    ClearData();
    if (!FBills)
        return;
    FBills->Lock();
    SetDataRowCount(FBills->GetCount());
    for (int I = 0; I < FBills->GetCount(); ++I)
        FillRow(I);
    FBills->Unlock();
}

void TVeskPendOrderGridS::FillRow(int Row)
{
    if (!FBills || !FProducts || Row < 0 || Row >= FBills->GetCount())
        return;
    const TCustBillItem* Bill = FBills->GetItem(Row);
    const TProductItem* Product = FProducts->GetBySymbol(Bill->Symbol);
    if (!Product)
        return;
    TBillCells Cells;
    PendBillCells(*Bill, *Product, PendTypeText(Resources(), *Bill), Cells);
    SetRowTexts(Row, Cells);
    Model().NotifyCells(Row, 0, Row, DataColCount() - 1);
}

void TVeskPendOrderGridS::DataCellClick(int DataRow, int)
{
    if (FBills && DataRow < FBills->GetCount() && OnBillPendViewEvent)
        OnBillPendViewEvent(this, FBills->GetItem(DataRow)->BillId);
}
