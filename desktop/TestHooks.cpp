#include "desktop/TestHooks.h"

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace desktop
{

#ifdef TILVANE_TEST_HOOKS

namespace
{
// Armed on the main thread, read by whichever thread writes the batch.
std::atomic<bool> killArmed{false};
} // namespace

void installTestHooks()
{
    const char* after = std::getenv("TILVANE_TEST_KILL_IN_WRITEOUT_AFTER");
    if (after == nullptr || *after == '\0')
        return;
    char* end = nullptr;
    const double seconds = std::strtod(after, &end);
    if (end == after || *end != '\0' || !(seconds >= 0.0))
    {
        ENGINE_LOG_WARN("TEST", "TILVANE_TEST_KILL_IN_WRITEOUT_AFTER is not a number of seconds: ignored");
        return;
    }
    engine::KeyValueStore::setMidBatchHookForTests([] {
        if (killArmed.load())
            std::raise(SIGKILL);
    });
    engine::Director* director = engine::Director::getInstance();
    director->getScheduler()->schedule(
        [director, seconds](float) {
            // Armed only once the batches handed over before then are written: a headless frame
            // loop races far ahead of the writer thread, and the kill is meant for a later move's
            // batch, never for one that was merely slow to reach the disk.
            if (!killArmed && director->getGameTime() >= seconds &&
                !engine::KeyValueStore::getInstance().hasBackgroundWrites())
                killArmed = true;
        },
        nullptr, 0.0f, engine::Scheduler::FOREVER, 0.0f, "desktop.test.kill-in-writeout");
}

#else

void installTestHooks()
{
}

#endif

} // namespace desktop
