// The tray on screen, driven by injected touches as a player's finger drives it.

#include "GameplayTestSupport.h"

#include "engine/scene/Sprite.h"

namespace
{

using gameplaytest::CELL;
using gameplaytest::GameplayTest;

class TableComDragTest : public GameplayTest
{
  protected:
    // An empty board with row 5 taken but for columns 0..2, and the tray [bar of 3, single, bar of 2].
    void SetUp() override
    {
        GameplayTest::SetUp();
        startWith(boardWith(row(5, 3, 9)), {bar(3, 4), blockOf({{0, 0}}, 6), bar(2, 8)});
    }
    bool grabs(int slot, engine::Vec2 at)
    {
        press(at);
        const bool grabbed = table()->getDraggingBlockNode() == node(slot);
        release(at);
        seconds(0.2); // a grabbed block flies back
        return grabbed;
    }
};

TEST_F(TableComDragTest, GrabBoxIsThreeCellsWideAndFourTallAroundTheSlot)
{
    const engine::Vec2 centre = slotCentre(0);
    struct Case
    {
        engine::Vec2 offset;
        bool grabs;
    } cases[] = {
        {{1.5f * CELL, 0.0f}, true},
        {{1.5f * CELL + 0.5f, 0.0f}, false},
        {{-1.5f * CELL, 2.0f * CELL}, true},
        {{0.0f, -2.0f * CELL - 0.5f}, false},
        {{0.0f, 0.0f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grabs(0, centre + c.offset), c.grabs) << c.offset.x << "," << c.offset.y;
}

TEST_F(TableComDragTest, GrabbedBlockIsLiftedFullSizeThreeCellsAboveTheFingerAndFollowsIt)
{
    const std::set<int> before = soundsNow();
    const engine::Vec2 finger = slotCentre(1) + engine::Vec2(20.0f, -10.0f);
    press(finger);
    EXPECT_EQ(table()->getDraggingBlockNode(), node(1));
    EXPECT_EQ(soundsSince(before), std::vector<std::string>{"sounds/tile_pop.mp3"});
    EXPECT_EQ(block(1)->getRenderer()->getScale(), 1.0f);
    EXPECT_EQ(node(1)->getLocalZOrder(), TableCom::DRAG_Z);

    // A move during the 0.07 s lift is not lost: the lift heads for the finger's new place.
    move(finger + engine::Vec2(30.0f, 40.0f));
    seconds(static_cast<double>(TableCom::LIFT_SECONDS));
    const engine::Vec2 centre = node(1)->getPosition() + block(1)->getRenderer()->getPosition();
    EXPECT_NEAR(centre.x, finger.x + 30.0f, 1e-3f);
    EXPECT_NEAR(centre.y, finger.y + 40.0f + 3.0f * CELL, 1e-3f);

    move(finger + engine::Vec2(-70.0f, 300.0f));
    const engine::Vec2 after = node(1)->getPosition() + block(1)->getRenderer()->getPosition();
    EXPECT_NEAR(after.x, finger.x - 70.0f, 1e-3f);
    EXPECT_NEAR(after.y, finger.y + 300.0f + 3.0f * CELL, 1e-3f);
}

TEST_F(TableComDragTest, LiftLandsOnTimeUnderAFingerThatMovesEveryFrame)
{
    // A flick: the finger moves at every frame from the grab to where the bar of 3 fits on row 6 and lets
    // go there four frames later. However often the lift is re-aimed, it lands 0.07 s after the grab.
    const engine::Vec2 from = slotCentre(0);
    const engine::Vec2 to = fingerFor(0, 6, 0);
    const double grabbed = director()->getGameTime();
    press(from);
    constexpr int MOVES = 4;
    for (int i = 1; i <= MOVES; ++i)
    {
        const engine::Vec2 finger = from + (to - from) * (static_cast<float>(i) / MOVES);
        move(finger);
        if (director()->getGameTime() - grabbed < static_cast<double>(TableCom::LIFT_SECONDS))
            continue;
        const engine::Vec2 centre = node(0)->getPosition() + block(0)->getRenderer()->getPosition();
        EXPECT_NEAR(centre.x, finger.x, 1e-3f) << "move " << i;
        EXPECT_NEAR(centre.y, finger.y + TableCom::LIFT_CELLS * CELL, 1e-3f) << "move " << i;
    }
    release(to);
    EXPECT_TRUE(block(0)->getIsReadyToRelease());
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(board()->existCellAt(6, c)) << "column " << c;
}

TEST_F(TableComDragTest, ReleaseHalfACellOffTheGridLandsOnTheRoundedOffset)
{
    // Bar of 3 at offset (5, 0) fills row 5's columns 0..2; the finger lets go 0.49 cells off.
    const std::set<int> before = soundsNow();
    dragSlotTo(0, fingerFor(0, 5, 0, engine::Vec2(0.49f * CELL, -0.49f * CELL)));
    EXPECT_TRUE(block(0)->getIsReadyToRelease());
    EXPECT_FALSE(board()->existCellAt(5, 0)) << "the completed row is cleared";
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    const std::vector<std::string> sounds = soundsSince(before);
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[1], "sounds/tile_place2.mp3");
    EXPECT_EQ(node(0)->getLocalZOrder(), TableCom::TRAY_Z);

    // The placed block's empty node cannot be grabbed until the next deal.
    seconds(0.2);
    press(slotCentre(0));
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    release(slotCentre(0));
}

TEST_F(TableComDragTest, RejectedBlockFliesBackAndCannotBeGrabbedOnTheWay)
{
    const engine::Vec2 home = block(0)->getStartPosOwner();
    const std::set<int> before = soundsNow();
    dragSlotTo(0, fingerFor(0, 5, 8)); // the bar would reach column 10
    EXPECT_FALSE(block(0)->getIsReadyToRelease());
    EXPECT_EQ(block(0)->getRenderer()->getScale(), TableCom::TRAY_SCALE);
    EXPECT_EQ(soundsSince(before).back(), "sounds/tile_wind.mp3");
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);

    ASSERT_NE(node(0)->getActionByTag(TableCom::MOVE_BACK_TAG), nullptr);
    press(slotCentre(0));
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr) << "not while it flies back";
    release(slotCentre(0));
    seconds(0.15);
    EXPECT_EQ(node(0)->getActionByTag(TableCom::MOVE_BACK_TAG), nullptr);
    EXPECT_EQ(node(0)->getPosition(), home);
    press(slotCentre(0));
    EXPECT_EQ(table()->getDraggingBlockNode(), node(0));
    release(slotCentre(0));
}

TEST_F(TableComDragTest, PreviewShowsShadowAndLinesOnlyWhenOnAndOnlyWhenTheOffsetChanges)
{
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on ? "preview on" : "preview off");
        table()->setIsShowNewEffect(on);
        press(slotCentre(0));
        seconds(gameplaytest::LIFT);
        move(fingerFor(0, 5, 0, engine::Vec2(10.0f, 0.0f)));
        CellCom* rowCell = board()->getCellAt(5, 5);
        EXPECT_EQ(block(0)->getShadow()->isVisible(), on);
        EXPECT_EQ(rowCell->getIsWrongSpr(), on) << "the row the bar completes takes the bar's colour";
        if (on)
        {
            EXPECT_EQ(block(0)->getShadow()->getPosition(), block(0)->calculateNodePosition(5.0f, 1.0f));
            EXPECT_EQ(table()->getLastPreviewCell(), engine::Vec2(0.0f, 5.0f));
            // Within the same offset nothing is recomputed: a hand-hidden shadow stays hidden.
            block(0)->hideShadow();
            move(fingerFor(0, 5, 0, engine::Vec2(-10.0f, 5.0f)));
            EXPECT_FALSE(block(0)->getShadow()->isVisible());
            // Where it does not fit, no shadow and no highlight.
            move(fingerFor(0, 6, 8));
            EXPECT_FALSE(block(0)->getShadow()->isVisible());
            EXPECT_FALSE(rowCell->getIsWrongSpr());
            move(fingerFor(0, 5, 0));
            EXPECT_TRUE(rowCell->getIsWrongSpr());
        }
        director()->injectTouchCancelled();
        frames(1);
        EXPECT_FALSE(block(0)->getShadow()->isVisible());
        EXPECT_FALSE(rowCell->getIsWrongSpr());
        seconds(0.2);
    }
}

TEST_F(TableComDragTest, CancelledTouchSendsTheBlockBack)
{
    table()->cancelDragBlock(); // no drag: nothing
    EXPECT_EQ(node(2)->getActionByTag(TableCom::MOVE_BACK_TAG), nullptr);

    press(slotCentre(2));
    seconds(0.1);
    const std::set<int> before = soundsNow();
    layer->cancelTouchDraggingBlock();
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    EXPECT_EQ(soundsSince(before), std::vector<std::string>{"sounds/tile_wind.mp3"});
    EXPECT_NE(node(2)->getActionByTag(TableCom::MOVE_BACK_TAG), nullptr);
    EXPECT_EQ(block(2)->getRenderer()->getScale(), TableCom::TRAY_SCALE);
    // The rest of that touch is ignored: letting go over the board places nothing.
    move(fingerFor(2, 6, 0));
    release(fingerFor(2, 6, 0));
    EXPECT_FALSE(block(2)->getIsReadyToRelease());

    // Switching the tray off ends a drag too.
    seconds(0.2);
    press(slotCentre(2));
    table()->setEnableTouchEventBlocks(false);
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    release(slotCentre(2));
    seconds(0.2);
    press(slotCentre(2));
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr) << "a disabled tray takes no touch";
    release(slotCentre(2));
}

TEST_F(TableComDragTest, SecondFingerGrabsNothingAndLeavesTheDragAlone)
{
    press(slotCentre(0));
    seconds(gameplaytest::LIFT);
    const engine::Vec2 second = slotCentre(1);
    const engine::Vec2 resting = node(1)->getPosition();
    const engine::Vec2 dragged = node(0)->getPosition();
    director()->injectTouchBegan(second, 1);
    frames(1);
    EXPECT_EQ(table()->getDraggingBlockNode(), node(0)) << "the first drag goes on";
    director()->injectTouchMoved(second + engine::Vec2(0.0f, 200.0f), 1);
    director()->injectTouchEnded(second + engine::Vec2(0.0f, 200.0f), 1);
    frames(1);
    EXPECT_EQ(node(1)->getPosition(), resting) << "the second finger moved nothing";
    EXPECT_EQ(node(0)->getPosition(), dragged) << "nor the dragged block";
    EXPECT_EQ(node(1)->getLocalZOrder(), TableCom::TRAY_Z);
    EXPECT_EQ(block(1)->getRenderer()->getScale(), TableCom::TRAY_SCALE);
    EXPECT_EQ(table()->getDraggingBlockNode(), node(0));
    move(fingerFor(0, 5, 0));
    release(fingerFor(0, 5, 0));
    EXPECT_TRUE(block(0)->getIsReadyToRelease());
}

TEST_F(TableComDragTest, DropOntoCellsAWaveIsStillClearingLands)
{
    // The bar completes row 5; while its cells fly off, the single goes where one of them was.
    dropSlotAt(0, 5, 0);
    ASSERT_TRUE(block(0)->getIsReadyToRelease());
    engine::RefPtr<engine::Node> leaving = nullptr;
    for (engine::Node* child : layer->getChildren())
        for (engine::Node* inBoard : child->getChildren())
            if (inBoard->getNumberOfRunningActions() > 0 &&
                inBoard->getPosition() == board()->calculateNodePosition(5, 9))
                leaving = inBoard;
    ASSERT_TRUE(leaving) << "the cell at (5, 9) is still flying off";

    dropSlotAt(1, 5, 9);
    EXPECT_TRUE(block(1)->getIsReadyToRelease());
    ASSERT_TRUE(board()->existCellAt(5, 9));
    EXPECT_EQ(board()->getMatrix()->grid[5][9], 7);
    EXPECT_NE(board()->getCellAt(5, 9)->getOwner(), leaving.get());
    seconds(1.0);
    EXPECT_EQ(leaving->getParent(), nullptr);
    EXPECT_TRUE(board()->existCellAt(5, 9)) << "the wave does not take the newcomer";
    EXPECT_NE(board()->getCellAt(5, 9)->getOwner()->getParent(), nullptr);
}

TEST_F(TableComDragTest, BlockWithoutItsDrawnCellsIsRefusedLikeOneThatDoesNotFit)
{
    // The board and the block must agree: a block whose drawing went (removeRenderer) mid-drag cannot put
    // values on the board.
    press(slotCentre(0));
    seconds(gameplaytest::LIFT);
    const engine::Vec2 fits = fingerFor(0, 5, 0);
    move(fits);
    block(0)->removeRenderer();
    int points = 0;
    table()->setOnIncreaseScore([&](int p) { points += p; });
    const std::set<int> before = soundsNow();
    release(fits);
    EXPECT_EQ(points, 0);
    EXPECT_FALSE(block(0)->getIsReadyToRelease());
    EXPECT_EQ(board()->getMatrix()->grid[5][0], 1);
    EXPECT_FALSE(board()->existCellAt(5, 0));
    EXPECT_EQ(soundsSince(before), std::vector<std::string>{"sounds/tile_wind.mp3"});
    EXPECT_NE(node(0)->getActionByTag(TableCom::MOVE_BACK_TAG), nullptr);

    // reset() removes every drawing: the table refuses the placement outright.
    table()->reset();
    EXPECT_FALSE(table()->placeBlockOnBoard(block(1), 5, 0));
    EXPECT_FALSE(block(1)->getIsReadyToRelease());
    EXPECT_EQ(board()->getMatrix()->grid[5][0], 1);
}

TEST_F(TableComDragTest, CallbackThatRemovesTheTableOrItsLayerEndsTheDropSafely)
{
    // The score callback takes the table off its layer, or the whole layer off the scene, and lets it go. The
    // drop must finish without touching a freed table, tray or board; a table no longer on its node calls
    // nothing more, a layer that merely left the scene still hears the placement.
    struct Case
    {
        const char* name;
        bool removeTable;
        std::vector<std::string> calls;
    } cases[] = {
        {"table removed", true, {"score"}},
        {"layer removed", false, {"score", "placed"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!layer)
            startWith(boardWith(row(5, 3, 9)), {bar(3, 4), blockOf({{0, 0}}, 6), bar(2, 8)});
        std::vector<std::string> calls;
        const bool removeTable = c.removeTable;
        table()->setOnIncreaseScore([&calls, this, removeTable](int) {
            calls.push_back("score");
            if (removeTable)
                layer->removeComponent(TableCom::COMPONENT_NAME);
            layer->removeFromParent();
            layer = nullptr;
            engine::AutoreleasePool::getInstance().clear();
        });
        table()->setOnPlaceBlockInBoard([&calls](TableCom*) { calls.push_back("placed"); });
        table()->setOnAllBlocksInBoard([&calls](bool) { calls.push_back("all placed"); });
        table()->setOnOutOfMove([&calls] { calls.push_back("out of moves"); });
        press(slotCentre(1));
        seconds(gameplaytest::LIFT);
        const engine::Vec2 to = fingerFor(1, 9, 9);
        move(to);
        release(to);
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(layer);
        seconds(1.0);
    }
}

} // namespace
