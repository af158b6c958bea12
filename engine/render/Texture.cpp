#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

namespace engine
{

namespace
{

// Luminance in place, alpha kept.
void makeGrey(SDL_Surface* surface)
{
    for (int y = 0; y < surface->h; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
        {
            const uint32_t p = row[x];
            const uint32_t r = (p >> 16) & 0xffu;
            const uint32_t g = (p >> 8) & 0xffu;
            const uint32_t b = p & 0xffu;
            // Integer luminance (299, 587, 114 per mille), rounded.
            const uint32_t l = (r * 299u + g * 587u + b * 114u + 500u) / 1000u;
            row[x] = (p & 0xff000000u) | (l << 16) | (l << 8) | l;
        }
    }
}

// The pixels of `uploaded` (width × height, ARGB8888) copied through a render target, without
// blending; null when the renderer cannot draw into textures or read them.
SDL_Surface* readBack(Renderer& renderer, SDL_Texture* uploaded, int width, int height)
{
    SDL_Renderer* sdl = renderer.getSdlRenderer();
    if (!SDL_RenderTargetSupported(sdl))
        return nullptr;
    SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = target != nullptr && pixels != nullptr && renderer.pushTarget(target, width, height);
    if (ok)
    {
        // A plain copy: no blending, no modulation, one texel per pixel.
        SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(uploaded, 255, 255, 255);
        SDL_SetTextureAlphaMod(uploaded, 255);
        ok = SDL_RenderCopy(sdl, uploaded, nullptr, nullptr) == 0 &&
             SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels, pixels->pitch) == 0;
        SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
        renderer.popTarget();
    }
    if (target)
        SDL_DestroyTexture(target);
    if (!ok && pixels)
    {
        SDL_FreeSurface(pixels);
        pixels = nullptr;
    }
    return pixels;
}

} // namespace

Texture::~Texture()
{
    dropUploads();
    if (surface_)
        SDL_FreeSurface(surface_);
}

Texture* Texture::createWithImage(Image* image)
{
    auto* texture = new Texture();
    return autoreleaseIfInit(texture, texture->initWithImage(image));
}

bool Texture::initWithImage(Image* image)
{
    return replaceWithImage(image);
}

bool Texture::initWithSurface(SDL_Surface* surface, const std::string& sourceFile)
{
    return replaceWithSurface(surface, sourceFile);
}

bool Texture::replaceWithImage(Image* image)
{
    if (!image || image->isEmpty())
        return false;
    SDL_Surface* copy = SDL_DuplicateSurface(image->getSurface());
    if (!copy)
    {
        ENGINE_LOG_WARN("TEXTURE", "cannot copy picture: %s", SDL_GetError());
        return false;
    }
    return replaceWithSurface(copy, image->getFilePath());
}

bool Texture::replaceWithSurface(SDL_Surface* surface, const std::string& sourceFile)
{
    if (!surface)
        return false;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888)
    {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (!converted)
        {
            ENGINE_LOG_WARN("TEXTURE", "cannot convert picture: %s", SDL_GetError());
            return false;
        }
        surface = converted;
    }
    if (surface_)
        SDL_FreeSurface(surface_);
    surface_ = surface;
    sourceFile_ = sourceFile;
    width_ = surface->w;
    height_ = surface->h;
    ++version_;
    uploadFailureLogged_ = false;
    return true;
}

bool Texture::restorePixels()
{
    if (surface_)
        return true;
    if (width_ <= 0 || height_ <= 0)
        return false;
    RefPtr<Image> image(new Image());
    image->release(); // the RefPtr holds the only reference
    // A file that cannot be read is reported by the image itself (one line).
    const bool read = image->initWithImageFile(sourceFile_);
    if (read && image->getWidth() == width_ && image->getHeight() == height_)
    {
        surface_ = image->takeSurface();
        return surface_ != nullptr;
    }
    // Sprite frames are cut from the old size; another picture would put them in the wrong places.
    if (read)
        ENGINE_LOG_WARN("TEXTURE", "'%s' is now %dx%d, not %dx%d; drawn transparent", sourceFile_.c_str(),
                        image->getWidth(), image->getHeight(), width_, height_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_)
        return false;
    SDL_FillRect(surface_, nullptr, 0);
    // The transparent stand-in cannot be read back either: keep it.
    sourceFile_.clear();
    return true;
}

void Texture::dropPixelsIfUnread()
{
    if (!surface_ || sourceFile_.empty() || pixelsRead_)
        return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

SDL_Surface* Texture::getSurface()
{
    pixelsRead_ = true;
    restorePixels();
    return surface_;
}

Color4B Texture::getPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color4B(0, 0, 0, 0);
    SDL_Surface* surface = getSurface();
    if (!surface)
        return Color4B(0, 0, 0, 0);
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    return Color4B(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                   static_cast<uint8_t>(p >> 24));
}

void Texture::destroyUpload(Upload& upload)
{
    // Textures of a renderer that has gone were freed with it; only a live one's may be destroyed.
    Renderer* current = Renderer::getInstance();
    if (upload.texture && current && current->getGeneration() == upload.generation)
        SDL_DestroyTexture(upload.texture);
    upload = Upload{};
}

void Texture::dropUploads()
{
    destroyUpload(colour_);
    destroyUpload(grey_);
}

SDL_Texture* Texture::getSdlTexture(Renderer& renderer, bool grey)
{
    if (width_ <= 0 || height_ <= 0)
        return nullptr;
    Upload& upload = grey ? grey_ : colour_;
    if (upload.texture && upload.generation == renderer.getGeneration() && upload.version == version_)
        return upload.texture;
    destroyUpload(upload);

    SDL_Texture* texture = nullptr;
    if (grey)
    {
        // Without the CPU copy, the colour upload read back costs what a kept copy does, a quarter
        // of reading the file again (the 1024 x 1040 sheet: 6.9 ms, 6.8 ms kept, 26 ms from the
        // file; TextureBench).
        const bool colourCurrent =
            colour_.texture && colour_.generation == renderer.getGeneration() && colour_.version == version_;
        SDL_Surface* greySurface = nullptr;
        if (!surface_ && colourCurrent)
            greySurface = readBack(renderer, colour_.texture, width_, height_);
        if (!greySurface && restorePixels())
            greySurface = SDL_DuplicateSurface(surface_);
        if (!greySurface)
            return nullptr;
        makeGrey(greySurface);
        texture = SDL_CreateTextureFromSurface(renderer.getSdlRenderer(), greySurface);
        SDL_FreeSurface(greySurface);
    }
    else
    {
        if (!restorePixels())
            return nullptr;
        texture = SDL_CreateTextureFromSurface(renderer.getSdlRenderer(), surface_);
    }
    if (!texture)
    {
        if (!uploadFailureLogged_)
            ENGINE_LOG_WARN("TEXTURE", "cannot upload %dx%d texture: %s", width_, height_, SDL_GetError());
        uploadFailureLogged_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Smooth scaling: the art is drawn at about 0.63 of its size on a 720-pixel-high output, where
    // nearest-pixel sampling leaves jagged edges; measured no slower with the software renderer.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    upload.texture = texture;
    upload.generation = renderer.getGeneration();
    upload.version = version_;
    dropPixelsIfUnread();
    return texture;
}

} // namespace engine
