#include "storage/UserDefaultEnc.h"

#include "tests/support/KillMidWrite.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using engine::KeyValueStore;

// The cache and the store are process-wide, so each test gets its own directory and begins and
// ends with both reset.
class UserDefaultEncTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        char pattern[] = "/tmp/tilvane-userdefault-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        engine::FileUtils::getInstance().setWritablePath(dir.string());
        // Comes after the new path is set: a store left open from before is closed, and the next
        // use opens one in this directory.
        restart();
    }
    void TearDown() override
    {
        // The store is closed before its directory is deleted.
        KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        engine::FileUtils::getInstance().setWritablePath("");
        fs::remove_all(dir);
    }
    // What a new run of the game would find: an empty cache over the store on disk.
    static void restart()
    {
        KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
    }
    // Looks up the instance on each call, so that no reference is held across restart().
    static UserDefaultEnc& settings()
    {
        return *UserDefaultEnc::getInstance();
    }
    // Bypasses the cache: values planted here must already be encoded, and values read here are
    // still encoded.
    static KeyValueStore& engineStore()
    {
        return KeyValueStore::getInstance();
    }
    fs::path dir;
};

TEST(Base64Test, Rfc4648VectorsBothWays)
{
    // The lengths 0 to 6 cover both kinds of padding: one byte left over gives two characters and
    // "==", two bytes give three characters and "=".
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors)
    {
        EXPECT_EQ(UserDefaultEnc::base64_encode(plain), encoded);
        EXPECT_EQ(UserDefaultEnc::encrypteData(plain), encoded);
        EXPECT_EQ(UserDefaultEnc::base64_decode(encoded), plain);
        EXPECT_EQ(UserDefaultEnc::decrypteData(encoded), plain);
    }
}

TEST(Base64Test, EveryByteValueRoundTrips)
{
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
    {
        // Built with a count, so byte 0 also makes a string of length one.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(UserDefaultEnc::base64_decode(UserDefaultEnc::base64_encode(one)), one) << b;
        allBytes += one;
    }
    // Every length remainder, with the high bytes in every position of a group.
    for (size_t length = 0; length <= 6; ++length)
    {
        // Takes the last bytes of the table: length 4 gives FC FD FE FF. Length 0 starts exactly
        // at the end, which substr allows, and gives an empty string.
        const std::string part = allBytes.substr(256 - length);
        EXPECT_EQ(UserDefaultEnc::base64_decode(UserDefaultEnc::base64_encode(part)), part) << length;
    }
    const std::string encoded = UserDefaultEnc::base64_encode(allBytes);
    // 256 bytes make 85 full groups of three and one byte over, so 86 groups of four characters:
    // 344.
    EXPECT_EQ(encoded.size(), 344u);
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(UserDefaultEnc::base64_decode(encoded), allBytes);
    // The bits of FF FE FD regroup into 63, 63, 59 and 61, which are "/", "/", "7" and "9". Bytes
    // this high would come out wrong if they were treated as negative chars.
    EXPECT_EQ(UserDefaultEnc::base64_encode("\xff\xfe\xfd"), "//79");
}

TEST(Base64Test, DecodingStopsAtTheFirstForeignCharacterKeepingWhatCameBefore)
{
    // The texts are std::string so that one can contain a zero byte, with its length of 8 given.
    // In that case "Zm" supplies 12 bits: eight make "f" and the other four are dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9vYg", "foob"},                 // padding missing
        {"Zm9vYmE", "fooba"},               // padding missing
        {"Zm8=Zm8=", "fo"},                 // "=" stops it: nothing after the first padding counts
        {"Zm9v YmFy", "foo"},               // a space
        {"Zm9v\nYmFy", "foo"},              // a line break
        {"Zm9vYmFy!", "foobar"},            // trailing junk
        {"*Zm9v", ""},                      // foreign from the start
        {"-_-_", ""},                       // the URL-safe alphabet is foreign
        {"Z", ""},                          // 6 bits: no whole byte
        {std::string("Zm\0vYmFy", 8), "f"}, // a zero byte stops it too; the 4 bits pending are dropped
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(UserDefaultEnc::base64_decode(text), expected) << '"' << text << '"';
}

TEST(ToBoolTest, OnlyTheExactTextZeroIsFalse)
{
    EXPECT_FALSE(UserDefaultEnc::to_bool("0"));
    // The text is compared, not read as a number, so "00" is true. Empty text is true here as
    // well, although getBoolForKey treats an empty setting as absent and returns the default.
    for (const char* text : {"", "1", "00", "0 ", "false", "no"})
        EXPECT_TRUE(UserDefaultEnc::to_bool(text)) << '"' << text << '"';
}

TEST_F(UserDefaultEncTest, WritesStayInMemoryUntilWriteOutThenSurviveARestart)
{
    settings().setStringForKey("hs", "1234");
    settings().setStringForKey("zero", std::string("a\0b", 3));
    EXPECT_EQ(settings().getStringForKey("hs", "0"), "1234"); // at once, from the cache
    // The new value is visible through the cache while the store does not have the key yet.
    EXPECT_FALSE(engineStore().hasKey("hs"));

    settings().storingAllStringMap();
    EXPECT_EQ(engineStore().getStringForKey("hs"), "MTIzNA==");
    // The three bytes 61 00 62 become plain letters, so the zero byte gets through the store as
    // text.
    EXPECT_EQ(engineStore().getStringForKey("zero"), "YQBi");

    restart();
    EXPECT_EQ(settings().getStringForKey("hs", "0"), "1234");
    EXPECT_EQ(settings().getStringForKey("zero", ""), std::string("a\0b", 3));

    // Changes after the last write-out are lost with the process.
    settings().setStringForKey("hs", "9999");
    // Restarting without a write-out stands for a process that ended early: 9999 existed in memory
    // only.
    restart();
    EXPECT_EQ(settings().getStringForKey("hs", "0"), "1234");
}

TEST_F(UserDefaultEncTest, EachKeyIsFetchedFromTheStoreOnlyOncePerRun)
{
    // Planted in encoded form, because the settings decode what they fetch.
    engineStore().setStringForKey("hs", UserDefaultEnc::base64_encode("120"));
    EXPECT_EQ(settings().getStringForKey("hs", "0"), "120");
    // A change behind the cache's back is not seen again this run: the second read is memory only.
    engineStore().setStringForKey("hs", UserDefaultEnc::base64_encode("999"));
    EXPECT_EQ(settings().getStringForKey("hs", "0"), "120");
    // A key the store lacks is cached as empty, so a value appearing later is not fetched either.
    EXPECT_EQ(settings().getStringForKey("later", "d"), "d");
    engineStore().setStringForKey("later", UserDefaultEnc::base64_encode("x"));
    EXPECT_EQ(settings().getStringForKey("later", "d"), "d");
}

TEST_F(UserDefaultEncTest, WriteOutStoresEveryCachedKeyIncludingReadOnlyOnes)
{
    // Reading a missing key is enough to cache it as empty. The default is returned but not
    // cached, so the write-out below stores an empty text and not "0".
    EXPECT_EQ(settings().getStringForKey("hs", "0"), "0");
    settings().setBoolForKey("flag_false", false);
    settings().setBoolForKey("flag_true", true);
    settings().setStringForKey("emptied", "");
    // A setting that was set to empty cannot be told from a missing one: both give the caller's
    // default.
    EXPECT_EQ(settings().getStringForKey("emptied", "fallback"), "fallback");
    settings().storingAllStringMap();

    EXPECT_TRUE(engineStore().hasKey("hs"));
    // Getting "" and not "absent" proves that the key exists with an empty value.
    EXPECT_EQ(engineStore().getStringForKey("hs", "absent"), "");
    // "MA==" is the text "0" and "MQ==" is "1".
    EXPECT_EQ(engineStore().getStringForKey("flag_false"), "MA==");
    EXPECT_EQ(engineStore().getStringForKey("flag_true"), "MQ==");
    EXPECT_EQ(engineStore().getStringForKey("emptied", "absent"), "");

    // A second write-out with no change in between still writes every key.
    engineStore().setStrings({{"flag_true", "tampered"}, {"hs", "tampered"}});
    settings().storingAllStringMap();
    EXPECT_EQ(engineStore().getStringForKey("flag_true"), "MQ==");
    EXPECT_EQ(engineStore().getStringForKey("hs", "absent"), "");
}

// A read that fails (here: another connection holds settings.db locked past the store's busy
// time-out) is no empty value: it must not be cached, so the next write-out leaves the stored
// value alone, and a later read finds it.
TEST_F(UserDefaultEncTest, AFailedReadNeverTurnsIntoAWrite)
{
    ASSERT_TRUE(engineStore().setStrings({{"hs", UserDefaultEnc::base64_encode("1234")}}));
    engineStore().close();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(holder);

    EXPECT_EQ(settings().getStringForKey("hs", "0"), "0") << "the locked store gives the default";

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    engineStore().close(); // the lock has gone: the store opens afresh
    settings().setStringForKey("key_current_score", "5");
    settings().storingAllStringMap();
    EXPECT_EQ(engineStore().getStringForKey("hs", "absent"), UserDefaultEnc::base64_encode("1234"));
    EXPECT_EQ(settings().getStringForKey("hs", "0"), "1234");
}

TEST_F(UserDefaultEncTest, FlagsReadZeroOneAndOtherTexts)
{
    const std::pair<const char*, std::string> stored[] = {
        {"zero", "0"}, {"one", "1"}, {"word", "yes"}, {"leading_zero", "01"}, {"empty", ""},
    };
    for (const auto& [key, text] : stored)
        engineStore().setStringForKey(key, UserDefaultEnc::base64_encode(text));
    // No character of this belongs to the Base64 alphabet, so it decodes to an empty text and the
    // flag falls back to the default.
    engineStore().setStringForKey("not_base64", "***");

    // Each key is read with both defaults. Equal columns mean the stored text decided; columns
    // that differ mean the default was returned.
    struct Case
    {
        const char* key;
        bool withDefaultFalse;
        bool withDefaultTrue;
    };
    const Case cases[] = {
        {"zero", false, false}, {"one", true, true},      {"word", true, true},        {"leading_zero", true, true},
        {"empty", false, true}, {"missing", false, true}, {"not_base64", false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(settings().getBoolForKey(c.key, false), c.withDefaultFalse) << c.key;
        // This second read is answered from the cache and still follows its own default, so the
        // default of the first read was not remembered.
        EXPECT_EQ(settings().getBoolForKey(c.key, true), c.withDefaultTrue) << c.key;
    }
    settings().setBoolForKey("zero", true);
    EXPECT_TRUE(settings().getBoolForKey("zero", false));
}

TEST_F(UserDefaultEncTest, WriteOutKilledMidwayLeavesThePreviousWriteOut)
{
    // Many keys make the write-out long enough for a kill to land inside it.
    constexpr int KEYS = 10000;
    // Gives all keys the same text, so any mixture of two write-outs shows up as keys that
    // disagree.
    auto fill = [](const std::string& generation) {
        for (int i = 0; i < KEYS; ++i)
        {
            std::string key = "key_";
            key += std::to_string(i);
            settings().setStringForKey(key, generation);
        }
    };
    fill("generation 0");
    settings().storingAllStringMap();

    for (int round = 0; round < 2; ++round)
    {
        engineStore().close(); // a database connection must not cross the fork
        const bool killed = testsupport::killWriterMidway(
            [&](int generation) {
                // Round 1 numbers its texts from 100 upwards, which keeps them apart from those of
                // round 0.
                fill("generation " + std::to_string(100 * round + generation));
                settings().storingAllStringMap();
                return true;
            },
            4000 + round * 3000);
        ASSERT_TRUE(killed);

        // The parent's cache still holds "generation 0" from before; without this the checks would
        // read memory instead of what the child left on disk.
        restart();
        const std::string first = settings().getStringForKey("key_0", "missing");
        EXPECT_NE(first, "generation 0") << "the announced write-out was lost";
        int mismatches = 0;
        for (int i = 1; i < KEYS; ++i)
        {
            std::string key = "key_";
            key += std::to_string(i);
            // Mismatches are counted, so a torn write-out gives one message and not up to 9999.
            mismatches += settings().getStringForKey(key, "missing") != first;
        }
        EXPECT_EQ(mismatches, 0) << "round " << round << ": a half-written write-out (key_0 = " << first << ")";
    }
}

TEST_F(UserDefaultEncTest, BackgroundWriteOutIsASnapshotAndAKillInItsMiddleLeavesThePreviousOne)
{
    settings().setStringForKey("key_board_game", "board after move 1");
    settings().setStringForKey("key_current_score", "12");
    // The values are fixed at this call: the score is 12 here, and the 99 set below must not slip
    // into this write-out.
    settings().storingAllStringMapInBackground();
    // Changes after the hand-over belong to the next write-out only.
    settings().setStringForKey("key_current_score", "99");
    // Nothing waits for the background write before this, so the test also requires that closing
    // the store does not lose it.
    restart();
    EXPECT_EQ(settings().getStringForKey("key_current_score", "none"), "12");
    EXPECT_EQ(settings().getStringForKey("key_board_game", "none"), "board after move 1");

    engineStore().close(); // neither the connection nor the writer thread may cross the fork
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        settings().setStringForKey("key_board_game", "board after move 2");
        settings().setStringForKey("key_current_score", "30");
        // SIGKILL cannot be caught, so the child dies inside the batch with no chance to finish or
        // tidy up.
        KeyValueStore::setMidBatchHookForTests([] { std::raise(SIGKILL); });
        settings().storingAllStringMapInBackground();
        // Keeps the child alive until its writer thread reaches the hook; otherwise it could exit
        // first with status 3.
        engineStore().waitForBackgroundWrites();
        ::_exit(3); // the hook did not run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by SIGKILL shows that the hook was reached. Exit status 3 would mean that the
    // write-out finished without it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    restart();
    // 12 comes from the first write-out. 99 was dropped with the cache at the earlier restart, and
    // 30 belonged to the batch that was cut off.
    EXPECT_EQ(settings().getStringForKey("key_current_score", "none"), "12");
    EXPECT_EQ(settings().getStringForKey("key_board_game", "none"), "board after move 1");
}

} // namespace
