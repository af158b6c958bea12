/*
 * Finds the outermost non-zero cells of a matrix in one pass, and converts a cell's row and column
 * into a position around a frame's centre.
 */
#include "core/rules/GridGeometry.h"

namespace gridgeometry
{

void calculateLimitCordinates(const TableMatrix& matrix, GridBounds& bounds)
{
    bool found = false;
    for (size_t r = 0; r < matrix.grid.size(); ++r)
    {
        const auto& row = matrix.grid[r];
        for (size_t c = 0; c < row.size(); ++c)
        {
            if (row[c] == 0)
            {
                continue;
            }
            const GridPoint p{static_cast<float>(c), static_cast<float>(r)};
            if (!found)
            {
                // Rows are scanned upwards from 0, so the first cell found already has the lowest
                // row and bot needs no later update.
                bounds = GridBounds{p, p, p, p};
                found = true;
                continue;
            }
            if (p.x < bounds.left.x)
            {
                bounds.left = p;
            }
            if (p.x > bounds.right.x)
            {
                bounds.right = p;
            }
            if (p.y > bounds.top.y)
            {
                bounds.top = p;
            }
        }
    }
}

GridPoint cellPosition(float centreX, float centreY, float cellWidth, float cellHeight, int rows, int columns,
                       float row, float column)
{
    // The halving is integer division: with 10 columns, width 56 and centre 0, column 0 lands at
    // -252 and column 9 at 252.
    return GridPoint{centreX + (column - static_cast<float>(columns / 2) + 0.5f) * cellWidth,
                     centreY + (row - static_cast<float>(rows / 2) + 0.5f) * cellHeight};
}

} // namespace gridgeometry
