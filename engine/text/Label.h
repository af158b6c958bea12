#pragma once
// A text label: a node that shows a UTF-8 text in a TrueType font (SDL_ttf), a bitmap font (.fnt
// text format with its page pictures) or a system font found by name (fontconfig).
//
// Layout: "\n" starts a new line; with a fixed width (dimensions or max line width) lines also
// break between words. Without dimensions the content size is the size of the text; with them it
// is the dimensions, and the text is placed in that box by the horizontal and vertical alignment.
// Overflow SHRINK: a text larger than its box is drawn smaller so that it fits (TrueType: laid out
// again at the largest integer font size that fits; bitmap fonts: scaled).
//
// Drawing: a static label renders its whole text into one texture the first time it is drawn
// after a change, and draws that texture until its text or style changes again (or the output's
// pixels per design unit change: TrueType text is rasterised at the output's own pixel size). Glyphs come from
// caches per font file, size and outline (FontTTF, BitmapFont). getLetter() switches the label to
// letter mode: from then on each letter is its own Sprite child placed where it is drawn, and
// the label draws nothing itself; changing the text or style rebuilds the letters.
//
// Colour: the glyphs are drawn in the text colour (and the outline in its colour); the node's own
// opacity modulates both, its colour only the glyphs: a static outlined label keeps its outline
// in a layer of its own, so a tint of the node leaves the outline's colour as it is. In letter
// mode the node's colour and opacity cascade to the letter sprites, outline included.
//
// Bounds: the text texture of a static label is at most MAX_TEXTURE_SIDE pixels on a side and
// MAX_TEXTURE_PIXELS in all; a larger text is not drawn and logs one "FONT" line (until it fits
// again). Letter mode has no such texture.
//
// Failures: a font that cannot be opened leaves the label empty (nothing drawn, content size of
// its dimensions, zero without) and logs one "FONT" line; the create functions then give nullptr
// for TrueType and bitmap fonts. A label made by create() has no font until one is set: it is
// empty and silent meanwhile. Main thread only.

#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Sprite;
class Texture;
class FontTTF;
class BitmapFont;

enum class TextHAlignment
{
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

enum class TextVAlignment
{
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

// How a TrueType label is made.
struct TTFConfig
{
    std::string fontFilePath; // .ttf / .otf file, resolved through the file search paths
    float fontSize = 12.0f;   // pixels (design units) per em
    int outlineSize = 0;      // outline width in pixels; 0 = no outline

    TTFConfig() = default;
    TTFConfig(std::string filePath, float size = 12.0f, int outline = 0)
        : fontFilePath(std::move(filePath)), fontSize(size), outlineSize(outline)
    {
    }
};

class Label : public Node
{
  public:
    enum class Overflow
    {
        NONE = 0,          // lines run past the box
        CLAMP = 1,         // what lies outside the box is not drawn
        SHRINK = 2,        // drawn smaller until it fits the box
        RESIZE_HEIGHT = 3, // the box grows or shrinks in height to hold every line
    };

    enum class LabelType
    {
        TTF = 0,
        BMFONT = 1,
        STRING_TEXTURE = 2, // a system font: a font file found by name
    };

    static constexpr int MAX_TEXTURE_SIDE = 4096;
    static constexpr int MAX_TEXTURE_PIXELS = 4096 * 1024;

    // Font file of the game's own used for a system font name that no installed font matches.
    static constexpr const char* BUNDLED_SYSTEM_FONT = "fonts/arial.ttf";

    // An empty label without a font (setTTFConfig / setBMFontFilePath / setSystemFontName later).
    static Label* create();
    // nullptr (one log line) when the font file cannot be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // maxLineWidth > 0 breaks lines between words at that width.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // nullptr (one log line) when the .fnt or its page picture cannot be read. imageOffset moves
    // every glyph's rectangle in the page picture.
    static Label* createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2());
    // `fontName` is a family name ("Liberation Sans", "sans-serif", "Arial"...) looked up through
    // fontconfig; BUNDLED_SYSTEM_FONT when nothing installed matches. Never nullptr.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    bool init() override;
    ~Label() override;

    LabelType getLabelType() const
    {
        return labelType_;
    }

    // --- TrueType ---
    // Makes this a TrueType label with `config`. false (label left empty, one log line) when the
    // font cannot be opened.
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const
    {
        return ttfConfig_;
    }

    // --- bitmap fonts ---
    // Makes this a bitmap-font label. fontSize > 0 sets the size, 0 keeps the font's own size.
    bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2(), float fontSize = 0.0f);
    const std::string& getBMFontFilePath() const
    {
        return bmFontPath_;
    }
    // Size of a bitmap-font label: glyphs are scaled by size / the font's own size. Ignored for
    // sizes <= 0. getBMFontSize gives the font's own size until one is set (0 without a font).
    void setBMFontSize(float fontSize);
    float getBMFontSize() const;

    // --- system fonts ---
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const
    {
        return systemFontName_;
    }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const
    {
        return systemFontSize_;
    }

    // --- text and layout ---
    void setString(const std::string& text);
    const std::string& getString() const
    {
        return text_;
    }
    // Number of letters (UTF-8 code points, line breaks included).
    int getStringLength() const
    {
        return static_cast<int>(codes_.size());
    }
    // Number of lines of the current layout.
    int getStringNumLines() const
    {
        return lineCount_;
    }
    void setHorizontalAlignment(TextHAlignment hAlignment);
    TextHAlignment getHorizontalAlignment() const
    {
        return hAlignment_;
    }
    void setVerticalAlignment(TextVAlignment vAlignment);
    TextVAlignment getVerticalAlignment() const
    {
        return vAlignment_;
    }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    // A fixed box (0 × 0: none, the label takes its text's size). A width of 0 with a height means
    // no line breaking and a fixed height; a height of 0 with a width grows with the lines.
    void setDimensions(float width, float height);
    const Size& getDimensions() const
    {
        return dimensions_;
    }
    void setWidth(float width)
    {
        setDimensions(width, dimensions_.height);
    }
    void setHeight(float height)
    {
        setDimensions(dimensions_.width, height);
    }
    // Breaks lines between words at this width (0: only at "\n"); the same as a dimension width.
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const
    {
        return maxLineWidth_;
    }
    // Extra space between lines in design units (may be negative).
    void setLineSpacing(float spacing);
    float getLineSpacing() const
    {
        return lineSpacing_;
    }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const
    {
        return overflow_;
    }
    // The size the text is drawn at after shrinking (the configured size otherwise).
    float getRenderingFontSize() const;

    // --- effects ---
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const
    {
        return textColor_;
    }
    // Outline of `outlineSize` pixels (TrueType and system fonts; ignored for bitmap fonts).
    // outlineSize <= 0 keeps the current width (1 when there is none).
    void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    const Color4B& getOutlineColor() const
    {
        return outlineColor_;
    }
    // Removes the outline.
    void disableEffect();

    // --- letters ---
    // The sprite of letter `index` (code point index of the text, from 0), or nullptr for an index
    // out of range or a line break. A space is an empty sprite of the space's width. Its position
    // (anchor at its centre) is where the letter is drawn, in the label's coordinates; it may be
    // scaled, turned, faded and run actions. Pointers stay valid until the text or style changes.
    Sprite* getLetter(int index);
    bool isInLetterMode() const
    {
        return letterMode_;
    }

    // True when nothing can be drawn: no font or an empty text.
    bool isEmptyLabel() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    // For tests: how many times the text has been rendered into its texture.
    int getTextureRenderCount() const
    {
        return textureRenderCount_;
    }

  protected:
    // Out of line, so that subclasses need not see the layout types.
    Label();

  private:
    struct Placement;
    struct Layout;

    // A new empty label holding `text` with the given layout settings, before any font is set.
    static Label* createWithLayout(const std::string& text, TextHAlignment hAlignment, TextVAlignment vAlignment,
                                   const Size& dimensions, float maxLineWidth);

    void relayout();
    // rasterScale: output pixels per design unit to lay a TrueType text out for its texture.
    bool layoutWith(float ttfSize, float bmScale, Layout& out, float rasterScale = 1.0f) const;
    void renderTexture(float outputScale);
    void buildLetters();
    void removeLetters();

    LabelType labelType_ = LabelType::TTF;
    TTFConfig ttfConfig_;
    std::string bmFontPath_;
    Vec2 bmImageOffset_;
    float bmFontSize_ = 0.0f; // 0: the font's own size
    std::string systemFontName_;
    float systemFontSize_ = 12.0f;
    std::string systemFontFile_;

    std::string text_;
    std::vector<char32_t> codes_;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;
    float lineSpacing_ = 0.0f;
    Overflow overflow_ = Overflow::NONE;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineSize_ = 0;

    // The fonts of the current layout, held so that the font caches can forget them safely.
    std::shared_ptr<FontTTF> ttfFont_;
    std::shared_ptr<BitmapFont> bmFont_;
    std::unique_ptr<Layout> layout_;
    // The same text laid out at the output's pixel size, which the texture was rendered from
    // (null when that is the design size), so that text stays sharp when the output has more
    // or fewer pixels than design units.
    std::unique_ptr<Layout> rasterLayout_;
    float textureScale_ = 1.0f;
    // What the texture covers, in pixels of the layout it was rendered from, relative to the top
    // left of the text block: glyphs may reach past their line cells.
    Rect textureBounds_;
    int lineCount_ = 0;
    RefPtr<Texture> texture_;
    RefPtr<Texture> outlineTexture_; // the outline layer of an outlined TrueType text (null otherwise)
    bool textureDirty_ = true;
    int textureRenderCount_ = 0;
    bool oversizeReported_ = false;
    bool letterMode_ = false;
    std::vector<Sprite*> letters_; // children, one per code point (null for line breaks)
};

} // namespace engine
