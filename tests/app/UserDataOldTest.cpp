#include "app/UserDataOld.h"

#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr const char* BANNER_KEY = "storing_key_is_clicked_cross_banner";

// Taking int lets the tests list bytes such as 0xd2, which would be a narrowing error in a list of
// signed char. Zero bytes are kept, as the string carries its own length.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

class UserDataOldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        char pattern[] = "/tmp/tilvane-olddata-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        engine::FileUtils::getInstance().setWritablePath(dir.string());
        restart();
    }
    void TearDown() override
    {
        // Closes the store before its folder is deleted and leaves no singleton holding values of
        // this test.
        restart();
        engine::FileUtils::getInstance().setWritablePath("");
        fs::remove_all(dir);
    }
    // A new run of the process over what is on disk.
    static void restart()
    {
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        ThemeManager::resetForTests();
        SoundManager::resetForTests();
        UserDataOld::resetForTests();
    }
    // An empty data folder, as a fresh installation has (the store is closed first: readers of
    // the stored theme and switches open it).
    void emptyFolder() const
    {
        engine::KeyValueStore::getInstance().close();
        fs::remove_all(dir);
        // The folder returns under the same path, so the writable path set in SetUp() stays valid.
        fs::create_directories(dir);
        restart();
    }
    fs::path saveFile() const
    {
        return dir / "data.sav";
    }
    void writeSave(const std::string& bytes) const
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any code under test opens it.
        std::ofstream(saveFile(), std::ios::binary) << bytes;
    }
    std::string readSave() const
    {
        std::ifstream in(saveFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A value already written out by an earlier run.
    static void storeOnDisk(const std::string& key, const std::string& value)
    {
        // Written in the encoded form that UserDefaultEnc reads. The restart then makes the value
        // look like one from an earlier run.
        engine::KeyValueStore::getInstance().setStringForKey(key, UserDefaultEnc::base64_encode(value));
        restart();
    }
    static std::string setting(const std::string& key)
    {
        return UserDefaultEnc::getInstance()->getStringForKey(key, "<none>");
    }

    fs::path dir;
};

TEST_F(UserDataOldTest, OldSaveIsCarriedIntoAnEmptyStoreOnceAndSurvivesARestart)
{
    // 1234 little-endian, sound off, dark theme, fourth flag, banner opened.
    writeSave(bytesOf({0xd2, 0x04, 0x00, 0x00, 0, 1, 1, 1}));
    // The score is 4 * 256 + 210 = 1234. No storingAllStringMap() follows, so the carry-over has
    // to bring the values to the engine's store by itself.
    EXPECT_TRUE(carryOverOldSave());
    EXPECT_FALSE(fs::exists(saveFile()));

    restart(); // only what reached the engine's store counts
    EXPECT_EQ(setting("hs"), "1234");
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Dark);
    EXPECT_TRUE(UserDefaultEnc::getInstance()->getBoolForKey(BANNER_KEY, false));
    EXPECT_FALSE(SoundManager::getInstance()->getCanPlaySoundEffect());

    // The next start finds a theme: the fresh file the constructor writes is not carried over.
    EXPECT_FALSE(carryOverOldSave());
    EXPECT_FALSE(fs::exists(saveFile()));
    EXPECT_EQ(setting("hs"), "1234");
}

TEST_F(UserDataOldTest, FilesOfEveryLengthFillTheFieldsTheyHoldWhole)
{
    // Bytes 0 to 3 are the signed score, byte 4 is sound, byte 5 the dark theme, byte 6 the fourth
    // flag and byte 7 the banner. A field the file does not hold whole keeps its default: score 0,
    // sound on, light theme, banner not opened. So the six-byte file gives score 7, sound off and,
    // since 9 is not zero, the dark theme, while its banner stays at the default. Bytes after the
    // eighth are ignored.
    const struct
    {
        const char* name;
        std::string file; // "" = no file at all (a fresh installation)
        const char* best;
        ThemeType theme;
        bool banner;
        bool sound;
    } cases[] = {
        {"fresh installation", "", "0", ThemeType::Light, false, true},
        {"negative best score", bytesOf({0xfb, 0xff, 0xff, 0xff, 1, 0, 1, 0}), "-5", ThemeType::Light, false, true},
        {"four bytes", bytesOf({0x39, 0x30, 0x00, 0x00}), "12345", ThemeType::Light, false, true},
        {"two bytes: no torn score", bytesOf({0x39, 0x30}), "0", ThemeType::Light, false, true},
        {"six bytes", bytesOf({0x07, 0x00, 0x00, 0x00, 0, 9}), "7", ThemeType::Dark, false, false},
        {"longer than eight", bytesOf({0x02, 0x00, 0x00, 0x00, 1, 0, 1, 1, 0x55, 0x66}), "2", ThemeType::Light, true,
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        emptyFolder();
        if (!c.file.empty())
            writeSave(c.file);
        // True even without a file: the defaults are then written to the store.
        EXPECT_TRUE(carryOverOldSave());
        EXPECT_FALSE(fs::exists(saveFile()));
        restart();
        EXPECT_EQ(setting("hs"), c.best);
        EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), c.theme);
        // The fallback is true, so each expected false proves that the carry-over wrote the flag.
        // The test above covers a stored true with the opposite fallback.
        EXPECT_EQ(UserDefaultEnc::getInstance()->getBoolForKey(BANNER_KEY, true), c.banner);
        EXPECT_EQ(SoundManager::getInstance()->getCanPlaySoundEffect(), c.sound);
    }
}

TEST_F(UserDataOldTest, AStoreWithABestScoreOrAThemeKeepsItsValuesAndTheFileGoes)
{
    // Either key alone is enough to block the carry-over.
    const struct
    {
        const char* key;
        const char* value;
    } stored[] = {{"hs", "50"}, {ThemeManager::STORING_KEY_CURRENT_THEME, "1"}};
    for (const auto& s : stored)
    {
        SCOPED_TRACE(s.key);
        emptyFolder();
        storeOnDisk(s.key, s.value);
        writeSave(bytesOf({0xd2, 0x04, 0x00, 0x00, 0, 1, 1, 1}));
        EXPECT_FALSE(carryOverOldSave());
        EXPECT_FALSE(fs::exists(saveFile()));
        restart();
        // Nothing is merged: with only a theme stored, the 1234 of the file is dropped and the
        // score stays absent.
        EXPECT_EQ(setting("hs"), std::string(s.key) == "hs" ? "50" : "<none>");
        EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Light);
        // The file says sound off, dark theme and banner opened, so the opposite answers here show
        // that none of its flags got through.
        EXPECT_TRUE(SoundManager::getInstance()->getCanPlaySoundEffect());
        EXPECT_FALSE(UserDefaultEnc::getInstance()->getBoolForKey(BANNER_KEY, false));
    }
}

TEST_F(UserDataOldTest, OldSaveIsKeptWhenTheSettingsStoreCannotTakeIt)
{
    // A damaged settings.db: the store runs on defaults and writes nothing.
    engine::KeyValueStore::getInstance().close();
    // The store was closed above so that its next opening meets these bytes instead of a database
    // already open.
    std::ofstream(dir / "settings.db", std::ios::binary) << std::string(4096, 'z');
    restart();
    const std::string old = bytesOf({0xd2, 0x04, 0x00, 0x00, 0, 1, 1, 1});
    writeSave(old);
    carryOverOldSave();
    ASSERT_TRUE(fs::exists(saveFile()));
    // Creating UserDataOld rewrites the file, so its existence alone would not show that the
    // player's values are still in it.
    EXPECT_EQ(readSave(), old);

    // Once the store works again, the next start carries the save over.
    engine::KeyValueStore::getInstance().close();
    // Without the damaged file the store can start empty, which is also what lets the carry-over
    // accept the save.
    fs::remove(dir / "settings.db");
    restart();
    EXPECT_TRUE(carryOverOldSave());
    EXPECT_FALSE(fs::exists(saveFile()));
    restart();
    EXPECT_EQ(setting("hs"), "1234");
}

// Nothing to carry over: no file is written only to be deleted (a fresh installation still gets
// the old save's defaults, once, and a later start touches neither the folder nor the store).
TEST_F(UserDataOldTest, WithoutAnOldSaveNoFileIsWrittenAndAFreshStoreGetsTheDefaults)
{
    UserDataOld::getInstance();
    EXPECT_FALSE(fs::exists(saveFile()));
    EXPECT_TRUE(carryOverOldSave());
    EXPECT_FALSE(fs::exists(saveFile()));
    restart();
    EXPECT_EQ(setting("hs"), "0");
    EXPECT_EQ(setting("storing_key_current_theme"), "1");
    EXPECT_EQ(setting(BANNER_KEY), "0");
    EXPECT_EQ(setting("can_play_sound_effect"), "1");

    restart();
    EXPECT_FALSE(carryOverOldSave());
    EXPECT_FALSE(fs::exists(saveFile()));
}

// A store that cannot be read at start (held locked past its busy time-out) is no empty store:
// carrying the old save over would write its best score over the player's own once the store
// can be written again. The save waits for a start that can read the store.
TEST_F(UserDataOldTest, AStoreThatCannotBeReadAtStartGetsNothingCarriedOver)
{
    storeOnDisk("hs", "1234");
    storeOnDisk("storing_key_current_theme", "2");
    const std::string old = bytesOf({0x32, 0x00, 0x00, 0x00, 1, 0, 1, 0});
    writeSave(old);
    engine::KeyValueStore::getInstance().close();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    UserDefaultEnc::resetForTests(); // a new run: nothing has been read yet

    EXPECT_FALSE(carryOverOldSave());

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    engine::KeyValueStore::getInstance().close(); // the lock has gone: the store opens afresh
    UserDefaultEnc::getInstance()->storingAllStringMap();
    EXPECT_EQ(readSave(), old);
    restart();
    EXPECT_EQ(setting("hs"), "1234");
    EXPECT_EQ(setting("storing_key_current_theme"), "2");
}

TEST_F(UserDataOldTest, CreatingTheInstanceRewritesTheFileAsEightBytes)
{
    writeSave(bytesOf({0x10, 0x00, 0x00, 0x00}));
    UserDataOld* old = UserDataOld::getInstance();
    EXPECT_EQ(old->getBestScore(), 16);
    // The score 0x10 is kept, and the four missing bytes are filled with the defaults: sound on,
    // light theme, fourth flag on, banner not opened.
    EXPECT_EQ(readSave(), bytesOf({0x10, 0x00, 0x00, 0x00, 1, 0, 1, 0}));
    EXPECT_EQ(UserDataOld::getInstance(), old);
}

} // namespace
