#pragma once
// The account grid: the title "基本信息资料" over both columns, then the account's id and name and its seven
// figures (balance, equity, frozen, profit, used and usable margin, margin level), rewritten on ticks.

#include "UVeskColGrid.h"

class TCustomerItem;

class TVeskAccountInfoGrid : public TVeskColGrid
{
    Q_OBJECT
public:
    static constexpr int Rows = 8;

    explicit TVeskAccountInfoGrid(QWidget* Parent = nullptr);

    void SetCustomer(TCustomerItem* Customer);
    void Reload();
    // The value column again (on ticks).
    void RefreshValues();
    void ApplyStyle() override;
    void LoadColumnTitles() override;

protected:
    QFont CellFont(int DataRow, int DataCol) const override;

private:
    void WriteValues();

    TCustomerItem* FCustomer = nullptr;
};
