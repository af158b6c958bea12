/*
 * Holds the creation, settings and simple queries of a text label. The factories store text and
 * layout fields directly and set the font last, so that the first layout already sees everything.
 * Setters follow one pattern: store the value, then call relayout(), which rebuilds fonts, layout,
 * content size and letters from the fields. The TrueType and bitmap font setters learn from it
 * whether loading worked, by looking at the font pointer it leaves behind.
 */
#include "engine/text/Label.h"

#include "engine/text/FontSystem.h"
#include "engine/text/Label_local.h"

#include <algorithm>

namespace engine
{

using labeldetail::decodeUtf8;

Label* Label::create()
{
    auto* label = new Label();
    return autoreleaseIfInit(label, label->init());
}

Label* Label::createWithLayout(const std::string& text, TextHAlignment hAlignment, TextVAlignment vAlignment,
                               const Size& dimensions, float maxLineWidth)
{
    // Fields are written directly because the setters would each run a layout before a font is
    // known. codes_ must be filled together with text_, as layout reads only codes_.
    Label* label = create();
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->dimensions_ = dimensions;
    label->maxLineWidth_ = maxLineWidth;
    label->text_ = text;
    label->codes_ = decodeUtf8(text);
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    Label* label = createWithLayout(text, hAlignment, vAlignment, dimensions, 0.0f);
    if (!label->setTTFConfig(TTFConfig(fontFilePath, fontSize)))
        return nullptr; // the pool still holds and frees it
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth)
{
    // A negative line width becomes 0, which means no breaking between words.
    Label* label =
        createWithLayout(text, hAlignment, TextVAlignment::TOP, Size(), static_cast<float>(std::max(0, maxLineWidth)));
    if (!label->setTTFConfig(config))
        return nullptr;
    return label;
}

Label* Label::createWithBMFont(const std::string& bmfontFilePath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    Label* label =
        createWithLayout(text, hAlignment, TextVAlignment::TOP, Size(), static_cast<float>(std::max(0, maxLineWidth)));
    if (!label->setBMFontFilePath(bmfontFilePath, imageOffset))
        return nullptr;
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    Label* label = createWithLayout(text, hAlignment, vAlignment, dimensions, 0.0f);
    // The size goes in first because setSystemFontName() runs the layout and reads it.
    label->systemFontSize_ = fontSize;
    label->setSystemFontName(fontName);
    return label;
}

bool Label::init()
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The node's colour tints the text and its letters; opacity cascades by default.
    setCascadeColorEnabled(true);
    return true;
}

Label::Label() = default;

Label::~Label() = default;

bool Label::setTTFConfig(const TTFConfig& config)
{
    labelType_ = LabelType::TTF;
    ttfConfig_ = config;
    // Layout takes the outline from outlineSize_, not from the config, so this replaces any
    // earlier enableOutline() width: a config with outline 0 removes an outline of 2.
    outlineSize_ = std::max(0, config.outlineSize);
    relayout();
    return ttfFont_ != nullptr;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize)
{
    labelType_ = LabelType::BMFONT;
    bmFontPath_ = bmfontFilePath;
    bmImageOffset_ = imageOffset;
    if (fontSize > 0.0f)
        bmFontSize_ = fontSize;
    relayout();
    return bmFont_ != nullptr;
}

void Label::setBMFontSize(float fontSize)
{
    if (fontSize <= 0.0f)
        return;
    bmFontSize_ = fontSize;
    // For the other label types the size is only stored, and takes effect once the label becomes a
    // bitmap-font label.
    if (labelType_ == LabelType::BMFONT)
        relayout();
}

float Label::getBMFontSize() const
{
    if (bmFontSize_ > 0.0f)
        return bmFontSize_;
    return bmFont_ != nullptr ? bmFont_->getFontSize() : 0.0f;
}

void Label::setSystemFontName(const std::string& fontName)
{
    labelType_ = LabelType::STRING_TEXTURE;
    systemFontName_ = fontName;
    systemFontFile_ = FontSystem::findFontFile(fontName);
    if (systemFontFile_.empty())
        systemFontFile_ = BUNDLED_SYSTEM_FONT;
    relayout();
}

void Label::setSystemFontSize(float fontSize)
{
    systemFontSize_ = fontSize;
    if (labelType_ == LabelType::STRING_TEXTURE)
        relayout();
}

void Label::setString(const std::string& text)
{
    // Returning early keeps the rendered texture and the letter sprites, which relayout() would
    // throw away.
    if (text == text_)
        return;
    text_ = text;
    codes_ = decodeUtf8(text);
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment hAlignment)
{
    if (hAlignment == hAlignment_)
        return;
    hAlignment_ = hAlignment;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment vAlignment)
{
    if (vAlignment == vAlignment_)
        return;
    vAlignment_ = vAlignment;
    relayout();
}

// Stores both values before a single relayout(). There is no equality check, so even unchanged
// values rebuild the letters.
void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    relayout();
}

void Label::setDimensions(float width, float height)
{
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    relayout();
}

void Label::setMaxLineWidth(float maxLineWidth)
{
    maxLineWidth_ = std::max(0.0f, maxLineWidth);
    relayout();
}

void Label::setLineSpacing(float spacing)
{
    lineSpacing_ = spacing;
    relayout();
}

void Label::setOverflow(Overflow overflow)
{
    if (overflow == overflow_)
        return;
    overflow_ = overflow;
    relayout();
}

float Label::getRenderingFontSize() const
{
    // The layout knows the size after shrinking; the configured sizes below serve only while no
    // layout exists.
    if (layout_)
        return layout_->fontSize;
    switch (labelType_)
    {
    case LabelType::TTF:
        return ttfConfig_.fontSize;
    case LabelType::BMFONT:
        return getBMFontSize();
    case LabelType::STRING_TEXTURE:
        return systemFontSize_;
    }
    return 0.0f;
}

void Label::setTextColor(const Color4B& color)
{
    if (color == textColor_)
        return;
    // Colour moves no glyph, but relayout() is also what drops the old texture and rebuilds the
    // letter sprites.
    textColor_ = color;
    relayout();
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    outlineColor_ = outlineColor;
    // With the default of -1, an outline of 3 stays 3 and a label without one gets 1.
    if (outlineSize > 0)
        outlineSize_ = outlineSize;
    else if (outlineSize_ <= 0)
        outlineSize_ = 1;
    // Kept equal to outlineSize_ so that getTTFConfig() reports the outline in use.
    ttfConfig_.outlineSize = outlineSize_;
    relayout();
}

void Label::disableEffect()
{
    outlineSize_ = 0;
    ttfConfig_.outlineSize = 0;
    relayout();
}

bool Label::isEmptyLabel() const
{
    // Both tests are needed: with a font set, an empty text still has a layout, one line high.
    return !layout_ || codes_.empty();
}

} // namespace engine
