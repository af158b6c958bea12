/*
 * Checks the shapes built by blockcatalogue::createBlockMatrix and the two gridgeometry helpers
 * that measure a frame and turn cells into positions. The number that decides a shape's turn comes
 * from a UniformIntSource passed in by the caller, so the tests steer it with a constant or a
 * seeded generator. Shapes are compared as text: calculateLimitCordinates finds the bounding box
 * and onScreen prints it. The shape tests therefore lean on the bounds, which have a test of their
 * own further down.
 */
#include "core/rules/BlockCatalogue.h"

#include "core/rules/GridGeometry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

namespace
{

// The pattern of a block frame's cells as screen rows, top first ("X." / "XX"), over its bounding box.
std::string onScreen(const TableMatrix& m)
{
    // An all-zero matrix would leave b unfilled, so m needs at least one cell.
    GridBounds b;
    gridgeometry::calculateLimitCordinates(m, b);
    std::string text;
    // Row numbers grow upwards, so the loop runs down from the top. Cells (0, 0), (0, 1) and (1,
    // 0) give "X." for row 1 and then "XX" for row 0.
    for (int r = static_cast<int>(b.top.y); r >= static_cast<int>(b.bot.y); --r)
    {
        if (!text.empty())
        {
            text += " / ";
        }
        for (int c = static_cast<int>(b.left.x); c <= static_cast<int>(b.right.x); ++c)
        {
            text += m.grid[r][c] != 0 ? 'X' : '.';
        }
    }
    return text;
}

// Ignores the range it is asked for and returns value, which lets a case name the turn directly.
// The lambda keeps the calls pointer, so the counter must outlive the source.
UniformIntSource constantDraw(int value, int* calls = nullptr)
{
    return [value, calls](int, int) {
        if (calls != nullptr)
        {
            ++*calls;
        }
        return value;
    };
}

TEST(BlockCatalogueTest, TurnsGiveTheListedOrientations)
{
    struct Case
    {
        int type;
        int draw;
        const char* screen;
    };
    // For the corner shapes 7 and 8 each step of the draw is a clockwise quarter turn: the corner
    // cell goes from bottom left to top left, top right and bottom right.
    const Case cases[] = {
        {2, 3, "X"},
        {4, 0, "XXX"},
        {4, 1, "X / X / X"},
        {4, 3, "X / X / X"}, // bars turn at most once
        {6, 2, "X / X / X / X / X"},
        {7, 0, "X. / XX"},
        {7, 1, "XX / X."},
        {7, 2, "XX / .X"},
        {7, 3, ".X / XX"},
        {8, 0, "X.. / X.. / XXX"},
        {8, 1, "XXX / X.. / X.."},
        {8, 2, "XXX / ..X / ..X"},
        {8, 3, "..X / ..X / XXX"},
        {9, 3, "XX / XX"},
        {10, 2, "XXX / XXX / XXX"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<TableMatrix> m(blockcatalogue::createBlockMatrix(c.type, 5, 0, 0, constantDraw(c.draw)));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(onScreen(*m), c.screen) << "shape " << c.type << " draw " << c.draw;
        // The shape sits at the frame's origin.
        GridBounds b;
        gridgeometry::calculateLimitCordinates(*m, b);
        EXPECT_EQ(b.bot.y, 0.0f);
        EXPECT_EQ(b.left.x, 0.0f);
    }
}

TEST(BlockCatalogueTest, SquareOfNineInColourSevenFillsTheCorner)
{
    std::unique_ptr<TableMatrix> m(blockcatalogue::createBlockMatrix(10, 7, 0, 0, constantDraw(1)));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->rowCount(), FRAME_ROWS);
    ASSERT_EQ(m->columnCount(), FRAME_COLUMNS);
    for (int r = 0; r < FRAME_ROWS; ++r)
    {
        for (int c = 0; c < FRAME_COLUMNS; ++c)
        {
            EXPECT_EQ(m->grid[r][c], (r < 3 && c < 3) ? 7 : 0) << r << "," << c;
        }
    }
}

// The count matters as much as the null: a rejected type that still drew a number would shift the
// random sequence for the blocks dealt after it.
TEST(BlockCatalogueTest, UnknownShapeIsNullAndDrawsNothing)
{
    for (int type : {-1, 0, 1, 11, 1000})
    {
        int calls = 0;
        EXPECT_EQ(blockcatalogue::createBlockMatrix(type, 3, 0, 0, constantDraw(0, &calls)), nullptr) << type;
        EXPECT_EQ(calls, 0) << type;
    }
    for (int type = 2; type <= 10; ++type)
    {
        int calls = 0;
        std::unique_ptr<TableMatrix> m(blockcatalogue::createBlockMatrix(type, 3, 0, 0, constantDraw(0, &calls)));
        EXPECT_EQ(calls, 1) << "every shape draws once, also those that never turn: " << type;
    }
}

TEST(BlockCatalogueTest, OffsetsDropCellsOutsideTheFrame)
{
    // The flat bar of five starts at column 8 and would reach column 12. Columns 10 to 12 are
    // outside the frame, so two cells remain.
    std::unique_ptr<TableMatrix> m(blockcatalogue::createBlockMatrix(6, 2, 18, 8, constantDraw(0)));
    ASSERT_NE(m, nullptr);
    int cells = 0;
    for (const auto& row : m->grid)
    {
        for (int16_t v : row)
        {
            cells += v != 0;
        }
    }
    EXPECT_EQ(cells, 2);
    EXPECT_EQ(m->grid[18][8], 2);
    EXPECT_EQ(m->grid[18][9], 2);
    // Rows -5 to -3 lie below the frame. A known shape that loses its cells this way is an empty
    // matrix, not null.
    std::unique_ptr<TableMatrix> gone(blockcatalogue::createBlockMatrix(10, 2, -5, 0, constantDraw(0)));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(TableMatrix::convertMatrixToString(gone->grid), "0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST(BlockCatalogueTest, TurnsAreDrawnUniformly)
{
    std::mt19937 rng(4242);
    UniformIntSource draw = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    // The tolerance of 120 used below is more than four standard deviations, which leaves room for
    // standard libraries that map the same seed to other numbers.
    constexpr int DRAWS = 4000;
    for (int type : {7, 8})
    {
        std::map<std::string, int> seen;
        for (int i = 0; i < DRAWS; ++i)
        {
            std::unique_ptr<TableMatrix> m(blockcatalogue::createBlockMatrix(type, 1, 0, 0, draw));
            ++seen[onScreen(*m)];
        }
        ASSERT_EQ(seen.size(), 4u) << type;
        for (const auto& [screen, count] : seen)
        {
            // 1000 expected, standard deviation about 27.
            EXPECT_NEAR(count, DRAWS / 4, 120) << type << ": " << screen;
        }
    }
    for (int type = 3; type <= 6; ++type)
    {
        int horizontal = 0;
        for (int i = 0; i < DRAWS; ++i)
        {
            std::unique_ptr<TableMatrix> m(blockcatalogue::createBlockMatrix(type, 1, 0, 0, draw));
            // A flat bar covers (0, 1), an upright one stays in column 0. Of the draws 0 to 3 just
            // 0 leaves a bar flat, hence a quarter and not a half.
            horizontal += m->grid[0][1] != 0;
        }
        EXPECT_NEAR(horizontal, DRAWS / 4, 120) << type;
    }
}

// Points are (column, row). The scan goes up the rows and left to right, and the first cell to
// reach an extreme keeps it: for cells (0, 1), (1, 0) and (1, 1) the right point is (1, 0), from
// row 0, not the cell above it.
TEST(GridGeometryTest, BoundingCellsFollowTheScanOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> cells; // (row, column)
        GridPoint left, right, top, bot;
    };
    std::vector<std::pair<int, int>> board;
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
    {
        for (int c = 0; c < FRAME_COLUMNS; ++c)
        {
            board.push_back({r, c});
        }
    }
    const Case cases[] = {
        {"vertical bar of three", {{0, 0}, {1, 0}, {2, 0}}, {0, 0}, {0, 0}, {0, 2}, {0, 0}},
        {"corner of three turned twice", {{0, 1}, {1, 0}, {1, 1}}, {0, 1}, {1, 0}, {0, 1}, {1, 0}},
        {"default board", board, {0, 5}, {9, 5}, {0, 14}, {0, 5}},
    };
    for (const Case& c : cases)
    {
        TableMatrix m;
        m.grid.assign(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
        for (auto [r, col] : c.cells)
        {
            m.grid[r][col] = 1;
        }
        GridBounds b;
        gridgeometry::calculateLimitCordinates(m, b);
        EXPECT_EQ(b.left, c.left) << c.name;
        EXPECT_EQ(b.right, c.right) << c.name;
        EXPECT_EQ(b.top, c.top) << c.name;
        EXPECT_EQ(b.bot, c.bot) << c.name;
    }
    // No cell at all keeps what was there.
    TableMatrix empty;
    empty.grid.assign(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    GridBounds kept{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    gridgeometry::calculateLimitCordinates(empty, kept);
    EXPECT_EQ(kept.left, (GridPoint{1, 2}));
    EXPECT_EQ(kept.bot, (GridPoint{7, 8}));
}

TEST(GridGeometryTest, CellPositionsSitSymmetricallyAboutTheCentre)
{
    const GridPoint centre = gridgeometry::cellPosition(320, 568, 56, 56, FRAME_ROWS, FRAME_COLUMNS, 8.5f, 4.5f);
    EXPECT_EQ(centre, (GridPoint{320, 568}));
    // Unequal cell sides reveal a mix-up of width and height: x = 320 - 252 = 68 and y = 568 - 425
    // = 143.
    const GridPoint origin = gridgeometry::cellPosition(320, 568, 56, 50, FRAME_ROWS, FRAME_COLUMNS, 0, 0);
    EXPECT_FLOAT_EQ(origin.x, 320 - 4.5f * 56);
    EXPECT_FLOAT_EQ(origin.y, 568 - 8.5f * 50);
    // The middle of the board, between rows 9 and 10, is one cell above the centre.
    EXPECT_FLOAT_EQ(gridgeometry::cellPosition(0, 0, 56, 56, FRAME_ROWS, FRAME_COLUMNS, 9.5f, 0).y, 56);
    // With no rows or columns there is no half grid to subtract, so an index lands half a cell
    // past its own multiple: x = 10 + 14 = 24, y = 20 + 3 = 23.
    const GridPoint noRows = gridgeometry::cellPosition(10, 20, 4, 2, 0, 0, 1, 3);
    EXPECT_EQ(noRows, (GridPoint{10 + 3.5f * 4, 20 + 1.5f * 2}));
}

} // namespace
