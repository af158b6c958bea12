#pragma once
// A TrueType font at one pixel size and outline width, opened once and shared (FontTTF::get), with
// its glyphs rasterised once per colour pair and kept as surfaces: labels compose their text from
// these and never rasterise a glyph again while the font lives.
//
// Geometry, in pixels with y downward from the top of a line:
//  - a glyph's cell is placed at (pen + getGlyphLeft(c), lineTop); its surface is
//    getGlyph(...)->w × getLineHeight() pixels and includes the outline, which grows every cell by
//    the outline width on each side, so cells of neighbours overlap by 2 × outline;
//  - the pen moves by getAdvance(c) plus getKerning(previous, c) from letter to letter.
//
// Sharing: get() hands out shared pointers; a label keeps the fonts of its layouts alive for as
// long as it holds them, whatever happens to the cache. The cache keeps every font someone else
// still holds, plus at most MAX_UNUSED_FONTS that no one holds (the most recently asked for), so
// a window dragged through many heights, which asks for a new pixel size at every height, does
// not open fonts without end.
//
// Bounds: pixel sizes from 1 to MAX_PIXEL_SIZE, outlines up to MAX_OUTLINE; a font whose line is
// outside 1..MAX_GLYPH_SIDE pixels is refused, and a glyph whose box passes MAX_GLYPH_SIDE on a
// side is not drawn (a damaged font must not ask for gigabytes of pixels). Main thread only.

#include "engine/base/Types.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

struct SDL_Surface;
struct SDL_Rect;
typedef struct _TTF_Font TTF_Font;

namespace engine
{

class FontTTF
{
  public:
    static constexpr int MAX_PIXEL_SIZE = 1024;
    static constexpr int MAX_OUTLINE = 64;
    static constexpr int MAX_GLYPH_SIDE = 4096;
    static constexpr size_t MAX_UNUSED_FONTS = 16;

    // The shared font for `fontFile` (resolved through the file search paths) at `pixelSize`
    // (rounded, at least 1) with `outline` pixels of outline (0: none). nullptr and one "FONT"
    // log line when the file cannot be opened as a font or a size is out of bounds; a failure is
    // not cached.
    static std::shared_ptr<FontTTF> get(const std::string& fontFile, float pixelSize, int outline);
    // Forgets every shared font; fonts still held elsewhere stay valid until they are released.
    static void clearCache();
    // Number of fonts in the cache, and of those that no one but the cache holds.
    static size_t getCachedFontCount();
    static size_t getUnusedCachedFontCount();
    // Number of rasterised glyphs of this font.
    size_t getCachedGlyphCount() const
    {
        return glyphs_.size();
    }

    ~FontTTF();
    FontTTF(const FontTTF&) = delete;
    FontTTF& operator=(const FontTTF&) = delete;

    int getPixelSize() const
    {
        return pixelSize_;
    }
    int getOutline() const
    {
        return outline_;
    }
    // Height of a glyph cell, outline included.
    int getLineHeight() const;
    // Distance between the tops of two lines.
    int getLineSkip() const;
    int getAdvance(char32_t code) const;
    int getKerning(char32_t previous, char32_t code) const;
    // Left edge of the glyph's cell relative to the pen (negative for glyphs that reach back).
    int getGlyphLeft(char32_t code) const;
    // Width of the glyph's cell, outline included.
    int getGlyphWidth(char32_t code) const;
    // The glyph drawn in `fill` over an outline in `outlineColor` (ignored without outline), as
    // an ARGB8888 surface owned by the font; with an outline, a colour of alpha 0 leaves its part
    // out (the fill alone, or the outline alone, in the same cell); nullptr when the font cannot draw it or the glyph
    // is larger than MAX_GLYPH_SIDE.
    SDL_Surface* getGlyph(char32_t code, const Color4B& fill, const Color4B& outlineColor);

  private:
    FontTTF(TTF_Font* fill, TTF_Font* outlined, int pixelSize, int outline);
    struct Metrics
    {
        int left = 0;
        int width = 0;
        int advance = 0;
        bool drawable = false; // false when the font has no such glyph or its box is out of bounds
    };
    const Metrics& metricsOf(char32_t code) const;

    TTF_Font* fill_ = nullptr;
    TTF_Font* outlined_ = nullptr; // same face with the outline stroke; null without outline
    int pixelSize_ = 0;
    int outline_ = 0;
    mutable std::map<char32_t, Metrics> metrics_;
    using GlyphKey = std::tuple<char32_t, uint32_t, uint32_t>;
    std::map<GlyphKey, SDL_Surface*> glyphs_; // owned
};

// Composites `src` (ARGB8888, straight alpha), its part `srcRect` (null: all) multiplied by
// `modulate`, over `dst` (ARGB8888, straight alpha) at (dstX, dstY), clipped to `dst`. The result
// keeps straight alpha, so overlapping half-transparent edges (outlines, kerned neighbours) add up
// without dark fringes.
void blendSurfaceOver(SDL_Surface* src, const SDL_Rect* srcRect, SDL_Surface* dst, int dstX, int dstY,
                      const Color4B& modulate = Color4B(255, 255, 255, 255));

} // namespace engine
