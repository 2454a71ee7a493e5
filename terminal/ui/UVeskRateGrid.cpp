/*
 * Shows one row per product of the chosen page, with columns for the arrow, name, bid, ask, change
 * and chart. ReloadProducts rebuilds the rows from the products and starts the highlight timer.
 * UpdateTick only stores a tick in FRows; ShowTicks later writes the texts of the changed rows and
 * asks for repaints. Each timer pass repaints bid and ask of the rows that Age returns.
 * GetCellColor and PaintCell read the row state at paint time, so colours and arrows follow Trend
 * and the highlight without being stored as cells.
 */
#include "UVeskRateGrid.h"

#include "ToolsUtils.h"
#include "UGridPictures.h"
#include "UProducts.h"
#include "UTextCodec.h"
#include "UVeskGridModel.h"

#include <QHeaderView>
#include <QPainter>

namespace {

// Half the arrow's size in pixels: the triangle is 10 wide and 10 high around the cell centre.
constexpr int ArrowHalf = 5;

const TGridColumn Columns[] = {
    { Qt::AlignHCenter, 16, "" },   { Qt::AlignLeft, 90, "商品" },   { Qt::AlignRight, 50, "卖价" },
    { Qt::AlignRight, 50, "买价" }, { Qt::AlignRight, 40, "涨跌%" }, { Qt::AlignHCenter, 25, "图表" },
};

} // namespace

TVeskRateGrid::TVeskRateGrid(QWidget* Parent)
    : TVeskColGrid("TVeskRateGrid", Parent)
    , FChartBitmap(GridPicture("chart"))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    BandsActive = true;
    SetColumns(Columns, 2);
    // The arrow and chart columns keep their table widths of 16 and 25.
    horizontalHeader()->setSectionResizeMode(ColArrow, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(ColChart, QHeaderView::Fixed);
    // A quote widens its column as far as the widest number a price holds truly (its significant digits, a
    // point and a sign), never beyond: the quotes grid cannot scroll sideways, so it would push the window off
    // the screen. A wider quote is cut.
    const QString WidestQuote = '-' + QString(MaxSignificantDigits, u'0') + '.';
    for (const int Col : { ColBid, ColAsk, ColChange })
        SetColumnWidestText(Col, WidestQuote);
    SetColumnTrendColored(ColBid, true);
    SetColumnTrendColored(ColAsk, true);
    LoadColumnTitles();
    FTimer.setInterval(TVeskRateRows::StepMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Guarded([this] { HighlightTimer(); }); });
}

TVeskRateGrid::~TVeskRateGrid()
{
    // The timer stops first, so no timeout reaches HighlightTimer while the grid is torn down.
    FTimer.stop();
}

void TVeskRateGrid::SetProducts(TProducts* Products)
{
    FProducts = Products;
    ReloadProducts();
}

void TVeskRateGrid::ClearData()
{
    TVeskColGrid::ClearData();
    // With FRows empty, every bounds check on FRows.Count() below rejects every row until the next
    // reload.
    FRows.Clear();
    SelectedSymbol.clear();
}

void TVeskRateGrid::ReloadProducts()
{
    if (!FProducts)
        return;
    ClearData();
    // Rows come from the products of the current page, so SetPage takes effect only at the next
    // reload.
    FRows.Reload(*FProducts, FPage);
    SetDataRowCount(FRows.Count());
    // Without a tick the trend is 0: the arrow points down (as PaintCell draws it).
    FArrowDown.assign(static_cast<size_t>(FRows.Count()), true);
    TVeskGridModel& M = Model();
    for (int R = 0; R < FRows.Count(); ++R) {
        M.SetCell(R, ColName, ToQString(FRows.Row(R).Name));
        if (TVeskRateRows::HasChart(FRows.Row(R).Symbol))
            M.SetPicture(R, ColChart, FChartBitmap, true);
    }
    // ColArrow is 0 and ColChart is 5, so this notifies every cell of every row.
    M.NotifyCells(0, 0, FRows.Count() - 1, ColChart);
    FlickerActive = true;
    FTimer.start();
    if (FRows.Count() > 0)
        SelectDataRow(0);
}

void TVeskRateGrid::UpdateTick(const TTickRec& Tick, double Ref3, double Ref4)
{
    FRows.UpdateTick(Tick, Ref3, Ref4);
}

void TVeskRateGrid::ShowTicks()
{
    // FTicked is reused across calls and cleared before TakeChanged fills it.
    FTicked.clear();
    FRows.TakeChanged(FTicked);
    TVeskGridModel& M = Model();
    for (int Row : FTicked) {
        FRows.TickTexts(Row, FTexts);
        M.SetCell(Row, ColBid, QString::fromLatin1(FTexts.Bid));
        M.SetCell(Row, ColAsk, QString::fromLatin1(FTexts.Ask));
        // SetCell reports whether the text changed. Example: if the change text moved, columns 2
        // to 4 are notified; otherwise only columns 2 to 3.
        const bool ChangeMoved = M.SetCell(Row, ColChange, QString::fromLatin1(FTexts.ChangePct));
        // Bid and ask take the highlight even where their texts stay; the arrow is drawn again when it turns.
        M.NotifyCells(Row, ColBid, Row, ChangeMoved ? ColChange : ColAsk);
        // A trend below 1 counts as down, so 0 (no tick) shows the down arrow. The arrow cell
        // repaints only when this differs from FArrowDown.
        const bool Down = FRows.Row(Row).Trend < 1;
        if (Down != static_cast<bool>(FArrowDown[static_cast<size_t>(Row)])) {
            FArrowDown[static_cast<size_t>(Row)] = Down;
            M.NotifyCells(Row, ColArrow, Row, ColArrow);
        }
    }
}

void TVeskRateGrid::HighlightTimer()
{
    // Each row Age returns gets bid and ask repainted, and GetCellColor then reads Highlighted
    // again.
    FAged.clear();
    FRows.Age(FAged);
    for (int Row : FAged)
        Model().NotifyCells(Row, ColBid, Row, ColAsk);
}

int TVeskRateGrid::GetRowTrend(int DataRow) const
{
    if (DataRow < 0 || DataRow >= FRows.Count())
        return 0;
    // A row whose Tradable is not 1 reports 100 instead of its trend; rows out of range report 0.
    return FRows.Row(DataRow).Tradable != 1 ? 100 : FRows.Row(DataRow).Trend;
}

void TVeskRateGrid::DataCellClick(int DataRow, int DataCol)
{
    if (DataRow >= DataRowCount() || DataRow >= FRows.Count())
        return;
    const TRowDatas& Row = FRows.Row(DataRow);
    // A chart-column click is consumed even for a symbol without a chart, but only while
    // OnSymbolNewChart is set; without it, the click falls through to the trade branch.
    if (DataCol == ColChart && OnSymbolNewChart) {
        if (TVeskRateRows::HasChart(Row.Symbol))
            OnSymbolNewChart(this, Row.Symbol);
        return;
    }
    // The bid column asks to sell, the ask column to buy, and any other column asks for both; rows
    // with Tradable 0 never raise a trade.
    if (Row.Tradable != 0 && OnSymbolTrade)
        OnSymbolTrade(this, Row.Symbol,
                      DataCol == ColBid       ? TTradeType::ttSell
                          : DataCol == ColAsk ? TTradeType::ttBuy
                                              : TTradeType::ttAll);
}

void TVeskRateGrid::DataRowSelect(int DataRow)
{
    if (DataRow < 0 || DataRow >= FRows.Count())
        return;
    SelectedSymbol = FRows.Row(DataRow).Symbol;
    if (OnSymbolSelected)
        OnSymbolSelected(this, SelectedSymbol);
}

void TVeskRateGrid::ApplyStyle()
{
    TVeskColGrid::ApplyStyle();
    verticalHeader()->setDefaultSectionSize(30);
    SetFixedRowHeight(18);
    ColumnFont() = GridFont("宋体", 12);
    // From here on GetCellColor colours the name column.
    FStyled = true;
    FitColumns();
    Model().NotifyAll();
}

void TVeskRateGrid::LoadColumnTitles()
{
    LoadTitles(Columns);
}

void TVeskRateGrid::GetCellColor(int DataRow, int DataCol, QColor& Color) const
{
    if (DataRow < 0 || DataRow >= FRows.Count())
        return;
    const TRowDatas& Row = FRows.Row(DataRow);
    // Bid and ask use the font colour unless the row is highlighted. Then they take the down or up
    // flicker colour, using the same below-1 rule as the arrow.
    if (DataCol == ColBid || DataCol == ColAsk) {
        if (!FRows.Highlighted(DataRow))
            Color = ColorFromBGR(Look.FontColor);
        else
            Color = ColorFromBGR(Row.Trend < 1 ? FlickerDownColor : FlickerUpColor);
        return;
    }
    // The name colour depends on the page. On page 0, an untradable row then takes the inactive
    // caption colour, over any earlier colour.
    if (DataCol == ColName && FStyled)
        Color = ColorFromBGR(FPage == 1 ? 0xFFFFFF : 0x00CACA);
    if (FPage == 0 && Row.Tradable == 0)
        Color = ColorFromBGR(InactiveCaptionColor);
}

void TVeskRateGrid::PaintCell(QPainter& Painter, const QRect& Rect, int DataRow, int DataCol) const
{
    if (DataCol != ColArrow || DataRow < 0 || DataRow >= FRows.Count())
        return;
    // Example: a 16 by 18 cell at (0,0) has its centre at (8,9), with Left 3, Top 4 and Bottom 14.
    // The down triangle is then (3,4), (13,4), (8,14).
    const int Cx = Rect.left() + Rect.width() / 2, Cy = Rect.top() + Rect.height() / 2;
    const int Left = Cx - ArrowHalf, Top = Cy - ArrowHalf, Bottom = Cy + ArrowHalf;
    const bool Down = FRows.Row(DataRow).Trend < 1;
    const QColor Color = ColorFromBGR(Down ? FlickerDownColor : FlickerUpColor);
    // Save and restore keep this pen and brush out of the grid's other painting.
    Painter.save();
    Painter.setPen(Color);
    Painter.setBrush(Color);
    Painter.drawPolygon(Down ? QPolygon({ QPoint(Left, Top), QPoint(Left + 10, Top), QPoint(Left + 5, Bottom) })
                             : QPolygon({ QPoint(Left + 5, Top), QPoint(Left, Bottom), QPoint(Left + 10, Bottom) }));
    Painter.restore();
}
