#pragma once
// The base of every data grid: read-only, whole-row selection, one fixed title row (the header) above the data
// rows, column titles from the language list under the grid's class name, trend colours per row, bands, and
// the row-change and double-click events turned into DataRowSelect and DataCellClick. Grid coordinates count
// the title row (grid row 0); data coordinates do not.

#include "UColumnWidths.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QPainter;
class QTimer;
class TSYSResources;
class TVeskGridModel;

// A colour of the form $00BBGGRR (blue in the high byte) as Qt's colour; the one conversion of the grids.
QColor ColorFromBGR(uint32_t Value);
// A font of Family (UTF-8) in points; a family the system lacks falls back to one with Chinese glyphs.
QFont GridFont(const char* FamilyUtf8, int PointSize, bool Bold = false);

// The colours of the grid's look; the constructor's plain look until ApplyStyle sets the dark one.
struct TVeskGridLook
{
    uint32_t FontColor = 0x000000;
    uint32_t ColumnColor = 0xFFFFFF;
    uint32_t TitleFontColor = 0x000000;
    uint32_t FixedColor = 0xF0F0F0;
    uint32_t FixedGradientTo = 0xF0F0F0;
    uint32_t GridLineColor = 0xC0C0C0;
    uint32_t BandPrimary = 0xFFFFFF;
    uint32_t BandSecondary = 0xFFFFFF;
    uint32_t SelectionColor = 0xD77800;
    uint32_t SelectionTextColor = 0xFFFFFF;
};

// One data column of a grid: the alignment of its cells and title, its width and its default title (UTF-8).
struct TGridColumn
{
    Qt::Alignment Alignment;
    int Width;
    const char* TitleUtf8;
};

class TVeskGridDelegate;

class TVeskColGrid : public QTableView
{
    Q_OBJECT
public:
    // Windows' clInactiveCaption, the colour of rows that cannot be traded.
    static constexpr uint32_t InactiveCaptionColor = 0xDBCDBF;
    static constexpr int FixedRows = 1;
    static constexpr int FixedCols = 0;

    TVeskColGrid(const std::string& ClassName, QWidget* Parent = nullptr);
    ~TVeskColGrid() override;

    bool FlickerActive = false;
    uint32_t FlickerDownColor = 255;
    uint32_t FlickerUpColor = 0xFF0000;
    bool BandsActive = false;
    // Selected rows painted as selected; the dark look shows no selection.
    bool ShowSelection = true;
    TVeskGridLook Look;

    int DataRowCount() const { return FDataRowCount; }
    // Rows below the title row; an empty grid keeps one blank data row.
    void SetDataRowCount(int Count);
    int DataColCount() const { return FDataColCount; }
    void SetDataColCount(int Count);
    void SetResources(TSYSResources* Resources) { FResources = Resources; }
    TSYSResources* Resources() const { return FResources; }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int Size);
    const std::string& GridClassName() const { return FClassName; }
    TVeskGridModel& Model() const { return *FModel; }

    // -1 falling, 0, 1 rising, 100 not tradable.
    virtual int GetRowTrend(int DataRow) const;
    // Bound to the double click (grid coordinates): DataCellClick for a data cell of a data row.
    void CellClick(int ARow, int ACol);
    virtual void DataCellClick(int DataRow, int DataCol);
    virtual void DataRowSelect(int DataRow);
    virtual void ClearData();
    virtual void ApplyStyle();
    virtual void LoadColumnTitles();

    QString GetCellText(int DataCol, int DataRow) const;
    void SetCellText(int DataCol, int DataRow, const QString& Text);
    void SetColumnTitle(int DataCol, const QString& Title);
    void SetColumnTrendColored(int DataCol, bool Flag);
    bool IsColumnTrendColored(int DataCol) const;
    // The language text (in the code page) of Key in the global section, or in the grid's class section;
    // Default (UTF-8) when there is no language list.
    std::string ResString(const std::string& Key, const char* DefaultUtf8) const;
    std::string ClassResString(const std::string& Key, const char* DefaultUtf8) const;

    // The text and the colours a cell is shown with (data coordinates), as the view gets them.
    QColor CellFontColor(int DataRow, int DataCol) const;
    QColor CellBrushColor(int DataRow, int DataCol) const;

    // The sum of the column widths plus the grid's margin.
    int GridWidth() const { return FGridWidth; }
    // The columns in which a painted text had to be cut (each is also logged once): none while every column is
    // as wide as its widest text.
    const std::vector<int>& CutColumns() const { return FCutColumns; }
    // As wide as the columns (and the scroll bar while it shows); a grid that cannot scroll sideways is never
    // narrower.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // After the base's colouring (bands, trend): a subclass changes Color.
    virtual void GetCellColor(int DataRow, int DataCol, QColor& Color) const;
    // DataRow -1: the title row.
    virtual QFont CellFont(int DataRow, int DataCol) const;
    QFont& ColumnFont() { return FColumnFont; }
    // Drawn over a data cell after the cell itself.
    virtual void PaintCell(QPainter& Painter, const QRect& Rect, int DataRow, int DataCol) const;
    // The data columns of the table: their count, alignments and widths; the grid's width is their sum plus Extra.
    // The table's widths are minimums: a column is as wide as the widest text it shows now (title or cell) in
    // its own font, measured when the grid is styled, whenever a wider text arrives and whenever its widest text
    // becomes narrower or its row goes.
    void SetColumns(std::span<const TGridColumn> Columns, int Extra);
    // The column widens for no text beyond what Text needs in the cell's font; a wider text is cut.
    void SetColumnWidestText(int DataCol, const QString& Text);
    // Every column measured again (after a change of fonts).
    void FitColumns();
    // Titles from the language list ("<class>_GridTitle(c)", learned with the table's default when missing),
    // centred or aligned as their columns.
    void LoadTitles(std::span<const TGridColumn> Columns, bool Centred = true);
    // The title cells of Count columns from FirstCol shown as one.
    void MergeTitles(int FirstCol, int Count);
    // Makes DataRow the view's current row without raising the row event, then DataRowSelect.
    void SelectDataRow(int DataRow);
    void SetFixedRowHeight(int Height);
    // The data rows rebuilt from List under its lock, FillRow for each index; without a list one blank row.
    template <class TList, class TFillRow> void ReloadRows(TList* List, TFillRow FillRow)
    {
        ClearData();
        if (!List)
            return;
        List->Lock();
        SetDataRowCount(List->GetCount());
        for (int I = 0; I < List->GetCount(); ++I)
            FillRow(I);
        List->Unlock();
    }
    // The cells of one data row from column 0, from texts in the code page; the caller notifies the view.
    void SetRowTexts(int DataRow, std::span<const std::string> Texts);
    // Runs Action, logging what it throws; events and timers of the grids go through it.
    static void Guarded(const std::function<void()>& Action);

private:
    friend class TVeskGridDelegate;
    QVariant Style(int Row, int Col, int Role) const;
    void RowChanged(int OldRow, int NewRow);
    void Restyle();
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    // A range of changed cells repaints only the rectangle they cover; the view's own handling repaints cells
    // beyond it, a third more of them under a quote feed.
    void dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight, const QList<int>& Roles) override;
    // The cells of rows FirstRow..LastRow in the columns FirstCol..LastCol measured, every one there or (All
    // false) those that changed since they were last measured, and the columns fitted to what they need now;
    // FirstRow -1: their titles measured too.
    void MeasureColumns(int FirstRow, int LastRow, int FirstCol, int LastCol, bool All);
    // The columns FirstCol..LastCol whose need changed (Force: every one) made as wide as they need.
    void FollowWidths(int FirstCol, int LastCol, bool Force);
    // The width a cell's text needs, at most that of the column's widest text.
    int CellWidthNeeded(int Row, int Col) const;
    void SetGridWidth();
    // Called by the paint when a text did not fit its cell.
    void TextCut(int Row, int Col, const QString& Text, int Room) const;

    TVeskGridModel* FModel;
    TSYSResources* FResources = nullptr;
    std::string FClassName;
    int FDataRowCount = 0;
    int FDataColCount = 0;
    int FFontSize = 8;
    QFont FColumnFont;
    QFont FTitleFont;
    std::vector<bool> FTrendColored;
    bool FQuietRowChange = false;
    std::vector<int> FMinWidths; // per column of the model
    TColumnWidths FWidths; // what the cells and titles of the model need
    std::vector<QString> FWidestTexts; // per column of the model, the widest text it widens for (empty: any)
    int FExtraWidth = 0;
    int FGridWidth = 0;
    mutable std::vector<int> FCutColumns;
};
