/*
 * Lets nodes be drawn into an SDL target texture and turns the result into an ordinary picture.
 * Pixels go from the target through the renderer's readback into a surface, lose their
 * premultiplication there, and replace the surface inside texture_, which the child sprite shows.
 * Drawing must be bracketed by begin() and end(), and drawing_ records whether a push still waits
 * for its pop. Saving reads texture_ and not the target, so only what a finished begin/end pair
 * produced reaches the file.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <utility>

namespace engine
{

namespace
{

// The target holds premultiplied colour (straight blending into transparent black gives that);
// pictures keep straight alpha, so divide it back out.
void unpremultiply(SDL_Surface* surface)
{
    for (int y = 0; y < surface->h; ++y)
    {
        // pitch counts bytes and may include padding, so the row is found in bytes before the cast
        // to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
        {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 255)
                continue;
            if (a == 0)
            {
                // Dividing by zero alpha is impossible and such a pixel has no colour left to
                // recover.
                row[x] = 0;
                continue;
            }
            auto channel = [a](uint32_t c) {
                // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 =
                // 128. A channel larger than its alpha would exceed 255 and spill into the
                // neighbouring channel, hence the cap.
                const uint32_t v = (c * 255u + a / 2u) / a;
                return v > 255u ? 255u : v;
            };
            row[x] = (a << 24) | (channel((p >> 16) & 0xffu) << 16) | (channel((p >> 8) & 0xffu) << 8) |
                     channel(p & 0xffu);
        }
    }
}

} // namespace

RenderTexture* RenderTexture::create(int width, int height)
{
    auto* target = new RenderTexture();
    return autoreleaseIfInit(target, target->initWithSize(width, height));
}

RenderTexture::~RenderTexture()
{
    Renderer* renderer = Renderer::getInstance();
    // Destruction between begin() and end() still has a push to undo, and that comes before the
    // texture is destroyed.
    if (drawing_ && renderer)
        renderer->popTarget();
    // A renderer that has gone freed its textures with it.
    if (target_ && renderer && renderer->getGeneration() == targetGeneration_)
        SDL_DestroyTexture(target_);
}

bool RenderTexture::initWithSize(int width, int height)
{
    if (!Node::init())
        return false;
    Renderer* renderer = Renderer::getInstance();
    if (width <= 0 || height <= 0 || !renderer)
    {
        ENGINE_LOG_WARN("RENDER", "cannot make a %dx%d render target%s", width, height,
                        renderer ? "" : ": no renderer");
        return false;
    }
    target_ = SDL_CreateTexture(renderer->getSdlRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                                height);
    SDL_Surface* blank = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target_ || !blank)
    {
        ENGINE_LOG_WARN("RENDER", "cannot make a %dx%d render target: %s", width, height, SDL_GetError());
        if (blank)
            SDL_FreeSurface(blank);
        return false;
    }
    // SDL frees textures together with their renderer, so the target is only usable while the
    // generation still matches; beginWithClear() and the destructor both compare it.
    targetGeneration_ = renderer->getGeneration();
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_BLEND);
    width_ = width;
    height_ = height;
    texture_ = new Texture();
    texture_->release(); // the RefPtr holds the only reference
    texture_->initWithSurface(blank);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    sprite_ = Sprite::createWithTexture(texture_.get());
    // Sprite::init() centres the anchor; moving it to the corner makes the picture cover this
    // node's own box.
    sprite_->setAnchorPoint(Vec2(0.0f, 0.0f));
    addChild(sprite_);
    return true;
}

void RenderTexture::begin()
{
    beginWithClear(Color4B(0, 0, 0, 0));
}

void RenderTexture::beginWithClear(const Color4B& color)
{
    Renderer* renderer = Renderer::getInstance();
    // A nested begin is ignored, so one end() always matches one push.
    if (drawing_ || !renderer || renderer->getGeneration() != targetGeneration_)
        return;
    if (!renderer->pushTarget(target_, width_, height_))
        return;
    // Set only after the push succeeded, because end() and the destructor pop whenever it is true.
    drawing_ = true;
    SDL_Renderer* sdl = renderer->getSdlRenderer();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdl);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

void RenderTexture::end()
{
    Renderer* renderer = Renderer::getInstance();
    if (!drawing_ || !renderer)
        return;
    // Read before popTarget(), while this target is still the one being drawn to.
    std::vector<uint32_t> pixels = renderer->readPixels();
    renderer->popTarget();
    // Cleared before the early returns below: a failed readback keeps the previous picture, and
    // begin() works again.
    drawing_ = false;
    if (pixels.empty())
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    // The readback is tightly packed while surface rows may be padded, so rows are copied one by
    // one. With width_ 3, row 2 starts at element 6.
    for (int y = 0; y < height_; ++y)
        SDL_memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                   pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_),
                   static_cast<size_t>(width_) * 4u);
    unpremultiply(surface);
    // The Texture object stays the same and only its surface changes, so the sprite's frame needs
    // no update.
    texture_->replaceWithSurface(surface);
    markChanged();
}

bool RenderTexture::writeNow(const std::string& path, bool withAlpha)
{
    SDL_Surface* source = texture_->getSurface();
    if (withAlpha)
        return Renderer::writePng(source, path);
    // RGB888 has no alpha channel. The colours are already straight, so a half-transparent pixel
    // is written in its full colour, not darkened. The converted copy belongs to this method and
    // is freed below.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGB888, 0);
    if (!opaque)
        return false;
    const bool ok = Renderer::writePng(opaque, path);
    SDL_FreeSurface(opaque);
    return ok;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha, SaveCallback callback)
{
    Renderer* renderer = Renderer::getInstance();
    if (!renderer || fileName.empty())
    {
        ENGINE_LOG_WARN("RENDER", "cannot save render target to '%s'", fileName.c_str());
        return false;
    }
    // No separator is inserted, so the writable path has to end with a slash.
    const std::string path =
        fileName.front() == '/' ? fileName : FileUtils::getInstance().getWritablePath() + fileName;
    RefPtr<RenderTexture> self(this); // lives until the save has run
    // The picture is read when this runs, so an end() before then changes what is saved. Returning
    // true means only that the save is queued; its outcome goes to the callback.
    renderer->runAfterNextFrame([self, path, withAlpha, callback = std::move(callback)] {
        const bool ok = self->writeNow(path, withAlpha);
        if (callback)
            callback(self.get(), ok ? path : std::string());
    });
    return true;
}

} // namespace engine
