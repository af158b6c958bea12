#pragma once
// Makes its owner node draggable by one touch at a time. While the owner is in the running scene the
// component has a one-by-one touch listener (scene-graph priority of the owner, not swallowing, so every
// draggable node sees every new touch and its hit test decides). A hit claims the touch; the owner (or an
// avatar shown in its place) then follows the finger until the touch ends or is cancelled.
//
// Callbacks (each may be empty) get the owner node; points are in the owner's parent's space. The owner
// and this component are kept alive across each callback, so a callback may remove either. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>

namespace engine
{
class EventListenerTouchOneByOne;
class Node;
class Touch;
} // namespace engine

class DraggableCom : public engine::Component
{
  public:
    static constexpr const char* COMPONENT_NAME = "ComDraggable";

    // The hit test of a new touch at `location`; without it, the owner's bounding box.
    using OnCheckBoundingBox = std::function<bool(engine::Node* owner, engine::Vec2 location)>;
    using OnTouched = std::function<void(engine::Node* owner, engine::Vec2 location)>;
    // `movement`: the finger's movement since the previous event.
    using OnDrag = std::function<void(engine::Node* owner, engine::Vec2 movement)>;
    // `position`: where the dragged node (owner or avatar) was let go. True when the drop was accepted.
    using OnDrop = std::function<bool(engine::Node* owner, engine::Vec2 position)>;
    using OnTouchCancelled = std::function<void(engine::Node* owner, engine::Vec2 position)>;

    static DraggableCom* create();
    bool init() override;
    ~DraggableCom() override;

    OnCheckBoundingBox onCheckBoundingBox;
    OnTouched onTouched;
    OnDrag onDrag;
    OnDrop onDrop;
    OnTouchCancelled onTouchCancelled;

    // Also enables or disables the touch listener. Disabling during a drag ends the drag as a cancel.
    void setEnabled(bool enabled) override;
    // Ends a drag in progress as if its touch had been cancelled (onTouchCancelled is called, also when no
    // drag is in progress). Later phases of that touch are ignored.
    void stopDragging();

    void onEnter() override;
    void onExit() override;
    void onRemove() override;

    virtual bool getIsDraging();
    // A node dragged in the owner's place (not owned by the component's parent; retained). Null: the owner.
    virtual engine::Node* getAvatar();
    virtual void setAvatar(engine::Node* avatar);
    // Where the avatar is shown relative to the owner's position when a drag starts.
    virtual engine::Vec2 getAvatarOffset();
    virtual void setAvatarOffset(engine::Vec2 offset);
    // Whether a rejected avatar flies back to the owner, and in how many seconds (0.15 by default).
    virtual bool getAvatarReturnEffect();
    virtual void setAvatarReturnEffect(bool enabled);
    virtual float getAvatarReturnTime();
    virtual void setAvatarReturnTime(float seconds);
    // Sound names kept for the owner's use; the component plays nothing.
    virtual std::string getSfxTouch();
    virtual void setSfxTouch(std::string sound);
    virtual std::string getSfxDrop();
    virtual void setSfxDrop(std::string sound);

    // The registered listener, or null.
    engine::EventListenerTouchOneByOne* getListener() const
    {
        return listener.get();
    }

  protected:
    DraggableCom() = default;

  private:
    bool handleTouchBegan(engine::Touch* touch);
    void handleTouchMoved(engine::Touch* touch);
    void handleTouchEnded(engine::Touch* touch);
    void handleTouchCancelled();
    // The owner's parent's space (world space for a node without a parent).
    engine::Vec2 toParentSpace(engine::Node* owner, engine::Vec2 world) const;
    engine::Node* draggedNode() const;
    void moveDragged(engine::Vec2 movement);
    void registerListener();
    void unregisterListener();

    bool isDraging = false;
    engine::RefPtr<engine::Node> avatar;
    engine::Vec2 avatarOffset;
    bool avatarReturnEffect = false;
    float avatarReturnTime = 0.15f;
    std::string sfxTouch;
    std::string sfxDrop;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener;
};
