/*
 * Keeps a grid's cells in one row-major vector of FRows×FCols entries, plus per-column settings,
 * and serves them to Qt views. SetCell and SetPicture change a cell without a signal and only mark
 * it changed; one NotifyCells then announces the rectangle, and TakeChanged reads and clears the
 * mark. data() answers the display, decoration, centred-picture and alignment roles itself, and
 * hands every other role to StyleQuery, as headerData does with row -1.
 */
#include "UVeskGridModel.h"

#include <algorithm>

TVeskGridModel::TVeskGridModel(QObject* Parent)
    : QAbstractTableModel(Parent)
{
}

void TVeskGridModel::SetColumnCount(int Cols)
{
    beginResetModel();
    // The flat vector's stride changes with the column count, so no old cell can keep its place:
    // all become empty inside one model reset.
    FCols = std::max(Cols, 0);
    FCells.assign(static_cast<size_t>(FRows) * static_cast<size_t>(FCols), TCell());
    FColumns.resize(static_cast<size_t>(FCols));
    endResetModel();
}

void TVeskGridModel::SetRowCount(int Rows)
{
    Rows = std::max(Rows, 0);
    if (Rows > FRows) {
        // Growing from 4 to 6 rows announces rows 4 to 5, and their cells are appended empty at
        // the end of the row-major vector.
        beginInsertRows(QModelIndex(), FRows, Rows - 1);
        FRows = Rows;
        FCells.resize(static_cast<size_t>(FRows) * static_cast<size_t>(FCols));
        endInsertRows();
    } else if (Rows < FRows) {
        // Shrinking cuts only the tail of the vector, so the rows that stay keep their cells; from
        // 6 to 4 rows, rows 4 to 5 are removed.
        beginRemoveRows(QModelIndex(), Rows, FRows - 1);
        FRows = Rows;
        FCells.resize(static_cast<size_t>(FRows) * static_cast<size_t>(FCols));
        endRemoveRows();
    }
}

void TVeskGridModel::ClearRow(int Row)
{
    if (Row < 0 || Row >= FRows)
        return;
    // Emptied, the cells are measured again.
    for (int C = 0; C < FCols; ++C) {
        At(Row, C) = TCell();
        At(Row, C).Changed = true;
    }
    NotifyCells(Row, 0, Row, FCols - 1);
}

bool TVeskGridModel::SetCell(int Row, int Col, const QString& Text)
{
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols)
        return false;
    TCell& C = At(Row, Col);
    if (C.Text == Text)
        return false;
    C.Text = Text;
    C.Changed = true;
    return true;
}

bool TVeskGridModel::TakeChanged(int Row, int Col)
{
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols)
        return false;
    TCell& C = At(Row, Col);
    const bool Was = C.Changed;
    C.Changed = false;
    return Was;
}

const QString& TVeskGridModel::Cell(int Row, int Col) const
{
    // An out-of-range cell yields this static empty string, so the returned reference stays valid.
    static const QString None;
    return Row >= 0 && Row < FRows && Col >= 0 && Col < FCols ? At(Row, Col).Text : None;
}

void TVeskGridModel::SetPicture(int Row, int Col, const QPixmap& Picture, bool Centred)
{
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols)
        return;
    TCell& C = At(Row, Col);
    C.Picture = Picture;
    C.Centred = Centred;
    // The mark is set even for an identical picture, and nothing is announced, so the caller
    // follows with NotifyCells.
    C.Changed = true;
}

void TVeskGridModel::NotifyCells(int FirstRow, int FirstCol, int LastRow, int LastCol)
{
    // The rectangle is clipped to the grid. With no rows, LastRow falls to -1 and nothing is
    // emitted.
    FirstRow = std::max(FirstRow, 0);
    FirstCol = std::max(FirstCol, 0);
    LastRow = std::min(LastRow, FRows - 1);
    LastCol = std::min(LastCol, FCols - 1);
    if (FirstRow <= LastRow && FirstCol <= LastCol)
        emit dataChanged(index(FirstRow, FirstCol), index(LastRow, LastCol));
}

void TVeskGridModel::NotifyTitles()
{
    if (FCols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, FCols - 1);
}

void TVeskGridModel::NotifyAll()
{
    NotifyTitles();
    NotifyCells(0, 0, FRows - 1, FCols - 1);
}

int TVeskGridModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : FRows;
}

int TVeskGridModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : FCols;
}

QVariant TVeskGridModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= FRows || Index.column() >= FCols)
        return QVariant();
    // A cell is entry Row*FCols+Col: with 13 columns, row 2 column 1 is entry 27.
    const TCell& C = At(Index.row(), Index.column());
    switch (Role) {
    case Qt::DisplayRole:
        return C.Text;
    case Qt::DecorationRole:
        // The Centred flag sends a picture to exactly one of the two picture roles, and a null
        // picture goes to neither.
        return C.Picture.isNull() || C.Centred ? QVariant() : QVariant(C.Picture);
    case CentredPictureRole:
        return C.Picture.isNull() || !C.Centred ? QVariant() : QVariant(C.Picture);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Column(Index.column()).Alignment | Qt::AlignVCenter);
    default:
        return StyleQuery ? StyleQuery(Index.row(), Index.column(), Role) : QVariant();
    }
}

QVariant TVeskGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= FCols)
        return QVariant();
    switch (Role) {
    case Qt::DisplayRole:
        return Column(Section).Title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Column(Section).TitleAlignment | Qt::AlignVCenter);
    default:
        return StyleQuery ? StyleQuery(-1, Section, Role) : QVariant();
    }
}

Qt::ItemFlags TVeskGridModel::flags(const QModelIndex& Index) const
{
    // Read-only: selectable, never editable.
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
