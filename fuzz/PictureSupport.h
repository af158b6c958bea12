#pragma once
// For the targets whose format names page pictures (sprite sheets, bitmap fonts): a small real
// PNG to name, and the cleanup that keeps one input's textures from reaching the next.

#include "FuzzSupport.h"

#include "engine/base/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <string>

namespace fuzz
{

// Writes an opaque width × height PNG to `path`.
inline void writePicture(const std::string& path, int width, int height)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    FUZZ_CHECK(surface != nullptr);
    SDL_FillRect(surface, nullptr, 0xff336699u);
    FUZZ_CHECK(IMG_SavePNG(surface, path.c_str()) == 0);
    SDL_FreeSurface(surface);
}

// Ends one input: what it autoreleased goes, its frames go, and the textures go unless only the
// scratch picture is cached (decoding it for every input would slow the run for nothing).
inline void dropPictures()
{
    engine::AutoreleasePool::getInstance().clear();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    if (engine::TextureCache::getInstance().size() > 1)
        engine::TextureCache::getInstance().removeAllTextures();
}

} // namespace fuzz
