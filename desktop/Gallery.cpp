/*
 * Lays out the sprite frames of the given sheets as a grid of labelled cells in one static scene.
 * The frame names are gathered first, since their number decides the row height, and a single loop
 * then adds a box, a picture and a label for each name. The application class does no more than
 * build this scene and hand it to the director.
 */
#include "desktop/Gallery.h"

#include "engine/runtime/Director.h"
#include "engine/text/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>

namespace desktop
{

namespace
{

constexpr int COLUMNS = 5;
constexpr float LABEL_HEIGHT = 30.0f;
constexpr float PADDING = 6.0f;
constexpr float MAX_ROW_HEIGHT = 160.0f;
const engine::Color4B BACKGROUND{214, 214, 214, 255};
const engine::Color4B CELL{236, 236, 236, 255};
const char* LABEL_FONT = "fonts/arial.ttf";

} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid, also as the default argument of createGalleryScene.
const std::vector<std::string>& galleryPlists()
{
    static const std::vector<std::string> plists = {"iphone/1000_0.plist", "iphone/1000_1.plist"};
    return plists;
}

engine::Scene* createGalleryScene(const std::vector<std::string>& plists)
{
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    std::vector<std::string> names;
    for (const std::string& plist : plists)
    {
        if (!cache.addSpriteFramesWithFile(plist))
            continue;
        for (const std::string& name : cache.getSpriteFrameNamesOfFile(plist))
            names.push_back(name);
    }

    engine::Scene* scene = engine::Scene::create();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    scene->addChild(engine::LayerColor::create(BACKGROUND, visible.width, visible.height), -1);

    // Division rounded up: 11 names give (11 + 4) / 5 = 3 rows. The minimum of 1 keeps the row
    // height below from dividing by zero when no sheet could be loaded.
    const int rows = std::max(1, static_cast<int>((names.size() + COLUMNS - 1) / COLUMNS));
    const float cellW = visible.width / static_cast<float>(COLUMNS);
    // Rows share the height but stop at the cap: on a height of 1000, 10 rows get 100 each, while
    // 3 rows get 160 and leave the bottom empty.
    const float cellH = std::min(MAX_ROW_HEIGHT, visible.height / static_cast<float>(rows));
    for (size_t i = 0; i < names.size(); ++i)
    {
        const int column = static_cast<int>(i % COLUMNS);
        const int row = static_cast<int>(i / COLUMNS);
        const float left = cellW * static_cast<float>(column);
        // The y axis points up, so rows are counted down from the top edge.
        const float top = visible.height - cellH * static_cast<float>(row);

        // Two units smaller than the cell and moved in by one, so a thin line of background
        // separates neighbours.
        engine::LayerColor* box = engine::LayerColor::create(CELL, cellW - 2.0f, cellH - 2.0f);
        box->setPosition(left + 1.0f, top - cellH + 1.0f);
        scene->addChild(box);

        engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(names[i]);
        if (picture)
        {
            const engine::Size size = picture->getContentSize();
            const float boxW = cellW - 2.0f * PADDING;
            const float boxH = cellH - LABEL_HEIGHT - 2.0f * PADDING;
            // Never enlarge: the gallery shows the art at most at its design size.
            const float scale = std::min({1.0f, size.width > 0.0f ? boxW / size.width : 1.0f,
                                          size.height > 0.0f ? boxH / size.height : 1.0f});
            // The tighter side decides: a 276 x 100 picture in a 138 x 118 area is scaled by 0.5.
            // A side of zero counts as 1, which avoids the division.
            picture->setScale(scale);
            picture->setPosition(left + cellW * 0.5f, top - PADDING - boxH * 0.5f);
            scene->addChild(picture, 1);
        }

        engine::Label* label = engine::Label::createWithTTF(names[i], LABEL_FONT, 17.0f,
                                                            engine::Size(cellW - 4.0f, LABEL_HEIGHT - 4.0f),
                                                            engine::TextHAlignment::CENTER,
                                                            engine::TextVAlignment::CENTER);
        if (label)
        {
            label->setOverflow(engine::Label::Overflow::SHRINK);
            label->setColor(engine::Color3B{20, 20, 20});
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            label->setPosition(left + cellW * 0.5f, top - cellH + LABEL_HEIGHT * 0.5f + 1.0f);
            scene->addChild(label, 2);
        }
    }
    return scene;
}

bool GalleryApplication::applicationDidFinishLaunching()
{
    // The scene is built here and not earlier because its layout reads the visible size, which
    // both kinds of run set before they start the application.
    engine::Director::getInstance()->runWithScene(createGalleryScene());
    return true;
}

} // namespace desktop
