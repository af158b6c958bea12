/*
 * Supplies do-nothing hooks for subclasses to override, and passes changes in a component's wish
 * for updates on to its owner node.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Node.h"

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

void Component::scheduleUpdate()
{
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    // Before attachment there is no owner to tell, so the flag alone records the request.
    if (owner_ != nullptr)
        owner_->refreshComponentUpdates();
}

void Component::unscheduleUpdate()
{
    if (!updateScheduled_)
        return;
    updateScheduled_ = false;
    if (owner_ != nullptr)
        owner_->refreshComponentUpdates();
}

} // namespace engine
