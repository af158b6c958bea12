/*
 * Puts the final score over the darkened board with buttons for the leaderboard, the main menu and
 * a new game. init() builds the node tree once; prepareAndShow() then supplies the score and the
 * host for each opening, and the button handlers read both. A touch that no button takes hides the
 * content and clears the backdrop for as long as it is held, and endPreview() brings them back.
 * Leaving or restarting the game is delegated to the PopupHost, so the popup never touches the
 * game itself.
 */
#include "popups/PopupOutOfMove.h"

#include "app/BuildSettings.h"
#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "popups/PopupHost.h"
#include "ui/ButtonOpacity.h"
#include "ui/Util.h"

#include <string>

namespace
{

constexpr const char* FONT = "fonts/HelveticaNeue-Light.ttf";
constexpr float CONTENT_RAISE = 20.0f;
// Layout relative to the content node: the score box, and the rest relative to the score box.
constexpr engine::Vec2 SCORE_BOX_POSITION{0.0f, 180.0f};
constexpr float SCORE_LABEL_DROP = 50.0f;
// Offsets add to SCORE_BOX_POSITION, not to the content's origin: home lands at (-100, -20),
// replay at (100, -20) and the preview text at (0, -190).
constexpr engine::Vec2 HOME_OFFSET{-100.0f, -200.0f};
constexpr engine::Vec2 REPLAY_OFFSET{100.0f, -200.0f};
constexpr engine::Vec2 PREVIEW_OFFSET{0.0f, -370.0f};
constexpr float SCORE_FONT_SIZE = 68.0f;
constexpr float PREVIEW_FONT_SIZE = 24.0f;
constexpr int PREVIEW_OUTLINE = 3;

} // namespace

PopupOutOfMove* PopupOutOfMove::create()
{
    auto* popup = new PopupOutOfMove();
    return engine::autoreleaseIfInit(popup, popup->init());
}

// The listener's callbacks capture this, so the dispatcher has to let go of it before the popup is
// gone; the release then balances the retain in init(). The pointer is still null when init()
// failed early.
PopupOutOfMove::~PopupOutOfMove()
{
    if (previewListener != nullptr)
    {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(previewListener);
        previewListener->release();
    }
}

bool PopupOutOfMove::init()
{
    if (!BasePopup::init())
        return false;

    // The preview listener sits on a plain node below the content, so the buttons (drawn above
    // it) take their touches first.
    previewTarget = engine::Node::create();
    // Added before the content at the same z-order, so it lies below the buttons yet above the
    // backdrop (DARK_LAYER_Z), and hears a touch before the backdrop does.
    addChild(previewTarget);
    previewListener = engine::EventListenerTouchOneByOne::create();
    previewListener->retain();
    previewListener->setSwallowTouches(true);
    // No position is tested, so any point on the screen starts the preview. While the popup is
    // invisible the touch is refused and passes on to what lies below. The content is assigned
    // further down, which is fine because the callback runs only on a later touch.
    previewListener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        if (!isVisible())
            return false;
        content->setVisible(false);
        if (engine::LayerColor* dark = getDarkLayer())
            dark->setOpacity(0);
        return true;
    };
    previewListener->onTouchEnded = [this](engine::Touch*, engine::Event*) { endPreview(); };
    // A cancelled touch must restore the view too: when closing begins during a preview, the touch
    // is cancelled rather than ended.
    previewListener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { endPreview(); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(previewListener,
                                                                                                  previewTarget);

    content = engine::Node::create();
    content->setCascadeOpacityEnabled(true);
    content->setPosition(visibleOrigin + engine::Vec2(visibleSize.width / 2.0f, visibleSize.height / 2.0f) +
                         engine::Vec2(0.0f, CONTENT_RAISE));
    addChild(content);

    // A picture or font that cannot be loaded leaves its element out; the popup still works.
    scoreBoxButton = Util::createButton("btn_boxscore_0.png", "btn_boxscore_1.png", "", SCORE_BOX_POSITION, 1.0f,
                                        [this](engine::Ref* sender) { onLeaderboardClicked(sender); });
    homeButton = Util::createButton("btn_backhome_0.png", "", "", SCORE_BOX_POSITION + HOME_OFFSET, 1.0f,
                                    [this](engine::Ref* sender) { onHomeClicked(sender); });
    replayButton = Util::createButton("btn_replay_0.png", "btn_replay_1.png", "", SCORE_BOX_POSITION + REPLAY_OFFSET,
                                      1.0f, [this](engine::Ref* sender) { onReplayClicked(sender); });
    for (ButtonOpacity* button : {scoreBoxButton, homeButton, replayButton})
    {
        if (button != nullptr)
            content->addChild(button);
    }
    // The score sits on the box, lowered by 50 from its centre (on the content where the box is missing).
    engine::Node* scoreParent = scoreBoxButton != nullptr ? static_cast<engine::Node*>(scoreBoxButton) : content;
    // A child of the box is placed from the box's bottom-left corner, hence the half sizes: in a
    // box of 400 by 200 the label sits at (200, 50). Without the box it goes to (0, 130) on the
    // content.
    const engine::Vec2 scoreAt = scoreBoxButton != nullptr
                                     ? engine::Vec2(scoreBoxButton->getContentSize().width / 2.0f,
                                                    scoreBoxButton->getContentSize().height / 2.0f)
                                     : SCORE_BOX_POSITION;
    scoreLabel = Util::createLabel(scoreAt - engine::Vec2(0.0f, SCORE_LABEL_DROP), FONT, "0", SCORE_FONT_SIZE);
    if (scoreLabel != nullptr)
    {
        scoreLabel->setTextColor(engine::Color4B(255, 255, 255, 255));
        scoreParent->addChild(scoreLabel);
    }
    previewLabel = Util::createLabel(SCORE_BOX_POSITION + PREVIEW_OFFSET, FONT, PREVIEW_TEXT, PREVIEW_FONT_SIZE);
    if (previewLabel != nullptr)
        content->addChild(previewLabel);
    return true;
}

void PopupOutOfMove::onEnter()
{
    // init() has already registered the listener, so the isRegistered() test keeps an ordinary
    // first entry from adding it twice.
    BasePopupShowFomBtm::onEnter();
    // cleanup() drops listeners for good; a popup moved into another scene needs its own again.
    if (previewListener != nullptr && !previewListener->isRegistered())
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(previewListener,
                                                                                                      previewTarget);
}

void PopupOutOfMove::prepareAndShow(PopupHost* openingScene, int64_t finalScore, int64_t /*bestScore*/)
{
    NativeUtils::showFullScreenAd();
    // On a popup already open this does nothing, but the score, host and label below are still
    // refreshed. The text changes within the same call, so no frame shows the previous score.
    show();
    score = finalScore;
    scene = openingScene;
    if (scoreLabel != nullptr)
        scoreLabel->setString(std::to_string(finalScore));
    // Edged in the theme's background colour, the thin line stays readable over the darkened board.
    if (previewLabel != nullptr)
        previewLabel->enableOutline(ThemeManager::getInstance()->getColorOrCurrentTheme(), PREVIEW_OUTLINE);
    runActionLabelTouchToPreview();
}

void PopupOutOfMove::runActionLabelTouchToPreview()
{
    if (previewLabel == nullptr)
        return;
    // Both an opening and the end of a preview come here; without the stop, a second blink loop
    // would run on top of the first. One cycle lasts 0.6 s.
    previewLabel->stopAllActions();
    previewLabel->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeIn::create(0.1f), engine::DelayTime::create(0.2f),
                                 engine::FadeOut::create(0.1f), engine::DelayTime::create(0.2f))));
}

void PopupOutOfMove::endPreview()
{
    content->setVisible(true);
    runActionLabelTouchToPreview();
    if (engine::LayerColor* dark = getDarkLayer())
        dark->setOpacity(PREVIEW_RESTORED_ALPHA);
}

// Reports the score stored by prepareAndShow(), so that must have run before a button is pressed.
void PopupOutOfMove::trackButton(const char* action)
{
    GAManager* analytics = GAManager::getInstance();
    analytics->trackingEvent("UX", action, 1.0);
    analytics->trackingScoreWithEvent(score, action, 1.0);
    SoundManager::getInstance()->playSoundEffectBtnClick();
}

void PopupOutOfMove::onLeaderboardClicked(engine::Ref*)
{
    trackButton("OOM_Btn_Leaderboard");
    if (NativeUtils::isSignedIn())
        NativeUtils::showLeaderboard(LEADERBOARD_ID);
    else
        NativeUtils::signIn();
}

void PopupOutOfMove::onHomeClicked(engine::Ref*)
{
    trackButton("OOM_Btn_BackHome");
    if (scene != nullptr)
        scene->gotoMainMenuScene();
}

void PopupOutOfMove::onReplayClicked(engine::Ref*)
{
    trackButton("OOM_Btn_Replay");
    if (scene != nullptr)
        scene->replaceGame(false);
    // The new game starts in the same scene, so the popup has to close itself, unlike on the way
    // home. Should the host replace the scene instead, that takes effect at the next frame, so
    // this call still has a live popup.
    hide();
}
