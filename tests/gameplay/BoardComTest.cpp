/*
 * Shows a board through the gameplay layer's table and checks that its matrix, its cell nodes and
 * its timed effects agree. A matrix holds 1 for an empty place and the colour type plus 1 for a
 * taken one, so 6 in the grid is a cell of colour 5. show() builds the layer and board, and
 * looseCell() supplies a cell from elsewhere to hand over. Checks made straight after a call cover
 * state that changes at once; those after frames() or seconds() cover the animations.
 */
#include "GameplayTestSupport.h"

#include "engine/actions/ActionInterval.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"

namespace
{

using gameplaytest::CELL;
using gameplaytest::GameplayTest;

// A board on its own node in the running scene, as the table makes it.
class BoardComTest : public GameplayTest
{
  protected:
    BoardCom* show(TableMatrix* matrix)
    {
        // The layer has to exist first, because table() is reached through it.
        makeLayer();
        BoardCom* created = table()->addBoard(matrix);
        frames(1);
        return created;
    }
    // A drawn cell of `colour` on a node under a block-like parent, as a tray block holds it.
    CellCom* looseCell(int colour)
    {
        // The holder is in the scene but apart from the board, so handing the cell over is a real
        // change of parent.
        engine::Node* holder = engine::Node::create();
        layer->addChild(holder);
        engine::Node* node = engine::Node::create();
        CellCom* cell = CellCom::create(static_cast<CellColorType>(colour));
        node->addComponent(cell);
        holder->addChild(node);
        return cell;
    }
};

TEST_F(BoardComTest, SavedBoardShowsItsCellsOverOneTilePerBoardCell)
{
    TableMatrix* saved = BoardCom::createBoardMatrixForDefaultBoard();
    saved->grid[7][3] = 6;
    BoardCom* b = show(saved);

    ASSERT_NE(b->getSolidNode(), nullptr);
    // Ten rows of ten columns; the first tile belongs to row 5, column 0, where the visible board
    // begins.
    EXPECT_EQ(b->getSolidNode()->getChildrenCount(), 100u);
    const engine::Node* tile = b->getSolidNode()->getChildren().front();
    // A tile is 2 units smaller than its cell, 54 against 56, which leaves a gap between
    // neighbours.
    EXPECT_EQ(tile->getContentSize(), engine::Size(CELL - 2.0f, CELL - 2.0f));
    EXPECT_EQ(tile->getPosition(), b->calculateNodePosition(5.0f, 0.0f));

    ASSERT_TRUE(b->existCellAt(7, 3));
    CellCom* cell = b->getCellAt(7, 3);
    // The grid value 6 less 1.
    EXPECT_EQ(cell->getCellColorType(), 5);
    EXPECT_EQ(cell->getOwner()->getLocalZOrder(), BoardCom::RESTORED_CELL_Z);
    EXPECT_EQ(cell->getOwner()->getPosition(), b->calculateNodePosition(7.0f, 3.0f));
    EXPECT_FLOAT_EQ(cell->getOwner()->getScale(), b->getCellScale());
    EXPECT_FALSE(b->existCellAt(7, 4));
    EXPECT_FALSE(b->isVoidBoard());

    // Leaving and re-entering the scene draws nothing twice.
    engine::RefPtr<LayerGameplay> keep = layer;
    layer->removeFromParentAndCleanup(false);
    scene->addChild(layer.get());
    EXPECT_EQ(b->getSolidNode()->getChildrenCount(), 100u);
    // The same pointer shows that the cell was kept, not replaced by an equal one.
    EXPECT_EQ(b->getCellAt(7, 3), cell);
}

TEST_F(BoardComTest, ThemeSetsTheBackgroundTileOpacity)
{
    BoardCom* b = show(BoardCom::createBoardMatrixForDefaultBoard());
    // The value 7 gets the opacity of Dark. It comes after Light so that 50 must be set anew and
    // cannot be left over from the first pass.
    for (auto [theme, opacity] : {std::pair{ThemeType::Dark, 50}, {ThemeType::Light, 250}, {ThemeType(7), 50}})
    {
        b->onChangeTheme(theme);
        for (const engine::Node* tile : b->getSolidNode()->getChildren())
            ASSERT_EQ(tile->getOpacity(), opacity);
    }
}

TEST_F(BoardComTest, HandedOverCellMovesOntoTheBoardAndIntoTheMatrix)
{
    BoardCom* b = show(BoardCom::createBoardMatrixForDefaultBoard());
    CellCom* cell = looseCell(4);
    engine::RefPtr<engine::Node> cellNode = cell->getOwner();

    // Parent, order, position and matrix are checked with no frame in between, so they must be
    // right when the call returns; the scale is given 0.1 s to settle.
    b->addCellAt(cell, 9, 2);
    EXPECT_EQ(cellNode->getParent(), b->getOwner());
    EXPECT_EQ(cellNode->getLocalZOrder(), BoardCom::DROPPED_CELL_Z);
    EXPECT_EQ(cellNode->getPosition(), b->calculateNodePosition(9.0f, 2.0f));
    // Colour 4 is stored as 5.
    EXPECT_EQ(b->getMatrix()->grid[9][2], 5);
    EXPECT_TRUE(b->existCellAt(9, 2));
    seconds(0.1);
    EXPECT_FLOAT_EQ(cellNode->getScale(), b->getCellScale());
}

TEST_F(BoardComTest, RemovalFreesThePlaceAtOnceAndAnimatesAfterItsDelay)
{
    BoardCom* b = show(boardWith({{5, 0}, {5, 1}}));
    // These references keep the nodes alive after the board drops them, so that getParent() can be
    // asked later.
    engine::RefPtr<engine::Node> first = b->getCellAt(5, 0)->getOwner();
    engine::RefPtr<engine::Node> second = b->getCellAt(5, 1)->getOwner();
    const std::set<int> before = soundsNow();

    b->removeCellAt(6, 6, true, 0.0f, true); // nothing there
    EXPECT_TRUE(soundsSince(before).empty());
    // The two delays differ by 0.02 s so that the ends can be told apart: 0.1 + 0.65 = 0.75 s for
    // the first and 0.77 s for the second.
    b->removeCellAt(5, 0, true, 0.1f, true);
    b->removeCellAt(5, 1, true, 0.12f, false);

    // The board's state changes at once; the rules see an empty board before the animation ends.
    EXPECT_FALSE(b->existCellAt(5, 0));
    EXPECT_EQ(b->getMatrix()->grid[5][0], 1);
    EXPECT_EQ(b->getMatrix()->grid[5][1], 1);
    EXPECT_TRUE(b->isVoidBoard());

    seconds(0.05);
    EXPECT_TRUE(soundsSince(before).empty()) << "the sound waits for the delay";
    // Now at 0.15 s, past both delays, so a sound from the second cell would have started as well.
    seconds(0.1);
    EXPECT_EQ(soundsSince(before), std::vector<std::string>{"sounds/tile_place2.mp3"})
        << "one sound: only the cell asked to play it did";
    EXPECT_NE(first->getParent(), nullptr);
    // Now at 0.75 s: the first node is due to go and the second has 0.02 s left.
    seconds(0.6);
    EXPECT_EQ(first->getParent(), nullptr) << "gone after delay + 0.65 s";
    EXPECT_NE(second->getParent(), nullptr);
    seconds(0.02);
    EXPECT_EQ(second->getParent(), nullptr);

    // Without animation the node goes at once.
    CellCom* cell = looseCell(2);
    engine::RefPtr<engine::Node> third = cell->getOwner();
    b->addCellAt(cell, 8, 8);
    b->removeCellAt(8, 8, false, 0.0f, false);
    EXPECT_EQ(third->getParent(), nullptr);
}

TEST_F(BoardComTest, HighlightRecoloursEachPlacedCellOnceUntilRemoved)
{
    BoardCom* b = show(boardWith({{6, 0}, {6, 9}, {8, 4}}, 5));
    CellCom* inRow = b->getCellAt(6, 0);
    CellCom* sameColour = b->getCellAt(6, 9);
    // Changed before the highlight so that row 6 holds one cell that differs from the highlight
    // colour and one that already has it.
    sameColour->setCellColorType(CELL_COLOR_2);
    CellCom* inColumn = b->getCellAt(8, 4);

    // Row 6 and column 4 are given as separate sets; (8, 4) is reached through its column alone.
    b->highlightRowsColsWillClear({6}, {4}, CELL_COLOR_2);
    EXPECT_TRUE(inRow->getIsWrongSpr());
    EXPECT_TRUE(inColumn->getIsWrongSpr());
    EXPECT_FALSE(sameColour->getIsWrongSpr()) << "a cell already of that colour is not a preview";

    // A second highlight does not recolour a cell that already shows a preview.
    engine::SpriteFrame* previewFrame = inRow->getSprCell()->getSpriteFrame();
    b->highlightRowsColsWillClear({6}, {}, CELL_COLOR_9);
    EXPECT_EQ(inRow->getSprCell()->getSpriteFrame(), previewFrame);

    // The cell returns to its own colour 5, not to either highlight colour.
    b->removeHighlightClearRowsCols();
    EXPECT_FALSE(inRow->getIsWrongSpr());
    EXPECT_FALSE(inColumn->getIsWrongSpr());
    EXPECT_EQ(inRow->getSprCell()->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("tile_5.png"));
}

TEST_F(BoardComTest, GreyingWalksTheCellsInRowMajorOrderAndCallsBackAfterOneAndAHalfSeconds)
{
    // Fills seven rows from the top of the board, left to right: entry 23 is column 3 of the third
    // row. The index is thus the cell's place in the greying order.
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < 70; ++i)
        cells.push_back({BOARD_FIRST_ROW + i / 10, i % 10});
    BoardCom* b = show(boardWith(cells));
    bool called = false;
    double calledAt = -1.0;
    const double start = director()->getGameTime();
    b->grayAllAvailableCell([&] {
        called = true;
        calledAt = director()->getGameTime() - start;
    });
    const auto grey = [&](int i) {
        return b->getCellAt(cells[static_cast<size_t>(i)].first, cells[static_cast<size_t>(i)].second)
                   ->getSprCell()
                   ->getProgram() == engine::Program::Grey;
    };

    // One frame is about 0.017 s, short of the 0.023 s step at which the second cell follows.
    frames(1);
    EXPECT_TRUE(grey(0));
    EXPECT_FALSE(grey(1));
    // The clock is now near 0.25 s. Cell 10 was due at 0.23 s and cell 12 is due at 0.276 s; cell
    // 11, at 0.253 s, is too close to a frame edge to check.
    seconds(0.023 * 10);
    EXPECT_TRUE(grey(10));
    EXPECT_FALSE(grey(12));
    // Takes off the time already run and, rounded up to whole frames, stops at about 1.517 s. That
    // is past cell 65 at 1.495 s and the callback at 1.5 s, but just before 1.518 s.
    seconds(1.5 - 0.023 * 10 - 1.0 / 60);
    EXPECT_TRUE(called);
    EXPECT_NEAR(calledAt, 1.5, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(grey(65));
    for (int i = 66; i < 70; ++i)
        EXPECT_FALSE(grey(i)) << "cell " << i << " greys at 1.518 s, after the callback";
    // Stops at about 1.567 s, where cell 69 must be grey too. At 0.023 s a cell it would be due at
    // 1.587 s, so the delay may not keep growing up to the last cell.
    seconds(0.034);
    for (int i = 66; i < 70; ++i)
        EXPECT_TRUE(grey(i)) << i;
}

} // namespace
