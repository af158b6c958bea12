#pragma once
// The engine-free part of a grid component: bounding cells of a matrix and the position of a cell.

#include "core/rules/TableMatrix.h"

// x = column, y = row (whole numbers held as floats), as the grid components keep them.
struct GridPoint
{
    float x = 0.0f;
    float y = 0.0f;
    constexpr bool operator==(const GridPoint&) const = default;
};

// The bounding cells of a matrix's non-zero values. Only left.x, right.x, top.y and bot.y serve as bounds;
// the other components keep whatever the scan left there.
struct GridBounds
{
    GridPoint left;
    GridPoint right;
    GridPoint top;
    GridPoint bot;
};

namespace gridgeometry
{

// Scans row 0 first, column 0 first within a row. The first non-zero cell sets all four points (bot keeps
// it); later cells replace left / right / top on a strictly smaller column / larger column / larger row.
// A matrix without non-zero values leaves `bounds` unchanged.
void calculateLimitCordinates(const TableMatrix& matrix, GridBounds& bounds);

// Screen position of the centre of cell (row, column) for a rows x columns frame centred on (centreX,
// centreY) with cells of cellWidth x cellHeight: x = centreX + (column - floor(columns / 2) + 0.5) * w,
// likewise y with rows. Arguments may be fractional.
GridPoint cellPosition(float centreX, float centreY, float cellWidth, float cellHeight, int rows, int columns,
                       float row, float column);

} // namespace gridgeometry
