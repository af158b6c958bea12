// Damaged files on start, through the built game: each case damages one file of the data folder
// or of a copy of the resources, then a run starts the game, makes a move and quits. Every case
// ends normally (exit status 0, no crash), names what is wrong at most once (no line of the log
// repeats), and leaves the game playable on the documented defaults: the move lands and is saved
// when the store is usable, and a store that is not is left on the disk byte for byte.

#include "ProcessSupport.h"

#include "core/rules/TableMatrix.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Slot 1 dropped on the middle of the board (it fits there on an empty board, and beside the cells the
// cases plant).
const char* const ONE_MOVE = "wait 1.2\ndrag 319.5 220 319.5 484 0.3\nwait 1\nquit\n";

// The empty board's text (the game's own text form of a 19 x 10 frame).
const char* const EMPTY_BOARD = "0,0,0,1229782938247303424,1229782938247303441,1229782938247303441,"
                                "1229782938247303441,1229782938247303441,1229782938247303441,1118481,0,0";
// The empty board with cells of the values 12, 13, 14 and 15 (no colour the game has) in its bottom
// row and one of the last colour (11) above them.
const char* const BOARD_OF_UNKNOWN_COLOURS = "0,0,0,1232597688029993984,1229782938247303441,1229782938247303441,"
                                             "1229782938247303441,1229782938247303441,1229782938247303441,"
                                             "1118481,0,0";

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stores settings the way the game does (base64 values) into the data folder's settings.db.
void plantSettings(const std::string& data, const std::vector<std::pair<std::string, std::string>>& plain)
{
    engine::FileUtils::getInstance().setWritablePath(data);
    std::vector<std::pair<std::string, std::string>> encoded;
    for (const auto& [key, value] : plain)
        encoded.emplace_back(key, UserDefaultEnc::base64_encode(value));
    engine::KeyValueStore::getInstance().setStrings(encoded);
    engine::KeyValueStore::getInstance().close();
    engine::FileUtils::getInstance().setWritablePath("");
}

struct Folders
{
    std::string data;   // the game's data folder
    fs::path resources; // the copy of the resources the game runs with
};

struct DamageCase
{
    const char* name;
    std::function<void(const Folders&)> damage;
    // A text the log holds exactly once ("" when the case needs no word at all).
    const char* reported;
    // Whether the game can keep its progress (false: settings.db is not usable and stays as it was).
    bool storeUsable;
    // More to check on the board saved after the move (may be empty).
    std::function<void(const TableMatrix::Rows& board)> checkBoard;
};

const DamageCase CASES[] = {
    {"settings.db of garbage",
     [](const Folders& f) {
         std::string garbage;
         for (int i = 0; i < 8192; ++i)
             garbage.push_back(static_cast<char>((i * 131 + 7) % 251));
         writeFile(f.data + "/settings.db", garbage);
     },
     "settings database", false, nullptr},
    {"settings.db cut short",
     [](const Folders& f) {
         plantSettings(f.data, {{"key_board_game", EMPTY_BOARD}, {"filler", std::string(20000, 'f')}});
         const std::string whole = readFile(f.data + "/settings.db");
         writeFile(f.data + "/settings.db", whole.substr(0, 4096 + 100));
         fs::remove(f.data + "/settings.db-wal");
         fs::remove(f.data + "/settings.db-shm");
     },
     "settings database", false, nullptr},
    {"a saved board of garbage",
     [](const Folders& f) {
         plantSettings(f.data, {{"key_board_game", "garbage, not a board \x01\xff"},
                                {"key_finish_classic_game", "0"},
                                {"key_board_block_0", "zzz"}});
     },
     "saved board is damaged", true, nullptr},
    {"values 12 to 15 in a saved board",
     [](const Folders& f) {
         plantSettings(f.data, {{"key_board_game", BOARD_OF_UNKNOWN_COLOURS}, {"key_finish_classic_game", "0"}});
     },
     "", true,
     [](const TableMatrix::Rows& board) {
         // Taken cells the game keeps as they are (shown in the first colour): a later version may know them.
         EXPECT_EQ(board[5][0], 12);
         EXPECT_EQ(board[5][1], 13);
         EXPECT_EQ(board[5][2], 14);
         EXPECT_EQ(board[5][3], 15);
         EXPECT_EQ(board[6][0], 11);
     }},
    {"a sprite sheet missing", [](const Folders& f) { fs::remove(f.resources / "iphone/1000_0.plist"); },
     "1000_0.plist", true, nullptr},
    {"a sound missing", [](const Folders& f) { fs::remove(f.resources / "sounds/tile_place2.mp3"); }, "tile_place2.mp3",
     true, nullptr},
};

class DamagedFilesTest : public ::testing::TestWithParam<DamageCase>
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        scratch = processtest::makeTempDir("tilvane-damaged-files-test");
        ASSERT_FALSE(scratch.empty());
        // The game finds its resources beside its executable: a copy of both, to damage.
        fs::create_directories(scratch + "/game");
        fs::copy_file(TILVANE_EXE, scratch + "/game/tilvane");
        fs::copy(fs::path(TILVANE_EXE).parent_path() / "resources", scratch + "/game/resources",
                 fs::copy_options::recursive);
        folders.data = scratch + "/data";
        folders.resources = scratch + "/game/resources";
        fs::create_directories(folders.data);
    }
    void TearDown() override
    {
        engine::KeyValueStore::getInstance().close();
        engine::FileUtils::getInstance().setWritablePath("");
        fs::remove_all(scratch);
    }
    processtest::Result play(const std::string& script)
    {
        const std::string scriptPath = scratch + "/run.script";
        std::ofstream(scriptPath) << script;
        return processtest::run({scratch + "/game/tilvane", "--headless", "--play-test", "--seed", "5", "--data-dir",
                                 folders.data, "--script", scriptPath},
                                scratch);
    }
    std::string savedValue(const std::string& key)
    {
        engine::FileUtils::getInstance().setWritablePath(folders.data);
        const std::string value =
            UserDefaultEnc::base64_decode(engine::KeyValueStore::getInstance().getStringForKey(key));
        engine::KeyValueStore::getInstance().close();
        engine::FileUtils::getInstance().setWritablePath("");
        return value;
    }

    std::string scratch;
    Folders folders;
};

size_t occurrences(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

TEST_P(DamagedFilesTest, TheGameStartsPlaysAndSaysWhatIsWrongOnce)
{
    const DamageCase& c = GetParam();
    c.damage(folders);
    const std::string storeBefore = readFile(folders.data + "/settings.db");

    const processtest::Result run = play(ONE_MOVE);
    ASSERT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    if (*c.reported != '\0')
    {
        EXPECT_EQ(occurrences(run.err, c.reported), 1u) << run.err;
    }
    std::set<std::string> lines;
    std::istringstream log(run.err);
    for (std::string line; std::getline(log, line);)
        EXPECT_TRUE(lines.insert(line).second) << "repeated: " << line;

    if (!c.storeUsable)
    {
        EXPECT_EQ(readFile(folders.data + "/settings.db"), storeBefore) << "the player's data stays on the disk";
        return;
    }
    // The move landed on a board the game can play on, and was saved.
    EXPECT_EQ(savedValue("key_board_block_1"), "") << "slot 1 was placed";
    const std::string board = savedValue("key_board_game");
    EXPECT_NE(board, "");
    EXPECT_NE(board, EMPTY_BOARD);
    if (c.checkBoard)
        c.checkBoard(TableMatrix::convertStringToMatrix(board));
    const processtest::Result again = play("wait 1.2\nquit\n");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(savedValue("key_board_game"), board) << "the next start resumes the game";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFilesTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DamageCase>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
