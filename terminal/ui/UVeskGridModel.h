#pragma once
// The table behind every grid: the cell texts and pictures and the column titles and alignments. Fonts and
// colours are asked of the grid per cell (StyleQuery). Cells change without a signal through SetCell and are
// then announced by one NotifyCells, so a tick is one model change; a cell whose text or picture changed is
// marked until its width has been measured, so a repaint of many cells measures only the new ones.

#include <QAbstractTableModel>
#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

class TVeskGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // A picture drawn in the middle of its cell (the other pictures stand before the cell's text).
    static constexpr int CentredPictureRole = Qt::UserRole + 1;

    struct TColumn
    {
        QString Title;
        Qt::Alignment Alignment = Qt::AlignLeft;
        Qt::Alignment TitleAlignment = Qt::AlignCenter;
    };

    explicit TVeskGridModel(QObject* Parent = nullptr);

    // Font and colour roles of a cell (Row -1: the title row); an invalid QVariant leaves the view's own.
    std::function<QVariant(int Row, int Col, int Role)> StyleQuery;

    // A new column count empties every cell; a new row count keeps the cells of the rows that stay.
    void SetColumnCount(int Cols);
    void SetRowCount(int Rows);
    // Text and picture of every cell of Row emptied.
    void ClearRow(int Row);
    // False when the cell already holds Text (nothing changed, nothing to announce).
    bool SetCell(int Row, int Col, const QString& Text);
    const QString& Cell(int Row, int Col) const;
    void SetPicture(int Row, int Col, const QPixmap& Picture, bool Centred);
    // Whether the cell changed since it was last taken (then its width is to be measured); clears the mark.
    bool TakeChanged(int Row, int Col);
    // dataChanged over the rectangle (inclusive).
    void NotifyCells(int FirstRow, int FirstCol, int LastRow, int LastCol);
    TColumn& Column(int Col) { return FColumns[static_cast<size_t>(Col)]; }
    const TColumn& Column(int Col) const { return FColumns[static_cast<size_t>(Col)]; }
    void NotifyTitles();
    // Every role of every cell may have changed (a new style).
    void NotifyAll();

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    struct TCell
    {
        QString Text;
        QPixmap Picture;
        bool Centred = false;
        bool Changed = false;
    };
    const TCell& At(int Row, int Col) const { return FCells[static_cast<size_t>(Row * FCols + Col)]; }
    TCell& At(int Row, int Col) { return FCells[static_cast<size_t>(Row * FCols + Col)]; }

    int FRows = 0;
    int FCols = 0;
    std::vector<TCell> FCells;
    std::vector<TColumn> FColumns;
};
