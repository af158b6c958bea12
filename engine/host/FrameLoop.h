#pragma once
// Who drives the frames, one way per host. Both step the same Window::stepFrame:
//  - desktop (FrameLoop.cpp): the window's own loop (Window::run), which sleeps in the event wait
//    until a frame is due; runFrameLoop returns when the director has ended, after `ended`;
//  - browser (FrameLoop_web.cpp): the page's animation frames; runFrameLoop returns at once. The
//    page's life cycle reaches the application there: hidden is the background (frames stopped,
//    settings written out, audio paused), visible again the foreground, leaving the page the end
//    (settings written out). The canvas follows the page's size at its pixel ratio.
// Main thread only; one loop at a time.

#include <functional>

namespace engine
{
class Window;
}

namespace engine::host
{

// Runs the frames of `window` until the director ends, then `ended` once (the window must live
// until then).
void runFrameLoop(Window& window, std::function<void()> ended);

} // namespace engine::host
