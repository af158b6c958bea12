/*
 * Answers the questions around a drop: whether a block fits, which lines it fills, what it scores,
 * and which cells go and when. The functions only read the matrices they are given, so a drop can
 * be tried out before it is made. A board value of 0 is no cell, 1 or a negative value is a free
 * cell, and 2 or more is a taken one. A block cell lands on the board at its own row and column
 * plus the offset. planRemovals looks at the board alone, so the dropped block must already be
 * written into it.
 */
#include "core/PlacementRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Both ends of the box are inclusive: bot.y 3 and top.y 5 make three rows. The fractions of the
// float bounds are cut off.
CellBox CellBox::fromBounds(const GridBounds& bounds)
{
    return CellBox{static_cast<int>(bounds.bot.y), static_cast<int>(bounds.top.y), static_cast<int>(bounds.left.x),
                   static_cast<int>(bounds.right.x)};
}

namespace
{

int valueAt(const TableMatrix& m, int row, int column)
{
    // Anything outside the matrix reads as 0, so callers may ask for places beyond the edge. Each
    // row is measured by its own length.
    if (row < 0 || column < 0 || row >= static_cast<int>(m.grid.size()))
    {
        return 0;
    }
    const auto& line = m.grid[static_cast<size_t>(row)];
    return column < static_cast<int>(line.size()) ? line[static_cast<size_t>(column)] : 0;
}

bool isFreeBoardCell(int value)
{
    // The test for 0 keeps places that are not part of the board from counting as free.
    return value != 0 && value < 2;
}

bool isOccupied(int value)
{
    return value >= 2;
}

// The exhaustive anchor search, cell by cell. Serves the shapes the masks cannot hold (bounds outside the
// frame or wider than a mask), which the game never makes.
bool canPlaceAnywhereByCells(const TableMatrix& board, const CellBox& boardBox, const TableMatrix& block,
                             const CellBox& blockBox)
{
    // The anchor is the board cell under the lower left corner of the block's box, even if the
    // block is empty there. Anchor (4, 2) with box corner (8, 3) gives the offset (-4, -1).
    for (int anchorRow = boardBox.botRow; anchorRow <= boardBox.topRow; ++anchorRow)
    {
        for (int anchorColumn = boardBox.leftColumn; anchorColumn <= boardBox.rightColumn; ++anchorColumn)
        {
            if (placementrules::checkDropBlockAvailable(board, block, blockBox, anchorRow - blockBox.botRow,
                                                        anchorColumn - blockBox.leftColumn))
            {
                return true;
            }
        }
    }
    return false;
}

// The limits keep a row in one 32-bit mask and the shifts below 32 bits.
constexpr int MASK_ROWS = 32;
constexpr int MASK_COLUMNS = 16;

} // namespace

namespace placementrules
{

bool checkDropBlockAvailable(const TableMatrix& board, const TableMatrix& block, const CellBox& blockBox, int rowOffset,
                             int columnOffset)
{
    const int boardRows = board.rowCount();
    const int boardColumns = board.columnCount();
    // Stops at the first block cell that has no free board cell under it. A box without block
    // cells passes.
    for (int r = blockBox.botRow; r <= blockBox.topRow; ++r)
    {
        for (int c = blockBox.leftColumn; c <= blockBox.rightColumn; ++c)
        {
            if (valueAt(block, r, c) == 0)
            {
                continue;
            }
            const int row = r + rowOffset;
            const int column = c + columnOffset;
            // The range is tested first because the board is indexed directly, which also needs
            // its rows to be as long as columnCount() says.
            if (row < 0 || row >= boardRows || column < 0 || column >= boardColumns ||
                !isFreeBoardCell(board.grid[static_cast<size_t>(row)][static_cast<size_t>(column)]))
            {
                return false;
            }
        }
    }
    return true;
}

bool canPlaceAnywhere(const TableMatrix& board, const CellBox& boardBox, const TableMatrix& block,
                      const CellBox& blockBox)
{
    const int boardRows = std::min(board.rowCount(), MASK_ROWS);
    const int boardColumns = board.columnCount();
    const int boxHeight = blockBox.topRow - blockBox.botRow + 1;
    const int boxWidth = blockBox.rightColumn - blockBox.leftColumn + 1;
    // An empty board box offers no anchor, so nothing can be placed.
    if (boardBox.botRow > boardBox.topRow || boardBox.leftColumn > boardBox.rightColumn)
    {
        return false;
    }
    // These cases would give negative indices or shifts, or overrun the mask arrays.
    if (boardBox.botRow < 0 || boardBox.leftColumn < 0 || boardColumns > MASK_COLUMNS ||
        board.rowCount() > MASK_ROWS || boxHeight < 1 || boxWidth < 1 || boxHeight > MASK_ROWS ||
        boxWidth > MASK_COLUMNS)
    {
        return canPlaceAnywhereByCells(board, boardBox, block, blockBox);
    }

    // Each block row of the box as a mask; a cell at box column b needs free[R] >> b to keep bit C0, so the
    // anchors columns of one anchor row that fit are the AND of the shifted free masks over the block cells.
    uint32_t blockRows[MASK_ROWS];
    int cellRowCount = 0;
    int cellRowIndex[MASK_ROWS];
    for (int i = 0; i < boxHeight; ++i)
    {
        uint32_t bits = 0;
        for (int b = 0; b < boxWidth; ++b)
        {
            // Bit b is box column b, counted from the box's left edge: a box starting at column 3
            // with cells in columns 3 and 5 gives binary 101.
            bits |= static_cast<uint32_t>(valueAt(block, blockBox.botRow + i, blockBox.leftColumn + b) != 0) << b;
        }
        // Empty rows restrict nothing and are dropped; cellRowIndex keeps each remaining row's
        // distance from the bottom of the box.
        if (bits != 0)
        {
            blockRows[cellRowCount] = bits;
            cellRowIndex[cellRowCount] = i;
            ++cellRowCount;
        }
    }

    // Free board cells of the rows an anchor can reach; rows past the frame stay 0 (nothing fits there).
    uint32_t freeRows[2 * MASK_ROWS] = {};
    const int lastNeededRow = std::min(boardRows - 1, boardBox.topRow + boxHeight - 1);
    for (int row = boardBox.botRow; row <= lastNeededRow; ++row)
    {
        const int16_t* values = board.grid[static_cast<size_t>(row)].data();
        uint32_t bits = 0;
        for (int c = 0; c < boardColumns; ++c)
        {
            // Must agree with isFreeBoardCell, or the two searches would differ. Bits past the
            // last column stay 0, so a block hanging over the right edge does not fit.
            bits |= static_cast<uint32_t>(values[c] == 1 || (values[c] < 0)) << c;
        }
        freeRows[row] = bits;
    }

    const int lastAnchorColumn = std::min(boardBox.rightColumn, MASK_COLUMNS - 1);
    // Also keeps the shift by leftColumn below the width of the mask.
    if (boardBox.leftColumn > lastAnchorColumn)
    {
        return false;
    }
    // Sets the bits from the left to the right column: columns 1 to 4 give 31 without bit 0, which
    // is 30.
    const uint32_t anchorColumns = ((2u << lastAnchorColumn) - 1u) & ~((1u << boardBox.leftColumn) - 1u);
    const int lastAnchorRow = std::min(boardBox.topRow, MASK_ROWS - 1);
    for (int anchorRow = boardBox.botRow; anchorRow <= lastAnchorRow; ++anchorRow)
    {
        uint32_t fits = anchorColumns;
        for (int k = 0; k < cellRowCount && fits != 0; ++k)
        {
            // The index reaches at most 31 + 31 = 62, within the 64 entries of freeRows.
            const uint32_t free = freeRows[anchorRow + cellRowIndex[k]];
            uint32_t bits = blockRows[k];
            while (bits != 0)
            {
                // Takes the lowest set bit; the loop condition matters because the result for 0 is
                // undefined.
                const int b = __builtin_ctz(bits);
                // With columns 2 to 4 free (28) and block bits 0 and 2, anchors 30 become 30 & 28
                // = 28, then 28 & 7 = 4: only anchor column 2 fits, with the cells on columns 2
                // and 4.
                fits &= free >> b;
                bits &= bits - 1;
            }
        }
        if (fits != 0)
        {
            return true;
        }
    }
    return false;
}

void checkForClearRowsAndCols(const TableMatrix& board, const CellBox& boardBox, const TableMatrix& block,
                              const CellBox& blockBox, int rowOffset, int columnOffset, std::vector<int>& rows,
                              std::vector<int>& columns)
{
    // Counts the block as already dropped by shifting the board cell back into the block: with
    // rowOffset -4, board row 5 is block row 9.
    auto filled = [&](int row, int column) {
        return isOccupied(valueAt(board, row, column)) || valueAt(block, row - rowOffset, column - columnOffset) != 0;
    };
    auto rowIsFull = [&](int row) {
        // Places without a board cell are skipped, so this flag keeps a line made only of them
        // from counting as full.
        bool anyBoardCell = false;
        for (int column = boardBox.leftColumn; column <= boardBox.rightColumn; ++column)
        {
            if (valueAt(board, row, column) == 0)
            {
                continue;
            }
            if (!filled(row, column))
            {
                return false;
            }
            anyBoardCell = true;
        }
        return anyBoardCell;
    };
    auto columnIsFull = [&](int column) {
        bool anyBoardCell = false;
        for (int row = boardBox.botRow; row <= boardBox.topRow; ++row)
        {
            if (valueAt(board, row, column) == 0)
            {
                continue;
            }
            if (!filled(row, column))
            {
                return false;
            }
            anyBoardCell = true;
        }
        return anyBoardCell;
    };

    // A line is examined once: the block meets the same row and column again and again.
    std::vector<int> rowsSeen;
    std::vector<int> columnsSeen;
    std::vector<int> fullRows;
    auto firstVisit = [](std::vector<int>& seen, int index) {
        if (std::find(seen.begin(), seen.end(), index) != seen.end())
        {
            return false;
        }
        seen.push_back(index);
        return true;
    };
    for (int r = blockBox.botRow; r <= blockBox.topRow; ++r)
    {
        for (int c = blockBox.leftColumn; c <= blockBox.rightColumn; ++c)
        {
            if (valueAt(block, r, c) == 0)
            {
                continue;
            }
            const int row = r + rowOffset;
            const int column = c + columnOffset;
            // firstVisit has to come first: it records the line and spares a second scan. Only
            // lines under a block cell are examined, so a full line the block does not touch is
            // not reported.
            if (firstVisit(columnsSeen, column) && columnIsFull(column))
            {
                columns.push_back(column);
            }
            if (firstVisit(rowsSeen, row) && rowIsFull(row))
            {
                fullRows.push_back(row);
            }
        }
    }
    // Both results are appended to what the caller's vectors hold. New rows go in ascending order,
    // new columns in the order the block's cells met them.
    std::sort(fullRows.begin(), fullRows.end());
    rows.insert(rows.end(), fullRows.begin(), fullRows.end());
}

int dropPoints(int fullRows, int fullColumns, int blockScore)
{
    // A cell where a full row and column cross counts for both lines: one row and two columns with
    // a block score of 4 give 3 * POINTS_PER_LINE + 4.
    return POINTS_PER_LINE * (fullRows + fullColumns) + blockScore;
}

std::vector<CellRemoval> planRemovals(const TableMatrix& board, const std::vector<int>& rows,
                                      const std::vector<int>& columns, int tableRows, int tableColumns, int lastRow,
                                      int lastColumn)
{
    // Removal takes effect at once, so a crossing cell taken by its row is gone for its column.
    std::vector<std::vector<bool>> occupied(board.grid.size());
    for (size_t r = 0; r < board.grid.size(); ++r)
    {
        occupied[r].resize(board.grid[r].size());
        for (size_t c = 0; c < board.grid[r].size(); ++c)
        {
            occupied[r][c] = isOccupied(board.grid[r][c]);
        }
    }
    std::vector<CellRemoval> removals;
    int line = 0;
    auto take = [&](int row, int column) {
        // valueAt goes first because it gives 0 outside the board, which protects the direct index
        // into occupied.
        if (valueAt(board, row, column) == 0 || !occupied[static_cast<size_t>(row)][static_cast<size_t>(column)])
        {
            return;
        }
        occupied[static_cast<size_t>(row)][static_cast<size_t>(column)] = false;
        // The delay grows with the straight distance from the last cell: 3 rows and 4 columns away
        // waits 5 * CLEAR_DELAY_PER_CELL, the last cell itself 0.
        const float dr = static_cast<float>(lastRow - row);
        const float dc = static_cast<float>(lastColumn - column);
        // The last field is true only for cells of the first line handled: the first row, or the
        // first column when there are no rows.
        removals.push_back({row, column, CLEAR_DELAY_PER_CELL * std::sqrt(dr * dr + dc * dc), line == 0});
    };
    for (int row : rows)
    {
        for (int column = 0; column < tableColumns; ++column)
        {
            take(row, column);
        }
        ++line;
    }
    for (int column : columns)
    {
        for (int row = 0; row < tableRows; ++row)
        {
            take(row, column);
        }
        ++line;
    }
    return removals;
}

} // namespace placementrules
