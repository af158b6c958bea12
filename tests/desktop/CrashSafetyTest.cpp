// No move is lost, through the built game: every completed move reaches settings.db on its own,
// so a run that is killed (the script's crash: no destroy hook, no write-out) resumes the board,
// the tray and the score of its last move; a kill in the middle of a write-out leaves the previous
// one whole; and SIGTERM, SIGINT or SIGHUP end the game as a closed window does (destroy hook,
// write-out, exit status 0), headless and windowed.

#include "ProcessSupport.h"
#include "TraceSupport.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// What a start resumes: the board, the three tray blocks and the score, as settings.db holds them
// (decoded), and the theme, which only a write-out of the whole cache stores.
struct SavedGame
{
    std::string board;
    std::string blocks[3];
    std::string score;
    std::string theme;

    bool sameGame(const SavedGame& other) const
    {
        return board == other.board && blocks[0] == other.blocks[0] && blocks[1] == other.blocks[1] &&
               blocks[2] == other.blocks[2] && score == other.score;
    }
};

std::ostream& operator<<(std::ostream& out, const SavedGame& game)
{
    return out << "{board " << game.board << ", blocks [" << game.blocks[0] << "] [" << game.blocks[1] << "] ["
               << game.blocks[2] << "], score '" << game.score << "', theme '" << game.theme << "'}";
}

// Play from the menu, then the moves: each a tray slot dragged onto the empty part of the board;
// on this seed the deals fit (a block that does not fit flies back, which changes nothing saved).
const char* const TAP_PLAY = "tap 319 478\nwait 1.5\n";
const char* const MOVES = "tap 319 478\nwait 1.5\n"
                          "drag 129.5 220 160 700 0.3\nwait 0.5\n"
                          "drag 319.5 220 319.5 484 0.3\nwait 0.5\n"
                          "drag 509.5 220 480 650 0.3\nwait 1.5\n" // the last slot: a new deal
                          "drag 129.5 220 200 380 0.3\nwait 0.5\n";
// One more move after the first ones, dropped at about 6.6 s of game time (MOVES ends at 5.8 s,
// the settle after it takes a few frames).
const char* const LATER_MOVE = "wait 0.5\ndrag 319.5 220 458 340 0.3\nwait 0.5\n";
constexpr const char* LATER_MOVE_STARTS = "6.1";
// The pause button, then the pause popup's theme button: the theme changes in the settings cache.
const char* const THEME_CHANGE = "tap 596 975\nwait 1\ntap 402 694\nwait 1\n";

class CrashSafetyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        scratch = processtest::makeTempDir("tilvane-crash-safety-test");
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override
    {
        engine::KeyValueStore::getInstance().close();
        engine::FileUtils::getInstance().setWritablePath("");
        fs::remove_all(scratch);
    }
    // A data folder of its own for each run that starts a game from scratch.
    std::string dataDir(const std::string& name)
    {
        const std::string dir = scratch + "/" + name;
        fs::create_directories(dir);
        return dir;
    }
    std::vector<std::string> gameArguments(const std::string& data, const std::string& script,
                                           const char* program = TILVANE_EXE)
    {
        const std::string scriptPath = scratch + "/run.script";
        std::ofstream(scriptPath) << script;
        return {program, "--headless", "--seed", "5", "--data-dir", data, "--script", scriptPath};
    }
    processtest::Result play(const std::string& data, const std::string& script,
                             const std::vector<std::string>& environment = {}, const char* program = TILVANE_EXE)
    {
        return processtest::run(gameArguments(data, script, program), scratch, "", environment);
    }
    static SavedGame saved(const std::string& data)
    {
        engine::FileUtils::getInstance().setWritablePath(data);
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        store.close();
        const auto read = [&store](const std::string& key) {
            return UserDefaultEnc::base64_decode(store.getStringForKey(key));
        };
        SavedGame game;
        game.board = read("key_board_game");
        for (int i = 0; i < 3; ++i)
            game.blocks[i] = read("key_board_block_" + std::to_string(i));
        game.score = read("key_current_score");
        game.theme = read("storing_key_current_theme");
        store.close();
        engine::FileUtils::getInstance().setWritablePath("");
        return game;
    }
    // The game a normal run of `script` leaves (its end writes everything out).
    SavedGame reference(const std::string& name, const std::string& script)
    {
        const std::string data = dataDir(name);
        const processtest::Result run = play(data, script + "quit\n");
        EXPECT_EQ(run.status, 0) << run.err;
        return saved(data);
    }
    // A start on `data` that only resumes and quits writes back what it resumed.
    SavedGame resumed(const std::string& data)
    {
        const processtest::Result run = play(data, std::string(TAP_PLAY) + "quit\n");
        EXPECT_EQ(run.status, 0) << run.err;
        return saved(data);
    }

    std::string scratch;
};

TEST_F(CrashSafetyTest, AKillAfterTheMovesResumesTheGameOfTheLastMove)
{
    const SavedGame expected = reference("reference", MOVES);
    const SavedGame empty = reference("untouched", TAP_PLAY);
    ASSERT_NE(expected.board, empty.board) << "the moves reached the board";
    ASSERT_NE(expected.score, empty.score) << "and scored";

    const std::string data = dataDir("crashed");
    const processtest::Result crashed = play(data, std::string(MOVES) + "settle\ncrash\n");
    ASSERT_EQ(crashed.signal, SIGKILL) << "the run was to be killed: " << crashed.err;
    const SavedGame afterCrash = saved(data);
    EXPECT_TRUE(afterCrash.sameGame(expected)) << afterCrash << "\nexpected " << expected;
    const SavedGame afterRestart = resumed(data);
    EXPECT_TRUE(afterRestart.sameGame(expected)) << afterRestart << "\nexpected " << expected;
}

TEST_F(CrashSafetyTest, AKillInTheMiddleOfAWriteOutLosesNothingOfThePreviousOne)
{
#if !defined(TILVANE_HOOKED_EXE)
    GTEST_SKIP() << "no game with the test hooks in this tree (TILVANE_TEST_HOOKS is off)";
#else
    const std::string firstMoves = std::string(MOVES) + "settle\n";
    const SavedGame beforeLater = reference("before", firstMoves);
    const SavedGame withLater = reference("with", firstMoves + LATER_MOVE);
    ASSERT_FALSE(withLater.sameGame(beforeLater)) << "the later move changes the game";

    const std::string data = dataDir("cut");
    const processtest::Result cut =
        play(data, firstMoves + LATER_MOVE + "quit\n",
             {std::string("TILVANE_TEST_KILL_IN_WRITEOUT_AFTER=") + LATER_MOVE_STARTS}, TILVANE_HOOKED_EXE);
    ASSERT_EQ(cut.signal, SIGKILL) << "the later move's write-out was to be cut short: " << cut.err;
    const SavedGame afterCut = saved(data);
    EXPECT_TRUE(afterCut.sameGame(beforeLater)) << afterCut << "\nexpected " << beforeLater;
    const SavedGame afterRestart = resumed(data);
    EXPECT_TRUE(afterRestart.sameGame(beforeLater)) << afterRestart << "\nexpected " << beforeLater;
#endif
}

// The game players get (build/tilvane, the install, the package) has no test hooks: the kill
// variable means nothing to it. Its normal end leaves every setting in settings.db itself, with
// no write-ahead log beside it.
TEST_F(CrashSafetyTest, ThePlayersGameIgnoresTheTestHooksVariablesAndEndsWithSettingsDbAlone)
{
    const std::string data = dataDir("player");
    const processtest::Result run =
        play(data, std::string(MOVES) + "quit\n", {"TILVANE_TEST_KILL_IN_WRITEOUT_AFTER=0"});
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(data + "/settings.db-wal"));
    EXPECT_FALSE(fs::exists(data + "/data.sav"));
}

TEST_F(CrashSafetyTest, SigtermMidGameEndsItLikeAClosedWindowAndTheNextStartResumes)
{
    const SavedGame expected = reference("reference", MOVES);
    const std::string data = dataDir("terminated");
    // After the moves the theme changes, which only the end's write-out stores; then a long wait.
    std::vector<std::string> arguments = gameArguments(data, std::string(MOVES) + THEME_CHANGE + "wait 100000\n");
    arguments.insert(arguments.end(), {"--trace", scratch + "/term.jsonl"});
    const processtest::Started game = processtest::start(arguments, scratch);
    ASSERT_GT(game.pid, 0);
    // The moves are on the disk once their write-outs have landed; the taps follow within frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!saved(data).sameGame(expected) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(game.pid, SIGTERM);
    const processtest::Result ended = processtest::finish(game, 30);
    EXPECT_EQ(ended.status, 0) << "signal " << ended.signal << ": " << ended.err;
    // The normal end: the destroy hook's write-out, then the trace's last record.
    const std::vector<std::string> kinds = tracetest::read(scratch + "/term.jsonl").kinds();
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], "writeout");
    EXPECT_EQ(kinds.back(), "quit");

    const SavedGame afterTerm = saved(data);
    EXPECT_TRUE(afterTerm.sameGame(expected)) << afterTerm << "\nexpected " << expected;
    EXPECT_NE(afterTerm.theme, expected.theme) << "the end's write-out stored the theme changed after the moves";
    const SavedGame afterRestart = resumed(data);
    EXPECT_TRUE(afterRestart.sameGame(expected)) << afterRestart << "\nexpected " << expected;
}

TEST_F(CrashSafetyTest, EachQuitSignalEndsAWindowedGameThroughItsClose)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        const std::string data = dataDir("windowed-" + std::to_string(signal));
        const std::string tracePath = scratch + "/windowed-" + std::to_string(signal) + ".jsonl";
        const processtest::Started game =
            processtest::start({TILVANE_EXE, "--seed", "5", "--data-dir", data, "--trace", tracePath}, scratch, "",
                               {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
        ASSERT_GT(game.pid, 0);
        // The game takes its data folder's lock after its handlers are in place; then it opens the menu.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(data + "/instance.lock") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(game.pid, signal);
        const processtest::Result ended = processtest::finish(game, 30);
        EXPECT_EQ(ended.status, 0) << "signal " << signal << " ended it by " << ended.signal << ": " << ended.err;
        const std::vector<std::string> kinds = tracetest::read(tracePath).kinds();
        ASSERT_GE(kinds.size(), 2u) << "signal " << signal;
        EXPECT_EQ(kinds[kinds.size() - 2], "writeout") << "signal " << signal;
        EXPECT_EQ(kinds.back(), "quit") << "signal " << signal;

        // The window's close saves its place, and the destroy hook writes the settings out: at the
        // menu, with no move made, nothing else writes the best score the menu read.
        engine::FileUtils::getInstance().setWritablePath(data);
        EXPECT_TRUE(engine::KeyValueStore::getInstance().hasKey("window.width")) << "signal " << signal;
        EXPECT_TRUE(engine::KeyValueStore::getInstance().hasKey("hs")) << "signal " << signal;
        engine::KeyValueStore::getInstance().close();
        engine::FileUtils::getInstance().setWritablePath("");
    }
}

} // namespace
