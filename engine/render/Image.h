#pragma once
// A decoded picture: PNG or JPEG (anything SDL_image reads) from a file or from memory, converted
// once to 32-bit ARGB8888 with straight alpha so that drawing never converts per frame.
// Failures (missing file, bytes that are not a picture) log one "IMAGE" line and leave the image
// empty (init returns false). Main thread only.

#include "engine/base/Ref.h"

#include <cstddef>
#include <string>

struct SDL_Surface;

namespace engine
{

class Image : public Ref
{
  public:
    Image() = default;
    ~Image() override;

    // Reads the file at `path` (a full path, or a name found through the file search paths).
    bool initWithImageFile(const std::string& path);
    // Decodes `length` bytes at `data`; the bytes are not kept. Such bytes come from downloads, so
    // a PNG or JPEG declaring more than 4096 pixels on a side is refused before decoding.
    bool initWithImageData(const unsigned char* data, size_t length);
    // Takes ownership of `surface` (any pixel format; converted to ARGB8888). Null: false.
    bool initWithSurface(SDL_Surface* surface);

    bool isEmpty() const
    {
        return surface_ == nullptr;
    }
    int getWidth() const;
    int getHeight() const;
    // The ARGB8888 pixels, owned by the image; null when empty.
    SDL_Surface* getSurface() const
    {
        return surface_;
    }
    // Hands the pixels to the caller, leaving the image empty.
    SDL_Surface* takeSurface();
    // Where the picture was read from (empty for pictures from memory).
    const std::string& getFilePath() const
    {
        return filePath_;
    }

  private:
    SDL_Surface* surface_ = nullptr;
    std::string filePath_;
};

} // namespace engine
