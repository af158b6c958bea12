// The promotion catalogue file "sdkorv_crossp.sav" (base64 of a JSON object). The input is the
// file's JSON text; each input is tried twice: as the file's bytes as they are (a file that is not
// base64, as damage leaves it) and base64-encoded, as the game writes it. Loading never fails and
// the catalogue the game works from is whole; what it saves loads back to the same file.
#include "FuzzSupport.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "promotion/CrossPromotionData.h"
#include "promotion/ValueJSON.h"
#include "storage/UserDefaultEnc.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

fuzz::ScratchDir* scratch = nullptr;

// Loads the file as a new run would and does what the promotion slot does with it.
SDKOrv::CrossPromotionData* loadAndUse()
{
    SDKOrv::CrossPromotionData::resetForTests();
    SDKOrv::CrossPromotionData* catalogue = SDKOrv::CrossPromotionData::getInstance();
    const SDKOrv::GameListInfo list = catalogue->getGameListInfo();
    if (catalogue->getLastTsReload() == 0.0)
        FUZZ_CHECK(list.games.empty());
    const SDKOrv::GameInfo next = catalogue->getNextGameInfoToShowInList();
    (void)catalogue->getDownloadedIconLastTimeModified(next.id);
    (void)catalogue->getGamesImageInfos();
    (void)catalogue->getGamesIdClicked();
    return catalogue;
}

// The saved file's content as a value (a map's members are written in its hash order).
engine::ValueMap savedFile()
{
    const std::string text =
        engine::FileUtils::getInstance().getStringFromFile(SDKOrv::CrossPromotionData::getFilePath());
    return SDKOrv::getValueMapFromString(UserDefaultEnc::decrypteData(text));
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
    const std::string json(reinterpret_cast<const char*>(data), size);
    const std::string path = SDKOrv::CrossPromotionData::getFilePath();

    fuzz::writeFile(path, json);
    loadAndUse();

    fuzz::writeFile(path, UserDefaultEnc::encrypteData(json));
    loadAndUse()->save();
    const engine::ValueMap saved = savedFile();
    FUZZ_CHECK(!saved.empty());
    loadAndUse()->save();
    FUZZ_CHECK(savedFile() == saved);
    return 0;
}
