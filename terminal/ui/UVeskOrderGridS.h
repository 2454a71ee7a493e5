#pragma once
// The open-position grid: one row per position (13 columns), the close price, profit and margin of the
// position's latest tick (taken as ticks come, shown once a frame by ShowTicks), and the close and stop-loss /
// take-profit events of a double click.

#include "UAccountGridCells.h"
#include "UTradeTypes.h"
#include "UVeskColGrid.h"

#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

class TCustBills;
class TProducts;
struct TTickRec;

class TVeskOrderGridS : public TVeskColGrid
{
    Q_OBJECT
public:
    enum TColumn { ColClosePrice = 6, ColStop = 7, ColLimit = 8, ColProfit = 9, ColMargin = 10 };

    explicit TVeskOrderGridS(QWidget* Parent = nullptr);

    TOnBillEvent OnBillCloseTradeEvent;
    TOnBillStopLimit OnBillStopLimit;
    TOnBillSelectedEvent OnBillSelected;

    void SetProducts(TProducts* Products) { FProducts = Products; }
    void SetBills(TCustBills* Bills);
    void ReloadBills();
    void FillRow(int Row);
    // The rows of the tick's symbol show their positions' figures at the next ShowTicks.
    void UpdateTick(const TTickRec& Tick);
    // The rows that took ticks since the last call show their close price, profit and margin (those that moved).
    void ShowTicks();

    void DataCellClick(int DataRow, int DataCol) override;
    void DataRowSelect(int DataRow) override;
    void LoadColumnTitles() override;

protected:
    void GetCellColor(int DataRow, int DataCol, QColor& Color) const override;

private:
    // The rows of each symbol (upper case), built at every reload.
    void IndexRows();
    // The rows of the tick's symbol (its upper-case key left in FKey).
    const std::vector<int>* RowsOf(const char* Symbol, size_t Length);
    bool IndexIsCurrent(const std::vector<int>& Rows, const std::string& Key) const;
    // A cell's new text (code page bytes, ASCII here), announced when it changed.
    void ShowCell(int Row, int Col, const std::string& Text);

    // The values whose texts a row shows (NaN: none yet), so a frame formats only what changed, and whether
    // the row took a tick since it was last shown.
    struct TShownValues
    {
        double Close = std::numeric_limits<double>::quiet_NaN();
        double Profit = std::numeric_limits<double>::quiet_NaN();
        double Margin = std::numeric_limits<double>::quiet_NaN();
        bool Ticked = false;
    };

    TCustBills* FBills = nullptr;
    std::vector<TShownValues> FShown;
    std::vector<int> FTicked;
    TProducts* FProducts = nullptr;
    TSideTexts FSides;
    bool FSidesRead = false;
    std::unordered_map<std::string, std::vector<int>> FRowsBySymbol;
    std::string FKey;
};
