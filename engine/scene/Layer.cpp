/*
 * Gives a node the director's visible size as its content size, read a single time when init()
 * runs.
 */
#include "engine/scene/Layer.h"

#include "engine/runtime/Director.h"

namespace engine
{

Layer* Layer::create()
{
    Layer* layer = new Layer();
    return autoreleaseIfInit(layer, layer->init());
}

bool Layer::init()
{
    if (!Node::init())
        return false;
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

} // namespace engine
