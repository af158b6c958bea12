#pragma once
// An off-screen 32-bit RGBA drawing target of a given size in pixels (one pixel per design unit,
// origin bottom left). Between begin() and end(), visiting nodes draws into it instead of the
// frame; end() copies the result (straight alpha, so half-transparent pixels keep their colour)
// into getTexture(), which the node itself shows through getSprite().
// saveToFile writes that picture as PNG after the next frame has been drawn and then calls back.
// Needs a current Renderer. Reference counted like every node; main thread only.

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture.h"

#include <functional>
#include <string>

struct SDL_Texture;

namespace engine
{

class Renderer;

class RenderTexture : public Node
{
  public:
    // Receives the render texture and the full path written, or "" when saving failed.
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // nullptr and one log line for a non-positive size, without a current renderer, or when SDL
    // cannot make the target.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    // Starts drawing into the target, cleared to transparent black / to `color`.
    void begin();
    void beginWithClear(const Color4B& color);
    // Stops drawing into the target and updates getTexture() with what was drawn.
    void end();
    // The last picture made by end() (transparent until then); never null after create.
    Texture* getTexture() const
    {
        return texture_.get();
    }
    // The sprite that shows getTexture() as this node's child, anchor (0, 0).
    Sprite* getSprite() const
    {
        return sprite_;
    }
    int getPixelsWide() const
    {
        return width_;
    }
    int getPixelsHigh() const
    {
        return height_;
    }

    // Saves the picture as PNG after the next frame: `fileName` relative to the writable path (or
    // absolute). `withAlpha` false writes an opaque picture. Written through a temporary file and
    // a rename. Returns false (callback not called) when there is no renderer to draw a frame.
    bool saveToFile(const std::string& fileName, bool withAlpha = true, SaveCallback callback = {});

  protected:
    RenderTexture() = default;

  private:
    bool initWithSize(int width, int height);
    bool writeNow(const std::string& path, bool withAlpha);

    SDL_Texture* target_ = nullptr;
    uint32_t targetGeneration_ = 0;
    RefPtr<Texture> texture_;
    Sprite* sprite_ = nullptr; // child
    int width_ = 0;
    int height_ = 0;
    bool drawing_ = false;
};

} // namespace engine
