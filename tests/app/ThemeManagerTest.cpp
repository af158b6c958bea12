/*
 * Checks how ThemeManager turns a stored text into a theme and a background colour, and which
 * changes of theme are stored. Texts are planted in the engine's KeyValueStore and the singletons
 * reset, so the next getInstance() has to read them as a new run would. Changes travel the other
 * way: into UserDefaultEnc at once, and to the disk with storingAllStringMap(). A ThemeManager
 * pointer must not be used after restart(), which resets the instance behind it.
 */
#include "app/ThemeManager.h"

#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/base/Log.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// Alpha counts too, so a transparent white is not equal to WHITE.
bool sameColor(const engine::Color4B& a, const engine::Color4B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

const engine::Color4B WHITE{255, 255, 255, 255};
const engine::Color4B DARK{35, 35, 35, 255};

class ThemeManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        char pattern[] = "/tmp/tilvane-theme-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        engine::FileUtils::getInstance().setWritablePath(dir.string());
        restart();
    }
    void TearDown() override
    {
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        engine::FileUtils::getInstance().setWritablePath("");
        fs::remove_all(dir);
    }
    // A new run over what is on disk.
    static void restart()
    {
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        ThemeManager::resetForTests();
    }
    // Goes beneath UserDefaultEnc and therefore encodes the text itself, in the base64 form that
    // class reads. The restart drops settings already in memory, which could hide the new text.
    static void storeOnDisk(const std::string& themeText)
    {
        engine::KeyValueStore::getInstance().setStringForKey(ThemeManager::STORING_KEY_CURRENT_THEME,
                                                             UserDefaultEnc::base64_encode(themeText));
        restart();
    }
    static std::string storedText()
    {
        return UserDefaultEnc::getInstance()->getStringForKey(ThemeManager::STORING_KEY_CURRENT_THEME, "<none>");
    }
    fs::path dir;
};

TEST_F(ThemeManagerTest, FirstStartIsLightWithWhiteBackground)
{
    ThemeManager* themes = ThemeManager::getInstance();
    EXPECT_EQ(themes->getCurrentTheme(), ThemeType::Light);
    EXPECT_TRUE(sameColor(themes->getColorOrCurrentTheme(), WHITE));
    EXPECT_TRUE(sameColor(ThemeManager::getColorForTheme(ThemeType::Dark), DARK));
}

TEST_F(ThemeManagerTest, StoredNumbersOtherThanOneAreDarkAndOneSwapGivesLight)
{
    // Numbers are not checked against a range. "7" shows the dark colour, and one swap makes it
    // Light and stores "1", so an odd value is gone after the first swap. "1" goes the other way,
    // to Dark and "2".
    const struct
    {
        const char* stored;
        bool light;
    } cases[] = {{"1", true}, {"2", false}, {"0", false}, {"7", false}, {"abc", false}, {"-1", false}, {"", true}};
    for (const auto& c : cases)
    {
        // This resets the manager, so the instance is fetched anew in each round.
        storeOnDisk(c.stored);
        ThemeManager* themes = ThemeManager::getInstance();
        EXPECT_TRUE(sameColor(themes->getColorOrCurrentTheme(), c.light ? WHITE : DARK)) << '"' << c.stored << '"';
        themes->swapDarkLightTheme();
        EXPECT_EQ(themes->getCurrentTheme(), c.light ? ThemeType::Dark : ThemeType::Light) << c.stored;
        EXPECT_EQ(storedText(), c.light ? "2" : "1") << c.stored;
    }
}

TEST_F(ThemeManagerTest, SwapTwiceReturnsAndTheLastThemeSurvivesARestart)
{
    ThemeManager* themes = ThemeManager::getInstance();
    themes->swapDarkLightTheme();
    EXPECT_EQ(themes->getCurrentTheme(), ThemeType::Dark);
    themes->swapDarkLightTheme();
    EXPECT_EQ(themes->getCurrentTheme(), ThemeType::Light);
    // The swap is visible in the settings without storingAllStringMap(), which is needed only for
    // the value to outlive a restart.
    EXPECT_EQ(storedText(), "1");

    themes->changeTheme(ThemeType::Dark);
    UserDefaultEnc::getInstance()->storingAllStringMap();
    restart();
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Dark);
}

TEST_F(ThemeManagerTest, SetCurrentThemeChangesTheColourButStoresNothing)
{
    ThemeManager* themes = ThemeManager::getInstance();
    themes->setCurrentTheme(ThemeType::Dark);
    EXPECT_TRUE(sameColor(themes->getColorOrCurrentTheme(), DARK));
    EXPECT_EQ(storedText(), "<none>");
    // Writing the settings out first makes the check strict: Light after the restart means there
    // was nothing to write, not that the write was forgotten.
    UserDefaultEnc::getInstance()->storingAllStringMap();
    restart();
    EXPECT_EQ(ThemeManager::getInstance()->getCurrentTheme(), ThemeType::Light);
}

} // namespace
