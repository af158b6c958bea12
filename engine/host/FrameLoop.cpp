/*
 * Blocks in the window's loop, then calls `ended` unless it is empty.
 */
#include "engine/host/FrameLoop.h"

#include "engine/host/Window.h"

namespace engine::host
{

void runFrameLoop(Window& window, std::function<void()> ended)
{
    window.run();
    if (ended)
        ended();
}

} // namespace engine::host
