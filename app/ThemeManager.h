#pragma once
// The current colour theme: read from the settings store on first use, switched by the menus and
// the pause popup, and the background colour of each theme.
//
// Stored under "storing_key_current_theme" in the settings store (UserDefaultEnc) as decimal text,
// absent = "1" (Light). A stored text that is not a number reads as 0 and is drawn as Dark.
// Process-wide singleton, created on first use, never destroyed; main thread only.

#include "app/ThemeType.h"
#include "engine/base/Types.h"

class ThemeManager
{
  public:
    static constexpr const char* STORING_KEY_CURRENT_THEME = "storing_key_current_theme";

    static ThemeManager* getInstance();

    virtual ThemeType getCurrentTheme();
    // Sets the current theme only: nothing is stored and nobody is told.
    virtual void setCurrentTheme(ThemeType theme);

    // Sets the current theme and stores its number (in the settings store's cache). No event.
    void changeTheme(ThemeType theme);
    // Light becomes Dark; anything else becomes Light.
    void swapDarkLightTheme();

    // Opaque background colour: white for Light, dark grey (35, 35, 35) for any other value.
    engine::Color4B getColorOrCurrentTheme();
    static engine::Color4B getColorForTheme(ThemeType theme);

    // For tests only: reads the stored theme again, as a new run of the process would.
    static void resetForTests();

  protected:
    ThemeManager();
    virtual ~ThemeManager() = default;

  private:
    ThemeType currentTheme;
};
