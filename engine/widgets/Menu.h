#pragma once
// A menu: a node whose children are MenuItems and which handles touches for them. A touch that
// begins on an enabled, visible item is claimed and swallowed; the item under the finger is
// selected as the finger moves; the item is activated (its callback runs) when the finger is
// lifted on it. A touch lifted elsewhere, or cancelled, activates nothing.
//
// Unlike a plain node's children, items are positioned in the menu's own coordinates, and the
// menu has anchor (0, 0) at position (0, 0) and no size of its own: place it where the items'
// origin should be. Main thread only.

#include "engine/scene/Node.h"

#include <vector>

namespace engine
{

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

class Menu : public Node
{
  public:
    static Menu* create();
    // The items (nulls skipped) become children in order.
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... Items> static Menu* create(MenuItem* first, Items*... rest)
    {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }

    bool init() override;
    ~Menu() override;

    // A disabled menu ignores touches (an item held when it is disabled is let go unactivated).
    void setEnabled(bool enabled);
    bool isEnabled() const
    {
        return enabled_;
    }
    // Stacks the items from the top down / from left to right, centred on the menu's origin,
    // `padding` units apart.
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontallyWithPadding(float padding);

    // The item held by the finger, or nullptr. An item that leaves the menu, by whatever path, is
    // let go (unselected, never activated by the touch that held it).
    MenuItem* getSelectedItem() const;

    void onEnter() override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

  protected:
    Menu() = default;

    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // The topmost enabled, visible item under the world point, or nullptr.
    MenuItem* getItemForTouch(const Vec2& worldPoint) const;

  private:
    void letGo(bool activate);
    bool isShownInTree() const;
    bool holdsSelectedItem() const;

    EventListenerTouchOneByOne* listener_ = nullptr; // retained while registered
    // Retained, so that a removal path that passes the hooks above leaves nothing dangling; it
    // counts as held only while it is still a child.
    RefPtr<MenuItem> selectedItem_;
    bool enabled_ = true;
};

} // namespace engine
