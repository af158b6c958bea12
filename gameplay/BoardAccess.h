#pragma once
// What the play table's rules need of the board: its grid (matrix and bounding cells) and the cell
// hand-over. The board component implements it; tests give a plain fake. Main thread only.
//
// The board keeps its matrix and its placed cells in step: a cell exists at (row, column) exactly when
// the matrix holds colour + 1 (2 or more) there.

class CellCom;
class GridCom;

class BoardAccess
{
  public:
    virtual ~BoardAccess() = default;

    // The board's grid component: its 19 x 10 matrix (0 outside, 1 empty, colour + 1 placed) and bounding
    // cells. Never null for a board in play.
    virtual GridCom* getBoardGrid() = 0;
    // Whether a placed cell is at (row, column).
    virtual bool existCellAt(int row, int column) = 0;
    // Takes over `cell` (a block's drawn cell) at (row, column); the matrix value becomes its colour + 1.
    virtual void addCellAt(CellCom* cell, int row, int column) = 0;
    // Takes the cell at (row, column) off the board at once (value back to 1); the animation, when asked
    // for, starts after `delay` seconds, with the clear sound when `playSound`. No cell there: no change.
    virtual void removeCellAt(int row, int column, bool animate, float delay, bool playSound) = 0;
    // Whether no placed cell is left.
    virtual bool isVoidBoard() = 0;
};
