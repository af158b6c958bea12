#include "engine/render/Image.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine
{

namespace
{

// SDL_image decodes lazily per format; initialising PNG and JPEG once keeps their libraries loaded
// instead of reloading them for every picture.
void ensureImageLibrary()
{
    static const bool initialised = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)initialised;
}

// Converts to ARGB8888 (the renderer's native order) and frees the original.
SDL_Surface* toArgb8888(SDL_Surface* surface)
{
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888)
        return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

uint32_t bigEndian(const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

enum class PictureFormat
{
    Png,
    Jpeg,
};

struct PictureHeader
{
    PictureFormat format = PictureFormat::Png;
    uint32_t width = 0;
    uint32_t height = 0;
};

constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// A PNG starts with its signature and an IHDR chunk of 13 bytes: width, height, bit depth, colour
// type, compression, filter, interlace. The decoder takes the size from the same chunk.
const char* readPngHeader(const unsigned char* data, size_t length, PictureHeader& header)
{
    // Signature, chunk length and type, the 13 bytes, their checksum.
    if (length < 8 + 8 + 13 + 4 || bigEndian(data + 8, 4) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return "a PNG without its header chunk";
    const unsigned char* ihdr = data + 16;
    header.format = PictureFormat::Png;
    header.width = bigEndian(ihdr, 4);
    header.height = bigEndian(ihdr + 4, 4);
    const unsigned depth = ihdr[8];
    const unsigned colourType = ihdr[9];
    const bool depthFits = (colourType == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                           (colourType == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                           ((colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16));
    if (!depthFits || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1)
        return "a PNG header with an unknown pixel layout";
    return nullptr;
}

// A JPEG is a chain of markers after its start marker: standalone ones (RSTn, TEM) carry no
// length, every other one a two-byte length. The frame header (SOFn) holds the size; a scan, the
// end marker or a second start marker before it leaves no size to check, so such bytes are
// refused. Bytes that are not a marker where one belongs are refused too (the decoder would skip
// them), so that the decoder can only read the frame header read here.
const char* readJpegHeader(const unsigned char* data, size_t length, PictureHeader& header)
{
    size_t i = 2;
    for (;;)
    {
        if (i >= length)
            return "a JPEG that ends before its frame header";
        if (data[i] != 0xFF)
            return "a JPEG with stray bytes between its markers";
        while (i < length && data[i] == 0xFF)
            ++i; // fill bytes
        if (i >= length)
            return "a JPEG that ends before its frame header";
        const unsigned char marker = data[i++];
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return "a JPEG without a frame header before its image data";
        if (i + 2 > length)
            return "a JPEG that ends before its frame header";
        const size_t segment = bigEndian(data + i, 2);
        if (segment < 2)
            return "a JPEG with a broken segment length";
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // Length, precision, height, width, number of components.
            if (segment < 8 || i + 7 > length)
                return "a JPEG with a cut frame header";
            header.format = PictureFormat::Jpeg;
            header.height = bigEndian(data + i + 3, 2);
            header.width = bigEndian(data + i + 5, 2);
            return nullptr;
        }
        i += segment;
    }
}

// The format (by its magic bytes) and the declared size of picture bytes; the reason why not
// (nullptr when the header is sound and within bounds).
const char* readHeader(const unsigned char* data, size_t length, PictureHeader& header)
{
    const char* problem = nullptr;
    if (length >= 8 && std::memcmp(data, PNG_SIGNATURE, 8) == 0)
        problem = readPngHeader(data, length, header);
    else if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        problem = readJpegHeader(data, length, header);
    else
        return "neither PNG nor JPEG";
    if (problem == nullptr && (header.width == 0 || header.height == 0))
        return "a picture declaring no pixels";
    return problem;
}

// Decodes checked PNG or JPEG bytes with the decoder of their format; `what` names them in the
// one log line a refusal or a failure writes.
SDL_Surface* decodePicture(const unsigned char* data, size_t length, const std::string& what)
{
    ensureImageLibrary();
    PictureHeader header;
    if (const char* problem = readHeader(data, length, header))
    {
        ENGINE_LOG_WARN("IMAGE", "%s refused: %s", what.c_str(), problem);
        return nullptr;
    }
    if (header.width > Image::MAX_SIDE || header.height > Image::MAX_SIDE)
    {
        ENGINE_LOG_WARN("IMAGE", "%s refused: %ux%u pixels (at most %d a side)", what.c_str(), header.width,
                        header.height, Image::MAX_SIDE);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(length));
    SDL_Surface* loaded = nullptr;
    if (stream != nullptr)
    {
        loaded = header.format == PictureFormat::Png ? IMG_LoadPNG_RW(stream) : IMG_LoadJPG_RW(stream);
        SDL_RWclose(stream);
    }
    if (loaded == nullptr)
    {
        ENGINE_LOG_WARN("IMAGE", "cannot decode %s: %s", what.c_str(), IMG_GetError());
        return nullptr;
    }
    if (static_cast<uint32_t>(loaded->w) != header.width || static_cast<uint32_t>(loaded->h) != header.height)
    {
        ENGINE_LOG_WARN("IMAGE", "%s refused: decoded as %dx%d, declared %ux%u", what.c_str(), loaded->w, loaded->h,
                        header.width, header.height);
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    return loaded;
}

} // namespace

Image::~Image()
{
    if (surface_)
        SDL_FreeSurface(surface_);
}

bool Image::initWithSurface(SDL_Surface* surface)
{
    if (!surface)
        return false;
    SDL_Surface* converted = toArgb8888(surface);
    if (!converted)
    {
        ENGINE_LOG_WARN("IMAGE", "cannot convert picture: %s", SDL_GetError());
        return false;
    }
    if (surface_)
        SDL_FreeSurface(surface_);
    surface_ = converted;
    return true;
}

bool Image::initWithImageFile(const std::string& path)
{
    if (path.empty())
    {
        ENGINE_LOG_WARN("IMAGE", "empty picture path");
        return false;
    }
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr)
    {
        // Every sprite of a missing picture asks again: the player's log names it once.
        logMessage(isFirstReport("picture " + path) ? LogLevel::Warning : LogLevel::Debug, "IMAGE",
                   "cannot load '%s': %s", path.c_str(), SDL_GetError());
        return false;
    }
    const Sint64 size = SDL_RWsize(file);
    std::vector<unsigned char> bytes;
    if (size > 0 && size <= MAX_FILE_BYTES)
    {
        bytes.resize(static_cast<size_t>(size));
        if (SDL_RWread(file, bytes.data(), 1, bytes.size()) != bytes.size())
            bytes.clear();
    }
    SDL_RWclose(file);
    if (bytes.empty())
    {
        ENGINE_LOG_WARN("IMAGE", "cannot load '%s': %s", path.c_str(),
                        size > MAX_FILE_BYTES ? "larger than any picture of the game" : "empty or unreadable");
        return false;
    }
    SDL_Surface* loaded = decodePicture(bytes.data(), bytes.size(), "'" + path + "'");
    if (loaded == nullptr || !initWithSurface(loaded))
        return false;
    filePath_ = path;
    return true;
}

bool Image::initWithImageData(const unsigned char* data, size_t length)
{
    if (!data || length == 0 || length > static_cast<size_t>(MAX_FILE_BYTES))
    {
        ENGINE_LOG_WARN("IMAGE", "no picture data (%zu bytes)", length);
        return false;
    }
    SDL_Surface* loaded = decodePicture(data, length, std::to_string(length) + " bytes of picture data");
    return loaded != nullptr && initWithSurface(loaded);
}

int Image::getWidth() const
{
    return surface_ ? surface_->w : 0;
}

int Image::getHeight() const
{
    return surface_ ? surface_->h : 0;
}

SDL_Surface* Image::takeSurface()
{
    SDL_Surface* surface = surface_;
    surface_ = nullptr;
    return surface;
}

} // namespace engine
