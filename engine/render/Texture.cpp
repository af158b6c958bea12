#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

namespace engine
{

namespace
{

SDL_Surface* makeGreySurface(SDL_Surface* source)
{
    SDL_Surface* grey = SDL_CreateRGBSurfaceWithFormat(0, source->w, source->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!grey)
        return nullptr;
    for (int y = 0; y < source->h; ++y)
    {
        const auto* in =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) + y * source->pitch);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(grey->pixels) + y * grey->pitch);
        for (int x = 0; x < source->w; ++x)
        {
            const uint32_t p = in[x];
            const uint32_t r = (p >> 16) & 0xffu;
            const uint32_t g = (p >> 8) & 0xffu;
            const uint32_t b = p & 0xffu;
            // Integer luminance (299, 587, 114 per mille), rounded.
            const uint32_t l = (r * 299u + g * 587u + b * 114u + 500u) / 1000u;
            out[x] = (p & 0xff000000u) | (l << 16) | (l << 8) | l;
        }
    }
    return grey;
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
    if (!restorePixels())
        return nullptr;

    SDL_Surface* source = surface_;
    SDL_Surface* greySurface = nullptr;
    if (grey)
    {
        greySurface = makeGreySurface(surface_);
        source = greySurface;
    }
    SDL_Texture* texture = source ? SDL_CreateTextureFromSurface(renderer.getSdlRenderer(), source) : nullptr;
    if (greySurface)
        SDL_FreeSurface(greySurface);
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
