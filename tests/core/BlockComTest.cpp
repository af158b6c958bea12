/*
 * Puts BlockCom, GridCom and CellCom on scene nodes and checks what they leave in the scene graph.
 * For a block the main step is changeMatrix: it redraws a renderer under the owner node and a
 * shadow under the owner's parent, and renews the cell map and score that the tests read back.
 * Screen setup, sprite frames and log level are global state, which is why the fixture sets or
 * clears them around each test.
 */
#include "core/BlockCom.h"

#include "core/CellCom.h"
#include "core/ResolutionManager.h"
#include "core/rules/BlockCatalogue.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>

namespace
{

// A block on a node under a parent, with 56-unit cells on a 640 x 1136 screen. No sprite sheet is loaded:
// the tiles are empty sprites, which is all the geometry needs.
class BlockComTest : public ::testing::Test
{
  protected:
    // The resolution must be set before a test creates a component, since a grid takes its cell
    // size and centre from it. The owner gets a parent because the shadow is hung there.
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f),
                                                               engine::Size(640.0f, 1136.0f));
        parent = engine::Node::create();
        owner = engine::Node::create();
        parent->addChild(owner.get());
    }
    // Undoes the global effects, so that frames loaded by one test do not give pictures to the
    // next. The nodes go first, before the pool drops what is left.
    void TearDown() override
    {
        parent->removeAllChildren();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::AutoreleasePool::getInstance().clear();
        engine::setLogLevel(engine::LogLevel::Info);
    }

    // The block has to be on the owner before changeMatrix is called, because the drawn nodes are
    // attached to the owner and its parent.
    BlockCom* attach(TableMatrix* matrix)
    {
        BlockCom* block = BlockCom::create(matrix);
        owner->addComponent(block);
        return block;
    }

    // Takes (row, column) pairs, while the cell map and the coordinates read back use Vec2(column,
    // row).
    static TableMatrix* frameWith(std::initializer_list<std::pair<int, int>> cells, int colour)
    {
        TableMatrix* m = TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS);
        for (auto [r, c] : cells)
        {
            m->grid[r][c] = static_cast<int16_t>(colour);
        }
        return m;
    }

    // Counted references of the fixture, so both nodes last for the whole test.
    engine::RefPtr<engine::Node> parent;
    engine::RefPtr<engine::Node> owner;
};

TEST_F(BlockComTest, GridTakesItsCellSizeAndCentreFromTheScreen)
{
    engine::Director* director = engine::Director::getInstance();
    // Called with one argument, setStandarResolution takes the screen from the director, so the
    // frame size has to be set first. A height of 1136 units on this frame leaves 1136 * 1080 /
    // 2340, about 524.3 units of width.
    director->setFrameSize(1080.0f, 2340.0f);
    ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f));
    engine::RefPtr<GridCom> grid = GridCom::create(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    // The director outlives the test, so its frame size is put back here; the next SetUp sets the
    // resolution again.
    director->setFrameSize(640.0f, 1136.0f);

    EXPECT_EQ(grid->getCellSize(), engine::Size(46.0f, 46.0f));
    const engine::Size visible(1136.0f * 1080.0f / 2340.0f, 1136.0f);
    EXPECT_NEAR(grid->getCenterPos().x, visible.width / 2, 1e-3f);
    EXPECT_NEAR(grid->getCenterPos().y, 568.0f, 1e-3f);
    const engine::Vec2 middle = grid->calculateNodePosition(8.5f, 4.5f);
    EXPECT_EQ(middle, grid->getCenterPos());
    // Row 0 is 8.5 cells below the centre: 568 - 391 = 177.
    EXPECT_FLOAT_EQ(grid->calculateNodePosition(0, 0).y, 568.0f - 8.5f * 46.0f);
}

TEST_F(BlockComTest, DrawsOneCellPerValueAndScoresThem)
{
    BlockCom* block = attach(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getRenderer(), nullptr) << "create does not draw";
    block->changeMatrix(frameWith({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, 7));

    EXPECT_EQ(block->getBlockScore(), 9);
    ASSERT_NE(block->getRenderer(), nullptr);
    EXPECT_EQ(block->getRenderer()->getParent(), owner.get());
    EXPECT_EQ(block->getRenderer()->getChildrenCount(), 9u);
    // The shadow is a sibling of the owner, so moving the owner does not carry it along.
    EXPECT_EQ(block->getShadow()->getParent(), parent.get());
    EXPECT_EQ(block->getShadow()->getChildrenCount(), 9u);
    EXPECT_FALSE(block->getShadow()->isVisible());
    EXPECT_EQ(block->getShadow()->getOpacity(), 150);
    // The map has an entry for each cell of the frame, null for the empty ones, so at() does not
    // throw for a point inside the frame.
    EXPECT_EQ(block->getCells().size(), static_cast<size_t>(FRAME_ROWS * FRAME_COLUMNS));
    for (const auto& [point, cell] : block->getCells())
    {
        const bool inSquare = point.x < 3 && point.y < 3;
        ASSERT_EQ(cell != nullptr, inSquare) << point.x << "," << point.y;
        if (cell != nullptr)
        {
            EXPECT_EQ(cell->getCellColorType(), 7);
        }
    }
    // The square's centre cell sits at the renderer's origin.
    CellCom* middle = block->getCells().at(engine::Vec2(1, 1));
    EXPECT_EQ(middle->getOwner()->getPosition(), engine::Vec2(0, 0));
    // The renderer stands on the shape's centre and the tiles are placed about it; for rows and
    // columns 0 to 2 that is cell (1, 1).
    EXPECT_EQ(block->getRenderer()->getPosition(), block->calculateNodePosition(1, 1));

    // Redrawing replaces the cells rather than adding to them.
    block->changeMatrix(frameWith({{0, 0}, {1, 0}, {2, 0}}, 2));
    EXPECT_EQ(block->getBlockScore(), 3);
    EXPECT_EQ(block->getRenderer()->getChildrenCount(), 3u);
    EXPECT_EQ(block->getShadow()->getChildrenCount(), 3u);
    // Rows 0 to 2 give (0 + 2) / 2 = 1, and a single column is its own centre.
    EXPECT_EQ(block->getCentreRow(), 1.0f);
    EXPECT_EQ(block->getCentreColumn(), 0.0f);
}

// Every colour a deal can give draws and scores, colour 1 included (one deal in ten).
TEST_F(BlockComTest, EveryColourDrawsItsCellsAndScoresThem)
{
    BlockCom* block = attach(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    // On a board the value 1 marks a free cell, but in a block's matrix it is a colour like the
    // others. A drawing rule that looked for values above 1 would lose such blocks.
    for (int colour = CELL_COLOR_FIRST; colour <= CELL_COLOR_LAST; ++colour)
    {
        block->changeMatrix(frameWith({{0, 0}, {0, 1}, {1, 0}}, colour));
        EXPECT_EQ(block->getBlockScore(), 3) << colour;
        ASSERT_NE(block->getRenderer(), nullptr) << colour;
        EXPECT_EQ(block->getRenderer()->getChildrenCount(), 3u) << colour;
        EXPECT_EQ(block->getShadow()->getChildrenCount(), 3u) << colour;
        for (const engine::Vec2& cell : {engine::Vec2(0, 0), engine::Vec2(1, 0), engine::Vec2(0, 1)})
        {
            ASSERT_NE(block->getCells().at(cell), nullptr) << colour;
            EXPECT_EQ(block->getCells().at(cell)->getCellColorType(), colour);
        }
    }
}

// With the tile pictures loaded as sheet frames: each cell shows the frame of its colour, scaled so that
// the picture of colour 1 leaves a 2-unit gap in a board cell; the shadow tiles keep the natural size.
TEST_F(BlockComTest, CellsShowTheirColoursFrameScaledToTheBoardCell)
{
    // With 60-unit pictures a board tile needs the scale (56 - 2) / 60 = 0.9, which cannot be
    // confused with the shadow's 1.
    constexpr int TILE_WIDTH = 60;
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithSurface(
        SDL_CreateRGBSurfaceWithFormat(0, TILE_WIDTH, TILE_WIDTH, 32, SDL_PIXELFORMAT_ARGB8888)));
    engine::Texture* texture = engine::Texture::createWithImage(image);
    // The image was made with new, so the test gives up its own reference once the texture has
    // been built.
    image->release();
    ASSERT_NE(texture, nullptr);
    // The frames cut the same rectangle from the same texture but are separate objects, so
    // comparing pointers below still tells the colours apart.
    for (int colour = CELL_COLOR_FIRST; colour <= CELL_COLOR_LAST; ++colour)
    {
        engine::SpriteFrameCache::getInstance().addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, TILE_WIDTH, TILE_WIDTH)),
            "tile_" + std::to_string(colour) + ".png");
    }
    auto frameOf = [](int colour) {
        return engine::SpriteFrameCache::getInstance().getSpriteFrameByName("tile_" + std::to_string(colour) + ".png");
    };

    BlockCom* block = attach(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    block->changeMatrix(frameWith({{0, 0}, {0, 1}}, 7));
    ASSERT_EQ(block->getBlockScore(), 2);
    for (engine::Node* tile : block->getShadow()->getChildren())
    {
        auto* sprite = dynamic_cast<engine::Sprite*>(tile);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFrame(), frameOf(7));
        EXPECT_EQ(sprite->getScale(), 1.0f);
    }
    CellCom* cell = block->getCells().at(engine::Vec2(1, 0));
    EXPECT_FLOAT_EQ(cell->getOwner()->getScale(), (56.0f - 2.0f) / TILE_WIDTH);
    cell->changeSprWithCurrentCellColorType();
    EXPECT_EQ(cell->getSprCell()->getSpriteFrame(), frameOf(7));
    // An explicit colour picks the picture in place of the cell's own 7.
    cell->changeSprWithCustomCellColorType(CELL_COLOR_10);
    EXPECT_EQ(cell->getSprCell()->getSpriteFrame(), frameOf(10));
}

TEST_F(BlockComTest, EmptyMatrixDrawsNothingAndKeepsTheBounds)
{
    BlockCom* block = attach(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    block->changeMatrix(frameWith({{0, 0}, {1, 0}, {2, 0}}, 4));
    // This matrix has no cell to measure, so the bounds stay those of the upright bar before it,
    // with its top at column 0, row 2.
    block->changeMatrix(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    EXPECT_EQ(block->getBlockScore(), 0);
    EXPECT_EQ(block->getRenderer()->getChildrenCount(), 0u);
    EXPECT_EQ(block->getShadow()->getChildrenCount(), 0u);
    EXPECT_EQ(block->getTopCoordinate(), engine::Vec2(0, 2));
    EXPECT_EQ(block->getBotCoordinate(), engine::Vec2(0, 0));
}

TEST_F(BlockComTest, ShadowTilesLieOnTheBoardCellsOfTheOffset)
{
    // Shape 7 turned twice: cells (0, 1), (1, 0), (1, 1).
    BlockCom* block = attach(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    block->changeMatrix(frameWith({{0, 1}, {1, 0}, {1, 1}}, 3));
    const int rowOffset = 5;
    const int columnOffset = 3;
    // The offset takes the cells to (5, 4), (6, 3) and (6, 4) on the board.
    block->showShadowRenderAtPos(rowOffset, columnOffset);
    engine::Node* shadow = block->getShadow();
    EXPECT_TRUE(shadow->isVisible());
    // Every tile, in the parent's space (where a node at (0, 0) draws each cell over the same cell of the
    // board), is on one of the board cells the drop would take.
    std::vector<engine::Vec2> expected = {block->calculateNodePosition(0 + rowOffset, 1 + columnOffset),
                                          block->calculateNodePosition(1 + rowOffset, 0 + columnOffset),
                                          block->calculateNodePosition(1 + rowOffset, 1 + columnOffset)};
    ASSERT_EQ(shadow->getChildrenCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const engine::Vec2 tile = shadow->getPosition() + shadow->getChildren()[i]->getPosition();
        EXPECT_NEAR(tile.x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(tile.y, expected[i].y, 1e-4f) << i;
    }
    block->hideShadow();
    EXPECT_FALSE(shadow->isVisible());
}

TEST_F(BlockComTest, TrayStatesDimMoveBackAndRemove)
{
    BlockCom* block = attach(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
    block->changeMatrix(frameWith({{0, 0}}, 1));
    block->blurRenderer(true);
    EXPECT_EQ(block->getRenderer()->getOpacity(), 100);
    block->blurRenderer(false);
    EXPECT_EQ(block->getRenderer()->getOpacity(), 255);

    block->setStartPosOwner(engine::Vec2(100, 200));
    owner->setPosition(400, 700);
    // The owner stands away from its start position, and the action that takes it back must be
    // found under tag 2, the number passed in. The action is not run, so the end position is not
    // covered here.
    block->moveBackBlock(2);
    EXPECT_NE(owner->getActionByTag(2), nullptr);

    block->removeRenderer();
    block->removeShadow();
    EXPECT_EQ(block->getRenderer(), nullptr);
    EXPECT_EQ(block->getShadow(), nullptr);
    EXPECT_EQ(owner->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // The key stays in the map with a null value; a pointer kept here would outlast the cell it
    // refers to.
    EXPECT_EQ(block->getCells().at(engine::Vec2(0, 0)), nullptr) << "the drawn cells went with the renderer";
}

// Two generators with the same seed run side by side. The shapes follow one another without
// reseeding, so a draw too many or too few in one of them puts the later ones out of step.
TEST_F(BlockComTest, CatalogueDrawsFromTheEngineGenerator)
{
    for (uint32_t seed : {1u, 99u, 12345u})
    {
        engine::random::setSeed(seed);
        std::mt19937 same(seed);
        for (int type = 2; type <= 10; ++type)
        {
            std::unique_ptr<TableMatrix> fromEngine(
                BlockCom::createTableMatrixForBlock(static_cast<BlockDefaulType>(type), CELL_COLOR_5, 0, 0));
            std::unique_ptr<TableMatrix> expected(blockcatalogue::createBlockMatrix(
                type, 5, 0, 0, [&same](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(same); }));
            ASSERT_EQ(fromEngine->grid, expected->grid) << seed << " " << type;
        }
        EXPECT_EQ(BlockCom::createTableMatrixForBlock(static_cast<BlockDefaulType>(11), CELL_COLOR_5, 0, 0), nullptr);
        EXPECT_EQ(engine::random::uniformInt(0, 1000000), std::uniform_int_distribution<int>(0, 1000000)(same))
            << "an unknown shape draws nothing";
    }
}

TEST_F(BlockComTest, CellShowsItsColourOrHides)
{
    engine::Node* node = engine::Node::create();
    CellCom* cell = CellCom::create(CELL_COLOR_4);
    node->addComponent(cell);
    owner->addChild(node);
    cell->changeSprWithCurrentCellColorType();
    ASSERT_NE(cell->getSprCell(), nullptr);
    EXPECT_EQ(cell->getSprCell()->getParent(), node);
    EXPECT_TRUE(cell->getSprCell()->isVisible());
    EXPECT_FALSE(cell->getIsWrongSpr());
    // 9 is not the cell's own colour 4, so the wrong-sprite flag goes up, which showing its own
    // colour had left down.
    cell->changeSprWithCustomCellColorType(CELL_COLOR_9);
    EXPECT_TRUE(cell->getIsWrongSpr());
    // Having no colour hides the sprite but does not remove it, so the grey program can still be
    // set on it afterwards.
    cell->reloadSprCell(CELL_COLOR_NONE);
    EXPECT_FALSE(cell->getSprCell()->isVisible());
    cell->grayCellSpr();
    EXPECT_EQ(cell->getSprCell()->getProgram(), engine::Program::Grey);
    EXPECT_EQ(node->getChildrenCount(), 1u) << "one sprite, reused";
}

} // namespace
