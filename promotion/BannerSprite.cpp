/*
 * Turns one anchored picture into a tappable link. init() builds the picture and the touch
 * listener that the other methods rely on; the setters for link and type just store values, so a
 * tap uses what is current at that moment. A touch runs from the listener through onTouchBegan to
 * openPromote and then to the click callback. The fit is computed once from the loaded texture, so
 * setAutoFit has to follow setImageName.
 */
#include "promotion/BannerSprite.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "platform/NativeUtils.h"

#include <algorithm>

namespace SDKOrv
{

BannerSprite* BannerSprite::create()
{
    auto* banner = new BannerSprite();
    return engine::autoreleaseIfInit(banner, banner->init());
}

BannerSprite::~BannerSprite()
{
    // The listener stays null when init() stops early. The reference taken in init() keeps the
    // pointer valid after the dispatcher has dropped the listener, so isRegistered() can still be
    // asked. A registered listener is removed because its handler captures this.
    if (touchListener_ != nullptr)
    {
        if (touchListener_->isRegistered())
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
    }
}

bool BannerSprite::init()
{
    if (!Layer::init())
        return false;
    setPosition(engine::Vec2::zero());
    picture_ = engine::Sprite::create();
    addChild(picture_);
    setBannerPos(bannerPos_);
    touchListener_ = engine::EventListenerTouchOneByOne::create();
    touchListener_->retain();
    touchListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
    return true;
}

void BannerSprite::onEnter()
{
    Layer::onEnter();
    // cleanup() drops a node's listeners for good; a banner added again must still react.
    if (touchListener_ != nullptr && !touchListener_->isRegistered())
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_,
                                                                                                      this);
}

void BannerSprite::setImageName(const std::string& file)
{
    picture_->setTexture(file);
}

void BannerSprite::setBannerPos(BannerPOS position)
{
    struct Placement
    {
        float x, y;             // in window widths and heights
        float anchorX, anchorY; // the picture's anchor
    };
    // The enum value is the row index, so rows must follow the order of BannerPOS. BottomRight (3)
    // picks {1, 0, 1, 0}: in a 720 × 1280 window the picture's lower right corner lands on (720,
    // 0).
    static constexpr Placement placements[] = {
        {0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.5f, 0.0f},
    };
    static_assert(std::size(placements) == static_cast<size_t>(BannerPOS::BottomCenter) + 1);
    bannerPos_ = position;
    // A negative value wraps to a huge index, so the one upper bound check rejects it too.
    const auto index = static_cast<size_t>(position);
    if (index >= std::size(placements))
        return;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const Placement& p = placements[index];
    picture_->setPosition(engine::Vec2(p.x * window.width, p.y * window.height));
    picture_->setAnchorPoint(engine::Vec2(p.anchorX, p.anchorY));
}

void BannerSprite::setBannerInfo(const std::string& image, const std::string& link, LinkType type, BannerPOS position)
{
    setImageName(image);
    link_ = link;
    linkType_ = type;
    setBannerPos(position);
}

void BannerSprite::setAutoFit(bool autoFit)
{
    if (!autoFit || picture_->getTexture() == nullptr)
        return;
    const float width = picture_->getContentSize().width;
    if (width <= 0.0f)
        return;
    // In a 720 wide window a 1440 wide picture gets 0.5; a 360 wide one would get 2 and is capped
    // at 1.
    picture_->setScale(std::min(engine::Director::getInstance()->getWinSize().width / width, 1.0f));
}

void BannerSprite::openPromote()
{
    switch (linkType_)
    {
    case LinkType::Link:
        NativeUtils::openLink(link_);
        break;
    case LinkType::Package:
        NativeUtils::openPackageGame(link_);
        break;
    }
}

bool BannerSprite::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/)
{
    // An empty picture has an empty box: nothing to tap.
    if (touch != nullptr && picture_->getTexture() != nullptr &&
        picture_->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
    {
        openPromote();
        if (clickCallback_)
        {
            const std::function<void()> callback = clickCallback_; // may replace itself
            callback();
        }
    }
    return true;
}

} // namespace SDKOrv
