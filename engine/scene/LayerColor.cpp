/*
 * Fills a node's content box with one colour. The create() forms all end in the three-argument
 * initWithColor(), which splits the given colour into the node's own colour and opacity. draw()
 * puts the two together again through getFillColor(), so a later setColor(), setOpacity() or
 * resize shows in the next drawing with no extra state kept here.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

namespace engine
{

LayerColor* LayerColor::create()
{
    LayerColor* layer = new LayerColor();
    return autoreleaseIfInit(layer, layer->init());
}

LayerColor* LayerColor::create(const Color4B& color)
{
    LayerColor* layer = new LayerColor();
    return autoreleaseIfInit(layer, layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    LayerColor* layer = new LayerColor();
    return autoreleaseIfInit(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init()
{
    // Alpha 0 makes draw() return early, so this layer paints nothing until its opacity is raised.
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size visible = Director::getInstance()->getVisibleSize();
    return initWithColor(color, visible.width, visible.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // Named with its class because init() is virtual: a plain init() would come back here without
    // end. The visible size it sets is replaced below.
    if (!Layer::init())
        return false;
    // The opacity is the fill's own alpha; children keep theirs.
    setCascadeOpacityEnabled(false);
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

Color4B LayerColor::getFillColor() const
{
    const Color3B c = getDisplayedColor();
    return Color4B(c.r, c.g, c.b, getDisplayedOpacity());
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, getContentSize().height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(getContentSize().width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Color4B fill = getFillColor();
    if (fill.a == 0)
        return;
    const Size& size = getContentSize();
    renderer.fillRect(nodeToWorld, Rect(0.0f, 0.0f, size.width, size.height), fill);
}

} // namespace engine
