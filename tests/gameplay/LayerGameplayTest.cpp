// Dealing, the saved classic game and the end of the moves, through the gameplay layer.

#include "GameplayTestSupport.h"

#include "core/rules/BlockCatalogue.h"
#include "engine/scene/Sprite.h"

#include <random>

namespace
{

using gameplaytest::GameplayTest;
using gameplaytest::SEED;

// A copy of the shared generator's draws, to know what a deal must have drawn.
struct Replica
{
    // Starts from the seed of the shared generator, so equal draws in equal order leave the two in
    // equal states.
    std::mt19937 engine{SEED};
    // A new distribution for each draw carries nothing over from the one before, so the result
    // depends on the engine and the range alone.
    int draw(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(engine);
    }
    // The block of one random slot: shape, colour, then the catalogue's rotation.
    TableMatrix* randomBlock()
    {
        // Drawn into locals one after the other, since C++ does not fix the order in which a
        // call's arguments are evaluated. The caller owns the returned matrix and deletes it.
        const int shape = draw(BLOCK_TYPE_FIRST, BLOCK_TYPE_LAST);
        const int colour = draw(CELL_COLOR_FIRST, CELL_COLOR_LAST);
        return blockcatalogue::createBlockMatrix(shape, colour, 0, 0, [this](int l, int h) { return draw(l, h); });
    }
};

class LayerGameplayTest : public GameplayTest
{
  protected:
    bool touchEnabled(int slot) const
    {
        return node(slot)->getComponent(TableCom::DRAGGABLE_COMPONENT_NAME)->isEnabled();
    }
    bool dimmed(int slot) const
    {
        return block(slot)->getRenderer()->getOpacity() == BlockCom::DIMMED_OPACITY;
    }
    // Stores `entries` (key, plain value) and writes them out, then forgets the cache: a new run starts.
    static void saved(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // The order matters: the values go into the cache, are written out, and only then is the
        // cache dropped and the store closed. Resetting first would lose them.
        for (const auto& [key, value] : entries)
            UserDefaultEnc::getInstance()->setStringForKey(key, value);
        UserDefaultEnc::getInstance()->storingAllStringMap();
        UserDefaultEnc::resetForTests();
        engine::KeyValueStore::getInstance().close();
    }
};

TEST_F(LayerGameplayTest, FirstDealDrawsTwelveNumbersALaterOneNine)
{
    makeLayer();
    table()->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
    Replica replica;
    // These results are thrown away; the draws only bring the replica to where the real blocks
    // begin.
    for (int i = 0; i < 3; ++i)
        replica.draw(0, 3); // the three placeholders' rotation draws
    std::vector<TableMatrix*> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(replica.randomBlock());

    layer->push3BlockToTable({});
    // Whole generator states are compared, so one draw too many or too few fails even if the
    // blocks happen to look alike. The sum is 3 + 3 x 3 = 12.
    EXPECT_TRUE(engine::random::getEngine() == replica.engine) << "3 placeholder rotations + 3 x (shape, colour, turn)";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(text(block(i)->getMatrix()), text(expected[static_cast<size_t>(i)])) << "slot " << i;
        EXPECT_EQ(block(i)->getId(), i);
        EXPECT_FALSE(block(i)->getIsReadyToRelease());
        EXPECT_EQ(block(i)->getRenderer()->getScale(), TableCom::TRAY_SCALE);
        delete expected[static_cast<size_t>(i)];
    }

    seconds(1.0);
    // Advances the replica by the nine draws of the next deal; the blocks themselves are not
    // needed and are freed at once.
    for (int i = 0; i < 3; ++i)
        delete replica.randomBlock();
    // A copy taken before the deal, to show that the deal moved the generator on at all.
    std::mt19937 afterFirst = engine::random::getEngine();
    layer->push3BlockToTable({});
    EXPECT_TRUE(engine::random::getEngine() == replica.engine) << "a later deal: 9 draws";
    EXPECT_FALSE(engine::random::getEngine() == afterFirst);
}

TEST_F(LayerGameplayTest, DealSlidesEachBlockInFromTheRightToItsSlot)
{
    startWith(BoardCom::createBoardMatrixForDefaultBoard(), {bar(3), blockOf({{0, 0}, {1, 0}}), bar(5)});
    const float width = director()->getVisibleSize().width;
    for (int i = 0; i < 3; ++i)
    {
        const engine::Vec2 slot = slotCentre(i);
        // Slots lie 190 apart around the middle of the screen: i = 0, 1, 2 gives half the width
        // less 190, half the width, and half the width plus 190.
        EXPECT_NEAR(slot.x, width * 0.5f + 190.0f * static_cast<float>(i - 1), 1e-3f) << i;
        EXPECT_NEAR(slot.y, 220.0f, 1e-3f) << i;
        EXPECT_EQ(node(i)->getPosition(), block(i)->getStartPosOwner()) << "arrived after 1 s";
    }

    // A new deal restarts every block one screen width to the right, even mid-slide.
    layer->push3BlockToTable({});
    // Stops the slide part of the way, so the next deal finds the blocks between start and slot.
    // Their new start must be measured from the slot and not from where they are.
    seconds(0.3);
    layer->push3BlockToTable({});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(node(i)->getPositionX(), block(i)->getStartPosOwner().x + width, 1e-3f) << i;
    seconds(1.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(node(i)->getPosition(), block(i)->getStartPosOwner()) << i;
}

TEST_F(LayerGameplayTest, ResumedDealKeepsItsBlocksAndAnEmptySlotDrawsNothing)
{
    makeLayer();
    table()->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
    const std::string a = textOf(bar(2, 7));
    const std::string c = textOf(blockOf({{0, 0}, {0, 1}, {1, 0}}, 9));
    Replica replica;
    // Nothing more is drawn afterwards: given blocks keep their shape and turn, and the null entry
    // is not filled at random.
    for (int i = 0; i < 3; ++i)
        replica.draw(0, 3); // only the placeholders of the layer's first deal

    layer->push3BlockToTable({bar(2, 7), nullptr, blockOf({{0, 0}, {0, 1}, {1, 0}}, 9)});
    EXPECT_TRUE(engine::random::getEngine() == replica.engine);
    EXPECT_EQ(text(block(0)->getMatrix()), a);
    EXPECT_EQ(text(block(2)->getMatrix()), c);
    EXPECT_EQ(text(block(1)->getMatrix()), "0,0,0,0,0,0,0,0,0,0,0,0");
    // An empty slot counts as a block already placed, so it does not hold up the next deal.
    EXPECT_TRUE(block(1)->getIsReadyToRelease());
    EXPECT_FALSE(block(0)->getIsReadyToRelease());
    EXPECT_EQ(cached("key_board_block_1"), "") << "stored as a used-up slot";
    EXPECT_EQ(cached("key_board_block_0"), a);
}

TEST_F(LayerGameplayTest, DealWhereNothingFitsEndsTheGameOneSecondLater)
{
    makeLayer();
    // One open cell is left and each of the three blocks has at least two cells, so the deal
    // itself ends the game without a drop.
    table()->addBoard(fullBoardBut({{14, 9}}));
    const double dealtAt = director()->getGameTime();
    layer->push3BlockToTable({bar(2), bar(3), blockOf({{0, 0}, {0, 1}, {1, 0}, {1, 1}})});
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(dimmed(i)) << i;
        EXPECT_FALSE(touchEnabled(i)) << i;
    }
    EXPECT_EQ(cached("key_finish_classic_game"), "1") << "marked finished at once";
    EXPECT_TRUE(gameOverTimes.empty());
    // Waits well past the expected second, so a second event would be caught as well.
    seconds(3.0);
    ASSERT_EQ(gameOverTimes.size(), 1u);
    // The event can come only on a frame, hence the tolerance of one frame at 60 a second.
    EXPECT_NEAR(gameOverTimes[0] - dealtAt, 1.0, 1.0 / 60 + 1e-6);
}

TEST_F(LayerGameplayTest, OnlyTheBlocksThatFitNowhereAreDimmed)
{
    startWith(fullBoardBut({{14, 9}}), {bar(2), blockOf({{0, 0}}), bar(3)});
    EXPECT_TRUE(dimmed(0));
    EXPECT_FALSE(dimmed(1));
    EXPECT_TRUE(dimmed(2));
    // As long as one block fits, dimming changes only the look. Touch goes off for all the slots
    // together when no move is left.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(touchEnabled(i)) << i;
    EXPECT_EQ(cached("key_finish_classic_game"), "");
    seconds(2.0);
    EXPECT_TRUE(gameOverTimes.empty());
}

TEST_F(LayerGameplayTest, OtherModesDealAndStoreNothing)
{
    makeLayer();
    table()->addBoard(BoardCom::createBoardMatrixForDefaultBoard());
    // Set before the deal, because the mode is what makes the deal, the save and the check for
    // moves do nothing.
    layer->setCurrentGameMode(GameMode::Puzzle);
    layer->push3BlockToTable({bar(2), nullptr, bar(3)});
    // Not even the placeholders of a first deal are made.
    EXPECT_TRUE(table()->getBlocks().empty());
    layer->saveBoardAndBlocksToUserDefaultClassicMode(table());
    layer->checkOutOfMoveGameAndStoreToLocal();
    EXPECT_EQ(storedOnDisk("key_board_game"), "");
    EXPECT_EQ(storedOnDisk("key_finish_classic_game"), "");
}

// What reloadClassicGame finds in the store and leaves there, read back from settings.db.
struct SavedGameCase
{
    const char* name;
    bool resume;
    bool boardSaved;
    std::vector<std::string> savedBlocks; // "" = none; three entries
    const char* finished;                 // stored before
    // Expected after the reload:
    bool boardRestored;
    // An empty list means that all three slots are dealt at random. The test looks only at the
    // sign of an entry; a slot that is not negative is compared with its own saved block.
    std::vector<int> traySaved; // slots that hold the saved blocks; -1: a used-up slot; others random
    const char* finishedAfter;
    const char* scoreAfter;
};

class SavedGameTest : public LayerGameplayTest, public ::testing::WithParamInterface<SavedGameCase>
{
};

TEST_P(SavedGameTest, ReloadRestoresOrStartsAsTheStoreSays)
{
    const SavedGameCase& c = GetParam();
    const std::string savedBoard = textOf(boardWith({{6, 2}, {9, 9}}, 4));
    const std::string blockA = textOf(bar(2, 7));
    const std::string blockC = textOf(blockOf({{0, 0}, {1, 0}}, 2));
    // Turns the short tags of the table into matrix texts; any other tag becomes the empty text of
    // a slot without a block.
    auto savedText = [&](const std::string& tag) { return tag == "A" ? blockA : tag == "C" ? blockC : std::string(); };
    // Goes through the store and drops the cache, so the layer made below starts as it would in a
    // new run.
    saved({{"key_board_game", c.boardSaved ? savedBoard : ""},
           {"key_board_block_0", savedText(c.savedBlocks[0])},
           {"key_board_block_1", savedText(c.savedBlocks[1])},
           {"key_board_block_2", savedText(c.savedBlocks[2])},
           {"key_finish_classic_game", c.finished},
           {"key_current_score", "42"}});

    makeLayer();
    layer->reloadClassicGame(c.resume);

    const std::string board = storedOnDisk("key_board_game");
    if (c.boardRestored)
        EXPECT_EQ(board, savedBoard);
    else
        EXPECT_EQ(board, textOf(BoardCom::createBoardMatrixForDefaultBoard()));
    EXPECT_EQ(text(table()->getBoardCom()->getMatrix()), board) << "the board shown is the one stored";
    for (int i = 0; i < 3; ++i)
    {
        const std::string stored = storedOnDisk("key_board_block_" + std::to_string(i));
        const int from = c.traySaved.empty() ? 0 : c.traySaved[static_cast<size_t>(i)];
        // Asked before the sign, because with an empty list there is no entry to read and the 0
        // above only fills the variable.
        if (c.traySaved.empty())
        {
            EXPECT_NE(stored, "") << "slot " << i << " dealt at random";
        }
        else if (from < 0)
        {
            EXPECT_EQ(stored, "") << i;
            EXPECT_TRUE(block(i)->getIsReadyToRelease()) << i;
        }
        else
        {
            EXPECT_EQ(stored, savedText(c.savedBlocks[static_cast<size_t>(i)])) << i;
        }
        // A used-up slot stores an empty text while its block still has a matrix of zeros, so the
        // matrix is compared only where something is stored.
        EXPECT_EQ(stored.empty() ? std::string() : text(block(i)->getMatrix()), stored)
            << "slot " << i << " shows what is stored";
    }
    EXPECT_EQ(storedOnDisk("key_finish_classic_game"), c.finishedAfter);
    EXPECT_EQ(storedOnDisk("key_current_score"), c.scoreAfter);
}

// Board and tray are restored independently: a board without blocks gets a random tray and keeps
// its score, while blocks without a board go on a new board with score 0. A finished game is
// replaced and its flag reset, but a replay ignores the save and leaves the flag at "1".
INSTANTIATE_TEST_SUITE_P(
    Store, SavedGameTest,
    ::testing::Values(SavedGameCase{"resumed", true, true, {"A", "", "C"}, "0", true, {0, -1, 2}, "0", "42"},
                      SavedGameCase{"board only", true, true, {"", "", ""}, "0", true, {}, "0", "42"},
                      SavedGameCase{"blocks only", true, false, {"A", "", "C"}, "", false, {0, -1, 2}, "0", "0"},
                      SavedGameCase{"finished", true, true, {"A", "", "C"}, "1", false, {}, "0", "0"},
                      SavedGameCase{"replay", false, true, {"A", "", "C"}, "1", false, {}, "1", "0"}),
    [](const ::testing::TestParamInfo<SavedGameCase>& param) {
        // GoogleTest does not accept spaces in a parameter's name, so "board only" becomes
        // "board_only".
        std::string name = param.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(LayerGameplayTest, GameResumedAfterARestartShowsTheSameBoardAndTray)
{
    makeLayer();
    layer->reloadClassicGame(true);
    seconds(1.1);
    // Plays one move, so both the board and the tray differ from a fresh deal before they are
    // saved.
    dropSlotAt(1, 7, 3);
    ASSERT_TRUE(block(1)->getIsReadyToRelease()) << "every shape fits an empty board there";
    const std::string board = text(table()->getBoardCom()->getMatrix());
    std::vector<std::string> tray;
    // A placed block is noted by its state alone, because its shape is not kept in the store and
    // cannot come back.
    for (int i = 0; i < 3; ++i)
        tray.push_back(block(i)->getIsReadyToRelease() ? "placed" : text(block(i)->getMatrix()));

    // A restart: the settings are written out, the process (store cache, layer) starts anew.
    UserDefaultEnc::getInstance()->storingAllStringMap();
    // The scene's child and the fixture's reference both go before the new layer is made, so
    // nothing of the old game is carried over in memory.
    scene->removeChild(layer.get());
    layer = nullptr;
    UserDefaultEnc::resetForTests();
    engine::KeyValueStore::getInstance().close();
    makeLayer();
    layer->reloadClassicGame(true);
    seconds(1.1);

    EXPECT_EQ(text(table()->getBoardCom()->getMatrix()), board);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(block(i)->getIsReadyToRelease() ? "placed" : text(block(i)->getMatrix()),
                  tray[static_cast<size_t>(i)])
            << "slot " << i;
    // Without this, two empty boards would also pass as equal.
    EXPECT_NE(board, textOf(BoardCom::createBoardMatrixForDefaultBoard())) << "the board holds the drop";
}

// Records each save with the tray as it is at that moment.
class RecordingLayer : public LayerGameplay
{
  public:
    static RecordingLayer* create()
    {
        auto* layer = new RecordingLayer();
        return engine::autoreleaseIfInit(layer, layer->init());
    }
    void saveBoardAndBlocksToUserDefaultClassicMode(TableCom* table) override
    {
        std::string placed;
        // One character per slot, "x" for placed and "." for still to play, so "x.." means that
        // only slot 0 is used.
        for (const auto& b : table->getBlocks())
            placed += b->getIsReadyToRelease() ? 'x' : '.';
        // Noted before the base class saves, so the entry shows the tray as it was handed over.
        saves.push_back(placed);
        LayerGameplay::saveBoardAndBlocksToUserDefaultClassicMode(table);
    }
    std::vector<std::string> saves;
};

TEST_F(LayerGameplayTest, PlacementSavesUnlessItEmptiedTheTrayWhereTheDealSaves)
{
    RecordingLayer* recording = RecordingLayer::create();
    layer = recording;
    scene->addChild(recording, 2);
    startWith(BoardCom::createBoardMatrixForDefaultBoard(), {blockOf({{0, 0}}), blockOf({{0, 0}}), blockOf({{0, 0}})});
    // The opening deal has saved already, and that entry must not count among the placements.
    recording->saves.clear();

    dropSlotAt(0, 5, 0);
    EXPECT_EQ(recording->saves, std::vector<std::string>{"x.."});
    EXPECT_EQ(cached("key_board_block_0"), "");
    EXPECT_EQ(cached("key_board_game"), textOf(boardWith({{5, 0}}, 3)));
    seconds(0.2);
    dropSlotAt(1, 5, 1);
    seconds(0.2);
    recording->saves.clear();
    dropSlotAt(2, 5, 2);
    // The third placement would have saved "xxx". It leaves the save to the deal it sets off, so
    // no tray with all slots used is ever recorded.
    EXPECT_EQ(recording->saves, std::vector<std::string>{"..."}) << "one save, by the deal, of the new tray";
    EXPECT_NE(cached("key_board_block_2"), "");
    // The deal's single save must hold the third cell too, or a game resumed from it would lose
    // the last move.
    EXPECT_EQ(cached("key_board_game"), textOf(boardWith({{5, 0}, {5, 1}, {5, 2}}, 3)));
}

// Whether the board greys before "EventGameOver".
class OutOfMoveTest : public LayerGameplayTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(OutOfMoveTest, PlacementThatLeavesNoMoveStoresTheEndAndPostsGameOver)
{
    const bool greyFirst = GetParam();
    UserDefaultEnc::getInstance()->setBoolForKey("is_show_new_eff", greyFirst);
    // The three open cells do not touch, so only the single cell fits. After it is dropped on row
    // 14, column 9, that row still lacks column 7 and that column still lacks row 12. No line is
    // completed, and nothing opens up for the bars.
    startWith(fullBoardBut({{14, 9}, {14, 7}, {12, 9}}), {blockOf({{0, 0}}), bar(2), bar(3)});
    ASSERT_EQ(cached("key_finish_classic_game"), "");

    dropSlotAt(0, 14, 9);
    const double droppedAt = director()->getGameTime();
    ASSERT_TRUE(block(0)->getIsReadyToRelease());
    // Read from disk with no frame run since the drop: the end is stored at once, even when the
    // event comes later, so closing the game in between does not bring it back as unfinished.
    EXPECT_EQ(storedOnDisk("key_finish_classic_game"), "1");
    EXPECT_EQ(storedOnDisk("key_board_game"), text(table()->getBoardCom()->getMatrix()));
    EXPECT_EQ(storedOnDisk("key_board_block_0"), "");
    EXPECT_EQ(storedOnDisk("key_board_block_1"), text(block(1)->getMatrix()));
    EXPECT_FALSE(touchEnabled(1));
    if (!greyFirst)
    {
        // Without the grey board the event is posted within the drop itself.
        EXPECT_EQ(gameOverTimes.size(), 1u) << "at once";
        return;
    }
    EXPECT_TRUE(gameOverTimes.empty());
    seconds(2.0);
    ASSERT_EQ(gameOverTimes.size(), 1u);
    // The event waits 1.5 s for the greying; two frames of tolerance cover timing that can fall
    // only on frames.
    EXPECT_NEAR(gameOverTimes[0] - droppedAt, 1.5, 2.0 / 60);
    EXPECT_EQ(table()->getBoardCom()->getCellAt(5, 0)->getSprCell()->getProgram(), engine::Program::Grey);
}

// Runs the test for false and for true, so both ways of ending are covered.
INSTANTIATE_TEST_SUITE_P(GreyFirst, OutOfMoveTest, ::testing::Bool());

} // namespace
