/*
 * Keeps a list of registered listeners and a list of touches in progress, and turns touches, keys
 * and custom events into calls on the listeners that may hear them. A began, a key or a custom
 * event first takes a sorted snapshot from collect(), then rechecks the registered and enabled
 * flags before a call, because an earlier callback may have changed them. A began records who
 * claimed the touch; the later phases go to those claimers through dispatchTouchPhase() without
 * sorting again. Callbacks may re-enter and change both lists, so loops that call out run over
 * copies and look the touch up again afterwards.
 */
#include "engine/events/EventDispatcher.h"

#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

namespace engine
{

namespace
{

// The phases that go to the claimers of a touch. Began has no value here because
// dispatchTouchBegan() offers the touch to listeners that have not claimed it yet.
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
    // Returning here passes over the whole subtree, so wanted nodes below an invisible one keep
    // the 0 they were entered with, which collect() reads as not drawn.
    if (!node->isVisible())
        return;
    // The two loops share one index, which relies on the children being sorted by local z order.
    // With children at -1, 0 and 2 and all nodes wanted, the first child gets 1, the node itself 2
    // and the other two 3 and 4.
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], wanted, counter);
    const auto it = wanted.find(node);
    // The counter moves before it is stored and only for wanted nodes, so the first number given
    // is 1 and 0 stays free to mean not reached.
    if (it != wanted.end())
        it->second = ++counter;
    for (; i < children.size(); ++i)
        numberInDrawOrder(children[i], wanted, counter);
}

// Whether a touch at `location` lands where `listener` sits: inside its node's content box (a node
// without a size covers nothing), anywhere for a fixed-priority listener.
bool covers(const EventListener* listener, const Vec2& location)
{
    const Node* node = listener->getAssociatedNode();
    if (node == nullptr)
        return true;
    const Size& size = node->getContentSize();
    // Written as a negated test so that a NaN size covers nothing either, just like a zero or
    // negative one.
    if (!(size.width > 0.0f && size.height > 0.0f))
        return false;
    // The point is brought into the node's own space, where the content box starts at 0,0, so the
    // box itself needs no transforming.
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(node->convertToNodeSpace(location));
}

} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    // Listeners go first: removing them also takes them out of the claims, which leaves
    // resetTouches() to drop the touches themselves.
    removeAllEventListeners();
    resetTouches();
}

// The listener is retained but the node is not. The raw node pointer is read on later dispatches,
// so the node's listeners have to be removed before the node is destroyed.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (listener == nullptr || node == nullptr)
    {
        ENGINE_LOG_ERROR("EVENT", "addEventListenerWithSceneGraphPriority: null listener or node");
        return;
    }
    // The registered flag keeps a listener from entering the list twice, which would call it twice
    // per event and unbalance the retain with the single release on removal.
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
    // Both kinds of registration draw from this one counter, so a listener that is removed and
    // added again goes behind its equals.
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
    // A null node is what marks a fixed-priority listener for the rest of the class; collect()
    // tests the node and not the priority.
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

// Null and unregistered pointers are ignored. The list is only compared by address, so nothing is
// read from the listener until it has been found.
void EventDispatcher::removeEventListener(EventListener* listener)
{
    const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (listener == nullptr || it == listeners_.end())
        return;
    listeners_.erase(it);
    // Claims hold references of their own. They are dropped while the list's reference still
    // stands, so the listener is alive for the two writes below.
    dropClaims(listener);
    // A dispatch in progress holds its own reference and skips unregistered listeners.
    listener->registered_ = false;
    listener->node_ = nullptr;
    // Last, because this may destroy the listener.
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node, bool recursive)
{
    if (node == nullptr)
        return;
    // Matches are gathered first, since removeEventListener() erases from the list being walked.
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
    // The type has to be tested before the cast, as the list mixes touch, key and custom
    // listeners.
    for (EventListener* listener : listeners_)
        if (listener->getType() == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(listener)->getEventName() == eventName)
            doomed.push_back(listener);
    for (EventListener* listener : doomed)
        removeEventListener(listener);
}

void EventDispatcher::removeAllEventListeners()
{
    // The list is checked again after each removal, so a release that leads to further removals
    // does no harm here.
    while (!listeners_.empty())
        removeEventListener(listeners_.back());
}

size_t EventDispatcher::getListenerCount() const
{
    return listeners_.size();
}

// Works in three steps: pick the candidates of the type, number their nodes in drawing order when
// sceneOnly is set, then sort. The type comes as an int because the header only declares
// EventListener forward, where its nested enum cannot be named. Without sceneOnly the scene-graph
// listeners all keep rank 0 and run in order of registration.
std::vector<RefPtr<EventListener>> EventDispatcher::collect(int type, bool sceneOnly) const
{
    // Sort key of one listener: the bucket decides first, then the rank, then the registration
    // order.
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
            // The priority serves as the rank: -5 comes before -2 in bucket 0, and 1 before 3 in
            // bucket 2.
            candidates.push_back({listener, listener->fixedPriority_ < 0 ? 0 : 2, listener->fixedPriority_});
            continue;
        }
        if (!listener->node_->isRunning())
            continue;
        candidates.push_back({listener, 1, 0});
        // Several listeners of one node share a single entry, hence the same draw number, and fall
        // back to registration order among themselves.
        drawIndex.emplace(listener->node_, 0);
    }
    // The tree is walked only when a scene-graph listener needs it. With no running scene the
    // numbers stay 0 and those listeners are all dropped below.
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
            // Negated so that a plain ascending sort puts the top node first: of nodes numbered 1
            // and 5, the ranks are -1 and -5, and the second is asked first.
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
    // The references keep the listeners alive while callbacks remove them from the list; the
    // dispatch loops then see the cleared registered flag.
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
        // collect() filters by type but not by name, so the name is matched here.
        if (!listener->registered_ || !listener->isEnabled() || listener->getEventName() != eventName)
            continue;
        // The node was running when the snapshot was taken, but an earlier callback may have taken
        // it off the scene.
        if (listener->node_ != nullptr && !listener->node_->isRunning())
            continue;
        event.setCurrentTarget(listener->node_);
        listener->invoke(&event);
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::dispatchTouchBegan(const Vec2& location, int finger)
{
    if (findTouch(finger) != nullptr)
        dispatchTouchCancelled(finger); // its up event was lost
    Node::markChanged();
    RefPtr<Touch> touch(Touch::create(finger, location));
    // The touch is listed before anyone is asked, so callbacks already see it as active, and it
    // stays listed even when nobody claims it.
    touches_.push_back(ActiveTouch{touch, {}});
    for (const RefPtr<EventListener>& held : collect(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE), true))
    {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(held.get());
        if (!listener->registered_ || !listener->isEnabled() || !listener->onTouchBegan)
            continue;
        if (listener->node_ != nullptr && !listener->node_->isRunning())
            continue; // taken off the scene by an earlier callback
        if (holdsTouch(listener))
        {
            // Busy with another finger: not asked, but still in the way where it covers the screen.
            if (listener->isSwallowTouches() && covers(listener, location))
                break;
            continue;
        }
        EventTouch event(EventTouch::EventCode::BEGAN, touch.get());
        event.setCurrentTarget(listener->node_);
        const bool claimed = listener->onTouchBegan(touch.get(), &event);
        // Looked up afresh because the callback may have grown or shrunk the touch list, which
        // invalidates pointers into it. The search goes by touch object, so a new touch of the
        // same finger is not mistaken for this one.
        ActiveTouch* active = findTouch(touch.get());
        if (active == nullptr)
            return; // a callback ended or replaced this touch
        // A listener that unregistered itself during its began gets no claim, and it does not
        // swallow the touch either.
        if (claimed && listener->registered_)
        {
            // The claim is recorded only now, so when the node left during the callback,
            // cancelTouchesForTarget() had no claim to find and the cancel has to be sent from
            // here.
            if (listener->node_ == nullptr || listener->node_->isRunning())
            {
                active->claimers.emplace_back(listener);
            }
            else if (listener->onTouchCancelled)
            {
                // Its node left in its own began: the touch it took is cancelled for it at once.
                EventTouch cancel(EventTouch::EventCode::CANCELLED, touch.get());
                cancel.setCurrentTarget(listener->node_);
                listener->onTouchCancelled(touch.get(), &cancel);
                if (findTouch(touch.get()) == nullptr)
                    return;
            }
            // Swallowing needs a claim: a swallowing listener that returned false lets the touch
            // go on to the next one.
            if (listener->isSwallowTouches())
                break;
        }
        // Tested after the claim is stored, so a listener that stops the event still keeps the
        // touch it took.
        if (event.isStopped())
            break;
    }
}

// Shared by moved, ended and cancelled. A cancel passes no location, which leaves the touch at its
// last known position.
void EventDispatcher::dispatchTouchPhase(int phase, int finger, const Vec2* location)
{
    ActiveTouch* active = findTouch(finger);
    if (active == nullptr)
        return;
    Node::markChanged();
    // A reference of its own, since the entry that held the touch may be erased before the
    // callbacks use it.
    const RefPtr<Touch> touch = active->touch;
    if (location != nullptr)
        touch->setLocation(*location);
    // The claimers are held for the dispatch (a callback may remove any of them). A touch rarely has
    // more than a few: they are held on the stack, so that a steady drag allocates nothing per move.
    constexpr size_t INLINE_CLAIMERS = 4;
    std::array<RefPtr<EventListener>, INLINE_CLAIMERS> inlineClaimers;
    std::vector<RefPtr<EventListener>> spilledClaimers;
    std::span<const RefPtr<EventListener>> claimers;
    // Four claimers still fit the array; a fifth sends them all to the vector. The span covers
    // just the filled part, as the remaining array slots are null.
    if (active->claimers.size() <= INLINE_CLAIMERS)
    {
        std::copy(active->claimers.begin(), active->claimers.end(), inlineClaimers.begin());
        claimers = std::span(inlineClaimers.data(), active->claimers.size());
    }
    else
    {
        spilledClaimers = active->claimers;
        claimers = spilledClaimers;
    }
    // The pointer is still valid for this subtraction because no callback has run since the
    // lookup.
    if (phase != PHASE_MOVED)
    {
        // The touch is over before the callbacks run, so that one of them may begin a new one.
        touches_.erase(touches_.begin() + (active - touches_.data()));
    }
    for (const RefPtr<EventListener>& held : claimers)
    {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(held.get());
        if (!listener->registered_ || !listener->isEnabled())
            continue;
        // Chosen per claimer, so turning an end into a cancel for one of them leaves the phase of
        // the others alone.
        int code = phase;
        if (phase == PHASE_MOVED)
        {
            // An earlier callback may have ended the touch, or taken this claimer's node off the
            // scene (which cancelled the touch for it).
            const ActiveTouch* now = findTouch(touch.get());
            if (now == nullptr ||
                std::none_of(now->claimers.begin(), now->claimers.end(),
                             [listener](const RefPtr<EventListener>& c) { return c.get() == listener; }))
                continue;
        }
        else if (listener->node_ != nullptr && !listener->node_->isRunning())
        {
            code = PHASE_CANCELLED; // its node left during this dispatch: no end for it
        }
        const std::function<void(Touch*, Event*)>& callback = code == PHASE_MOVED   ? listener->onTouchMoved
                                                              : code == PHASE_ENDED ? listener->onTouchEnded
                                                                                    : listener->onTouchCancelled;
        if (!callback)
            continue;
        EventTouch event(code == PHASE_MOVED   ? EventTouch::EventCode::MOVED
                         : code == PHASE_ENDED ? EventTouch::EventCode::ENDED
                                               : EventTouch::EventCode::CANCELLED,
                         touch.get());
        event.setCurrentTarget(listener->node_);
        callback(touch.get(), &event);
        // Stopping keeps the event from the claimers behind this one. After a move they still hold
        // their claims and hear the next phase.
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::dispatchTouchMoved(const Vec2& location, int finger)
{
    dispatchTouchPhase(PHASE_MOVED, finger, &location);
}

void EventDispatcher::dispatchTouchEnded(const Vec2& location, int finger)
{
    dispatchTouchPhase(PHASE_ENDED, finger, &location);
}

void EventDispatcher::dispatchTouchCancelled(int finger)
{
    dispatchTouchPhase(PHASE_CANCELLED, finger, nullptr);
}

void EventDispatcher::dispatchAllTouchesCancelled()
{
    // The fingers down now: a touch that a cancel callback begins is not cancelled with them.
    std::vector<RefPtr<Touch>> down;
    down.reserve(touches_.size());
    for (const ActiveTouch& active : touches_)
        down.push_back(active.touch);
    // An earlier cancel callback may already have ended one of the later touches, so each is
    // checked before it is cancelled by its finger id.
    for (const RefPtr<Touch>& touch : down)
        if (findTouch(touch.get()) != nullptr)
            dispatchTouchCancelled(touch->getId());
}

bool EventDispatcher::isTouchActive(int finger) const
{
    return std::any_of(touches_.begin(), touches_.end(),
                       [finger](const ActiveTouch& active) { return active.touch->getId() == finger; });
}

// The pointer leads into the touch list: adding or erasing a touch invalidates it, so it must not
// be kept across a callback.
EventDispatcher::ActiveTouch* EventDispatcher::findTouch(int finger)
{
    for (ActiveTouch& active : touches_)
        if (active.touch->getId() == finger)
            return &active;
    return nullptr;
}

EventDispatcher::ActiveTouch* EventDispatcher::findTouch(const Touch* touch)
{
    for (ActiveTouch& active : touches_)
        if (active.touch.get() == touch)
            return &active;
    return nullptr;
}

// dispatchTouchBegan() asks this before offering a touch, which is what holds a listener to one
// claim at a time.
bool EventDispatcher::holdsTouch(const EventListener* listener) const
{
    for (const ActiveTouch& active : touches_)
        for (const RefPtr<EventListener>& claimer : active.claimers)
            if (claimer.get() == listener)
                return true;
    return false;
}

// The touch stays in the list even when its last claimer goes, so its finger still counts as down.
void EventDispatcher::dropClaims(const EventListener* listener)
{
    for (ActiveTouch& active : touches_)
        std::erase_if(active.claimers,
                      [listener](const RefPtr<EventListener>& claimer) { return claimer.get() == listener; });
}

void EventDispatcher::cancelTouchesForTarget(const Node* node)
{
    // The null test matters beyond the loop: fixed-priority claimers have a null node and would
    // all match a null argument.
    if (touches_.empty() || node == nullptr)
        return;
    // Keeps both the touch and its listener alive until the cancel has been delivered, whatever
    // the earlier callbacks release.
    struct Cancelled
    {
        RefPtr<Touch> touch;
        RefPtr<EventListener> listener;
    };
    std::vector<Cancelled> cancelled;
    for (ActiveTouch& active : touches_)
    {
        for (const RefPtr<EventListener>& claimer : active.claimers)
            if (claimer->node_ == node)
                cancelled.push_back({active.touch, claimer});
        // All claims are removed before the first callback runs, so a callback that re-enters
        // finds none of them and cannot cancel the same touch twice.
        std::erase_if(active.claimers, [node](const RefPtr<EventListener>& claimer) { return claimer->node_ == node; });
    }
    for (const Cancelled& c : cancelled)
    {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(c.listener.get());
        if (!listener->registered_ || !listener->isEnabled() || !listener->onTouchCancelled)
            continue;
        Node::markChanged();
        EventTouch event(EventTouch::EventCode::CANCELLED, c.touch.get());
        event.setCurrentTarget(listener->node_);
        listener->onTouchCancelled(c.touch.get(), &event);
    }
}

// The search can stop at the first match because a listener holds at most one claim. The touch
// itself stays active for its other claimers.
RefPtr<Touch> EventDispatcher::withdrawTouchClaim(const EventListener* listener)
{
    for (ActiveTouch& active : touches_)
    {
        const auto it =
            std::find_if(active.claimers.begin(), active.claimers.end(),
                         [listener](const RefPtr<EventListener>& claimer) { return claimer.get() == listener; });
        if (it != active.claimers.end())
        {
            active.claimers.erase(it);
            return active.touch;
        }
    }
    return {};
}

void EventDispatcher::dispatchKey(int keyCode, bool pressed)
{
    Node::markChanged();
    // One event serves all the listeners, with the current target changed before each call.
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

void EventDispatcher::resetTouches()
{
    // Moved out first: releasing a claimer may destroy a node whose destructor reaches back here.
    std::vector<ActiveTouch> forgotten;
    // After the swap the member list is empty, so code reached from the destructors sees no
    // touches. The old entries die with the local vector on return.
    forgotten.swap(touches_);
}

} // namespace engine
