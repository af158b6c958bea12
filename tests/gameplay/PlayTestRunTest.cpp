// The play-test scene: as the desktop runs it (build/tilvane --play-test, a game kept across two runs),
// and in process (a game over starts a new game).

#include "GameplayTestSupport.h"

#include "gameplay/ScenePlayTest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

using gameplaytest::GameplayTest;

struct GameRun
{
    int status = -1;
    std::string output;
};

GameRun runGame(const std::string& dataDir, const std::string& script)
{
    const std::string scriptPath = dataDir + "/run.script";
    std::ofstream(scriptPath) << script;
    const std::string outPath = dataDir + "/run.out";
    const std::string command = std::string(TILVANE_EXE) + " --headless --play-test --seed 11 --data-dir '" + dataDir +
                                "' --script '" + scriptPath + "' > '" + outPath + "' 2>&1";
    GameRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream text;
    text << std::ifstream(outPath).rdbuf();
    run.output = text.str();
    return run;
}

class PlayTestRunTest : public GameplayTest
{
  protected:
    // The saved game in the data folder's settings.db: the board, then the three tray blocks.
    std::vector<std::string> savedGame()
    {
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        store.close();
        std::vector<std::string> game{UserDefaultEnc::base64_decode(store.getStringForKey("key_board_game"))};
        for (int i = 0; i < 3; ++i)
            game.push_back(
                UserDefaultEnc::base64_decode(store.getStringForKey("key_board_block_" + std::to_string(i))));
        store.close();
        return game;
    }
};

TEST_F(PlayTestRunTest, DesktopPlayTestKeepsTheGameAcrossRuns)
{
    // Slot 1 dropped on the middle of the empty board: whatever its shape, it fits there.
    const GameRun first = runGame(dir.string(), "wait 1.2\ndrag 319.5 220 319.5 484 0.3\nwait 1\nquit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    const std::vector<std::string> afterFirst = savedGame();
    EXPECT_NE(afterFirst[0], textOf(BoardCom::createBoardMatrixForDefaultBoard())) << "the drop is on the board";
    EXPECT_NE(afterFirst[1], "");
    EXPECT_EQ(afterFirst[2], "") << "slot 1 was placed";
    EXPECT_NE(afterFirst[3], "");

    const GameRun second = runGame(dir.string(), "wait 1.2\nquit\n");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(savedGame(), afterFirst) << "the second run resumed the first one's game";
}

TEST_F(PlayTestRunTest, GameOverStartsANewGame)
{
    UserDefaultEnc::getInstance()->setBoolForKey("key_finish_classic_game", false);
    TableMatrix* full = fullBoardBut({});
    TableMatrix::storingTableMatrixToUserDefault(full, "key_board_game");
    delete full;
    ScenePlayTest* play = ScenePlayTest::create();
    ASSERT_NE(play, nullptr);
    director()->replaceScene(play);
    frames(2);
    ASSERT_EQ(director()->getRunningScene(), play);
    TableCom* playTable = play->getLayerGameplay()->getTable();
    EXPECT_TRUE(playTable->checkOutOfMove()) << "the saved full board was resumed";

    seconds(1.1); // the deal's out-of-move check
    EXPECT_EQ(play->getGamesOver(), 1);
    seconds(static_cast<double>(ScenePlayTest::NEW_GAME_DELAY));
    EXPECT_TRUE(playTable->getBoardCom()->isVoidBoard()) << "a new game on the empty board";
    EXPECT_FALSE(playTable->checkOutOfMove());
}

} // namespace
