#include "gameplay/TableCom.h"

#include "core/BlockCom.h"
#include "core/CellCom.h"
#include "core/rules/PlacementRules.h"
#include "engine/scene/Node.h"
#include "gameplay/BoardAccess.h"

#include <cmath>

namespace
{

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
    if (!(cell > 0.0f) || !std::isfinite(distance))
    {
        return 0.0f;
    }
    constexpr float LIMIT = 1.0e6f;
    return std::round(std::fmax(-LIMIT, std::fmin(LIMIT, distance / cell)));
}

} // namespace

TableCom::TableCom()
{
    setName(COMPONENT_NAME);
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

bool TableCom::checkDropBlockAvailable(BlockCom* block, int rowOffset, int columnOffset)
{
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
    GridCom* boardGrid = board->getBoardGrid();
    placementrules::checkForClearRowsAndCols(*boardGrid->getMatrix(), boxOf(boardGrid), *block->getMatrix(),
                                             boxOf(block), static_cast<int>(offset.y), static_cast<int>(offset.x), rows,
                                             columns);
}

void TableCom::checkClearAndRunFuctions(BlockCom* block, engine::Vec2 offset, engine::Vec2 lastCell)
{
    if (block == nullptr || board == nullptr || board->getBoardGrid()->getMatrix() == nullptr)
    {
        return;
    }
    std::vector<int> rows;
    std::vector<int> columns;
    checkForClearRowsAndCols(block, offset, rows, columns);
    if (onIncreaseScore)
    {
        onIncreaseScore(placementrules::dropPoints(static_cast<int>(rows.size()), static_cast<int>(columns.size()),
                                                   block->getBlockScore()));
    }
    const TableMatrix& boardMatrix = *board->getBoardGrid()->getMatrix();
    // The table's own frame fixes how far the clearing passes reach.
    const TableMatrix& frame = matrix != nullptr ? *matrix : boardMatrix;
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

bool TableCom::checkOutOfMove()
{
    for (BlockCom* block : blocks)
    {
        if (checkBlockCanPlaceInBoard(block, false))
        {
            return false;
        }
    }
    return true;
}

bool TableCom::checkAllBlocksAlreadyRelease()
{
    for (BlockCom* block : blocks)
    {
        if (block != nullptr && !block->getIsReadyToRelease())
        {
            return false;
        }
    }
    return true;
}

engine::Vec2 TableCom::calculateOffsetFromPosition(engine::Vec2 position)
{
    return engine::Vec2(cellsOf(position.x, cellSize.width), cellsOf(position.y, cellSize.height));
}

void TableCom::placeBlockOnBoard(BlockCom* block, int rowOffset, int columnOffset)
{
    if (block == nullptr || block->getMatrix() == nullptr || board == nullptr)
    {
        return;
    }
    const TableMatrix& shape = *block->getMatrix();
    const CellBox box = boxOf(block);
    engine::Vec2 lastCell;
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
            const engine::Vec2 key(static_cast<float>(c), static_cast<float>(r));
            auto& cells = block->getCells();
            auto entry = cells.find(key);
            CellCom* cell = entry != cells.end() ? entry->second : nullptr;
            if (cell != nullptr)
            {
                board->addCellAt(cell, r + rowOffset, c + columnOffset);
                entry->second = nullptr;
            }
            lastCell = engine::Vec2(static_cast<float>(c + columnOffset), static_cast<float>(r + rowOffset));
        }
    }

    checkClearAndRunFuctions(block, engine::Vec2(static_cast<float>(columnOffset), static_cast<float>(rowOffset)),
                             lastCell);
    block->setIsReadyToRelease(true);
    if (onPlaceBlockInBoard)
    {
        onPlaceBlockInBoard(this);
    }
    if (onAllBlocksInBoard && checkAllBlocksAlreadyRelease())
    {
        // The next deal decides about the moves left; dimming now would show a stale tray.
        onAllBlocksInBoard(board->isVoidBoard());
        return;
    }
    bool anyPlaceable = false;
    for (BlockCom* other : blocks)
    {
        const bool placeable = checkBlockCanPlaceInBoard(other, false);
        if (other != nullptr)
        {
            other->blurRenderer(!placeable);
        }
        anyPlaceable = anyPlaceable || placeable;
    }
    if (onOutOfMove && !anyPlaceable)
    {
        setEnableTouchEventBlocks(false);
        onOutOfMove();
    }
}

BlockCom* TableCom::findBlockOf(engine::Node* node)
{
    return node != nullptr ? node->getComponent<BlockCom>(BlockCom::COMPONENT_NAME) : nullptr;
}

bool TableCom::onDropBlocks(engine::Node* node, engine::Vec2 position)
{
    BlockCom* block = findBlockOf(node);
    if (block == nullptr)
    {
        return true;
    }
    const engine::Vec2 offset = calculateOffsetFromPosition(position);
    const int rowOffset = static_cast<int>(offset.y);
    const int columnOffset = static_cast<int>(offset.x);
    block->moveBackBlock(MOVE_BACK_TAG);
    if (!checkDropBlockAvailable(block, rowOffset, columnOffset))
    {
        if (block->getRenderer() != nullptr)
        {
            block->getRenderer()->setScale(TRAY_SCALE);
        }
        return true;
    }
    node->setLocalZOrder(1);
    placeBlockOnBoard(block, rowOffset, columnOffset);
    return true;
}

void TableCom::setEnableTouchEventBlocks(bool enabled)
{
    for (BlockCom* block : blocks)
    {
        engine::Node* owner = block != nullptr ? block->getOwner() : nullptr;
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
