/*
 * Runs the game frame by frame and hands scenes over between nextScene_, runningScene_ and
 * transition_, which each own one reference to what they point at. A requested change waits in
 * nextScene_ until setNextScene() moves it on at the next unpaused frame, straight to
 * runningScene_ or through startTransition() and, frames later, endTransition(). Both routes empty
 * the old fields with takeLiveScenes(), fill in the new ones and then call dropScenes(), so the
 * exit callbacks of the old scenes already find the new running scene. Input passes through to the
 * event dispatcher, with new touches held back during a pause or a transition.
 */
#include "engine/runtime/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/FrameDrawer.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>

namespace engine
{

namespace
{

// A windowed frame that took longer than this (a dragged window, a debugger stop) advances the
// game by this much only, so that actions do not jump to their end.
constexpr float kLongestFrame = 0.25f;

} // namespace

Director* Director::getInstance()
{
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()), actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>())
{
}

void Director::setDesignResolutionSize(float width, float height)
{
    // Written as a negated "both positive" so that NaN, for which every comparison is false, is
    // refused too.
    if (!(width > 0.0f && height > 0.0f))
    {
        ENGINE_LOG_ERROR("DIRECTOR", "design resolution %gx%g ignored", static_cast<double>(width),
                         static_cast<double>(height));
        return;
    }
    designSize_ = Size(width, height);
    Node::markChanged();
}

void Director::setFrameSize(float pixelWidth, float pixelHeight)
{
    if (!(pixelWidth > 0.0f && pixelHeight > 0.0f))
    {
        ENGINE_LOG_ERROR("DIRECTOR", "frame size %gx%g ignored", static_cast<double>(pixelWidth),
                         static_cast<double>(pixelHeight));
        return;
    }
    // The visible size depends on the output's shape, not its pixel count: going from 640x1136 to
    // 1280x2272 gives 1136 * 1280 / 2272 = 640 wide again, so no scene is told, although the
    // content scale doubles.
    const Size before = getVisibleSize();
    frameSize_ = Size(pixelWidth, pixelHeight);
    Node::markChanged();
    if (getVisibleSize() != before)
        notifyVisibleSizeChanged();
}

void Director::notifyVisibleSizeChanged()
{
    // A finger's path so far was in the old mapping from pixels to the scene: a drag goes on
    // no further than a pause would let it.
    eventDispatcher_->dispatchAllTouchesCancelled();
    const Size visible = getVisibleSize();
    // Every scene that shows or is about to, each once; a scene may replace itself meanwhile.
    std::vector<RefPtr<Scene>> scenes;
    for (Scene* scene : {runningScene_, nextScene_, transition_ != nullptr ? transition_->getOutScene() : nullptr})
        if (scene != nullptr &&
            std::none_of(scenes.begin(), scenes.end(), [scene](const RefPtr<Scene>& s) { return s.get() == scene; }))
            scenes.emplace_back(scene);
    // The RefPtrs keep these scenes alive to the end of the loop, even if a callback makes the
    // director let go of one.
    for (const RefPtr<Scene>& scene : scenes)
        scene->onVisibleSizeChanged(visible);
}

Size Director::getVisibleSize() const
{
    // Fixed height: the whole design height shows, the width follows the output's shape.
    return Size(designSize_.height * frameSize_.width / frameSize_.height, designSize_.height);
}

float Director::getContentScale() const
{
    return frameSize_.height / designSize_.height;
}

Vec2 Director::convertFramePointToWorld(float pixelX, float pixelY) const
{
    const float scale = getContentScale();
    // With a 1280x2272 frame the scale is 2, so pixel (200, 272) becomes (100, (2272 - 272) / 2) =
    // (100, 1000).
    return Vec2(pixelX / scale, (frameSize_.height - pixelY) / scale);
}

void Director::setAnimationInterval(float seconds)
{
    if (!(seconds > 0.0f))
    {
        ENGINE_LOG_ERROR("DIRECTOR", "animation interval %g ignored", static_cast<double>(seconds));
        return;
    }
    animationInterval_ = seconds;
}

uint64_t Director::getChangeCount()
{
    return Node::getChangeCount();
}

void Director::mainLoop(float dt)
{
    if (paused_)
    {
        // Posted functions and a waiting scene stay queued through a pause, but the pool is still
        // drained so that autoreleased objects do not pile up.
        AutoreleasePool::getInstance().clear();
        return;
    }
    if (headless_)
        dt = animationInterval_;
    else
        dt = std::clamp(dt, 0.0f, kLongestFrame);
    deltaTime_ = dt;
    gameTime_ += static_cast<double>(dt);
    ++totalFrames_;

    // Runs ahead of the scene check, so a replaceScene() made by a posted function takes effect in
    // this same frame; one made by an action or a scheduled call below waits for the next.
    scheduler_->runMainThreadQueue();
    if (nextScene_ != nullptr)
        setNextScene();
    actionManager_->update(dt);
    scheduler_->update(dt);
    // Ending the transition before drawing means its last frame already draws the running scene
    // itself.
    if (transition_ != nullptr && transition_->advance(dt))
        endTransition();
    if (frameDrawer_ != nullptr)
        frameDrawer_->drawFrame(transition_ != nullptr ? transition_ : runningScene_);
    // Drained last, so that what was autoreleased during the frame lives until drawing is done.
    AutoreleasePool::getInstance().clear();
}

void Director::pause()
{
    // A finger down when the app leaves may never come up: the listener holding it would stay busy.
    if (!paused_)
        eventDispatcher_->dispatchAllTouchesCancelled();
    paused_ = true;
}

void Director::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    Node::markChanged();
}

void Director::end()
{
    ending_ = true;
}

void Director::runWithScene(Scene* scene)
{
    if (scene == nullptr)
    {
        ENGINE_LOG_ERROR("DIRECTOR", "runWithScene: null scene");
        return;
    }
    if (runningScene_ != nullptr || nextScene_ != nullptr)
    {
        replaceScene(scene);
        return;
    }
    // This reference becomes the one held by runningScene_ or transition_.
    scene->retain();
    if (auto* transition = dynamic_cast<TransitionScene*>(scene))
    {
        startTransition(transition);
    }
    else
    {
        // Set ahead of the callbacks, so that getRunningScene() already answers with this scene
        // inside them.
        runningScene_ = scene;
        notifyRunningScene();
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
        notifySceneChanged();
    }
    Node::markChanged();
}

void Director::notifySceneChanged()
{
    if (!sceneChangeObserver_ || runningScene_ == nullptr)
        return;
    // A copy: the observer may replace itself.
    const std::function<void(Scene*)> observer = sceneChangeObserver_;
    observer(runningScene_);
}

void Director::notifyRunningScene()
{
    if (!runningSceneObserver_ || runningScene_ == nullptr)
        return;
    const std::function<void(Scene*)> observer = runningSceneObserver_;
    observer(runningScene_);
}

void Director::replaceScene(Scene* scene)
{
    if (scene == nullptr)
    {
        ENGINE_LOG_ERROR("DIRECTOR", "replaceScene: null scene");
        return;
    }
    // Asking for the running scene does not call off another one that is waiting: with A running
    // and B waiting, replaceScene(A) still leads to B.
    if (scene == runningScene_ || scene == nextScene_ || scene == transition_)
        return;
    // Retained before the waiting scene is let go: that may be a transition holding the last other
    // reference to this very scene.
    scene->retain();
    if (nextScene_ != nullptr)
    {
        // Replaced before it ever ran: nothing of it must keep ticking.
        nextScene_->cleanup();
        nextScene_->release();
    }
    nextScene_ = scene;
}

void Director::releaseScene(Scene* scene)
{
    if (scene == nullptr)
        return;
    // A scene that is not running gets no onExit(). The release comes last because it may destroy
    // the scene.
    if (scene->isRunning())
        scene->onExit();
    scene->cleanup();
    scene->release();
}

std::vector<Scene*> Director::takeLiveScenes()
{
    std::vector<Scene*> live;
    if (transition_ != nullptr)
    {
        if (Scene* out = transition_->takeOutScene())
            live.push_back(out);
        // The transition's own reference to its in scene goes with it; the running scene holds one.
        TransitionScene* transition = transition_;
        // The field is cleared before the release, so nothing that runs during destruction can
        // reach the transition through the director.
        transition_ = nullptr;
        transition->release();
    }
    if (runningScene_ != nullptr)
        live.push_back(runningScene_);
    // No release here: the reference moves into the list, and the caller must settle it through
    // dropScenes().
    runningScene_ = nullptr;
    return live;
}

void Director::dropScenes(const std::vector<Scene*>& live, const Scene* keep, const Scene* keepToo)
{
    for (size_t i = 0; i < live.size(); ++i)
    {
        Scene* scene = live[i];
        // A transition to the running scene lists it twice. For {A, A} with nothing kept, the
        // first entry exits, cleans up and releases A, while the second still holds a reference
        // and then only releases it.
        const bool seen = std::find(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(i), scene) !=
                          live.begin() + static_cast<std::ptrdiff_t>(i);
        if (scene == keep || scene == keepToo || seen)
            scene->release();
        else
            releaseScene(scene);
    }
}

void Director::setNextScene()
{
    Scene* next = nextScene_; // its reference passes to runningScene_ or transition_
    // Cleared before any callback runs, so a replaceScene() made while touches are cancelled is
    // kept for the next frame instead of being lost.
    nextScene_ = nullptr;
    // The claimers of touches in progress belong to the scene being left.
    eventDispatcher_->dispatchAllTouchesCancelled();

    if (auto* transition = dynamic_cast<TransitionScene*>(next))
    {
        startTransition(transition);
    }
    else
    {
        const Scene* previous = runningScene_;
        const std::vector<Scene*> live = takeLiveScenes();
        runningScene_ = next;
        // If A is asked for again while a transition from A to B shows, the list is {A, B}: A
        // loses only the list's reference and B exits. The isRunning() check below then spares A a
        // second onEnter() if it is still running.
        dropScenes(live, next, nullptr);
        if (next != previous)
            notifyRunningScene();
        if (!next->isRunning())
            next->onEnter();
        // A transition cut short may have left this set; a later transition to this same scene
        // would then announce the finished entry a second time.
        awaitingEnterFinish_ = false;
        next->onEnterTransitionDidFinish();
        notifySceneChanged();
    }
    Node::markChanged();
}

void Director::startTransition(TransitionScene* transition)
{
    Scene* in = transition->getInScene();
    // What shows now is where the new transition starts from; a transition cut short leaves its
    // other scene behind at once.
    Scene* shown = transition_ != nullptr ? transition_->getShownScene() : runningScene_;
    const Scene* previous = runningScene_;
    // The shown scene has to outlive the old transition and the list's reference to it, both given
    // up below. It is null when the first scene of all comes in through a transition.
    RefPtr<Scene> keepShown(shown);
    const std::vector<Scene*> live = takeLiveScenes();
    transition_ = transition;
    transition->start(shown);
    // runningScene_ needs a reference apart from the transition's own, which goes when the
    // transition is released.
    in->retain();
    runningScene_ = in;
    dropScenes(live, shown, in);
    // For a transition to the scene already running the flag keeps its value. If that scene's own
    // entry was cut short, the flag is still true and onEnterTransitionDidFinish() comes when this
    // transition ends.
    if (in != previous)
    {
        awaitingEnterFinish_ = true;
        notifyRunningScene();
    }
    if (!in->isRunning())
        in->onEnter();
}

void Director::endTransition()
{
    TransitionScene* transition = transition_;
    // Cleared first, so that isInTransition() is false in the callbacks below and new touches are
    // accepted again.
    transition_ = nullptr;
    // When the transition led back to the same scene, the out scene is the running one and gives
    // up just the extra reference, without exiting.
    if (Scene* out = transition->takeOutScene())
        dropScenes({out}, runningScene_, nullptr);
    transition->release();
    if (awaitingEnterFinish_ && runningScene_ != nullptr)
    {
        awaitingEnterFinish_ = false;
        runningScene_->onEnterTransitionDidFinish();
        notifySceneChanged();
    }
    Node::markChanged();
}

void Director::injectTouchBegan(const Vec2& designPoint, int finger)
{
    // Refusing the beginning is enough: pause() and setNextScene() cancel the touches in progress,
    // so later moves and ends of those fingers find nothing down.
    if (paused_ || isInTransition())
        return;
    eventDispatcher_->dispatchTouchBegan(designPoint, finger);
}

void Director::injectTouchMoved(const Vec2& designPoint, int finger)
{
    eventDispatcher_->dispatchTouchMoved(designPoint, finger);
}

void Director::injectTouchEnded(const Vec2& designPoint, int finger)
{
    eventDispatcher_->dispatchTouchEnded(designPoint, finger);
}

void Director::injectTouchCancelled(int finger)
{
    eventDispatcher_->dispatchTouchCancelled(finger);
}

void Director::injectAllTouchesCancelled()
{
    eventDispatcher_->dispatchAllTouchesCancelled();
}

void Director::injectKeyPressed(int keyCode)
{
    // Unlike new touches, keys still go through during a transition.
    if (paused_)
        return;
    eventDispatcher_->dispatchKey(keyCode, true);
}

void Director::injectKeyReleased(int keyCode)
{
    if (paused_)
        return;
    eventDispatcher_->dispatchKey(keyCode, false);
}

void Director::reset()
{
    sceneChangeObserver_ = nullptr;
    runningSceneObserver_ = nullptr;
    eventDispatcher_->resetTouches();
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    if (next != nullptr)
    {
        // It is waiting and not yet entered by this request, so it is cleaned up without onExit().
        next->cleanup();
        next->release();
    }
    dropScenes(takeLiveScenes(), nullptr, nullptr);
    awaitingEnterFinish_ = false;
    // Drained before the sweep below, so that nodes kept alive by the pool alone are gone by then.
    AutoreleasePool::getInstance().clear();
    // What is left belongs to objects held outside the scene graph.
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    scheduler_->clearMainThreadQueue();
    eventDispatcher_->removeAllEventListeners();
    // A second drain for whatever the removals above put into the pool.
    AutoreleasePool::getInstance().clear();

    designSize_ = Size(DEFAULT_DESIGN_WIDTH, DEFAULT_DESIGN_HEIGHT);
    frameSize_ = Size(DEFAULT_DESIGN_WIDTH, DEFAULT_DESIGN_HEIGHT);
    animationInterval_ = DEFAULT_ANIMATION_INTERVAL;
    headless_ = false;
    paused_ = false;
    ending_ = false;
    gameTime_ = 0.0;
    totalFrames_ = 0;
    deltaTime_ = 0.0f;
    frameDrawer_ = nullptr;
    sceneChangeObserver_ = nullptr;
}

} // namespace engine
