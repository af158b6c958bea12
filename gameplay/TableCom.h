#pragma once
// The play table: the grid component that ties the board and the three tray blocks together on the
// screen. It creates the board and the draggable tray blocks, lets one block at a time be grabbed (a hit
// box of 3 x 4 cells around its slot), lifts it three cells above the finger, shows the drop preview while
// it is dragged (when "is_show_new_eff" is on), and on release hands it to the rules of a turn or sends it
// back to its slot, with the matching sounds.
//
// The rules (fit test, completed lines, points, clearing, placeability, out of moves, the successful drop)
// are the plain functions of core/rules/PlacementRules.h; the board is reached through BoardAccess.
//
// Ownership: the table retains its board and blocks, and keeps itself alive while it runs a drop, so a
// callback may change the tray, replace the board or remove the table; a table taken off its node during
// a callback stops the drop there. The board's and blocks' nodes are children of the table's owner. All
// frame positions are in the owner's space. Main thread only.

#include "app/ThemeType.h"
#include "core/GridCom.h"
#include "core/rules/GameMode.h"
#include "engine/base/Ref.h"

#include <functional>
#include <vector>

class BlockCom;
class BoardAccess;
class BoardCom;
class DraggableCom;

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
    using Blocks = std::vector<engine::RefPtr<BlockCom>>;

    // A table owning `matrix` (its frame; only the dimensions matter). Null (matrix deleted) on failure.
    static TableCom* create(TableMatrix* matrix);
    ~TableCom() override;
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

    // --- on screen ---
    // Replaces the board (the old board's node leaves the owner) by a new BoardCom on its own node under
    // the owner, made from `matrix` (owned by the board). Returns it; null (matrix deleted) without an
    // owner or when the board cannot be made.
    BoardCom* addBoard(TableMatrix* matrix);
    // A new tray block from `matrix` (owned by the block, not drawn yet) on a draggable node under the owner
    // (z-order 1), appended to the tray. Null (matrix deleted) without an owner.
    BlockCom* addBlock(TableMatrix* matrix);
    // Removes every block's drawn cells and shadow; the blocks stay in the tray until the next deal.
    void reset();
    // Enables or disables dragging of every block (a drag in progress ends as cancelled when disabled).
    void setEnableTouchEventBlocks(bool enabled);
    // Ends a drag in progress as a cancelled touch; nothing without one. Without `playSound` the block
    // goes back without the return sound (the screen is being left).
    void cancelDragBlock(bool playSound = true);
    // Forwards to the board.
    void onChangeTheme(ThemeType theme);

    // The drag handlers bound to each block's DraggableCom (points in the owner's space).
    // A touch grabs a block when no block is dragged, the block is neither flying back nor placed, and the
    // touch lies within 1.5 cells across and 2 cells up or down of its slot point (bounds included).
    bool onCheckBoundingBoxBlocks(engine::Node* node, engine::Vec2 location);
    // Lifts the grabbed block: full size, on top, its centre moving in 0.07 s to three cells above the finger.
    void onTouchedBlocks(engine::Node* node, engine::Vec2 location);
    // The drop preview (shadow and lines to clear), recomputed only when the rounded offset changes.
    void onDragBlocks(engine::Node* node, engine::Vec2 movement);
    // Release: the node flies back to its slot (0.15 s); a block that fits at the rounded offset of
    // `position` is placed first. Always true.
    bool onDropBlocks(engine::Node* node, engine::Vec2 position);
    // Back to the slot, as a release that does not fit.
    void onTouchCancelledBlocks(engine::Node* node, engine::Vec2 position);

    // The board the rules act on; null until set. setBoard is for a board that is not a BoardCom (tests):
    // it is not retained and the on-screen board operations are skipped.
    BoardAccess* getBoard() const
    {
        return board;
    }
    void setBoard(BoardAccess* newBoard);
    // The board made by addBoard, or null.
    BoardCom* getBoardCom() const
    {
        return boardCom.get();
    }
    // The tray blocks in slot order (retained).
    Blocks& getBlocks()
    {
        return blocks;
    }
    // The owner node of the block being dragged, or null.
    engine::Node* getDraggingBlockNode() const
    {
        return draggingBlockNode.get();
    }
    // The offset (x = columns, y = rows) the drag preview was last computed for.
    engine::Vec2 getLastPreviewCell() const
    {
        return lastPreviewCell;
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
    // False, with nothing changed, when a cell of the block has no drawn CellCom (its renderer was
    // removed): the board could not show a cell its matrix would hold.
    bool placeBlockOnBoard(BlockCom* block, int rowOffset, int columnOffset);
    // Whether every cell of the block's matrix has its drawn CellCom on a node.
    static bool hasEveryCellDrawn(BlockCom* block);

    // Tag of the flight back to the tray; a node running it cannot be grabbed.
    static constexpr int MOVE_BACK_TAG = 2;
    // Tag of the lift of a grabbed block towards the finger.
    static constexpr int LIFT_TAG = 3;
    static constexpr float LIFT_SECONDS = 0.07f;
    // The lifted block's centre sits this many cells above the finger.
    static constexpr float LIFT_CELLS = 3.0f;
    // Half the grab box around a slot point, in cells.
    static constexpr float GRAB_HALF_WIDTH_CELLS = 1.5f;
    static constexpr float GRAB_HALF_HEIGHT_CELLS = 2.0f;
    // Scale of a block's drawing while it lies in the tray.
    static constexpr float TRAY_SCALE = 0.5f;
    // z-orders of a block's node in the owner: in the tray, while dragged.
    static constexpr int TRAY_Z = 1;
    static constexpr int DRAG_Z = 2;

  protected:
    TableCom();

    BlockCom* findBlockOf(engine::Node* node);
    DraggableCom* draggableOf(engine::Node* node);
    // Whether the table still sits on `owner` (a callback may have removed it).
    bool stillOn(engine::Node* owner) const;
    void hidePreview(BlockCom* block);
    void recordDrop(BlockCom* block, int rowOffset, int columnOffset, bool fits);

    BoardAccess* board = nullptr;
    engine::RefPtr<BoardCom> boardCom;
    Blocks blocks;
    engine::RefPtr<engine::Node> draggingBlockNode;
    engine::Vec2 lastPreviewCell;
    // Where the lift is heading; moved with the finger while the lift runs.
    engine::Vec2 liftTarget;
    // The time the current lift segment was given: the lift's own time less what earlier segments ran.
    float liftSecondsLeft = 0.0f;
    GameMode currentGameMode = GameMode::Classic;
    bool isShowNewEffect = false;
    // Set while cancelDragBlock(false) runs.
    bool returnSoundMuted = false;
    OnAllBlocksInBoard onAllBlocksInBoard;
    OnOutOfMove onOutOfMove;
    OnIncreaseScore onIncreaseScore;
    OnPlaceBlockInBoard onPlaceBlockInBoard;
};
