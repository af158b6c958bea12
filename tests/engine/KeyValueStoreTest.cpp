#include "engine/io/KeyValueStore.h"

#include "tests/support/KillMidWrite.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace
{

// prefix + n, built by appending (GCC 12 warns falsely on "literal" + std::to_string at -O3).
std::string numbered(const char* prefix, int n)
{
    std::string text = prefix;
    text += std::to_string(n);
    return text;
}

class KeyValueStoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        char pattern[] = "/tmp/tilvane-store-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        engine::FileUtils::getInstance().setWritablePath(dir.string());
        // Drops a connection left from an earlier folder, so the test's first call opens its own
        // database.
        store().close();
    }
    void TearDown() override
    {
        // Closing comes before the removal, so no connection is left on a deleted file.
        store().close();
        engine::FileUtils::getInstance().setWritablePath("");
        fs::remove_all(dir);
    }
    static KeyValueStore& store()
    {
        return KeyValueStore::getInstance();
    }
    fs::path dbPath() const
    {
        return dir / "settings.db";
    }
    static std::string readFile(const fs::path& path)
    {
        // Binary mode keeps the bytes as they are, since the result is compared to prove a file
        // unchanged.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs SQL on the database through a connection of its own (the store is closed first).
    void execDirect(const char* sql)
    {
        // With the store closed, its connection cannot block the schema change, and the next store
        // call opens the file with the new schema in place.
        store().close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    static fs::path badInput(const char* name)
    {
        return fs::path(TILVANE_SOURCE_DIR) / "tests/data/bad-input/settings" / name;
    }
    fs::path dir;
};

TEST_F(KeyValueStoreTest, ValuesSurviveARestartByteForByte)
{
    // All 256 byte values include zero, which would cut a C string short, and sequences that are
    // not valid UTF-8.
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    // The explicit length 3 matters: without it the string would end at the zero byte and hold
    // only "a".
    const std::vector<std::pair<std::string, std::string>> values = {
        {"plain", "hello"},          {"empty", ""}, {"zero byte", std::string("a\0b", 3)}, {"all bytes", allBytes},
        {"utf8 ключ", "значение ✓"},
    };
    for (const auto& [key, value] : values)
        ASSERT_TRUE(store().setStringForKey(key, value)) << key;
    ASSERT_TRUE(store().setIntegerForKey("count", -42));
    // The key already exists and is the table's primary key, so a plain INSERT would fail here;
    // the write has to replace.
    ASSERT_TRUE(store().setStringForKey("plain", "replaced"));

    store().close();
    EXPECT_EQ(store().getStringForKey("plain", "d"), "replaced");
    // Starts at 1 because entry 0, "plain", was replaced above and has its own check.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_EQ(store().getStringForKey(values[i].first, "default"), values[i].second) << values[i].first;
    EXPECT_EQ(store().getIntegerForKey("count", 7), -42);
    EXPECT_EQ(store().getStringForKey("missing", "default"), "default");
    EXPECT_FALSE(store().hasKey("missing"));
    EXPECT_TRUE(store().deleteValueForKey("plain"));
    EXPECT_EQ(store().getStringForKey("plain", "gone"), "gone");

    // The file is where and what other tools expect.
    EXPECT_EQ(store().getDatabasePath(), dbPath().string());
    store().close();
    sqlite3* db = nullptr;
    // Opening read-only never creates a file, so a database in the wrong place fails here and is
    // not hidden by a new empty one.
    ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // sqlite_master keeps the text of the definition, so the comparison covers its spacing as well
    // as its columns.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'kv'", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                 "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    // A connection with an unfinalized statement refuses sqlite3_close, so the statement goes
    // first.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(KeyValueStoreTest, IntegersReadTheWayAtolDoes)
{
    // Parsing stops at the first character that does not fit, so "1.9" gives 1, and text without
    // leading digits gives 0. Numbers beyond int are clamped: 99999999999 is above 2147483647 and
    // becomes INT_MAX, even where a 64-bit long could hold it.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},
        {"-7", -7},
        {"  12abc", 12},
        {"\t\n\v\f\r 5", 5}, // every blank atol skips
        {"\x01 5", 0},
        {"+3", 3},
        {"abc", 0},
        {"", 0},
        {"1.9", 1},
        {"- 4", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& [text, expected] : cases)
    {
        ASSERT_TRUE(store().setStringForKey("n", text));
        // No case expects 555, so getting it would mean a stored but unreadable text was treated
        // as a missing key. Even the empty text must give 0 and not the default.
        EXPECT_EQ(store().getIntegerForKey("n", 555), expected) << '"' << text << '"';
    }
    EXPECT_EQ(store().getIntegerForKey("absent", 555), 555);
}

TEST_F(KeyValueStoreTest, FailingBatchChangesNothingAndStoreStaysUsable)
{
    ASSERT_TRUE(store().setStrings({{"a", "old a"}, {"b", "old b"}}));
    // A trigger that refuses one row stands in for a write failing in the middle of a batch.
    execDirect("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'poison' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const unsigned before = engine::getLoggedProblemCount();
    // "a" is written before "poison" is refused. RAISE(ABORT) undoes only the failing statement
    // and leaves the transaction open, so the old value of "a" returns only if the store rolls the
    // batch back itself.
    EXPECT_FALSE(store().setStrings({{"a", "new a"}, {"poison", "x"}, {"b", "new b"}}));
    EXPECT_EQ(engine::getLoggedProblemCount(), before + 1);
    EXPECT_EQ(store().getStringForKey("a"), "old a");
    EXPECT_EQ(store().getStringForKey("b"), "old b");
    EXPECT_FALSE(store().hasKey("poison"));

    // No transaction is left open: the next write commits and survives a restart.
    EXPECT_TRUE(store().setStrings({{"a", "new a"}, {"b", "new b"}, {"a", "last a"}}));
    store().close();
    // The batch names "a" twice; entries apply in order, so the later one wins.
    EXPECT_EQ(store().getStringForKey("a"), "last a");
    EXPECT_EQ(store().getStringForKey("b"), "new b");
}

TEST_F(KeyValueStoreTest, BatchKilledMidwayLeavesWholeOldOrWholeNewSet)
{
    // Many rows make each commit long enough for a kill to land inside it.
    constexpr int KEYS = 10000;
    // Every entry of a batch carries the same value, for instance "g101" for generation 101, so
    // two different values in the table prove that a batch was torn.
    auto batchOf = [](int generation) {
        std::vector<std::pair<std::string, std::string>> entries;
        entries.reserve(KEYS);
        for (int i = 0; i < KEYS; ++i)
            entries.emplace_back(numbered("key", i), numbered("g", generation));
        return entries;
    };
    ASSERT_TRUE(store().setStrings(batchOf(0)));

    for (int round = 0; round < 3; ++round)
    {
        store().close(); // a connection must not cross the fork
        // Commit batch after batch, each a new generation, until killed.
        const bool killed = testsupport::killWriterMidway(
            [&](int generation) { return KeyValueStore::getInstance().setStrings(batchOf(100 * round + generation)); },
            3000 + round * 2500);
        ASSERT_TRUE(killed) << "the writer failed on its own";

        // key0 serves as the reference: whichever batch it came from, all other keys must agree
        // with it.
        const std::string first = store().getStringForKey("key0", "missing");
        EXPECT_NE(first, "g0") << "round " << round << ": the announced commit was lost";
        // Mismatches are counted first, so a torn batch gives one failure message and not up to
        // 9999.
        int mismatches = 0;
        for (int i = 1; i < KEYS; ++i)
            mismatches += store().getStringForKey(numbered("key", i), "missing") != first;
        EXPECT_EQ(mismatches, 0) << "round " << round << ": a half-written batch (key0 = " << first << ")";
    }
}

TEST_F(KeyValueStoreTest, BackgroundBatchesLandInOrderAndEveryOtherCallSeesThemAtOnce)
{
    // Many batches over the same keys: each later one must win, whatever the writer merges.
    for (int generation = 1; generation <= 200; ++generation)
        ASSERT_TRUE(store().setStringsInBackground(
            {{"board", numbered("board ", generation)}, {numbered("only in ", generation), "x"}}));
    // A read, a plain write and a removal right after: as if the batches had been written already.
    EXPECT_EQ(store().getStringForKey("board"), "board 200");
    // Nothing here waited explicitly, so the read itself must have let the queued batches finish.
    EXPECT_FALSE(store().hasBackgroundWrites());
    ASSERT_TRUE(store().setStringsInBackground({{"board", "background"}, {"gone", "soon"}}));
    // This write must come after the queued "background" value; otherwise the late batch would
    // overwrite it, which the check after the reopening would show.
    EXPECT_TRUE(store().setStringForKey("board", "written after"));
    ASSERT_TRUE(store().setStringsInBackground({{"gone", "again"}}));
    // A removal that overtook the queued batch would be undone when "again" landed, and the key
    // would be back.
    EXPECT_TRUE(store().deleteValueForKey("gone"));

    // A batch handed over just before the data folder changes goes to the folder it was meant for.
    ASSERT_TRUE(store().setStringsInBackground({{"folder", "first"}}));
    // The store is not closed around the switch. It has to notice the new path on its own, finish
    // the queued batch in the old folder and then open a database without that key.
    const fs::path other = dir / "other";
    fs::create_directories(other);
    engine::FileUtils::getInstance().setWritablePath(other.string());
    EXPECT_FALSE(store().hasKey("folder"));
    engine::FileUtils::getInstance().setWritablePath(dir.string());

    store().close();
    EXPECT_EQ(store().getStringForKey("board"), "written after");
    // Each batch also has a key of its own. Merging may skip superseded "board" values but must
    // not lose these.
    EXPECT_EQ(store().getStringForKey("only in 1"), "x");
    EXPECT_EQ(store().getStringForKey("only in 200"), "x");
    EXPECT_FALSE(store().hasKey("gone"));
    EXPECT_EQ(store().getStringForKey("folder"), "first");
}

// A host without threads: each background batch is on the disk when the call returns, and the
// observer (the browser's copy to lasting storage) hears of every change that reached the file,
// and of nothing else.
TEST_F(KeyValueStoreTest, WriterOnMainThreadCommitsAtOnceAndTellsTheObserverOfEveryChange)
{
    ASSERT_TRUE(store().setStringsInBackground({{"queued", "by the thread"}}));
    store().setWriterOnMainThread(true);
    EXPECT_FALSE(store().hasBackgroundWrites()); // what the thread had was written first
    int commits = 0;
    store().setCommitObserver([&commits] { ++commits; });

    ASSERT_TRUE(store().setStringsInBackground({{"board", "move 1"}, {"score", "10"}}));
    EXPECT_FALSE(store().hasBackgroundWrites());
    EXPECT_EQ(commits, 1);
    {
        // Another connection sees it at once: nothing waits on a thread.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* read = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM kv WHERE key = 'board'", -1, &read, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), "move 1");
        sqlite3_finalize(read);
        sqlite3_close(other);
    }
    EXPECT_TRUE(store().setStringForKey("board", "move 2"));
    EXPECT_TRUE(store().setStringsInBackground({}));     // nothing to write: nothing told
    EXPECT_TRUE(store().deleteValueForKey("no such key")); // nothing removed: nothing told
    EXPECT_TRUE(store().deleteValueForKey("score"));
    EXPECT_EQ(commits, 3);
    store().close(); // its checkpoint changes the file
    EXPECT_EQ(commits, 4);
    store().close(); // closed already: nothing changes
    EXPECT_EQ(commits, 4);
    store().setCommitObserver(nullptr);
    store().setWriterOnMainThread(false);

    store().close();
    EXPECT_EQ(store().getStringForKey("queued"), "by the thread");
    EXPECT_EQ(store().getStringForKey("board"), "move 2");
    EXPECT_FALSE(store().hasKey("score"));
}

TEST_F(KeyValueStoreTest, FailingBackgroundBatchIsLoggedChangesNothingAndLaterWritesLand)
{
    ASSERT_TRUE(store().setStrings({{"a", "old a"}}));
    execDirect("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'poison' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const unsigned before = engine::getLoggedProblemCount();
    // True means only that the batch was accepted. Its failure comes later, in the writer, and
    // shows in the log and the unchanged data.
    EXPECT_TRUE(store().setStringsInBackground({{"a", "new a"}, {"poison", "x"}}));
    // Without this wait the count below could be read before the writer has logged anything.
    store().waitForBackgroundWrites();
    EXPECT_EQ(engine::getLoggedProblemCount(), before + 1);
    EXPECT_EQ(store().getStringForKey("a"), "old a");
    // One refused batch must not stop the writer or leave its transaction open for the next.
    EXPECT_TRUE(store().setStringsInBackground({{"a", "newer a"}}));
    store().close();
    EXPECT_EQ(store().getStringForKey("a"), "newer a");

    // An unusable file takes no batch at all, and stays as it was.
    store().close();
    {
        // The inner block ends the stream's life, so the garbage is flushed to disk before the
        // store opens the file.
        std::ofstream garbage(dbPath(), std::ios::binary | std::ios::trunc);
        garbage << std::string(4096, 'g');
    }
    // Unlike the poisoned batch, this one is refused at the call itself, because the database
    // cannot be used.
    EXPECT_FALSE(store().setStringsInBackground({{"a", "lost"}}));
    store().close();
    EXPECT_EQ(readFile(dbPath()), std::string(4096, 'g'));
}

TEST_F(KeyValueStoreTest, UnusableDatabaseGivesDefaultsOneLogLineAndKeepsTheFile)
{
    // A real database cut short: a valid header whose pages are missing.
    ASSERT_TRUE(store().setStrings({{"best", "1234"}, {"theme", "2"}, {"filler", std::string(20000, 'f')}}));
    store().close();
    // Read after closing: in WAL mode the last connection to close moves the log into the main
    // file, so this copy is complete.
    const std::string healthy = readFile(dbPath());
    // The 20000-byte filler makes the database several pages long. Cutting it at 4096 + 100 = 4196
    // bytes then keeps the header and loses later pages.
    ASSERT_GT(healthy.size(), 8192u);

    struct Case
    {
        // `damage` creates the unusable database at the given path. It is a std::function because
        // the truncating lambda captures `healthy`, which a plain function pointer could not hold.
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"not a database", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(4096, 'z'); }},
        {"truncated", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << healthy.substr(0, 4096 + 100); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        // Passes quick_check, but its kv table is damaged ("key" lost a byte); without WAL, so the
        // switch to WAL would rewrite its header.
        {"damaged kv definition",
         [](const fs::path& p) { fs::copy_file(badInput("damaged-schema-rollback-journal.db"), p); }},
        {"another program's database",
         [](const fs::path& p) {
             // A sound database without a kv table. Adding one would alter someone else's file,
             // which the byte comparison below would catch.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"a kv table of other columns",
         [](const fs::path& p) {
             // The extra column is NOT NULL without a default, so inserting just a key and a value
             // would fail.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT, extra TEXT NOT NULL);", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases)
    {
        store().close();
        // The whole folder goes, not just the database, so SQLite's side files or the folder made
        // by one case cannot reach the next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.damage(dbPath());
        // The case with a folder in the file's place has no bytes to compare, and the check at the
        // end skips it.
        const std::string before = fs::is_regular_file(dbPath()) ? readFile(dbPath()) : "";

        // Five calls follow, two of them writes, and together they may add one problem. The store
        // must remember the failure and not report it at each call.
        const unsigned problems = engine::getLoggedProblemCount();
        EXPECT_FALSE(store().isUsable()) << c.name;
        EXPECT_EQ(store().getStringForKey("best", "0"), "0") << c.name;
        EXPECT_EQ(store().getIntegerForKey("played_times", 0), 0) << c.name;
        EXPECT_FALSE(store().setStringForKey("best", "99")) << c.name;
        EXPECT_FALSE(store().setStrings({{"a", "b"}})) << c.name;
        EXPECT_EQ(engine::getLoggedProblemCount(), problems + 1) << c.name;
        store().close();
        if (fs::is_regular_file(dbPath()))
        {
            EXPECT_EQ(readFile(dbPath()), before) << c.name << ": the damaged file was changed";
        }
    }
}

// A sound database whose text is UTF-16 (another tool made it): its settings read as the text they
// hold, and what the game writes reads back byte for byte, also values that are not UTF-8.
TEST_F(KeyValueStoreTest, Utf16DatabaseReadsAndWritesText)
{
    fs::copy_file(badInput("utf16-settings.db"), dbPath());
    EXPECT_TRUE(store().isUsable());
    EXPECT_EQ(store().getStringForKey("storing_key_current_theme", "default"), "Mg==");

    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    // The last two values hold bytes that are not valid UTF-8. Converting them to UTF-16 and back
    // would replace those bytes, so they survive only if stored without that conversion.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"hs", "MTIzNA=="}, {"utf8 ключ", "значение ✓"}, {"all bytes", allBytes}, {"not utf8", "\xff\xfe\xc0\xaf"}};
    ASSERT_TRUE(store().setStrings(values));
    ASSERT_TRUE(store().setIntegerForKey("played_times", 7));
    store().close();
    for (const auto& [key, value] : values)
        EXPECT_EQ(store().getStringForKey(key, "default"), value) << key;
    EXPECT_EQ(store().getIntegerForKey("played_times", 0), 7);
    store().close();

    // Still a UTF-16 file, with the text values kept as text.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Reading through the store would not reveal a valid text saved as a blob, but other tools
    // would see the difference, so the column type is checked directly.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT typeof(value) FROM kv WHERE key = 'hs'", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "text");
    sqlite3_finalize(statement);
    // The encoding is fixed when a database is created, so UTF-16le here also shows that the store
    // did not rebuild the file as UTF-8.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "UTF-16le");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

} // namespace
