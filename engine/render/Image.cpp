#include "engine/render/Image.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace engine
{

namespace
{

// SDL_image decodes lazily per format; initialising PNG and JPEG once keeps their libraries loaded
// instead of reloading them for every picture.
void ensureImageLibrary()
{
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
    SDL_FreeSurface(surface);
    return converted;
}

// Pictures from memory are downloads (promotion icons): a few kilobytes of compressed data from a
// broken or hostile server must not make the decoder allocate gigabytes. No texture of the game
// comes near this, and larger ones would not upload on many GPUs anyway.
constexpr uint32_t MAX_MEMORY_PICTURE_SIDE = 4096;

uint32_t bigEndian(const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// The size a PNG or JPEG header declares; false when the bytes are neither or end before the size.
bool declaredSize(const unsigned char* data, size_t length, uint32_t& width, uint32_t& height)
{
    static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length >= 24 && std::memcmp(data, PNG_SIGNATURE, 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0)
    {
        width = bigEndian(data + 16, 4);
        height = bigEndian(data + 20, 4);
        return true;
    }
    if (length < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    // JPEG: walk the marker segments up to the frame header (SOF0..SOF15 but DHT, JPG and DAC).
    size_t i = 2;
    while (i + 4 <= length && data[i] == 0xFF)
    {
        const unsigned char marker = data[i + 1];
        if (marker == 0xFF)
        {
            ++i; // fill byte
            continue;
        }
        const size_t segment = bigEndian(data + i + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            if (i + 9 > length)
                return false;
            height = bigEndian(data + i + 5, 2);
            width = bigEndian(data + i + 7, 2);
            return true;
        }
        if (segment < 2)
            return false;
        i += 2 + segment;
    }
    return false;
}

} // namespace

Image::~Image()
{
    if (surface_)
        SDL_FreeSurface(surface_);
}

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
    if (!data || length == 0 || length > static_cast<size_t>(INT_MAX))
    {
        ENGINE_LOG_WARN("IMAGE", "no picture data (%zu bytes)", length);
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (declaredSize(data, length, width, height) &&
        (width > MAX_MEMORY_PICTURE_SIDE || height > MAX_MEMORY_PICTURE_SIDE))
    {
        ENGINE_LOG_WARN("IMAGE", "picture of %ux%u pixels refused (at most %u a side)", width, height,
                        MAX_MEMORY_PICTURE_SIDE);
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(length));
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

SDL_Surface* Image::takeSurface()
{
    SDL_Surface* surface = surface_;
    surface_ = nullptr;
    return surface;
}

} // namespace engine
