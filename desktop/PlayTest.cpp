/*
 * Brings up one board scene in an order that matters: the search path comes before the sheets,
 * which are named by bare file name, and the sheets before the scene. The later hooks pause and
 * resume sound and write the settings cache out.
 */
#include "desktop/PlayTest.h"

#include "core/ResolutionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/widgets/FocusNavigator.h"
#include "gameplay/ScenePlayTest.h"
#include "storage/UserDefaultEnc.h"

namespace desktop
{

namespace
{

// 640 x 16 / 9: a 16:9 screen has scale ratio 1.
constexpr float STANDARD_WIDTH = 640.0f;
constexpr float STANDARD_HEIGHT = 1137.7778f;
const char* const SHEETS[] = {"1000_0.plist", "1000_1.plist"};

} // namespace

bool PlayTestApplication::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0f / 60.0f);
    ResolutionManager::getInstance()->setStandarResolution(engine::Size(STANDARD_WIDTH, STANDARD_HEIGHT));
    engine::FileUtils::getInstance().setSearchPaths({"iphone"});
    for (const char* sheet : SHEETS)
    {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    }
    // Tab and Enter reach the scene's buttons.
    engine::FocusNavigator::getInstance().install();
    ScenePlayTest* scene = ScenePlayTest::create();
    if (scene == nullptr)
    {
        // False tells the caller that the launch failed; the director has been given no scene by
        // then.
        return false;
    }
    director->runWithScene(scene);
    return true;
}

void PlayTestApplication::applicationDidEnterBackground()
{
    // Written here as well as at the end, since a system may kill a background process without a
    // further call.
    UserDefaultEnc::getInstance()->storingAllStringMap();
    engine::AudioEngine::pauseAll();
}

void PlayTestApplication::applicationWillEnterForeground()
{
    engine::AudioEngine::resumeAll();
}

void PlayTestApplication::applicationWillTerminate()
{
    UserDefaultEnc::getInstance()->storingAllStringMap();
}

} // namespace desktop
