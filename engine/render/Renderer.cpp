/*
 * Draws textured quads, rectangles and lines through an SDL renderer, either for a window or into
 * a memory surface with no display. Drawing calls join the node's transform with currentView,
 * which maps y-up design units to y-down output pixels, and then pick an SDL call by the angle of
 * the result. A frame runs from beginFrame to endFrame, and endFrame also serves the queued
 * screenshots and jobs. The stack of pushed targets decides where drawing lands, which view
 * applies and what the pixel readers read. A headless resize replaces the SDL renderer inside the
 * same object, and a fresh generation number marks textures of the old one as stale.
 */
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace engine
{

namespace
{

// The renderer constructed last, or null once that one is destroyed. It is not an owning pointer.
Renderer* currentRenderer = nullptr;
// Handed out and counted up for each new SDL renderer, so two of them do not share a number even
// when one reuses the other's address.
uint32_t nextGeneration = 1;

// Below this a transform term counts as zero: float noise from a 0° or 360° rotation must not
// push a sprite off the fast axis-aligned path.
constexpr float AXIS_EPSILON = 1e-5f;

SDL_FPoint toPoint(const Vec2& v)
{
    return SDL_FPoint{v.x, v.y};
}

} // namespace

Renderer* Renderer::getInstance()
{
    return currentRenderer;
}

// Takes ownership of both pointers; the destructor frees them. A window renderer passes a null
// surface, which is also how resizeHeadless tells the two kinds apart.
Renderer::Renderer(SDL_Renderer* renderer, SDL_Surface* headlessSurface, bool software)
    : renderer_(renderer), headlessSurface_(headlessSurface), software_(software), generation_(nextGeneration++)
{
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    currentRenderer = this;
}

Renderer::~Renderer()
{
    // A newer renderer may have taken the slot already, and destroying the older one must not
    // clear it.
    if (currentRenderer == this)
        currentRenderer = nullptr;
    // Frees every SDL texture made for this renderer; Texture objects notice by the generation.
    SDL_DestroyRenderer(renderer_);
    // Freed after the SDL renderer, which draws into this surface and must not outlive it.
    if (headlessSurface_)
        SDL_FreeSurface(headlessSurface_);
}

std::unique_ptr<Renderer> Renderer::createHeadless(int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ENGINE_LOG_ERROR("RENDER", "bad headless size %dx%d", width, height);
        return nullptr;
    }
    // Left alone, SDL would pick an off-screen GL driver and a real audio device.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // SDL reads the driver hints when a subsystem starts, so they are set before this. If video is
    // already running, it keeps its driver and only the surface below is off screen.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ENGINE_LOG_ERROR("RENDER", "cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
    {
        ENGINE_LOG_ERROR("RENDER", "cannot make %dx%d frame surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // The software renderer borrows the surface without owning it, so a failure here has to free
    // the surface by hand.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer)
    {
        ENGINE_LOG_ERROR("RENDER", "cannot make software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(renderer, surface, true));
}

// The window stays the caller's. Returns null for a null window, or when neither a hardware nor a
// software renderer can be made.
std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window)
{
    if (!window)
        return nullptr;
    // SDL reads this hint when a texture is created, so it has to be set before the first upload.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer)
    {
        ENGINE_LOG_INFO("RENDER", "no hardware renderer (%s), using software", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer)
    {
        ENGINE_LOG_ERROR("RENDER", "cannot make a renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // Taken from what SDL reports, not from which call succeeded. saveScreenshot and endFrame rely
    // on it to know whether a presented frame can still be read.
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    ENGINE_LOG_INFO("RENDER", "renderer %s", info.name ? info.name : "?");
    return std::unique_ptr<Renderer>(new Renderer(renderer, nullptr, software));
}

// Works only on headless output and only between frames; a job given to runAfterNextFrame runs
// late enough, a screenshot callback does not. On failure the old output stays usable, because the
// new surface and renderer are both made before anything old is released.
bool Renderer::resizeHeadless(int width, int height)
{
    if (headlessSurface_ == nullptr || inFrame_ || width <= 0 || height <= 0)
    {
        ENGINE_LOG_ERROR("RENDER", "cannot resize this output to %dx%d", width, height);
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer == nullptr)
    {
        ENGINE_LOG_ERROR("RENDER", "cannot make a %dx%d output: %s", width, height, SDL_GetError());
        if (surface != nullptr)
            SDL_FreeSurface(surface);
        return false;
    }
    // A software renderer draws into one fixed surface: the new size needs a new renderer, and
    // everything uploaded to the old one goes with it (the generation tells the textures).
    targets_.clear();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(headlessSurface_);
    renderer_ = renderer;
    headlessSurface_ = surface;
    generation_ = nextGeneration++;
    // A new SDL renderer starts without blending, so the constructor's setting is repeated.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

int Renderer::getOutputWidth() const
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Renderer::getOutputHeight() const
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// Output pixels per design unit: an output 1080 pixels high with a design height of 720 gives 1.5.
// Width plays no part, so a wider output shows more design units across.
float Renderer::getDesignScale() const
{
    return static_cast<float>(getOutputHeight()) / designHeight_;
}

void Renderer::setDesignHeight(float designHeight)
{
    // Zero, negative and NaN values are ignored, since the height is a divisor in getDesignScale
    // and currentView.
    if (designHeight > 0.0f)
        designHeight_ = designHeight;
}

// Maps y-up coordinates to y-down pixels of whatever is being drawn into. With an output 1080 high
// and a design height of 720, (100, 0) becomes (150, 1080) and (100, 720) becomes (150, 0). Inside
// a pushed target one unit is one pixel and only y is flipped, so the design height has no effect
// there.
AffineTransform Renderer::currentView() const
{
    if (!targets_.empty())
        return AffineTransform{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, static_cast<float>(targets_.back().height)};
    const float height = static_cast<float>(getOutputHeight());
    const float scale = height / designHeight_;
    return AffineTransform{scale, 0.0f, 0.0f, -scale, 0.0f, height};
}

void Renderer::beginFrame()
{
    // The target is reset before the clear, which would otherwise wipe a texture left bound
    // instead of the output.
    SDL_SetRenderTarget(renderer_, nullptr);
    targets_.clear();
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(renderer_);
    inFrame_ = true;
}

void Renderer::endFrame()
{
    // Screenshots are read before presenting, because a hardware back buffer is undefined
    // afterwards. The list is swapped out first, so a callback may request another screenshot;
    // that one waits for the next endFrame.
    for (auto& request : std::exchange(screenshotRequests_, {}))
    {
        const bool ok = saveScreenshot(request.path);
        if (request.done)
            request.done(ok, request.path);
    }
    // Keeps a copy for saveScreenshot calls between frames. Software output needs none, as its
    // pixels survive the present. The size is the output's while readPixels reads the innermost
    // target, so each pushed target must be popped before endFrame.
    if (retainLastFrame_ && !software_)
    {
        lastFrameWidth_ = getOutputWidth();
        lastFrameHeight_ = getOutputHeight();
        lastFrame_ = readPixels();
    }
    SDL_RenderPresent(renderer_);
    // Cleared before the jobs run, so that a job may call resizeHeadless.
    inFrame_ = false;
    ++frameCount_;
    // Jobs queued by the jobs themselves wait for the following frame.
    for (auto& job : std::exchange(afterFrameJobs_, {}))
        job();
}

// Directs drawing into a texture until the matching popTarget. On false the stack is unchanged, so
// the caller must not pop, or it would end an outer target. The texture is not owned, and the
// given size is what the view and the pixel readers use.
bool Renderer::pushTarget(SDL_Texture* target, int width, int height)
{
    if (!target || SDL_SetRenderTarget(renderer_, target) != 0)
    {
        ENGINE_LOG_WARN("RENDER", "cannot draw into target: %s", SDL_GetError());
        return false;
    }
    targets_.push_back(TargetView{target, width, height});
    return true;
}

void Renderer::popTarget()
{
    if (targets_.empty())
        return;
    targets_.pop_back();
    // Returns to the enclosing target, or to the output when none is left; nested targets
    // therefore have to be popped in reverse order.
    SDL_SetRenderTarget(renderer_, targets_.empty() ? nullptr : targets_.back().texture);
}

void Renderer::drawTexture(Texture* texture, const Rect& textureRect, bool rotated, const AffineTransform& nodeToWorld,
                           const Rect& localRect, const Color4B& color, bool grey)
{
    if (!texture || color.a == 0 || localRect.size.width <= 0.0f || localRect.size.height <= 0.0f)
        return;
    SDL_Texture* sdlTexture = texture->getSdlTexture(*this, grey);
    if (!sdlTexture)
        return;
    // concat applies its argument first: node to world, then world to pixels.
    const AffineTransform m = currentView().concat(nodeToWorld);

    // A: texture-region pixels (u right, v down) → output pixels. The region of a rotated frame
    // is the picture turned clockwise: its u axis runs up the picture, its v axis to the right.
    const float regionW = rotated ? textureRect.size.height : textureRect.size.width;
    // textureRect carries the upright picture size even for a rotated frame, so the sides are
    // swapped to get the area it covers in the texture. A 30 × 50 picture stored rotated covers 50
    // × 30 texture pixels.
    const float regionH = rotated ? textureRect.size.width : textureRect.size.height;
    if (regionW <= 0.0f || regionH <= 0.0f)
        return;
    const AffineTransform toLocal =
        rotated ? AffineTransform{0.0f, localRect.size.height / regionW, localRect.size.width / regionH, 0.0f,
                                  localRect.getMinX(), localRect.getMinY()}
                : AffineTransform{localRect.size.width / regionW, 0.0f, 0.0f, -localRect.size.height / regionH,
                                  localRect.getMinX(), localRect.getMaxY()};
    const AffineTransform a = m.concat(toLocal);
    const SDL_Rect src{static_cast<int>(std::lround(textureRect.origin.x)),
                       static_cast<int>(std::lround(textureRect.origin.y)), static_cast<int>(std::lround(regionW)),
                       static_cast<int>(std::lround(regionH))};

    // With both cross terms this small, ignoring them moves a corner of a 4096-pixel region by
    // about 0.04 pixels at most.
    if (std::fabs(a.b) < AXIS_EPSILON && std::fabs(a.c) < AXIS_EPSILON)
    {
        // Axis-aligned: a plain (possibly mirrored) copy, the software renderer's fastest path.
        const Vec2 p0 = a.apply(Vec2(0.0f, 0.0f));
        const Vec2 p1 = a.apply(Vec2(regionW, regionH));
        const SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        // Colour and alpha mods stay on the SDL texture after the call, so each copy sets both or
        // it would inherit the tint of an earlier sprite.
        SDL_SetTextureColorMod(sdlTexture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(sdlTexture, color.a);
        int flip = SDL_FLIP_NONE;
        // An upright sprite has a positive d here, because the y flip in toLocal cancels the one
        // in the view. A negative term therefore means a real mirroring.
        if (a.a < 0.0f)
            flip |= SDL_FLIP_HORIZONTAL;
        if (a.d < 0.0f)
            flip |= SDL_FLIP_VERTICAL;
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, sdlTexture, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, sdlTexture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }

    if (std::fabs(a.a) < AXIS_EPSILON && std::fabs(a.d) < AXIS_EPSILON)
    {
        // Turned by a multiple of 90°: still an axis-aligned quad, but with the texture's axes
        // swapped. SDL 2.26's software geometry takes such quads for plain rectangles and maps the
        // texture unturned, so these go through the rotated copy: A = rotate(±90°) · flip · scale.
        const float angle = std::atan2(a.b, a.a);
        const float cosA = std::cos(angle);
        const float sinA = std::sin(angle);
        // Since the angle follows the u axis, scaleU is never negative and mirroring shows up only
        // in scaleV. With b = 2 and c = -3 the angle is 90°, scaleU 2 and scaleV 3, so a 10 × 20
        // region gives a 20 × 60 rectangle, unflipped.
        const float scaleU = cosA * a.a + sinA * a.b;
        const float scaleV = -sinA * a.c + cosA * a.d;
        const Vec2 centre = a.apply(Vec2(regionW * 0.5f, regionH * 0.5f));
        const float w = scaleU * regionW;
        const float h = std::fabs(scaleV) * regionH;
        // SDL turns the rectangle about its own centre, so it is given unturned and centred where
        // the region's centre lands. The 20 × 60 rectangle ends up covering 60 × 20 on screen.
        const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
        SDL_SetTextureColorMod(sdlTexture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(sdlTexture, color.a);
        SDL_RenderCopyExF(renderer_, sdlTexture, &src, &dst, static_cast<double>(angle) * 180.0 / 3.14159265358979323846,
                          nullptr, scaleV < 0.0f ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        return;
    }

    // Any other angle (or a skew): triangles, measured faster than the rotated copy here.
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    // Geometry takes texture coordinates as fractions of the whole texture, whereas the copy calls
    // above take whole pixels.
    const float u0 = textureRect.origin.x / texW;
    const float v0 = textureRect.origin.y / texH;
    const float u1 = (textureRect.origin.x + regionW) / texW;
    const float v1 = (textureRect.origin.y + regionH) / texH;
    const Vec2 corners[4] = {a.apply({0.0f, 0.0f}), a.apply({regionW, 0.0f}), a.apply({regionW, regionH}),
                             a.apply({0.0f, regionH})};
    const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    drawGeometry(sdlTexture, corners, uvs, color);
}

// Corners must go around the quad in order, each matching the uv of the same index: the two
// triangles share the diagonal from corner 0 to corner 2. A null texture fills with the plain
// colour.
void Renderer::drawGeometry(SDL_Texture* texture, const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color4B& color)
{
    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = SDL_Vertex{toPoint(corners[i]), c, toPoint(uvs[i])};
    static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
    if (texture)
    {
        // Geometry takes its modulation from the vertices; the copy path's mods must not add to it.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_RenderGeometry(renderer_, texture, vertices, 4, INDICES, 6);
}

void Renderer::applyDrawColor(const Color4B& color)
{
    // An opaque colour gives the same result without blending. The mode persists in the SDL
    // renderer, so it is set for each draw and not assumed.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
}

void Renderer::fillRect(const AffineTransform& nodeToWorld, const Rect& localRect, const Color4B& color)
{
    if (color.a == 0 || localRect.size.width <= 0.0f || localRect.size.height <= 0.0f)
        return;
    const AffineTransform m = currentView().concat(nodeToWorld);
    if (std::fabs(m.b) < AXIS_EPSILON && std::fabs(m.c) < AXIS_EPSILON)
    {
        const Vec2 p0 = m.apply(localRect.origin);
        const Vec2 p1 = m.apply(Vec2(localRect.getMaxX(), localRect.getMaxY()));
        // The y flip puts the local origin at the bottom on screen, so the smaller corner has to
        // be sought. At scale 1.5 and height 1080, an untransformed rect at (10, 20) sized 100 ×
        // 40 maps to (15, 1050) and (165, 990), giving x 15, y 990, 150 × 60.
        const SDL_FRect rect{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        applyDrawColor(color);
        SDL_RenderFillRectF(renderer_, &rect);
        return;
    }
    const float x0 = localRect.getMinX();
    const float y0 = localRect.getMinY();
    const float x1 = localRect.getMaxX();
    const float y1 = localRect.getMaxY();
    // With no texture to turn, quarter turns need no path of their own and go through the
    // triangles too.
    const Vec2 corners[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x1, y1}), m.apply({x0, y1})};
    const Vec2 uvs[4] = {};
    // Untextured geometry blends by the draw blend mode, which an opaque fill may have turned off.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    drawGeometry(nullptr, corners, uvs, color);
}

void Renderer::drawLine(const AffineTransform& nodeToWorld, const Vec2& from, const Vec2& to, const Color4B& color)
{
    if (color.a == 0)
        return;
    const AffineTransform m = currentView().concat(nodeToWorld);
    // Only the end points are transformed, so the line's thickness does not follow the node's
    // scale.
    const Vec2 a = m.apply(from);
    const Vec2 b = m.apply(to);
    applyDrawColor(color);
    SDL_RenderDrawLineF(renderer_, a.x, a.y, b.x, b.y);
}

// Reads the innermost target, or the output if none is pushed, as rows from the top without
// padding, each pixel 0xAARRGGBB. An empty vector means failure or an output without area.
std::vector<uint32_t> Renderer::readPixels()
{
    int w = 0;
    int h = 0;
    if (!targets_.empty())
    {
        w = targets_.back().width;
        h = targets_.back().height;
    }
    else
    {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    if (w <= 0 || h <= 0)
        return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
    {
        ENGINE_LOG_WARN("RENDER", "cannot read pixels: %s", SDL_GetError());
        return {};
    }
    return pixels;
}

Color4B Renderer::readPixel(int x, int y)
{
    const int w = targets_.empty() ? getOutputWidth() : targets_.back().width;
    const int h = targets_.empty() ? getOutputHeight() : targets_.back().height;
    // Outside positions and failed reads both give transparent black, which a caller cannot tell
    // from a pixel that really has that value.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return Color4B(0, 0, 0, 0);
    uint32_t p = 0;
    const SDL_Rect one{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0)
        return Color4B(0, 0, 0, 0);
    // For example, 0x80FF4020 splits into red 255, green 64, blue 32 and alpha 128.
    return Color4B(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                   static_cast<uint8_t>(p >> 24));
}

// The surface stays the caller's. The temporary file sits beside the final one, so the rename
// stays within one directory.
bool Renderer::writePng(SDL_Surface* surface, const std::string& path)
{
    if (!surface || path.empty())
        return false;
    // A crash while writing must leave the old file or none, never half a picture.
    const std::string temporary = path + ".tmp";
    if (IMG_SavePNG(surface, temporary.c_str()) != 0)
    {
        ENGINE_LOG_WARN("RENDER", "cannot write '%s': %s", path.c_str(), IMG_GetError());
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ENGINE_LOG_WARN("RENDER", "cannot move picture into place at '%s'", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool Renderer::saveScreenshot(const std::string& path)
{
    int w = targets_.empty() ? getOutputWidth() : targets_.back().width;
    int h = targets_.empty() ? getOutputHeight() : targets_.back().height;
    std::vector<uint32_t> pixels;
    // Between frames a hardware back buffer no longer holds the picture, so the copy kept by
    // endFrame is used, with the size it was taken at. Without such a copy the current pixels are
    // read instead.
    if (!inFrame_ && !software_ && targets_.empty() && !lastFrame_.empty())
    {
        pixels = lastFrame_;
        w = lastFrameWidth_;
        h = lastFrameHeight_;
    }
    else
    {
        pixels = readPixels();
    }
    if (pixels.empty())
        return false;
    // The surface only points into the vector, so pixels must stay alive and unresized until it is
    // freed; freeing it leaves the vector's memory alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
    {
        ENGINE_LOG_WARN("RENDER", "cannot wrap screenshot pixels: %s", SDL_GetError());
        return false;
    }
    const bool ok = writePng(surface, path);
    SDL_FreeSurface(surface);
    return ok;
}

// Served by the next endFrame, which is the current frame's when called while drawing. The
// callback is optional and runs before that frame is presented.
void Renderer::requestScreenshot(const std::string& path, std::function<void(bool, const std::string&)> done)
{
    screenshotRequests_.push_back(ScreenshotRequest{path, std::move(done)});
}

void Renderer::runAfterNextFrame(std::function<void()> job)
{
    // An empty function is dropped here, since calling it in endFrame would throw.
    if (job)
        afterFrameJobs_.push_back(std::move(job));
}

} // namespace engine
