/*
 * Holds the current theme in memory, filled from the settings store by the constructor and again
 * by resetForTests(). Only changeTheme() writes back to the store, and swapDarkLightTheme() goes
 * through it, so a swap is stored too. After setCurrentTheme() memory and store may differ until
 * the next changeTheme().
 */
#include "app/ThemeManager.h"

#include "storage/UserDefaultEnc.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace
{

constexpr engine::Color4B LIGHT_BACKGROUND{255, 255, 255, 255};
constexpr engine::Color4B DARK_BACKGROUND{35, 35, 35, 255};

// The stored number read as C's atol does (no digits = 0), kept inside int.
ThemeType readStoredTheme()
{
    const std::string text =
        UserDefaultEnc::getInstance()->getStringForKey(ThemeManager::STORING_KEY_CURRENT_THEME, "1");
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Clamping before the cast keeps a huge number from wrapping onto a real theme: with a 64-bit
    // long, "4294967297" would otherwise narrow to 1, Light; here it becomes INT_MAX and is drawn
    // as Dark.
    return static_cast<ThemeType>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

} // namespace

ThemeManager::ThemeManager() : currentTheme(readStoredTheme())
{
}

ThemeManager* ThemeManager::getInstance()
{
    // Made once and never destroyed, as every manager of the game.
    static ThemeManager* instance = new ThemeManager();
    return instance;
}

void ThemeManager::resetForTests()
{
    getInstance()->currentTheme = readStoredTheme();
}

ThemeType ThemeManager::getCurrentTheme()
{
    return currentTheme;
}

void ThemeManager::setCurrentTheme(ThemeType theme)
{
    currentTheme = theme;
}

void ThemeManager::changeTheme(ThemeType theme)
{
    currentTheme = theme;
    UserDefaultEnc::getInstance()->setStringForKey(STORING_KEY_CURRENT_THEME, std::to_string(static_cast<int>(theme)));
}

void ThemeManager::swapDarkLightTheme()
{
    // A damaged value such as 0 is already drawn as Dark, so it goes to Light and the first swap
    // is visible.
    changeTheme(currentTheme == ThemeType::Light ? ThemeType::Dark : ThemeType::Light);
}

engine::Color4B ThemeManager::getColorOrCurrentTheme()
{
    return getColorForTheme(getCurrentTheme());
}

engine::Color4B ThemeManager::getColorForTheme(ThemeType theme)
{
    return theme == ThemeType::Light ? LIGHT_BACKGROUND : DARK_BACKGROUND;
}
