#pragma once
// Runs a writer in a child process over and over until it is killed with SIGKILL part-way
// through a write, the way a crash or a killed app would cut it short. The first write is
// announced before the kill timer starts, so the kill always falls among later ones.

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

// `writeOnce(generation)` runs for generation 1, 2, ... in the child; returning false ends the
// child with status 3 (a failure of its own, not a kill). The parent kills the child
// `killAfterMicroseconds` after the first write. Returns true when the child died of the kill.
inline bool killWriterMidway(const std::function<bool(int generation)>& writeOnce, unsigned killAfterMicroseconds)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        ::close(ready[0]);
        for (int generation = 1;; ++generation)
        {
            if (!writeOnce(generation))
                ::_exit(3);
            if (generation == 1)
                (void)!::write(ready[1], "x", 1);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool announced = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (announced)
        ::usleep(static_cast<useconds_t>(killAfterMicroseconds));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return announced && WIFSIGNALED(status);
}

} // namespace testsupport
