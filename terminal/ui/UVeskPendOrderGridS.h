#pragma once
// The pending-order grid: one row per pending order (13 columns) with its kind in words; a double click asks
// for the order.

#include "UTradeTypes.h"
#include "UVeskColGrid.h"

class TCustBills;
class TProducts;
struct TTickRec;

class TVeskPendOrderGridS : public TVeskColGrid
{
    Q_OBJECT
public:
    explicit TVeskPendOrderGridS(QWidget* Parent = nullptr);

    TOnBillEvent OnBillPendViewEvent;

    void SetProducts(TProducts* Products) { FProducts = Products; }
    void SetBills(TCustBills* Bills);
    void ReloadBills();
    void FillRow(int Row);
    // The grid changes only when it is reloaded.
    void UpdateTick(const TTickRec&) { }

    void DataCellClick(int DataRow, int DataCol) override;
    void LoadColumnTitles() override;
    // The base's look, but the selected order shows.
    void ApplyStyle() override;

private:
    TCustBills* FBills = nullptr;
    TProducts* FProducts = nullptr;
};
