/*
 * Builds autoreleased frames that hold their texture, and works out where the trimmed picture sits
 * within the untrimmed one.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/TextureCache.h"

namespace engine
{

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize)
{
    auto* frame = new SpriteFrame();
    return autoreleaseIfInit(frame, frame->initWithTexture(texture, rect, rotated, offset, originalSize));
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect)
{
    Texture* texture = TextureCache::getInstance().addImage(filename);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

bool SpriteFrame::initWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize)
{
    if (!texture)
        return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // Both sides must be positive: an original size of 60 × 0 falls back to the rect's size.
    originalSize_ = (originalSize.width > 0.0f && originalSize.height > 0.0f) ? originalSize : rect.size;
    return true;
}

Rect SpriteFrame::getTrimmedRectInOriginal() const
{
    // Centres the trimmed picture, then shifts it: 60 × 40 in 100 × 80 with offset (5, -10) starts
    // at (25, 10).
    return Rect((originalSize_.width - rect_.size.width) * 0.5f + offset_.x,
                (originalSize_.height - rect_.size.height) * 0.5f + offset_.y, rect_.size.width, rect_.size.height);
}

} // namespace engine
