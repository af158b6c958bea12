#pragma once
// The previous version's save, "data.sav" in the writable path: the best score and three switches,
// carried over once into the settings store by carryOverOldSave() at start.
//
// File: exactly 8 bytes, no header, in this order: best score (32-bit signed, little-endian),
// sound-effect switch, dark-theme flag, fourth flag, cross-banner flag (one byte each; 0 = off,
// anything else = on). A short file fills the fields it holds whole; the others keep the defaults
// (0, 1, 0, 1, 0). Bytes past the eighth are ignored.
//
// Constructing the instance reads the file and, when there is one, writes it back as 8 bytes (a
// missing file gives the defaults and is not written: there is nothing to carry over). Writes
// replace the file atomically; a file that cannot be written is skipped without a word. Main
// thread only; the instance lives until the process ends.

#include "app/Singleton.h"

#include <cstdint>
#include <string>

class UserDataOld : public Singleton<UserDataOld>
{
  public:
    static constexpr const char* FILE_NAME = "data.sav";
    static constexpr size_t FILE_SIZE = 8;

    UserDataOld();
    virtual ~UserDataOld() = default;

    // Reads the file into the fields; the defaults when it cannot be opened.
    void loadData();
    // Writes the 8 bytes; nothing when the file cannot be written.
    void saveData();
    // Whether a file exists at writable path + file name.
    bool isExistFile();
    void deleteFile();

    int32_t getBestScore() const
    {
        return bestScore;
    }
    bool getIsSoundEffectOn() const
    {
        return soundEffect != 0;
    }
    bool getIsDarkTheme() const
    {
        return darkTheme != 0;
    }
    bool getIsClickedCrossBanner() const
    {
        return crossBanner != 0;
    }

    // For tests only: forgets the instance, so that the next getInstance() reads the file again.
    static void resetForTests();

  private:
    std::string filePath();
    void setDefaults();

    int32_t bestScore = 0;
    uint8_t soundEffect = 1;
    uint8_t darkTheme = 0;
    uint8_t fourthFlag = 1; // read and written with the file, not carried over
    uint8_t crossBanner = 0;
    std::string fileName;
};

// The carry-over of the start hook: reads the old save through the instance and, when the
// settings store holds neither a best score ("hs") nor a theme, stores the old best score, theme,
// cross-banner flag and sound-effect switch (the defaults when there is no file: a fresh
// installation) and writes the settings store out; nothing at all while the store cannot be read
// (locked or unusable: it would pass for an empty one). A file found is then deleted, unless the
// carried-over values did not reach the engine's store (an unusable settings.db): the old save is
// then kept for the next start. Returns whether values were carried over.
bool carryOverOldSave();
