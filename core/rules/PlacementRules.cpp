#include "core/rules/PlacementRules.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CellBox CellBox::fromBounds(const GridBounds& bounds)
{
    return CellBox{static_cast<int>(bounds.bot.y), static_cast<int>(bounds.top.y), static_cast<int>(bounds.left.x),
                   static_cast<int>(bounds.right.x)};
}

namespace
{

int valueAt(const TableMatrix& m, int row, int column)
{
    if (row < 0 || column < 0 || row >= static_cast<int>(m.grid.size()))
    {
        return 0;
    }
    const auto& line = m.grid[static_cast<size_t>(row)];
    return column < static_cast<int>(line.size()) ? line[static_cast<size_t>(column)] : 0;
}

bool isFreeBoardCell(int value)
{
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

// Bit c set when values[c] is an empty board cell (1, or negative: not 0 and not a colour).
inline uint16_t freeBits(const int16_t* values, int columns)
{
    uint32_t bits = 0;
    for (int c = 0; c < columns; ++c)
    {
        bits |= static_cast<uint32_t>(values[c] == 1 || values[c] < 0) << c;
    }
    return static_cast<uint16_t>(bits);
}

inline uint16_t freeBitsOfFrameRow(const int16_t* values)
{
    static_assert(FRAME_COLUMNS == 10, "the row is read as 4 + 4 + 2 values");
#if defined(__SSE2__)
    // Eight values in one compare; the last two are read one by one so that nothing past the row is read.
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
    const __m128i free = _mm_or_si128(_mm_cmpeq_epi16(eight, _mm_set1_epi16(1)), _mm_srai_epi16(eight, 15));
    const auto low = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(free, _mm_setzero_si128())));
    return static_cast<uint16_t>(low | (static_cast<uint32_t>(freeBits(values + 8, 2)) << 8));
#else
    if constexpr (std::endian::native == std::endian::little)
    {
        uint64_t first;
        uint64_t second;
        std::memcpy(&first, values, sizeof first);
        std::memcpy(&second, values + 4, sizeof second);
        return static_cast<uint16_t>(placementrules::freeBitsOfFourCells(first) |
                                     (placementrules::freeBitsOfFourCells(second) << 4) |
                                     (static_cast<uint32_t>(freeBits(values + 8, 2)) << 8));
    }
    else
    {
        return freeBits(values, FRAME_COLUMNS);
    }
#endif
}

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
    if (boardBox.botRow > boardBox.topRow || boardBox.leftColumn > boardBox.rightColumn)
    {
        return false;
    }
    if (boardBox.botRow < 0 || boardBox.leftColumn < 0 || boardColumns > MASK_COLUMNS || board.rowCount() > MASK_ROWS ||
        boxHeight < 1 || boxWidth < 1 || boxHeight > MASK_ROWS || boxWidth > MASK_COLUMNS)
    {
        return canPlaceAnywhereByCells(board, boardBox, block, blockBox);
    }

    // The block's cells as (box row, box column) pairs; cells of the box outside the block's matrix are 0.
    int cellRow[MASK_ROWS * MASK_COLUMNS];
    int cellColumn[MASK_ROWS * MASK_COLUMNS];
    int cellCount = 0;
    const int blockRowEnd = std::min(blockBox.topRow, block.rowCount() - 1);
    for (int r = std::max(blockBox.botRow, 0); r <= blockRowEnd; ++r)
    {
        const auto& line = block.grid[static_cast<size_t>(r)];
        const int columnEnd = std::min(blockBox.rightColumn, static_cast<int>(line.size()) - 1);
        for (int c = std::max(blockBox.leftColumn, 0); c <= columnEnd; ++c)
        {
            if (line[static_cast<size_t>(c)] != 0)
            {
                cellRow[cellCount] = r - blockBox.botRow;
                cellColumn[cellCount] = c - blockBox.leftColumn;
                ++cellCount;
            }
        }
    }

    // Free board cells as one mask per frame row of the rows an anchor reaches; rows past the frame stay 0,
    // so nothing fits there. A cell at box column b needs free[R] >> b to keep bit C0, so the anchor columns
    // of one anchor row that fit are the AND of the shifted free masks over the block's cells.
    const int lastAnchorColumn = std::min(boardBox.rightColumn, MASK_COLUMNS - 1);
    if (boardBox.leftColumn > lastAnchorColumn)
    {
        return false;
    }
    const auto anchorColumns =
        static_cast<uint32_t>(((2u << lastAnchorColumn) - 1u) & ~((1u << boardBox.leftColumn) - 1u));
    const int lastAnchorRow = std::min(boardBox.topRow, MASK_ROWS - 1);
    uint16_t freeRows[2 * MASK_ROWS];
    const int lastReachedRow = lastAnchorRow + boxHeight - 1;
    const int lastBoardRow = std::min(boardRows - 1, lastReachedRow);
    for (int row = boardBox.botRow; row <= lastBoardRow; ++row)
    {
        const int16_t* values = board.grid[static_cast<size_t>(row)].data();
        freeRows[row] = boardColumns == FRAME_COLUMNS ? freeBitsOfFrameRow(values) : freeBits(values, boardColumns);
    }
    for (int row = std::max(lastBoardRow + 1, boardBox.botRow); row <= lastReachedRow; ++row)
    {
        freeRows[row] = 0;
    }

    for (int anchorRow = boardBox.botRow; anchorRow <= lastAnchorRow; ++anchorRow)
    {
        uint32_t fits = anchorColumns;
        const uint16_t* source = freeRows + anchorRow;
        for (int k = 0; k < cellCount && fits != 0; ++k)
        {
            fits &= static_cast<uint32_t>(source[cellRow[k]]) >> cellColumn[k];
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
    auto filled = [&](int row, int column) {
        return isOccupied(valueAt(board, row, column)) || valueAt(block, row - rowOffset, column - columnOffset) != 0;
    };
    // A line is full when every board cell on it is filled and it has at least one board cell. A row runs
    // over the board's columns, a column over its rows.
    auto lineIsFull = [&](bool isRow, int index) {
        const int first = isRow ? boardBox.leftColumn : boardBox.botRow;
        const int last = isRow ? boardBox.rightColumn : boardBox.topRow;
        bool anyBoardCell = false;
        for (int i = first; i <= last; ++i)
        {
            const int row = isRow ? index : i;
            const int column = isRow ? i : index;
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
            if (firstVisit(columnsSeen, column) && lineIsFull(false, column))
            {
                columns.push_back(column);
            }
            if (firstVisit(rowsSeen, row) && lineIsFull(true, row))
            {
                fullRows.push_back(row);
            }
        }
    }
    std::sort(fullRows.begin(), fullRows.end());
    rows.insert(rows.end(), fullRows.begin(), fullRows.end());
}

uint32_t freeBitsOfFourCells(uint64_t lanes)
{
    constexpr uint64_t HIGH = 0x8000800080008000ull;
    constexpr uint64_t LOW = 0x7FFF7FFF7FFF7FFFull;
    const uint64_t minusOne = lanes ^ 0x0001000100010001ull; // lanes holding 1 become 0
    const uint64_t nonZero = (((minusOne & LOW) + LOW) | minusOne) & HIGH;
    const uint64_t free = (~nonZero & HIGH) | (lanes & HIGH); // 1, or negative
    // Gathers the four lane bits (15, 31, 47, 63) into bits 45..48; the partial products never overlap.
    return static_cast<uint32_t>((((free >> 15) * 0x0000200040008001ull) >> 45) & 0xFu);
}

int dropPoints(int fullRows, int fullColumns, int blockScore)
{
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
        if (valueAt(board, row, column) == 0 || !occupied[static_cast<size_t>(row)][static_cast<size_t>(column)])
        {
            return;
        }
        occupied[static_cast<size_t>(row)][static_cast<size_t>(column)] = false;
        const float dr = static_cast<float>(lastRow - row);
        const float dc = static_cast<float>(lastColumn - column);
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
