// The desktop's window: a portrait window on the display, reopened where the player left it.

#include "engine/host/Window.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine
{

// Each failure undoes the steps already taken, in reverse order, before returning nullptr: the SDL
// window first, then the video subsystem.
std::unique_ptr<Window> Window::create(const std::string& title)
{
    // Video that was already running belongs to someone else, so only video started here is shut
    // down again on failure.
    const bool ownsVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (ownsVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ENGINE_LOG_ERROR("WINDOW", "cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Rect usable{0, 0, 1080, 1920};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        SDL_GetDisplayBounds(0, &usable);
    // With 1920 by 1080 usable this gives 918 high and 516 wide (918 * 9 / 16, rounded down),
    // placed at 702, 81 to be centred.
    int height = std::max(320, static_cast<int>(std::lround(usable.h * 0.85)));
    int width = std::max(180, height * 9 / 16);
    WindowState state;
    // This centred rectangle is only the fallback: a geometry saved by an earlier run takes
    // precedence.
    state.restore(
        {{usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2, width, height}, false, false});
    SDL_Window* window = state.openWindow(title.c_str(), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window)
    {
        ENGINE_LOG_ERROR("WINDOW", "cannot open the window: %s", SDL_GetError());
        if (ownsVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Renderer> renderer = Renderer::createForWindow(window);
    if (!renderer)
    {
        SDL_DestroyWindow(window);
        if (ownsVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window(window, std::move(renderer), ownsVideo));
    // Hands on the restored geometry, so the window's later saves start from it.
    result->state_ = state;
    result->updateFrameSize();
    // Opened fullscreen as it was closed: the window system may not carry that out either.
    if (state.getGeometry().fullscreen)
        result->windowSystemCheckDueMs_ = SDL_GetTicks64() + WINDOW_SYSTEM_SETTLE_MS;
    return result;
}

} // namespace engine
