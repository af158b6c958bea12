#pragma once
// A decoded picture: PNG or JPEG from a file or from memory, converted once to 32-bit ARGB8888
// with straight alpha so that drawing never converts per frame.
//
// Every picture is outside input (downloaded icons, and files a player can replace), so bytes are
// checked before any decoder sees them: the format is chosen by the magic bytes (PNG signature,
// JPEG start marker), only PNG and JPEG are taken, each is decoded by its own decoder, and the
// size declared by the header (PNG: the IHDR chunk; JPEG: the frame header, found by walking the
// marker segments) must be at least 1 and at most MAX_SIDE pixels on each side. Files and byte
// runs larger than MAX_FILE_BYTES are refused unread.
//
// Failures (missing file, bytes that are no PNG or JPEG, a damaged or oversized header, a decoder
// error) log one "IMAGE" line and leave the image empty (init returns false). Main thread only.

#include "engine/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace engine
{

class Image : public Ref
{
  public:
    Image() = default;
    ~Image() override;

    // No picture of the game comes near this, and larger ones would not upload on many GPUs.
    static constexpr int MAX_SIDE = 4096;
    // A 4096 × 4096 PNG stored without compression is about 64 MiB.
    static constexpr int64_t MAX_FILE_BYTES = int64_t{80} << 20;

    // Reads the file at `path` (taken as given: the callers resolve names through the search
    // paths first).
    bool initWithImageFile(const std::string& path);
    // Decodes `length` bytes at `data` (the icon download path); the bytes are not kept.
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
