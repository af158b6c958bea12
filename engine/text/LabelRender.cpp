// Label: the text texture a static label draws, and the letter sprites of letter mode.

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label_local.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine
{

using labeldetail::TAG;

void Label::renderTexture(float outputScale)
{
    textureDirty_ = false;
    textureScale_ = outputScale;
    texture_ = RefPtr<Texture>();
    outlineTexture_ = RefPtr<Texture>();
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

    // An outlined TrueType text is rendered as two layers of the same size: the outline alone and
    // the fill alone. The node's colour (a tint) then reaches only the fill, and the outline keeps
    // its own colour, which is what keeps the text apart from a busy picture under it.
    const bool twoLayers = source.ttf != nullptr && source.ttf->getOutline() > 0;
    const Color4B clear(0, 0, 0, 0);

    // Each glyph's picture and where it goes; the texture covers all of them, since some reach
    // past their line cells (an underscore at small sizes, an outline, a kerned overhang).
    struct Piece
    {
        SDL_Surface* picture;
        SDL_Surface* stroke; // the outline layer's picture (two layers only)
        SDL_Rect part;
        float x; // whole pixels
        float y;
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
        Piece piece{nullptr, nullptr, SDL_Rect{0, 0, 0, 0}, std::round(letter.x), std::round(letter.y)};
        if (source.bm != nullptr)
        {
            const BitmapFont::Glyph* glyph = letter.bmGlyph;
            Texture* page = glyph != nullptr ? source.bm->getPage(glyph->page) : nullptr;
            if (page == nullptr || glyph->rect.size.width <= 0.0f || glyph->rect.size.height <= 0.0f)
                continue;
            // The font has checked that the rectangle lies inside its page.
            piece.picture = page->getSurface();
            piece.part = SDL_Rect{static_cast<int>(glyph->rect.origin.x), static_cast<int>(glyph->rect.origin.y),
                                  static_cast<int>(glyph->rect.size.width), static_cast<int>(glyph->rect.size.height)};
        }
        else if (twoLayers)
        {
            // Both pictures have the glyph's whole cell, outline included, so they line up.
            piece.picture = source.ttf->getGlyph(letter.code, textColor_, clear);
            piece.stroke = source.ttf->getGlyph(letter.code, clear, outlineColor_);
            if (piece.picture == nullptr || piece.stroke == nullptr)
                continue;
            piece.part = SDL_Rect{0, 0, piece.picture->w, piece.picture->h};
        }
        else
        {
            piece.picture = source.ttf->getGlyph(letter.code, textColor_, outlineColor_);
            if (piece.picture == nullptr)
                continue;
            piece.part = SDL_Rect{0, 0, piece.picture->w, piece.picture->h};
        }
        minX = std::min(minX, piece.x);
        minY = std::min(minY, piece.y);
        maxX = std::max(maxX, piece.x + static_cast<float>(piece.part.w));
        maxY = std::max(maxY, piece.y + static_cast<float>(piece.part.h));
        pieces.push_back(piece);
    }
    // Sized in float first: a long text or a large font may ask for more than an int holds, and
    // far more than any label needs.
    const float leftEdge = std::floor(minX);
    const float topEdge = std::floor(minY);
    const float fullWidth = std::ceil(maxX) - leftEdge;
    const float fullHeight = std::ceil(maxY) - topEdge;
    if (pieces.empty() || !(fullWidth > 0.0f) || !(fullHeight > 0.0f))
        return;
    if (!(fullWidth <= static_cast<float>(MAX_TEXTURE_SIDE) && fullHeight <= static_cast<float>(MAX_TEXTURE_SIDE) &&
          fullWidth * fullHeight <= static_cast<float>(MAX_TEXTURE_PIXELS)))
    {
        if (!oversizeReported_)
            ENGINE_LOG_WARN(TAG, "a text of %.0f x %.0f pixels is not drawn (at most %d a side, %d pixels)",
                            static_cast<double>(fullWidth), static_cast<double>(fullHeight), MAX_TEXTURE_SIDE,
                            MAX_TEXTURE_PIXELS);
        oversizeReported_ = true;
        return;
    }
    oversizeReported_ = false;
    const int left = static_cast<int>(leftEdge);
    const int top = static_cast<int>(topEdge);
    const int width = static_cast<int>(fullWidth);
    const int height = static_cast<int>(fullHeight);
    const Color4B modulate = source.bm != nullptr ? textColor_ : Color4B(255, 255, 255, 255);
    // One layer's texture: `pictureOf` picks the layer's picture of each piece.
    auto renderLayer = [&](SDL_Surface* Piece::*pictureOf) -> RefPtr<Texture> {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface == nullptr)
        {
            ENGINE_LOG_WARN(TAG, "cannot make a %d x %d text surface: %s", width, height, SDL_GetError());
            return RefPtr<Texture>();
        }
        SDL_FillRect(surface, nullptr, 0);
        for (const Piece& piece : pieces)
            blendSurfaceOver(piece.*pictureOf, &piece.part, surface, static_cast<int>(piece.x) - left,
                             static_cast<int>(piece.y) - top, modulate);
        auto* texture = new Texture();
        RefPtr<Texture> held(texture);
        texture->release(); // the RefPtr holds it
        if (!texture->initWithSurface(surface))
        {
            SDL_FreeSurface(surface);
            return RefPtr<Texture>();
        }
        return held;
    };
    RefPtr<Texture> fill = renderLayer(&Piece::picture);
    if (!fill)
        return;
    if (twoLayers)
    {
        outlineTexture_ = renderLayer(&Piece::stroke);
        if (!outlineTexture_)
            return;
    }
    textureBounds_ =
        Rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width), static_cast<float>(height));
    texture_ = fill;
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
    const uint8_t opacity = getDisplayedOpacity();
    if (outlineTexture_)
        renderer.drawTexture(outlineTexture_.get(), source, false, nodeToWorld, local, Color4B(255, 255, 255, opacity));
    renderer.drawTexture(texture_.get(), source, false, nodeToWorld, local,
                         Color4B(color.r, color.g, color.b, opacity));
}

// The first call switches the label to letter mode, even when the index turns out to be out of
// range. Indices count code points of the laid-out text, and a line break yields null.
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

// Makes one entry per placement, so that an index into letters_ matches the text: 'A', line break,
// 'B' become a sprite, null and a sprite. Positions come from the design layout, not the rastered
// one.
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
            // The texture takes over the surface it is given, while the glyph's surface belongs to
            // the font, so the texture gets a copy.
            SDL_Surface* copy = SDL_DuplicateSurface(glyph);
            if (copy != nullptr && texture->initWithSurface(copy))
                sprite = Sprite::createWithTexture(texture);
            else if (copy != nullptr)
                SDL_FreeSurface(copy);
            texture->release(); // the sprite holds it, or it goes
        }
        // A letter without a picture still gets an empty sprite of its cell's size, so callers
        // find a node at that index.
        if (sprite == nullptr)
        {
            sprite = Sprite::create();
            sprite->setContentSize(Size(letter.width, letter.height));
        }
        sprite->setScale(scale);
        if (!letter.placed)
            sprite->setVisible(false);
        // With a block origin x of 10, a letter at x 4 that is 12 wide and a scale of 0.5, the
        // centre is 10 + (4 + 6) * 0.5 = 15. The y line does the same and flips to y up.
        const float centreX = layout_->blockOrigin.x + (letter.x + width * 0.5f) * scale;
        const float centreY = box.height - layout_->blockOrigin.y - (letter.y + height * 0.5f) * scale;
        sprite->setPosition(centreX, centreY);
        addChild(sprite);
        letters_.push_back(sprite);
    }
}

} // namespace engine
