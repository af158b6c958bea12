#include "promotion/IconDownscale.h"

#include "engine/render/Image.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace SDKOrv
{

namespace
{

// Sums of the source pixels that fall on one output pixel; colours weighted by alpha.
struct Sum
{
    uint64_t alpha = 0;
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
    uint32_t count = 0;
};

uint32_t average(const Sum& sum)
{
    if (sum.count == 0)
        return 0;
    const auto a = static_cast<uint32_t>((sum.alpha + sum.count / 2) / sum.count);
    if (sum.alpha == 0)
        return 0;
    const auto colour = [&](uint64_t weighted) { return static_cast<uint32_t>((weighted + sum.alpha / 2) / sum.alpha); };
    return (a << 24) | (colour(sum.red) << 16) | (colour(sum.green) << 8) | colour(sum.blue);
}

// Box filter: source pixel (x, y) falls on output pixel (x * outW / inW, y * outH / inH), so each
// source pixel counts once and every output pixel covers at least one of them.
void shrink(const SDL_Surface& in, SDL_Surface& out)
{
    std::vector<Sum> row(static_cast<size_t>(out.w));
    std::vector<uint32_t> column(static_cast<size_t>(in.w)); // the output column of each source column
    for (int x = 0; x < in.w; ++x)
        column[static_cast<size_t>(x)] = static_cast<uint32_t>(static_cast<int64_t>(x) * out.w / in.w);
    int outY = 0;
    auto flush = [&](int y) {
        auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out.pixels) + static_cast<ptrdiff_t>(y) * out.pitch);
        for (int x = 0; x < out.w; ++x)
            target[x] = average(row[static_cast<size_t>(x)]);
        std::fill(row.begin(), row.end(), Sum{});
    };
    for (int y = 0; y < in.h; ++y)
    {
        const int targetY = static_cast<int>(static_cast<int64_t>(y) * out.h / in.h);
        if (targetY != outY)
        {
            flush(outY);
            outY = targetY;
        }
        const auto* source =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(in.pixels) + static_cast<ptrdiff_t>(y) * in.pitch);
        for (int x = 0; x < in.w; ++x)
        {
            const uint32_t pixel = source[x];
            const uint32_t a = pixel >> 24;
            Sum& sum = row[column[static_cast<size_t>(x)]];
            sum.alpha += a;
            sum.red += a * ((pixel >> 16) & 0xffu);
            sum.green += a * ((pixel >> 8) & 0xffu);
            sum.blue += a * (pixel & 0xffu);
            ++sum.count;
        }
    }
    flush(outY);
}

} // namespace

bool fitImageWithin(engine::Image& image, int maxSide)
{
    SDL_Surface* in = image.getSurface();
    if (in == nullptr || maxSide < 1)
        return false;
    if (in->w <= maxSide && in->h <= maxSide)
        return true;
    // The longer side becomes maxSide; the other keeps the ratio, rounded, never below a pixel.
    const int longer = std::max(in->w, in->h);
    const auto scaled = [&](int side) {
        return std::max(1, static_cast<int>((static_cast<int64_t>(side) * maxSide + longer / 2) / longer));
    };
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, scaled(in->w), scaled(in->h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr)
        return false;
    if (SDL_LockSurface(in) != 0 || SDL_LockSurface(out) != 0)
    {
        SDL_UnlockSurface(in);
        SDL_FreeSurface(out);
        return false;
    }
    shrink(*in, *out);
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(in);
    return image.initWithSurface(out); // frees the large picture
}

} // namespace SDKOrv
