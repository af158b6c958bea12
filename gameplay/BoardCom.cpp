/*
 * Keeps the play board's placed cells in two parallel records, the matrix of numbers and a map
 * from place to cell component, and draws them as child nodes of the component's owner. On the
 * first scene entry it lays a background tile under each non-zero matrix place and builds cells
 * for values of 2 or more; later changes come through addCellAt and removeCellAt, which write both
 * records together. Highlighting and graying alter only the cells' pictures, never the matrix.
 * Lookups go through the map, so a cell written to the matrix alone would be invisible to them
 * once the board has been drawn.
 */
#include "gameplay/BoardCom.h"

#include "app/SoundManager.h"
#include "core/CellCom.h"
#include "core/ResolutionManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "ui/Util.h"

namespace
{

constexpr float CELL_SCALE_SECONDS = 0.1f;
constexpr float REMOVE_GROW_SCALE = 1.3f;
constexpr float REMOVE_GROW_SECONDS = 0.15f;
constexpr float REMOVE_SHRINK_SECONDS = 0.2f;
constexpr float REMOVE_TURN_DEGREES = 270.0f;
// The shrink ends 0.15 + 0.2 = 0.35 seconds in. A turn shorter than that would no longer decide
// when the removal is over.
static_assert(REMOVE_GROW_SECONDS + REMOVE_SHRINK_SECONDS <= BoardCom::REMOVE_SECONDS,
              "the turn sets the length of the removal");

// Column goes to x and row to y, so row 3, column 7 becomes (7, 3). Every access to the map must
// build its key here, or the same place would get two entries.
engine::Vec2 keyOf(int row, int column)
{
    return engine::Vec2(static_cast<float>(column), static_cast<float>(row));
}

} // namespace

BoardCom::BoardCom()
{
    setName(COMPONENT_NAME);
}

BoardCom* BoardCom::create(TableMatrix* matrix)
{
    return finishCreate(new BoardCom(), matrix);
}

// Rows outside the board range keep what createDefaultTableMatrix put there; the rows from first
// to last, both included, become empty places across the full frame width.
TableMatrix* BoardCom::createBoardMatrixForDefaultBoard()
{
    TableMatrix* board = TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS);
    for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
    {
        board->grid[static_cast<size_t>(r)].assign(FRAME_COLUMNS, 1);
    }
    return board;
}

bool BoardCom::init(TableMatrix* newMatrix)
{
    return GridCom::init(newMatrix);
}

// The cell side less 2 units, as a share of the picture's width, which leaves a gap between
// neighbours. With a side of 62 and a picture 120 wide the scale is 60 / 120 = 0.5.
float BoardCom::getCellScale() const
{
    const float side = ResolutionManager::getInstance()->getCellSize();
    const float pictureWidth = CellCom::tilePictureWidth();
    // Without the picture the cells keep their own size rather than dividing by zero.
    return pictureWidth > 0.0f ? (side - 2.0f) / pictureWidth : 1.0f;
}

// Accepts any place within the matrix, including those holding 0. It is also the null check that
// callers rely on before they write to the matrix.
bool BoardCom::isBoardCell(int row, int column) const
{
    return matrix != nullptr && row >= 0 && row < matrix->rowCount() && column >= 0 && column < matrix->columnCount();
}

void BoardCom::onEnter()
{
    GridCom::onEnter();
    // A board that leaves and re-enters the scene keeps what it drew; drawing again would lay a second set
    // of tiles and cells over the first.
    if (solidNode || getOwner() == nullptr)
    {
        return;
    }
    solidNode = engine::DrawNode::create();
    solidNode->setPosition(0.0f, 0.0f);
    getOwner()->addChild(solidNode.get(), SOLID_Z);
    drawSolid();
    loadCells();
}

void BoardCom::drawSolid()
{
    if (!solidNode || matrix == nullptr)
    {
        return;
    }
    const float side = ResolutionManager::getInstance()->getCellSize();
    for (int r = 0; r < matrix->rowCount(); ++r)
    {
        const auto& line = matrix->grid[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(line.size()); ++c)
        {
            // Only 0 is skipped. A placed cell gets a tile beneath it too, so the background is
            // already there when the cell is removed.
            if (line[static_cast<size_t>(c)] == 0)
            {
                continue;
            }
            engine::Sprite* tile = Util::createSprite(
                BOARD_TILE_PICTURE, calculateNodePosition(static_cast<float>(r), static_cast<float>(c)));
            if (tile == nullptr)
            {
                continue; // missing art: the board still plays, without its background
            }
            tile->setContentSize(engine::Size(side - 2.0f, side - 2.0f));
            solidNode->addChild(tile);
        }
    }
}

void BoardCom::loadCells()
{
    engine::Node* owner = getOwner();
    if (owner == nullptr || matrix == nullptr)
    {
        return;
    }
    const float cellScale = getCellScale();
    for (int r = 0; r < matrix->rowCount(); ++r)
    {
        const auto& line = matrix->grid[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(line.size()); ++c)
        {
            // The lookup creates a null entry for each place visited, so an entry in the map does
            // not by itself mean a cell; readers must test the pointer as well.
            engine::RefPtr<CellCom>& entry = cells[keyOf(r, c)];
            // A cell handed over before the first entry is already drawn.
            if (entry)
            {
                continue;
            }
            const int value = line[static_cast<size_t>(c)];
            if (value <= 1)
            {
                continue;
            }
            engine::Node* node = engine::Node::create();
            // Undoes the + 1 of addCellAt: a stored 4 is colour 3.
            CellCom* cell = CellCom::create(static_cast<CellColorType>(value - 1));
            if (node == nullptr || cell == nullptr)
            {
                continue;
            }
            node->setScale(cellScale);
            node->setCascadeOpacityEnabled(true);
            node->setPosition(calculateNodePosition(static_cast<float>(r), static_cast<float>(c)));
            node->addComponent(cell);
            owner->addChild(node, RESTORED_CELL_Z);
            entry = cell;
        }
    }
}

void BoardCom::addCellAt(CellCom* cell, int row, int column)
{
    engine::Node* owner = getOwner();
    engine::RefPtr<engine::Node> cellNode = cell != nullptr ? cell->getOwner() : nullptr;
    if (owner == nullptr || !cellNode || !isBoardCell(row, column))
    {
        ENGINE_LOG_WARN("BOARD", "addCellAt(%d, %d): no drawn cell or no such place; ignored", row, column);
        return;
    }
    if (existCellAt(row, column))
    {
        // The rules never drop onto a placed cell; should it happen, the newcomer wins and no cell is lost
        // from view without also leaving the matrix.
        removeCellAt(row, column, false, 0.0f, false);
    }
    // Detaching the node from its old parent may drop the last outside reference, so the node and
    // its cell are both held until the board has taken them over.
    engine::RefPtr<CellCom> keep(cell);
    cellNode->removeFromParentAndCleanup(true);
    owner->addChild(cellNode.get(), DROPPED_CELL_Z);
    // Started only after the move, because the cleanup above stops the node's running actions. It
    // brings the cell from its present scale to the board's.
    cellNode->runAction(engine::ScaleTo::create(CELL_SCALE_SECONDS, getCellScale()));
    cellNode->setPosition(calculateNodePosition(static_cast<float>(row), static_cast<float>(column)));
    cells[keyOf(row, column)] = cell;
    matrix->grid[static_cast<size_t>(row)][static_cast<size_t>(column)] =
        static_cast<int16_t>(cell->getCellColorType() + 1);
}

// Both records are cleared before any animation starts, so the place counts as empty at once and
// can take a new cell while the old one is still shrinking. A second call for the same place, as
// where a full row and column cross, finds nothing and returns.
void BoardCom::removeCellAt(int row, int column, bool animate, float delay, bool playSound)
{
    const auto entry = cells.find(keyOf(row, column));
    if (entry == cells.end() || !entry->second)
    {
        return;
    }
    // Keeps the cell alive once the map entry lets go of it.
    engine::RefPtr<CellCom> cell = entry->second;
    entry->second = nullptr;
    if (isBoardCell(row, column))
    {
        matrix->grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = 1;
    }
    engine::Node* node = cell->getOwner();
    if (node == nullptr)
    {
        return;
    }
    if (!animate)
    {
        node->removeFromParentAndCleanup(true);
        return;
    }
    // With a delay of 0.2 the cell is largest at 0.35 seconds and has shrunk to nothing at 0.55.
    // The scales are absolute, not multiples of the board's cell scale. The node leaves its parent
    // only when the turn, the longer part of the spawn, has ended.
    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::DelayTime::create(delay));
    if (playSound)
    {
        steps.push_back(
            engine::CallFunc::create([] { SoundManager::getInstance()->playSoundEffectClearRows(false, 1.0f); }));
    }
    steps.push_back(
        engine::Spawn::create(engine::Sequence::create(engine::ScaleTo::create(REMOVE_GROW_SECONDS, REMOVE_GROW_SCALE),
                                                       engine::ScaleTo::create(REMOVE_SHRINK_SECONDS, 0.0f)),
                              engine::RotateBy::create(REMOVE_SECONDS, REMOVE_TURN_DEGREES)));
    steps.push_back(engine::RemoveSelf::create(true));
    node->runAction(engine::Sequence::create(steps));
}

bool BoardCom::existCellAt(int row, int column)
{
    return getCellAt(row, column) != nullptr;
}

CellCom* BoardCom::getCellAt(int row, int column) const
{
    const auto entry = cells.find(keyOf(row, column));
    return entry != cells.end() ? entry->second.get() : nullptr;
}

// Removed cells leave null entries behind, so the map's size says nothing about whether the board
// is empty.
bool BoardCom::isVoidBoard()
{
    for (const auto& entry : cells)
    {
        if (entry.second)
        {
            return false;
        }
    }
    return true;
}

void BoardCom::highlightRowsColsWillClear(const std::vector<int>& rows, const std::vector<int>& columns,
                                          CellColorType colour)
{
    if (matrix == nullptr)
    {
        return;
    }
    // Cells already showing a substitute picture are passed over, so one at the crossing of a
    // listed row and column is changed once. To show another colour, call
    // removeHighlightClearRowsCols first.
    const auto recolour = [this, colour](int row, int column) {
        CellCom* cell = getCellAt(row, column);
        if (cell != nullptr && !cell->getIsWrongSpr())
        {
            cell->changeSprWithCustomCellColorType(colour);
        }
    };
    for (int row : rows)
    {
        for (int column = 0; column < matrix->columnCount(); ++column)
        {
            recolour(row, column);
        }
    }
    for (int column : columns)
    {
        for (int row = 0; row < matrix->rowCount(); ++row)
        {
            recolour(row, column);
        }
    }
}

void BoardCom::removeHighlightClearRowsCols()
{
    for (const auto& entry : cells)
    {
        if (entry.second && entry.second->getIsWrongSpr())
        {
            entry.second->changeSprWithCurrentCellColorType();
        }
    }
}

// Grays the cells one after another in row order, each a step later than the one before.
void BoardCom::grayAllAvailableCell(std::function<void()> callback)
{
    float delay = 0.0f;
    if (matrix != nullptr)
    {
        for (int r = 0; r < matrix->rowCount(); ++r)
        {
            for (int c = 0; c < matrix->columnCount(); ++c)
            {
                CellCom* cell = getCellAt(r, c);
                engine::Node* node = cell != nullptr ? cell->getOwner() : nullptr;
                if (node == nullptr)
                {
                    continue;
                }
                // The action lives on the cell's own node, which owns the cell: it cannot outlive it.
                node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                         engine::CallFunc::create([cell] { cell->grayCellSpr(); })));
                // Once the delay reaches the limit it stops growing, so on a crowded board the
                // remaining cells turn gray together instead of stretching the run.
                if (delay < GRAY_LIMIT)
                {
                    delay += GRAY_STEP;
                }
            }
        }
    }
    // The callback is timed on the owner, not on a cell, so it also comes when the board holds no
    // cells. Without an owner it is not called.
    if (engine::Node* owner = getOwner())
    {
        owner->runAction(engine::Sequence::create(engine::DelayTime::create(GRAY_LIMIT),
                                                  engine::CallFunc::create(std::move(callback))));
    }
}

// Changes the background tiles only; placed cells are children of the owner, not of solidNode.
// Before the first scene entry there are no tiles and the call does nothing.
void BoardCom::onChangeTheme(ThemeType theme)
{
    if (!solidNode)
    {
        return;
    }
    const uint8_t opacity = theme == ThemeType::Light ? LIGHT_TILE_OPACITY : DARK_TILE_OPACITY;
    for (engine::Node* tile : solidNode->getChildren())
    {
        tile->setOpacity(opacity);
    }
}
