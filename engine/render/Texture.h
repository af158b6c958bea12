#pragma once
// A picture ready to draw: its ARGB8888 pixels (straight alpha), uploaded lazily to the current
// renderer, and on demand a grey variant (luminance 0.299 R + 0.587 G + 0.114 B, alpha kept) for
// the grey-scale program. One texture pixel is one design unit at scale 1.
//
// The CPU copy of the pixels: a texture whose pixels were read from a file frees its copy once
// they are uploaded (the atlases and loose pictures are most of the game's memory otherwise). Its
// grey variant is then made from the colour upload read back; the file is read again only where
// no current colour upload can stand in: an upload to a new renderer, or a read through
// getSurface()/getPixel(). A texture read through those two keeps its copy from then on, as does
// every texture made from pixels in memory (text, render targets, downloaded icons), which has
// no file to read again. The file is expected to stay as it was while the texture lives;
// reloadTexture() of the cache is how a changed file is taken in. A file that cannot be read
// again (gone, or now of another size) gives transparent pixels of the texture's size and one
// log line.
//
// Reference counted; the texture cache holds the textures it hands out. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <string>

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
    // Copies the image's pixels (and remembers the file they came from, if any). false for a null
    // or empty image.
    bool initWithImage(Image* image);
    // Takes ownership of a surface (converted to ARGB8888 when it is not). `sourceFile`: the file
    // the pixels were read from, which lets the texture free its copy after upload; empty for
    // pixels made in memory. false for null.
    bool initWithSurface(SDL_Surface* surface, const std::string& sourceFile = {});
    // Replaces the pixels in place (the texture object, and so every sprite using it, stays);
    // the next draw uploads the new pixels. A null or empty image changes nothing and returns false.
    bool replaceWithImage(Image* image);
    bool replaceWithSurface(SDL_Surface* surface, const std::string& sourceFile = {});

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
    // The pixels, owned by the texture (read again from the file when the copy has been freed,
    // and kept from then on); never null for an initialised texture.
    SDL_Surface* getSurface();
    // The pixel at (x, y) from the top left as straight-alpha RGBA; transparent outside. Like
    // getSurface(), keeps the CPU copy.
    Color4B getPixel(int x, int y);
    // Whether the CPU copy of the pixels is in memory now.
    bool hasPixelsInMemory() const
    {
        return surface_ != nullptr;
    }
    // The file the pixels were read from; empty for pixels made in memory.
    const std::string& getSourceFile() const
    {
        return sourceFile_;
    }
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
    // Brings the CPU copy back from the source file when it has been freed; false without pixels.
    bool restorePixels();
    // Frees the CPU copy when the source file can give it back and nobody reads it.
    void dropPixelsIfUnread();

    SDL_Surface* surface_ = nullptr; // the CPU copy; null while freed
    bool pixelsRead_ = false;        // getSurface()/getPixel() used: the copy stays
    std::string sourceFile_;
    int width_ = 0;
    int height_ = 0;
    uint32_t version_ = 1;
    Upload colour_;
    Upload grey_;
    bool uploadFailureLogged_ = false;
};

} // namespace engine
