/*
 * Each column keeps every cell's width, its widest value and how many cells hold that value. Most
 * changes therefore update a column's need without scanning, and Rescan runs only when the last
 * widest cell narrows or is removed. Every mutator compares the need before and after the change
 * and sets Moved. TakeMoved reports that mark and clears it.
 */
#include "UColumnWidths.h"

#include <algorithm>

void TColumnWidths::Reset(int Rows, int Cols)
{
    FRows = std::max(Rows, 0);
    TColumn Empty;
    Empty.Cells.assign(static_cast<size_t>(FRows), 0);
    // Every cell starts at 0 and Widest is 0, so all rows count as widest.
    Empty.AtWidest = FRows;
    FColumns.assign(static_cast<size_t>(std::max(Cols, 0)), Empty);
}

void TColumnWidths::InsertRows(int First, int Count)
{
    // First is clamped before Count is checked; a First beyond the end inserts after the last row.
    First = std::clamp(First, 0, FRows);
    if (Count <= 0)
        return;
    FRows += Count;
    for (TColumn& C : FColumns) {
        C.Cells.insert(C.Cells.begin() + First, static_cast<size_t>(Count), 0);
        // New cells need 0, so they count as widest only when Widest is 0: with Widest 0 and
        // AtWidest 3, inserting 2 rows gives 5.
        if (C.Widest == 0)
            C.AtWidest += Count;
    }
}

void TColumnWidths::RemoveRows(int First, int Count)
{
    First = std::clamp(First, 0, FRows);
    Count = std::clamp(Count, 0, FRows - First);
    if (Count == 0)
        return;
    FRows -= Count;
    for (TColumn& C : FColumns) {
        const int Before = Needed(C);
        const auto From = C.Cells.begin() + First, To = From + Count;
        // The removed cells that held Widest are uncounted; if none are left, the column is
        // rescanned.
        C.AtWidest -= static_cast<int>(std::count(From, To, C.Widest));
        C.Cells.erase(From, To);
        if (C.AtWidest == 0)
            Rescan(C);
        C.Moved = C.Moved || Needed(C) != Before;
    }
}

void TColumnWidths::SetCell(int Row, int Col, int Width)
{
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= ColCount())
        return;
    TColumn& C = FColumns[static_cast<size_t>(Col)];
    int& Cell = C.Cells[static_cast<size_t>(Row)];
    Width = std::max(Width, 0);
    if (Cell == Width)
        return;
    const int Before = Needed(C), Old = Cell;
    Cell = Width;
    // Example: with Widest 40 and AtWidest 2, narrowing one 40 cell to 30 leaves AtWidest 1 and no
    // scan. Narrowing the other as well drops it to 0, and Rescan finds the new widest.
    if (Width > C.Widest) {
        C.Widest = Width;
        C.AtWidest = 1;
    } else if (Width == C.Widest) {
        ++C.AtWidest;
    } else if (Old == C.Widest && --C.AtWidest == 0) {
        Rescan(C);
    }
    C.Moved = C.Moved || Needed(C) != Before;
}

void TColumnWidths::SetLeast(int Col, int Width)
{
    if (Col < 0 || Col >= ColCount())
        return;
    TColumn& C = FColumns[static_cast<size_t>(Col)];
    const int Before = Needed(C);
    C.Least = Width;
    C.Moved = C.Moved || Needed(C) != Before;
}

int TColumnWidths::Needed(int Col) const
{
    return Col >= 0 && Col < ColCount() ? Needed(FColumns[static_cast<size_t>(Col)]) : 0;
}

bool TColumnWidths::TakeMoved(int Col)
{
    if (Col < 0 || Col >= ColCount())
        return false;
    TColumn& C = FColumns[static_cast<size_t>(Col)];
    const bool Was = C.Moved;
    // The mark is cleared, so each change of need is reported once.
    C.Moved = false;
    return Was;
}

void TColumnWidths::Rescan(TColumn& Column)
{
    Column.Widest = Column.Cells.empty() ? 0 : *std::max_element(Column.Cells.begin(), Column.Cells.end());
    Column.AtWidest = static_cast<int>(std::count(Column.Cells.begin(), Column.Cells.end(), Column.Widest));
}
