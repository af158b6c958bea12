// The plist sheet loader on any file: a damaged or foreign resource must load as a sheet or fail
// with a log line, never crash, assert or leak. The sheet's picture is a real PNG beside it, as
// large as the game's sheets (frames outside their picture are skipped), so the frames are built
// as they would be in the game.
#include "PictureSupport.h"

#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace
{

fuzz::ScratchDir* scratch = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogLevel(engine::LogLevel::Silent);
    static fuzz::ScratchDir dir; // removed by exit(), which is how libFuzzer ends a run
    scratch = &dir;
    fuzz::writePicture(scratch->file("sheet.png"), 1024, 512);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string plist = scratch->file("sheet.plist");
    fuzz::writeFile(plist, std::string_view(reinterpret_cast<const char*>(data), size));
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    const bool loaded = cache.addSpriteFramesWithFile(plist);
    FUZZ_CHECK(loaded == cache.isSpriteFramesWithFileLoaded(plist));
    for (const std::string& name : cache.getSpriteFrameNamesOfFile(plist))
    {
        const engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
        FUZZ_CHECK(frame != nullptr && frame->getTexture() != nullptr);
        (void)frame->getTrimmedRectInOriginal();
    }
    fuzz::dropPictures();
    return 0;
}
