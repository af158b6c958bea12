/*
 * Checks the placement rules of TableCom by calling it directly, with no touches: a drop either
 * lands or is refused, and a drop that lands moves cells, scores, clears full lines and reports
 * through callbacks. The table sits as a component on a bare node and works on a fake board, which
 * keeps its cells in a matrix and logs additions and removals. A typical test fills the tray and
 * the board, sets the callbacks, drops a block, then compares the log, the block's state and the
 * order of the events. Callbacks must be set before the drop, because the table reports during
 * that call.
 */
#include "core/BlockCom.h"
#include "core/CellCom.h"
#include "core/ResolutionManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "gameplay/BoardAccess.h"
#include "gameplay/TableCom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// A board of plain data: the matrix is the occupancy, as the real board keeps it.
class FakeBoard : public BoardAccess
{
  public:
    // The arguments of one removeCellAt call that really took a cell away, kept so that a test can
    // check the order and the delays of a clearing wave.
    struct Removal
    {
        int row, column;
        bool animate;
        float delay;
        bool playSound;
    };

    FakeBoard()
    {
        TableMatrix* m = TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS);
        // In the matrix 1 is an empty playable cell and 2 or more a taken one. Frame rows outside
        // this range keep the value the default matrix gave them.
        for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
        {
            m->grid[r].assign(FRAME_COLUMNS, 1);
        }
        grid = GridCom::create(m);
    }

    GridCom* getBoardGrid() override
    {
        return grid.get();
    }
    bool existCellAt(int row, int column) override
    {
        return value(row, column) >= 2;
    }
    void addCellAt(CellCom* cell, int row, int column) override
    {
        added.push_back({row, column});
        // Stored one above the colour type, because 1 already means empty: colour type 1 becomes
        // 2, the lowest value existCellAt counts as taken.
        value(row, column) = static_cast<int16_t>(cell->getCellColorType() + 1);
    }
    void removeCellAt(int row, int column, bool animate, float delay, bool playSound) override
    {
        // An empty cell is neither changed nor logged, so a cell asked for twice, as where a full
        // row and a full column cross, would be logged once, with the first delay.
        if (existCellAt(row, column))
        {
            value(row, column) = 1;
            removed.push_back({row, column, animate, delay, playSound});
        }
    }
    // Scans the whole frame, not just the playable rows. Removals write the matrix at once, so the
    // answer right after a clear does not wait for the delays to run out.
    bool isVoidBoard() override
    {
        for (const auto& row : grid->getMatrix()->grid)
        {
            for (int16_t v : row)
            {
                if (v >= 2)
                {
                    return false;
                }
            }
        }
        return true;
    }

    // Returns a reference, so tests can set a cell as well as read it. The indices are not checked
    // and must lie inside the frame.
    int16_t& value(int row, int column)
    {
        return grid->getMatrix()->grid[row][column];
    }
    void occupy(int row, int firstColumn, int lastColumn)
    {
        for (int c = firstColumn; c <= lastColumn; ++c)
        {
            value(row, c) = 4;
        }
    }
    // Full, but for isolated holes at (14, 9), (14, 7) and (12, 9): a single cell fits, nothing bigger, and
    // a single dropped on (14, 9) completes no line.
    void fillLeavingHoles()
    {
        fill();
        // Once a single fills this hole, the one in column 7 keeps row 14 open and the one in row
        // 12 keeps column 9 open. Those two do not touch, so a bar of two has no room.
        value(14, 9) = 1;
        value(14, 7) = 1;
        value(12, 9) = 1;
    }
    void fill()
    {
        for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
        {
            occupy(r, 0, FRAME_COLUMNS - 1);
        }
    }

    engine::RefPtr<GridCom> grid;
    std::vector<std::pair<int, int>> added;
    std::vector<Removal> removed;
};

// The layer keeps the table alive, and the table member is a plain pointer to it, so a test that
// removes the component must not use that pointer afterwards.
class TableComRulesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f),
                                                               engine::Size(640.0f, 1136.0f));
        layer = engine::Node::create();
        table = TableCom::create(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
        layer->addComponent(table);
        table->setBoard(&board);
    }
    void TearDown() override
    {
        layer->removeAllChildren();
        engine::AutoreleasePool::getInstance().clear();
        engine::setLogLevel(engine::LogLevel::Info);
    }

    // A tray block of `cells` (row, column) in colour 3, with a drag component to switch.
    BlockCom* addBlock(std::vector<std::pair<int, int>> cells)
    {
        engine::Node* node = engine::Node::create();
        // A plain component under the name the table looks up is enough to show whether dragging
        // was switched off, without any touch handling.
        engine::Component* draggable = engine::Component::create();
        draggable->setName(TableCom::DRAGGABLE_COMPONENT_NAME);
        node->addComponent(draggable);
        BlockCom* block = BlockCom::create(TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS));
        node->addComponent(block);
        layer->addChild(node, 1);
        TableMatrix* m = TableMatrix::createDefaultTableMatrix(FRAME_ROWS, FRAME_COLUMNS);
        for (auto [r, c] : cells)
        {
            m->grid[r][c] = 3;
        }
        block->changeMatrix(m);
        // The tray holds a reference of its own beside the node's, so dropping a block for good
        // means clearing both.
        table->getBlocks().push_back(block);
        return block;
    }

    static std::vector<std::pair<int, int>> bar(int length)
    {
        std::vector<std::pair<int, int>> cells;
        for (int c = 0; c < length; ++c)
        {
            cells.push_back({0, c});
        }
        return cells;
    }

    // Records the order in which the callbacks come.
    void recordCallbacks()
    {
        table->setOnIncreaseScore([this](int points) { events.push_back("score " + std::to_string(points)); });
        table->setOnPlaceBlockInBoard(
            [this](TableCom* t) { events.push_back(t == table ? "placed" : "placed by another table"); });
        table->setOnAllBlocksInBoard([this](bool empty) { events.push_back(empty ? "all, empty" : "all, not empty"); });
        table->setOnOutOfMove([this]() { events.push_back("out of moves"); });
    }

    engine::RefPtr<engine::Node> layer;
    TableCom* table = nullptr;
    FakeBoard board;
    std::vector<std::string> events;
};

TEST_F(TableComRulesTest, DropMovesCellsScoresAndClearsInAWave)
{
    BlockCom* bar5 = addBlock(bar(5));
    BlockCom* square = addBlock({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    addBlock({{0, 0}});
    recordCallbacks();
    // Columns 5 to 9 are taken, so the bar of five on columns 0 to 4 completes row 5.
    board.occupy(5, 5, 9);

    ASSERT_TRUE(table->checkDropBlockAvailable(bar5, 5, 0));
    table->placeBlockOnBoard(bar5, 5, 0);

    EXPECT_EQ(board.added, (std::vector<std::pair<int, int>>{{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}));
    for (const auto& [point, cell] : bar5->getCells())
    {
        EXPECT_EQ(cell, nullptr) << "every cell went to the board";
    }
    EXPECT_TRUE(bar5->getIsReadyToRelease());
    // The five cells give 5 points and the cleared row 10 more. Drops that clear nothing score
    // just their cells, 1 for a single and 3 for a bar of three.
    EXPECT_EQ(events, (std::vector<std::string>{"score 15", "placed"}));
    // Asserted, not just expected, because the loop below indexes ten entries.
    ASSERT_EQ(board.removed.size(), 10u);
    for (int c = 0; c < 10; ++c)
    {
        const FakeBoard::Removal& r = board.removed[c];
        EXPECT_EQ(r.row, 5);
        EXPECT_EQ(r.column, c);
        EXPECT_TRUE(r.animate);
        // The wave starts at column 4, where the bar ends, and spreads by 0.02 s a column: column
        // 0 waits 0.08 s and column 9 waits 0.10 s.
        EXPECT_FLOAT_EQ(r.delay, 0.02f * static_cast<float>(std::abs(4 - c)));
        EXPECT_TRUE(r.playSound);
    }
    // The blocks left are still placeable: not dimmed; the placed one cannot be placed again.
    EXPECT_EQ(square->getRenderer()->getOpacity(), 255);
    EXPECT_FALSE(table->checkBlockCanPlaceInBoard(bar5, false));
    EXPECT_TRUE(table->checkBlockCanPlaceInBoard(square, false));
    EXPECT_FALSE(table->checkBlockCanPlaceInBoard(square, true));
    EXPECT_FALSE(table->checkBlockCanPlaceInBoard(nullptr, false));
}

// The parameter: whether a placed cell stays on the board after the last block's line is cleared.
class TableComLastDropTest : public TableComRulesTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TableComLastDropTest, LastBlockReportsWhetherTheBoardIsEmpty)
{
    BlockCom* first = addBlock(bar(5));
    BlockCom* last = addBlock(bar(5));
    // Counts the first bar as placed, which makes the second one the last of the tray.
    first->setIsReadyToRelease(true);
    recordCallbacks();
    board.occupy(5, 5, 9);
    if (GetParam())
    {
        // The drop clears all of row 5, so this cell in row 7 alone decides whether the board is
        // reported as empty.
        board.value(7, 0) = 9;
    }
    table->placeBlockOnBoard(last, 5, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"score 15", "placed", GetParam() ? "all, not empty" : "all, empty"}));
}

INSTANTIATE_TEST_SUITE_P(CellLeft, TableComLastDropTest, ::testing::Bool());

TEST_F(TableComRulesTest, LastBlockLeavesTheOutOfMoveTestToTheNextDeal)
{
    BlockCom* first = addBlock(bar(2));
    BlockCom* last = addBlock({{0, 0}});
    first->setIsReadyToRelease(true);
    first->blurRenderer(false);
    recordCallbacks();
    board.fillLeavingHoles();
    table->placeBlockOnBoard(last, 14, 9);
    // The holes left have no room for a bar of two, but the one in the tray is already placed, so
    // the finished tray is reported and no end of moves.
    EXPECT_EQ(events, (std::vector<std::string>{"score 1", "placed", "all, not empty"}));
    EXPECT_EQ(first->getRenderer()->getOpacity(), 255) << "no dimming";
    EXPECT_TRUE(table->checkOutOfMove()) << "every block placed counts as out of moves";
    EXPECT_TRUE(table->checkAllBlocksAlreadyRelease());
}

TEST_F(TableComRulesTest, NoBlockLeftThatFitsEndsTheMoves)
{
    BlockCom* single = addBlock({{0, 0}});
    BlockCom* bar2 = addBlock(bar(2));
    BlockCom* bar3 = addBlock(bar(3));
    recordCallbacks();
    board.fillLeavingHoles();
    table->placeBlockOnBoard(single, 14, 9);
    EXPECT_EQ(events, (std::vector<std::string>{"score 1", "placed", "out of moves"}));
    EXPECT_EQ(bar2->getRenderer()->getOpacity(), 100);
    EXPECT_EQ(bar3->getRenderer()->getOpacity(), 100);
    // The switch-off covers the placed single too, not just the two bars that no longer fit.
    for (const engine::RefPtr<BlockCom>& block : table->getBlocks())
    {
        EXPECT_FALSE(block->getOwner()->getComponent(TableCom::DRAGGABLE_COMPONENT_NAME)->isEnabled());
    }
    EXPECT_TRUE(table->checkOutOfMove());
    // This tells a lost position from a finished tray, since checkOutOfMove is true for both.
    EXPECT_FALSE(table->checkAllBlocksAlreadyRelease());
}

TEST_F(TableComRulesTest, EveryCallbackMayBeMissing)
{
    BlockCom* single = addBlock({{0, 0}});
    BlockCom* bar2 = addBlock(bar(2));
    board.fillLeavingHoles();
    table->placeBlockOnBoard(single, 14, 9);
    EXPECT_TRUE(single->getIsReadyToRelease());
    EXPECT_EQ(bar2->getRenderer()->getOpacity(), 100) << "dimming still happens";
    EXPECT_TRUE(bar2->getOwner()->getComponent(TableCom::DRAGGABLE_COMPONENT_NAME)->isEnabled())
        << "touches are switched off only on the way to the game-over callback";
}

TEST_F(TableComRulesTest, ReleasePositionRoundsToTheNearestCell)
{
    const float w = table->getCellSize().width;
    struct Case
    {
        engine::Vec2 position;
        // x is the column and y the row, the reverse of the (row, column) order used by
        // placeBlockOnBoard.
        engine::Vec2 offset;
    };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, while 2.49 gives 2. A huge
    // position is held to a million cells either way.
    const Case cases[] = {
        {{2.5f * w, -2.5f * w}, {3, -3}},
        {{2.49f * w, 5.51f * w}, {2, 6}},
        {{-0.49f * w, 0.5f * w}, {0, 1}},
        {{1.0e30f, -1.0e30f}, {1.0e6f, -1.0e6f}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(table->calculateOffsetFromPosition(c.position), c.offset) << c.position.x << "," << c.position.y;
    }
}

TEST_F(TableComRulesTest, ReleaseWhereTheBlockDoesNotFitChangesNothing)
{
    BlockCom* bar3 = addBlock(bar(3));
    recordCallbacks();
    engine::Node* node = bar3->getOwner();
    // Full size, as during a drag, so that the 0.5 checked below proves the refusal shrank the
    // block again.
    bar3->getRenderer()->setScale(1.0f);
    const float w = table->getCellSize().width;
    // Column offset 8 puts the bar's last cell in column 10.
    EXPECT_TRUE(table->onDropBlocks(node, engine::Vec2(8 * w, 5 * w)));
    // The handler returned true although nothing landed, so its result does not tell a placement
    // from a refusal; the log and the events do.
    EXPECT_TRUE(board.added.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(bar3->getIsReadyToRelease());
    EXPECT_EQ(bar3->getRenderer()->getScale(), 0.5f);
    EXPECT_NE(node->getActionByTag(TableCom::MOVE_BACK_TAG), nullptr);

    // The same release one column to the left lands.
    EXPECT_TRUE(table->onDropBlocks(node, engine::Vec2(7 * w, 5 * w)));
    EXPECT_EQ(board.added, (std::vector<std::pair<int, int>>{{5, 7}, {5, 8}, {5, 9}}));
    EXPECT_TRUE(bar3->getIsReadyToRelease());
    EXPECT_EQ(events.front(), "score 3");
}

TEST_F(TableComRulesTest, CallbackThatEmptiesTheTrayAndRemovesTheTableLeavesNothingDangling)
{
    BlockCom* bar5 = addBlock(bar(5));
    addBlock({{0, 0}});
    addBlock(bar(2));
    recordCallbacks();
    board.occupy(5, 5, 9);
    // The placement callback drops the tray, its nodes and the table itself, and drains the pool: what the
    // table does after the callback must use none of them.
    table->setOnPlaceBlockInBoard([this](TableCom* t) {
        events.push_back("placed");
        t->getBlocks().clear();
        layer->removeAllChildren();
        layer->removeComponent(t);
        engine::AutoreleasePool::getInstance().clear();
    });
    // The callback lets go of the tray's and the node's references, so this one keeps the block
    // alive for the last check.
    engine::RefPtr<BlockCom> keep(bar5);
    EXPECT_TRUE(table->placeBlockOnBoard(bar5, 5, 0));
    // Two blocks were still unplaced, yet no event may follow the placement once the table has
    // been removed.
    EXPECT_EQ(events, (std::vector<std::string>{"score 15", "placed"}));
    EXPECT_TRUE(bar5->getIsReadyToRelease());
}

TEST_F(TableComRulesTest, BlockWithoutDrawnCellsIsNotPlacedSoBoardAndBlockAgree)
{
    BlockCom* bar3 = addBlock(bar(3));
    recordCallbacks();
    // This takes the drawn cells but leaves the matrix, so the fit test below still says yes and
    // the refusal has to come from placeBlockOnBoard.
    bar3->removeRenderer();
    ASSERT_TRUE(table->checkDropBlockAvailable(bar3, 5, 0)) << "the matrix alone would fit";
    EXPECT_FALSE(table->placeBlockOnBoard(bar3, 5, 0));
    EXPECT_TRUE(board.added.empty());
    EXPECT_TRUE(events.empty()) << "not scored";
    EXPECT_FALSE(bar3->getIsReadyToRelease());
    EXPECT_EQ(board.value(5, 0), 1);

    // The release handler takes it as a block that does not fit: back to the slot, nothing placed.
    const float w = table->getCellSize().width;
    EXPECT_TRUE(table->onDropBlocks(bar3->getOwner(), engine::Vec2(0.0f, 5 * w)));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(bar3->getIsReadyToRelease());
    EXPECT_NE(bar3->getOwner()->getActionByTag(TableCom::MOVE_BACK_TAG), nullptr);
}

TEST_F(TableComRulesTest, NoBlocksMeansOutOfMovesAndAllPlaced)
{
    // With an empty tray no block can speak against either answer: none can move and none is left
    // to place.
    EXPECT_TRUE(table->checkOutOfMove());
    EXPECT_TRUE(table->checkAllBlocksAlreadyRelease());
}

} // namespace
