#include "engine/text/FontTTF.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr const char* TAG = "FONT";

using FontKey = std::tuple<std::string, int, int>;

struct CachedFont
{
    std::shared_ptr<FontTTF> font;
    uint64_t lastAsked = 0; // value of the ask counter when get() last returned it
};

struct FontCache
{
    // std::less<> finds a key from a tuple of references, without copying the file name.
    std::map<FontKey, CachedFont, std::less<>> fonts;
    uint64_t asks = 0;
};

FontCache& sharedFonts()
{
    static FontCache cache;
    return cache;
}

bool unused(const CachedFont& entry)
{
    return entry.font.use_count() == 1;
}

// Drops the least recently asked-for fonts that no one holds until at most `keep` are left.
void trimUnused(FontCache& cache, size_t keep)
{
    for (;;)
    {
        size_t unusedCount = 0;
        auto oldest = cache.fonts.end();
        for (auto it = cache.fonts.begin(); it != cache.fonts.end(); ++it)
        {
            if (!unused(it->second))
                continue;
            ++unusedCount;
            if (oldest == cache.fonts.end() || it->second.lastAsked < oldest->second.lastAsked)
                oldest = it;
        }
        if (unusedCount <= keep)
            return;
        cache.fonts.erase(oldest);
    }
}

uint32_t packColor(const Color4B& c)
{
    return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
}

SDL_Color toSdl(const Color4B& c)
{
    return SDL_Color{c.r, c.g, c.b, c.a};
}

} // namespace

std::shared_ptr<FontTTF> FontTTF::get(const std::string& fontFile, float pixelSize, int outline)
{
    // Checked in float, before any conversion: a NaN or a huge size has no int value.
    if (!(pixelSize < static_cast<float>(MAX_PIXEL_SIZE) + 0.5f) || outline > MAX_OUTLINE)
    {
        ENGINE_LOG_WARN(TAG, "font \"%s\" refused at %g pixels with outline %d (at most %d pixels, outline %d)",
                        fontFile.c_str(), static_cast<double>(pixelSize), outline, MAX_PIXEL_SIZE, MAX_OUTLINE);
        return nullptr;
    }
    const int size = std::max(1, static_cast<int>(std::lround(std::max(pixelSize, 0.0f))));
    outline = std::max(0, outline);
    FontCache& cache = sharedFonts();
    ++cache.asks;
    auto found = cache.fonts.find(std::forward_as_tuple(fontFile, size, outline));
    if (found != cache.fonts.end())
    {
        found->second.lastAsked = cache.asks;
        return found->second.font;
    }

    if (fontFile.empty())
    {
        ENGINE_LOG_WARN(TAG, "empty font file name");
        return nullptr;
    }
    if (!TTF_WasInit() && TTF_Init() != 0)
    {
        ENGINE_LOG_ERROR(TAG, "cannot start the TrueType renderer: %s", TTF_GetError());
        return nullptr;
    }
    const std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (path.empty())
    {
        ENGINE_LOG_WARN(TAG, "font file \"%s\" not found", fontFile.c_str());
        return nullptr;
    }
    TTF_Font* fill = TTF_OpenFont(path.c_str(), size);
    if (fill == nullptr)
    {
        ENGINE_LOG_WARN(TAG, "cannot open font \"%s\": %s", fontFile.c_str(), TTF_GetError());
        return nullptr;
    }
    // A damaged face may claim any ascent or descent: its lines would ask for textures of any size.
    const int lineHeight = TTF_FontHeight(fill);
    if (lineHeight < 1 || lineHeight > MAX_GLYPH_SIDE || TTF_FontLineSkip(fill) > MAX_GLYPH_SIDE)
    {
        TTF_CloseFont(fill);
        ENGINE_LOG_WARN(TAG, "font \"%s\" refused: a line of %d pixels at size %d (at most %d)", fontFile.c_str(),
                        lineHeight, size, MAX_GLYPH_SIDE);
        return nullptr;
    }
    TTF_Font* outlined = nullptr;
    if (outline > 0)
    {
        outlined = TTF_OpenFont(path.c_str(), size);
        if (outlined == nullptr)
        {
            TTF_CloseFont(fill);
            ENGINE_LOG_WARN(TAG, "cannot open font \"%s\": %s", fontFile.c_str(), TTF_GetError());
            return nullptr;
        }
        TTF_SetFontOutline(outlined, outline);
    }
    std::shared_ptr<FontTTF> font(new FontTTF(fill, outlined, size, outline));
    cache.fonts.emplace(FontKey(fontFile, size, outline), CachedFont{font, cache.asks});
    // The new font is held by the caller, so it is never the one dropped.
    trimUnused(cache, MAX_UNUSED_FONTS);
    return font;
}

void FontTTF::clearCache()
{
    sharedFonts().fonts.clear();
}

size_t FontTTF::getCachedFontCount()
{
    return sharedFonts().fonts.size();
}

size_t FontTTF::getUnusedCachedFontCount()
{
    const FontCache& cache = sharedFonts();
    return static_cast<size_t>(
        std::count_if(cache.fonts.begin(), cache.fonts.end(), [](const auto& entry) { return unused(entry.second); }));
}

FontTTF::FontTTF(TTF_Font* fill, TTF_Font* outlined, int pixelSize, int outline)
    : fill_(fill), outlined_(outlined), pixelSize_(pixelSize), outline_(outline)
{
    // Kerning pairs from the font's tables; the labels apply them themselves.
    TTF_SetFontKerning(fill_, 1);
}

FontTTF::~FontTTF()
{
    for (auto& entry : glyphs_)
        SDL_FreeSurface(entry.second);
    // The shared fonts may outlive the TrueType library at exit; its faces are gone with it then.
    if (TTF_WasInit() == 0)
        return;
    TTF_CloseFont(fill_);
    if (outlined_ != nullptr)
        TTF_CloseFont(outlined_);
}

int FontTTF::getLineHeight() const
{
    return TTF_FontHeight(fill_) + 2 * outline_;
}

int FontTTF::getLineSkip() const
{
    return std::max(TTF_FontLineSkip(fill_), TTF_FontHeight(fill_));
}

const FontTTF::Metrics& FontTTF::metricsOf(char32_t code) const
{
    auto found = metrics_.find(code);
    if (found != metrics_.end())
        return found->second;
    Metrics metrics;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    int advance = 0;
    if (TTF_GlyphMetrics32(fill_, static_cast<Uint32>(code), &minX, &maxX, &minY, &maxY, &advance) == 0)
    {
        // The same box SDL_ttf gives a single rendered glyph, grown by the outline on both sides.
        // In 64 bits: a damaged face may give any extent; such a glyph is not drawn (getGlyph).
        const int64_t left = int64_t{std::min(0, minX)} - outline_;
        const int64_t width = int64_t{std::max(advance, maxX)} - std::min(0, minX) + 2 * int64_t{outline_};
        if (width <= MAX_GLYPH_SIDE && left >= -MAX_GLYPH_SIDE && std::abs(int64_t{advance}) <= MAX_GLYPH_SIDE)
        {
            metrics.left = static_cast<int>(left);
            metrics.width = static_cast<int>(width);
            metrics.advance = advance;
            metrics.drawable = true;
        }
    }
    return metrics_.emplace(code, metrics).first->second;
}

int FontTTF::getAdvance(char32_t code) const
{
    return metricsOf(code).advance;
}

int FontTTF::getKerning(char32_t previous, char32_t code) const
{
    return TTF_GetFontKerningSizeGlyphs32(fill_, static_cast<Uint32>(previous), static_cast<Uint32>(code));
}

int FontTTF::getGlyphLeft(char32_t code) const
{
    return metricsOf(code).left;
}

int FontTTF::getGlyphWidth(char32_t code) const
{
    return metricsOf(code).width;
}

SDL_Surface* FontTTF::getGlyph(char32_t code, const Color4B& fill, const Color4B& outlineColor)
{
    const GlyphKey key(code, packColor(fill), outline_ > 0 ? packColor(outlineColor) : 0u);
    auto found = glyphs_.find(key);
    if (found != glyphs_.end())
        return found->second;
    if (!metricsOf(code).drawable)
        return nullptr;

    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(fill_, static_cast<Uint32>(code), toSdl(fill));
    if (glyph != nullptr && outlined_ != nullptr)
    {
        SDL_Surface* stroke = TTF_RenderGlyph32_Blended(outlined_, static_cast<Uint32>(code), toSdl(outlineColor));
        if (stroke == nullptr)
        {
            SDL_FreeSurface(glyph);
            glyph = nullptr;
        }
        else
        {
            SDL_Surface* base = SDL_ConvertSurfaceFormat(stroke, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_Surface* top = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(stroke);
            stroke = base;
            // SDL_ttf draws opaque whatever the colour's alpha; a transparent colour leaves its
            // part out, so a label can take the fill and the outline as separate layers.
            if (base != nullptr && outlineColor.a == 0)
                SDL_FillRect(base, nullptr, 0);
            if (base != nullptr && top != nullptr && fill.a != 0)
                blendSurfaceOver(top, nullptr, base, outline_, outline_);
            SDL_FreeSurface(top);
            SDL_FreeSurface(glyph);
            glyph = stroke;
        }
    }
    if (glyph == nullptr)
        return nullptr;
    if (glyph->w > MAX_GLYPH_SIDE || glyph->h > MAX_GLYPH_SIDE)
    {
        SDL_FreeSurface(glyph);
        return nullptr;
    }
    if (glyph->format->format != SDL_PIXELFORMAT_ARGB8888)
    {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(glyph);
        if (converted == nullptr)
            return nullptr;
        glyph = converted;
    }
    glyphs_.emplace(key, glyph);
    return glyph;
}

void blendSurfaceOver(SDL_Surface* src, const SDL_Rect* srcRect, SDL_Surface* dst, int dstX, int dstY,
                      const Color4B& modulate)
{
    if (src == nullptr || dst == nullptr)
        return;
    const SDL_Rect whole{0, 0, src->w, src->h};
    const SDL_Rect& asked = srcRect != nullptr ? *srcRect : whole;
    // Clip the part to the source, then to the destination, in 64 bits: a rectangle or a position
    // near the int limits (a damaged font) must not overflow the sums and read outside a surface.
    int64_t sx = asked.x;
    int64_t sy = asked.y;
    int64_t w = asked.w;
    int64_t h = asked.h;
    int64_t dx = dstX;
    int64_t dy = dstY;
    if (sx < 0)
    {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0)
    {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min<int64_t>(w, src->w - sx);
    h = std::min<int64_t>(h, src->h - sy);
    if (dx < 0)
    {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0)
    {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min<int64_t>(w, dst->w - dx);
    h = std::min<int64_t>(h, dst->h - dy);
    if (w <= 0 || h <= 0)
        return;
    // Every value now lies inside one of the two surfaces, so it fits an int.
    const SDL_Rect part{static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h)};
    dstX = static_cast<int>(dx);
    dstY = static_cast<int>(dy);

    SDL_LockSurface(src);
    SDL_LockSurface(dst);
    const uint32_t mr = modulate.r;
    const uint32_t mg = modulate.g;
    const uint32_t mb = modulate.b;
    const uint32_t ma = modulate.a;
    const bool plain = modulate == Color4B(255, 255, 255, 255);
    for (int y = 0; y < part.h; ++y)
    {
        const auto* srcRow =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + (part.y + y) * src->pitch) +
            part.x;
        auto* dstRow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + (dstY + y) * dst->pitch) + dstX;
        for (int x = 0; x < part.w; ++x)
        {
            uint32_t s = srcRow[x];
            if (!plain)
            {
                const uint32_t a = ((s >> 24) * ma + 127) / 255;
                const uint32_t r = (((s >> 16) & 0xffu) * mr + 127) / 255;
                const uint32_t g = (((s >> 8) & 0xffu) * mg + 127) / 255;
                const uint32_t b = ((s & 0xffu) * mb + 127) / 255;
                s = (a << 24) | (r << 16) | (g << 8) | b;
            }
            const uint32_t sa = s >> 24;
            if (sa == 0)
                continue;
            const uint32_t d = dstRow[x];
            const uint32_t da = d >> 24;
            // Over nothing, or opaque over anything, the source is the result: the general case
            // below gives exactly that, at the cost of four divisions a pixel (most of a text's
            // pixels land on the cleared surface).
            if (da == 0 || sa == 255)
            {
                dstRow[x] = s;
                continue;
            }
            const uint32_t sr = (s >> 16) & 0xffu;
            const uint32_t sg = (s >> 8) & 0xffu;
            const uint32_t sb = s & 0xffu;
            // Straight-alpha "over": weights are source alpha and what shows of the destination.
            const uint32_t dw = da * (255 - sa) / 255;
            const uint32_t oa = sa + dw;
            const uint32_t orr = (sr * sa + ((d >> 16) & 0xffu) * dw + oa / 2) / oa;
            const uint32_t og = (sg * sa + ((d >> 8) & 0xffu) * dw + oa / 2) / oa;
            const uint32_t ob = (sb * sa + (d & 0xffu) * dw + oa / 2) / oa;
            dstRow[x] = (oa << 24) | (orr << 16) | (og << 8) | ob;
        }
    }
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(src);
}

} // namespace engine
