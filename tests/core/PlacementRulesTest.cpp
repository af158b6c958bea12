/*
 * Tests the placement rules on boards built by hand and then on random ones, where a plain
 * reference gives the expected answers. A board cell is 0 where there is no board, 1 when free and
 * above 1 when taken. The tests follow the path of a drop: see whether the block fits at an
 * offset, find the rows and columns it completes, count the points and plan the removals. Full
 * lines may be looked for before or after the block is put on the board, but the removals are
 * planned with it in place.
 */
#include "core/rules/PlacementRules.h"

#include "tests/core/PlainRulesReference.h"

#include "core/rules/BlockCatalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{

// Bundles what the rules take as separate arguments. The bounds are points with float coordinates;
// box() turns them into row and column limits.
struct Block
{
    std::unique_ptr<TableMatrix> matrix;
    GridBounds bounds;
    // The number of cells, which is what a drop earns when it completes no line.
    int score = 0;

    CellBox box() const
    {
        return CellBox::fromBounds(bounds);
    }
};

// type must be 2 to 10, since the matrix is used without a null check, and draw picks the turn.
// Cells are counted after the offsets are applied, so the score covers those left in the frame.
Block makeBlock(int type, int draw, int rowOffset = 0, int columnOffset = 0)
{
    Block b;
    b.matrix.reset(
        blockcatalogue::createBlockMatrix(type, 3, rowOffset, columnOffset, [draw](int, int) { return draw; }));
    gridgeometry::calculateLimitCordinates(*b.matrix, b.bounds);
    for (const auto& row : b.matrix->grid)
    {
        for (int16_t v : row)
        {
            b.score += v != 0;
        }
    }
    return b;
}

// Free cells hold 1, not 0. A zero says that no board cell is there, which is how the rows below 5
// and above 14 refuse a block.
TableMatrix emptyBoard()
{
    TableMatrix m;
    m.grid.assign(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
    {
        m.grid[r].assign(FRAME_COLUMNS, 1);
    }
    return m;
}

// Bottom row, top row, left column and right column, with both ends included.
const CellBox BOARD_BOX{BOARD_FIRST_ROW, BOARD_LAST_ROW, 0, FRAME_COLUMNS - 1};

// The last column is included. 5 stands for any value above 1, since the rules ask whether a cell
// is taken and not by which colour.
void occupy(TableMatrix& board, int row, int firstColumn, int lastColumn)
{
    for (int c = firstColumn; c <= lastColumn; ++c)
    {
        board.grid[row][c] = 5;
    }
}

void occupyColumn(TableMatrix& board, int column, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow; ++r)
    {
        board.grid[r][column] = 5;
    }
}

TEST(PlacementRulesTest, FitTestKeepsTheBlockOnFreeBoardCells)
{
    TableMatrix board = emptyBoard();
    board.grid[9][9] = 4;
    // The cases hold references to these blocks, so both must stay in scope as long as the table
    // is used.
    const Block single = makeBlock(2, 0);
    const Block bar5 = makeBlock(6, 0);
    struct Case
    {
        const Block& block;
        int rowOffset, columnOffset;
        bool fits;
    };
    // The flat bar covers five columns from its offset: 5 gives columns 5 to 9, 6 would reach
    // column 10, and -1 starts left of the board. At (9, 5) its last cell is (9, 9). Offsets such
    // as -100 and 1000 point far outside the grid, so the range has to be tested before a cell is
    // read.
    const Case cases[] = {
        {single, 4, 0, false},                                                      // row 4 lies below the board
        {single, 5, 0, true},     {single, 14, 9, true},    {single, 15, 9, false}, // above the board
        {single, 9, 9, false},                                                      // a placed cell
        {bar5, 5, 5, true},       {bar5, 5, 6, false},                              // reaches column 10
        {bar5, 5, -1, false},     {bar5, 9, 5, false},                              // its last cell on the placed one
        {single, -100, 3, false}, {single, 3, 1000, false}, {single, 1000, 3, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(
            placementrules::checkDropBlockAvailable(board, *c.block.matrix, c.block.box(), c.rowOffset, c.columnOffset),
            c.fits)
            << c.rowOffset << "," << c.columnOffset;
    }
}

// The drop scenarios: occupied cells, block and offset, then lines, points and removals.
TEST(PlacementRulesTest, DropsCompleteLinesAndScore)
{
    struct Case
    {
        const char* name;
        std::function<void(TableMatrix&)> prepare;
        int type, draw, rowOffset, columnOffset;
        std::vector<int> rows, columns;
        int points;
    };
    // Each completed line adds 10 here and each block cell 1, so the square earns 3 * 10 + 9 = 39.
    // It covers rows 5 to 7 and columns 0 to 2, but row 7 and columns 1 and 2 still have free
    // cells and do not count.
    const Case cases[] = {
        {"bar on an empty board", [](TableMatrix&) {}, 6, 0, 5, 0, {}, {}, 5},
        {"bar completes row 5", [](TableMatrix& b) { occupy(b, 5, 5, 9); }, 6, 0, 5, 0, {5}, {}, 15},
        {"square completes two rows and a column",
         [](TableMatrix& b) {
             occupy(b, 5, 3, 9);
             occupy(b, 6, 3, 9);
             occupyColumn(b, 0, 8, 14);
         },
         10,
         0,
         5,
         0,
         {5, 6},
         {0},
         39},
        {"columns in the order the visit meets them",
         [](TableMatrix& b) {
             // The corner lands on (5, 4), (6, 3) and (6, 4). Its lowest cell is visited first and
             // reports column 4, then (6, 3) reports column 3. The corner leaves (5, 3) open, so
             // that cell is filled beforehand.
             occupyColumn(b, 3, 7, 14);
             occupyColumn(b, 4, 7, 14);
             b.grid[5][3] = 2;
         },
         7,
         2,
         5,
         3,
         {},
         {4, 3},
         23},
        {"a full row elsewhere is not the block's", [](TableMatrix& b) { occupy(b, 9, 0, 9); }, 2, 0, 5, 0, {}, {}, 1},
    };
    // In the last case row 9 is full before the drop, but the single cell at (5, 0) does not touch
    // it, so the row must not be reported.
    for (const Case& c : cases)
    {
        TableMatrix board = emptyBoard();
        c.prepare(board);
        const Block block = makeBlock(c.type, c.draw);
        ASSERT_TRUE(
            placementrules::checkDropBlockAvailable(board, *block.matrix, block.box(), c.rowOffset, c.columnOffset))
            << c.name;
        std::vector<int> rows, columns;
        // The block is not on the board yet. Its own cells have to count as filled, or the bar
        // could not complete row 5, where columns 0 to 4 still read as free.
        placementrules::checkForClearRowsAndCols(board, BOARD_BOX, *block.matrix, block.box(), c.rowOffset,
                                                 c.columnOffset, rows, columns);
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(columns, c.columns) << c.name;
        EXPECT_EQ(
            placementrules::dropPoints(static_cast<int>(rows.size()), static_cast<int>(columns.size()), block.score),
            c.points)
            << c.name;
    }
}

TEST(PlacementRulesTest, RemovalsSpreadFromTheLastCellAndSoundOnTheFirstLine)
{
    // Row 5 completed by a bar whose last cell lands on (5, 4).
    TableMatrix board = emptyBoard();
    occupy(board, 5, 0, 9);
    // The board already holds the dropped cells. Each removal waits 0.02 per cell of distance from
    // the last placed one: column 0 gets 0.08, column 4 gets 0 and column 9 gets 0.1.
    auto removals = placementrules::planRemovals(board, {5}, {}, FRAME_ROWS, FRAME_COLUMNS, 5, 4);
    ASSERT_EQ(removals.size(), 10u);
    for (int c = 0; c < 10; ++c)
    {
        EXPECT_EQ(removals[c].row, 5);
        EXPECT_EQ(removals[c].column, c);
        EXPECT_FLOAT_EQ(removals[c].delay, 0.02f * static_cast<float>(std::abs(4 - c)));
        EXPECT_TRUE(removals[c].playSound);
    }

    // Two rows and a column: the crossing goes with the first row; only line 0 sounds.
    board = emptyBoard();
    occupy(board, 5, 0, 9);
    occupy(board, 6, 0, 9);
    occupyColumn(board, 0, 5, 14);
    removals = placementrules::planRemovals(board, {5, 6}, {0}, FRAME_ROWS, FRAME_COLUMNS, 7, 2);
    // Column 0 has ten board cells, and two of them already went with rows 5 and 6, so it adds
    // eight. The frame rows outside the board add none.
    ASSERT_EQ(removals.size(), 10u + 10u + 8u);
    EXPECT_EQ(removals[0].row, 5);
    EXPECT_EQ(removals[10].row, 6);
    EXPECT_EQ(removals[20].row, 7); // the column pass starts above the two cleared rows
    EXPECT_EQ(removals[20].column, 0);
    for (size_t i = 0; i < removals.size(); ++i)
    {
        EXPECT_EQ(removals[i].playSound, i < 10) << i;
    }
    // The last removal is (14, 0), seven rows and two columns from (7, 2). The distance is the
    // straight line, so the delay is 0.02 * sqrt(53), about 0.146.
    EXPECT_FLOAT_EQ(removals[27].delay, 0.02f * std::sqrt(7.0f * 7.0f + 2.0f * 2.0f));
}

TEST(PlacementRulesTest, BlockWithoutCellsFitsAnywhereAndCompletesNothing)
{
    TableMatrix board = emptyBoard();
    // With each row and column full, a line reported below could come from the board alone and not
    // from the block.
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
    {
        occupy(board, r, 0, 9);
    }
    TableMatrix none;
    none.grid.assign(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    const CellBox staleBox{0, 2, 0, 2}; // kept from the matrix it replaced
    // There is no cell to check, so even a full board and an offset that throws the box out of the
    // frame count as a fit.
    EXPECT_TRUE(placementrules::checkDropBlockAvailable(board, none, staleBox, 40, -40));
    EXPECT_TRUE(placementrules::canPlaceAnywhere(board, BOARD_BOX, none, staleBox));
    std::vector<int> rows, columns;
    placementrules::checkForClearRowsAndCols(board, BOARD_BOX, none, staleBox, 5, 0, rows, columns);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(columns.empty());
}

TEST(PlacementRulesTest, PlaceabilityOnCrowdedBoards)
{
    TableMatrix full = emptyBoard();
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
    {
        occupy(full, r, 0, 9);
    }
    TableMatrix lastHole = full;
    // (14, 9) is the top right cell of the board, so a search that stops one row or column early
    // would miss it.
    lastHole.grid[14][9] = 1;
    TableMatrix cornerRoom = full;
    for (int r = 12; r <= 14; ++r)
    {
        for (int c = 7; c <= 9; ++c)
        {
            cornerRoom.grid[r][c] = 1;
        }
    }
    struct Case
    {
        const char* name;
        const TableMatrix& board;
        int type, draw;
        bool placeable;
    };
    // cornerRoom is free in rows 12 to 14 and columns 7 to 9. The square and the type 8 corner
    // just fit into that room, while the type 5 bar is too long for it both flat and upright.
    const Case cases[] = {
        {"full board", full, 2, 0, false},
        {"single in the last cell", lastHole, 2, 0, true},
        {"bar needs two cells", lastHole, 3, 0, false},
        {"square in the top right corner", cornerRoom, 10, 0, true},
        {"long bar finds no row", cornerRoom, 5, 0, false},
        {"long bar finds no column", cornerRoom, 5, 1, false},
        {"corner in the top right corner", cornerRoom, 8, 2, true},
    };
    for (const Case& c : cases)
    {
        const Block block = makeBlock(c.type, c.draw);
        EXPECT_EQ(placementrules::canPlaceAnywhere(c.board, BOARD_BOX, *block.matrix, block.box()), c.placeable)
            << c.name;
    }
}

// The word-at-a-time row masks of targets without SSE2, against the value-by-value test.
TEST(PlacementRulesTest, FourCellMasksMatchCellByCell)
{
    // The values lie on both sides of each decision, around 0 and 1, and at the ends of the 16-bit
    // range. Trying them in the four lanes together, 10,000 words in all, also catches a carry
    // from one lane into its neighbour.
    const int16_t values[] = {-32768, -2, -1, 0, 1, 2, 3, 11, 15, 32767};
    for (int16_t a : values)
        for (int16_t b : values)
            for (int16_t c : values)
                for (int16_t d : values)
                {
                    const int16_t lanes[4] = {a, b, c, d};
                    uint64_t word = 0;
                    uint32_t expected = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        // The step through uint16_t keeps a negative value inside its lane;
                        // widened directly, -1 would set the bits of the lanes above as well.
                        word |= static_cast<uint64_t>(static_cast<uint16_t>(lanes[i])) << (16 * i);
                        // Lane i gives bit i, set for 1 and for negative values: lanes 1, 2, -1, 0
                        // set bits 0 and 2, which is 5.
                        expected |= static_cast<uint32_t>(lanes[i] == 1 || lanes[i] < 0) << i;
                    }
                    ASSERT_EQ(placementrules::freeBitsOfFourCells(word), expected)
                        << a << ' ' << b << ' ' << c << ' ' << d;
                }
}

// Seeded random boards and blocks: every rule agrees with the plain reference.
TEST(PlacementRulesTest, AgreesWithThePlainReference)
{
    std::mt19937 rng(7);
    auto uniform = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    int fitted = 0;
    int cleared = 0;
    for (int round = 0; round < 600; ++round)
    {
        // Density varies from round to round so that both open boards and nearly full ones come up; now and
        // then cells outside the usual board are board cells too, or board cells are missing. Every other
        // board is made of nearly full lines, so that drops complete some.
        const int density = uniform(0, 100);
        const bool lineBoard = round % 2 == 1;
        TableMatrix board;
        board.grid.assign(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
        const bool oddShape = uniform(0, 9) == 0;
        for (int r = 0; r < FRAME_ROWS; ++r)
        {
            for (int c = 0; c < FRAME_COLUMNS; ++c)
            {
                // The != flips membership: on an odd shape about one cell in ten changes sides,
                // into the board or out of it.
                const bool onBoard = (r >= BOARD_FIRST_ROW && r <= BOARD_LAST_ROW) != (oddShape && uniform(0, 9) == 0);
                if (onBoard)
                {
                    // Colours past 10 and negative values only come from a damaged save or a caller's
                    // own matrix; they must read as placed and as empty respectively, as everywhere else.
                    const bool filled = !lineBoard && uniform(0, 99) < density;
                    const bool odd = oddShape && uniform(0, 19) == 0;
                    board.grid[r][c] = static_cast<int16_t>(filled ? uniform(2, 15) : odd ? uniform(-3, -1) : 1);
                }
            }
        }
        if (lineBoard)
        {
            // Fills the board cells of one line and then reopens up to three. Cells holding 0 are
            // skipped in both steps, so the board keeps its shape. Holes can fall on the same cell
            // or on one that is not there, so fewer may open than were drawn.
            auto fillLine = [&](bool isRow, int index) {
                for (int i = 0; i < (isRow ? FRAME_COLUMNS : FRAME_ROWS); ++i)
                {
                    int16_t& v = isRow ? board.grid[index][i] : board.grid[i][index];
                    if (v != 0)
                    {
                        v = static_cast<int16_t>(uniform(2, 11));
                    }
                }
                for (int holes = uniform(1, 3); holes > 0; --holes)
                {
                    int16_t& v = isRow ? board.grid[index][uniform(0, FRAME_COLUMNS - 1)]
                                       : board.grid[uniform(BOARD_FIRST_ROW, BOARD_LAST_ROW)][index];
                    if (v != 0)
                    {
                        v = 1;
                    }
                }
            };
            for (int r = 0; r < FRAME_ROWS; ++r)
            {
                if (uniform(0, 99) < 40)
                {
                    fillLine(true, r);
                }
            }
            // Columns come after rows and can fill a hole left in one, so a board may hold full
            // lines before the drop.
            for (int c = 0; c < FRAME_COLUMNS; ++c)
            {
                if (uniform(0, 99) < 25)
                {
                    fillLine(false, c);
                }
            }
        }
        // Measured from the board itself and not taken from BOARD_BOX, because an odd shape can
        // reach beyond the usual rows.
        GridBounds boardBounds;
        gridgeometry::calculateLimitCordinates(board, boardBounds);
        const CellBox boardBox = CellBox::fromBounds(boardBounds);
        const plainref::Box refBoardBox{boardBox.botRow, boardBox.topRow, boardBox.leftColumn, boardBox.rightColumn};

        for (int b = 0; b < 3; ++b)
        {
            // Offsets of up to 3 move the cells away from the frame's origin, which shows up a
            // rule that takes the box to start at row 0, column 0.
            const Block block = makeBlock(uniform(2, 10), uniform(0, 3), uniform(0, 3), uniform(0, 3));
            const CellBox box = block.box();
            const plainref::Box refBox{box.botRow, box.topRow, box.leftColumn, box.rightColumn};
            ASSERT_EQ(placementrules::canPlaceAnywhere(board, boardBox, *block.matrix, box),
                      plainref::placeable(board.grid, refBoardBox, block.matrix->grid, refBox))
                << "round " << round << '\n'
                << TableMatrix::convertMatrixToString(board.grid);

            // Random offsets, and one of the offsets that fit, so that crowded boards get drops as well.
            std::vector<std::pair<int, int>> offsets;
            std::vector<std::pair<int, int>> fitting;
            // The reference, not the code under test, names the offsets that fit, so a rule that
            // wrongly refuses a block is still given one that belongs there.
            for (int ro = -3; ro <= 18; ++ro)
            {
                for (int co = -3; co <= 10; ++co)
                {
                    if (plainref::fits(board.grid, block.matrix->grid, refBox, ro, co))
                    {
                        fitting.push_back({ro, co});
                    }
                }
            }
            for (int tries = 0; tries < 4; ++tries)
            {
                offsets.push_back({uniform(-3, 18), uniform(-3, 10)});
            }
            // The distribution needs low <= high, so an empty list must not reach it with an upper
            // end of -1.
            if (!fitting.empty())
            {
                offsets.push_back(fitting[static_cast<size_t>(uniform(0, static_cast<int>(fitting.size()) - 1))]);
            }
            for (const auto& [rowOffset, columnOffset] : offsets)
            {
                const bool fits =
                    placementrules::checkDropBlockAvailable(board, *block.matrix, box, rowOffset, columnOffset);
                ASSERT_EQ(fits, plainref::fits(board.grid, block.matrix->grid, refBox, rowOffset, columnOffset));
                // The rules that follow are about a block that lies on free cells, so a refused
                // offset ends here.
                if (!fits)
                {
                    continue;
                }
                ++fitted;
                std::vector<int> rows, columns, refRows, refColumns;
                placementrules::checkForClearRowsAndCols(board, boardBox, *block.matrix, box, rowOffset, columnOffset,
                                                         rows, columns);
                plainref::fullLines(board.grid, refBoardBox, block.matrix->grid, refBox, rowOffset, columnOffset,
                                    refRows, refColumns);
                ASSERT_EQ(rows, refRows);
                ASSERT_EQ(columns, refColumns);

                // Put the block on a copy of the board; the last cell is the last one the visit places.
                TableMatrix placed = board;
                int lastRow = 0;
                int lastColumn = 0;
                // Visits the rows upwards and left to right, so lastRow and lastColumn end on the
                // rightmost cell of the block's top row. The removal delays are measured from
                // there.
                for (int r = box.botRow; r <= box.topRow; ++r)
                {
                    for (int c = box.leftColumn; c <= box.rightColumn; ++c)
                    {
                        if (block.matrix->grid[r][c] != 0)
                        {
                            lastRow = r + rowOffset;
                            lastColumn = c + columnOffset;
                            // The board stores a block's colour plus one; otherwise colour 1 would
                            // read as a free cell. The blocks here have colour 3 and leave 4.
                            placed.grid[lastRow][lastColumn] = static_cast<int16_t>(block.matrix->grid[r][c] + 1);
                        }
                    }
                }
                std::vector<int> placedRows, placedColumns;
                placementrules::checkForClearRowsAndCols(placed, boardBox, *block.matrix, box, rowOffset, columnOffset,
                                                         placedRows, placedColumns);
                ASSERT_EQ(placedRows, refRows) << "the block's own cells count as filled either way";
                ASSERT_EQ(placedColumns, refColumns);
                ASSERT_EQ(placementrules::dropPoints(static_cast<int>(rows.size()), static_cast<int>(columns.size()),
                                                     block.score),
                          plainref::points(static_cast<int>(refRows.size()), static_cast<int>(refColumns.size()),
                                           block.score));

                const auto removals =
                    placementrules::planRemovals(placed, rows, columns, FRAME_ROWS, FRAME_COLUMNS, lastRow, lastColumn);
                const auto refRemovals = plainref::removals(placed.grid, refRows, refColumns, lastRow, lastColumn);
                ASSERT_EQ(removals.size(), refRemovals.size());
                // Compared index by index, so the order of the removals is checked along with
                // their contents.
                for (size_t i = 0; i < removals.size(); ++i)
                {
                    ASSERT_EQ(removals[i].row, refRemovals[i].row) << i;
                    ASSERT_EQ(removals[i].column, refRemovals[i].column) << i;
                    ASSERT_FLOAT_EQ(removals[i].delay, refRemovals[i].delay) << i;
                    ASSERT_EQ(removals[i].playSound, refRemovals[i].sound) << i;
                }
                // Counts drops that clear something, not cells.
                cleared += !removals.empty();
            }
        }
    }
    // The seed must exercise both sides of every rule.
    EXPECT_GT(fitted, 300);
    EXPECT_GT(cleared, 30);
}

} // namespace
