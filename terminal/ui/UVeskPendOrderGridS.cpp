/*
 * Shows the pending orders of a TCustBills list, one row each. ReloadBills passes FillRow to
 * ReloadRows. FillRow builds a row's texts, with the order's kind in words from PendTypeText, and
 * announces the row once. Ticks never change the grid, and a click on any cell hands the order's
 * ticket to OnBillPendViewEvent.
 */
#include "UVeskPendOrderGridS.h"

#include "UAccountGridCells.h"
#include "UCustBillItem.h"
#include "UProducts.h"
#include "UVeskGridModel.h"

namespace {

constexpr Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;

const TGridColumn Columns[] = {
    { L, 80, "订单" },   { L, 60, "商品" }, { R, 50, "类型" },  { R, 50, "数量" },   { R, 55, "建仓价" },
    { R, 55, "平仓价" }, { R, 55, "止损" }, { R, 55, "止盈" },  { R, 50, "保证金" }, { R, 50, "利润" },
    { R, 55, "加工费" }, { R, 55, "利息" }, { R, 120, "时间" },
};

} // namespace

TVeskPendOrderGridS::TVeskPendOrderGridS(QWidget* Parent)
    : TVeskColGrid("TVeskPendOrderGridS", Parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Wider than a narrow window: scrolled, not cut.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    BandsActive = true;
    SetColumns(Columns, 2);
    LoadColumnTitles();
}

void TVeskPendOrderGridS::LoadColumnTitles()
{
    LoadTitles(Columns, false);
}

void TVeskPendOrderGridS::ApplyStyle()
{
    TVeskColGrid::ApplyStyle();
    // ShowSelection is set after the base's ApplyStyle, so it overrides whatever the base set.
    // NotifyAll then makes views query every role again.
    ShowSelection = true;
    Model().NotifyAll();
}

void TVeskPendOrderGridS::SetBills(TCustBills* Bills)
{
    FBills = Bills;
    ReloadBills();
}

void TVeskPendOrderGridS::ReloadBills()
{
    ReloadRows(FBills, [this](int Row) { FillRow(Row); });
}

void TVeskPendOrderGridS::FillRow(int Row)
{
    if (!FBills || !FProducts || Row < 0 || Row >= FBills->GetCount())
        return;
    const TCustBillItem* Bill = FBills->GetItem(Row);
    const TProductItem* Product = FProducts->GetBySymbol(Bill->Symbol);
    // An order whose product is unknown leaves its row as it was.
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
