#include "app/UserDataOld.h"

#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "storage/UserDefaultEnc.h"

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

constexpr const char* KEY_HIGH_SCORE = "hs";
constexpr const char* KEY_IS_CLICKED_CROSS_BANNER = "storing_key_is_clicked_cross_banner";

// Whether the engine's store answers a read of each key (holding a value or not): a read that
// fails (a store locked past its busy time-out, or unusable) must not pass for an empty store.
bool storeAnswers(std::initializer_list<const char*> keys)
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    std::string ignored;
    for (const char* key : keys)
        if (store.readStringForKey(key, ignored) == engine::KeyValueStore::ReadResult::Failed)
            return false;
    return true;
}

} // namespace

UserDataOld::UserDataOld() : fileName(FILE_NAME)
{
    loadData();
    // Without a file there is nothing to carry over: writing the defaults only for the carry-over
    // to delete them again would cost every start a file written and flushed twice.
    if (isExistFile())
        saveData();
}

void UserDataOld::resetForTests()
{
    delete t;
    t = nullptr;
}

std::string UserDataOld::filePath()
{
    return engine::FileUtils::getInstance().getWritablePath() + fileName;
}

void UserDataOld::setDefaults()
{
    bestScore = 0;
    soundEffect = 1;
    darkTheme = 0;
    fourthFlag = 1;
    crossBanner = 0;
}

void UserDataOld::loadData()
{
    // Set before reading, so that a field the file lacks gets its default and not a value left
    // from an earlier load.
    setDefaults();
    const std::vector<unsigned char> bytes = engine::FileUtils::getInstance().getDataFromFile(filePath());
    // A field is taken only when the file holds all of its bytes: a torn best score would be a
    // number the player never had.
    if (bytes.size() >= 4)
    {
        // Widened to unsigned before shifting, so a top byte of 0x80 or more does not overflow a
        // signed int. Bytes 0x10 0x27 0 0 give 0x2710, which is 10000.
        const uint32_t raw =
            uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
        bestScore = static_cast<int32_t>(raw);
    }
    if (bytes.size() >= 5)
        soundEffect = bytes[4];
    if (bytes.size() >= 6)
        darkTheme = bytes[5];
    if (bytes.size() >= 7)
        fourthFlag = bytes[6];
    if (bytes.size() >= 8)
        crossBanner = bytes[7];
}

void UserDataOld::saveData()
{
    const auto raw = static_cast<uint32_t>(bestScore);
    // The order here must match the offsets read in loadData().
    const std::array<unsigned char, FILE_SIZE> bytes = {
        static_cast<unsigned char>(raw & 0xffu),
        static_cast<unsigned char>((raw >> 8) & 0xffu),
        static_cast<unsigned char>((raw >> 16) & 0xffu),
        static_cast<unsigned char>((raw >> 24) & 0xffu),
        soundEffect,
        darkTheme,
        fourthFlag,
        crossBanner,
    };
    engine::FileUtils::getInstance().writeDataToFile(bytes.data(), bytes.size(), filePath());
}

bool UserDataOld::isExistFile()
{
    return engine::FileUtils::getInstance().isFileExist(filePath());
}

void UserDataOld::deleteFile()
{
    engine::FileUtils::getInstance().removeFile(filePath());
}

bool carryOverOldSave()
{
    UserDataOld* old = UserDataOld::getInstance();
    // No file: the instance holds the defaults, which a fresh store still takes below (its first
    // theme, best score and switches); there is nothing to delete.
    const bool fileFound = old->isExistFile();
    // Taken for a store without a best score or a theme, a store that cannot be read would get the
    // old save's values written over the player's own as soon as it can be written again. The save
    // waits for a start that can read the store.
    if (!storeAnswers({KEY_HIGH_SCORE, ThemeManager::STORING_KEY_CURRENT_THEME}))
        return false;
    UserDefaultEnc* settings = UserDefaultEnc::getInstance();
    const long best = std::atol(settings->getStringForKey(KEY_HIGH_SCORE, "0").c_str());
    const long theme = std::atol(settings->getStringForKey(ThemeManager::STORING_KEY_CURRENT_THEME, "0").c_str());
    bool carried = false;
    if (best == 0 && theme == 0)
    {
        ThemeManager::getInstance()->changeTheme(old->getIsDarkTheme() ? ThemeType::Dark : ThemeType::Light);
        settings->setStringForKey(KEY_HIGH_SCORE, std::to_string(old->getBestScore()));
        settings->setBoolForKey(KEY_IS_CLICKED_CROSS_BANNER, old->getIsClickedCrossBanner());
        SoundManager::getInstance()->setCanPlaySoundEffect(old->getIsSoundEffectOn());
        settings->storingAllStringMap();
        carried = true;
        // The write-out reports nothing; the store itself tells whether it holds the values now.
        // Without them the old save is the only copy of the player's best score: keep it.
        if (!engine::KeyValueStore::getInstance().hasKey(KEY_HIGH_SCORE))
            return carried;
    }
    if (fileFound)
        old->deleteFile();
    return carried;
}
