#pragma once
// A picture ready to draw: its ARGB8888 pixels (straight alpha), uploaded lazily to the current
// renderer, and on demand a grey variant (luminance 0.299 R + 0.587 G + 0.114 B, alpha kept) for
// the grey-scale program. One texture pixel is one design unit at scale 1.
// Reference counted; the texture cache holds the textures it hands out. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <cstdint>

struct SDL_Surface;
struct SDL_Texture;

namespace engine
{

class Image;
class Renderer;

class Texture : public Ref
{
  public:
    Texture() = default;
    ~Texture() override;

    // An autoreleased texture with a copy of the image's pixels; nullptr for a null or empty image.
    static Texture* createWithImage(Image* image);
    // Copies the image's pixels. false for a null or empty image.
    bool initWithImage(Image* image);
    // Takes ownership of an ARGB8888 surface. false for null.
    bool initWithSurface(SDL_Surface* surface);
    // Replaces the pixels in place (the texture object, and so every sprite using it, stays);
    // the next draw uploads the new pixels. A null or empty image changes nothing and returns false.
    bool replaceWithImage(Image* image);
    bool replaceWithSurface(SDL_Surface* surface);

    int getPixelsWide() const
    {
        return width_;
    }
    int getPixelsHigh() const
    {
        return height_;
    }
    // Size in design units at scale 1 (one unit per pixel).
    Size getContentSize() const
    {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    // The pixels, owned by the texture; never null for an initialised texture.
    SDL_Surface* getSurface() const
    {
        return surface_;
    }
    // The pixel at (x, y) from the top left as straight-alpha RGBA; transparent outside.
    Color4B getPixel(int x, int y) const;
    // Increases each time the pixels change.
    uint32_t getVersion() const
    {
        return version_;
    }

    // The SDL texture for `renderer` (grey: the grey variant), uploaded when missing or stale;
    // null when the upload fails (logged once).
    SDL_Texture* getSdlTexture(Renderer& renderer, bool grey);

  private:
    struct Upload
    {
        SDL_Texture* texture = nullptr;
        uint32_t generation = 0; // renderer generation the texture belongs to
        uint32_t version = 0;    // pixel version it holds
    };
    void dropUploads();
    static void destroyUpload(Upload& upload);

    SDL_Surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    uint32_t version_ = 1;
    Upload colour_;
    Upload grey_;
    bool uploadFailureLogged_ = false;
};

} // namespace engine
