#pragma once
// An item of a Menu: a node with a callback, an enabled flag and a selected state (the finger is
// on it). The Menu decides when an item is selected and activated; a plain MenuItem draws
// nothing. Main thread only.

#include "engine/scene/Node.h"

#include <functional>

namespace engine
{

class MenuItem : public Node
{
  public:
    // Receives the item that was activated.
    using Callback = std::function<void(Ref*)>;

    static MenuItem* create(Callback callback = {});
    bool init() override;

    // Runs the callback (if any) when the item is enabled. The Menu calls this on a tap.
    virtual void activate();
    // The finger came onto / left the item.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const
    {
        return selected_;
    }
    // A disabled item is never selected or activated; disabling a selected item unselects it.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const
    {
        return enabled_;
    }
    void setCallback(Callback callback)
    {
        callback_ = std::move(callback);
    }
    // The content box in the parent's (the menu's) coordinates: where a touch hits the item.
    Rect rect() const;

  protected:
    MenuItem() = default;

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

} // namespace engine
