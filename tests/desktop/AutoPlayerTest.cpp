// The built-in player's choice of a move: most points, then fewest isolated empty cells, then the
// first slot and offset; and its count of isolated cells.

#include "desktop/AutoPlayer.h"

#include "core/rules/TableMatrix.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace
{

using desktop::AutoPlayer;
using Cells = std::initializer_list<std::pair<int, int>>;

constexpr int16_t COLOUR = 3;

TableMatrix frame()
{
    TableMatrix m;
    m.grid.assign(FRAME_ROWS, std::vector<int16_t>(FRAME_COLUMNS, 0));
    return m;
}

// The board of a game: rows 5..14 empty but for `filled`.
TableMatrix board(Cells filled)
{
    TableMatrix m = frame();
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
        for (int16_t& v : m.grid[static_cast<size_t>(r)])
            v = 1;
    for (auto [r, c] : filled)
        m.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = COLOUR;
    return m;
}

TableMatrix fullBoardBut(Cells empty)
{
    TableMatrix m = board({});
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
        for (int16_t& v : m.grid[static_cast<size_t>(r)])
            v = COLOUR;
    for (auto [r, c] : empty)
        m.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = 1;
    return m;
}

TableMatrix block(Cells cells)
{
    TableMatrix m = frame();
    for (auto [r, c] : cells)
        m.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = COLOUR;
    return m;
}

TEST(AutoPlayerTest, ChoosesMostPointsThenFewestIsolatedCellsThenTheFirstSlotAndOffset)
{
    const TableMatrix single = block({{2, 3}});
    const TableMatrix bar2 = block({{0, 0}, {0, 1}});
    TableMatrix rowAlmostFull = board({});
    for (int c = 0; c < 9; ++c)
        rowAlmostFull.grid[7][static_cast<size_t>(c)] = COLOUR;
    struct Case
    {
        const char* what;
        TableMatrix board;
        std::vector<AutoPlayer::Slot> tray;
        AutoPlayer::Move expected;
    };
    const Case cases[] = {
        // Every place is worth the same: the lowest row, then column, of the first slot.
        {"empty board", board({}), {{&single, 1}, {&bar2, 2}}, {1, 5, 0, 2, 0}},
        // The single closes row 7 (1 + 10) and beats the bar's two cells, though it is in a later slot.
        {"a line", rowAlmostFull, {{&bar2, 2}, {&single, 1}}, {1, 5, 6, 11, 0}},
        // The top-right corner is already cut off: filling it leaves no isolated cell.
        {"isolated corner", board({{14, 8}, {13, 9}}), {{&single, 1}}, {0, 12, 6, 1, 0}},
        // A used slot is skipped.
        {"used slot", board({}), {{nullptr, 0}, {&single, 1}}, {1, 3, -3, 1, 0}},
    };
    for (const Case& c : cases)
    {
        const std::optional<AutoPlayer::Move> move = AutoPlayer::chooseMove(c.board, c.tray);
        ASSERT_TRUE(move.has_value()) << c.what;
        EXPECT_EQ(*move, c.expected) << c.what << ": slot " << move->slot << " at (" << move->rowOffset << ", "
                                     << move->columnOffset << ") for " << move->points << " points, " << move->isolated
                                     << " isolated";
    }
}

TEST(AutoPlayerTest, NoMoveWhenNothingFits)
{
    const TableMatrix bar2 = block({{0, 0}, {0, 1}});
    // Two holes, neither with an empty neighbour: no room for a bar.
    EXPECT_FALSE(AutoPlayer::chooseMove(fullBoardBut({{6, 2}, {9, 7}}), {{&bar2, 2}}).has_value());
    EXPECT_FALSE(AutoPlayer::chooseMove(board({}), {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}}).has_value());
}

TEST(AutoPlayerTest, CountsEmptyCellsWithNoEmptyNeighbour)
{
    EXPECT_EQ(AutoPlayer::countIsolatedEmptyCells(board({})), 0);
    EXPECT_EQ(AutoPlayer::countIsolatedEmptyCells(fullBoardBut({{6, 2}, {9, 7}})), 2);
    // Off the board counts as filled; two empty neighbours are not isolated.
    EXPECT_EQ(AutoPlayer::countIsolatedEmptyCells(fullBoardBut({{5, 0}, {14, 9}, {14, 8}})), 1);
}

} // namespace
