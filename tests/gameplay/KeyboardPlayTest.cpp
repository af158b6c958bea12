// Keyboard play: the tray driven by injected keys, alone and mixed with fingers.

#include "GameplayTestSupport.h"

#include "core/rules/PlacementRules.h"
#include "engine/base/Trace.h"
#include "engine/events/Event.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/FocusNavigator.h"
#include "gameplay/KeyboardPlayCom.h"

#include <algorithm>
#include <map>

namespace
{

using engine::KeyCode;
using gameplaytest::CELL;
using gameplaytest::GameplayTest;
using gameplaytest::LIFT;

// One trace event as the sink received it. The fields are copied, so a record stays readable after
// the call that reported it has returned.
struct Record
{
    std::string kind;
    engine::TraceFields fields;
    // Fields are searched in order and the first match wins. An absent name yields a reference to
    // one shared default-built Value, so a lookup neither throws nor leaves a dangling reference.
    const engine::Value& operator[](const std::string& name) const
    {
        static const engine::Value none;
        for (const auto& [key, value] : fields)
            if (key == name)
                return value;
        return none;
    }
};

// Each test plays by injected keys and then compares three views of the result: what the table and
// the key component say, the trace records, and the points the layer reported.
class KeyboardPlayTest : public GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // The sink captures this fixture by pointer, so it has to be taken off again before the
        // fixture goes away.
        engine::Trace::setSink([this](const std::string& kind, const engine::TraceFields& fields) {
            records.push_back(Record{kind, fields});
        });
    }
    void TearDown() override
    {
        // Cleared before the base tears the scene down, so nothing traced during that teardown is
        // added to the records.
        engine::Trace::setSink(nullptr);
        GameplayTest::TearDown();
    }
    // A layer that adds up the points it reports, in the scene.
    void makeCountingLayer()
    {
        layer = LayerGameplay::create();
        // Gains are added up over the whole life of the fixture. A test that starts a second game
        // has to set points back to zero itself.
        layer->setOnIncreaseScore([this](int gained) { points += gained; });
        scene->addChild(layer.get(), 2);
    }
    // An empty board but for row 5's columns 3..9, and the tray [bar of 3, single, bar of 2].
    void startStandard()
    {
        makeCountingLayer();
        // Row 5 lacks just columns 0..2, so the bar of 3 dropped at row 5, column 0 completes it:
        // 3 points for the cells and 10 for the line, 13 in all. The same bar at column 3 lies
        // wholly on taken cells.
        startWith(boardWith(row(5, 3, 9)), {bar(3, 4), blockOf({{0, 0}}, 6), bar(2, 8)});
    }
    KeyboardPlayCom* keys() const
    {
        return layer->getKeyboardPlay();
    }
    // Press and release follow each other with no frame between them, so an animation does not
    // advance. Tests that look at the state while a key is down inject the two halves themselves.
    static void key(int code)
    {
        director()->injectKeyPressed(code);
        director()->injectKeyReleased(code);
    }
    // Slots count from 0 and the digit keys from 1: slot 0 is digit 1, and slot 3 is digit 4,
    // which has no block.
    static void slotKey(int slot)
    {
        key(KeyCode::digit(slot + 1));
    }
    // Arrow presses that take the held block from where the keys put it to (row, column) offsets.
    void arrowsTo(int rowOffset, int columnOffset)
    {
        // The start is read once and the number of presses is worked out from it, so the loops end
        // even if an arrow is refused at the edge. x is the column and y the row: from (3, 9) to
        // row 5, column 0 takes four downs and three lefts.
        const engine::Vec2 at = keys()->getTargetOffset();
        // Row numbers grow upwards, so the up arrow raises the offset. Of each pair of loops at
        // most one runs, and neither does when the block is already there.
        for (int r = static_cast<int>(at.y); r < rowOffset; ++r)
            key(KeyCode::UP_ARROW);
        for (int r = static_cast<int>(at.y); r > rowOffset; --r)
            key(KeyCode::DOWN_ARROW);
        for (int c = static_cast<int>(at.x); c < columnOffset; ++c)
            key(KeyCode::RIGHT_ARROW);
        for (int c = static_cast<int>(at.x); c > columnOffset; --c)
            key(KeyCode::LEFT_ARROW);
    }
    // Returns copies in the order they were reported, so back() is the latest event and later
    // traces do not change a result already taken.
    std::vector<Record> recordsOf(const std::string& kind) const
    {
        std::vector<Record> found;
        for (const Record& record : records)
            if (record.kind == kind)
                found.push_back(record);
        return found;
    }
    // Looks for the running action and not at the position, so it answers true only while the
    // return action is attached to the node.
    bool fliesBack(int slot) const
    {
        return node(slot)->getActionByTag(TableCom::MOVE_BACK_TAG) != nullptr;
    }

    std::vector<Record> records;
    int points = 0;
};

TEST_F(KeyboardPlayTest, ADigitLiftsThatSlotsBlockAsAGrabDoesOverTheMiddleOfTheBoard)
{
    startStandard();
    // Sounds are compared with a snapshot taken just before the key, so whatever was already
    // playing does not count.
    const std::set<int> before = soundsNow();
    slotKey(0);
    // No frame has run since the digit, so the hold, the scale and the drawing order must change
    // with the key itself; only the movement is left to the lift action.
    EXPECT_EQ(table()->getDraggingBlockNode(), node(0));
    EXPECT_TRUE(keys()->isHolding());
    EXPECT_EQ(keys()->getHeldSlot(), 0);
    EXPECT_EQ(soundsSince(before), std::vector<std::string>{"sounds/tile_pop.mp3"});
    EXPECT_EQ(block(0)->getRenderer()->getScale(), 1.0f);
    EXPECT_EQ(node(0)->getLocalZOrder(), TableCom::DRAG_Z);
    EXPECT_NE(node(0)->getActionByTag(TableCom::LIFT_TAG), nullptr) << "the grab's lift";
    seconds(LIFT);
    // The bar of 3 over rows 5..14 and columns 0..9: row 9, columns 3..5.
    EXPECT_EQ(keys()->getTargetOffset(), engine::Vec2(3.0f, 9.0f));
    // A bar 3 wide leaves 7 spare columns, half of which rounds down to 3. One row high, it leaves
    // 9 spare rows, half of which rounds down to 4, and 5 + 4 gives row 9. The node sits at these
    // offsets times CELL.
    EXPECT_NEAR(node(0)->getPosition().x, 3.0f * CELL, 1e-3f);
    EXPECT_NEAR(node(0)->getPosition().y, 9.0f * CELL, 1e-3f);
    // The table's own conversion from a node's position must lead back to the same offset, or the
    // cell the keys aim at and the cell read from the position would differ.
    EXPECT_EQ(table()->calculateOffsetFromPosition(node(0)->getPosition()), engine::Vec2(3.0f, 9.0f));
}

TEST_F(KeyboardPlayTest, ArrowsMoveOneCellAtATimeAndStayOnTheBoard)
{
    startStandard();
    slotKey(0);
    seconds(LIFT);
    // The steps build on each other. From column 4 ten presses to the right stop at 7, the last
    // place where a bar 3 wide fits in 10 columns. From row 12 twenty presses down stop at row 5,
    // the board's first.
    const struct
    {
        int code;
        int presses;
        engine::Vec2 offset; // x = column, y = row, after the presses
    } steps[] = {
        {KeyCode::RIGHT_ARROW, 1, {4.0f, 9.0f}}, {KeyCode::RIGHT_ARROW, 10, {7.0f, 9.0f}},
        {KeyCode::UP_ARROW, 10, {7.0f, 14.0f}},  {KeyCode::LEFT_ARROW, 10, {0.0f, 14.0f}},
        {KeyCode::DOWN_ARROW, 2, {0.0f, 12.0f}}, {KeyCode::DOWN_ARROW, 20, {0.0f, 5.0f}},
    };
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.presses; ++i)
            key(step.code);
        EXPECT_EQ(keys()->getTargetOffset(), step.offset) << step.code << " x" << step.presses;
        // Compared exactly and without running a frame: once the lift is over, an arrow sets the
        // position at once and starts no slide.
        EXPECT_EQ(node(0)->getPosition(), engine::Vec2(step.offset.x * CELL, step.offset.y * CELL));
    }
    EXPECT_TRUE(keys()->isHolding());
    EXPECT_TRUE(recordsOf("drop").empty()) << "moving drops nothing";
}

TEST_F(KeyboardPlayTest, EnterAndSpaceDropThroughTheFingersRelease)
{
    for (int dropKey : {KeyCode::ENTER, KeyCode::SPACE})
    {
        SCOPED_TRACE(dropKey);
        // Both the fixture's reference and the scene's child go before the next pass builds its
        // layer. Otherwise two layers would be in the scene when the keys are injected.
        layer = nullptr;
        scene->removeAllChildren();
        records.clear();
        points = 0;
        startStandard();
        slotKey(0);
        seconds(LIFT);
        // Columns 0..2 are the gap in row 5, so this drop both places the bar and completes a
        // line.
        arrowsTo(5, 0);
        const std::set<int> before = soundsNow();
        key(dropKey);
        EXPECT_FALSE(keys()->isHolding());
        EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
        EXPECT_TRUE(block(0)->getIsReadyToRelease());
        EXPECT_FALSE(board()->existCellAt(5, 0)) << "the completed row is cleared";
        // Three cells placed plus one line at 10 points.
        EXPECT_EQ(points, 3 + 10);
        const std::vector<std::string> sounds = soundsSince(before);
        // The drop may start other sounds as well, so the placing sound is only looked for among
        // them.
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sounds/tile_place2.mp3"), sounds.end());
        const std::vector<Record> drops = recordsOf("drop");
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0]["slot"].asInt(), 0);
        EXPECT_EQ(drops[0]["rowOffset"].asInt(), 5);
        EXPECT_EQ(drops[0]["columnOffset"].asInt(), 0);
        EXPECT_TRUE(drops[0]["fits"].asBool());
        seconds(1.0);
    }
}

TEST_F(KeyboardPlayTest, ADropWhereTheBlockDoesNotFitFliesBack)
{
    startStandard();
    // The resting place is read before the digit moves the node, as the end of the return is
    // compared with it.
    const engine::Vec2 home = block(0)->getStartPosOwner();
    slotKey(0);
    seconds(LIFT);
    arrowsTo(5, 3); // on row 5's taken cells
    const std::set<int> before = soundsNow();
    key(KeyCode::ENTER);
    EXPECT_FALSE(block(0)->getIsReadyToRelease());
    EXPECT_TRUE(fliesBack(0));
    EXPECT_EQ(soundsSince(before).back(), "sounds/tile_wind.mp3");
    EXPECT_EQ(points, 0);
    // A refused drop is still traced as a drop. Only its fits field tells it from a placement, so
    // counting records does not count placements.
    ASSERT_EQ(recordsOf("drop").size(), 1u);
    EXPECT_FALSE(recordsOf("drop")[0]["fits"].asBool());
    // The return is over within 0.16 s, after which the block must be exactly home and back at its
    // tray scale.
    seconds(0.16);
    EXPECT_EQ(node(0)->getPosition(), home);
    EXPECT_EQ(block(0)->getRenderer()->getScale(), TableCom::TRAY_SCALE);
}

// The drop has to use the offset chosen by the arrows and not the place the node has reached on
// its way up.
TEST_F(KeyboardPlayTest, ADropDuringTheLiftLandsWhereTheKeysPutIt)
{
    startStandard();
    slotKey(0);
    arrowsTo(5, 0); // the lift is still on its way
    ASSERT_NE(node(0)->getActionByTag(TableCom::LIFT_TAG), nullptr);
    key(KeyCode::ENTER);
    EXPECT_TRUE(block(0)->getIsReadyToRelease());
    // 13 points are 3 cells and one completed line, which this bar can earn only in the gap of row
    // 5. The score therefore proves where it landed.
    EXPECT_EQ(points, 13);
}

TEST_F(KeyboardPlayTest, EscDuringAKeyboardMovePutsTheBlockBackAndIsNoBackKey)
{
    startStandard();
    std::vector<std::string> scenesKeys;
    // This listener plays the part of the scene's own back key handler. It is bound to the scene,
    // and its list stays empty as long as the layer keeps the key to itself.
    auto* sceneKeys = engine::EventListenerKeyboard::create();
    sceneKeys->onKeyPressed = [&](int code, engine::Event*) {
        if (code == KeyCode::BACK)
            scenesKeys.push_back("down");
    };
    sceneKeys->onKeyReleased = [&](int code, engine::Event*) {
        if (code == KeyCode::BACK)
            scenesKeys.push_back("up");
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(sceneKeys, scene);

    const engine::Vec2 home = block(0)->getStartPosOwner();
    slotKey(0);
    seconds(LIFT);
    arrowsTo(7, 1);
    const std::set<int> before = soundsNow();
    // Press and release are injected apart because the block goes back on the press while the key
    // stays taken until the release. Without that second part the scene would hear an "up" whose
    // "down" it never got.
    director()->injectKeyPressed(KeyCode::BACK);
    EXPECT_FALSE(keys()->isHolding());
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    EXPECT_TRUE(fliesBack(0));
    EXPECT_EQ(soundsSince(before), std::vector<std::string>{"sounds/tile_wind.mp3"});
    EXPECT_TRUE(layer->isBackKeyTakenByKeys()) << "until the Esc that put it back is let go";
    director()->injectKeyReleased(KeyCode::BACK);
    EXPECT_FALSE(layer->isBackKeyTakenByKeys());
    EXPECT_TRUE(scenesKeys.empty()) << "the scene heard no back key";
    EXPECT_TRUE(recordsOf("drop").empty());
    seconds(0.16);
    EXPECT_EQ(node(0)->getPosition(), home);
    EXPECT_FALSE(block(0)->getIsReadyToRelease());

    // During the lift too; and without a block Esc is the scene's back key again.
    slotKey(1);
    // No time has passed since the digit, so this Esc arrives in the middle of the lift.
    key(KeyCode::BACK);
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    EXPECT_TRUE(fliesBack(1));
    EXPECT_TRUE(scenesKeys.empty());
    // Nothing is held now, so both halves of the key reach the scene in order.
    key(KeyCode::BACK);
    EXPECT_EQ(scenesKeys, (std::vector<std::string>{"down", "up"}));
    // A scene whose handler hears the key first asks the layer.
    slotKey(2);
    // Here no Esc has been pressed yet: holding a block is enough to claim the key. Together with
    // the check above, the claim runs from the pick-up to the release of the Esc that ended the
    // hold.
    EXPECT_TRUE(layer->isBackKeyTakenByKeys());
}

TEST_F(KeyboardPlayTest, AFingerGrabWhileABlockIsHeldByKeysIsIgnored)
{
    startStandard();
    slotKey(0);
    seconds(LIFT);
    const engine::Vec2 held = node(0)->getPosition();
    const engine::Vec2 resting = node(1)->getPosition();
    // The finger goes through a full press, move and release on a free block, and at no point may
    // the table exchange the dragged node for this one.
    press(slotCentre(1));
    EXPECT_EQ(table()->getDraggingBlockNode(), node(0));
    move(slotCentre(1) + engine::Vec2(0.0f, 300.0f));
    release(slotCentre(1) + engine::Vec2(0.0f, 300.0f));
    EXPECT_EQ(node(1)->getPosition(), resting) << "the finger took nothing";
    EXPECT_EQ(node(0)->getPosition(), held) << "nor moved the held block";
    // The held block is away from its slot, yet a touch there must neither take it over from the
    // keys nor drop it.
    press(slotCentre(0)); // the held block's own slot
    release(slotCentre(0));
    EXPECT_TRUE(keys()->isHolding());
    EXPECT_TRUE(recordsOf("drop").empty());
    // The keys carry on: row 9 is empty, the bar fits where it was lifted to.
    key(KeyCode::ENTER);
    EXPECT_TRUE(block(0)->getIsReadyToRelease());
    // Three cells and no line, since row 9 was empty before the drop.
    EXPECT_EQ(points, 3);
}

TEST_F(KeyboardPlayTest, KeysWhileAFingerDragsAreIgnored)
{
    startStandard();
    const engine::Vec2 home = node(0)->getPosition();
    press(slotCentre(1));
    seconds(LIFT);
    // Read after the lift has ended, so any later change in position could only come from the
    // keys.
    const engine::Vec2 dragged = node(1)->getPosition();
    slotKey(0);
    // The dragged block's own digit must not hand it from the finger to the keys either.
    slotKey(1);
    EXPECT_EQ(table()->getDraggingBlockNode(), node(1));
    EXPECT_FALSE(keys()->isHolding());
    EXPECT_EQ(node(0)->getPosition(), home);
    key(KeyCode::LEFT_ARROW);
    key(KeyCode::ENTER);
    key(KeyCode::BACK);
    EXPECT_EQ(node(1)->getPosition(), dragged);
    EXPECT_EQ(table()->getDraggingBlockNode(), node(1));
    EXPECT_TRUE(recordsOf("drop").empty());
    // The finger ends its own drag; then the keys may take the next block.
    move(fingerFor(1, 9, 4));
    // The single cell is let go over row 9, column 4, which is empty, so it is placed and the
    // table is free for the keys again.
    release(fingerFor(1, 9, 4));
    EXPECT_TRUE(block(1)->getIsReadyToRelease());
    slotKey(0);
    EXPECT_TRUE(keys()->isHolding());
}

TEST_F(KeyboardPlayTest, AnotherDigitPutsTheHeldBlockBackAndTakesItsOwn)
{
    startStandard();
    slotKey(0);
    seconds(LIFT);
    // Changing blocks is a return followed by a grab within one key press. Slot 0 is already
    // flying home when slot 1 is in hand.
    slotKey(1);
    EXPECT_TRUE(fliesBack(0));
    EXPECT_EQ(table()->getDraggingBlockNode(), node(1));
    EXPECT_EQ(keys()->getHeldSlot(), 1);
    slotKey(1);
    EXPECT_EQ(keys()->getHeldSlot(), 1) << "the same digit changes nothing";
    slotKey(3); // no fourth slot
    EXPECT_EQ(keys()->getHeldSlot(), 1);
    slotKey(0); // still on its way back: the held block stays in hand
    // Whether the wanted block can be grabbed has to be decided before the held one is given up.
    // In the other order this digit would leave the player with no block at all.
    EXPECT_EQ(keys()->getHeldSlot(), 1);
    // Longer than the return takes, so slot 0 is at rest and may be lifted again.
    seconds(0.2);
    slotKey(0);
    EXPECT_EQ(keys()->getHeldSlot(), 0);
}

// Three states refuse a digit: a block already placed, one still flying home, and a tray whose
// touch is switched off. The slot's number alone is never enough.
TEST_F(KeyboardPlayTest, BlocksAFingerCouldNotGrabAreNotPickedUp)
{
    startStandard();
    slotKey(0);
    arrowsTo(5, 0);
    key(KeyCode::ENTER);
    ASSERT_TRUE(block(0)->getIsReadyToRelease());
    slotKey(0);
    EXPECT_FALSE(keys()->isHolding()) << "a placed block";

    slotKey(1);
    key(KeyCode::BACK);
    slotKey(1);
    EXPECT_FALSE(keys()->isHolding()) << "a block on its way back";

    // This switch turns off the touch on the blocks, and the keys must obey it too, or play could
    // go on after the moves have run out.
    table()->setEnableTouchEventBlocks(false);
    slotKey(2);
    EXPECT_FALSE(keys()->isHolding()) << "a tray out of moves";
}

TEST_F(KeyboardPlayTest, APopupOverTheTableStopsKeyboardPlay)
{
    startStandard();
    engine::Layer* popup = engine::Layer::create();
    // The modal mark is what stops the keys, and it counts only while the popup is visible: hiding
    // the popup below gives the keys back though it is still in the scene.
    engine::FocusNavigator::setModal(popup, true);
    scene->addChild(popup, 10);
    slotKey(0);
    EXPECT_FALSE(keys()->isHolding());

    popup->setVisible(false);
    slotKey(0);
    seconds(LIFT);
    ASSERT_TRUE(keys()->isHolding());
    popup->setVisible(true);
    // No frame has run since the popup appeared, so the block is still in hand. The key itself
    // must check for the popup, because the return comes only with the next frame.
    key(KeyCode::ENTER);
    EXPECT_FALSE(block(0)->getIsReadyToRelease()) << "no drop under the popup";
    frames(1);
    EXPECT_FALSE(keys()->isHolding());
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    EXPECT_TRUE(fliesBack(0));
}

TEST_F(KeyboardPlayTest, ThePreviewShowsOnceTheBlockHasLandedAndFollowsTheArrows)
{
    startStandard();
    // Switched on here explicitly, so the test does not depend on the stored setting.
    table()->setIsShowNewEffect(true);
    slotKey(0);
    EXPECT_FALSE(block(0)->getShadow()->isVisible()) << "not during the lift";
    seconds(LIFT);
    EXPECT_TRUE(block(0)->getShadow()->isVisible());
    EXPECT_EQ(table()->getLastPreviewCell(), engine::Vec2(3.0f, 9.0f));
    // The arguments are row and then column. The bar covers columns 3..5, so its shadow is centred
    // on column 4 of row 9.
    EXPECT_EQ(block(0)->getShadow()->getPosition(), block(0)->calculateNodePosition(9.0f, 4.0f));

    // One of the cells already on the board in row 5, not one the bar covers. Its colour shows
    // that the preview reaches the whole line.
    CellCom* rowCell = board()->getCellAt(5, 5);
    arrowsTo(5, 0);
    EXPECT_EQ(table()->getLastPreviewCell(), engine::Vec2(0.0f, 5.0f));
    EXPECT_TRUE(rowCell->getIsWrongSpr()) << "the row the bar completes takes its colour";
    // Three steps take the bar from columns 0..2 to 3..5, all taken. The line's colour has to be
    // undone as well as the shadow hidden, or the row would go on looking completed.
    key(KeyCode::RIGHT_ARROW);
    key(KeyCode::RIGHT_ARROW);
    key(KeyCode::RIGHT_ARROW);
    EXPECT_FALSE(block(0)->getShadow()->isVisible()) << "no shadow where it does not fit";
    EXPECT_FALSE(rowCell->getIsWrongSpr());
    key(KeyCode::BACK);
    // The shadow was hidden already; putting the block back must not bring it out again.
    EXPECT_FALSE(block(0)->getShadow()->isVisible());
}

TEST_F(KeyboardPlayTest, ABlockHeldByKeysGoesBackWhenPlayStops)
{
    startStandard();
    slotKey(0);
    seconds(LIFT);
    // The call that stops a finger's drag must end a hold by keys too.
    layer->cancelTouchDraggingBlock();
    EXPECT_FALSE(keys()->isHolding());
    EXPECT_TRUE(fliesBack(0));

    seconds(0.2);
    slotKey(1);
    // A second reference keeps the layer alive while it has no parent, so that the same object can
    // be put back into the scene.
    engine::RefPtr<LayerGameplay> keep = layer;
    layer->removeFromParent();
    EXPECT_EQ(table()->getDraggingBlockNode(), nullptr);
    EXPECT_FALSE(keys()->isHolding());
    scene->addChild(layer.get(), 2);
    // No time passes between the removal and this digit, and a block in flight would refuse it.
    // Leaving the scene must therefore put the block home without a return flight.
    slotKey(1);
    seconds(0.2);
    EXPECT_TRUE(keys()->isHolding()) << "and it plays on when the layer is back";
}

// A whole game played by keys alone: every drop, score and board the game reports agrees with a plain
// replay of the rules, and the game ends when the rules say no block fits.
TEST_F(KeyboardPlayTest, AWholeGamePlayedByKeysAloneEndsByTheSameRules)
{
    for (bool preview : {false, true})
    {
        SCOPED_TRACE(preview ? "preview on" : "preview off");
        layer = nullptr;
        scene->removeAllChildren();
        records.clear();
        gameOverTimes.clear();
        points = 0;
        // Stored before the layer is made, so the setting is in place whenever the layer reads it.
        UserDefaultEnc::getInstance()->setBoolForKey(LayerGameplay::KEY_IS_SHOW_NEW_EFF, preview);
        makeCountingLayer();
        layer->reloadClassicGame(false);
        seconds(static_cast<double>(LayerGameplay::SLIDE_IN_SECONDS) + 0.05);

        // The rules replayed by hand on a copy of the board: 19 x 10 frame, rows 5..14 the board.
        TableMatrix::Rows reference = board()->getMatrix()->grid;
        // On the board 1 is an empty cell and 2 or more a taken one; in a shape 0 is no cell.
        // Empty parts of a shape are skipped, so they may hang over the edge, and an offset can be
        // negative while the block still fits.
        auto fits = [&reference](const TableMatrix& shape, int rowOffset, int columnOffset) {
            for (int r = 0; r < shape.rowCount(); ++r)
                for (int c = 0; c < shape.columnCount(); ++c)
                {
                    if (shape.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] == 0)
                        continue;
                    const int R = r + rowOffset;
                    const int C = c + columnOffset;
                    // The range comes first because a negative index turned into size_t would be
                    // huge and read far outside the grid.
                    if (R < BOARD_FIRST_ROW || R > BOARD_LAST_ROW || C < 0 || C >= FRAME_COLUMNS ||
                        reference[static_cast<size_t>(R)][static_cast<size_t>(C)] != 1)
                        return false;
                }
            return true;
        };
        int expectedPoints = 0;
        int moves = 0;
        size_t seenDrops = 0;
        // The limit keeps a game that never reports its end from looping for ever; it would then
        // fail at the count of game over events below.
        while (gameOverTimes.empty() && moves < 400)
        {
            // The first tray block that fits, at its lowest, leftmost place.
            int slot = -1;
            int rowOffset = 0;
            int columnOffset = 0;
            for (int s = 0; s < 3 && slot < 0; ++s)
            {
                if (block(s)->getIsReadyToRelease())
                    continue;
                // The slot doubles as the stop flag of all the nested loops, so the first fit ends
                // the search. Columns start below zero to cover shapes whose first columns are
                // empty.
                for (int r = 0; r < FRAME_ROWS && slot < 0; ++r)
                    for (int c = -FRAME_COLUMNS; c < FRAME_COLUMNS && slot < 0; ++c)
                        if (fits(*block(s)->getMatrix(), r, c))
                        {
                            slot = s;
                            rowOffset = r;
                            columnOffset = c;
                        }
            }
            if (slot < 0)
            {
                seconds(3.0); // the game must end by itself now
                break;
            }
            // Copied by value before the drop: when the drop empties the tray, a new deal puts
            // another matrix in this slot before the replay has used the old one.
            const TableMatrix shape = *block(slot)->getMatrix();
            slotKey(slot);
            ASSERT_TRUE(keys()->isHolding()) << "move " << moves;
            if (moves % 3 != 0)
                seconds(LIFT); // and every third move drops before the lift has landed
            arrowsTo(rowOffset, columnOffset);
            key(moves % 2 == 0 ? KeyCode::ENTER : KeyCode::SPACE);
            ++moves;

            // The replay: cells on, full lines off, points.
            int cells = 0;
            for (int r = 0; r < shape.rowCount(); ++r)
                for (int c = 0; c < shape.columnCount(); ++c)
                    if (const int16_t colour = shape.grid[static_cast<size_t>(r)][static_cast<size_t>(c)])
                    {
                        // Colours move up by one because 1 means empty on the board: a shape cell
                        // of colour 3 is stored as 4.
                        reference[static_cast<size_t>(r + rowOffset)][static_cast<size_t>(c + columnOffset)] =
                            static_cast<int16_t>(colour + 1);
                        ++cells;
                    }
            // Full rows and columns are both collected before anything is cleared. Clearing rows
            // first would open the crossing cells, and a column completed by the same drop would
            // be missed.
            std::vector<int> fullRows;
            std::vector<int> fullColumns;
            for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
                if (std::all_of(reference[static_cast<size_t>(r)].begin(), reference[static_cast<size_t>(r)].end(),
                                [](int16_t v) { return v >= 2; }))
                    fullRows.push_back(r);
            for (int c = 0; c < FRAME_COLUMNS; ++c)
            {
                bool full = true;
                for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
                    full = full && reference[static_cast<size_t>(r)][static_cast<size_t>(c)] >= 2;
                if (full)
                    fullColumns.push_back(c);
            }
            for (int r : fullRows)
                for (int c = 0; c < FRAME_COLUMNS; ++c)
                    reference[static_cast<size_t>(r)][static_cast<size_t>(c)] = 1;
            for (int c : fullColumns)
                for (int r = BOARD_FIRST_ROW; r <= BOARD_LAST_ROW; ++r)
                    reference[static_cast<size_t>(r)][static_cast<size_t>(c)] = 1;
            // For example, a bar of 3 that completes one row and one column gains 3 + 2 x 10 = 23.
            const int gained =
                cells + placementrules::POINTS_PER_LINE * static_cast<int>(fullRows.size() + fullColumns.size());
            expectedPoints += gained;

            // What the game reported for this move.
            const std::vector<Record> drops = recordsOf("drop");
            // An assert, because the lines below read the last record and mean nothing without a
            // new one.
            ASSERT_EQ(drops.size(), seenDrops + 1) << "one drop per move";
            const Record& drop = drops.back();
            EXPECT_EQ(drop["slot"].asInt(), slot);
            EXPECT_EQ(drop["rowOffset"].asInt(), rowOffset);
            EXPECT_EQ(drop["columnOffset"].asInt(), columnOffset);
            EXPECT_TRUE(drop["fits"].asBool());
            // Held by value, since the vector it comes from is gone at the end of this statement.
            // The drop above can be a reference because its vector has a name.
            const Record score = recordsOf("score").back();
            EXPECT_EQ(score["points"].asInt(), gained);
            EXPECT_EQ(score["rows"].asValueVector().size(), fullRows.size());
            std::vector<int> reportedColumns;
            for (const engine::Value& c : score["columns"].asValueVector())
                reportedColumns.push_back(c.asInt());
            // Sorted so that the order in which the game lists its columns does not matter.
            std::sort(reportedColumns.begin(), reportedColumns.end());
            EXPECT_EQ(reportedColumns, fullColumns);
            EXPECT_EQ(recordsOf("board").back()["matrix"].asString(), TableMatrix::convertMatrixToString(reference));
            seenDrops = drops.size();

            // The placed block's node flies back; a new deal slides in.
            seconds(block(0)->getIsReadyToRelease() || block(1)->getIsReadyToRelease() ||
                            block(2)->getIsReadyToRelease()
                        ? 0.2
                        : static_cast<double>(LayerGameplay::SLIDE_IN_SECONDS) + 0.05);
        }
        // Guards against a game that ends almost at once, where the comparisons above would have
        // checked next to nothing.
        EXPECT_GT(moves, 10);
        ASSERT_EQ(gameOverTimes.size(), 1u) << "the game ended";
        EXPECT_EQ(points, expectedPoints);
        for (int s = 0; s < 3; ++s)
        {
            if (block(s)->getIsReadyToRelease())
                continue;
            // The game may not end early: every block left in the tray is tried at each offset of
            // the replayed board.
            for (int r = 0; r < FRAME_ROWS; ++r)
                for (int c = -FRAME_COLUMNS; c < FRAME_COLUMNS; ++c)
                    EXPECT_FALSE(fits(*block(s)->getMatrix(), r, c)) << "slot " << s << " still fits";
        }
        EXPECT_EQ(text(board()->getMatrix()), TableMatrix::convertMatrixToString(reference));
        EXPECT_EQ(recordsOf("outofmove").size(), 1u);
    }
}

} // namespace
