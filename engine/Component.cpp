/*
 * Creates autoreleased components, with create() returning null when init() fails, and supplies
 * callbacks that do nothing by default.
 */
#include "engine/Component.h"

namespace engine
{

Component* Component::create()
{
    Component* component = new Component();
    if (!component->init())
    {
        delete component;
        return nullptr;
    }
    // Only an initialised component is autoreleased; a failed one was deleted directly.
    component->autorelease();
    return component;
}

bool Component::init()
{
    return true;
}

void Component::onEnter()
{
}

void Component::onExit()
{
}

void Component::onAdd()
{
}

void Component::onRemove()
{
}

void Component::update(float /*dt*/)
{
}

} // namespace engine
