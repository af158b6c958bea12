// The game as the executable runs it: `tilvane --headless --script` starts at the main menu, play
// opens a classic game, and the game survives a kill after the app went to the background.

#include "ProcessSupport.h"

#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// The menu's play button in the design units of a 405 x 720 headless run (visible 639 x 1136).
const char* const TAP_PLAY = "tap 319 478\n";

class GameRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = processtest::makeTempDir("tilvane-game-run");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        engine::KeyValueStore::getInstance().close();
        engine::FileUtils::getInstance().setWritablePath("");
        std::filesystem::remove_all(dir);
    }

    processtest::Result play(const std::string& script, const std::string& seed)
    {
        const std::string path = dir + "/script.txt";
        std::ofstream(path) << script;
        return processtest::run(
            {TILVANE_EXE, "--headless", "--seed", seed, "--data-dir", dir + "/data", "--script", path}, dir, dir);
    }
    // What settings.db holds under `key`, decoded ("(none)" when nothing).
    std::string stored(const std::string& key)
    {
        engine::FileUtils::getInstance().setWritablePath(dir + "/data");
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        const std::string value =
            store.hasKey(key) ? UserDefaultEnc::base64_decode(store.getStringForKey(key)) : std::string("(none)");
        store.close();
        return value;
    }
    std::string tray()
    {
        return stored("key_board_block_0") + "|" + stored("key_board_block_1") + "|" + stored("key_board_block_2");
    }

    std::string dir;
};

TEST_F(GameRunTest, PlayFromTheMenuKeepsTheGameThroughABackgroundAndAKill)
{
    // Killed right after the background's write-out: the game dealt before it is on the disk.
    const processtest::Result first = play(std::string(TAP_PLAY) + "wait 1.5\nbackground\ncrash\n", "1");
    ASSERT_EQ(first.signal, SIGKILL) << first.err;
    EXPECT_EQ(stored("key_current_score"), "0");
    const std::string dealt = tray();
    ASSERT_NE(stored("key_board_game"), "(none)");
    ASSERT_NE(dealt.find_first_not_of('|'), std::string::npos) << "three blocks were dealt";

    // Another seed would deal other blocks: the same tray means the saved game was resumed.
    const processtest::Result second = play(std::string(TAP_PLAY) + "wait 1.5\nquit\n", "2");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(tray(), dealt);
    engine::FileUtils::getInstance().setWritablePath(dir + "/data");
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("played_times"), 2);
}

} // namespace
