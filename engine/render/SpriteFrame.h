#pragma once
// One picture of a sprite sheet (or a whole texture): which part of which texture, how it was
// trimmed and whether the sheet stores it turned.
//
// All sizes are in texture pixels (= design units at scale 1):
//  - rect: where the trimmed picture lies in the texture, origin top left; its size is the picture
//    upright, so a rotated frame covers rect.size.height × rect.size.width pixels of the texture.
//  - rotated: the sheet stores the picture turned 90° clockwise.
//  - offset: how far the centre of the trimmed picture lies from the centre of the untrimmed one,
//    x to the right and y upward, as sheet packers write it.
//  - originalSize: the untrimmed size, which is a sprite's content size.
// Reference counted; holds its texture. Main thread only.

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/base/Types.h"

#include <string>

namespace engine
{

class SpriteFrame : public Ref
{
  public:
    // Autoreleased; nullptr for a null texture.
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false,
                                          const Vec2& offset = Vec2(), const Size& originalSize = Size());
    // The frame of a picture file via the texture cache; nullptr (one log line) when it cannot load.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);

    // originalSize zero: the rect's size.
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);

    Texture* getTexture() const
    {
        return texture_.get();
    }
    const Rect& getRect() const
    {
        return rect_;
    }
    bool isRotated() const
    {
        return rotated_;
    }
    const Vec2& getOffset() const
    {
        return offset_;
    }
    const Size& getOriginalSize() const
    {
        return originalSize_;
    }
    // Where the trimmed picture lies inside the untrimmed one, origin bottom left, y up: the quad
    // a sprite draws in its own coordinates.
    Rect getTrimmedRectInOriginal() const;

  private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

} // namespace engine
