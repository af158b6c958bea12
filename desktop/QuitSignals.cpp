#include "desktop/QuitSignals.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace desktop
{
namespace
{

constexpr int SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof SIGNALS / sizeof SIGNALS[0];
// What the pipe carries: a signal came, or the watcher is to stop.
constexpr char BYTE_SIGNAL = 1;
constexpr char BYTE_STOP = 0;

// Only lock-free atomics may be touched by a handler that can interrupt any thread.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
std::atomic<int> wakeWriteEnd{-1};

int wakeReadEnd = -1;
bool installed = false;
struct sigaction previous[SIGNAL_COUNT];
std::thread watcher;

void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    received.compare_exchange_strong(none, signal);
    const int fd = wakeWriteEnd.load();
    if (fd >= 0)
    {
        const char byte = BYTE_SIGNAL;
        (void)!::write(fd, &byte, 1); // a full pipe already holds a wake-up
    }
    errno = savedErrno;
}

void watch(int fd)
{
    for (;;)
    {
        char byte = BYTE_STOP;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == BYTE_STOP)
            return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        if (SDL_PushEvent(&quit) < 0)
            ENGINE_LOG_WARN("APP", "cannot hand the quit signal to the window: %s", SDL_GetError());
    }
}

} // namespace

QuitSignals::QuitSignals()
{
    assert(!installed && "one QuitSignals at a time");
    received = 0;
    // SDL would put handlers of its own on SIGINT and SIGTERM (only where none is set); ours cover
    // SIGHUP too and work without a window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0)
    {
        // The handler must never block on a full pipe.
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
        wakeReadEnd = ends[0];
        wakeWriteEnd = ends[1];
    }
    else
    {
        ENGINE_LOG_WARN("APP", "no pipe for the quit signals: a windowed game ends on them at its next input");
    }
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        ::sigaction(SIGNALS[i], &action, &previous[i]);
    installed = true;
}

QuitSignals::~QuitSignals()
{
    stopForwardingToWindow();
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        ::sigaction(SIGNALS[i], &previous[i], nullptr);
    const int writeEnd = wakeWriteEnd.exchange(-1);
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (wakeReadEnd >= 0)
        ::close(wakeReadEnd);
    wakeReadEnd = -1;
    installed = false;
}

bool QuitSignals::isRequested()
{
    return received.load() != 0;
}

int QuitSignals::getSignal()
{
    return received.load();
}

void QuitSignals::startForwardingToWindow()
{
    if (watcher.joinable() || wakeReadEnd < 0)
        return;
    watcher = std::thread(watch, wakeReadEnd);
}

void QuitSignals::stopForwardingToWindow()
{
    if (!watcher.joinable())
        return;
    const char byte = BYTE_STOP;
    const int fd = wakeWriteEnd.load();
    // The write end does not block: should the pipe be full of wake-ups, the watcher drains them
    // and the stop byte goes in on a later try.
    while (fd >= 0 && ::write(fd, &byte, 1) != 1 && (errno == EAGAIN || errno == EINTR))
        std::this_thread::yield();
    watcher.join();
}

} // namespace desktop
