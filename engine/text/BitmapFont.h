#pragma once
// A bitmap font read from the text form of the .fnt format (lines "info", "common", "page",
// "char", "kerning" with key=value fields) and its page pictures, which are loaded through the
// texture cache from the .fnt file's folder. Shared per file and image offset (BitmapFont::get).
//
// Units are the font's own pixels: a glyph's picture is `rect` of page `page` (origin top left);
// it is drawn at (pen + xOffset, lineTop + yOffset) and the pen then moves by xAdvance plus the
// kerning amount of the pair.
//
// A font file is outside input and is accepted only when every number it gives is a whole decimal
// number within its bounds: sizes, line height and base 0..MAX_METRIC (line height at least 1),
// offsets, advances and kerning amounts within ±MAX_METRIC, code points up to U+10FFFF, at most
// MAX_PAGES pages, and every glyph's rectangle (moved by the image offset) inside its own page
// picture. Anything else refuses the whole font with one "FONT" log line naming the line.
//
// Sharing: get() hands out shared pointers; a label holds the font it lays out with, so
// clearCache() never invalidates a font in use. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class BitmapFont
{
  public:
    struct Glyph
    {
        Rect rect; // in the page picture, origin top left
        int xOffset = 0;
        int yOffset = 0;
        int xAdvance = 0;
        int page = 0;
    };

    static constexpr int MAX_METRIC = 4096;
    static constexpr int MAX_PAGES = 16;

    // The shared font of `fntFile` (resolved through the file search paths); every glyph's rect
    // is moved by `imageOffset`. nullptr and one "FONT" log line when the file cannot be read, is
    // not a .fnt text file, breaks a bound, or a page picture cannot be loaded; a failure is not
    // cached.
    static std::shared_ptr<BitmapFont> get(const std::string& fntFile, const Vec2& imageOffset = Vec2());
    // Parses .fnt text; page files are taken relative to `folder` ("" or ending in '/').
    // nullptr and one log line when the text has no "common" line or no glyph, breaks a bound, or
    // a page fails.
    static std::unique_ptr<BitmapFont> parse(const std::string& text, const std::string& folder,
                                             const Vec2& imageOffset = Vec2());
    // Forgets every shared font; fonts still held elsewhere stay valid until they are released.
    static void clearCache();

    // The "info size" (its absolute value), or the line height when the file gives none.
    float getFontSize() const
    {
        return fontSize_;
    }
    int getLineHeight() const
    {
        return lineHeight_;
    }
    int getBase() const
    {
        return base_;
    }
    // nullptr for a code point the font has no glyph for.
    const Glyph* getGlyph(char32_t code) const;
    size_t getGlyphCount() const
    {
        return glyphs_.size();
    }
    int getKerning(char32_t first, char32_t second) const;
    // nullptr for a page the file does not name.
    Texture* getPage(int page) const;
    size_t getPageCount() const
    {
        return pages_.size();
    }

  private:
    BitmapFont() = default;
    // parse() without the log line: `error` says why the text was refused ("" when a page
    // picture failed, which the texture cache has logged).
    static std::unique_ptr<BitmapFont> parseText(const std::string& text, const std::string& folder,
                                                 const Vec2& imageOffset, std::string& error);

    float fontSize_ = 0.0f;
    int lineHeight_ = 0;
    int base_ = 0;
    std::map<char32_t, Glyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, int> kernings_;
    std::vector<RefPtr<Texture>> pages_;
};

} // namespace engine
