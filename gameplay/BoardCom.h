#pragma once
// The board view: a grid component on its own node inside the play table that draws the 10 x 10 board's
// background tiles, holds one CellCom per placed cell and keeps the board's occupancy. Cells fly off in a
// wave when lines clear, lines about to clear are previewed in the dragged block's colour, and the board
// greys at game over.
//
// Matrix and cells agree at every moment: a placed cell exists at (row, column) exactly when the matrix
// holds its colour + 1 there. A removal takes effect on both at once; only its animation is delayed, so a
// block dropped during a wave sees the cells already freed. Main thread only.

#include "app/ThemeType.h"
#include "core/BlockCom.h"
#include "core/GridCom.h"
#include "core/rules/CellColorType.h"
#include "engine/base/Ref.h"
#include "gameplay/BoardAccess.h"

#include <functional>
#include <map>
#include <vector>

class CellCom;

namespace engine
{
class DrawNode;
}

class BoardCom : public GridCom, public BoardAccess
{
  public:
    static constexpr const char* COMPONENT_NAME = "BoardCom";
    // Picture of an empty board cell.
    static constexpr const char* BOARD_TILE_PICTURE = "tile_board.png";
    // Background tile opacity per theme.
    static constexpr uint8_t LIGHT_TILE_OPACITY = 250;
    static constexpr uint8_t DARK_TILE_OPACITY = 50;
    // The removal animation after its delay: grow, shrink to nothing and turn, then the node goes.
    static constexpr float REMOVE_SECONDS = 0.65f;
    // Greying: the n-th placed cell greys after n x GRAY_STEP s while the delay is below GRAY_LIMIT; the
    // callback comes GRAY_LIMIT s after the start.
    static constexpr float GRAY_STEP = 0.023f;
    static constexpr float GRAY_LIMIT = 1.5f;
    // z-orders inside the board's node: background tiles and dropped cells, restored cells.
    static constexpr int SOLID_Z = 1;
    static constexpr int DROPPED_CELL_Z = 1;
    static constexpr int RESTORED_CELL_Z = 2;

    // (column, row) -> the placed cell there; an entry without a cell is an empty place. Holds references.
    using CellMap = std::map<engine::Vec2, engine::RefPtr<CellCom>, BlockCom::PointLess>;

    // A board owning `matrix` (0 outside, 1 empty, colour + 1 placed); draws when its node enters the
    // scene. Null (matrix deleted) on failure.
    static BoardCom* create(TableMatrix* matrix);
    // A new 19 x 10 matrix with rows 5..14 empty (1) and the rest 0; the caller owns it.
    static TableMatrix* createBoardMatrixForDefaultBoard();

    using GridCom::init;
    bool init(TableMatrix* matrix) override;

    // --- BoardAccess ---
    GridCom* getBoardGrid() override
    {
        return this;
    }
    // Takes the cell's node out of its block (keeping it alive), puts it on the board at (row, column),
    // scales it to the board's cell size over 0.1 s; the matrix value becomes the cell's colour + 1.
    void addCellAt(CellCom* cell, int row, int column) override;
    // No cell there: nothing. Otherwise the place is empty at once (entry cleared, value 1); the cell's
    // node is removed now, or, when `animate`, after `delay` s plus the 0.65 s animation (with the
    // clear-rows sound at its start when `playSound`).
    void removeCellAt(int row, int column, bool animate, float delay, bool playSound) override;
    bool existCellAt(int row, int column) override;
    bool isVoidBoard() override;

    // Shows every placed cell of the given rows (all columns) and columns (all rows) in `colour`, except
    // cells already showing a preview colour.
    void highlightRowsColsWillClear(const std::vector<int>& rows, const std::vector<int>& columns,
                                    CellColorType colour);
    // Gives every cell showing a preview colour its own picture back.
    void removeHighlightClearRowsCols();
    // Greys the placed cells one after the other in row-major order (n x 0.023 s, at most 1.518 s) and
    // calls `callback` (may be empty) 1.5 s from now.
    void grayAllAvailableCell(std::function<void()> callback);
    // Background tiles at opacity 250 for Light, 50 for any other theme.
    void onChangeTheme(ThemeType theme);

    // The two drawing steps of the first entry: the background tiles, then the cells of the matrix's
    // placed values (a saved board).
    void drawSolid();
    void loadCells();
    void onEnter() override;

    // The cell at (row, column), or null.
    CellCom* getCellAt(int row, int column) const;
    const CellMap& getCells() const
    {
        return cells;
    }
    // The node of the background tiles; null before the first entry.
    engine::DrawNode* getSolidNode() const
    {
        return solidNode.get();
    }
    // (side - 2) / width of "tile_1.png": cells drawn two units smaller than the grid pitch.
    float getCellScale() const;

  protected:
    BoardCom();

  private:
    bool isBoardCell(int row, int column) const;

    engine::RefPtr<engine::DrawNode> solidNode;
    CellMap cells;
};
