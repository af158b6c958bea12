#pragma once
// The frame renderer over SDL2: maps design units to output pixels and draws textured quads and
// filled rectangles for the nodes of a scene.
//
// Coordinates: nodes hand in transforms from node-local design units to world design units
// (origin bottom left, y up). The renderer scales world units by getDesignScale() (output pixel
// height / design height, so the fixed-height design space fills the output) and flips y, so world
// (0, 0) is the bottom-left output pixel corner.
//
// Blending: textures hold straight (non-premultiplied) alpha and are drawn with
// src * a + dst * (1 - a) for colour and a + dstA * (1 - a) for alpha. Over an opaque frame this is
// ordinary "over"; into a render target cleared to transparent it yields premultiplied content,
// which RenderTexture un-premultiplies when it saves or hands out pixels, so half-transparent
// pixels keep their true colour in both places.
//
// Lifetime: one renderer is current at a time (getInstance()); it is made by the desktop main or
// a test and destroyed before SDL_Quit. Textures upload themselves lazily to the current renderer.
// Main thread only.

#include "engine/render/FrameDrawer.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine
{

class Texture;
class Scene;

class Renderer : public FrameDrawer
{
  public:
    // Default headless output, in pixels.
    static constexpr int HEADLESS_WIDTH = 405;
    static constexpr int HEADLESS_HEIGHT = 720;
    static constexpr float DEFAULT_DESIGN_HEIGHT = 1136.0f;

    // The current renderer, or nullptr when none exists.
    static Renderer* getInstance();

    // An off-screen software renderer drawing into a width × height ARGB8888 surface. Sets the dummy
    // video and audio drivers as hints and initialises SDL's video subsystem when needed.
    // nullptr (and one log line) when SDL cannot make it.
    static std::unique_ptr<Renderer> createHeadless(int width = HEADLESS_WIDTH, int height = HEADLESS_HEIGHT);
    // A renderer for an existing window: hardware accelerated where the system has one, the software
    // renderer otherwise. The window stays owned by the caller and must outlive the renderer.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window);

    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // FrameDrawer: clears, visits `scene` (null: clear only) with the identity transform, runs the
    // screenshot requested for this frame, presents, then runs the after-frame jobs.
    void drawFrame(Scene* scene) override;

    // The pieces of drawFrame, for benchmarks and tools that draw without a scene.
    void beginFrame();
    void endFrame();

    // A headless renderer's output becomes width × height pixels (black until the next frame), as
    // a window's does when it is resized. Between frames only; false (one log line, nothing
    // changed) for a window's renderer, a bad size, or when SDL cannot make the new output.
    // Textures and render targets upload again for the new output when next used.
    bool resizeHeadless(int width, int height);
    // Output size in pixels (re-read from SDL, so it follows window resizes and HiDPI).
    int getOutputWidth() const;
    int getOutputHeight() const;
    // Output pixels per design unit.
    float getDesignScale() const;
    // The design height that fills the output height (1136 for the fixed-height policy).
    void setDesignHeight(float designHeight);
    float getDesignHeight() const
    {
        return designHeight_;
    }
    // The colour each frame is cleared to (opaque black by default).
    void setClearColor(const Color4B& color)
    {
        clearColor_ = color;
    }

    // Draws `localRect` (node-local design units) of a node with the part `textureRect` of
    // `texture` (texture pixels, origin top left). `rotated`: the part is stored turned 90°
    // clockwise in the texture, so it is textureRect.height pixels wide and textureRect.width tall
    // there. `color` modulates the texture (alpha = opacity). `grey`: draw the texture's
    // luminance (alpha kept) instead of its colours. A null or empty texture draws nothing.
    void drawTexture(Texture* texture, const Rect& textureRect, bool rotated, const AffineTransform& nodeToWorld,
                     const Rect& localRect, const Color4B& color, bool grey = false);
    // Fills `localRect` (node-local design units) with `color`, blended by its alpha.
    void fillRect(const AffineTransform& nodeToWorld, const Rect& localRect, const Color4B& color);
    // A line between two node-local points, one output pixel wide.
    void drawLine(const AffineTransform& nodeToWorld, const Vec2& from, const Vec2& to, const Color4B& color);

    // Reads the pixels of what is being drawn to now (the frame, or a render target between its
    // begin and end), row by row from the top, as 0xAARRGGBB. Empty on failure.
    std::vector<uint32_t> readPixels();
    // One pixel of readPixels() (x from the left, y from the top); transparent black outside.
    Color4B readPixel(int x, int y);
    // Saves the current frame as PNG now. Between beginFrame and endFrame, and on software
    // renderers (whose frame persists after presenting), that is what is on the target; after a
    // hardware renderer has presented, it is the copy kept by setRetainLastFrame(true) (a
    // presented GPU frame cannot be read back). Written through a temporary file and a rename.
    // false and one log line on failure.
    bool saveScreenshot(const std::string& path);
    // Keeps a copy of each frame just before it is presented, so saveScreenshot() can save the
    // last frame of a hardware renderer after the fact (costs one read-back per frame).
    void setRetainLastFrame(bool retain)
    {
        retainLastFrame_ = retain;
    }
    // Saves the next frame drawn by drawFrame, just before it is presented (works for every kind
    // of renderer). `done` (may be empty) receives success and the path.
    void requestScreenshot(const std::string& path, std::function<void(bool, const std::string&)> done = {});

    // Draw into `target` (a render-target texture of width × height pixels, one pixel per design
    // unit, origin bottom left) until the matching popTarget(). Returns false (nothing pushed) when
    // SDL refuses the target. Used by RenderTexture.
    bool pushTarget(SDL_Texture* target, int width, int height);
    void popTarget();

    // Runs `job` once after the next frame has been presented (render targets save this way).
    void runAfterNextFrame(std::function<void()> job);
    // Whether the next frame has a screenshot or after-frame job waiting (it must be drawn even
    // when nothing on screen changed).
    bool hasPendingFrameWork() const
    {
        return !screenshotRequests_.empty() || !afterFrameJobs_.empty();
    }

    // Number of frames drawn by drawFrame so far.
    uint64_t getFrameCount() const
    {
        return frameCount_;
    }
    bool isSoftware() const
    {
        return software_;
    }
    // Changes each time a renderer is made, so textures know when to upload again.
    uint32_t getGeneration() const
    {
        return generation_;
    }
    SDL_Renderer* getSdlRenderer() const
    {
        return renderer_;
    }

    // Writes an ARGB8888 surface to `path` as PNG through a temporary file and a rename.
    static bool writePng(SDL_Surface* surface, const std::string& path);

  private:
    Renderer(SDL_Renderer* renderer, SDL_Surface* headlessSurface, bool software);
    void applyDrawColor(const Color4B& color);
    void drawGeometry(SDL_Texture* texture, const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color4B& color);

    // World design units → pixels of what is drawn to now.
    AffineTransform currentView() const;
    struct TargetView
    {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    std::vector<TargetView> targets_;

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* headlessSurface_ = nullptr; // owned; null for window renderers
    bool software_ = false;
    float designHeight_ = DEFAULT_DESIGN_HEIGHT;
    Color4B clearColor_{0, 0, 0, 255};
    uint64_t frameCount_ = 0;
    uint32_t generation_ = 0;
    struct ScreenshotRequest
    {
        std::string path;
        std::function<void(bool, const std::string&)> done;
    };
    std::vector<ScreenshotRequest> screenshotRequests_;
    std::vector<std::function<void()>> afterFrameJobs_;
    bool inFrame_ = false;
    bool retainLastFrame_ = false;
    std::vector<uint32_t> lastFrame_;
    int lastFrameWidth_ = 0;
    int lastFrameHeight_ = 0;
};

} // namespace engine
