#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>
#include <thread>

namespace engine
{

namespace
{

std::thread::id mainThreadId()
{
    // Fixed by the first call, which the first Ref's constructor makes.
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}

} // namespace

Ref::Ref()
{
    (void)mainThreadId();
}

Ref::~Ref()
{
    lifeToken_.cancel();
}

bool Ref::isMainThread()
{
    return std::this_thread::get_id() == mainThreadId();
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
    if (lifeToken_.isEmpty())
        lifeToken_ = CancelToken::create();
    return lifeToken_;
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
