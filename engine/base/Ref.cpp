#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <thread>
#include <unordered_map>

namespace engine
{

namespace
{

// The thread that counts references; no id while there is none (before the first Ref, and once
// that thread has ended).
std::atomic<std::thread::id> mainThread;

// Lives on the first main thread; its end there hands the role on.
struct MainThreadEnd
{
    ~MainThreadEnd()
    {
        mainThread.store(std::thread::id(), std::memory_order_release);
    }
};

// The life tokens handed out, by object; main thread. Never destroyed: objects held by static
// caches go after every static of this file.
std::unordered_map<const Ref*, CancelToken>& lifeTokens()
{
    static auto* tokens = new std::unordered_map<const Ref*, CancelToken>();
    return *tokens;
}

} // namespace

Ref::Ref()
{
    (void)isMainThread(); // the first Ref's thread becomes the main thread
}

Ref::~Ref()
{
    if (!hasLifeToken_)
        return;
    const auto it = lifeTokens().find(this);
    if (it != lifeTokens().end())
    {
        it->second.cancel();
        lifeTokens().erase(it);
    }
}

bool Ref::isMainThread()
{
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id current = mainThread.load(std::memory_order_acquire);
    if (current == self)
        return true;
    if (current != std::thread::id())
        return false;
    // No main thread: the first Ref is being made, or the main thread has ended and the objects
    // left are being released by whoever comes next (the static caches at process exit, which a
    // VM may run on a thread of its own; a render thread made anew). Nobody else counts then.
    if (!mainThread.compare_exchange_strong(current, self, std::memory_order_acq_rel))
        return current == self;
    // Only the first main thread hands the role on: a thread taking over at process exit could
    // register its end only after the thread-exit hooks have run (a registration never freed).
    static std::atomic<bool> watched{false};
    if (!watched.exchange(true))
    {
        static thread_local MainThreadEnd end;
        (void)end;
    }
    return true;
}

void Ref::retain()
{
    assert(isMainThread() && "retain off the main thread: reference counts are not atomic");
    assert(referenceCount_ > 0 && "retain on an object that is already deleted");
    ++referenceCount_;
}

void Ref::release()
{
    assert(isMainThread() && "release off the main thread: reference counts are not atomic");
    assert(referenceCount_ > 0 && "release without a matching retain");
    if (--referenceCount_ == 0)
        delete this;
}

Ref* Ref::autorelease()
{
    assert(isMainThread() && "autorelease off the main thread: the pool is the main thread's");
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

CancelToken Ref::getLifeToken()
{
    assert(isMainThread() && "take a life token on the main thread, then hand the copy on");
    if (hasLifeToken_)
        return lifeTokens()[this];
    hasLifeToken_ = true;
    return lifeTokens().emplace(this, CancelToken::create()).first->second;
}

AutoreleasePool& AutoreleasePool::getInstance()
{
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object)
{
    objects_.push_back(object);
}

void AutoreleasePool::clear()
{
    // Swap first: a destructor may autorelease new objects, which then belong to the next drain.
    std::vector<Ref*> draining;
    draining.swap(objects_);
    for (Ref* object : draining)
        object->release();
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace engine
