/*
 * Runs per-frame updates and timed calls from two vectors, plus a mutex-guarded queue of functions
 * that any thread may post. Unscheduling only sets a removed flag, which update() tests before
 * each call; compact() does the erasing, at once when idle or else at the end of update(). While
 * update() walks the vectors, additions go to pending lists that compact() merges later. The
 * function queue is separate from that state and is drained by runMainThreadQueue().
 */
#include "engine/runtime/Scheduler.h"

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

namespace engine
{

bool Scheduler::targetActive(const Node* target)
{
    return target == nullptr || target->isRunning();
}

void Scheduler::addUpdate(UpdateEntry entry)
{
    if (updating_)
    {
        pendingUpdates_.push_back(entry);
        return;
    }
    // Order values come from a growing counter, so no two entries compare equal and each has one
    // exact place: with (priority 0, order 3) and (5, 1) present, a new (0, 7) lands between them.
    const auto at =
        std::upper_bound(updates_.begin(), updates_.end(), entry, [](const UpdateEntry& a, const UpdateEntry& b) {
            return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
        });
    updates_.insert(at, entry);
}

void Scheduler::addTimer(Timer timer)
{
    if (updating_)
        pendingTimers_.push_back(std::move(timer));
    else
        timers_.push_back(std::move(timer));
}

void Scheduler::scheduleUpdate(Node* target, int priority)
{
    if (target == nullptr)
        return;
    // An unchanged priority returns early and keeps the node's place among equals. A different one
    // flags the old entry and takes a fresh order number; done inside update(), a node whose turn
    // had not come yet misses this frame.
    for (const std::vector<UpdateEntry>* list : {&updates_, &pendingUpdates_})
        for (const UpdateEntry& e : *list)
            if (e.target == target && !e.removed && e.priority == priority)
                return;
    unscheduleUpdate(target);
    addUpdate(UpdateEntry{target, priority, nextOrder_++, false});
}

void Scheduler::unscheduleUpdate(const Node* target)
{
    for (std::vector<UpdateEntry>* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            if (e.target == target)
                e.removed = true;
    if (!updating_)
        compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const
{
    for (const std::vector<UpdateEntry>* list : {&updates_, &pendingUpdates_})
        for (const UpdateEntry& e : *list)
            if (e.target == target && !e.removed)
                return true;
    return false;
}

void Scheduler::schedule(std::function<void(float)> callback, Node* target, float interval, unsigned repeat,
                         float delay, const std::string& key)
{
    if (!callback)
        return;
    unschedule(key, target);
    const double step = std::max(0.0, static_cast<double>(interval));
    // Negative interval and delay count as 0. With interval 0.5, delay 1 and repeat 2, untilNext
    // starts at 1.5 and the calls come at about 1.5, 2.0 and 2.5 seconds.
    Timer timer{
        std::move(callback), target, key, step, std::max(0.0, static_cast<double>(delay)) + step, 0.0, repeat, false};
    addTimer(std::move(timer));
}

void Scheduler::scheduleOnce(std::function<void(float)> callback, Node* target, float delay, const std::string& key)
{
    schedule(std::move(callback), target, 0.0f, 0, delay, key);
}

void Scheduler::unschedule(const std::string& key, const Node* target)
{
    for (std::vector<Timer>* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target && t.key == key)
                t.removed = true;
    if (!updating_)
        compact();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const
{
    for (const std::vector<Timer>* list : {&timers_, &pendingTimers_})
        for (const Timer& t : *list)
            if (t.target == target && t.key == key && !t.removed)
                return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(const Node* target)
{
    // Calls with a null target belong to nobody, so null is refused here rather than dropping them
    // all.
    if (target == nullptr)
        return;
    for (std::vector<UpdateEntry>* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            if (e.target == target)
                e.removed = true;
    for (std::vector<Timer>* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target)
                t.removed = true;
    if (!updating_)
        compact();
}

void Scheduler::unscheduleAll()
{
    for (std::vector<UpdateEntry>* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            e.removed = true;
    for (std::vector<Timer>* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            t.removed = true;
    if (!updating_)
        compact();
}

// Must run with updating_ false, or addUpdate() would put the entries straight back into
// pendingUpdates_. Pending updates are sorted in one by one; pending timers are appended, which
// keeps them in scheduling order.
void Scheduler::compact()
{
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; });
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
    std::vector<UpdateEntry> newUpdates;
    newUpdates.swap(pendingUpdates_);
    for (const UpdateEntry& e : newUpdates)
        if (!e.removed)
            addUpdate(e);
    for (Timer& t : pendingTimers_)
        if (!t.removed)
            timers_.push_back(std::move(t));
    pendingTimers_.clear();
}

void Scheduler::update(float dt)
{
    updating_ = true;
    // Indices stay valid: nothing is erased or inserted while updating_ is set.
    for (size_t i = 0; i < updates_.size(); ++i)
    {
        if (updates_[i].removed || !targetActive(updates_[i].target))
            continue;
        // The node may drop its last other reference inside its own update.
        RefPtr<Node> hold(updates_[i].target);
        hold->update(dt);
    }
    const double step = static_cast<double>(dt);
    for (size_t i = 0; i < timers_.size(); ++i)
    {
        // A timer whose target is not running is passed over before its times change, so its
        // countdown freezes and later resumes where it stopped.
        if (timers_[i].removed || !targetActive(timers_[i].target))
            continue;
        timers_[i].untilNext -= step;
        timers_[i].sinceLast += step;
        // Being within TIME_EPSILON of zero counts as due, so a small rounding remainder does not
        // delay the call by a frame.
        if (timers_[i].untilNext > Action::TIME_EPSILON)
            continue;
        const float elapsed = static_cast<float>(timers_[i].sinceLast);
        timers_[i].sinceLast = 0.0;
        if (timers_[i].remaining == 0)
            timers_[i].removed = true;
        else
        {
            if (timers_[i].remaining != FOREVER)
                --timers_[i].remaining;
            // Overshoot shortens the next wait, but there is at most one call per frame. With
            // interval 0.1 and dt 0.25, untilNext goes from 0.1 to -0.15, then to max(0, -0.05) =
            // 0, so the next call comes one frame later.
            timers_[i].untilNext = std::max(0.0, timers_[i].untilNext + timers_[i].interval);
        }
        RefPtr<Node> hold(timers_[i].target);
        // Called in place, not copied (a copy may allocate): while updating_ is set nothing is
        // erased from or added to timers_, so the callback lives through its own call even when
        // it unschedules itself or schedules a replacement under its key.
        timers_[i].callback(elapsed);
    }
    updating_ = false;
    compact();
}

void Scheduler::performFunctionInMainThread(std::function<void()> function)
{
    performFunctionInMainThread(CancelToken(), std::move(function));
}

void Scheduler::performFunctionInMainThread(CancelToken token, std::function<void()> function)
{
    if (!function)
        return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(Job{std::move(token), std::move(function)});
}

size_t Scheduler::getPendingMainThreadCount() const
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void Scheduler::runMainThreadQueue()
{
    assert(Ref::isMainThread() && "the main-thread queue runs on the main thread");
    // A function that runs the queue again gets a batch of its own.
    std::vector<Job> nested;
    std::vector<Job>& batch = runningQueue_ ? nested : running_;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The batch is empty here because each outer run clears running_ at its end, so queue_
        // receives an empty vector. The lock covers only the swap: a job that posts another
        // function needs queueMutex_ itself.
        batch.swap(queue_);
    }
    const bool outer = !runningQueue_;
    runningQueue_ = true;
    for (Job& job : batch)
        if (!job.token.isCancelled())
            job.function();
    batch.clear();
    if (outer)
        runningQueue_ = false;
}

void Scheduler::clearMainThreadQueue()
{
    // Declared outside the locked block so that the functions, and whatever they captured, are
    // destroyed after queueMutex_ is released; a destructor may then post again.
    std::vector<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        dropped.swap(queue_);
    }
}

} // namespace engine
