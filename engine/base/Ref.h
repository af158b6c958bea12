#pragma once
// Intrusive reference counting with a per-frame autorelease pool.
//
// Ownership rules:
//  - A new object starts with a count of 1. `create`-style factories call autorelease() on it, so
//    the pool gives that 1 up when it is drained at the end of the frame; whoever wants to keep the
//    object (a parent node, a holder) retains it before then.
//  - retain()/release() pair up; the object is deleted when the count reaches 0.
//  - Main thread only. The count is a plain integer, so a retain or release on another thread
//    would race with the main thread's: debug builds assert that retain(), release() and
//    autorelease() run on the main thread, the thread that made the first Ref of the process.
//    When that thread ends, the next thread that counts takes its place for good (the static
//    caches are released at process exit on whatever thread exits, a VM's own thread for example).
//    Work on other threads reaches objects only through the scheduler's main-thread queue, tied
//    to the object's life token so that a reply for an object that has gone is dropped.

#include "engine/base/CancelToken.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine
{

class Ref
{
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Deletes the object when the count reaches 0.
    void release();
    // Hands one reference to the current autorelease pool, given up when the pool drains.
    Ref* autorelease();
    uint32_t getReferenceCount() const
    {
        return referenceCount_;
    }
    // A token cancelled when this object is destroyed: a job posted to the main-thread queue with
    // it is dropped once the object has gone. Take it on the main thread (for example when a
    // worker is started for the object) and hand the copy to the worker.
    CancelToken getLifeToken();

    // Whether the calling thread is the one reference counting runs on (the thread that made the
    // first Ref of the process, or, once that thread has ended, the next one asking).
    static bool isMainThread();

  protected:
    Ref();

  private:
    uint32_t referenceCount_ = 1;
    // Its life token sits in a table of Ref.cpp, so that the many objects never asked for one
    // (nodes, actions, frames) stay 16 bytes.
    bool hasLifeToken_ = false;
};

// The pool of references given up once per frame (the director drains it after each frame).
class AutoreleasePool
{
  public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    // Releases every object added so far; objects added while draining wait for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const
    {
        return objects_.size();
    }

  private:
    std::vector<Ref*> objects_;
};

// The last step of every two-phase factory: the object autoreleased when its init succeeded,
// otherwise deleted and nullptr. Used as `auto* n = new T(); return autoreleaseIfInit(n, n->init());`
// so that a factory with a protected constructor and any init overload shares one code path.
template <class T> T* autoreleaseIfInit(T* object, bool initialised)
{
    if (!initialised)
    {
        object->release(); // the only reference: deletes it, also where the destructor is protected
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Holds one reference to a Ref for as long as it lives (RAII for holders outside the node tree).
template <class T> class RefPtr
{
  public:
    RefPtr() = default;
    RefPtr(T* object) : object_(object) // NOLINT(google-explicit-constructor): a holder of T*
    {
        if (object_)
            object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_)
    {
    }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr))
    {
    }
    ~RefPtr()
    {
        if (object_)
            object_->release();
    }
    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    T* get() const
    {
        return object_;
    }
    T* operator->() const
    {
        return object_;
    }
    T& operator*() const
    {
        return *object_;
    }
    explicit operator bool() const
    {
        return object_ != nullptr;
    }

  private:
    T* object_ = nullptr;
};

} // namespace engine
