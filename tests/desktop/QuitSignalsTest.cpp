// The quit signals in process: a signal is only noted by the handler; a windowed run hears it as
// SDL's quit event, also one that came before forwarding began; the previous handlers come back.

#include "desktop/QuitSignals.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>

namespace
{

void ignoreSignal(int)
{
}

bool quitEventWithin(int milliseconds)
{
    SDL_Event event;
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(milliseconds);
    while (SDL_GetTicks64() < until)
        if (SDL_WaitEventTimeout(&event, 50) == 1 && event.type == SDL_QUIT)
            return true;
    return false;
}

TEST(QuitSignalsTest, ASignalIsNotedThenForwardedToTheWindowAndTheOldHandlersReturn)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct sigaction before = {};
    before.sa_handler = ignoreSignal;
    sigemptyset(&before.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &before, nullptr), 0);
    {
        desktop::QuitSignals signals;
        EXPECT_FALSE(desktop::QuitSignals::isRequested());
        ASSERT_EQ(std::raise(SIGHUP), 0); // the process goes on
        EXPECT_TRUE(desktop::QuitSignals::isRequested());
        EXPECT_EQ(desktop::QuitSignals::getSignal(), SIGHUP);
        EXPECT_FALSE(quitEventWithin(100)) << "nothing reaches SDL before forwarding";

        signals.startForwardingToWindow(); // the signal that came before is handed on now
        EXPECT_TRUE(quitEventWithin(5000));
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_TRUE(quitEventWithin(5000));
        EXPECT_EQ(desktop::QuitSignals::getSignal(), SIGHUP) << "the first signal is kept";
        signals.stopForwardingToWindow();
    }
    struct sigaction after = {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, &ignoreSignal);
    ::signal(SIGHUP, SIG_DFL);
    SDL_Quit();
}

} // namespace
