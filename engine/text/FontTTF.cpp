#include "engine/text/FontTTF.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"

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

std::map<FontKey, std::unique_ptr<FontTTF>>& sharedFonts()
{
    static std::map<FontKey, std::unique_ptr<FontTTF>> fonts;
    return fonts;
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

FontTTF* FontTTF::get(const std::string& fontFile, float pixelSize, int outline)
{
    const int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
    outline = std::max(0, outline);
    const FontKey key(fontFile, size, outline);
    auto& fonts = sharedFonts();
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second.get();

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
    auto* font = new FontTTF(fill, outlined, size, outline);
    fonts.emplace(key, std::unique_ptr<FontTTF>(font));
    return font;
}

void FontTTF::clearCache()
{
    sharedFonts().clear();
}

size_t FontTTF::getCachedFontCount()
{
    return sharedFonts().size();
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
        metrics.left = std::min(0, minX) - outline_;
        metrics.width = std::max(advance, maxX) - std::min(0, minX) + 2 * outline_;
        metrics.advance = advance;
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
            if (base != nullptr && top != nullptr)
                blendSurfaceOver(top, nullptr, base, outline_, outline_);
            SDL_FreeSurface(top);
            SDL_FreeSurface(glyph);
            glyph = stroke;
        }
    }
    if (glyph == nullptr)
        return nullptr;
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
    SDL_Rect part = srcRect != nullptr ? *srcRect : SDL_Rect{0, 0, src->w, src->h};
    // Clip the part to the source, then to the destination.
    if (part.x < 0)
    {
        dstX -= part.x;
        part.w += part.x;
        part.x = 0;
    }
    if (part.y < 0)
    {
        dstY -= part.y;
        part.h += part.y;
        part.y = 0;
    }
    part.w = std::min(part.w, src->w - part.x);
    part.h = std::min(part.h, src->h - part.y);
    if (dstX < 0)
    {
        part.x -= dstX;
        part.w += dstX;
        dstX = 0;
    }
    if (dstY < 0)
    {
        part.y -= dstY;
        part.h += dstY;
        dstY = 0;
    }
    part.w = std::min(part.w, dst->w - dstX);
    part.h = std::min(part.h, dst->h - dstY);
    if (part.w <= 0 || part.h <= 0)
        return;

    SDL_LockSurface(src);
    SDL_LockSurface(dst);
    const uint32_t mr = modulate.r;
    const uint32_t mg = modulate.g;
    const uint32_t mb = modulate.b;
    const uint32_t ma = modulate.a;
    for (int y = 0; y < part.h; ++y)
    {
        const auto* srcRow =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + (part.y + y) * src->pitch) +
            part.x;
        auto* dstRow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + (dstY + y) * dst->pitch) + dstX;
        for (int x = 0; x < part.w; ++x)
        {
            const uint32_t s = srcRow[x];
            const uint32_t sa = ((s >> 24) * ma + 127) / 255;
            if (sa == 0)
                continue;
            const uint32_t sr = (((s >> 16) & 0xffu) * mr + 127) / 255;
            const uint32_t sg = (((s >> 8) & 0xffu) * mg + 127) / 255;
            const uint32_t sb = ((s & 0xffu) * mb + 127) / 255;
            const uint32_t d = dstRow[x];
            const uint32_t da = d >> 24;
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
