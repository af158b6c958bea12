/*
 * Turns a file, a texture or a named frame into one SpriteFrame and draws it in the node's content
 * box. The creators each run one init method on a new sprite, and every source ends in
 * setSpriteFrame(SpriteFrame*), which also resets the content size. A size meant to stretch the
 * picture must therefore be set after the frame. draw() combines frame, flips, size, colour and
 * program into a single textured rectangle for the renderer.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine
{

namespace
{

// Shared tail of the creators: runs the given init step and passes its result on with the new
// sprite.
template <class F> Sprite* finish(Sprite* sprite, F&& initialise)
{
    return autoreleaseIfInit(sprite, initialise(sprite));
}

} // namespace

Sprite* Sprite::create()
{
    return finish(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename)
{
    return finish(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame)
    {
        ENGINE_LOG_WARN("SPRITES", "no sprite frame named '%s'", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    return finish(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture* texture)
{
    return finish(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

bool Sprite::init()
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& filename)
{
    // TextureCache/Image report the failure (one line).
    Texture* texture = TextureCache::getInstance().addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    // The null test comes first, so a missing frame fails before any node setup.
    if (!frame || !init())
        return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture)
{
    if (!texture || !init())
        return false;
    setTexture(texture);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
        return;
    frame_ = frame;
    // Overwrites the content size on each call, so an earlier stretch is lost even when the same
    // frame is set again.
    setContentSize(frame->getOriginalSize());
    markChanged();
}

void Sprite::setSpriteFrame(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame)
    {
        ENGINE_LOG_WARN("SPRITES", "no sprite frame named '%s'", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setTexture(Texture* texture)
{
    if (!texture)
        return;
    // Wraps the texture in a new frame covering all of it: 64x32 pixels give the rectangle (0, 0,
    // 64, 32). The size is taken now, so the frame does not follow a later change of the texture's
    // dimensions.
    setSpriteFrame(SpriteFrame::createWithTexture(
        texture, Rect(0.0f, 0.0f, static_cast<float>(texture->getPixelsWide()),
                      static_cast<float>(texture->getPixelsHigh()))));
}

void Sprite::setTexture(const std::string& filename)
{
    if (Texture* texture = TextureCache::getInstance().addImage(filename))
        setTexture(texture);
}

Texture* Sprite::getTexture() const
{
    return frame_ ? frame_->getTexture() : nullptr;
}

void Sprite::setProgram(Program program)
{
    if (program_ != program)
        markChanged();
    program_ = program;
}

void Sprite::setFlippedX(bool flipped)
{
    flippedX_ = flipped;
    markChanged();
}

void Sprite::setFlippedY(bool flipped)
{
    flippedY_ = flipped;
    markChanged();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!frame_)
        return;
    const uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0)
        return;
    AffineTransform transform = nodeToWorld;
    const Size& size = getContentSize();
    // Maps x to width - x: in a box 100 wide, 10 lands on 90. Using the content size rather than
    // the frame's keeps a stretched picture inside its box when mirrored; the vertical flip does
    // the same with the height.
    if (flippedX_)
        transform = transform.concat(AffineTransform{-1.0f, 0.0f, 0.0f, 1.0f, size.width, 0.0f});
    if (flippedY_)
        transform = transform.concat(AffineTransform{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, size.height});
    // The frame fills the content box: a content size other than the frame's own stretches it.
    Rect local = frame_->getTrimmedRectInOriginal();
    const Size& original = frame_->getOriginalSize();
    // The positive checks guard the divisions below. The trimmed rectangle scales in position as
    // well as size: with an original width of 100 and a content width of 50, x 10 and width 80
    // become 5 and 40.
    if (original.width > 0.0f && original.height > 0.0f &&
        (size.width != original.width || size.height != original.height))
    {
        const float sx = size.width / original.width;
        const float sy = size.height / original.height;
        local = Rect(local.origin.x * sx, local.origin.y * sy, local.size.width * sx, local.size.height * sy);
    }
    renderer.drawTexture(frame_->getTexture(), frame_->getRect(), frame_->isRotated(), transform, local,
                         Color4B(getDisplayedColor(), opacity), program_ == Program::Grey);
}

} // namespace engine
