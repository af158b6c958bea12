#include "gameplay/SceneGameplay.h"

#include "app/BuildSettings.h"
#include "app/SceneMainMenu.h"
#include "app/SoundManager.h"
#include "app/ThemeManager.h"
#include "core/rules/GameEvents.h"
#include "core/rules/GameManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Trace.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/TransitionFade.h"
#include "engine/text/Label.h"
#include "gameplay/LayerGameplay.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "popups/PopupCrossPromote.h"
#include "popups/PopupOutOfMove.h"
#include "popups/PopupPause.h"
#include "storage/UserDefaultEnc.h"
#include "ui/Util.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using engine::Vec2;

namespace
{

constexpr int BACKGROUND_Z_ORDER = 0;
constexpr int UI_Z_ORDER = 1;
constexpr int GAMEPLAY_Z_ORDER = 2;
constexpr float SCENE_FADE_SECONDS = 0.3f;
constexpr float BANNER_FONT_SIZE = 56.0f;
const engine::Color4B BANNER_COLOR{43, 148, 246, 255};
constexpr float HIGH_SCORE_FONT_SIZE = 46.0f;
const engine::Color3B HIGH_SCORE_COLOR{70, 174, 255};
// The high-score tint adds (255, 84, 190) to the label's colour in 8-bit colour arithmetic, each
// channel wrapping round as a byte does: it ends in the deep violet (69, 2, 189), which stays apart
// from the white background, where a sum held at 255 would end in white on white. The action is
// given the difference from the start to that end, so it goes there in a straight line, without
// the flashes a wrap in mid-course would make.
constexpr int HIGH_SCORE_TINT[3] = {255, 84, 190};
constexpr int16_t wrappedTintDelta(uint8_t from, int amount)
{
    return static_cast<int16_t>((from + amount) % 256 - from);
}
// Banner texts are edged in the theme's background colour, so they stay apart from a full board.
constexpr int BANNER_OUTLINE = 3;

long storedNumber(const char* key)
{
    return std::atol(UserDefaultEnc::getInstance()->getStringForKey(key, "").c_str());
}

bool isClassic()
{
    return GameManager::getInstance()->getCurrentGameMode() == GameMode::Classic;
}

} // namespace

SceneGameplay* SceneGameplay::create()
{
    auto* scene = new SceneGameplay();
    return engine::autoreleaseIfInit(scene, scene->init());
}

SceneGameplay::~SceneGameplay() = default;

bool SceneGameplay::init()
{
    if (!engine::Scene::init())
        return false;
    GAManager::getInstance()->trackingScreen("Play Screen");
    initBG();
    initUI();
    initGameplay();
    if (layerGameplay == nullptr)
        return false;
    initPopups();
    // The layout made now is kept for the scene's life: a later resize fits it into the window.
    setLayoutBox(layerGameplay->getLayoutBox());
    if (background != nullptr)
    {
        background->setPosition(getLayoutBox().origin);
        background->changeWidthAndHeight(getLayoutBox().size.width, getLayoutBox().size.height);
    }

    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int keyCode, engine::Event* event) { testOnKeyReleased(keyCode, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void SceneGameplay::initBG()
{
    background = engine::LayerColor::create(ThemeManager::getInstance()->getColorOrCurrentTheme());
    if (background != nullptr)
        addChild(background, BACKGROUND_Z_ORDER);
}

void SceneGameplay::initUI()
{
    layerGameplayUI = LayerGameplayUI::create();
    if (layerGameplayUI != nullptr)
        addChild(layerGameplayUI, UI_Z_ORDER);
}

void SceneGameplay::initGameplay()
{
    layerGameplay = LayerGameplay::create();
    if (layerGameplay == nullptr)
        return;
    layerGameplay->setOnIncreaseScore([this](int points) { onIncreaseScore(points); });
    // The stored score, not the display's: a resumed game can be decided inside reloadClassicGame,
    // before the display shows its score.
    layerGameplay->setOnGameEndDecided([this] { bookGameEnd(storedNumber(KEY_CURRENT_SCORE)); });
    addChild(layerGameplay, GAMEPLAY_Z_ORDER);
}

void SceneGameplay::initPopups()
{
    popupPause = PopupPause::create();
    if (popupPause != nullptr)
        addChild(popupPause, POPUP_Z_ORDER);
    popupCrossPromote = PopupCrossPromote::create();
    if (popupCrossPromote != nullptr)
        addChild(popupCrossPromote, POPUP_Z_ORDER);
    popupOutOfMove = PopupOutOfMove::create();
    if (popupOutOfMove != nullptr)
        addChild(popupOutOfMove, POPUP_Z_ORDER);
}

void SceneGameplay::onEnter()
{
    // The children enter first, so the gameplay layer's table callbacks are in place for the deal.
    engine::Scene::onEnter();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    eventListeners[0] =
        dispatcher->addCustomEventListener(EVENT_WIN_GAME, [this](engine::EventCustom* event) { eventWinGame(event); });
    eventListeners[1] = dispatcher->addCustomEventListener(
        EVENT_GAME_OVER, [this](engine::EventCustom* event) { eventGameOver(event); });
    eventListeners[2] = dispatcher->addCustomEventListener(
        EVENT_CHANGE_THEME, [this](engine::EventCustom* event) { onChangeTheme(event); });
    replaceGame(true);
}

void SceneGameplay::onExit()
{
    // Only this scene's own listeners go: another listener of the same events (a trace, a test)
    // is not this scene's to remove.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (engine::RefPtr<engine::EventListenerCustom>& listener : eventListeners)
    {
        if (listener)
            dispatcher->removeEventListener(listener.get());
        listener = nullptr;
    }
    engine::Scene::onExit();
}

void SceneGameplay::replaceGame(bool resume)
{
    // A new game: listeners of the last one's popups stop here, and its end is still to be booked.
    ++gameNumber;
    gameEndBooked = false;
    // A popup the back key opened during the game-over banner would stay over the replayed game.
    if (!resume)
        closePopupsOfTheGameThatEnded();
    if (isClassic())
    {
        // A replay starts a game that can be left and resumed like any other: the finished mark of
        // the game that just ended would otherwise make the next entry throw the replay away.
        if (!resume)
            UserDefaultEnc::getInstance()->setBoolForKey(LayerGameplay::KEY_FINISH_CLASSIC_GAME, false);
        const bool resumed = layerGameplay->reloadClassicGame(resume);
        long shown = 0;
        if (layerGameplayUI != nullptr)
        {
            layerGameplayUI->setTouchUIEnable(true);
            layerGameplayUI->setHighestScore(storedNumber(KEY_HIGH_SCORE));
            layerGameplayUI->setCurrentScore(storedNumber(KEY_CURRENT_SCORE));
            shown = layerGameplayUI->getCurrentScore();
        }
        if (engine::Trace::isOn())
            engine::Trace::record(
                "game", {{"resumed", engine::Value(resumed)}, {"score", engine::Value(static_cast<double>(shown))}});
    }
    onChangeTheme(nullptr);
}

void SceneGameplay::onIncreaseScore(int points)
{
    if (layerGameplayUI == nullptr)
        return;
    const long score = layerGameplayUI->increaseCurrentScore(points);
    if (isClassic())
        UserDefaultEnc::getInstance()->setStringForKey(KEY_CURRENT_SCORE, std::to_string(score));
}

void SceneGameplay::eventWinGame(engine::EventCustom* /*event*/)
{
}

void SceneGameplay::eventGameOver(engine::EventCustom* /*event*/)
{
    const long score = layerGameplayUI != nullptr ? layerGameplayUI->getCurrentScore() : 0;
    const long best = storedNumber(KEY_HIGH_SCORE);
    // The trace tells of the end as its handling starts, ahead of what it makes happen (the sound
    // first), with the best score as the update below leaves it.
    if (engine::Trace::isOn())
        engine::Trace::record("gameover", {{"score", engine::Value(static_cast<double>(score))},
                                           {"best", engine::Value(static_cast<double>(score > best ? score : best))}});
    SoundManager::getInstance()->playSoundEffectGameOver();
    bookGameEnd(score);
    if (layerGameplayUI != nullptr)
        layerGameplayUI->setTouchUIEnable(false);

    // The banner comes in from the right, rests in the middle and leaves to the left; the popup
    // follows when it has gone. The banner is the scene's child, so the step dies with the scene.
    // Across the screen the layout fills, whatever size the window has now.
    const engine::Rect& box = getLayoutBox();
    const float w = box.size.width;
    const float h = box.size.height;
    engine::Label* banner =
        Util::createLabel(box.origin + Vec2(1.5f * w, 0.5f * h + 50.0f), FONT, NO_SPACE_LEFT_TEXT, BANNER_FONT_SIZE,
                          engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
    if (banner != nullptr)
    {
        banner->setTextColor(BANNER_COLOR);
        banner->enableOutline(ThemeManager::getInstance()->getColorOrCurrentTheme(), BANNER_OUTLINE);
        banner->setName(BANNER_NAME);
        addChild(banner, BANNER_Z_ORDER);
        banner->runAction(engine::Sequence::create(
            engine::MoveBy::create(BANNER_MOVE_SECONDS, Vec2(-w, 0.0f)), engine::DelayTime::create(BANNER_REST_SECONDS),
            engine::MoveBy::create(BANNER_MOVE_SECONDS, Vec2(-w, 0.0f)),
            engine::CallFunc::create([this, score] { showGameOverPopup(score); }), engine::RemoveSelf::create()));
    }
    else
    {
        // Without the font the popup still comes on time.
        runAction(engine::Sequence::create(engine::DelayTime::create(2.0f * BANNER_MOVE_SECONDS + BANNER_REST_SECONDS),
                                           engine::CallFunc::create([this, score] { showGameOverPopup(score); })));
    }
}

void SceneGameplay::bookGameEnd(long score)
{
    if (gameEndBooked)
        return;
    gameEndBooked = true;
    if (score > storedNumber(KEY_HIGH_SCORE))
        UserDefaultEnc::getInstance()->setStringForKey(KEY_HIGH_SCORE, std::to_string(score));
    if (NativeUtils::isSignedIn())
        NativeUtils::submitScore(LEADERBOARD_ID, score);
}

void SceneGameplay::closePopupsOfTheGameThatEnded()
{
    // hide() leaves a popup that is not open alone; the game-over popup closes itself after the
    // replay. A pause closed here is not followed by the promotion (its listener sees the new game).
    if (popupPause != nullptr)
        popupPause->hide();
    if (popupCrossPromote != nullptr)
        popupCrossPromote->hide();
}

void SceneGameplay::cancelDragUnderPopup()
{
    // A drag cannot go on under a popup: its release would place and score a block behind it.
    layerGameplay->cancelTouchDraggingBlock();
}

void SceneGameplay::showGameOverPopup(long score)
{
    // The best score is read again: it already holds this game's score when that was a new best.
    if (popupOutOfMove == nullptr)
        return;
    cancelDragUnderPopup();
    popupOutOfMove->prepareAndShow(this, score, storedNumber(KEY_HIGH_SCORE));
    // The popup's blinking line would go on blinking, hidden, after the popup has closed (a replay
    // keeps the popup): a still board would then be redrawn every frame.
    popupOutOfMove->addPopupEventListener([](BasePopup* popup, PopupStateType state) {
        auto* gameOver = dynamic_cast<PopupOutOfMove*>(popup);
        if (state == PopupStateType::Hidden && gameOver != nullptr && gameOver->getPreviewLabel() != nullptr)
            gameOver->getPreviewLabel()->stopAllActions();
    });
}

void SceneGameplay::onChangeTheme(engine::EventCustom* /*event*/)
{
    ThemeManager* themes = ThemeManager::getInstance();
    const engine::Color4B color = themes->getColorOrCurrentTheme();
    if (background != nullptr)
        background->setColor(engine::Color3B{color.r, color.g, color.b});
    setLetterboxColor(engine::Color4B(color.r, color.g, color.b, 255));
    layerGameplay->onChangeTheme(themes->getCurrentTheme());
}

void SceneGameplay::showHighScoreEffect()
{
    const engine::Size visible = getLayoutBox().size;
    const Vec2 origin = getLayoutBox().origin;
    engine::Label* label = engine::Label::createWithTTF(NEW_HIGH_SCORE_TEXT, FONT, HIGH_SCORE_FONT_SIZE, engine::Size(),
                                                        engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (label == nullptr)
        return;
    label->setName(HIGH_SCORE_NAME);
    label->setPosition(origin.x + 0.5f * visible.width, origin.y + visible.height - 500.0f);
    label->setColor(HIGH_SCORE_COLOR);
    label->enableOutline(ThemeManager::getInstance()->getColorOrCurrentTheme(), BANNER_OUTLINE);
    label->runAction(engine::Sequence::create(
        engine::MoveTo::create(1.0f, origin + Vec2(0.5f * visible.width, visible.height - 400.0f)),
        engine::DelayTime::create(0.5f),
        engine::TintBy::create(1.5f, wrappedTintDelta(HIGH_SCORE_COLOR.r, HIGH_SCORE_TINT[0]),
                               wrappedTintDelta(HIGH_SCORE_COLOR.g, HIGH_SCORE_TINT[1]),
                               wrappedTintDelta(HIGH_SCORE_COLOR.b, HIGH_SCORE_TINT[2])),
        engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
    addChild(label, HIGH_SCORE_Z_ORDER);
}

void SceneGameplay::showPopupPause()
{
    if (popupPause != nullptr)
    {
        cancelDragUnderPopup();
        popupPause->prepareAndShow(this, 3);
    }
}

void SceneGameplay::gotoMainMenuScene()
{
    // The block goes back quietly: its return sound would play over the menu fading in.
    layerGameplay->cancelTouchDraggingBlock(false);
    SceneMainMenu* menu = SceneMainMenu::create();
    if (menu == nullptr)
        return;
    if (engine::Scene* fade = engine::TransitionFade::create(SCENE_FADE_SECONDS, menu))
        engine::Director::getInstance()->replaceScene(fade);
}

void SceneGameplay::testOnKeyReleased(int keyCode, engine::Event* /*event*/)
{
    // Like a touch, a key does nothing to a screen that is still fading in or out.
    if (keyCode != static_cast<int>(engine::KeyCode::BACK) || engine::Director::getInstance()->isInTransition())
        return;
    // An Esc that puts back a block held by keys is no back key (keyboard play stops it before it
    // gets here; this guards a listener that hears it first).
    if (layerGameplay != nullptr && layerGameplay->isBackKeyTakenByKeys())
        return;
    SoundManager::getInstance()->playSoundEffectBtnClick();
    if (popupPause == nullptr)
        return;
    const bool gameOverShowing = popupOutOfMove != nullptr && popupOutOfMove->isVisible();
    if (gameOverShowing || popupPause->isVisible())
    {
        popupPause->hide();
        return;
    }
    // The full-screen promotion is closed by the back key like any dialog; opening the pause
    // popup under it would hide the pause and queue the promotion again behind it.
    if (popupCrossPromote != nullptr && popupCrossPromote->isVisible())
    {
        popupCrossPromote->hide();
        return;
    }
    cancelDragUnderPopup();
    popupPause->prepareAndShow(this, 3);
    popupPause->addPopupEventListener([this, openedIn = gameNumber](BasePopup*, PopupStateType state) {
        if (state != PopupStateType::Hidden || popupCrossPromote == nullptr || gameNumber != openedIn)
            return;
        cancelDragUnderPopup();
        popupCrossPromote->prepareAndShow();
    });
}
