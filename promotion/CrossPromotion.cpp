/*
 * Puts a promoted game's icon on the one registered button and rearms it after each tap.
 * Registration either uses the stored list at once or first fetches and stores a new one; both
 * paths then choose a game, load its icon and bind picture and tap handler. The callbacks carry
 * their own copies of the game and size, but the button is read from the shared static pointer
 * when a step runs, so a late reply acts on whichever button is registered by then.
 */
#include "promotion/CrossPromotion.h"

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "promotion/BaseItem.h"
#include "promotion/CrossPromotionData.h"
#include "promotion/DownloadImageManager.h"
#include "promotion/GameListInfo.h"
#include "promotion/JSONFieldConstant.h"
#include "promotion/NetworkManager.h"
#include "promotion/ValueJSON.h"

#include <rapidjson/document.h>

#include <cstdint>

namespace SDKOrv
{

engine::ui::Button* CrossPromotion::_btnRegisted = nullptr;

void CrossPromotion::resetForTests()
{
    if (_btnRegisted != nullptr)
        _btnRegisted->release();
    _btnRegisted = nullptr;
}

void CrossPromotion::registerButton(engine::ui::Button* button, Callback callback, const engine::Size& size)
{
    if (_btnRegisted != nullptr)
    {
        _btnRegisted->autorelease(); // deferred: the old button may be handling its own tap
        _btnRegisted = nullptr;
    }
    if (button != nullptr)
    {
        // Balances the release that the next registration defers. Registering the same button
        // again therefore keeps it alive: one pending release, one new reference.
        button->retain();
        _btnRegisted = button;
    }

    if (!CrossPromotionData::getInstance()->checkCanReloadDataFromSv())
    {
        registerButtonAfterCheckAndReloadFromSV(std::move(callback), size);
        return;
    }
    NetworkManager::getInstance()->getGamesOfCrossPromotion(
        [callback, size](int resultCode, bool /*ok*/, rapidjson::Value& payload, const std::string& text) {
            // A failed reply ends here, before the stored list is touched, and the button keeps
            // its present look.
            if (resultCode != 0)
            {
                if (callback)
                    callback(false);
                return;
            }
            // The campaign rides beside the payload, in the envelope.
            rapidjson::Document reply;
            // Read as the games' own ids are: a decimal text counts; anything else is no campaign.
            int32_t campaignId = 0;
            if (parseJSONText(reply, text) && reply.IsObject())
                json_detail::readInt32(reply, JSONFieldConstant::EXTRA_INFO, campaignId);
            GameListInfo list;
            list.updateInfoByValue(payload);
            // The list must be stored before the next call, which picks its game from
            // CrossPromotionData and not from this reply.
            CrossPromotionData::getInstance()->setNewDataAfterReloadFromSV(list, campaignId);
            registerButtonAfterCheckAndReloadFromSV(callback, size);
        },
        nullptr, nullptr);
}

void CrossPromotion::registerButtonAfterCheckAndReloadFromSV(Callback callback, const engine::Size& size)
{
    const GameInfo game = CrossPromotionData::getInstance()->getNextGameInfoToShowInList();
    // An id of 0 is what a record holds until one is read into it, so it counts as no game. The
    // icon path is needed as well, because it later serves as the sprite frame's name.
    if (game.id == 0 || game.iconFilePath.empty())
    {
        if (_btnRegisted != nullptr)
            _btnRegisted->setVisible(false);
        if (callback)
            callback(false);
        return;
    }
    // The game is captured by value, since this function may have returned by the time the texture
    // arrives.
    DownloadImageManager::getInstance()->loadGameIcon(
        game, [game, callback = std::move(callback), size](engine::Texture* texture) {
            registerBtn(texture, game, callback, size);
        });
}

void CrossPromotion::registerBtn(engine::Texture* texture, const GameInfo& game, Callback callback,
                                 const engine::Size& size)
{
    if (texture != nullptr)
    {
        // The first frame made for a URL stays that URL's picture for the run.
        engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
        if (!frames.hasSpriteFrame(game.iconFilePath))
            frames.addSpriteFrame(engine::SpriteFrame::createWithTexture(
                                      texture, engine::Rect(engine::Vec2::zero(), texture->getContentSize())),
                                  game.iconFilePath);
        if (_btnRegisted != nullptr)
        {
            // PLIST makes the button look the name up among the cached sprite frames, so the frame
            // has to be added first.
            _btnRegisted->loadTextureNormal(game.iconFilePath, engine::ui::TextureResType::PLIST);
            const engine::Size content = _btnRegisted->getContentSize();
            // Each axis is scaled on its own, so the icon fills the size even if its proportions
            // change: a 160 x 100 picture in an 80 x 80 box gets scales 0.5 and 0.8. The check
            // avoids dividing by zero.
            if (content.width > 0.0f && content.height > 0.0f)
                _btnRegisted->setScale(size.width / content.width, size.height / content.height);
            // Bound together with the picture, so a tap opens the game that is being shown.
            _btnRegisted->addClickEventListener([game, size](engine::Ref*) { onTap(game, size); });
        }
    }
    if (callback)
        callback(texture != nullptr);
}

void CrossPromotion::onTap(GameInfo game, engine::Size size)
{
    // Only http(s) links are opened (the application refuses the rest with a log line).
    if (engine::Application* application = engine::Application::getInstance())
        application->openURL(game.defaultLinkShare);
    CrossPromotionData* data = CrossPromotionData::getInstance();
    // Recorded before the next game is requested below, so that the choice is made with this click
    // already stored.
    data->setGameClicked(static_cast<int>(game.id));
    NetworkManager::getInstance()->trackingClickCrossPromotion(data->getCurrentCampaignId(), static_cast<int>(game.id),
                                                               nullptr);
    // The empty callback means a tap does not report to the original registrant again; this path
    // also asks for no new list.
    registerButtonAfterCheckAndReloadFromSV(nullptr, size);
}

engine::Sprite* CrossPromotion::createPromotionSlot()
{
    engine::Sprite* holder = nullptr;
    if (engine::SpriteFrameCache::getInstance().hasSpriteFrame(HOLDER_PICTURE))
        holder = engine::Sprite::createWithSpriteFrameName(HOLDER_PICTURE);
    else
        holder = engine::Sprite::create(HOLDER_PICTURE);
    if (holder == nullptr)
        return nullptr;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    holder->setVisible(false);
    // With a visible area of 720 x 1280 at origin (0, 0) the holder lands at (660, 680).
    holder->setPosition(engine::Vec2(origin.x + visible.width - 60.0f, origin.y + visible.height / 2.0f + 40.0f));
    holder->setScale(1.0f);

    engine::ui::Button* button = engine::ui::Button::create();
    const engine::Size box = holder->getContentSize();
    // The position is in the holder's own space. As a child, the button is hidden, shown and
    // pulsed together with the holder.
    button->setPosition(engine::Vec2(box.width / 2.0f, box.height / 2.0f + 10.0f));
    holder->addChild(button);

    // The icon may arrive after this function has returned, so the callback holds its own
    // reference and the holder cannot be freed before then.
    engine::RefPtr<engine::Sprite> held(holder); // given up with the callback
    registerButton(
        button,
        [held](bool iconShown) {
            if (!iconShown)
                return;
            held->setVisible(true);
            // ScaleTo moves to absolute scales, so the 0.7 s cycle swings between the same two
            // values and does not drift however long it repeats.
            held->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.03f), engine::ScaleTo::create(0.4f, 0.93f))));
        },
        engine::Size(SLOT_ICON_SIZE, SLOT_ICON_SIZE));
    return holder;
}

} // namespace SDKOrv
