/*
 * Drives the scheduler through whole frames and checks what runs, in which order and for how long.
 * Three kinds of work are covered: functions posted to the main thread, per-node updates with a
 * priority, and keyed timers. Posted functions wait in a queue until a frame runs them, so the
 * tests post first, look at the pending count, and then call `frames`. Several cases change the
 * scheduler from inside a running callback, where the callback's own captures must outlive the
 * change.
 */
#include "engine/runtime/Scheduler.h"

#include "EngineTestSupport.h"

#include "engine/base/CancelToken.h"
#include "engine/scene/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace
{

class SchedulerTest : public EngineTest
{
  protected:
    Scheduler* scheduler()
    {
        return director()->getScheduler();
    }
};

TEST_F(SchedulerTest, FunctionsPostedFromOtherThreadsRunAtTheStartOfTheNextFrameInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 100;
    // Needs no lock: the workers just post, and the posted functions that fill it run on the main
    // thread, in `frames`.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t, &seen] {
            for (int i = 0; i < kPerThread; ++i)
                scheduler()->performFunctionInMainThread([t, i, &seen] { seen[t].push_back(i); });
        });
    for (std::thread& thread : threads)
        thread.join();
    // All 4 × 100 functions are queued once the threads are joined, and none has run yet.
    EXPECT_EQ(scheduler()->getPendingMainThreadCount(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_TRUE(seen[0].empty());

    // What a queued function posts waits for the frame after.
    bool later = false;
    // Queued behind the 400 others, so it runs in the first frame. Its own post is then the single
    // one left pending.
    scheduler()->performFunctionInMainThread(
        [this, &later] { scheduler()->performFunctionInMainThread([&later] { later = true; }); });
    frames(1);
    for (const std::vector<int>& order : seen)
    {
        // Order is promised per posting thread. How the threads interleave is up to the operating
        // system, so each has its own list.
        ASSERT_EQ(order.size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(order[static_cast<size_t>(i)], i);
    }
    EXPECT_FALSE(later);
    EXPECT_EQ(scheduler()->getPendingMainThreadCount(), 1u);
    frames(1);
    EXPECT_TRUE(later);
}

TEST_F(SchedulerTest, UpdatesRunInPriorityOrderThenTimers)
{
    struct Probe : Node
    {
        std::vector<std::string>* log;
        std::string name;
        void update(float) override
        {
            log->push_back(name);
        }
    };
    std::vector<std::string> log;
    auto make = [&](const char* name, int priority) {
        auto* probe = new Probe();
        probe->autorelease();
        probe->log = &log;
        probe->name = name;
        scene->addChild(probe);
        probe->scheduleUpdateWithPriority(priority);
        return probe;
    };
    // Added in neither rising nor falling priority, so the order of adding cannot pass for the
    // right one. The two probes of priority 0 keep the order in which they were added.
    make("p5", 5);
    make("p-1", -1);
    make("p0a", 0);
    make("p0b", 0);
    scheduler()->schedule([&](float) { log.push_back("timer"); }, nullptr, 0.0f, Scheduler::FOREVER, 0.0f, "t");
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"p-1", "p0a", "p0b", "p5", "timer"}));
    // The timer holds a reference to the local `log`, so it has to go before the test returns.
    scheduler()->unschedule("t", nullptr);
}

TEST_F(SchedulerTest, RepeatingTimersHonourIntervalRepeatAndDelay)
{
    // A repeat count of 2 means two calls after the first, three in all. The 30 frames run well
    // past the last one at frame 15, so a fourth call at 18 would show.
    std::vector<uint64_t> callFrames;
    // First call after delay 0.1 + interval 0.05 (9 frames), then every 3 frames, 2 more times.
    scheduler()->schedule([&](float) { callFrames.push_back(director()->getTotalFrames()); }, nullptr, 0.05f, 2, 0.1f,
                          "r");
    frames(30);
    EXPECT_EQ(callFrames, (std::vector<uint64_t>{9, 12, 15}));
    EXPECT_FALSE(scheduler()->isScheduled("r", nullptr));
}

TEST_F(SchedulerTest, CallbackMayUnscheduleItselfOrDestroyItsNode)
{
    int calls = 0;
    // With interval 0 and no end this would be called in each of the 3 frames. A count of 1 shows
    // that the removal from inside took effect.
    scheduler()->schedule(
        [&](float) {
            ++calls;
            scheduler()->unschedule("self", nullptr);
        },
        nullptr, 0.0f, Scheduler::FOREVER, 0.0f, "self");
    Node* doomed = Node::create();
    scene->addChild(doomed);
    // Removing the node drops its last owner while its own timer is running, so the callback does
    // not touch `doomed` afterwards.
    doomed->scheduleOnce([doomed](float) { doomed->removeFromParent(); }, 0.0f, "bye");
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, CallbackThatReplacesOrDropsItselfKeepsItsCapturesThroughTheCall)
{
    // Captures too big for a std::function's inline room: a callback destroyed during its own call
    // would read freed memory here (AddressSanitizer reports it).
    const std::string payload(64, 'x');
    std::string seen;
    struct Case
    {
        const char* what;
        std::function<void()> inside;
        const char* seenAfterTwoFrames;
    };
    // Trace of the first case: in frame 1 the old callback replaces itself and still adds "x;",
    // and in frame 2 the replacement adds "new;". The replacement does not run in the frame that
    // scheduled it.
    const std::vector<Case> cases = {
        {"replaced under its key",
         [&] { scheduler()->schedule([&](float) { seen += "new;"; }, nullptr, 0.0f, Scheduler::FOREVER, 0.0f, "k"); },
         "x;new;"},
        {"unscheduled with everything", [&] { scheduler()->unscheduleAll(); }, "x;"},
    };
    for (const Case& c : cases)
    {
        seen.clear();
        const std::function<void()> inside = c.inside;
        scheduler()->schedule(
            [&, payload, inside](float) {
                // The order matters: `inside` removes this very callback from the scheduler, and
                // only then is the captured `payload` read.
                inside();
                seen += payload.substr(0, 1) + ";";
            },
            nullptr, 0.0f, Scheduler::FOREVER, 0.0f, "k");
        frames(2);
        EXPECT_EQ(seen, c.seenAfterTwoFrames) << c.what;
        // Clears the key for the next case; the replacement timer would otherwise go on writing to
        // `seen`.
        scheduler()->unschedule("k", nullptr);
    }
}

TEST_F(SchedulerTest, PostsTiedToAnOwnerOrATokenAreDroppedOnceCancelled)
{
    // Records on which thread the job's captures were destroyed.
    struct Witness
    {
        // Each destruction overwrites the id, so the last one decides what the test sees.
        std::thread::id* destroyedOn;
        ~Witness()
        {
            *destroyedOn = std::this_thread::get_id();
        }
    };
    std::thread::id destroyedOn;
    std::vector<std::string> ran;
    RefPtr<Node> gone(Node::create());
    RefPtr<Node> alive(Node::create());
    RefPtr<Node> goneMidFrame(Node::create());
    AutoreleasePool::getInstance().clear(); // the RefPtrs hold the only references
    CancelToken superseded = CancelToken::create();
    // Taken on the main thread, handed to the worker.
    const CancelToken goneToken = gone->getLifeToken();
    const CancelToken aliveToken = alive->getLifeToken();
    const CancelToken midFrameToken = goneMidFrame->getLifeToken();
    {
        // The block drops the test's own copy and `join` sees the end of the worker's. The queued
        // "gone" job is then the last holder, and its thread is the one recorded.
        auto witness = std::make_shared<Witness>(Witness{&destroyedOn});
        std::thread worker([&, witness] {
            Scheduler* queue = scheduler();
            queue->performFunctionInMainThread(goneToken, [&ran, witness] { ran.push_back("gone"); });
            queue->performFunctionInMainThread(aliveToken, [&ran] { ran.push_back("alive"); });
            queue->performFunctionInMainThread(superseded, [&ran] { ran.push_back("superseded"); });
            // A default-made token belongs to nothing that could cancel it, so this job runs.
            queue->performFunctionInMainThread(CancelToken(), [&ran] { ran.push_back("untied"); });
            // Queued just before the job tied to `goneMidFrame`. Both belong to the same frame, so
            // the token has to be looked at when each job's turn comes, not once when the frame
            // starts.
            queue->performFunctionInMainThread([&] {
                ran.push_back("destroys");
                goneMidFrame = nullptr;
            });
            queue->performFunctionInMainThread(midFrameToken, [&ran] { ran.push_back("gone mid-frame"); });
        });
        worker.join();
    }
    // Cancelled after posting but before the frame. The jobs stay queued, so the count is still 6;
    // they are dropped when the frame reaches them.
    gone = nullptr;
    superseded.cancel();
    EXPECT_EQ(scheduler()->getPendingMainThreadCount(), 6u);
    frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"alive", "untied", "destroys"}));
    EXPECT_EQ(destroyedOn, std::this_thread::get_id()) << "a dropped job goes on the main thread";
    EXPECT_EQ(scheduler()->getPendingMainThreadCount(), 0u);
    // The tokens can still be asked after their node is gone.
    EXPECT_TRUE(goneToken.isCancelled());
    EXPECT_FALSE(aliveToken.isCancelled());
}

} // namespace
