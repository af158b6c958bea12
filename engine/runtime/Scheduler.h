#pragma once
// Per-frame updates, timed calls, and the main-thread queue (the director owns the one instance).
//
// Updates run each frame in priority order (lower first; equal priorities in order of
// scheduling), then timed calls in order of scheduling. A node's components tick as one of its
// every-frame timed calls, so after every node update. A target is a node (its calls run only
// while it is running) or nullptr for calls that belong to nobody. Calls are identified by
// (target, key); scheduling the same pair again replaces the earlier call. Scheduling and
// unscheduling from inside a call is safe: a new call first runs on the next frame.
//
// The main-thread queue is the only part callable from any thread: functions posted to it run in
// posting order at the start of the next frame, on the main thread. A function posted with a
// CancelToken is dropped instead of run when the token has been cancelled by its turn; with an
// owner's life token (Ref::getLifeToken) that means once the owner has been destroyed. Queued
// functions are run and destroyed on the main thread, but built on the posting thread: a worker
// must not capture references to engine objects (their counts are not atomic), only plain data
// and tokens.
//
// A steady frame (nothing scheduled or unscheduled, nothing posted) allocates nothing.

#include "engine/base/CancelToken.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine
{

class Node;

class Scheduler
{
  public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `target->update(dt)` every frame while the target runs.
    void scheduleUpdate(Node* target, int priority);
    void unscheduleUpdate(const Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // Calls `callback(elapsed)` every `interval` seconds of game time (0: every frame); after
    // `repeat` further calls it stops when `repeat` is not FOREVER. The first call comes after
    // `delay` + `interval`. `elapsed` is the time since the previous call.
    static constexpr unsigned FOREVER = 0xffffffffu;
    void schedule(std::function<void(float)> callback, Node* target, float interval, unsigned repeat, float delay,
                  const std::string& key);
    // Calls `callback` once, `delay` seconds from now.
    void scheduleOnce(std::function<void(float)> callback, Node* target, float delay, const std::string& key);
    void unschedule(const std::string& key, const Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    // Drops every update and timed call of `target`.
    void unscheduleAllForTarget(const Node* target);
    // Drops everything but the main-thread queue.
    void unscheduleAll();

    // Runs one frame: updates, then timed calls.
    void update(float dt);

    // Any thread. Queues `function` for the start of the next frame.
    void performFunctionInMainThread(std::function<void()> function);
    // Any thread. The same, but `function` is dropped (destroyed on the main thread, never run)
    // when `token` has been cancelled by the time its turn comes, including by a function that
    // ran before it in the same frame.
    void performFunctionInMainThread(CancelToken token, std::function<void()> function);
    // Any thread. Functions posted and not yet run (cancelled ones included until the next run
    // drops them).
    size_t getPendingMainThreadCount() const;
    // Main thread (the director, at the start of a frame). Runs what was queued before the call;
    // what those functions post waits for the next frame.
    void runMainThreadQueue();
    // Drops what is queued without running it.
    void clearMainThreadQueue();

  private:
    struct UpdateEntry
    {
        Node* target;
        int priority;
        uint64_t order;
        bool removed;
    };
    struct Job
    {
        CancelToken token; // empty: always runs
        std::function<void()> function;
    };
    struct Timer
    {
        std::function<void(float)> callback;
        Node* target;
        std::string key;
        double interval;
        double untilNext; // seconds left before the next call
        double sinceLast;
        unsigned remaining; // calls left after the next one (FOREVER: no end)
        bool removed;
    };
    static bool targetActive(const Node* target);
    void addUpdate(UpdateEntry entry);
    void addTimer(Timer timer);
    // Erases removed entries and takes in what was scheduled during update().
    void compact();

    std::vector<UpdateEntry> updates_; // sorted by (priority, order)
    std::vector<Timer> timers_;        // in order of scheduling
    // Scheduled while update() runs; merged once it is done, so that indices stay valid.
    std::vector<UpdateEntry> pendingUpdates_;
    std::vector<Timer> pendingTimers_;
    uint64_t nextOrder_ = 0;
    bool updating_ = false;

    mutable std::mutex queueMutex_;
    std::vector<Job> queue_;
    // The batch being run; swapped with queue_ each frame, so both keep their room.
    std::vector<Job> running_;
    bool runningQueue_ = false;
};

} // namespace engine
