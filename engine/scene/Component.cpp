#include "engine/scene/Component.h"

namespace engine
{

Component* Component::create()
{
    Component* component = new Component();
    return autoreleaseIfInit(component, component->init());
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
