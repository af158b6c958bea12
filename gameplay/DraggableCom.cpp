/*
 * Turns one touch into a drag of the owner, or of its avatar, and reports each phase through the
 * callbacks. The touch handlers share isDraging: a hit sets it, and the release or stopDragging
 * clears it before telling the callback, so a drag that has ended lets later phases of its touch
 * pass without effect. Movement is applied as differences between touch points, so the node keeps
 * its distance from the finger. The listener comes and goes with the owner's time in the scene,
 * while KeyboardPlayCom calls the same callbacks and stopDragging without any touch.
 */
#include "gameplay/DraggableCom.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

DraggableCom* DraggableCom::create()
{
    auto* component = new DraggableCom();
    return engine::autoreleaseIfInit(component, component->init());
}

bool DraggableCom::init()
{
    if (!engine::Component::init())
    {
        return false;
    }
    setName(COMPONENT_NAME);
    return true;
}

DraggableCom::~DraggableCom()
{
    unregisterListener();
}

// Does nothing when a listener exists already, so entering twice cannot register two.
void DraggableCom::registerListener()
{
    engine::Node* owner = getOwner();
    if (listener || owner == nullptr)
    {
        return;
    }
    engine::EventListenerTouchOneByOne* touch = engine::EventListenerTouchOneByOne::create();
    // Not swallowing: every tray block's listener sees each new touch; the hit tests decide.
    touch->setSwallowTouches(false);
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return handleTouchBegan(t); };
    touch->onTouchMoved = [this](engine::Touch* t, engine::Event*) { handleTouchMoved(t); };
    touch->onTouchEnded = [this](engine::Touch* t, engine::Event*) { handleTouchEnded(t); };
    touch->onTouchCancelled = [this](engine::Touch*, engine::Event*) { handleTouchCancelled(); };
    // setEnabled reaches only an existing listener, so a component disabled before it entered the
    // scene passes its state on here.
    touch->setEnabled(isEnabled());
    listener = touch;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, owner);
}

// Runs from onExit, onRemove and the destructor; the first call does the work and clears the
// field, which makes the others harmless.
void DraggableCom::unregisterListener()
{
    if (!listener)
    {
        return;
    }
    // The listener's callbacks point at this component; the dispatcher calls no unregistered listener,
    // also not one that a touch in progress still holds.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener.get());
    listener = nullptr;
}

void DraggableCom::onEnter()
{
    engine::Component::onEnter();
    registerListener();
}

void DraggableCom::onExit()
{
    // A drag cannot outlive the owner's presence in the scene: whoever follows it (the play table) is told
    // the drag ended, as if the touch had been cancelled.
    if (isDraging)
    {
        stopDragging();
    }
    unregisterListener();
    engine::Component::onExit();
}

void DraggableCom::onRemove()
{
    unregisterListener();
    engine::Component::onRemove();
}

void DraggableCom::setEnabled(bool enabled)
{
    if (!enabled && isDraging)
    {
        // A disabled listener hears no more of its touch; the drag would never end.
        stopDragging();
    }
    engine::Component::setEnabled(enabled);
    if (listener)
    {
        listener->setEnabled(enabled);
    }
}

// Positions are set in the parent's space, so finger points must be converted first: under a
// parent scaled to 0.5, a finger movement of 10 world units is 20 units here.
engine::Vec2 DraggableCom::toParentSpace(engine::Node* owner, engine::Vec2 world) const
{
    engine::Node* parent = owner->getParent();
    return parent != nullptr ? parent->convertToNodeSpace(world) : world;
}

engine::Node* DraggableCom::draggedNode() const
{
    return avatar ? avatar.get() : getOwner();
}

void DraggableCom::moveDragged(engine::Vec2 movement)
{
    engine::Node* dragged = draggedNode();
    if (dragged != nullptr)
    {
        dragged->setPosition(dragged->getPosition() + movement);
    }
}

bool DraggableCom::handleTouchBegan(engine::Touch* touch)
{
    engine::RefPtr<engine::Node> owner = getOwner();
    // A second finger during a drag is refused here, so its later phases never reach this
    // component.
    if (isDraging || !owner || !isEnabled())
    {
        return false;
    }
    engine::RefPtr<DraggableCom> self(this);
    const engine::Vec2 location = toParentSpace(owner.get(), touch->getLocation());
    // A bound hit test replaces the bounding box entirely; the two are not combined.
    const bool hit = onCheckBoundingBox ? onCheckBoundingBox(owner.get(), location)
                                        : owner->getBoundingBox().containsPoint(location);
    // Set before onTouched runs, so a callback that ends the drag at once has the last word; the
    // touch is still claimed, and its later phases are then ignored.
    isDraging = hit;
    if (!hit)
    {
        return false;
    }
    if (avatar)
    {
        avatar->setVisible(true);
        // With the owner at (100, 50) and an offset of (0, 20) the avatar starts at (100, 70),
        // wherever the finger hit.
        avatar->setPosition(owner->getPosition() + avatarOffset);
    }
    if (onTouched)
    {
        onTouched(owner.get(), location);
    }
    return true;
}

void DraggableCom::handleTouchMoved(engine::Touch* touch)
{
    engine::RefPtr<engine::Node> owner = getOwner();
    if (!isDraging || !owner)
    {
        return;
    }
    engine::RefPtr<DraggableCom> self(this);
    const engine::Vec2 movement =
        toParentSpace(owner.get(), touch->getLocation()) - toParentSpace(owner.get(), touch->getPreviousLocation());
    // The node moves before onDrag, so the callback reads the new position.
    moveDragged(movement);
    if (onDrag)
    {
        onDrag(owner.get(), movement);
    }
}

void DraggableCom::handleTouchEnded(engine::Touch* touch)
{
    engine::RefPtr<engine::Node> owner = getOwner();
    if (!isDraging || !owner)
    {
        return;
    }
    engine::RefPtr<DraggableCom> self(this);
    // Cleared before onDrop: if that callback takes the owner out of the scene, onExit finds no
    // drag and sends no cancel after the drop.
    isDraging = false;
    // The node lands where the finger lifted, also when the end comes without a last move to it.
    moveDragged(toParentSpace(owner.get(), touch->getLocation()) -
                toParentSpace(owner.get(), touch->getPreviousLocation()));
    const engine::Vec2 position = draggedNode()->getPosition();
    // Without an onDrop the release counts as rejected, so an avatar with the return effect flies
    // back.
    const bool accepted = onDrop ? onDrop(owner.get(), position) : false;
    if (!avatar)
    {
        return;
    }
    avatar->setVisible(false);
    if (!accepted && avatarReturnEffect)
    {
        avatar->setVisible(true);
        avatar->stopAllActions();
        // The target is the owner's position at this moment, without avatarOffset; an owner that
        // moves during the flight is not followed.
        avatar->runAction(engine::Sequence::create(engine::MoveTo::create(avatarReturnTime, owner->getPosition()),
                                                   engine::Hide::create()));
    }
}

void DraggableCom::handleTouchCancelled()
{
    // After stopDragging the touch may still be cancelled by the system: it was already ended once.
    if (isDraging)
    {
        stopDragging();
    }
}

// Has no isDraging test because KeyboardPlayCom::putBack relies on the cancel callback for a block
// no touch holds. The node stays where it is and an avatar vanishes without a return flight, so
// moving anything back is up to onTouchCancelled.
void DraggableCom::stopDragging()
{
    engine::RefPtr<engine::Node> owner = getOwner();
    engine::RefPtr<DraggableCom> self(this);
    isDraging = false;
    if (avatar)
    {
        avatar->setVisible(false);
    }
    if (onTouchCancelled && owner)
    {
        onTouchCancelled(owner.get(), draggedNode()->getPosition());
    }
}

bool DraggableCom::getIsDraging()
{
    return isDraging;
}

engine::Node* DraggableCom::getAvatar()
{
    return avatar.get();
}

// Takes effect at once, even during a drag: the next movement goes to the new node, which is shown
// and placed only when a touch next begins.
void DraggableCom::setAvatar(engine::Node* newAvatar)
{
    avatar = newAvatar;
}

engine::Vec2 DraggableCom::getAvatarOffset()
{
    return avatarOffset;
}

void DraggableCom::setAvatarOffset(engine::Vec2 offset)
{
    avatarOffset = offset;
}

bool DraggableCom::getAvatarReturnEffect()
{
    return avatarReturnEffect;
}

void DraggableCom::setAvatarReturnEffect(bool enabled)
{
    avatarReturnEffect = enabled;
}

float DraggableCom::getAvatarReturnTime()
{
    return avatarReturnTime;
}

void DraggableCom::setAvatarReturnTime(float seconds)
{
    avatarReturnTime = seconds;
}

std::string DraggableCom::getSfxTouch()
{
    return sfxTouch;
}

void DraggableCom::setSfxTouch(std::string sound)
{
    sfxTouch = std::move(sound);
}

std::string DraggableCom::getSfxDrop()
{
    return sfxDrop;
}

void DraggableCom::setSfxDrop(std::string sound)
{
    sfxDrop = std::move(sound);
}
