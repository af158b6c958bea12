/*
 * Runs a playable gameplay layer inside a bare scene and keeps the texts around it in step.
 * Scoring, the theme and preview buttons and every new game lead back to updateTexts, directly or
 * through applyTheme, so the labels are redrawn from current state in one place. A game over
 * slides a banner across and schedules a tagged action that starts the next game; the tag lets the
 * button or a further game over cancel it. init must have succeeded before the other methods run,
 * because they use the gameplay layer and the background unchecked.
 */
#include "gameplay/ScenePlayTest.h"

#include "app/ThemeManager.h"
#include "core/rules/GameEvents.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/MenuItemLabel.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/TableCom.h"

#include <string>

namespace
{

const char* const FONT = "fonts/HelveticaNeue-Light.ttf";
constexpr float TEXT_SIZE = 34.0f;
constexpr float BANNER_SIZE = 56.0f;
constexpr int BACKGROUND_Z = 0;
constexpr int LAYER_Z = 2;
constexpr int TEXT_Z = 3;
constexpr int BANNER_Z = 10;
const engine::Color4B BANNER_COLOUR(43, 148, 246, 255);
constexpr int NEW_GAME_TAG = 1;

// Dark grey on the light theme; any other theme gets near-white text.
engine::Color4B textColour()
{
    return ThemeManager::getInstance()->getCurrentTheme() == ThemeType::Light ? engine::Color4B(60, 60, 60, 255)
                                                                              : engine::Color4B(225, 225, 225, 255);
}

// The result can be null when the font does not load, so each caller checks it before use.
engine::Label* text(const std::string& content, float size)
{
    engine::Label* label = engine::Label::createWithTTF(content, FONT, size);
    if (label != nullptr)
    {
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    return label;
}

} // namespace

ScenePlayTest* ScenePlayTest::create()
{
    auto* scene = new ScenePlayTest();
    return engine::autoreleaseIfInit(scene, scene->init());
}

bool ScenePlayTest::init()
{
    if (!engine::Scene::init())
    {
        return false;
    }
    const engine::Size visible = getContentSize();
    background = engine::LayerColor::create(ThemeManager::getInstance()->getColorOrCurrentTheme());
    addChild(background, BACKGROUND_Z);

    layerGameplay = LayerGameplay::create();
    // The gameplay layer is the one child whose absence fails init: the callbacks below and
    // applyTheme call it without a null check.
    if (layerGameplay == nullptr)
    {
        return false;
    }
    layerGameplay->setOnIncreaseScore([this](int points) {
        sessionPoints += points;
        updateTexts();
    });
    addChild(layerGameplay, LAYER_Z);

    pointsLabel = text("", TEXT_SIZE);
    if (pointsLabel != nullptr)
    {
        // Measured down from the top edge: at a height of 1000 the points sit at 850 and the
        // buttons, placed below, at 930.
        pointsLabel->setPosition(visible.width * 0.5f, visible.height - 150.0f);
        addChild(pointsLabel, TEXT_Z);
    }

    // Text buttons: a missing font leaves the scene playable without them.
    engine::Label* newGame = text("New game", TEXT_SIZE);
    engine::Label* theme = text("Theme", TEXT_SIZE);
    engine::Label* preview = text("Preview", TEXT_SIZE);
    // All three buttons are made or none. Without them previewItem stays null, which updateTexts
    // allows for.
    if (newGame != nullptr && theme != nullptr && preview != nullptr)
    {
        auto* newGameItem = engine::MenuItemLabel::create(newGame, [this](engine::Ref*) {
            // Drops the restart a game over may have scheduled; otherwise it would fire up to 2.3
            // s later and throw away the game just begun.
            stopActionByTag(NEW_GAME_TAG);
            layerGameplay->reloadClassicGame(false);
            applyTheme();
        });
        auto* themeItem = engine::MenuItemLabel::create(theme, [this](engine::Ref*) {
            ThemeManager::getInstance()->swapDarkLightTheme();
            applyTheme();
        });
        previewItem = engine::MenuItemLabel::create(preview, [this](engine::Ref*) {
            TableCom* table = layerGameplay->getTable();
            // Flips the current state. With no table the request is simply "off".
            setPreview(table != nullptr && !table->getIsShowNewEffect());
        });
        engine::Menu* menu = engine::Menu::create(newGameItem, themeItem, previewItem);
        menu->alignItemsHorizontallyWithPadding(48.0f);
        menu->setPosition(visible.width * 0.5f, visible.height - 70.0f);
        addChild(menu, TEXT_Z);
    }

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int key, engine::Event*) {
        // An Esc that put back a block held by keys does not end the run.
        if (key == engine::KeyCode::BACK && !layerGameplay->isBackKeyTakenByKeys())
        {
            engine::Director::getInstance()->end();
        }
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    updateTexts();
    return true;
}

// The listener is registered before the saved game is loaded, so a game over sent during the load
// is heard too. The theme is applied last, to reach the board that the load has set up.
void ScenePlayTest::onEnter()
{
    engine::Scene::onEnter();
    gameOverListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_GAME_OVER, [this](engine::EventCustom*) { onGameOver(); });
    layerGameplay->reloadClassicGame(true);
    applyTheme();
}

// The custom listener captures this scene and is not bound to it as a node, so it has to be
// removed by hand. Clearing the pointer makes a repeated exit harmless and lets onEnter register a
// new one.
void ScenePlayTest::onExit()
{
    if (gameOverListener)
    {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(gameOverListener.get());
        gameOverListener = nullptr;
    }
    engine::Scene::onExit();
}

void ScenePlayTest::onGameOver()
{
    ++gamesOver;
    const engine::Size visible = getContentSize();
    // Made at the first game over and reused afterwards.
    if (banner == nullptr)
    {
        banner = text("NO SPACE LEFT", BANNER_SIZE);
        if (banner != nullptr)
        {
            banner->setTextColor(BANNER_COLOUR);
            addChild(banner, BANNER_Z);
        }
    }
    if (banner != nullptr)
    {
        // The moves are relative, so a slide still running would add to the new one and carry the
        // banner past the centre.
        banner->stopAllActions();
        banner->setVisible(true);
        // Starts one width right of centre. With a width of 640, x goes 960, 320, then -320, where
        // it is hidden. The steps last 0.4 + 1.5 + 0.4 = 2.3 s, the same as NEW_GAME_DELAY, so a
        // change to one calls for a change to the other.
        banner->setPosition(visible.width * 1.5f, visible.height * 0.5f + 50.0f);
        banner->runAction(engine::Sequence::create(
            engine::MoveBy::create(0.4f, engine::Vec2(-visible.width, 0.0f)), engine::DelayTime::create(1.5f),
            engine::MoveBy::create(0.4f, engine::Vec2(-visible.width, 0.0f)), engine::Hide::create()));
    }
    // The scene holds the action's node (itself): the call cannot outlive it.
    stopActionByTag(NEW_GAME_TAG);
    engine::Action* newGame =
        runAction(engine::Sequence::create(engine::DelayTime::create(NEW_GAME_DELAY), engine::CallFunc::create([this] {
                                               layerGameplay->reloadClassicGame(false);
                                               applyTheme();
                                           })));
    newGame->setTag(NEW_GAME_TAG);
}

// The background takes the colour without its alpha. The board is told the theme itself, not the
// colour.
void ScenePlayTest::applyTheme()
{
    ThemeManager* themes = ThemeManager::getInstance();
    const engine::Color4B colour = themes->getColorOrCurrentTheme();
    background->setColor(engine::Color3B{colour.r, colour.g, colour.b});
    layerGameplay->onChangeTheme(themes->getCurrentTheme());
    updateTexts();
}

void ScenePlayTest::setPreview(bool on)
{
    if (TableCom* table = layerGameplay->getTable())
    {
        table->setIsShowNewEffect(on);
    }
    updateTexts();
}

// Also called while init is still building the scene and from the score callback, hence the null
// checks on the optional labels.
void ScenePlayTest::updateTexts()
{
    const engine::Color4B colour = textColour();
    if (pointsLabel != nullptr)
    {
        pointsLabel->setString("Points " + std::to_string(sessionPoints));
        pointsLabel->setTextColor(colour);
    }
    if (previewItem != nullptr)
    {
        TableCom* table = layerGameplay->getTable();
        previewItem->setString(table != nullptr && table->getIsShowNewEffect() ? "Preview on" : "Preview off");
    }
    // Only previewItem is kept as a member, so the button labels are reached by walking the
    // children; nodes of other types fail the casts and are skipped.
    for (engine::Node* node : getChildren())
    {
        if (auto* menu = dynamic_cast<engine::Menu*>(node))
        {
            for (engine::Node* item : menu->getChildren())
            {
                if (auto* labelItem = dynamic_cast<engine::MenuItemLabel*>(item))
                {
                    if (auto* label = dynamic_cast<engine::Label*>(labelItem->getLabel()))
                    {
                        label->setTextColor(colour);
                    }
                }
            }
        }
    }
}
