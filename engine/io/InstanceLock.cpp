/*
 * Takes a non-blocking exclusive flock and keeps the open descriptor as proof of it. acquire()
 * stores the descriptor in fd_ only once the lock is won, so fd_ >= 0 means held. The winner then
 * writes its process id, which a losing process reads through readPid().
 */
#include "engine/io/InstanceLock.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine
{

namespace
{

constexpr const char* TAG = "FILES";

// The decimal process id at the start of the file, or 0.
long readPid(int fd)
{
    // Zeroed and filled to at most 31 bytes, so strtol finds a terminator.
    char text[32] = {};
    ssize_t got = -1;
    do
        got = ::pread(fd, text, sizeof(text) - 1, 0);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // "4711\n" gives 4711; text without leading digits leaves end at text and gives 0.
    return end != text && pid > 0 ? pid : 0;
}

} // namespace

InstanceLock::~InstanceLock()
{
    release();
}

InstanceLock::Result InstanceLock::acquire(const std::string& folder)
{
    // While held, `folder` is ignored, even a different one.
    if (fd_ >= 0)
        return Result::Acquired;
    holderPid_ = 0;
    path_ = folder;
    if (!path_.empty() && path_.back() != '/')
        path_.push_back('/');
    path_ += FILE_NAME;

    int fd = -1;
    // No O_TRUNC: the file may still carry a running holder's id.
    do
        fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        ENGINE_LOG_WARN(TAG, "cannot open the lock file %s: %s", path_.c_str(), std::strerror(errno));
        return Result::Unavailable;
    }
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked < 0 && errno == EINTR);
    if (locked < 0)
    {
        // Saved because the calls below may change errno before the result is chosen.
        const int error = errno;
        if (error == EWOULDBLOCK)
            holderPid_ = readPid(fd);
        else
            ENGINE_LOG_WARN(TAG, "cannot lock %s: %s", path_.c_str(), std::strerror(error));
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldByAnother : Result::Unavailable;
    }
    fd_ = fd;
    // Only for the message of a second start: a failed write leaves the lock as good as ever.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        ENGINE_LOG_DEBUG(TAG, "cannot write the process id into %s", path_.c_str());
    return Result::Acquired;
}

void InstanceLock::release()
{
    if (fd_ < 0)
        return;
    // Closing the last descriptor drops the lock.
    ::close(fd_);
    // Keeps a second release(), such as the destructor's, from closing a reused descriptor number.
    fd_ = -1;
}

} // namespace engine
