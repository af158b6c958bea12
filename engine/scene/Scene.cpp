#include "engine/scene/Scene.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace engine
{

Scene* Scene::create()
{
    Scene* scene = new Scene();
    return autoreleaseIfInit(scene, scene->init());
}

bool Scene::init()
{
    if (!Node::init())
        return false;
    const Size visible = Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    layoutBox_ = Rect(Vec2::zero(), visible);
    return true;
}

std::string Scene::getClassName() const
{
    // Through the polymorphic *this, typeid yields the subclass.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled buffer comes from malloc, hence free as deleter.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
    // "game::SceneMenu" becomes "SceneMenu".
    if (const size_t colons = name.rfind("::"); colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

void Scene::setLayoutBox(const Rect& box)
{
    if (!(box.size.width > 0.0f && box.size.height > 0.0f))
        return;
    layoutBox_ = box;
    keepsLayout_ = true;
    fitLayoutBox(Director::getInstance()->getVisibleSize());
}

void Scene::setLetterboxColor(const Color4B& color)
{
    if (color == letterboxColor_)
        return;
    letterboxColor_ = color;
    markChanged();
}

void Scene::onVisibleSizeChanged(const Size& visible)
{
    if (keepsLayout_)
        fitLayoutBox(visible);
}

float Scene::fitScale(const Rect& box, const Size& visible)
{
    if (!(box.size.width > 0.0f && box.size.height > 0.0f && visible.width > 0.0f && visible.height > 0.0f))
        return 1.0f;
    return std::min({1.0f, visible.width / box.size.width, visible.height / box.size.height});
}

Vec2 Scene::fitPosition(const Rect& box, const Size& visible)
{
    const float scale = fitScale(box, visible);
    return Vec2(0.5f * visible.width - scale * box.getMidX(), 0.5f * visible.height - scale * box.getMidY());
}

void Scene::fitLayoutBox(const Size& visible)
{
    // The anchor stays at the origin: a scene's transform is then plain scale-then-move.
    setAnchorPoint(Vec2::zero());
    setScale(fitScale(layoutBox_, visible));
    setPosition(fitPosition(layoutBox_, visible));
}

void Scene::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    Node::visit(renderer, parentToWorld);
    if (!keepsLayout_ || !isVisible() || letterboxColor_.a == 0)
        return;
    // The box as it shows, in the parent's (world) units; what lies outside it is band.
    const AffineTransform toParent = getNodeToParentTransform();
    const Vec2 low = toParent.apply(layoutBox_.origin);
    const Vec2 high = toParent.apply(Vec2(layoutBox_.getMaxX(), layoutBox_.getMaxY()));
    const Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const float left = std::clamp(std::min(low.x, high.x), 0.0f, visible.width);
    const float right = std::clamp(std::max(low.x, high.x), left, visible.width);
    const float bottom = std::clamp(std::min(low.y, high.y), 0.0f, visible.height);
    const float top = std::clamp(std::max(low.y, high.y), bottom, visible.height);
    // Less than this from an edge is no band (float noise of a box that fills the screen).
    constexpr float NONE = 0.01f;
    // A band overlaps the box by one output pixel and reaches a little past the output's edge:
    // the fills round their edges to pixels, and no seam or last row may keep the clear colour.
    const float pixel = 1.0f / director->getContentScale();
    constexpr float OVER = 4.0f;
    const float outerH = visible.height + 2.0f * OVER;
    if (left > NONE)
        renderer.fillRect(parentToWorld, Rect(-OVER, -OVER, left + pixel + OVER, outerH), letterboxColor_);
    if (right < visible.width - NONE)
        renderer.fillRect(parentToWorld, Rect(right - pixel, -OVER, visible.width + OVER - right + pixel, outerH),
                          letterboxColor_);
    if (bottom > NONE)
        renderer.fillRect(parentToWorld, Rect(left, -OVER, right - left, bottom + pixel + OVER), letterboxColor_);
    if (top < visible.height - NONE)
        renderer.fillRect(parentToWorld, Rect(left, top - pixel, right - left, visible.height + OVER - top + pixel),
                          letterboxColor_);
}

} // namespace engine
