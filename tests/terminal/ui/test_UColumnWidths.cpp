// What a column needs as its cells change, rows come and go: its widest cell or its least width, kept without
// looking over every cell at each change.

#include "UColumnWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One edit applied to column 0 of the table built by Start.
struct TStep
{
    enum { Set, Insert, Remove, Least } Kind;
    int Row; // the row set, or the first row inserted or removed
    int Value; // the width set, or the count of rows inserted or removed
};

// Three rows of one column needing 40, 60 and 50, the column at least 30 wide; the marks taken.
TColumnWidths Start()
{
    TColumnWidths W;
    W.Reset(3, 1);
    W.SetCell(0, 0, 40);
    W.SetCell(1, 0, 60);
    W.SetCell(2, 0, 50);
    W.SetLeast(0, 30);
    // Reading the moved mark clears it, so each case sees only the marks its own steps make; with
    // no steps it reads false.
    W.TakeMoved(0);
    return W;
}

// Maps a step onto the matching TColumnWidths call; Least ignores Row.
void Apply(TColumnWidths& W, const TStep& S)
{
    switch (S.Kind) {
    case TStep::Set:
        W.SetCell(S.Row, 0, S.Value);
        break;
    case TStep::Insert:
        W.InsertRows(S.Row, S.Value);
        break;
    case TStep::Remove:
        W.RemoveRows(S.Row, S.Value);
        break;
    case TStep::Least:
        W.SetLeast(0, S.Value);
        break;
    }
}

TEST(ColumnWidths, AColumnNeedsItsWidestCellAsItsCellsAndRowsChange)
{
    using S = TStep;
    const struct
    {
        const char* Name;
        std::vector<TStep> Steps;
        int Needed;
        // Moved is whether the needed width changed during the steps, even if it came back: in "a
        // cell widened and narrowed back" it goes 60, 90, 60 and reads true.
        bool Moved;
        // In "rows added before the widest move it down", two empty rows at 0 give 0, 0, 40, 60,
        // 50, so setting row 3 narrows the 60 to 10 and leaves 50. In "rows added to none and
        // set", the 25 lies under the least, so 30 is needed.
        int Rows;
    } Cases[] = {
        { "nothing changed", {}, 60, false, 3 },
        { "a wider cell widens it", { { S::Set, 0, 70 } }, 70, true, 3 },
        { "a narrower cell beside the widest leaves it", { { S::Set, 2, 20 } }, 60, false, 3 },
        { "the widest narrowing gives the next widest", { { S::Set, 1, 45 } }, 50, true, 3 },
        { "the widest emptied gives the next widest", { { S::Set, 1, 0 } }, 50, true, 3 },
        { "the widest narrowing beside one as wide leaves it", { { S::Set, 0, 60 }, { S::Set, 1, 10 } }, 60, false, 3 },
        { "the last of the widest narrowing gives the next",
          { { S::Set, 0, 60 }, { S::Set, 1, 10 }, { S::Set, 0, 10 } },
          50,
          true,
          3 },
        { "a cell widened and narrowed back", { { S::Set, 2, 90 }, { S::Set, 2, 50 } }, 60, true, 3 },
        { "the widest row removed", { { S::Remove, 1, 1 } }, 50, true, 2 },
        { "the rows around the widest removed", { { S::Remove, 2, 1 }, { S::Remove, 0, 1 } }, 60, false, 1 },
        { "every row removed leaves the least", { { S::Remove, 0, 3 } }, 30, true, 0 },
        { "a removal beyond the last row takes what there is", { { S::Remove, 1, 9 } }, 40, true, 1 },
        { "rows added need nothing", { { S::Insert, 1, 2 } }, 60, false, 5 },
        { "rows added before the widest move it down", { { S::Insert, 0, 2 }, { S::Set, 3, 10 } }, 50, true, 5 },
        { "a row added at the end and set", { { S::Insert, 3, 1 }, { S::Set, 3, 80 } }, 80, true, 4 },
        { "rows added to none and set", { { S::Remove, 0, 3 }, { S::Insert, 0, 2 }, { S::Set, 1, 25 } }, 30, true, 2 },
        { "a least above every cell", { { S::Least, 0, 100 }, { S::Set, 1, 90 } }, 100, true, 3 },
        { "a least under the widest", { { S::Least, 0, 10 } }, 60, false, 3 },
        { "a row that is not there", { { S::Set, 3, 99 }, { S::Set, -1, 99 } }, 60, false, 3 },
    };
    for (const auto& C : Cases) {
        TColumnWidths W = Start();
        for (const TStep& Step : C.Steps)
            Apply(W, Step);
        EXPECT_EQ(W.Needed(0), C.Needed) << C.Name;
        EXPECT_EQ(W.TakeMoved(0), C.Moved) << C.Name;
        // A second read of the mark gives false, since the first read took it.
        EXPECT_FALSE(W.TakeMoved(0)) << C.Name;
        EXPECT_EQ(W.RowCount(), C.Rows) << C.Name;
    }
}

// Under a long run of changes in a few widths, as prices move, each column needs what a look over all its
// cells gives.
TEST(ColumnWidths, AnyRunOfChangesNeedsWhatAllTheCellsNeed)
{
    // Four rows in two columns. The vectors in Cells mirror the table and give the expected width
    // by a plain scan.
    TColumnWidths W;
    W.Reset(4, 2);
    W.SetLeast(1, 12);
    std::vector<std::vector<int>> Cells(2, std::vector<int>(4, 0));
    std::uint64_t Seed = 7;
    // A linear congruential step with a fixed seed, so every run makes the same sequence. The high
    // bits left after the shift are reduced below Below.
    const auto Next = [&](int Below) {
        Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((Seed >> 33) % static_cast<std::uint64_t>(Below));
    };
    for (int I = 0; I < 5000; ++I) {
        const int Rows = static_cast<int>(Cells[0].size());
        // Op 0 inserts and op 1 removes, each about one time in ten. Any other op, or an insert
        // refused at 12 rows, sets a cell when rows exist.
        const int Op = Next(10);
        if (Op == 0 && Rows < 12) {
            // First may equal Rows, so rows are also added after the last one, 1 to 3 at a time.
            const int First = Next(Rows + 1), Count = 1 + Next(3);
            W.InsertRows(First, Count);
            for (auto& Column : Cells)
                Column.insert(Column.begin() + First, static_cast<size_t>(Count), 0);
        } else if (Op == 1 && Rows > 0) {
            // The count is cut to the rows from First to the end; for example, First 3 of 4 rows
            // removes at most 1.
            const int First = Next(Rows), Count = std::min(1 + Next(3), Rows - First);
            W.RemoveRows(First, Count);
            for (auto& Column : Cells)
                Column.erase(Column.begin() + First, Column.begin() + First + Count);
        } else if (Rows > 0) {
            // Only the widths 10, 20, 30 and 40, so several cells often share the widest and the
            // tie cases are exercised.
            const int Row = Next(Rows), Col = Next(2), Width = 10 * (1 + Next(4));
            W.SetCell(Row, Col, Width);
            Cells[static_cast<size_t>(Col)][static_cast<size_t>(Row)] = Width;
        }
        ASSERT_EQ(W.RowCount(), static_cast<int>(Cells[0].size())) << I;
        for (int Col = 0; Col < 2; ++Col) {
            const auto& Column = Cells[static_cast<size_t>(Col)];
            const int Widest = Column.empty() ? 0 : *std::max_element(Column.begin(), Column.end());
            // An empty or all-zero column 1 needs its least of 12; column 0 has no least and needs
            // 0.
            ASSERT_EQ(W.Needed(Col), std::max(Widest, Col == 1 ? 12 : 0)) << I << " column " << Col;
        }
    }
}

} // namespace
