#pragma once
// One lazily made instance of T, kept in the static member `t` until the process ends.
//
// getInstance(): when `t` is empty, constructs a T, stores it in `t` and calls its init() (the
// answer is not used); then returns `t`. Main thread only.

template <class T> class Singleton
{
  public:
    static T* getInstance()
    {
        if (t == nullptr)
        {
            t = new T();
            t->init();
        }
        return t;
    }

    virtual bool init()
    {
        return true;
    }

  protected:
    Singleton() = default;
    ~Singleton() = default;

    static inline T* t = nullptr;
};
