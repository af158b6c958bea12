#pragma once
// The scene-graph node: a transform (position, anchor point, content size, scale, rotation),
// visibility, opacity and colour, a tag and a name, ordered children, components, actions and
// scheduled updates.
//
// Setters with overloads are not virtual, so that a subclass never hides one of them; the
// single-form setters of size, look and z-order are.
//
// Ownership: create() hands the node to the autorelease pool; a parent retains its children and
// releases them when they are removed or when it is destroyed. Main thread only.
//
// Coordinates: design units, origin bottom left, y up. The node-to-parent transform is
//   translate(position) · rotate(-rotation°) · scale(scaleX, scaleY) · translate(-anchor × size)
// so a positive rotation turns the node clockwise on the screen. The anchor point is (0, 0) for
// Node, Layer and Scene; sprites use (0.5, 0.5).
//
// Children are kept sorted by local z-order, then by order of adding (a child whose z-order is
// changed counts as added last among its new equals). Drawing order follows getChildren().
//
// Opacity and colour: the displayed value is the node's own value times the parent's displayed
// value (÷ 255) when the parent cascades. Opacity cascades by default (fading a group fades all of
// it); LayerColor turns it off, since its opacity is the alpha of its own fill. Colour does not
// cascade by default (a tinted button must not tint its label); turn it on where a tint should
// reach the children.
//
// Life cycle: a node is running between onEnter() and onExit(), i.e. while it is in the running
// scene. Actions, scheduled updates, delayed calls and components tick only while it is running;
// touch and keyboard listeners of a node that is not running (or not visible, itself or an
// ancestor) are passed over, and a touch they hold is cancelled for them when the node stops
// running. cleanup() stops actions, scheduled calls and event listeners of the node and its
// children for good. Subclasses that override onEnter/onExit/cleanup call the base.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

class Action;
class Component;
class Renderer;

class Node : public Ref
{
  public:
    // Tag of a node or action that was given none.
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    ~Node() override;
    // Second phase of construction; false makes create() give nullptr.
    virtual bool init();

    // --- transform ---
    void setPosition(const Vec2& position);
    void setPosition(float x, float y)
    {
        setPosition(Vec2(x, y));
    }
    const Vec2& getPosition() const
    {
        return position_;
    }
    float getPositionX() const
    {
        return position_.x;
    }
    float getPositionY() const
    {
        return position_.y;
    }
    void setPositionX(float x)
    {
        setPosition(Vec2(x, position_.y));
    }
    void setPositionY(float y)
    {
        setPosition(Vec2(position_.x, y));
    }
    // Fraction of the content size that sits at the position: (0, 0) bottom left, (1, 1) top right.
    void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const
    {
        return anchorPoint_;
    }
    // The anchor point in node units (anchor × content size).
    Vec2 getAnchorPointInPoints() const
    {
        return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
    }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const
    {
        return contentSize_;
    }
    // Sets both scale factors.
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    // The x scale (meaningful when both are equal).
    float getScale() const
    {
        return scaleX_;
    }
    float getScaleX() const
    {
        return scaleX_;
    }
    float getScaleY() const
    {
        return scaleY_;
    }
    // Degrees, positive clockwise on the screen.
    void setRotation(float degrees);
    float getRotation() const
    {
        return rotation_;
    }

    // --- look ---
    virtual void setVisible(bool visible);
    bool isVisible() const
    {
        return visible_;
    }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const
    {
        return opacity_;
    }
    // Own opacity times the parent's displayed opacity when the parent cascades opacity.
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const
    {
        return color_;
    }
    // Own colour times the parent's displayed colour (per channel) when the parent cascades colour.
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const
    {
        return cascadeOpacity_;
    }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const
    {
        return cascadeColor_;
    }

    // --- identity ---
    void setTag(int tag)
    {
        tag_ = tag;
    }
    int getTag() const
    {
        return tag_;
    }
    void setName(const std::string& name)
    {
        name_ = name;
    }
    const std::string& getName() const
    {
        return name_;
    }
    // Free pointer for the owner's use; the node never touches it.
    void setUserData(void* data)
    {
        userData_ = data;
    }
    void* getUserData() const
    {
        return userData_;
    }

    // --- children ---
    // Retains `child`, which must have no parent (else one log line and nothing happens), and
    // enters it when this node is running.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Sorted by local z-order, then order of adding.
    const std::vector<Node*>& getChildren() const
    {
        return children_;
    }
    size_t getChildrenCount() const
    {
        return children_.size();
    }
    // The first child (in getChildren() order) with that tag / name, or nullptr.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T> T* getChildByName(const std::string& name) const
    {
        return dynamic_cast<T*>(getChildByName(name));
    }
    Node* getParent() const
    {
        return parent_;
    }
    virtual void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const
    {
        return localZOrder_;
    }
    // Changes the z-order of one of this node's children (no-op for a node that is not a child).
    void reorderChild(Node* child, int localZOrder);
    // Same as removeFromParentAndCleanup(true).
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    // Exits `child` when running, cleans it up when asked, and releases it. No-op for a non-child.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // --- life cycle ---
    // Called when the node enters the running scene (or its parent does); children after it.
    virtual void onEnter();
    // Called once a transition into the node's scene has finished (right after onEnter without one).
    virtual void onEnterTransitionDidFinish();
    // Called when the node leaves the running scene; children first.
    virtual void onExit();
    bool isRunning() const
    {
        return running_;
    }
    // Stops actions, scheduled calls and event listeners of this node and all its children.
    virtual void cleanup();

    // --- coordinates ---
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content box (0, 0, width, height) in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;

    // --- components ---
    // Attaches `component` (retained) under its name; false (and one log line) for a null
    // component, one already owned, or a name already attached here. Components that asked for
    // updates (Component::scheduleUpdate) tick after the node's own update, as one every-frame
    // timed call of the node; components may be added or removed from inside their update.
    bool addComponent(Component* component);
    Component* getComponent(const std::string& name) const;
    template <class T> T* getComponent(const std::string& name) const
    {
        return dynamic_cast<T*>(getComponent(name));
    }
    // Detaches (onExit when running, then onRemove) and releases; false when not attached here.
    bool removeComponent(const std::string& name);
    bool removeComponent(Component* component);
    void removeAllComponents();

    // --- actions (run by the director's action manager while the node is running) ---
    // Starts `action` on this node and returns it (nullptr is ignored and returned).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // Stops the first running action with that tag / every one with that tag.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling ---
    // Calls update(dt) every frame while running, in scheduler priority order.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Calls `callback` once, `delay` seconds of game time from now (replacing a call with the same
    // key on this node). The call counts time only while the node is running.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    // Calls `callback` every `interval` seconds (every frame for 0) until unscheduled.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- drawing ---
    // Skips invisible nodes; otherwise computes node-to-world = parentToWorld · node-to-parent,
    // visits the children with z < 0, draws this node, then visits the other children.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Draws this node alone; empty for a plain node.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

    // --- change tracking ---
    // A process-wide counter bumped by every change that can alter a frame (node changes, running
    // actions, scene changes, input), so a windowed loop can skip presenting identical frames.
    static void markChanged()
    {
        ++changeCount_;
    }
    static uint64_t getChangeCount()
    {
        return changeCount_;
    }

  protected:
    Node();

  private:
    friend class Component;
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    // Schedules the components' tick when one of them asks for updates, unschedules it otherwise.
    void refreshComponentUpdates();
    void updateComponents(float dt);

    static inline uint64_t changeCount_ = 0;
    static inline uint64_t nextOrderOfArrival_ = 1;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::white();
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = false;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;        // retained
    std::vector<Component*> components_; // retained
    bool running_ = false;
};

} // namespace engine
