#pragma once
// A deliberately plain second version of the turn rules, written cell by cell from their description,
// against which the game's rule functions are checked (tests) and timed (bench). Grids are plain
// vectors; the block's bounds are given as its bounding box.

#include <cmath>
#include <cstdint>
#include <vector>

namespace plainref
{

using Grid = std::vector<std::vector<int16_t>>;

struct Box
{
    int bot = 0;
    int top = 0;
    int left = 0;
    int right = 0;
};

struct Removal
{
    int row;
    int column;
    float delay;
    bool sound;
};

inline int at(const Grid& g, int r, int c)
{
    if (r < 0 || r >= static_cast<int>(g.size()) || c < 0 || c >= static_cast<int>(g[r].size()))
    {
        return 0;
    }
    return g[r][c];
}

inline bool occupied(const Grid& board, int r, int c)
{
    return at(board, r, c) >= 2;
}

// Every block cell in the box lands inside the frame, on a board cell, not on a placed cell.
inline bool fits(const Grid& board, const Grid& block, const Box& box, int rowOffset, int columnOffset)
{
    for (int r = box.bot; r <= box.top; ++r)
    {
        for (int c = box.left; c <= box.right; ++c)
        {
            if (at(block, r, c) == 0)
            {
                continue;
            }
            int R = r + rowOffset;
            int C = c + columnOffset;
            if (R < 0 || R >= static_cast<int>(board.size()) || C < 0 || C >= static_cast<int>(board[0].size()))
            {
                return false;
            }
            if (board[R][C] == 0 || occupied(board, R, C))
            {
                return false;
            }
        }
    }
    return true;
}

// Anchor rows of the board bottom to top, columns left to right: the block's lower-left corner goes there.
inline bool placeable(const Grid& board, const Box& boardBox, const Grid& block, const Box& box)
{
    for (int R0 = boardBox.bot; R0 <= boardBox.top; ++R0)
    {
        for (int C0 = boardBox.left; C0 <= boardBox.right; ++C0)
        {
            bool ok = true;
            for (int r = box.bot; r <= box.top && ok; ++r)
            {
                for (int c = box.left; c <= box.right && ok; ++c)
                {
                    if (at(block, r, c) == 0)
                    {
                        continue;
                    }
                    int R = r - box.bot + R0;
                    int C = c - box.left + C0;
                    if (R < 0 || R >= static_cast<int>(board.size()) || C < 0 ||
                        C >= static_cast<int>(board[0].size()) || board[R][C] == 0 || occupied(board, R, C))
                    {
                        ok = false;
                    }
                }
            }
            if (ok)
            {
                return true;
            }
        }
    }
    return false;
}

// Full rows ascending; full columns in the order the block's cells (rows bottom up, columns left to right)
// first reach them. Each line is judged from scratch every time.
inline void fullLines(const Grid& board, const Box& boardBox, const Grid& block, const Box& box, int rowOffset,
                      int columnOffset, std::vector<int>& rows, std::vector<int>& columns)
{
    auto filled = [&](int R, int C) {
        return occupied(board, R, C) || at(block, R - rowOffset, C - columnOffset) != 0;
    };
    auto rowFull = [&](int R) {
        int boardCells = 0;
        for (int C = boardBox.left; C <= boardBox.right; ++C)
        {
            if (at(board, R, C) != 0)
            {
                ++boardCells;
                if (!filled(R, C))
                {
                    return false;
                }
            }
        }
        return boardCells > 0;
    };
    auto columnFull = [&](int C) {
        int boardCells = 0;
        for (int R = boardBox.bot; R <= boardBox.top; ++R)
        {
            if (at(board, R, C) != 0)
            {
                ++boardCells;
                if (!filled(R, C))
                {
                    return false;
                }
            }
        }
        return boardCells > 0;
    };
    auto contains = [](const std::vector<int>& v, int x) {
        for (int y : v)
        {
            if (y == x)
            {
                return true;
            }
        }
        return false;
    };
    std::vector<int> foundRows;
    for (int r = box.bot; r <= box.top; ++r)
    {
        for (int c = box.left; c <= box.right; ++c)
        {
            if (at(block, r, c) == 0)
            {
                continue;
            }
            int R = r + rowOffset;
            int C = c + columnOffset;
            if (!contains(columns, C) && columnFull(C))
            {
                columns.push_back(C);
            }
            if (!contains(foundRows, R) && rowFull(R))
            {
                foundRows.push_back(R);
            }
        }
    }
    // Ascending, by picking the smallest left each time.
    while (!foundRows.empty())
    {
        size_t best = 0;
        for (size_t i = 1; i < foundRows.size(); ++i)
        {
            if (foundRows[i] < foundRows[best])
            {
                best = i;
            }
        }
        rows.push_back(foundRows[best]);
        foundRows.erase(foundRows.begin() + static_cast<long>(best));
    }
}

inline int points(int rowCount, int columnCount, int blockScore)
{
    return 10 * (rowCount + columnCount) + blockScore;
}

// Takes the cells off a copy of the board one by one, as the board itself does.
inline std::vector<Removal> removals(Grid board, const std::vector<int>& rows, const std::vector<int>& columns,
                                     int lastRow, int lastColumn)
{
    std::vector<Removal> out;
    int k = 0;
    for (int R : rows)
    {
        for (int C = 0; C <= 9; ++C)
        {
            if (at(board, R, C) != 0 && occupied(board, R, C))
            {
                float d =
                    0.02f *
                    std::sqrt(static_cast<float>((lastRow - R) * (lastRow - R) + (lastColumn - C) * (lastColumn - C)));
                out.push_back({R, C, d, k == 0});
                board[R][C] = 1;
            }
        }
        ++k;
    }
    for (int C : columns)
    {
        for (int R = 0; R <= 18; ++R)
        {
            if (at(board, R, C) != 0 && occupied(board, R, C))
            {
                float d =
                    0.02f *
                    std::sqrt(static_cast<float>((lastColumn - C) * (lastColumn - C) + (lastRow - R) * (lastRow - R)));
                out.push_back({R, C, d, k == 0});
                board[R][C] = 1;
            }
        }
        ++k;
    }
    return out;
}

} // namespace plainref
