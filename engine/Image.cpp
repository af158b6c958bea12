/*
 * Loads pictures from a file, from memory or from an existing SDL surface, and holds the result as
 * one ARGB8888 surface. Both decoding paths end in initWithSurface(), which converts the pixels
 * and replaces what was held. The image owns its surface until takeSurface() hands it over.
 */
#include "engine/Image.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>

namespace engine
{

namespace
{

// SDL_image decodes lazily per format; initialising PNG and JPEG once keeps their libraries loaded
// instead of reloading them for every picture.
void ensureImageLibrary()
{
    // A function-local static runs its initialiser once, however often pictures are loaded.
    static const bool initialised = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)initialised;
}

// Converts to ARGB8888 (the renderer's native order) and frees the original.
SDL_Surface* toArgb8888(SDL_Surface* surface)
{
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888)
        return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    // Freed even when the conversion failed, so the caller must not touch the original after this
    // call.
    SDL_FreeSurface(surface);
    return converted;
}

} // namespace

Image::~Image()
{
    if (surface_)
        SDL_FreeSurface(surface_);
}

// Takes ownership of the surface, on failure too: callers never free it themselves.
bool Image::initWithSurface(SDL_Surface* surface)
{
    if (!surface)
        return false;
    SDL_Surface* converted = toArgb8888(surface);
    if (!converted)
    {
        ENGINE_LOG_WARN("IMAGE", "cannot convert picture: %s", SDL_GetError());
        return false;
    }
    // The old picture is released only once the new one is ready, so a failed load leaves it in
    // place.
    if (surface_)
        SDL_FreeSurface(surface_);
    surface_ = converted;
    return true;
}

bool Image::initWithImageFile(const std::string& path)
{
    ensureImageLibrary();
    if (path.empty())
    {
        ENGINE_LOG_WARN("IMAGE", "empty picture path");
        return false;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
    {
        ENGINE_LOG_WARN("IMAGE", "cannot load '%s': %s", path.c_str(), IMG_GetError());
        return false;
    }
    if (!initWithSurface(loaded))
        return false;
    filePath_ = path;
    return true;
}

bool Image::initWithImageData(const unsigned char* data, size_t length)
{
    ensureImageLibrary();
    // SDL_RWFromConstMem takes its length as an int, so a larger size would be cut by the cast.
    if (!data || length == 0 || length > static_cast<size_t>(INT_MAX))
    {
        ENGINE_LOG_WARN("IMAGE", "no picture data (%zu bytes)", length);
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(length));
    // The 1 makes SDL_image close the stream, whether or not decoding succeeds.
    SDL_Surface* loaded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!loaded)
    {
        ENGINE_LOG_WARN("IMAGE", "cannot decode %zu bytes as a picture: %s", length, IMG_GetError());
        return false;
    }
    return initWithSurface(loaded);
}

int Image::getWidth() const
{
    return surface_ ? surface_->w : 0;
}

int Image::getHeight() const
{
    return surface_ ? surface_->h : 0;
}

// The caller must free the returned surface; afterwards the image is empty and reports a size of 0
// by 0.
SDL_Surface* Image::takeSurface()
{
    SDL_Surface* surface = surface_;
    surface_ = nullptr;
    return surface;
}

} // namespace engine
