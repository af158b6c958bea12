// The browser's window: the page's canvas (Module.canvas, "#canvas"), which the page lays out to
// fill itself. SDL makes its drawing buffer the canvas's CSS size times the device pixel ratio
// (SDL_WINDOW_ALLOW_HIGHDPI), so the game draws sharp on a phone; nothing is remembered between
// visits (the page decides the size).

#include "engine/host/Window.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace engine
{

std::unique_ptr<Window> Window::create(const std::string& title)
{
    const bool ownsVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (ownsVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ENGINE_LOG_ERROR("WINDOW", "cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    // A page that has not laid the canvas out yet: a phone's portrait size until the first resize.
    const int width = cssWidth >= 1.0 ? static_cast<int>(std::lround(cssWidth)) : 390;
    const int height = cssHeight >= 1.0 ? static_cast<int>(std::lround(cssHeight)) : 844;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window)
    {
        ENGINE_LOG_ERROR("WINDOW", "cannot use the page's canvas: %s", SDL_GetError());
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
    result->updateFrameSize();
    return result;
}

} // namespace engine
