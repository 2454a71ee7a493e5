#pragma once
// The open-position grid: one row per position (13 columns), the close price, profit and margin rewritten on
// every tick of the position's symbol, and the close and stop-loss / take-profit events of a double click.

#include "UAccountGridCells.h"
#include "UTradeTypes.h"
#include "UVeskColGrid.h"

#include <QString>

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
    void UpdateTick(const TTickRec& Tick);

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

    // The values whose texts a row shows (NaN: none yet), so a tick formats only what changed.
    struct TShownValues
    {
        double Profit = std::numeric_limits<double>::quiet_NaN();
        double Margin = std::numeric_limits<double>::quiet_NaN();
    };
    struct TShownText
    {
        bool Set = false;
        double Value = 0;
        QString Text;
    };

    TCustBills* FBills = nullptr;
    std::vector<TShownValues> FShown;
    TProducts* FProducts = nullptr;
    TSideTexts FSides;
    bool FSidesRead = false;
    std::unordered_map<std::string, std::vector<int>> FRowsBySymbol;
    std::string FKey;
};
