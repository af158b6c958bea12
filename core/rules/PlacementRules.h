#pragma once
// The rules of a turn as plain functions over board and block matrices: the fit test, placeability, the
// lines a drop completes, its points and the order of the removals.
//
// A board cell is occupied when its value is 2 or more (colour + 1); the board component keeps its placed
// cells equal to that. Offsets put block cell (r, c) on board cell (r + rowOffset, c + columnOffset).

#include "core/rules/GridGeometry.h"
#include "core/rules/TableMatrix.h"

#include <cstdint>
#include <vector>

// Whole-number bounds taken from a grid's bounding cells: rows bot.y..top.y, columns left.x..right.x.
struct CellBox
{
    int botRow = 0;
    int topRow = 0;
    int leftColumn = 0;
    int rightColumn = 0;

    static CellBox fromBounds(const GridBounds& bounds);
};

// One cell of a completed line to take off the board.
struct CellRemoval
{
    int row = 0;
    int column = 0;
    float delay = 0.0f;     // seconds: 0.02 per cell of distance from the last placed cell
    bool playSound = false; // true for the cells of the first line only
};

namespace placementrules
{

// Seconds of wave delay per cell of distance from the last placed cell.
constexpr float CLEAR_DELAY_PER_CELL = 0.02f;
constexpr int POINTS_PER_LINE = 10;

// Whether every block cell inside `blockBox` lands inside the board matrix on an empty board cell.
bool checkDropBlockAvailable(const TableMatrix& board, const TableMatrix& block, const CellBox& blockBox, int rowOffset,
                             int columnOffset);

// Whether the block fits with its lower-left box corner on some anchor of `boardBox` (rows bot..top, then
// columns left..right within a row). Uses row bit masks; the result is that of the exhaustive search.
bool canPlaceAnywhere(const TableMatrix& board, const CellBox& boardBox, const TableMatrix& block,
                      const CellBox& blockBox);

// Appends the board rows (ascending) and columns (in the order the block's cells first meet them, visiting
// rows bot..top and columns left..right) that are full with the block at the offset. A cell counts as filled
// when occupied or covered by the block; cells of value 0 are outside the board and are skipped, and a line
// needs at least one board cell. Rows span boardBox's columns, columns span its rows.
void checkForClearRowsAndCols(const TableMatrix& board, const CellBox& boardBox, const TableMatrix& block,
                              const CellBox& blockBox, int rowOffset, int columnOffset, std::vector<int>& rows,
                              std::vector<int>& columns);

// Bit i set when 16-bit lane i of `lanes` (lane 0 lowest) is an empty board cell: 1, or negative (not 0 and
// not a colour). The board-row masks of targets without SSE2 are made of it.
uint32_t freeBitsOfFourCells(uint64_t lanes);

// One point per block cell and POINTS_PER_LINE per completed line.
int dropPoints(int fullRows, int fullColumns, int blockScore);

// The removals of the completed lines, in order: rows first (columns 0..tableColumns-1), then columns
// (rows 0..tableRows-1); only occupied board cells, each once (a crossing goes with its row). The delay
// grows with the distance from (lastRow, lastColumn); line 0 plays the clear sound.
std::vector<CellRemoval> planRemovals(const TableMatrix& board, const std::vector<int>& rows,
                                      const std::vector<int>& columns, int tableRows, int tableColumns, int lastRow,
                                      int lastColumn);

} // namespace placementrules
