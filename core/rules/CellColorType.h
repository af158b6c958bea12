#pragma once
// Cell colours, stored as an int in matrices and saves. Colour n (1..10) is drawn with "tile_<n>.png".

enum CellColorType : int
{
    CELL_COLOR_NONE = 0, // the cell's picture is hidden
    CELL_COLOR_1 = 1,
    CELL_COLOR_2,
    CELL_COLOR_3,
    CELL_COLOR_4,
    CELL_COLOR_5,
    CELL_COLOR_6,
    CELL_COLOR_7,
    CELL_COLOR_8,
    CELL_COLOR_9,
    CELL_COLOR_10,
};

constexpr int CELL_COLOR_FIRST = CELL_COLOR_1;
constexpr int CELL_COLOR_LAST = CELL_COLOR_10;
