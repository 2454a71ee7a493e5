#pragma once
// The quotes grid: one row per product of a page of the product list, bid, ask and change in per cent of
// its latest tick with an arrow and a short highlight of bid and ask, a chart cell, and the trade, chart and
// selection events of its rows. Ticks are taken as they come and shown once a frame (ShowTicks).

#include "UTradeTypes.h"
#include "UVeskColGrid.h"
#include "UVeskRateRows.h"

#include <QPixmap>
#include <QTimer>

class TProducts;

class TVeskRateGrid : public TVeskColGrid
{
    Q_OBJECT
public:
    enum TColumn { ColArrow = 0, ColName = 1, ColBid = 2, ColAsk = 3, ColChange = 4, ColChart = 5 };

    explicit TVeskRateGrid(QWidget* Parent = nullptr);
    ~TVeskRateGrid() override;

    TOnSymbolTradeEvent OnSymbolTrade;
    TOnSymbolSelectEvent OnSymbolSelected;
    TOnSymbolSelectEvent OnSymbolNewChart;
    std::string SelectedSymbol;

    // 0 the tradable products (Seq 0..999), 1 the reference products (1000..1999).
    int Page() const { return FPage; }
    void SetPage(int Page) { FPage = Page; }
    void SetProducts(TProducts* Products);
    void ReloadProducts();
    // Takes the tick into its row; the row shows it at the next ShowTicks.
    void UpdateTick(const TTickRec& Tick, double Ref3, double Ref4);
    // The rows that took ticks since the last call show their latest one.
    void ShowTicks();
    // One pass of the highlight timer (every 500 ms once the grid has been loaded).
    void HighlightTimer();
    QTimer& HighlightTimerObject() { return FTimer; }
    int IndexOfSymbol(const std::string& Symbol) const { return FRows.IndexOfSymbol(Symbol); }
    const TVeskRateRows& Rows() const { return FRows; }

    int GetRowTrend(int DataRow) const override;
    void DataCellClick(int DataRow, int DataCol) override;
    void DataRowSelect(int DataRow) override;
    void ClearData() override;
    void ApplyStyle() override;
    void LoadColumnTitles() override;

protected:
    void GetCellColor(int DataRow, int DataCol, QColor& Color) const override;
    void PaintCell(QPainter& Painter, const QRect& Rect, int DataRow, int DataCol) const override;

private:
    TVeskRateRows FRows;
    TVeskRateRows::TTickTexts FTexts;
    std::vector<int> FAged;
    std::vector<int> FTicked;
    std::vector<char> FArrowDown; // per row, the arrow as last shown
    TProducts* FProducts = nullptr;
    QTimer FTimer;
    QPixmap FChartBitmap;
    int FPage = 0;
    bool FStyled = false; // the name column's colour comes with the style
};
