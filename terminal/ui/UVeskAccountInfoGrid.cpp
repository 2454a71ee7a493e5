/*
 * Shows one customer's account as eight rows in two columns. The constructor fixes the row count,
 * merges the two titles into one and fills the caption column from the language list. Reload
 * writes the id and every value, and RefreshValues rewrites only the value column. A notify goes
 * to the view only when a value text actually differed.
 */
#include "UVeskAccountInfoGrid.h"

#include "UAccountGridCells.h"
#include "UCustomers.h"
#include "UGridFormats.h"
#include "UTextCodec.h"
#include "UVeskGridModel.h"

namespace {

// Index 0 is empty because row 0 shows the customer id, not a caption, so LoadColumnTitles starts
// at row 1.
const char* const Captions[TVeskAccountInfoGrid::Rows]
    = { "", "余额", "净值", "冻结", "盈亏", "已用保证金", "可用保证金", "风险率" };

// The title row is one merged title set by Reload; the column titles stay empty.
const TGridColumn Columns[] = { { Qt::AlignLeft, 105, "" }, { Qt::AlignRight, 110, "" } };

} // namespace

TVeskAccountInfoGrid::TVeskAccountInfoGrid(QWidget* Parent)
    : TVeskColGrid("TVeskAccountInfoGrid", Parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetColumns(Columns, 2);
    SetDataRowCount(Rows);
    BandsActive = true;
    MergeTitles(0, 2);
    LoadColumnTitles();
}

void TVeskAccountInfoGrid::SetCustomer(TCustomerItem* Customer)
{
    FCustomer = Customer;
    Reload();
}

void TVeskAccountInfoGrid::Reload()
{
    SetColumnTitle(0, QString::fromUtf8("基本信息资料"));
    SetColumnTitle(1, QString());
    Model().Column(0).TitleAlignment = Qt::AlignCenter;
    // Without a customer, the cells keep whatever they held; only the titles are reset.
    if (!FCustomer)
        return;
    Model().SetCell(0, 0, ToQString(FCustomer->CustId));
    WriteValues();
    Model().NotifyCells(0, 0, 0, 0);
}

void TVeskAccountInfoGrid::RefreshValues()
{
    if (FCustomer)
        WriteValues();
}

void TVeskAccountInfoGrid::WriteValues()
{
    TAccountValues Values;
    AccountValues(*FCustomer, Values);
    bool Changed = false;
    for (int R = 0; R < Rows; ++R)
        Changed |= Model().SetCell(R, 1, ToQString(Values[static_cast<size_t>(R)]));
    if (Changed)
        Model().NotifyCells(0, 1, Rows - 1, 1);
}

void TVeskAccountInfoGrid::LoadColumnTitles()
{
    for (int R = 1; R < Rows; ++R)
        Model().SetCell(R, 0, ToQString(ClassResString(GridTitleKey(GridClassName(), R), Captions[R])));
    Model().NotifyCells(1, 0, Rows - 1, 0);
}

void TVeskAccountInfoGrid::ApplyStyle()
{
    TVeskColGrid::ApplyStyle();
    SetFixedRowHeight(22);
}

QFont TVeskAccountInfoGrid::CellFont(int DataRow, int DataCol) const
{
    QFont Font = TVeskColGrid::CellFont(DataRow, DataCol);
    // Bold for the title row (DataRow -1) and for the caption column.
    Font.setBold(DataRow < 0 || DataCol == 0);
    return Font;
}
