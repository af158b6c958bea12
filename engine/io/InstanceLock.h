#pragma once
// One running game per data folder: an advisory lock (flock) on the file "instance.lock" in the
// folder, held from acquire() until release() or the end of the process.
//
// The kernel drops the lock with the last descriptor of the process that took it, however that
// process ends, so a lock left by a killed or crashed game never blocks the next start. The
// descriptor is closed on exec: a program the game starts (the browser behind a link) does not
// keep the lock after the game has gone. The file stays in the folder between runs (removing it
// while locked would let two games each lock a different file of the same name).
//
// The holder writes its process id into the file, so a second start can name the one running.
// A start that finds the lock taken only opens and reads the file: it changes nothing in the
// folder. Not thread-safe; take it once, at start, on the main thread.

#include <string>

namespace engine
{

class InstanceLock
{
  public:
    static constexpr const char* FILE_NAME = "instance.lock";

    enum class Result
    {
        Acquired,      // this process holds the lock now (or held it already)
        HeldByAnother, // another process holds it; nothing was changed
        Unavailable,   // the lock file cannot be opened or locked (one log line)
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once, without waiting, to lock `folder` + FILE_NAME (a missing '/' is added).
    Result acquire(const std::string& folder);
    // Gives the lock up (a no-op when not held).
    void release();
    bool isHeld() const
    {
        return fd_ >= 0;
    }
    // The lock file of the last acquire() ("" before any).
    const std::string& getPath() const
    {
        return path_;
    }
    // After HeldByAnother: the process id the holder wrote, or 0 when the file holds none.
    long getHolderPid() const
    {
        return holderPid_;
    }

  private:
    int fd_ = -1;
    std::string path_;
    long holderPid_ = 0;
};

} // namespace engine
