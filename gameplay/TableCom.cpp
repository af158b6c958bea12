/*
 * Carries a tray block from the first touch to its place on the board. A touch that passes the hit
 * test raises the block and starts a short lift; drags re-aim that lift and refresh the preview; a
 * drop turns the node's position into a whole-cell offset, which the placement rules accept or
 * refuse. An accepted block hands its cells to the board, then points, line clearing and the tray
 * callbacks follow in a fixed order. The dragged node is remembered so that a second drag cannot
 * start. Callbacks may change the table, so placement holds references and checks its state again
 * after them.
 */
#include "gameplay/TableCom.h"

#include "app/SoundManager.h"
#include "app/ThemeType.h"
#include "core/BlockCom.h"
#include "core/CellCom.h"
#include "core/rules/PlacementRules.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/scene/Node.h"
#include "gameplay/BoardAccess.h"
#include "gameplay/BoardCom.h"
#include "gameplay/DraggableCom.h"

#include <cmath>

namespace
{

// Turns the grid's four extreme cells into the row and column range the placement rules work with.
// In these coordinates x is the column and y the row.
CellBox boxOf(GridCom* grid)
{
    GridBounds bounds;
    const engine::Vec2 left = grid->getLeftCoordinate();
    const engine::Vec2 right = grid->getRightCoordinate();
    const engine::Vec2 top = grid->getTopCoordinate();
    const engine::Vec2 bot = grid->getBotCoordinate();
    bounds.left = {left.x, left.y};
    bounds.right = {right.x, right.y};
    bounds.top = {top.x, top.y};
    bounds.bot = {bot.x, bot.y};
    return CellBox::fromBounds(bounds);
}

// Nearest whole number of cells, halves away from zero; offsets far off the board stay far off without
// overflowing an int.
float cellsOf(float distance, float cell)
{
    // Written as a negated comparison so that a NaN cell size is caught along with zero and
    // negative ones. A result of 0 means no offset. With a cell of 40, a distance of 100 gives 2.5
    // and so 3, and -100 gives -3.
    if (!(cell > 0.0f) || !std::isfinite(distance))
    {
        return 0.0f;
    }
    constexpr float LIMIT = 1.0e6f;
    return std::round(std::fmax(-LIMIT, std::fmin(LIMIT, distance / cell)));
}

engine::Value intList(const std::vector<int>& values)
{
    engine::ValueVector list;
    for (int v : values)
    {
        list.emplace_back(v);
    }
    return engine::Value(std::move(list));
}

// The value of block cell (row, column), 0 outside its matrix.
int blockValueAt(const TableMatrix& m, int row, int column)
{
    if (row < 0 || row >= m.rowCount() || column < 0 || column >= m.columnCount())
    {
        return 0;
    }
    return m.grid[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

} // namespace

TableCom::TableCom()
{
    setName(COMPONENT_NAME);
}

TableCom::~TableCom()
{
    // Block nodes may outlive the table (they are children of its owner, which releases its components
    // first): their drag callbacks point at this table and must not be called any more.
    for (const engine::RefPtr<BlockCom>& block : blocks)
    {
        // A block that is already off its node yields no draggable here, so there is nothing to
        // unbind.
        if (DraggableCom* drag = draggableOf(block->getOwner()))
        {
            drag->onCheckBoundingBox = nullptr;
            drag->onTouched = nullptr;
            drag->onDrag = nullptr;
            drag->onDrop = nullptr;
            drag->onTouchCancelled = nullptr;
        }
    }
}

TableCom* TableCom::create(TableMatrix* matrix)
{
    return finishCreate(new TableCom(), matrix);
}

bool TableCom::init(TableMatrix* newMatrix)
{
    return GridCom::init(newMatrix);
}

GameMode TableCom::getCurrentGameMode()
{
    return currentGameMode;
}

void TableCom::setCurrentGameMode(GameMode mode)
{
    currentGameMode = mode;
}

bool TableCom::getIsShowNewEffect()
{
    return isShowNewEffect;
}

void TableCom::setIsShowNewEffect(bool show)
{
    isShowNewEffect = show;
}

TableCom::OnAllBlocksInBoard TableCom::getOnAllBlocksInBoard()
{
    return onAllBlocksInBoard;
}

void TableCom::setOnAllBlocksInBoard(OnAllBlocksInBoard callback)
{
    onAllBlocksInBoard = std::move(callback);
}

TableCom::OnOutOfMove TableCom::getOnOutOfMove()
{
    return onOutOfMove;
}

void TableCom::setOnOutOfMove(OnOutOfMove callback)
{
    onOutOfMove = std::move(callback);
}

TableCom::OnIncreaseScore TableCom::getOnIncreaseScore()
{
    return onIncreaseScore;
}

void TableCom::setOnIncreaseScore(OnIncreaseScore callback)
{
    onIncreaseScore = std::move(callback);
}

TableCom::OnPlaceBlockInBoard TableCom::getOnPlaceBlockInBoard()
{
    return onPlaceBlockInBoard;
}

void TableCom::setOnPlaceBlockInBoard(OnPlaceBlockInBoard callback)
{
    onPlaceBlockInBoard = std::move(callback);
}

// The rules need only the BoardAccess interface, while highlights and theme changes need a real
// BoardCom. With another implementation boardCom becomes null and those visual steps are skipped,
// but drops are still judged and placed.
void TableCom::setBoard(BoardAccess* newBoard)
{
    board = newBoard;
    boardCom = dynamic_cast<BoardCom*>(newBoard);
}

// Tells whether the table still sits on the node it had before a callback ran. False means the
// callback detached or moved it, and the caller should stop touching the tray.
bool TableCom::stillOn(engine::Node* owner) const
{
    return owner != nullptr && getOwner() == owner;
}

BlockCom* TableCom::findBlockOf(engine::Node* node)
{
    return node != nullptr ? node->getComponent<BlockCom>(BlockCom::COMPONENT_NAME) : nullptr;
}

DraggableCom* TableCom::draggableOf(engine::Node* node)
{
    return node != nullptr ? node->getComponent<DraggableCom>(DRAGGABLE_COMPONENT_NAME) : nullptr;
}

// --- on screen ---

BoardCom* TableCom::addBoard(TableMatrix* newMatrix)
{
    // The matrix belongs to this method from the call on, which is why it is deleted when there is
    // no node to put a board on. addBlock follows the same rule.
    engine::Node* owner = getOwner();
    if (owner == nullptr)
    {
        ENGINE_LOG_WARN("TABLE", "addBoard: the table is on no node");
        delete newMatrix;
        return nullptr;
    }
    if (boardCom)
    {
        if (engine::Node* old = boardCom->getOwner())
        {
            old->removeFromParent();
        }
    }
    // Both pointers are cleared before the new board is made. If creation fails, the table is left
    // without a board and the rule checks answer false instead of using the removed one.
    boardCom = nullptr;
    board = nullptr;
    BoardCom* created = BoardCom::create(newMatrix);
    if (created == nullptr)
    {
        return nullptr;
    }
    engine::Node* node = engine::Node::create();
    node->addComponent(created);
    owner->addChild(node);
    boardCom = created;
    board = created;
    return created;
}

BlockCom* TableCom::addBlock(TableMatrix* newMatrix)
{
    engine::Node* owner = getOwner();
    if (owner == nullptr)
    {
        ENGINE_LOG_WARN("TABLE", "addBlock: the table is on no node");
        delete newMatrix;
        return nullptr;
    }
    BlockCom* block = BlockCom::create(newMatrix);
    DraggableCom* drag = DraggableCom::create();
    if (block == nullptr || drag == nullptr)
    {
        return nullptr;
    }
    engine::Node* node = engine::Node::create();
    // Plain pointers to this table: the table unbinds them when it goes (see the destructor).
    drag->onCheckBoundingBox = [this](engine::Node* n, engine::Vec2 p) { return onCheckBoundingBoxBlocks(n, p); };
    drag->onTouched = [this](engine::Node* n, engine::Vec2 p) { onTouchedBlocks(n, p); };
    drag->onDrag = [this](engine::Node* n, engine::Vec2 p) { onDragBlocks(n, p); };
    drag->onDrop = [this](engine::Node* n, engine::Vec2 p) { return onDropBlocks(n, p); };
    drag->onTouchCancelled = [this](engine::Node* n, engine::Vec2 p) { onTouchCancelledBlocks(n, p); };
    node->addComponent(drag);
    node->addComponent(block);
    owner->addChild(node, TRAY_Z);
    // The list holds a reference of its own, so a block stays valid here even if its node is
    // removed from the scene.
    blocks.emplace_back(block);
    return block;
}

void TableCom::reset()
{
    // A block without its drawing cannot be dragged on.
    cancelDragBlock();
    // Loops over a copy of the list, taken after the cancel, so a change to the tray during the
    // loop cannot invalidate the iteration. Other loops here do the same.
    for (const engine::RefPtr<BlockCom>& block : Blocks(blocks))
    {
        block->removeRenderer();
        block->removeShadow();
    }
}

void TableCom::setEnableTouchEventBlocks(bool enabled)
{
    for (const engine::RefPtr<BlockCom>& block : Blocks(blocks))
    {
        engine::Node* owner = block->getOwner();
        if (owner == nullptr)
        {
            continue;
        }
        if (engine::Component* draggable = owner->getComponent(DRAGGABLE_COMPONENT_NAME))
        {
            draggable->setEnabled(enabled);
        }
    }
}

// Ends a running drag as if the touch had been cancelled; without one it does nothing. The mute
// flag is saved and restored, so a silent cancel stays silent when another one is nested in it.
void TableCom::cancelDragBlock(bool playSound)
{
    if (!draggingBlockNode)
    {
        return;
    }
    engine::RefPtr<engine::Node> node = draggingBlockNode;
    // Keeps the table alive through the drag callbacks, since returnSoundMuted is still written at
    // the end.
    engine::RefPtr<TableCom> self(this);
    const bool wasMuted = returnSoundMuted;
    returnSoundMuted = wasMuted || !playSound;
    if (DraggableCom* drag = draggableOf(node.get()))
    {
        drag->stopDragging();
    }
    // stopDragging may already have run the cancel callback, which clears draggingBlockNode. If
    // the node is still set, the cancel is done here, so the block goes back in either case and
    // the work is not done twice.
    if (draggingBlockNode.get() == node.get())
    {
        onTouchCancelledBlocks(node.get(), node->getPosition());
    }
    returnSoundMuted = wasMuted;
}

void TableCom::onChangeTheme(ThemeType theme)
{
    if (boardCom)
    {
        boardCom->onChangeTheme(theme);
    }
}

bool TableCom::onCheckBoundingBoxBlocks(engine::Node* node, engine::Vec2 location)
{
    // Refuses a grab while another block is dragged, while this one is still sliding back to the
    // tray, after it has been placed, or when it has no drawing.
    BlockCom* block = findBlockOf(node);
    if (block == nullptr || draggingBlockNode || node->getActionByTag(MOVE_BACK_TAG) != nullptr ||
        block->getIsReadyToRelease() || block->getRenderer() == nullptr)
    {
        return false;
    }
    const float w = cellSize.width;
    const float h = cellSize.height;
    if (currentGameMode == GameMode::Classic)
    {
        // Classic mode uses one generous rectangle around the drawing, so a small block can be
        // caught without hitting a cell exactly. The location is compared in the space of the
        // table's owner.
        const engine::Vec2 centre = block->getRenderer()->getPosition() + block->getStartPosOwner();
        return std::fabs(location.x - centre.x) <= GRAB_HALF_WIDTH_CELLS * w &&
               std::fabs(location.y - centre.y) <= GRAB_HALF_HEIGHT_CELLS * h;
    }
    engine::Node* space = getOwner();
    for (const auto& [point, cell] : block->getCells())
    {
        engine::Node* cellNode = cell != nullptr ? cell->getOwner() : nullptr;
        if (cellNode == nullptr || cellNode->getParent() == nullptr || space == nullptr)
        {
            continue;
        }
        // Other modes want a hit on a drawn cell. The cell's position goes through world space
        // into the owner's space, so that it can be compared with the touch whatever transforms
        // lie between. With cells 40 wide, a touch up to 20 from the centre counts.
        const engine::Vec2 at =
            space->convertToNodeSpace(cellNode->getParent()->convertToWorldSpace(cellNode->getPosition()));
        if (std::fabs(location.x - at.x) <= 0.5f * w && std::fabs(location.y - at.y) <= 0.5f * h)
        {
            return true;
        }
    }
    return false;
}

void TableCom::onTouchedBlocks(engine::Node* node, engine::Vec2 location)
{
    BlockCom* block = findBlockOf(node);
    if (block == nullptr || block->getRenderer() == nullptr)
    {
        return;
    }
    SoundManager::getInstance()->playSoundEffectTouchedBlock(false, 1.0f);
    draggingBlockNode = node;
    lastPreviewCell = engine::Vec2(0.0f, 0.0f);
    engine::Node* renderer = block->getRenderer();
    renderer->setScale(1.0f);
    node->setLocalZOrder(DRAG_Z);
    // Stops whatever still moves the node, so that the lift started below is the only action
    // setting its position.
    node->stopAllActions();
    // The target is for the node, but the drawing sits at an offset inside it, so that offset is
    // subtracted. With the finger at (300, 200) and the drawing at (100, -50), the node heads for
    // (200, 250) plus the lift height, which brings the drawing right above the finger.
    liftTarget = location - renderer->getPosition() + engine::Vec2(0.0f, LIFT_CELLS * cellSize.height);
    liftSecondsLeft = LIFT_SECONDS;
    engine::MoveTo* lift = engine::MoveTo::create(LIFT_SECONDS, liftTarget);
    lift->setTag(LIFT_TAG);
    node->runAction(lift);
}

void TableCom::onDragBlocks(engine::Node* node, engine::Vec2 movement)
{
    BlockCom* block = findBlockOf(node);
    if (block == nullptr || node != draggingBlockNode.get())
    {
        return;
    }
    // The lift moves the node to a fixed point; while it runs, that point follows the finger, so the
    // block ends up where the finger has taken it. Each re-aimed segment runs for what is left of the
    // whole lift, so a finger that moves at every frame does not keep the lift from ending on time.
    if (auto* lift = dynamic_cast<engine::ActionInterval*>(node->getActionByTag(LIFT_TAG)))
    {
        liftTarget = liftTarget + movement;
        // getElapsed counts only the current segment, so the time left is carried over in
        // liftSecondsLeft. If 0.10 s were left and this segment had run for 0.04 s, the next one
        // would get 0.06 s.
        const float remaining = liftSecondsLeft - static_cast<float>(lift->getElapsed());
        liftSecondsLeft = remaining;
        node->stopAction(lift);
        if (remaining > 0.0f)
        {
            engine::MoveTo* rest = engine::MoveTo::create(remaining, liftTarget);
            rest->setTag(LIFT_TAG);
            node->runAction(rest);
        }
        else
        {
            // No time is left, so the node is put on the target at once; a move with a zero or
            // negative duration is never created.
            node->setPosition(liftTarget);
        }
    }
    if (!isShowNewEffect)
    {
        return;
    }
    const engine::Vec2 offset = calculateOffsetFromPosition(node->getPosition());
    // The preview changes only when the block reaches another cell, so small finger movements
    // within one cell skip the rule checks and the redraw.
    if (offset == lastPreviewCell)
    {
        return;
    }
    // The old preview goes before the new position is tested, so a position that does not fit
    // shows none.
    hidePreview(block);
    lastPreviewCell = offset;
    const int rowOffset = static_cast<int>(offset.y);
    const int columnOffset = static_cast<int>(offset.x);
    if (!checkDropBlockAvailable(block, rowOffset, columnOffset))
    {
        return;
    }
    const engine::Vec2 bot = block->getBotCoordinate();
    // The highlight takes its colour from the block's bottom cell, whose y is the row and x the
    // column in the block's own matrix.
    const auto colour =
        static_cast<CellColorType>(blockValueAt(*block->getMatrix(), static_cast<int>(bot.y), static_cast<int>(bot.x)));
    block->showShadowRenderAtPos(rowOffset, columnOffset);
    if (boardCom)
    {
        std::vector<int> rows;
        std::vector<int> columns;
        checkForClearRowsAndCols(block, offset, rows, columns);
        boardCom->highlightRowsColsWillClear(rows, columns, colour);
    }
}

void TableCom::hidePreview(BlockCom* block)
{
    if (boardCom)
    {
        boardCom->removeHighlightClearRowsCols();
    }
    if (block != nullptr)
    {
        block->hideShadow();
    }
}

void TableCom::recordDrop(BlockCom* block, int rowOffset, int columnOffset, bool fits)
{
    if (!engine::Trace::isOn())
    {
        return;
    }
    engine::Trace::record("drop", {{"slot", engine::Value(block->getId())},
                                   {"rowOffset", engine::Value(rowOffset)},
                                   {"columnOffset", engine::Value(columnOffset)},
                                   {"fits", engine::Value(fits)}});
}

bool TableCom::onDropBlocks(engine::Node* node, engine::Vec2 position)
{
    // The placement runs callbacks that may drop the table, the node or the block; these
    // references keep all three valid until the method returns.
    engine::RefPtr<TableCom> self(this);
    engine::RefPtr<engine::Node> keepNode(node);
    engine::RefPtr<BlockCom> block = findBlockOf(node);
    if (!block)
    {
        return true;
    }
    const engine::Vec2 offset = calculateOffsetFromPosition(position);
    const int rowOffset = static_cast<int>(offset.y);
    const int columnOffset = static_cast<int>(offset.x);
    // The offset has been computed from the drop position by now, so moving the node back cannot
    // alter the outcome. The tag is what the hit test looks for to refuse a block still on its
    // way.
    block->moveBackBlock(MOVE_BACK_TAG);
    if (isShowNewEffect)
    {
        hidePreview(block.get());
    }
    // A block whose drawing is gone is refused like one that does not fit: the board would hold values
    // without cells.
    const bool fits = checkDropBlockAvailable(block.get(), rowOffset, columnOffset) && hasEveryCellDrawn(block.get());
    // The finger has lifted: callbacks of the placement below already see no drag in progress.
    if (draggingBlockNode.get() == node)
    {
        draggingBlockNode = nullptr;
    }
    recordDrop(block.get(), rowOffset, columnOffset, fits);
    if (!fits)
    {
        if (block->getRenderer() != nullptr)
        {
            block->getRenderer()->setScale(TRAY_SCALE);
        }
        SoundManager::getInstance()->playSoundEffectReturnBlock(false, 1.0f);
        return true;
    }
    node->setLocalZOrder(TRAY_Z);
    placeBlockOnBoard(block.get(), rowOffset, columnOffset);
    SoundManager::getInstance()->playSoundEffectPlaceBlock(false, 1.0f);
    return true;
}

void TableCom::onTouchCancelledBlocks(engine::Node* node, engine::Vec2 /*position*/)
{
    BlockCom* block = findBlockOf(node);
    if (block == nullptr)
    {
        return;
    }
    // Undoes what touch and drag changed: position, preview, scale and drawing order. The dragged
    // node is cleared last, and only if it is this one.
    block->moveBackBlock(MOVE_BACK_TAG);
    if (isShowNewEffect)
    {
        hidePreview(block);
    }
    if (block->getRenderer() != nullptr)
    {
        block->getRenderer()->setScale(TRAY_SCALE);
    }
    node->setLocalZOrder(TRAY_Z);
    if (!returnSoundMuted)
    {
        SoundManager::getInstance()->playSoundEffectReturnBlock(false, 1.0f);
    }
    if (draggingBlockNode.get() == node)
    {
        draggingBlockNode = nullptr;
    }
}

// --- rules ---

bool TableCom::checkDropBlockAvailable(BlockCom* block, int rowOffset, int columnOffset)
{
    // Without a block or a board matrix nothing can be judged, and the answer is "does not fit".
    if (block == nullptr || block->getMatrix() == nullptr || board == nullptr ||
        board->getBoardGrid()->getMatrix() == nullptr)
    {
        return false;
    }
    return placementrules::checkDropBlockAvailable(*board->getBoardGrid()->getMatrix(), *block->getMatrix(),
                                                   boxOf(block), rowOffset, columnOffset);
}

void TableCom::checkForClearRowsAndCols(BlockCom* block, engine::Vec2 offset, std::vector<int>& rows,
                                        std::vector<int>& columns)
{
    if (block == nullptr || block->getMatrix() == nullptr || board == nullptr ||
        board->getBoardGrid()->getMatrix() == nullptr)
    {
        return;
    }
    // Used for the preview, before the block is on the board, and again during placement, after
    // its cells were handed over. The block and its offset are passed along both times. When
    // something is missing, rows and columns are left as they came.
    GridCom* boardGrid = board->getBoardGrid();
    placementrules::checkForClearRowsAndCols(*boardGrid->getMatrix(), boxOf(boardGrid), *block->getMatrix(),
                                             boxOf(block), static_cast<int>(offset.y), static_cast<int>(offset.x), rows,
                                             columns);
}

// Reports the points before any cell is removed, so the score callback still finds the full lines
// on the board. It is called for drops that clear nothing as well.
void TableCom::checkClearAndRunFuctions(BlockCom* block, engine::Vec2 offset, engine::Vec2 lastCell)
{
    if (block == nullptr || board == nullptr || board->getBoardGrid()->getMatrix() == nullptr)
    {
        return;
    }
    std::vector<int> rows;
    std::vector<int> columns;
    checkForClearRowsAndCols(block, offset, rows, columns);
    const int points = placementrules::dropPoints(static_cast<int>(rows.size()), static_cast<int>(columns.size()),
                                                  block->getBlockScore());
    if (engine::Trace::isOn())
    {
        engine::Trace::record(
            "score", {{"points", engine::Value(points)}, {"rows", intList(rows)}, {"columns", intList(columns)}});
    }
    // A copy: the callback may replace itself.
    if (OnIncreaseScore increase = onIncreaseScore)
    {
        increase(points);
        // The callback may have taken the board away, so it is tested again before its matrix is
        // read.
        if (board == nullptr || board->getBoardGrid()->getMatrix() == nullptr)
        {
            return;
        }
    }
    const TableMatrix& boardMatrix = *board->getBoardGrid()->getMatrix();
    // The table's own frame fixes how far the clearing passes reach.
    const TableMatrix& frame = matrix != nullptr ? *matrix : boardMatrix;
    // lastCell is the cell placed last, with the row in y and the column in x. The plan gives each
    // removal its delay and says whether it plays the sound.
    const auto removals =
        placementrules::planRemovals(boardMatrix, rows, columns, frame.rowCount(), frame.columnCount(),
                                     static_cast<int>(lastCell.y), static_cast<int>(lastCell.x));
    for (const CellRemoval& removal : removals)
    {
        board->removeCellAt(removal.row, removal.column, true, removal.delay, removal.playSound);
    }
}

bool TableCom::checkBlockCanPlaceInBoard(BlockCom* block, bool alwaysFalse)
{
    // A block already placed never counts as playable, although it may still be in the list.
    // alwaysFalse forces a negative answer; the callers here pass false.
    if (block == nullptr || block->getIsReadyToRelease() || block->getMatrix() == nullptr || board == nullptr ||
        board->getBoardGrid()->getMatrix() == nullptr)
    {
        return false;
    }
    GridCom* boardGrid = board->getBoardGrid();
    const bool placeable =
        placementrules::canPlaceAnywhere(*boardGrid->getMatrix(), boxOf(boardGrid), *block->getMatrix(), boxOf(block));
    return placeable && !alwaysFalse;
}

// Also true for an empty tray or one whose blocks have all been placed, so the caller has to tell
// "nothing left to place" from "nothing fits".
bool TableCom::checkOutOfMove()
{
    for (const engine::RefPtr<BlockCom>& block : Blocks(blocks))
    {
        if (checkBlockCanPlaceInBoard(block.get(), false))
        {
            return false;
        }
    }
    return true;
}

// True for an empty list too.
bool TableCom::checkAllBlocksAlreadyRelease()
{
    for (const engine::RefPtr<BlockCom>& block : blocks)
    {
        if (block && !block->getIsReadyToRelease())
        {
            return false;
        }
    }
    return true;
}

engine::Vec2 TableCom::calculateOffsetFromPosition(engine::Vec2 position)
{
    // A node at (0, 0) means offset (0, 0): the block's cells keep their own row and column on the
    // board. With cells of 40, a node at (125, 79) gives column offset 3 and row offset 2.
    return engine::Vec2(cellsOf(position.x, cellSize.width), cellsOf(position.y, cellSize.height));
}

bool TableCom::hasEveryCellDrawn(BlockCom* block)
{
    if (block == nullptr || block->getMatrix() == nullptr)
    {
        return false;
    }
    const TableMatrix& shape = *block->getMatrix();
    const BlockCom::CellMap& cells = block->getCells();
    for (int r = 0; r < shape.rowCount(); ++r)
    {
        const auto& line = shape.grid[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(line.size()); ++c)
        {
            if (line[static_cast<size_t>(c)] == 0)
            {
                continue;
            }
            // Cells are keyed by (column, row), the reverse of the matrix index order. Empty
            // matrix cells need no drawing and are skipped above.
            const auto entry = cells.find(engine::Vec2(static_cast<float>(c), static_cast<float>(r)));
            if (entry == cells.end() || entry->second == nullptr || entry->second->getOwner() == nullptr)
            {
                return false;
            }
        }
    }
    return true;
}

bool TableCom::placeBlockOnBoard(BlockCom* block, int rowOffset, int columnOffset)
{
    if (block == nullptr || block->getMatrix() == nullptr || board == nullptr)
    {
        return false;
    }
    // The loop below uses each map entry without a check, so this test has to come first. It also
    // refuses a block that was placed before, because its entries are set to null.
    if (!hasEveryCellDrawn(block))
    {
        ENGINE_LOG_WARN("TABLE", "a block without its drawn cells cannot be placed");
        return false;
    }
    // Every callback below may change the tray, replace the board or take the table off its node.
    engine::RefPtr<TableCom> self(this);
    engine::RefPtr<BlockCom> keepBlock(block);
    engine::RefPtr<BoardCom> keepBoard(boardCom);
    // Holding the node also keeps its address from being reused, so the comparison in stillOn
    // cannot match a different node.
    engine::RefPtr<engine::Node> owner(getOwner());

    const TableMatrix& shape = *block->getMatrix();
    const CellBox box = boxOf(block);
    engine::Vec2 lastCell;
    BlockCom::CellMap& cells = block->getCells();
    // Goes from the bottom row up and from left to right, so lastCell ends as the rightmost filled
    // cell of the top row.
    for (int r = box.botRow; r <= box.topRow; ++r)
    {
        if (r < 0 || r >= shape.rowCount())
        {
            continue;
        }
        const auto& line = shape.grid[static_cast<size_t>(r)];
        for (int c = box.leftColumn; c <= box.rightColumn; ++c)
        {
            if (c < 0 || c >= static_cast<int>(line.size()) || line[static_cast<size_t>(c)] == 0)
            {
                continue;
            }
            const auto entry = cells.find(engine::Vec2(static_cast<float>(c), static_cast<float>(r)));
            // The block's own cell plus the offset is the board cell: row 1, column 0 with offsets
            // of 4 rows and 2 columns lands on row 5, column 2. The entry is then cleared, as the
            // cell now belongs to the board.
            board->addCellAt(entry->second, r + rowOffset, c + columnOffset);
            entry->second = nullptr;
            lastCell = engine::Vec2(static_cast<float>(c + columnOffset), static_cast<float>(r + rowOffset));
        }
    }

    checkClearAndRunFuctions(block, engine::Vec2(static_cast<float>(columnOffset), static_cast<float>(rowOffset)),
                             lastCell);
    // Set only after scoring and clearing, so during the score callback this block still counts as
    // not placed. From here on the tray checks leave it out.
    block->setIsReadyToRelease(true);
    if (!stillOn(owner.get()))
    {
        return true;
    }
    if (engine::Trace::isOn() && board != nullptr && board->getBoardGrid()->getMatrix() != nullptr)
    {
        engine::Trace::record(
            "board",
            {{"matrix", engine::Value(TableMatrix::convertMatrixToString(board->getBoardGrid()->getMatrix()->grid))}});
    }
    if (OnPlaceBlockInBoard placed = onPlaceBlockInBoard)
    {
        placed(this);
        if (!stillOn(owner.get()))
        {
            return true;
        }
    }
    // Applies only when a callback is set. Without one, a used-up tray goes on to the check below,
    // where no block is playable and onOutOfMove is called.
    if (onAllBlocksInBoard && checkAllBlocksAlreadyRelease())
    {
        // The next deal decides about the moves left; dimming now would show a stale tray.
        OnAllBlocksInBoard allPlaced = onAllBlocksInBoard;
        // Tells the callback whether the board is empty once the removals have been requested.
        allPlaced(board != nullptr && board->isVoidBoard());
        return true;
    }
    bool anyPlaceable = false;
    for (const engine::RefPtr<BlockCom>& other : Blocks(blocks))
    {
        // The loop does not stop at the first playable block, because each one has to be dimmed or
        // brightened for the new board.
        const bool placeable = checkBlockCanPlaceInBoard(other.get(), false);
        other->blurRenderer(!placeable);
        anyPlaceable = anyPlaceable || placeable;
    }
    if (onOutOfMove && !anyPlaceable)
    {
        // Touches are switched off before the callback, so a callback that deals new blocks or
        // enables touches again has the last word.
        setEnableTouchEventBlocks(false);
        OnOutOfMove outOfMove = onOutOfMove;
        outOfMove();
    }
    return true;
}
