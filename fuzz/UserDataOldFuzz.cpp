// The previous version's save "data.sav", any bytes, carried over at start into a fresh settings
// store, as on the first start after an update. The carry-over never fails: the store then holds
// the old best score and switches read from the fields the file holds whole (the defaults for the
// others), and the old save is gone.
#include "FuzzSupport.h"

#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "app/UserDataOld.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "storage/UserDefaultEnc.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace
{

fuzz::ScratchDir* scratch = nullptr;

// A new run of the process over what is on disk.
void restart()
{
    engine::KeyValueStore::getInstance().close();
    UserDefaultEnc::resetForTests();
    ThemeManager::resetForTests();
    SoundManager::resetForTests();
    UserDataOld::resetForTests();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogLevel(engine::LogLevel::Silent);
    static fuzz::ScratchDir dir; // removed by exit(), which is how libFuzzer ends a run
    scratch = &dir;
    engine::FileUtils::getInstance().setWritablePath(scratch->folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh installation's folder holding only the old save.
    engine::KeyValueStore::getInstance().close();
    std::error_code ignored;
    for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm", "settings.db-journal"})
        std::filesystem::remove(scratch->file(name), ignored);
    fuzz::writeFile(scratch->file(UserDataOld::FILE_NAME), std::string_view(reinterpret_cast<const char*>(data), size));
    restart();

    FUZZ_CHECK(carryOverOldSave());
    FUZZ_CHECK(!std::filesystem::exists(scratch->file(UserDataOld::FILE_NAME)));

    int32_t best = 0;
    if (size >= 4)
        best = static_cast<int32_t>(uint32_t{data[0]} | (uint32_t{data[1]} << 8) | (uint32_t{data[2]} << 16) |
                                    (uint32_t{data[3]} << 24));
    const bool soundEffect = size >= 5 ? data[4] != 0 : true;
    const bool dark = size >= 6 ? data[5] != 0 : false;

    // What the next start reads from the store.
    restart();
    UserDefaultEnc* settings = UserDefaultEnc::getInstance();
    FUZZ_CHECK(settings->getStringForKey("hs", "") == std::to_string(best));
    FUZZ_CHECK(ThemeManager::getInstance()->getCurrentTheme() == (dark ? ThemeType::Dark : ThemeType::Light));
    FUZZ_CHECK(SoundManager::getInstance()->getCanPlaySoundEffect() == soundEffect);
    FUZZ_CHECK(!carryOverOldSave());
    return 0;
}
