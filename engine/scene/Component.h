#pragma once
// Behaviour attached to a node under a name (the game's components use their COMPONENT_NAME).
//
// Hooks, all called on the main thread by the owner node:
//   onAdd()    after it has been attached (getOwner() is set),
//   onEnter()  when the owner enters the running scene (or at attach time if it is running),
//   update(dt) every frame while the owner is running, the component is enabled and it has asked
//              for updates with scheduleUpdate() (most components only keep state, and a node
//              whose components ask for nothing costs the scheduler nothing),
//   onExit()   when the owner leaves the running scene (or before removal while running),
//   onRemove() when it is detached (getOwner() is still set during the call).
// The owner retains its components; a component never retains its owner.

#include "engine/base/Ref.h"

#include <string>

namespace engine
{

class Node;

class Component : public Ref
{
  public:
    static Component* create();
    ~Component() override = default;
    virtual bool init();

    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();
    virtual void update(float dt);

    const std::string& getName() const
    {
        return name_;
    }
    // Set before attaching; the owner finds the component by this name.
    void setName(const std::string& name)
    {
        name_ = name;
    }
    Node* getOwner() const
    {
        return owner_;
    }
    // Asks for update(dt) calls (every frame while the owner runs and the component is enabled),
    // or stops them. May be called before the component is attached, from init() for example.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const
    {
        return updateScheduled_;
    }
    // Disabled components get no update() calls.
    virtual void setEnabled(bool enabled)
    {
        enabled_ = enabled;
    }
    bool isEnabled() const
    {
        return enabled_;
    }

  protected:
    Component() = default;

  private:
    friend class Node;
    void setOwner(Node* owner)
    {
        owner_ = owner;
    }

    std::string name_;
    Node* owner_ = nullptr;
    bool enabled_ = true;
    bool updateScheduled_ = false;
};

} // namespace engine
