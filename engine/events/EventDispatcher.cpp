#include "engine/events/EventDispatcher.h"

#include "engine/runtime/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/events/Touch.h"

#include <algorithm>
#include <unordered_map>

namespace engine
{

namespace
{

enum TouchPhase
{
    PHASE_MOVED = 1,
    PHASE_ENDED = 2,
    PHASE_CANCELLED = 3,
};

// Numbers the visible nodes of `root` in drawing order (children below zero, the node, the rest),
// recording only the nodes in `wanted`.
void numberInDrawOrder(const Node* node, std::unordered_map<const Node*, size_t>& wanted, size_t& counter)
{
    if (!node->isVisible())
        return;
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], wanted, counter);
    const auto it = wanted.find(node);
    if (it != wanted.end())
        it->second = ++counter;
    for (; i < children.size(); ++i)
        numberInDrawOrder(children[i], wanted, counter);
}

} // namespace

EventDispatcher::~EventDispatcher()
{
    removeAllEventListeners();
    resetTouch();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (listener == nullptr || node == nullptr)
    {
        ENGINE_LOG_ERROR("EVENT", "addEventListenerWithSceneGraphPriority: null listener or node");
        return;
    }
    if (listener->registered_ || !listener->checkAvailable())
    {
        ENGINE_LOG_ERROR("EVENT", "addEventListenerWithSceneGraphPriority: listener already registered or "
                                  "without its required callback");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (listener == nullptr || fixedPriority == 0)
    {
        ENGINE_LOG_ERROR("EVENT", "addEventListenerWithFixedPriority: null listener or priority 0 (reserved for "
                                  "scene-graph listeners)");
        return;
    }
    if (listener->registered_ || !listener->checkAvailable())
    {
        ENGINE_LOG_ERROR("EVENT", "addEventListenerWithFixedPriority: listener already registered or without its "
                                  "required callback");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (listener == nullptr || it == listeners_.end())
        return;
    listeners_.erase(it);
    // A dispatch in progress holds its own reference and skips unregistered listeners.
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node, bool recursive)
{
    if (node == nullptr)
        return;
    std::vector<EventListener*> doomed;
    for (EventListener* listener : listeners_)
        if (listener->node_ == node)
            doomed.push_back(listener);
    for (EventListener* listener : doomed)
        removeEventListener(listener);
    if (recursive)
        for (const Node* child : node->getChildren())
            removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName)
{
    std::vector<EventListener*> doomed;
    for (EventListener* listener : listeners_)
        if (listener->getType() == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(listener)->getEventName() == eventName)
            doomed.push_back(listener);
    for (EventListener* listener : doomed)
        removeEventListener(listener);
}

void EventDispatcher::removeAllEventListeners()
{
    while (!listeners_.empty())
        removeEventListener(listeners_.back());
}

size_t EventDispatcher::getListenerCount() const
{
    return listeners_.size();
}

std::vector<RefPtr<EventListener>> EventDispatcher::collect(int type, bool sceneOnly) const
{
    struct Candidate
    {
        EventListener* listener;
        int bucket;     // 0 negative fixed, 1 scene graph, 2 positive fixed
        long long rank; // within the bucket: lower first
    };
    std::vector<Candidate> candidates;
    std::unordered_map<const Node*, size_t> drawIndex;
    for (EventListener* listener : listeners_)
    {
        if (static_cast<int>(listener->getType()) != type || !listener->isEnabled())
            continue;
        if (listener->node_ == nullptr)
        {
            candidates.push_back({listener, listener->fixedPriority_ < 0 ? 0 : 2, listener->fixedPriority_});
            continue;
        }
        if (!listener->node_->isRunning())
            continue;
        candidates.push_back({listener, 1, 0});
        drawIndex.emplace(listener->node_, 0);
    }
    if (sceneOnly && !drawIndex.empty())
    {
        size_t counter = 0;
        if (const Scene* scene = Director::getInstance()->getRunningScene())
            numberInDrawOrder(scene, drawIndex, counter);
    }
    std::vector<Candidate> kept;
    kept.reserve(candidates.size());
    for (Candidate& c : candidates)
    {
        if (c.bucket == 1 && sceneOnly)
        {
            const size_t index = drawIndex[c.listener->node_];
            if (index == 0)
                continue;                            // invisible (itself or an ancestor) or outside the running scene
            c.rank = -static_cast<long long>(index); // drawn last is asked first
        }
        kept.push_back(c);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& x, const Candidate& y) {
        if (x.bucket != y.bucket)
            return x.bucket < y.bucket;
        if (x.rank != y.rank)
            return x.rank < y.rank;
        return x.listener->order_ < y.listener->order_;
    });
    std::vector<RefPtr<EventListener>> result;
    result.reserve(kept.size());
    for (const Candidate& c : kept)
        result.emplace_back(c.listener);
    return result;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData)
{
    EventCustom event(eventName, userData);
    for (const RefPtr<EventListener>& held : collect(static_cast<int>(EventListener::Type::CUSTOM), false))
    {
        auto* listener = static_cast<EventListenerCustom*>(held.get());
        if (!listener->registered_ || !listener->isEnabled() || listener->getEventName() != eventName)
            continue;
        if (listener->node_ != nullptr && !listener->node_->isRunning())
            continue;
        event.setCurrentTarget(listener->node_);
        listener->invoke(&event);
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::dispatchTouchBegan(const Vec2& location)
{
    if (touch_ != nullptr)
        dispatchTouchCancelled();
    Node::markChanged();
    touch_ = Touch::create(0, location);
    touch_->retain();
    RefPtr<Touch> touch(touch_);
    for (const RefPtr<EventListener>& held : collect(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE), true))
    {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(held.get());
        if (!listener->registered_ || !listener->isEnabled() || !listener->onTouchBegan)
            continue;
        EventTouch event(EventTouch::EventCode::BEGAN, touch.get());
        event.setCurrentTarget(listener->node_);
        const bool claimed = listener->onTouchBegan(touch.get(), &event);
        if (touch_ != touch.get())
            return; // a callback ended or replaced this touch
        if (claimed)
        {
            listener->retain();
            claimers_.push_back(listener);
            if (listener->isSwallowTouches())
                break;
        }
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::dispatchTouchPhase(int phase)
{
    RefPtr<Touch> touch(touch_);
    std::vector<RefPtr<EventListener>> claimers(claimers_.begin(), claimers_.end());
    if (phase != PHASE_MOVED)
    {
        // The touch is over before the callbacks run, so that one of them may begin a new one.
        for (EventListener* listener : claimers_)
            listener->release();
        claimers_.clear();
        touch_->release();
        touch_ = nullptr;
    }
    const EventTouch::EventCode code = phase == PHASE_MOVED   ? EventTouch::EventCode::MOVED
                                       : phase == PHASE_ENDED ? EventTouch::EventCode::ENDED
                                                              : EventTouch::EventCode::CANCELLED;
    for (const RefPtr<EventListener>& held : claimers)
    {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(held.get());
        if (!listener->registered_ || !listener->isEnabled())
            continue;
        const std::function<void(Touch*, Event*)>& callback = phase == PHASE_MOVED   ? listener->onTouchMoved
                                                              : phase == PHASE_ENDED ? listener->onTouchEnded
                                                                                     : listener->onTouchCancelled;
        if (!callback)
            continue;
        EventTouch event(code, touch.get());
        event.setCurrentTarget(listener->node_);
        callback(touch.get(), &event);
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::dispatchTouchMoved(const Vec2& location)
{
    if (touch_ == nullptr)
        return;
    Node::markChanged();
    touch_->setLocation(location);
    dispatchTouchPhase(PHASE_MOVED);
}

void EventDispatcher::dispatchTouchEnded(const Vec2& location)
{
    if (touch_ == nullptr)
        return;
    Node::markChanged();
    touch_->setLocation(location);
    dispatchTouchPhase(PHASE_ENDED);
}

void EventDispatcher::dispatchTouchCancelled()
{
    if (touch_ == nullptr)
        return;
    Node::markChanged();
    dispatchTouchPhase(PHASE_CANCELLED);
}

void EventDispatcher::dispatchKey(int keyCode, bool pressed)
{
    Node::markChanged();
    EventKeyboard event(keyCode, pressed);
    for (const RefPtr<EventListener>& held : collect(static_cast<int>(EventListener::Type::KEYBOARD), true))
    {
        auto* listener = static_cast<EventListenerKeyboard*>(held.get());
        if (!listener->registered_ || !listener->isEnabled())
            continue;
        const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (!callback)
            continue;
        event.setCurrentTarget(listener->node_);
        callback(keyCode, &event);
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::resetTouch()
{
    for (EventListener* listener : claimers_)
        listener->release();
    claimers_.clear();
    if (touch_ != nullptr)
    {
        touch_->release();
        touch_ = nullptr;
    }
}

} // namespace engine
