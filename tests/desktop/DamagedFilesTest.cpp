// Damaged files on start, through the built game: each case damages one file of the data folder
// or of a copy of the resources, then a run starts the game at its menu, plays a move, pauses and
// resumes, and quits. Every case
// ends normally (exit status 0, no crash), names what is wrong at most once (no line of the log
// repeats), and leaves the game playable on the documented defaults: the move lands and is saved
// when the store is usable, and a store that is not is left on the disk byte for byte.

#include "ProcessSupport.h"
#include "TraceSupport.h"

#include "core/rules/TableMatrix.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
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

// Play from the menu; slot 1 dropped on the middle of the board (it fits there on an empty board, and
// beside the cells the cases plant); the pause popup opened and closed by its resume button.
const char* const TAP_PLAY = "tap 319 478\nwait 1.5\n";
const char* const ONE_MOVE = "tap 319 478\nwait 1.5\n"
                             "drag 319.5 220 319.5 484 0.3\nwait 1\n"
                             "tap 596 975\nwait 1\ntap 402 527\nwait 1\n"
                             "quit\n";
// The catalogue of one promoted game (id 7) whose icon was downloaded at its last change, in the
// catalogue file's JSON form; the reload is not due for 12 hours, and the icon's address refuses.
std::string catalogueJson()
{
    const std::string now = std::to_string(static_cast<long long>(std::time(nullptr)));
    return "{\"lastTsReload\":" + now +
           ",\"currentCampaignId\":3,\"gamesVector\":[{\"id\":7,\"timestampOfCreated\":\"100\","
           "\"timestampOfLastModified\":\"200\",\"gameName\":\"Other\",\"packageId\":\"org.example.other\","
           "\"packageIosId\":\"\",\"token\":\"t\",\"defaultLinkShare\":\"\","
           "\"iconFilePath\":\"http://127.0.0.1:9/ic.png\",\"campaignId\":3}],\"gamesClickedVector\":[],"
           "\"gamesImageInfos\":[{\"_gameId\":7,\"_lastTimeDownloadIcon\":\"200\"}]}";
}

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
    // More to check afterwards, given the board saved after the move (may be empty).
    std::function<void(const Folders&, const TableMatrix::Rows& board)> check;
};

std::string stored(const std::string& data, const std::string& key)
{
    engine::FileUtils::getInstance().setWritablePath(data);
    const std::string value = UserDefaultEnc::base64_decode(engine::KeyValueStore::getInstance().getStringForKey(key));
    engine::KeyValueStore::getInstance().close();
    engine::FileUtils::getInstance().setWritablePath("");
    return value;
}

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
     [](const Folders&, const TableMatrix::Rows& board) {
         // Taken cells the game keeps as they are (shown in the first colour): a later version may know them.
         EXPECT_EQ(board[5][0], 12);
         EXPECT_EQ(board[5][1], 13);
         EXPECT_EQ(board[5][2], 14);
         EXPECT_EQ(board[5][3], 15);
         EXPECT_EQ(board[6][0], 11);
     }},
    {"data.sav of 0 bytes", [](const Folders& f) { writeFile(f.data + "/data.sav", ""); }, "", true,
     [](const Folders& f, const TableMatrix::Rows&) {
         // The old save's defaults are carried over, and the file goes.
         EXPECT_EQ(stored(f.data, "hs"), "0");
         EXPECT_EQ(stored(f.data, "storing_key_current_theme"), "1");
         EXPECT_FALSE(fs::exists(f.data + "/data.sav"));
     }},
    {"data.sav of 100 bytes",
     [](const Folders& f) {
         // An old save (best score 1234, sound on, dark theme) followed by bytes no old save had.
         std::string bytes("\xd2\x04\x00\x00\x01\x01\x01\x00", 8);
         for (int i = 8; i < 100; ++i)
             bytes.push_back(static_cast<char>(0xA0 + i));
         writeFile(f.data + "/data.sav", bytes);
     },
     "", true,
     [](const Folders& f, const TableMatrix::Rows&) {
         EXPECT_EQ(stored(f.data, "hs"), "1234") << "the first 8 bytes are the old save; the rest is ignored";
         EXPECT_EQ(stored(f.data, "storing_key_current_theme"), "2");
         EXPECT_FALSE(fs::exists(f.data + "/data.sav"));
     }},
    {"sdkorv_crossp.sav not base64",
     [](const Folders& f) { writeFile(f.data + "/sdkorv_crossp.sav", "%%% not base64 at all \x01\x02 %%%"); }, "", true,
     nullptr},
    {"sdkorv_crossp.sav base64 of non-JSON",
     [](const Folders& f) {
         writeFile(f.data + "/sdkorv_crossp.sav", UserDefaultEnc::base64_encode("{\"gamesVector\": [1, 2,, oops"));
     },
     "", true, nullptr},
    {"sdkorv_crossp.sav JSON with wrong member types",
     [](const Folders& f) {
         writeFile(f.data + "/sdkorv_crossp.sav",
                   UserDefaultEnc::base64_encode("{\"lastTsReload\":\"soon\",\"currentCampaignId\":[],"
                                                 "\"gamesVector\":{\"id\":\"seven\"},\"gamesClickedVector\":\"none\","
                                                 "\"gamesImageInfos\":5}"));
     },
     "", true, nullptr},
    {"data_pr.sav empty", [](const Folders& f) { writeFile(f.data + "/data_pr.sav", ""); }, "", true,
     [](const Folders& f, const TableMatrix::Rows&) {
         // Read as never tapped and written back in its one-byte form.
         EXPECT_EQ(readFile(f.data + "/data_pr.sav"), std::string(1, '\0'));
     }},
    {"an icon file that is not a picture",
     [](const Folders& f) {
         writeFile(f.data + "/sdkorv_crossp.sav", UserDefaultEnc::base64_encode(catalogueJson()));
         writeFile(f.data + "/ic_7.png", "this is no PNG, only text where an icon should be");
     },
     "ic_7.png", true, nullptr},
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
        return processtest::run({scratch + "/game/tilvane", "--headless", "--seed", "5", "--data-dir", folders.data,
                                 "--script", scriptPath, "--trace", scratch + "/run.jsonl",
                                 // No service answers there: a catalogue reload due ends at once.
                                 "--service-url", "http://127.0.0.1:9/web-service"},
                                scratch);
    }
    std::string savedValue(const std::string& key)
    {
        return stored(folders.data, key);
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

    // The move was played: a block dropped where it fits.
    bool landed = false;
    const tracetest::Trace trace = tracetest::read(scratch + "/run.jsonl");
    for (const rapidjson::Document* drop : trace.of("drop"))
        landed = landed || ((*drop)["fits"].IsBool() && (*drop)["fits"].GetBool());
    EXPECT_TRUE(landed);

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
    if (c.check)
        c.check(folders, TableMatrix::convertStringToMatrix(board));
    const processtest::Result again = play(std::string(TAP_PLAY) + "quit\n");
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
