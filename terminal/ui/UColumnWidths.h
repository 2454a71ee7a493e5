#pragma once
// The widths a table's cells need, kept per column with the widest of them, so that a changed cell updates its
// column's need at once: a column's cells are looked over again only when its widest cell narrowed or went.
// A column needs its widest cell or its least width, whichever is more.

#include <vector>

class TColumnWidths
{
public:
    // Cols columns of Rows rows, every cell needing nothing, no least widths.
    void Reset(int Rows, int Cols);
    // Count rows before First (First at the end: after the last), their cells needing nothing.
    void InsertRows(int First, int Count);
    void RemoveRows(int First, int Count);
    // What the cell needs from now on.
    void SetCell(int Row, int Col, int Width);
    // The width the column needs whatever its cells are (its title, its table width).
    void SetLeast(int Col, int Width);
    int Needed(int Col) const;
    // Whether the column's need changed since it was last taken; clears the mark.
    bool TakeMoved(int Col);
    int RowCount() const { return FRows; }
    int ColCount() const { return static_cast<int>(FColumns.size()); }

private:
    struct TColumn
    {
        std::vector<int> Cells;
        int Widest = 0;
        int AtWidest = 0; // the cells that need Widest
        int Least = 0;
        bool Moved = false;
    };
    // The widest cell found again among all of them.
    static void Rescan(TColumn& Column);
    static int Needed(const TColumn& Column) { return Column.Widest > Column.Least ? Column.Widest : Column.Least; }

    int FRows = 0;
    std::vector<TColumn> FColumns;
};
