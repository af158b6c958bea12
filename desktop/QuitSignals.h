#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C in a terminal) end the game the way
// closing its window does: the frame loop notices, the director ends, the destroy hook writes the
// settings out and the run returns 0. A phone has no such signals; on the desktop they are a close.
//
// The handler is async-signal-safe: it only stores the signal's number in a lock-free atomic and
// writes one byte to a pipe. A headless loop asks isRequested() between frames. A windowed run
// forwards: a watcher thread waits on the pipe and turns the byte into a quit event in SDL's queue
// (SDL_PushEvent may be called from any thread), which wakes the window's event wait even while the
// game sits in the background, and the window handles it as its close. The handlers are installed
// with SA_RESETHAND: a second signal while the game is ending ends the process at once.
//
// One QuitSignals at a time, made and destroyed on the main thread; isRequested and getSignal may
// be called from any thread.

namespace desktop
{

class QuitSignals
{
  public:
    // Installs the three handlers (and asks SDL to install none of its own).
    QuitSignals();
    // Stops forwarding and puts the previous handlers back.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Whether one of the signals has come since the handlers were installed.
    static bool isRequested();
    // The first such signal, 0 when none.
    static int getSignal();

    // Windowed runs, while SDL's event queue exists: from now until stopForwardingToWindow(), a
    // signal (also one that came before this call) puts SDL_QUIT in the queue.
    void startForwardingToWindow();
    void stopForwardingToWindow();
};

} // namespace desktop
