/*
 * A read-only table view whose colours, fonts and column widths come from the grid rather than
 * from the model. The model's StyleQuery calls Style, which maps roles to CellFontColor,
 * CellBrushColor and CellFont, and the delegate paints each cell from those roles through a text
 * cache. Column widths follow the content: model signals feed MeasureColumns, which records each
 * cell's need in FWidths, then FollowWidths resizes the changed columns and SetGridWidth resizes
 * the widget. Model rows are data rows; the title row is the horizontal header.
 */
#include "UVeskColGrid.h"

#include "UGridFormats.h"
#include "USYSResources.h"
#include "USysDebugLog.h"
#include "UTextCache.h"
#include "UTextCodec.h"
#include "UVeskGridModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The family with Chinese glyphs the grids fall back to (fonts-wqy-zenhei).
const char* const ChineseFallback = "WenQuanYi Zen Hei";

QString Css(uint32_t BGR)
{
    // The #rrggbb form of a BGR colour, for the style sheet.
    return ColorFromBGR(BGR).name();
}

// The title row of the platform grid could merge cells: merged sections are painted as one.
class TVeskGridHeader : public QHeaderView
{
public:
    explicit TVeskGridHeader(QWidget* Parent)
        : QHeaderView(Qt::Horizontal, Parent)
    {
    }
    // The width the title of a section needs in its font, with the header's padding.
    int WidthNeeded(int Logical) const { return sectionSizeFromContents(Logical).width(); }
    void Merge(int First, int Count)
    {
        // Merges accumulate in call order; the first merge that covers a section decides how that
        // section is painted.
        FMerges.emplace_back(First, Count);
        viewport()->update();
    }

protected:
    // Each section of a merge paints the whole merged rectangle with the first section's title,
    // clipped to its own Rect, so the title lines up however the sections are repainted. Example:
    // with a merge of (0, 2) and widths 105 and 110, section 1 paints a rectangle 215 wide from
    // section 0's left edge, and only its own part shows.
    void paintSection(QPainter* Painter, const QRect& Rect, int Logical) const override
    {
        for (const auto& [First, Count] : FMerges)
            if (Logical >= First && Logical < First + Count) {
                int Left = sectionViewportPosition(First), Width = 0;
                for (int I = First; I < First + Count; ++I)
                    Width += sectionSize(I);
                Painter->save();
                Painter->setClipRect(Rect);
                QHeaderView::paintSection(Painter, QRect(Left, Rect.top(), Width, Rect.height()), First);
                Painter->restore();
                return;
            }
        QHeaderView::paintSection(Painter, Rect, Logical);
    }

private:
    std::vector<std::pair<int, int>> FMerges;
};

} // namespace

// Draws a cell straight from the model's roles: its brush (the selection's when selected), its picture, its
// text, then its centred picture and the grid's own drawing. The style's item layout would measure and shape
// every text twice more, and every text is measured and laid out once for as long as it is shown again.
class TVeskGridDelegate : public QStyledItemDelegate
{
public:
    explicit TVeskGridDelegate(TVeskColGrid& Grid)
        : QStyledItemDelegate(&Grid)
        , FGrid(Grid)
    {
    }
    // The room a cell's text stands in, on each side, within its cell.
    int Margin() const { return FGrid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &FGrid) + 1; }
    // The width a cell needs so that paint shows it whole: its picture, its text in its font and the margins;
    // no more than Widest (unless empty) needs in the cell's font.
    int WidthNeeded(const QModelIndex& Index, const QString& Widest) const
    {
        // Worked example with M 3: a 40-pixel text alone needs 3+40+3 = 46; a 16-pixel picture
        // plus that text needs 3+16+46 = 65; with a Widest text 30 pixels wide, the result is
        // capped at 36.
        const int M = Margin();
        const QVariant FontValue = Index.data(Qt::FontRole);
        const QFont Font = FontValue.isValid() ? FontValue.value<QFont>() : FGrid.font();
        int Width = 0;
        const QVariant Decoration = Index.data(Qt::DecorationRole);
        if (Decoration.isValid())
            Width = M + Decoration.value<QPixmap>().width();
        const QString Text = Index.data(Qt::DisplayRole).toString();
        if (!Text.isEmpty())
            Width += M + FTexts.Advance(Index.column(), Text, Font) + M;
        else if (Width)
            Width += M;
        const QVariant Picture = Index.data(TVeskGridModel::CentredPictureRole);
        // The centred picture is drawn over the cell, so its width plus 2 is only a lower bound
        // and is not added to the rest.
        if (Picture.isValid())
            Width = std::max(Width, Picture.value<QPixmap>().width() + 2);
        if (!Widest.isEmpty())
            Width = std::min(Width, M + FTexts.Advance(Index.column(), Widest, Font) + M);
        return Width;
    }
    // Paints in a fixed order: background, left picture, text, centred picture, then PaintCell
    // last, so a subclass draws on top of everything else.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QRect R = Option.rect;
        // Selection is only painted when the grid's ShowSelection is on, so the dark look shows
        // selected rows with their usual colours.
        const bool Selected = FGrid.ShowSelection && (Option.state & QStyle::State_Selected);
        const QPalette::ColorGroup Group = Option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const QVariant Back = Index.data(Qt::BackgroundRole);
        if (Selected)
            Painter->fillRect(R, Option.palette.brush(Group, QPalette::Highlight));
        else if (Back.isValid())
            Painter->fillRect(R, Back.value<QColor>());
        const int Margin = this->Margin();
        // The text area is inset by the margin on both sides; a left picture then moves its left
        // edge by the picture's width plus one more margin, as WidthNeeded counts it.
        QRect TextRect = R.adjusted(Margin, 0, -Margin, 0);
        const QVariant Decoration = Index.data(Qt::DecorationRole);
        if (Decoration.isValid()) {
            const QPixmap P = Decoration.value<QPixmap>();
            Painter->drawPixmap(TextRect.left(), R.top() + (R.height() - P.height()) / 2, P);
            TextRect.setLeft(TextRect.left() + P.width() + Margin);
        }
        const QString Text = Index.data(Qt::DisplayRole).toString();
        if (!Text.isEmpty()) {
            const QVariant FontValue = Index.data(Qt::FontRole);
            const QFont Font = FontValue.isValid() ? FontValue.value<QFont>() : Option.font;
            const QVariant Colour = Index.data(Qt::ForegroundRole);
            Painter->save();
            Painter->setFont(Font);
            Painter->setPen(Selected ? Option.palette.color(Group, QPalette::HighlightedText)
                                     : Colour.isValid() ? Colour.value<QColor>()
                                                        : Option.palette.color(Group, QPalette::Text));
            const Qt::Alignment Alignment = Index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            // A text too wide is cut with an ellipsis: a price cut at the cell's edge would read as another.
            if (!FTexts.Draw(*Painter, Index.column(), TextRect, Alignment, Text, Font)) {
                // The cut is reported before the elided fallback draws the text.
                FGrid.TextCut(Index.row(), Index.column(), Text, TextRect.width());
                Painter->drawText(TextRect, int(Alignment) | Qt::TextSingleLine,
                                  QFontMetrics(Font).elidedText(Text, Qt::ElideRight, TextRect.width()));
            }
            Painter->restore();
        }
        const QVariant Picture = Index.data(TVeskGridModel::CentredPictureRole);
        if (Picture.isValid()) {
            const QPixmap P = Picture.value<QPixmap>();
            Painter->drawPixmap(R.left() + (R.width() - P.width()) / 2, R.top() + (R.height() - P.height()) / 2, P);
        }
        // Index.row() and Index.column() serve as data coordinates, because model rows are data
        // rows and FixedCols is 0.
        FGrid.PaintCell(*Painter, R, Index.row(), Index.column());
    }

private:
    TVeskColGrid& FGrid;
    // Mutable, because both the const paint and the const WidthNeeded fill the cache.
    mutable TTextCache FTexts;
};

QColor ColorFromBGR(uint32_t Value)
{
    // Example: 0x123456 gives red 0x56, green 0x34 and blue 0x12; bits above the low three bytes
    // are ignored.
    return QColor(static_cast<int>(Value & 0xFF), static_cast<int>((Value >> 8) & 0xFF),
                  static_cast<int>((Value >> 16) & 0xFF));
}

QFont GridFont(const char* FamilyUtf8, int PointSize, bool Bold)
{
    QFont Font;
    // The fallback family is second in the list, so the requested family is tried first.
    Font.setFamilies({ QString::fromUtf8(FamilyUtf8), QString::fromLatin1(ChineseFallback) });
    Font.setPointSize(PointSize);
    Font.setBold(Bold);
    return Font;
}

TVeskColGrid::TVeskColGrid(const std::string& ClassName, QWidget* Parent)
    : QTableView(Parent)
    , FModel(new TVeskGridModel(this))
    , FClassName(ClassName)
    , FColumnFont(GridFont("Tahoma", 8))
    , FTitleFont(GridFont("Tahoma", 8))
{
    // Style roles are answered by the grid, not stored in the model, so a change of Look reaches
    // the view once the model notifies all cells.
    FModel->StyleQuery = [this](int Row, int Col, int Role) { return Style(Row, Col, Role); };
    // The header must be a TVeskGridHeader: MeasureColumns and MergeTitles static_cast
    // horizontalHeader() to it. The same holds for the delegate, which CellWidthNeeded casts.
    setHorizontalHeader(new TVeskGridHeader(this));
    setModel(FModel);
    setItemDelegate(new TVeskGridDelegate(*this));
    connect(FModel, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& From, const QModelIndex& To) {
        // All is false here: only the cells the model flagged as changed are measured again.
        MeasureColumns(From.row(), To.row(), From.column(), To.column(), false);
    });
    connect(FModel, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation, int First, int Last) { MeasureColumns(-1, -1, First, Last, true); });
    connect(FModel, &QAbstractItemModel::modelReset, this,
            [this] { FWidths.Reset(FModel->rowCount(), FModel->columnCount()); });
    connect(FModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int First, int Last) { FWidths.InsertRows(First, Last - First + 1); });
    // A column whose widest text was in the rows gone narrows back.
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int First, int Last) {
        FWidths.RemoveRows(First, Last - First + 1);
        FollowWidths(0, FModel->columnCount() - 1, false);
    });
    // The grid watches its own scroll bar's show and hide events (see eventFilter).
    verticalScrollBar()->installEventFilter(this);
    // Opaque, so a cell's change repaints neither the grid's frame nor the windows around it; its paint fills
    // the background itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(19);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    // The title row's height is the header's height, separate from the 19-pixel default set for
    // data rows above.
    SetFixedRowHeight(19);
    // Both counts are 0 here, yet the model still gets one column and one row, because the setters
    // keep at least one.
    SetDataColCount(0);
    SetDataRowCount(0);
    // selectionModel() only exists after setModel, so this connection must follow it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current, const QModelIndex& Previous) {
                // FQuietRowChange suppresses this while SelectDataRow moves the current row.
                if (!FQuietRowChange)
                    Guarded([&] { RowChanged(Previous.row() + FixedRows, Current.row() + FixedRows); });
            });
    // Dialogs open from a double click: the grid's action runs after the click's own handling.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
        const int Row = Index.row() + FixedRows, Col = Index.column() + FixedCols;
        // The call is queued, so CellClick runs after the double click's own event handling has
        // returned.
        QMetaObject::invokeMethod(
            this, [this, Row, Col] { Guarded([&] { CellClick(Row, Col); }); }, Qt::QueuedConnection);
    });
    // Styles the grid with the plain default look; ApplyStyle later switches to the dark one.
    Restyle();
}

TVeskColGrid::~TVeskColGrid() = default;

// Exceptions are logged and swallowed so none leaves a Qt slot or timer; the action's partial
// effects remain.
void TVeskColGrid::Guarded(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const std::exception& E) {
        USysDebugLog::LogFmt("Application Error: %s", E.what());
    } catch (...) {
        USysDebugLog::LogMsg("Application Error: unknown error");
    }
}

void TVeskColGrid::dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight, const QList<int>& Roles)
{
    // The grid has no editors, spans, hidden or moved sections: the two corners bound the range.
    if (TopLeft == BottomRight || !TopLeft.isValid() || !BottomRight.isValid())
        return QTableView::dataChanged(TopLeft, BottomRight, Roles);
    // For a range, a hidden grid repaints nothing; a visible one updates only the union of the two
    // corner rectangles.
    if (isVisible())
        viewport()->update(visualRect(TopLeft).united(visualRect(BottomRight)));
}

void TVeskColGrid::paintEvent(QPaintEvent* Event)
{
    {
        // What the style sheet's background paints under a window that is not opaque: below the last row and
        // right of the last column.
        QPainter Painter(viewport());
        // The viewport is opaque, so Qt does not clear it first; without this fill, the area
        // outside the cells would show stale pixels.
        Painter.fillRect(Event->rect(), ColorFromBGR(Look.ColumnColor));
    }
    QTableView::paintEvent(Event);
}

void TVeskColGrid::SetDataRowCount(int Count)
{
    FDataRowCount = std::max(Count, 0);
    // Negative counts clamp to 0, and the model keeps at least one row, the blank row of an empty
    // grid.
    FModel->SetRowCount(std::max(FDataRowCount, 1));
}

void TVeskColGrid::SetDataColCount(int Count)
{
    FDataColCount = std::max(Count, 0);
    FModel->SetColumnCount(std::max(FDataColCount, 1) + FixedCols);
    // Every call resets all trend flags to false, so SetColumnTrendColored must come after the
    // column count is set.
    FTrendColored.assign(static_cast<size_t>(std::max(FDataColCount, 1)), false);
}

void TVeskColGrid::SetFontSize(int Size)
{
    FFontSize = Size;
    // Only the data font changes; the title font keeps its size.
    FColumnFont.setPointSize(Size);
    FModel->NotifyAll();
    // All fonts are re-queried through Style, then every title and cell is measured again with
    // All.
    MeasureColumns(-1, FModel->rowCount() - 1, 0, FModel->columnCount() - 1, true);
}

int TVeskColGrid::GetRowTrend(int) const
{
    return 0;
}

void TVeskColGrid::CellClick(int ARow, int ACol)
{
    // Only data rows act: the blank row of an empty grid is no data row.
    const int DataRow = ARow - FixedRows;
    // Example: ARow 0 is the title row and is ignored; in an empty grid FDataRowCount is 0, so
    // ARow 1 gives DataRow 0, which fails DataRow < FDataRowCount.
    if (ACol >= FixedCols && ARow >= FixedRows && DataRow < FDataRowCount)
        DataCellClick(DataRow, ACol - FixedCols);
}

void TVeskColGrid::DataCellClick(int, int) { }

void TVeskColGrid::DataRowSelect(int) { }

void TVeskColGrid::RowChanged(int, int NewRow)
{
    const int DataRow = NewRow - FixedRows;
    // The same bound as CellClick: the blank row of an empty grid raises no DataRowSelect.
    if (DataRow >= 0 && DataRow < FDataRowCount)
        DataRowSelect(DataRow);
}

void TVeskColGrid::SelectDataRow(int DataRow)
{
    // The flag stays set only while selectRow runs, so the view's row signal is skipped and
    // DataRowSelect is then called once, directly, even when the row did not change.
    FQuietRowChange = true;
    selectRow(DataRow);
    FQuietRowChange = false;
    DataRowSelect(DataRow);
}

void TVeskColGrid::ClearData()
{
    SetDataRowCount(0);
    // Count 0 leaves the single blank model row; ClearRow(0) empties whatever texts it still held.
    FModel->ClearRow(0);
}

void TVeskColGrid::ApplyStyle()
{
    Look.FontColor = 0xFFFFFF;
    Look.ColumnColor = 0x000000;
    Look.TitleFontColor = 0x13A3FF;
    Look.FixedColor = 0x474747;
    Look.FixedGradientTo = 0x000000;
    Look.GridLineColor = 0x1B1B1B;
    Look.BandPrimary = 0x090909;
    Look.BandSecondary = 0x151616;
    Look.SelectionColor = 0x353535;
    Look.SelectionTextColor = 0xD9D9D9;
    // The dark look hides the selection and turns bands on; Restyle applies the new colours and
    // widths.
    ShowSelection = false;
    BandsActive = true;
    FlickerUpColor = 0x5050FF;
    FlickerDownColor = 0xFFFF00;
    Restyle();
}

void TVeskColGrid::FitColumns()
{
    // Each column first falls back to its table minimum, so a column can narrow; columns beyond
    // FMinWidths keep their width.
    for (int C = 0; C < FModel->columnCount(); ++C)
        if (C < static_cast<int>(FMinWidths.size()))
            setColumnWidth(C, FMinWidths[static_cast<size_t>(C)]);
    // FirstRow -1 with All measures every title and cell and forces every column to follow its
    // need.
    MeasureColumns(-1, FModel->rowCount() - 1, 0, FModel->columnCount() - 1, true);
    SetGridWidth();
}

int TVeskColGrid::CellWidthNeeded(int Row, int Col) const
{
    const auto* Delegate = static_cast<const TVeskGridDelegate*>(itemDelegate());
    const size_t C = static_cast<size_t>(Col);
    // An empty string means the column's text width is not capped.
    static const QString Any;
    // A cell's text stands inside the grid line the view draws at its right.
    const int Line = showGrid() ? 1 : 0;
    return Delegate->WidthNeeded(FModel->index(Row, Col), C < FWidestTexts.size() ? FWidestTexts[C] : Any) + Line;
}

void TVeskColGrid::MeasureColumns(int FirstRow, int LastRow, int FirstCol, int LastCol, bool All)
{
    const auto* Header = static_cast<const TVeskGridHeader*>(horizontalHeader());
    FirstCol = std::max(FirstCol, 0);
    LastCol = std::min(LastCol, FModel->columnCount() - 1);
    for (int C = FirstCol; C <= LastCol; ++C) {
        // Fixed-width columns are skipped, so their widths are never changed here.
        if (Header->sectionResizeMode(C) == QHeaderView::Fixed)
            continue;
        const size_t Col = static_cast<size_t>(C);
        if (FirstRow < 0)
            FWidths.SetLeast(C, std::max(Col < FMinWidths.size() ? FMinWidths[Col] : 0, Header->WidthNeeded(C)));
        for (int R = std::max(FirstRow, 0); R <= std::min(LastRow, FModel->rowCount() - 1); ++R)
            if (FModel->TakeChanged(R, C) || All)
                FWidths.SetCell(R, C, CellWidthNeeded(R, C));
    }
    // Columns are forced to follow only when titles were measured (FirstRow -1); otherwise only
    // columns whose need moved are resized.
    FollowWidths(FirstCol, LastCol, FirstRow < 0);
}

void TVeskColGrid::FollowWidths(int FirstCol, int LastCol, bool Force)
{
    bool Resized = false;
    for (int C = std::max(FirstCol, 0); C <= std::min(LastCol, FModel->columnCount() - 1); ++C) {
        // A column the user widened or narrowed keeps that width until its texts need another.
        if (!FWidths.TakeMoved(C) && !Force)
            continue;
        const int Need = FWidths.Needed(C);
        if (horizontalHeader()->sectionResizeMode(C) == QHeaderView::Fixed || Need == columnWidth(C))
            continue;
        setColumnWidth(C, Need);
        Resized = true;
    }
    if (Resized)
        SetGridWidth();
}

void TVeskColGrid::SetGridWidth()
{
    int Width = FExtraWidth;
    // Only data columns count, plus FExtraWidth. Example: widths 105 and 110 with Extra 2 give
    // 217.
    for (int C = 0; C < FDataColCount && C + FixedCols < FModel->columnCount(); ++C)
        Width += columnWidth(C + FixedCols);
    // An unchanged width leaves the geometry alone, so no relayout is triggered.
    if (Width == FGridWidth)
        return;
    FGridWidth = Width;
    resize(Width, height());
    updateGeometry();
}

QSize TVeskColGrid::sizeHint() const
{
    const QScrollBar* Bar = verticalScrollBar();
    // The frame is counted on both sides, and the scroll bar only while it is visible relative to
    // the grid.
    return QSize(FGridWidth + 2 * frameWidth() + (Bar->isVisibleTo(this) ? Bar->sizeHint().width() : 0),
                 QTableView::sizeHint().height());
}

QSize TVeskColGrid::minimumSizeHint() const
{
    // A grid that cannot scroll sideways keeps its whole width.
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return QTableView::minimumSizeHint();
    // Only the width is raised; the height stays the table view's own minimum.
    return QSize(sizeHint().width(), QTableView::minimumSizeHint().height());
}

bool TVeskColGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    // The scroll bar takes its width from the columns: the grid asks for that much more while it shows.
    if (Watched == verticalScrollBar() && (Event->type() == QEvent::Show || Event->type() == QEvent::Hide))
        updateGeometry();
    return QTableView::eventFilter(Watched, Event);
}

void TVeskColGrid::TextCut(int, int Col, const QString& Text, int Room) const
{
    // Each data column is logged and recorded once, however many of its texts are cut; Row is not
    // used.
    if (std::find(FCutColumns.begin(), FCutColumns.end(), Col - FixedCols) != FCutColumns.end())
        return;
    FCutColumns.push_back(Col - FixedCols);
    USysDebugLog::LogFmt("Grid text cut: %s column %d, \"%s\" in %d pixels", FClassName.c_str(), Col - FixedCols,
                         Text.toUtf8().constData(), Room);
}

void TVeskColGrid::Restyle()
{
    // The six arguments fill %1..%6 in order; FixedGradientTo (%6) is used both for the section's
    // right border and the end of its gradient.
    setStyleSheet(QStringLiteral("QTableView { background-color: %1; gridline-color: %2; border: none;"
                                 " selection-background-color: %3; selection-color: %4; }"
                                 " QHeaderView::section { border: none; border-right: 1px solid %6; padding: 0 2px;"
                                 " background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 %6); }")
                      .arg(Css(Look.ColumnColor), Css(Look.GridLineColor), Css(Look.SelectionColor),
                           Css(Look.SelectionTextColor), Css(Look.FixedColor), Css(Look.FixedGradientTo)));
    // The style sheet's header padding changes what the titles need, so the columns are measured
    // again and the colours re-read.
    FitColumns();
    FModel->NotifyAll();
}

void TVeskColGrid::LoadColumnTitles() { }

void TVeskColGrid::LoadTitles(std::span<const TGridColumn> Columns, bool Centred)
{
    // Only data columns that exist in both the grid and Columns get a title; the language key uses
    // the data column index.
    for (int C = 0; C < FDataColCount && C < static_cast<int>(Columns.size()); ++C) {
        FModel->Column(C + FixedCols).Title
            = ToQString(ClassResString(GridTitleKey(FClassName, C), Columns[C].TitleUtf8));
        if (Centred)
            FModel->Column(C + FixedCols).TitleAlignment = Qt::AlignCenter;
    }
    // A single notify covers all the titles that were changed.
    FModel->NotifyTitles();
}

void TVeskColGrid::SetColumnWidestText(int DataCol, const QString& Text)
{
    const size_t C = static_cast<size_t>(DataCol + FixedCols);
    // The vector grows on demand; columns never set keep an empty entry, meaning no cap.
    if (FWidestTexts.size() <= C)
        FWidestTexts.resize(C + 1);
    FWidestTexts[C] = Text;
    // Only this column is measured again, titles included.
    MeasureColumns(-1, FModel->rowCount() - 1, DataCol + FixedCols, DataCol + FixedCols, true);
}

void TVeskColGrid::SetColumns(std::span<const TGridColumn> Columns, int Extra)
{
    // The model must have its columns before their alignments and minimum widths are stored.
    SetDataColCount(static_cast<int>(Columns.size()));
    FExtraWidth = Extra;
    // Minimums are indexed by model column and reset to 0 before the table's widths are copied in.
    FMinWidths.assign(static_cast<size_t>(FModel->columnCount()), 0);
    for (int C = 0; C < static_cast<int>(Columns.size()) && C + FixedCols < FModel->columnCount(); ++C) {
        FModel->Column(C + FixedCols).Alignment = Columns[C].Alignment;
        FModel->Column(C + FixedCols).TitleAlignment = Columns[C].Alignment;
        FMinWidths[static_cast<size_t>(C + FixedCols)] = Columns[C].Width;
    }
    FitColumns();
}

void TVeskColGrid::MergeTitles(int FirstCol, int Count)
{
    static_cast<TVeskGridHeader*>(horizontalHeader())->Merge(FirstCol, Count);
}

void TVeskColGrid::SetRowTexts(int DataRow, std::span<const std::string> Texts)
{
    // The texts go to consecutive data columns from 0, with no bounds check against the column
    // count and no notify.
    for (size_t C = 0; C < Texts.size(); ++C)
        FModel->SetCell(DataRow, static_cast<int>(C), ToQString(Texts[C]));
}

void TVeskColGrid::SetFixedRowHeight(int Height)
{
    // The header's height is the title row's height.
    horizontalHeader()->setFixedHeight(Height);
}

QString TVeskColGrid::GetCellText(int DataCol, int DataRow) const
{
    // Takes the column first, then the row, while the model's Cell takes the row first.
    return FModel->Cell(DataRow, DataCol + FixedCols);
}

void TVeskColGrid::SetCellText(int DataCol, int DataRow, const QString& Text)
{
    FModel->SetCell(DataRow, DataCol + FixedCols, Text);
    FModel->NotifyCells(DataRow, DataCol + FixedCols, DataRow, DataCol + FixedCols);
}

void TVeskColGrid::SetColumnTitle(int DataCol, const QString& Title)
{
    // A column outside the model is ignored.
    if (DataCol < 0 || DataCol + FixedCols >= FModel->columnCount())
        return;
    FModel->Column(DataCol + FixedCols).Title = Title;
    FModel->NotifyTitles();
}

void TVeskColGrid::SetColumnTrendColored(int DataCol, bool Flag)
{
    if (DataCol >= 0 && DataCol < static_cast<int>(FTrendColored.size()))
        FTrendColored[static_cast<size_t>(DataCol)] = Flag;
}

bool TVeskColGrid::IsColumnTrendColored(int DataCol) const
{
    return DataCol >= 0 && DataCol < static_cast<int>(FTrendColored.size())
        && FTrendColored[static_cast<size_t>(DataCol)];
}

std::string TVeskColGrid::ResString(const std::string& Key, const char* DefaultUtf8) const
{
    return GridText(FResources, "", Key, DefaultUtf8);
}

std::string TVeskColGrid::ClassResString(const std::string& Key, const char* DefaultUtf8) const
{
    return GridText(FResources, FClassName, Key, DefaultUtf8);
}

QColor TVeskColGrid::CellBrushColor(int DataRow, int) const
{
    const int GridRow = DataRow + FixedRows;
    // Bands start at the second data row. Example: DataRow 0 gives GridRow 1, which is not above
    // FixedRows, so ColumnColor; DataRow 1 gives GridRow 2 (even), so BandPrimary; DataRow 2 gives
    // BandSecondary.
    if (BandsActive && GridRow > FixedRows)
        return ColorFromBGR(GridRow % 2 == 0 ? Look.BandPrimary : Look.BandSecondary);
    return ColorFromBGR(Look.ColumnColor);
}

QColor TVeskColGrid::CellFontColor(int DataRow, int DataCol) const
{
    QColor Color = ColorFromBGR(Look.FontColor);
    // The trend colour applies only while flicker is on, for a flagged column, in a real data row;
    // trend values other than -1, 1 and 100 keep the font colour.
    if (FlickerActive && IsColumnTrendColored(DataCol) && DataRow < FDataRowCount)
        switch (GetRowTrend(DataRow)) {
        case -1:
            Color = ColorFromBGR(FlickerDownColor);
            break;
        case 1:
            Color = ColorFromBGR(FlickerUpColor);
            break;
        case 100:
            Color = ColorFromBGR(InactiveCaptionColor);
            break;
        default:
            break;
        }
    // The subclass hook runs last, so it can override both the base colour and the trend colour.
    GetCellColor(DataRow, DataCol, Color);
    return Color;
}

void TVeskColGrid::GetCellColor(int, int, QColor&) const { }

QFont TVeskColGrid::CellFont(int DataRow, int) const
{
    return DataRow < 0 ? FTitleFont : FColumnFont;
}

void TVeskColGrid::PaintCell(QPainter&, const QRect&, int, int) const { }

QVariant TVeskColGrid::Style(int Row, int Col, int Role) const
{
    const int DataCol = Col - FixedCols;
    // The title row answers only the foreground and font roles, so it gets no background brush
    // from here.
    if (Row < 0) { // the title row
        if (Role == Qt::ForegroundRole)
            return QColor(ColorFromBGR(Look.TitleFontColor));
        if (Role == Qt::FontRole)
            return CellFont(-1, DataCol);
        return QVariant();
    }
    switch (Role) {
    case Qt::ForegroundRole:
        return CellFontColor(Row, DataCol);
    case Qt::BackgroundRole:
        return CellBrushColor(Row, DataCol);
    case Qt::FontRole:
        return CellFont(Row, DataCol);
    default:
        return QVariant();
    }
}
