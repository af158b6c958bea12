#include "engine/text/Label.h"

#include "engine/text/BitmapFont.h"
#include "engine/io/FileUtils.h"
#include "engine/text/FontSystem.h"
#include "engine/text/FontTTF.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr const char* TAG = "FONT";
constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr int MAX_SHRINK_STEPS = 64;

// UTF-8 to code points; a malformed sequence becomes one U+FFFD per bad byte.
std::vector<char32_t> decodeUtf8(const std::string& text)
{
    std::vector<char32_t> codes;
    codes.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        if (lead < 0x80)
            code = lead;
        else if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            code = lead & 0x1F;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            code = lead & 0x0F;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            code = lead & 0x07;
        }
        else
        {
            codes.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        if (i + static_cast<size_t>(extra) >= text.size())
        {
            codes.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid)
        {
            codes.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        codes.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return codes;
}

} // namespace

// One code point of the text, in font pixels of the text block (origin top left, y down).
struct Label::Placement
{
    char32_t code = 0;
    bool placed = false; // false for line breaks and for the spaces where lines were broken
    float x = 0.0f;      // the glyph cell
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    const BitmapFont::Glyph* bmGlyph = nullptr;
};

struct Label::Layout
{
    std::vector<Placement> letters;
    float blockWidth = 0.0f; // font pixels
    float blockHeight = 0.0f;
    float scale = 1.0f;    // design units per font pixel
    float fontSize = 0.0f; // the size laid out at
    int lines = 0;
    FontTTF* ttf = nullptr;
    BitmapFont* bm = nullptr;
    Vec2 blockOrigin; // top-left of the block in the content box, design units, y down
    Size contentSize;
};

Label* Label::create()
{
    auto* label = new Label();
    return autoreleaseIfInit(label, label->init());
}

Label* Label::createWithLayout(const std::string& text, TextHAlignment hAlignment, TextVAlignment vAlignment,
                              const Size& dimensions, float maxLineWidth)
{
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
    Label* label = createWithLayout(text, hAlignment, TextVAlignment::TOP, Size(),
                                    static_cast<float>(std::max(0, maxLineWidth)));
    if (!label->setTTFConfig(config))
        return nullptr;
    return label;
}

Label* Label::createWithBMFont(const std::string& bmfontFilePath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    Label* label = createWithLayout(text, hAlignment, TextVAlignment::TOP, Size(),
                                    static_cast<float>(std::max(0, maxLineWidth)));
    if (!label->setBMFontFilePath(bmfontFilePath, imageOffset))
        return nullptr;
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    Label* label = createWithLayout(text, hAlignment, vAlignment, dimensions, 0.0f);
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
    textColor_ = color;
    relayout();
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    outlineColor_ = outlineColor;
    if (outlineSize > 0)
        outlineSize_ = outlineSize;
    else if (outlineSize_ <= 0)
        outlineSize_ = 1;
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
    return !layout_ || codes_.empty();
}

// ---------------------------------------------------------------------------------------------
// Layout.

bool Label::layoutWith(float ttfSize, float bmScale, Layout& out, float rasterScale) const
{
    out = Layout();
    const bool bitmap = labelType_ == LabelType::BMFONT;
    if (bitmap)
    {
        out.bm = bmFont_;
        if (out.bm == nullptr)
            return false;
        out.scale = bmScale;
        out.fontSize = out.bm->getFontSize() * bmScale;
    }
    else
    {
        const std::string& file = labelType_ == LabelType::TTF ? ttfConfig_.fontFilePath : systemFontFile_;
        const int outline =
            outlineSize_ > 0
                ? std::max(1, static_cast<int>(std::lround(static_cast<float>(outlineSize_) * rasterScale)))
                : 0;
        out.ttf = FontTTF::get(file, ttfSize * rasterScale, outline);
        if (out.ttf == nullptr)
            return false;
        out.scale = 1.0f / rasterScale;
        out.fontSize = static_cast<float>(out.ttf->getPixelSize()) * out.scale;
    }

    auto advance = [&](char32_t previous, char32_t code) -> float {
        if (bitmap)
        {
            const BitmapFont::Glyph* glyph = out.bm->getGlyph(code);
            const int kerning = previous != 0 ? out.bm->getKerning(previous, code) : 0;
            return static_cast<float>((glyph != nullptr ? glyph->xAdvance : 0) + kerning);
        }
        const int kerning = previous != 0 ? out.ttf->getKerning(previous, code) : 0;
        return static_cast<float>(out.ttf->getAdvance(code) + kerning);
    };

    // Break into lines: at "\n", and at the last space before a letter that would pass the width.
    const float wrapDesign = dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_;
    const float wrapPixels = wrapDesign > 0.0f ? wrapDesign / out.scale : 0.0f;
    const float padding = bitmap ? 0.0f : static_cast<float>(out.ttf->getOutline());
    struct Line
    {
        size_t begin;
        size_t end;
    };
    std::vector<Line> lines;
    size_t lineStart = 0;
    std::ptrdiff_t lastSpace = -1;
    float pen = 0.0f;
    char32_t previous = 0;
    for (size_t i = 0; i < codes_.size(); ++i)
    {
        const char32_t code = codes_[i];
        if (code == U'\n')
        {
            lines.push_back({lineStart, i});
            lineStart = i + 1;
            lastSpace = -1;
            pen = 0.0f;
            previous = 0;
            continue;
        }
        if (code == U'\r')
            continue; // "\r\n" breaks once; a carriage return takes no room
        float step = advance(previous, code);
        if (wrapPixels > 0.0f && code != U' ' && pen + step + 2.0f * padding > wrapPixels && lastSpace >= 0 &&
            static_cast<size_t>(lastSpace) >= lineStart)
        {
            lines.push_back({lineStart, static_cast<size_t>(lastSpace)});
            lineStart = static_cast<size_t>(lastSpace) + 1;
            lastSpace = -1;
            pen = 0.0f;
            previous = 0;
            for (size_t k = lineStart; k < i; ++k)
            {
                pen += advance(previous, codes_[k]);
                previous = codes_[k];
            }
            step = advance(previous, code);
        }
        if (code == U' ')
            lastSpace = static_cast<std::ptrdiff_t>(i);
        pen += step;
        previous = code;
    }
    lines.push_back({lineStart, codes_.size()});

    // Place the glyph cells line by line.
    const float lineHeight =
        bitmap ? static_cast<float>(out.bm->getLineHeight()) : static_cast<float>(out.ttf->getLineHeight());
    const float lineSkip =
        (bitmap ? lineHeight : static_cast<float>(out.ttf->getLineSkip())) + lineSpacing_ / out.scale;
    out.letters.resize(codes_.size());
    for (size_t i = 0; i < codes_.size(); ++i)
        out.letters[i].code = codes_[i];
    std::vector<float> lineWidths;
    for (size_t l = 0; l < lines.size(); ++l)
    {
        const float top = static_cast<float>(l) * lineSkip;
        pen = padding;
        previous = 0;
        for (size_t i = lines[l].begin; i < lines[l].end; ++i)
        {
            Placement& letter = out.letters[i];
            const char32_t code = codes_[i];
            if (code == U'\r')
                continue;
            const float kerned = advance(previous, code);
            if (bitmap)
            {
                const BitmapFont::Glyph* glyph = out.bm->getGlyph(code);
                const float kerning = kerned - static_cast<float>(glyph != nullptr ? glyph->xAdvance : 0);
                letter.bmGlyph = glyph;
                letter.x = pen + kerning + static_cast<float>(glyph != nullptr ? glyph->xOffset : 0);
                letter.y = top + static_cast<float>(glyph != nullptr ? glyph->yOffset : 0);
                letter.width = glyph != nullptr ? glyph->rect.size.width : kerned;
                letter.height = glyph != nullptr ? glyph->rect.size.height : lineHeight;
                if (glyph == nullptr || glyph->rect.size.width <= 0.0f || glyph->rect.size.height <= 0.0f)
                {
                    letter.y = top;
                    letter.width = std::max(0.0f, kerned);
                    letter.height = lineHeight;
                }
            }
            else
            {
                const float kerning = kerned - static_cast<float>(out.ttf->getAdvance(code));
                letter.x = pen + kerning + static_cast<float>(out.ttf->getGlyphLeft(code));
                letter.y = top;
                letter.width = static_cast<float>(out.ttf->getGlyphWidth(code));
                letter.height = lineHeight;
            }
            letter.placed = true;
            pen += kerned;
            previous = code;
        }
        lineWidths.push_back(pen + padding);
    }
    out.lines = static_cast<int>(lines.size());
    out.blockWidth = 0.0f;
    for (float width : lineWidths)
        out.blockWidth = std::max(out.blockWidth, width);
    out.blockHeight = static_cast<float>(lines.size() - 1) * lineSkip + lineHeight;
    if (codes_.empty())
        out.blockWidth = 0.0f;

    // Align each line inside the block.
    for (size_t l = 0; l < lines.size(); ++l)
    {
        float shift = 0.0f;
        if (hAlignment_ == TextHAlignment::CENTER)
            shift = (out.blockWidth - lineWidths[l]) * 0.5f;
        else if (hAlignment_ == TextHAlignment::RIGHT)
            shift = out.blockWidth - lineWidths[l];
        for (size_t i = lines[l].begin; i < lines[l].end; ++i)
            out.letters[i].x += shift;
    }

    // The box and where the block lies in it (design units).
    const float textWidth = out.blockWidth * out.scale;
    const float textHeight = out.blockHeight * out.scale;
    Size box(textWidth, textHeight);
    if (dimensions_.width > 0.0f)
        box.width = dimensions_.width;
    if (dimensions_.height > 0.0f && overflow_ != Overflow::RESIZE_HEIGHT)
        box.height = dimensions_.height;
    out.contentSize = box;
    float x = 0.0f;
    if (hAlignment_ == TextHAlignment::CENTER)
        x = (box.width - textWidth) * 0.5f;
    else if (hAlignment_ == TextHAlignment::RIGHT)
        x = box.width - textWidth;
    float y = 0.0f;
    if (vAlignment_ == TextVAlignment::CENTER)
        y = (box.height - textHeight) * 0.5f;
    else if (vAlignment_ == TextVAlignment::BOTTOM)
        y = box.height - textHeight;
    out.blockOrigin = Vec2(x, y);
    return true;
}

void Label::relayout()
{
    textureDirty_ = true;
    texture_ = RefPtr<Texture>();
    rasterLayout_.reset();
    auto layout = std::make_unique<Layout>();
    const bool bitmap = labelType_ == LabelType::BMFONT;
    float ttfSize = labelType_ == LabelType::TTF ? ttfConfig_.fontSize : systemFontSize_;
    float bmScale = 1.0f;
    // A label without a font yet (create(), then setString before the font) is quietly empty.
    const bool noFontYet = (labelType_ == LabelType::TTF && ttfConfig_.fontFilePath.empty()) ||
                           (labelType_ == LabelType::BMFONT && bmFontPath_.empty());
    // Looked up once per layout, so that a missing font is reported once.
    bmFont_ = bitmap && !noFontYet ? BitmapFont::get(bmFontPath_, bmImageOffset_) : nullptr;
    if (bmFont_ != nullptr && bmFontSize_ > 0.0f && bmFont_->getFontSize() > 0.0f)
        bmScale = bmFontSize_ / bmFont_->getFontSize();
    bool ok = !noFontYet && layoutWith(ttfSize, bmScale, *layout);

    const bool boxed = dimensions_.width > 0.0f || dimensions_.height > 0.0f;
    if (ok && overflow_ == Overflow::SHRINK && boxed && !codes_.empty())
    {
        auto fits = [&](const Layout& candidate) {
            const float w = candidate.blockWidth * candidate.scale;
            const float h = candidate.blockHeight * candidate.scale;
            return (dimensions_.width <= 0.0f || w <= dimensions_.width + 0.01f) &&
                   (dimensions_.height <= 0.0f || h <= dimensions_.height + 0.01f);
        };
        for (int step = 0; step < MAX_SHRINK_STEPS && !fits(*layout); ++step)
        {
            const float w = layout->blockWidth * layout->scale;
            const float h = layout->blockHeight * layout->scale;
            float factor = 1.0f;
            if (dimensions_.width > 0.0f && w > dimensions_.width)
                factor = std::min(factor, dimensions_.width / w);
            if (dimensions_.height > 0.0f && h > dimensions_.height)
                factor = std::min(factor, dimensions_.height / h);
            if (bitmap)
            {
                bmScale *= factor * (step == 0 ? 1.0f : 0.98f);
            }
            else
            {
                // The largest integer size that fits: start from the proportional guess, then
                // step down, since glyph sizes do not scale exactly with the font size.
                const float guess = std::floor(layout->fontSize * factor);
                const float next = std::min(guess, layout->fontSize - 1.0f);
                if (next < 1.0f)
                    break;
                ttfSize = next;
            }
            if (!layoutWith(ttfSize, bmScale, *layout))
            {
                ok = false;
                break;
            }
        }
    }

    ttfFont_ = ok ? layout->ttf : nullptr;
    bmFont_ = ok ? layout->bm : nullptr;
    removeLetters();
    if (!ok)
    {
        layout_.reset();
        lineCount_ = 0;
        setContentSize(dimensions_);
        return;
    }
    lineCount_ = layout->lines;
    setContentSize(layout->contentSize);
    layout_ = std::move(layout);
    if (letterMode_)
        buildLetters();
    Node::markChanged();
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void Label::renderTexture(float outputScale)
{
    textureDirty_ = false;
    textureScale_ = outputScale;
    texture_ = RefPtr<Texture>();
    rasterLayout_.reset();
    if (!layout_ || codes_.empty())
        return;
    if (layout_->ttf != nullptr && outputScale > 0.0f && std::fabs(outputScale - 1.0f) > 0.02f)
    {
        auto raster = std::make_unique<Layout>();
        if (layoutWith(layout_->fontSize, 1.0f, *raster, outputScale))
            rasterLayout_ = std::move(raster);
    }
    const Layout& source = rasterLayout_ ? *rasterLayout_ : *layout_;

    // Each glyph's picture and where it goes; the texture covers all of them, since some reach
    // past their line cells (an underscore at small sizes, an outline, a kerned overhang).
    struct Piece
    {
        SDL_Surface* picture;
        SDL_Rect part;
        int x;
        int y;
    };
    std::vector<Piece> pieces;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = source.blockWidth;
    float maxY = source.blockHeight;
    for (const Placement& letter : source.letters)
    {
        if (!letter.placed)
            continue;
        Piece piece{nullptr, SDL_Rect{0, 0, 0, 0}, static_cast<int>(std::lround(letter.x)),
                    static_cast<int>(std::lround(letter.y))};
        if (source.bm != nullptr)
        {
            const BitmapFont::Glyph* glyph = letter.bmGlyph;
            Texture* page = glyph != nullptr ? source.bm->getPage(glyph->page) : nullptr;
            if (page == nullptr || glyph->rect.size.width <= 0.0f || glyph->rect.size.height <= 0.0f)
                continue;
            piece.picture = page->getSurface();
            piece.part = SDL_Rect{static_cast<int>(glyph->rect.origin.x), static_cast<int>(glyph->rect.origin.y),
                                  static_cast<int>(glyph->rect.size.width), static_cast<int>(glyph->rect.size.height)};
        }
        else
        {
            piece.picture = source.ttf->getGlyph(letter.code, textColor_, outlineColor_);
            if (piece.picture == nullptr)
                continue;
            piece.part = SDL_Rect{0, 0, piece.picture->w, piece.picture->h};
        }
        minX = std::min(minX, static_cast<float>(piece.x));
        minY = std::min(minY, static_cast<float>(piece.y));
        maxX = std::max(maxX, static_cast<float>(piece.x + piece.part.w));
        maxY = std::max(maxY, static_cast<float>(piece.y + piece.part.h));
        pieces.push_back(piece);
    }
    const int left = static_cast<int>(std::floor(minX));
    const int top = static_cast<int>(std::floor(minY));
    const int width = static_cast<int>(std::ceil(maxX)) - left;
    const int height = static_cast<int>(std::ceil(maxY)) - top;
    if (width <= 0 || height <= 0 || pieces.empty())
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
    {
        ENGINE_LOG_WARN(TAG, "cannot make a %d x %d text surface: %s", width, height, SDL_GetError());
        return;
    }
    SDL_FillRect(surface, nullptr, 0);
    const Color4B modulate = source.bm != nullptr ? textColor_ : Color4B(255, 255, 255, 255);
    for (const Piece& piece : pieces)
        blendSurfaceOver(piece.picture, &piece.part, surface, piece.x - left, piece.y - top, modulate);
    textureBounds_ =
        Rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width), static_cast<float>(height));
    auto* texture = new Texture();
    if (!texture->initWithSurface(surface))
    {
        SDL_FreeSurface(surface);
        delete texture;
        return;
    }
    texture_ = texture;
    texture->release(); // the RefPtr holds it
    ++textureRenderCount_;
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (letterMode_ || !layout_)
        return;
    const float outputScale = renderer.getDesignScale();
    if (textureDirty_ || std::fabs(outputScale - textureScale_) > 0.001f)
        renderTexture(outputScale);
    if (!texture_)
        return;
    const Layout& drawn = rasterLayout_ ? *rasterLayout_ : *layout_;
    // Design units per texture pixel: the texture's block is laid over the design layout's block,
    // so a texture rasterised at the output's size covers exactly what the layout promises.
    const float designWidth = layout_->blockWidth * layout_->scale;
    const float designHeight = layout_->blockHeight * layout_->scale;
    const float sx = drawn.blockWidth > 0.0f ? designWidth / drawn.blockWidth : drawn.scale;
    const float sy = drawn.blockHeight > 0.0f ? designHeight / drawn.blockHeight : drawn.scale;
    const Size& box = getContentSize();
    // The texture in node coordinates (y up), and the part of it to show.
    const float localTop = layout_->blockOrigin.y + textureBounds_.origin.y * sy;
    const float localHeight = textureBounds_.size.height * sy;
    Rect local(layout_->blockOrigin.x + textureBounds_.origin.x * sx, box.height - localTop - localHeight,
               textureBounds_.size.width * sx, localHeight);
    Rect source(0.0f, 0.0f, textureBounds_.size.width, textureBounds_.size.height);
    if (overflow_ == Overflow::CLAMP && (dimensions_.width > 0.0f || dimensions_.height > 0.0f))
    {
        const float minX = std::max(local.getMinX(), 0.0f);
        const float maxX = std::min(local.getMaxX(), box.width);
        const float minY = std::max(local.getMinY(), 0.0f);
        const float maxY = std::min(local.getMaxY(), box.height);
        if (maxX <= minX || maxY <= minY)
            return;
        source =
            Rect((minX - local.getMinX()) / sx, (local.getMaxY() - maxY) / sy, (maxX - minX) / sx, (maxY - minY) / sy);
        local = Rect(minX, minY, maxX - minX, maxY - minY);
    }
    const Color3B color = getDisplayedColor();
    renderer.drawTexture(texture_.get(), source, false, nodeToWorld, local,
                         Color4B(color.r, color.g, color.b, getDisplayedOpacity()));
}

// ---------------------------------------------------------------------------------------------
// Letters.

Sprite* Label::getLetter(int index)
{
    if (!letterMode_)
    {
        letterMode_ = true;
        buildLetters();
    }
    if (index < 0 || static_cast<size_t>(index) >= letters_.size())
        return nullptr;
    return letters_[static_cast<size_t>(index)];
}

void Label::removeLetters()
{
    for (Sprite* letter : letters_)
        if (letter != nullptr)
            removeChild(letter, true);
    letters_.clear();
}

void Label::buildLetters()
{
    removeLetters();
    if (!layout_)
        return;
    const float scale = layout_->scale;
    const Size& box = getContentSize();
    letters_.reserve(layout_->letters.size());
    for (const Placement& letter : layout_->letters)
    {
        if (letter.code == U'\n')
        {
            letters_.push_back(nullptr);
            continue;
        }
        Sprite* sprite = nullptr;
        float width = letter.width;
        float height = letter.height;
        if (layout_->bm != nullptr)
        {
            const BitmapFont::Glyph* glyph = letter.bmGlyph;
            Texture* page = glyph != nullptr ? layout_->bm->getPage(glyph->page) : nullptr;
            if (page != nullptr && glyph->rect.size.width > 0.0f && glyph->rect.size.height > 0.0f)
                sprite = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(page, glyph->rect));
            if (sprite != nullptr)
            {
                sprite->setColor(Color3B{textColor_.r, textColor_.g, textColor_.b});
                sprite->setOpacity(textColor_.a);
            }
        }
        else if (SDL_Surface* glyph = layout_->ttf->getGlyph(letter.code, textColor_, outlineColor_))
        {
            // Centred on its own picture, which may reach past the line cell.
            width = static_cast<float>(glyph->w);
            height = static_cast<float>(glyph->h);
            auto* texture = new Texture();
            SDL_Surface* copy = SDL_DuplicateSurface(glyph);
            if (copy != nullptr && texture->initWithSurface(copy))
                sprite = Sprite::createWithTexture(texture);
            else if (copy != nullptr)
                SDL_FreeSurface(copy);
            texture->release(); // the sprite holds it, or it goes
        }
        if (sprite == nullptr)
        {
            sprite = Sprite::create();
            sprite->setContentSize(Size(letter.width, letter.height));
        }
        sprite->setScale(scale);
        if (!letter.placed)
            sprite->setVisible(false);
        const float centreX = layout_->blockOrigin.x + (letter.x + width * 0.5f) * scale;
        const float centreY = box.height - layout_->blockOrigin.y - (letter.y + height * 0.5f) * scale;
        sprite->setPosition(centreX, centreY);
        addChild(sprite);
        letters_.push_back(sprite);
    }
}

} // namespace engine
