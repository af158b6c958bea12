#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine
{

Ref::~Ref() = default;

void Ref::retain()
{
    assert(referenceCount_ > 0 && "retain on an object that is already deleted");
    ++referenceCount_;
}

void Ref::release()
{
    assert(referenceCount_ > 0 && "release without a matching retain");
    if (--referenceCount_ == 0)
        delete this;
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance().addObject(this);
    return this;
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
