/*
 * Draws a block as two node trees built from one matrix: cells with components in a renderer on
 * the owner, and plain tiles in a shadow beside the owner. Creation only takes the matrix and
 * works out its bounds; reloadBlocksUIAndCalculateBlockScore makes the nodes on its first call and
 * refills them later. Both trees are laid out around the centre of the bounding cells, so the
 * bounds must be up to date before a redraw. Removing the renderer or the shadow drops its node,
 * and the next redraw makes a new one.
 */
#include "core/BlockCom.h"

#include "core/rules/BlockCatalogue.h"
#include "core/CellCom.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Node.h"
#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"

// Runs after GridCom's constructor, so this name replaces the one set there.
BlockCom::BlockCom()
{
    setName(COMPONENT_NAME);
}

BlockCom* BlockCom::create(TableMatrix* matrix)
{
    return finishCreate(new BlockCom(), matrix);
}

TableMatrix* BlockCom::createTableMatrixForBlock(BlockDefaulType shape, CellColorType colour, int rowOffset,
                                                 int columnOffset)
{
    return blockcatalogue::createBlockMatrix(shape, colour, rowOffset, columnOffset,
                                             [](int low, int high) { return engine::random::uniformInt(low, high); });
}

bool BlockCom::init(TableMatrix* newMatrix)
{
    return GridCom::init(newMatrix);
}

void BlockCom::changeMatrix(TableMatrix* replacement)
{
    // The bounds come before the redraw because the redraw centres on them. A null or all-zero
    // replacement keeps the old bounds; passing the current matrix deletes nothing and just
    // redraws it.
    replaceMatrix(replacement);
    calculateLimitCordinates();
    reloadBlocksUIAndCalculateBlockScore();
}

float BlockCom::getCentreRow()
{
    // May fall between two cells: bounding rows 8 and 9 give 8.5, rows 7 to 9 give 8.
    return botCoordinate.y + (topCoordinate.y - botCoordinate.y) * 0.5f;
}

float BlockCom::getCentreColumn()
{
    return leftCoordinate.x + (rightCoordinate.x - leftCoordinate.x) * 0.5f;
}

void BlockCom::reloadBlocksUIAndCalculateBlockScore()
{
    engine::Node* owner = getOwner();
    if (renderer)
    {
        // Only the children and the scale are reset; a dimmed renderer keeps its opacity through a
        // redraw.
        renderer->removeAllChildren();
        renderer->setScale(1.0f);
    }
    else
    {
        // The node is given its parent only here, when it is made; later redraws reuse it without
        // looking at the parent.
        renderer = engine::Node::create();
        renderer->setCascadeOpacityEnabled(true);
        if (owner != nullptr)
        {
            owner->addChild(renderer.get(), 1);
        }
    }
    if (shadow)
    {
        shadow->removeAllChildren();
    }
    else
    {
        shadow = engine::Node::create();
        shadow->setCascadeOpacityEnabled(true);
        shadow->setVisible(false);
        shadow->setOpacity(SHADOW_OPACITY);
        // Without a parent yet the shadow is kept but not shown anywhere.
        if (owner != nullptr && owner->getParent() != nullptr)
        {
            owner->getParent()->addChild(shadow.get());
        }
    }

    const float centreRow = getCentreRow();
    const float centreColumn = getCentreColumn();
    renderer->setPosition(calculateNodePosition(centreRow, centreColumn));
    // Cleared before the null check, so a block without a matrix ends with an empty map and score
    // 0.
    cells.clear();
    blockScore = 0;
    if (matrix == nullptr)
    {
        return;
    }

    const float side = cellSize.width;
    // Leaves a gap of 2 units between neighbouring cells: side 40 and a picture 76 wide give a
    // scale of 0.5, a tile 38 wide.
    const float pictureWidth = CellCom::tilePictureWidth();
    // A missing picture leaves the cells unscaled rather than dividing by zero.
    const float cellScale = pictureWidth > 0.0f ? (side - 2.0f) / pictureWidth : 1.0f;
    for (int r = 0; r < matrix->rowCount(); ++r)
    {
        const auto& row = matrix->grid[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size()); ++c)
        {
            const engine::Vec2 key(static_cast<float>(c), static_cast<float>(r));
            // Each place of the frame gets a key, so a lookup can tell an empty place from one
            // outside the matrix.
            cells[key] = nullptr;
            const int value = row[static_cast<size_t>(c)];
            if (value < 1)
            {
                continue;
            }
            // Relative to the renderer, which sits at the block's centre: with centre column 5 and
            // cell width 40, column 4 lies at -40.
            const engine::Vec2 offset((static_cast<float>(c) - centreColumn) * cellSize.width,
                                      (static_cast<float>(r) - centreRow) * cellSize.height);
            CellCom* cell = CellCom::create(static_cast<CellColorType>(value));
            engine::Node* cellNode = engine::Node::create();
            if (cell == nullptr || cellNode == nullptr)
            {
                continue;
            }
            cellNode->addComponent(cell);
            cellNode->setScale(cellScale);
            cellNode->setCascadeOpacityEnabled(true);
            cellNode->setPosition(offset);
            renderer->addChild(cellNode);
            // A plain pointer that does not keep the cell alive, which is why removeRenderer nulls
            // these entries.
            cells[key] = cell;
            ++blockScore;

            engine::Sprite* tile = CellCom::createTileSprite(value);
            tile->setPosition(offset);
            shadow->addChild(tile);
        }
    }
}

void BlockCom::blurRenderer(bool dimmed)
{
    if (renderer)
    {
        renderer->setOpacity(dimmed ? DIMMED_OPACITY : 255);
    }
}

void BlockCom::moveBackBlock(int tag)
{
    engine::Node* owner = getOwner();
    if (owner == nullptr)
    {
        return;
    }
    // An earlier move left running would go on setting the position alongside the new one.
    owner->stopAllActions();
    engine::MoveTo* move = engine::MoveTo::create(MOVE_BACK_SECONDS, startPosOwner);
    move->setTag(tag);
    owner->runAction(move);
}

void BlockCom::showShadowRenderAtPos(int rowOffset, int columnOffset)
{
    if (!shadow)
    {
        return;
    }
    // The tiles keep their offsets from the block's centre, so moving that centre by whole cells
    // moves them all: centre row 8.5 with offset -3 gives 5.5.
    shadow->setPosition(calculateNodePosition(getCentreRow() + static_cast<float>(rowOffset),
                                              getCentreColumn() + static_cast<float>(columnOffset)));
    shadow->setVisible(true);
}

void BlockCom::hideShadow()
{
    if (shadow)
    {
        shadow->setVisible(false);
    }
}

void BlockCom::removeShadow()
{
    if (shadow)
    {
        shadow->removeFromParent();
        shadow = nullptr;
    }
}

// The score keeps its last value; only a redraw or setBlockScore changes it.
void BlockCom::removeRenderer()
{
    if (renderer)
    {
        renderer->removeFromParent();
        renderer = nullptr;
    }
    // The drawn cells went with the renderer.
    for (auto& entry : cells)
    {
        entry.second = nullptr;
    }
}

int BlockCom::getId()
{
    return id;
}

void BlockCom::setId(int slot)
{
    id = slot;
}

engine::Vec2 BlockCom::getStartPosOwner()
{
    return startPosOwner;
}

void BlockCom::setStartPosOwner(engine::Vec2 position)
{
    startPosOwner = position;
}

bool BlockCom::getIsReadyToRelease()
{
    return isReadyToRelease;
}

void BlockCom::setIsReadyToRelease(bool ready)
{
    isReadyToRelease = ready;
}

int BlockCom::getBlockScore()
{
    return blockScore;
}

// Holds until the next redraw, which counts the cells again.
void BlockCom::setBlockScore(int score)
{
    blockScore = score;
}
