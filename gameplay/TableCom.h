#pragma once
// The play table: the grid component that ties the board and the three tray blocks together and runs
// the rules of a turn on them (fit test, completed lines, points, clearing, placeability, out of moves,
// the successful drop). The board is reached through BoardAccess; the rules themselves are the plain
// functions of core/PlacementRules.h. The board's and blocks' nodes are children of the table's owner,
// which keeps them alive; the table holds plain pointers. Main thread only.

#include "core/rules/GameMode.h"
#include "core/GridCom.h"

#include <functional>
#include <vector>

class BlockCom;
class BoardAccess;

namespace engine
{
class Node;
}

class TableCom : public GridCom
{
  public:
    static constexpr const char* COMPONENT_NAME = "TableCom";
    // Component name under which a tray block's drag component is attached.
    static constexpr const char* DRAGGABLE_COMPONENT_NAME = "ComDraggable";

    using OnAllBlocksInBoard = std::function<void(bool boardIsEmpty)>;
    using OnOutOfMove = std::function<void()>;
    using OnIncreaseScore = std::function<void(int points)>;
    using OnPlaceBlockInBoard = std::function<void(TableCom* table)>;

    // A table owning `matrix` (its frame; only the dimensions matter). Null (matrix deleted) on failure.
    static TableCom* create(TableMatrix* matrix);
    using GridCom::init;
    bool init(TableMatrix* matrix) override;

    virtual GameMode getCurrentGameMode();
    virtual void setCurrentGameMode(GameMode mode);
    virtual bool getIsShowNewEffect();
    virtual void setIsShowNewEffect(bool show);
    virtual OnAllBlocksInBoard getOnAllBlocksInBoard();
    virtual void setOnAllBlocksInBoard(OnAllBlocksInBoard callback);
    virtual OnOutOfMove getOnOutOfMove();
    virtual void setOnOutOfMove(OnOutOfMove callback);
    virtual OnIncreaseScore getOnIncreaseScore();
    virtual void setOnIncreaseScore(OnIncreaseScore callback);
    virtual OnPlaceBlockInBoard getOnPlaceBlockInBoard();
    virtual void setOnPlaceBlockInBoard(OnPlaceBlockInBoard callback);

    // The board the rules act on; null until set. Not owned.
    BoardAccess* getBoard() const
    {
        return board;
    }
    void setBoard(BoardAccess* newBoard)
    {
        board = newBoard;
    }
    // The tray blocks in slot order. Not owned (their nodes are children of the table's owner).
    std::vector<BlockCom*>& getBlocks()
    {
        return blocks;
    }

    // --- rules ---
    // Whether every cell of the block lands on an empty board cell with that offset. False without a
    // block or board.
    bool checkDropBlockAvailable(BlockCom* block, int rowOffset, int columnOffset);
    // Appends the board rows (ascending) and columns (in visit order) that are full with the block at
    // `offset` (x = column offset, y = row offset).
    void checkForClearRowsAndCols(BlockCom* block, engine::Vec2 offset, std::vector<int>& rows,
                                  std::vector<int>& columns);
    // Scores a drop just made (onIncreaseScore with cells + 10 per line) and takes the completed lines off
    // the board in a wave from `lastCell` (x = column, y = row of the board cell of the last placed cell).
    void checkClearAndRunFuctions(BlockCom* block, engine::Vec2 offset, engine::Vec2 lastCell);
    // Whether the block fits anywhere on the board: false for a missing or placed block, and when
    // `alwaysFalse` is true (every caller passes false).
    bool checkBlockCanPlaceInBoard(BlockCom* block, bool alwaysFalse);
    // True when no tray block fits anywhere (also with no blocks); stops at the first that fits.
    bool checkOutOfMove();
    // True when every tray block is placed (also with no blocks).
    bool checkAllBlocksAlreadyRelease();

    // The drop offset of a block node at `position` in the table's space: each axis rounded to the
    // nearest cell, halves away from zero (x -> columns, y -> rows). 0 on an axis without a cell size.
    engine::Vec2 calculateOffsetFromPosition(engine::Vec2 position);
    // The successful drop after its fit test has passed: the block's cells go onto the board, the drop is
    // scored and cleared, the block is marked placed, then the callbacks, dimming and out-of-move check.
    void placeBlockOnBoard(BlockCom* block, int rowOffset, int columnOffset);
    // The release handler of a tray block's node: the block flies back towards its slot (the move of a
    // placed block takes an empty node there); when it fits at its offset it is placed. Always true.
    bool onDropBlocks(engine::Node* node, engine::Vec2 position);

    // Enables or disables the drag component of every block's node.
    void setEnableTouchEventBlocks(bool enabled);

    // Tag of the flight back to the tray; a node running it cannot be grabbed.
    static constexpr int MOVE_BACK_TAG = 2;
    // Scale of a block's drawing while it lies in the tray.
    static constexpr float TRAY_SCALE = 0.5f;

  protected:
    TableCom();

    BlockCom* findBlockOf(engine::Node* node);

    BoardAccess* board = nullptr;
    std::vector<BlockCom*> blocks;
    GameMode currentGameMode = GameMode::Classic;
    bool isShowNewEffect = false;
    OnAllBlocksInBoard onAllBlocksInBoard;
    OnOutOfMove onOutOfMove;
    OnIncreaseScore onIncreaseScore;
    OnPlaceBlockInBoard onPlaceBlockInBoard;
};
