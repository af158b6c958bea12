/*
 * Builds the demo scene in a single pass through init, back to front, then leaves the rest to
 * running actions and two input listeners. The sheets are loaded first, because the title and the
 * ring pieces look up their frames by name. Missing pictures do not stop the build: the title is
 * left out and a ring piece becomes a coloured square. After init the ring and the hint animate by
 * themselves, while touches move the marker and the back key ends the director's run.
 */
#include "desktop/DemoScene.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/runtime/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/audio/AudioEngine.h"
#include "engine/text/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <array>
#include <cmath>
#include <numbers>

namespace desktop
{

namespace
{

constexpr float SQUARE = 72.0f;
constexpr float RING_RADIUS = 170.0f;
constexpr int MARKER_MOVE_TAG = 1;

// The length of this array sets how many pieces init places and how far apart they stand. The same
// index also picks the picture, so entry 0 stands in for tile_1.png and entry 5 for tile_6.png.
constexpr std::array<engine::Color4B, 6> RING_COLORS = {{
    {235, 87, 87, 255},
    {242, 153, 74, 255},
    {242, 201, 76, 255},
    {111, 207, 151, 255},
    {86, 204, 242, 255},
    {155, 81, 224, 255},
}};
static_assert(RING_COLORS.size() == 6, "one colour per square of the ring");

const char* const SHEETS[] = {"iphone/1000_0.plist", "iphone/1000_1.plist"};
const char* const TAP_SOUND = "sounds/buttonclick.mp3";
const char* const HINT_FONT = "fonts/HelveticaNeue-Light.ttf";

engine::LayerColor* square(const engine::Color4B& color, float size)
{
    engine::LayerColor* node = engine::LayerColor::create(color, size, size);
    // With the anchor in the middle, scale actions grow and shrink the square about its centre,
    // not about a corner.
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return node;
}

// The i-th tile picture of the sheets, or a plain square of its colour when the art is missing.
engine::Node* ringPiece(size_t i)
{
    const std::string frame = "tile_" + std::to_string(i + 1) + ".png";
    if (engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame) != nullptr)
    {
        engine::Sprite* tile = engine::Sprite::createWithSpriteFrameName(frame);
        if (tile != nullptr)
        {
            tile->setScale(SQUARE / tile->getContentSize().width);
            return tile;
        }
    }
    return square(RING_COLORS[i], SQUARE);
}

} // namespace

DemoScene* DemoScene::create()
{
    auto* scene = new DemoScene();
    // init runs while the arguments are evaluated, so the helper gets the new scene together with
    // the outcome of building it.
    return autoreleaseIfInit(scene, scene->init());
}

bool DemoScene::init()
{
    if (!Scene::init())
        return false;
    using namespace engine;
    const Size visible = getContentSize();
    const Vec2 centre(visible.width / 2.0f, visible.height / 2.0f);
    addChild(LayerColor::create(Color4B(28, 32, 44, 255)), -1);
    for (const char* sheet : SHEETS)
        SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);

    if (Sprite* title = Sprite::createWithSpriteFrameName("title.png"))
    {
        title->setPosition(centre.x, visible.height - 180.0f);
        addChild(title);
    }
    if (Label* hint = Label::createWithTTF("Tap or drag anywhere", HINT_FONT, 36.0f))
    {
        hint->setAnchorPoint(Vec2(0.5f, 0.5f));
        hint->setPosition(centre.x, 180.0f);
        hint->setTextColor(Color4B(220, 224, 232, 255));
        addChild(hint);
        hint->runAction(RepeatForever::create(Sequence::create(FadeTo::create(1.2f, 90), FadeTo::create(1.2f, 255))));
    }

    Node* ring = Node::create();
    ring->setPosition(centre);
    addChild(ring);
    for (size_t i = 0; i < RING_COLORS.size(); ++i)
    {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(RING_COLORS.size());
        Node* piece = ringPiece(i);
        // Positions are relative to the ring node, whose origin is the screen centre. Piece 1 has
        // an angle of 60 degrees and lands at about (85, 147).
        piece->setPosition(RING_RADIUS * static_cast<float>(std::cos(angle)),
                           RING_RADIUS * static_cast<float>(std::sin(angle)));
        ring->addChild(piece);
        // Staggered pulses, so the ring ripples.
        const float offset = 0.1f * static_cast<float>(i);
        // The delay stands outside the endless part, so it is served once. Piece 5 starts 0.5 s
        // after piece 0 and keeps that lag, as each pulse lasts 0.8 s for every piece.
        piece->runAction(
            Sequence::create(DelayTime::create(offset), CallFunc::create([piece] {
                                 piece->runAction(RepeatForever::create(Sequence::create(
                                     EaseBackOut::create(ScaleTo::create(0.4f, 1.25f)), ScaleTo::create(0.4f, 1.0f))));
                             })));
    }
    // One action on the parent carries all the pieces round, at 45 degrees a second.
    ring->runAction(RepeatForever::create(RotateBy::create(8.0f, 360.0f)));

    LayerColor* marker = square(Color4B(255, 255, 255, 230), SQUARE * 0.6f);
    marker->setPosition(centre);
    addChild(marker, 1);
    marker_ = marker;

    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    // Returning true claims the touch, which is what brings its later move, end and cancel events
    // here. There is no hit test, so a touch far from the marker counts too.
    touch->onTouchBegan = [marker](Touch*, Event*) {
        AudioEngine::play2d(TAP_SOUND);
        marker->runAction(ScaleTo::create(0.1f, 0.8f));
        return true;
    };
    touch->onTouchMoved = [marker](Touch* t, Event*) { marker->setPosition(t->getLocation()); };
    touch->onTouchEnded = [marker](Touch* t, Event*) {
        // A second tap can come before the 0.35 s spring of the first is over. Stopping the tagged
        // action first keeps two moves from both setting the position; the new one then gets the
        // tag for the next release.
        marker->stopActionByTag(MARKER_MOVE_TAG);
        Action* move = marker->runAction(
            Spawn::create(EaseBackOut::create(MoveTo::create(0.35f, t->getLocation())), ScaleTo::create(0.2f, 1.0f)));
        move->setTag(MARKER_MOVE_TAG);
    };
    // A cancelled touch restores the size only; the marker stays where the drag left it.
    touch->onTouchCancelled = [marker](Touch*, Event*) { marker->runAction(ScaleTo::create(0.1f, 1.0f)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, marker);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](int key, Event*) {
        if (key == KeyCode::BACK)
            Director::getInstance()->end();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

} // namespace desktop
