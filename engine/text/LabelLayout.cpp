// Label: line breaking, glyph placement and shrinking a text into its box.

#include "engine/text/Label_local.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// Takes the place of each byte that cannot be decoded, so broken input still yields letters to
// count and index.
constexpr char32_t REPLACEMENT = 0xFFFD;
// Upper limit on layout attempts, so that shrinking ends even for a text that never fits.
constexpr int MAX_SHRINK_STEPS = 64;

} // namespace

// Turns UTF-8 bytes into code points, one entry per letter. A malformed sequence costs only its
// first byte, and decoding resumes at the next one. Example: 0xC3 0xA9 has one extra byte; 0xC3 &
// 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
std::vector<char32_t> labeldetail::decodeUtf8(const std::string& text)
{
    std::vector<char32_t> codes;
    // Every pass consumes at least one byte and adds one code, so the byte count is an upper
    // bound.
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
            // Reached by a continuation byte without a lead, and by lead values of 0xF8 and above.
            codes.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        // The last byte of the sequence must lie inside the text. A text ending in 0xE2 0x82 lacks
        // its third byte and gives two replacements, one per byte.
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
            // Skips the lead byte alone so that the byte which broke the sequence is read afresh:
            // 0xC3 followed by "A" gives a replacement and then "A".
            ++i;
            continue;
        }
        codes.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return codes;
}

// Lays the text out once at the given size and fills `out`: line breaks, glyph cells, alignment,
// box. Cells are in font pixels from the top left of the text block, and out.scale converts them
// to design units; contentSize and blockOrigin are already in design units. It changes no field of
// the label, so relayout() can try several sizes. It returns false only when there is no font.
bool Label::layoutWith(float ttfSize, float bmScale, Layout& out, float rasterScale) const
{
    // The shrink loop passes the same object again, so results of the previous attempt must be
    // cleared.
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
        // The outline grows with the raster scale but never rounds away: 1 at a scale of 0.4 would
        // give 0, and is kept at 1.
        const int outline =
            outlineSize_ > 0
                ? std::max(1, static_cast<int>(std::lround(static_cast<float>(outlineSize_) * rasterScale)))
                : 0;
        out.ttf = FontTTF::get(file, ttfSize * rasterScale, outline);
        if (out.ttf == nullptr)
            return false;
        // Undoes the raster scale: a size of 24 at scale 1.5 asks for a 36 pixel font, whose
        // measures are then divided by 1.5.
        out.scale = 1.0f / rasterScale;
        out.fontSize = static_cast<float>(out.ttf->getPixelSize()) * out.scale;
    }

    // Pen movement for one letter, including kerning against the one before. A `previous` of 0
    // marks the start of a line, where no kerning applies.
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
    // The pen counts font pixels, so the width must too: 200 design units at a scale of 0.5 allow
    // 400 pixels.
    const float wrapPixels = wrapDesign > 0.0f ? wrapDesign / out.scale : 0.0f;
    const float padding = bitmap ? 0.0f : static_cast<float>(out.ttf->getOutline());
    // A half-open range of indices into codes_. The line break or space that ended the line
    // belongs to no range.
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
        // A space never triggers a break itself, so it may hang over the edge. A word with no
        // space before it on its line runs past the width rather than being split.
        if (wrapPixels > 0.0f && code != U' ' && pen + step + 2.0f * padding > wrapPixels && lastSpace >= 0 &&
            static_cast<size_t>(lastSpace) >= lineStart)
        {
            lines.push_back({lineStart, static_cast<size_t>(lastSpace)});
            lineStart = static_cast<size_t>(lastSpace) + 1;
            lastSpace = -1;
            pen = 0.0f;
            previous = 0;
            // Letters after the space were measured on the old line, so the pen is rebuilt from
            // the new start without kerning against the space. With advances of 10 and a width of
            // 50, "ab cdef" breaks at "e": "ab" ends, "cd" is measured again as 20, and "e" brings
            // the pen to 30.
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
    // Added even when empty, so there is at least one line and `lines.size() - 1` below cannot
    // wrap around. "a\n" gives two lines.
    lines.push_back({lineStart, codes_.size()});

    // Place the glyph cells line by line.
    const float lineHeight =
        bitmap ? static_cast<float>(out.bm->getLineHeight()) : static_cast<float>(out.ttf->getLineHeight());
    const float lineSkip =
        (bitmap ? lineHeight : static_cast<float>(out.ttf->getLineSkip())) + lineSpacing_ / out.scale;
    // One entry per code point, breaks included, so that a letter's index equals its index in
    // codes_. Entries outside every line are not marked as placed.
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
                // Recovers the kerning from the combined step, because it shifts this glyph as
                // well as the pen. An advance of 10 with kerning -2 draws the glyph 2 pixels
                // further left and moves the pen by 8.
                const float kerning = kerned - static_cast<float>(glyph != nullptr ? glyph->xAdvance : 0);
                letter.bmGlyph = glyph;
                letter.x = pen + kerning + static_cast<float>(glyph != nullptr ? glyph->xOffset : 0);
                letter.y = top + static_cast<float>(glyph != nullptr ? glyph->yOffset : 0);
                letter.width = glyph != nullptr ? glyph->rect.size.width : kerned;
                letter.height = glyph != nullptr ? glyph->rect.size.height : lineHeight;
                // A space or an unknown character has no picture, so it gets a cell of its advance
                // width and the full line height. Negative kerning must not make that width
                // negative.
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
                // TrueType cells span the whole line height, so they start at the top of the line,
                // unlike bitmap glyphs with their own yOffset.
                letter.y = top;
                letter.width = static_cast<float>(out.ttf->getGlyphWidth(code));
                letter.height = lineHeight;
            }
            letter.placed = true;
            pen += kerned;
            previous = code;
        }
        // The pen began at `padding`, so adding it again leaves room for the outline on both
        // sides.
        lineWidths.push_back(pen + padding);
    }
    out.lines = static_cast<int>(lines.size());
    out.blockWidth = 0.0f;
    for (float width : lineWidths)
        out.blockWidth = std::max(out.blockWidth, width);
    // The last line counts with its full height instead of the skip: three lines with skip 20 and
    // height 24 make 64.
    out.blockHeight = static_cast<float>(lines.size() - 1) * lineSkip + lineHeight;
    // Otherwise an outlined empty text would be as wide as its two paddings. The height stays one
    // line.
    if (codes_.empty())
        out.blockWidth = 0.0f;

    // Align each line inside the block.
    for (size_t l = 0; l < lines.size(); ++l)
    {
        // Alignment takes two steps: lines within the block here, the block within the box below.
        // A centred line of 60 in a block of 100 shifts by 20; in a box of 200 the block then
        // starts at 50.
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
    // Each axis takes the text's size unless a dimension fixes it. RESIZE_HEIGHT ignores the fixed
    // height, which leaves nothing to align vertically.
    Size box(textWidth, textHeight);
    if (dimensions_.width > 0.0f)
        box.width = dimensions_.width;
    if (dimensions_.height > 0.0f && overflow_ != Overflow::RESIZE_HEIGHT)
        box.height = dimensions_.height;
    out.contentSize = box;
    // The offset may be negative: a text 120 wide centred in a box of 100 starts at -10 and
    // overhangs equally on both sides.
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

// Rebuilds everything derived from the label's settings: finds the font, lays out, shrinks if
// asked, then publishes the result. Work happens in a local Layout, and layout_ is replaced only
// once the outcome is known.
void Label::relayout()
{
    // The texture and raster layout belong to the old state, so they go first, whichever way the
    // function ends.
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
    // Scale from the font's own size to the wanted one, such as 24 / 32 = 0.75. The last test
    // prevents a division by zero.
    if (bmFont_ != nullptr && bmFontSize_ > 0.0f && bmFont_->getFontSize() > 0.0f)
        bmScale = bmFontSize_ / bmFont_->getFontSize();
    // Must follow the bmFont_ lookup above, since layoutWith() reads that field for bitmap fonts.
    bool ok = !noFontYet && layoutWith(ttfSize, bmScale, *layout);

    // Only dimensions make a box to shrink into; a maximum line width alone does not.
    const bool boxed = dimensions_.width > 0.0f || dimensions_.height > 0.0f;
    if (ok && overflow_ == Overflow::SHRINK && boxed && !codes_.empty())
    {
        // The 0.01 tolerance keeps rounding errors from shrinking a text that fits exactly. An
        // axis without a dimension always fits.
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
            // The tighter axis decides: a text of 300 × 50 in a box of 200 × 40 gives 0.667 and
            // 0.8, so 0.667 is used.
            float factor = 1.0f;
            if (dimensions_.width > 0.0f && w > dimensions_.width)
                factor = std::min(factor, dimensions_.width / w);
            if (dimensions_.height > 0.0f && h > dimensions_.height)
                factor = std::min(factor, dimensions_.height / h);
            if (bitmap)
            {
                // A smaller scale leaves more font pixels per line, so lines may break elsewhere
                // and the ratio is only an estimate. Later attempts take a further 2% off to be
                // sure of closing in.
                bmScale *= factor * (step == 0 ? 1.0f : 0.98f);
            }
            else
            {
                // The largest integer size that fits: start from the proportional guess, then
                // step down, since glyph sizes do not scale exactly with the font size.
                const float guess = std::floor(layout->fontSize * factor);
                // Goes down by at least 1 per attempt, so the loop makes progress even when the
                // guess is barely smaller. Size 40 with factor 0.667 gives 26.
                const float next = std::min(guess, layout->fontSize - 1.0f);
                // No size below 1 is tried; the last layout is kept although it does not fit.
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

    // Taken from the final layout, so after shrinking this is the font at the reduced size. On
    // failure both pointers become null, which setTTFConfig() and setBMFontFilePath() report as
    // false.
    ttfFont_ = ok ? layout->ttf : nullptr;
    bmFont_ = ok ? layout->bm : nullptr;
    // Done before the failure check, so that no sprites of the old text remain in either case.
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
    // The local pointer is empty from here on, so lines and contentSize have to be read before
    // this.
    layout_ = std::move(layout);
    if (letterMode_)
        buildLetters();
    Node::markChanged();
}

} // namespace engine
