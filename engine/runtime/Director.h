#pragma once
// The director: the running scene, scene changes, the design resolution, the frame loop and the
// engine's per-frame services (scheduler, action manager, event dispatcher). One per process,
// never destroyed. Main thread only.
//
// Resolution: design resolution 640 × 1136 with the fixed-height policy. The visible height is the
// design height; the visible width follows the output's aspect ratio (1136 × w / h). The visible
// origin is (0, 0) and the window size in design units equals the visible size. A scene keeps the
// layout it was made with when the output changes size afterwards: it fits it into the new
// visible area (Scene.h).
//
// Frames: mainLoop(dt) runs, in order, the main-thread queue, a pending scene change, the actions,
// the scheduler, the transition being shown, drawing (through the FrameDrawer, if one is set) and
// the autorelease pool drain. Headless, dt is always the frame interval, so game time is frames ×
// interval exactly. While paused (the application is in the background) mainLoop advances
// nothing; it only drains the pool.
//
// Scenes: runWithScene() with no running scene enters the scene at once; replaceScene() (and
// runWithScene() with a scene already running) takes effect at the start of the next frame, so a
// scene may replace itself from one of its own callbacks. The replaced scene exits, is cleaned up
// and released; touches in progress are cancelled first. A TransitionScene given in place of a
// scene shows the change over a while; what the scenes go through then is in TransitionScene.h.
// Whichever way, getRunningScene() is the scene that game code deals with: the incoming scene from
// the moment it enters, never a transition.

#include "engine/base/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine
{

class ActionManager;
class EventDispatcher;
class FrameDrawer;
class Scene;
class Scheduler;
class TransitionScene;

class Director
{
  public:
    static constexpr float DEFAULT_DESIGN_WIDTH = 640.0f;
    static constexpr float DEFAULT_DESIGN_HEIGHT = 1136.0f;
    static constexpr float DEFAULT_ANIMATION_INTERVAL = 1.0f / 60.0f;

    static Director* getInstance();

    // --- resolution ---
    // Fixed-height policy; non-positive sizes are ignored (one log line).
    void setDesignResolutionSize(float width, float height);
    const Size& getDesignResolutionSize() const
    {
        return designSize_;
    }
    // The output size in pixels (window, or headless surface). Non-positive sizes are ignored. When
    // the visible size changes, the touches in progress are cancelled and every scene alive (the
    // running one, the one waiting to run, the one a transition leaves) hears
    // Scene::onVisibleSizeChanged().
    void setFrameSize(float pixelWidth, float pixelHeight);
    const Size& getFrameSize() const
    {
        return frameSize_;
    }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const
    {
        return Vec2::zero();
    }
    // The window in design units (equal to the visible size under fixed height).
    Size getWinSize() const
    {
        return getVisibleSize();
    }
    // Output pixels per design unit.
    float getContentScale() const;
    // Converts an output pixel position (origin top left, y down, as windows report it) to world
    // design units (origin bottom left, y up).
    Vec2 convertFramePointToWorld(float pixelX, float pixelY) const;

    // --- time ---
    // Seconds per frame (1/60 by default); non-positive values are ignored.
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const
    {
        return animationInterval_;
    }
    void setHeadless(bool headless)
    {
        headless_ = headless;
    }
    bool isHeadless() const
    {
        return headless_;
    }
    // Game time: seconds advanced by the frames run so far.
    double getGameTime() const
    {
        return gameTime_;
    }
    uint64_t getTotalFrames() const
    {
        return totalFrames_;
    }
    // The dt of the frame being run (or of the last one).
    float getDeltaTime() const
    {
        return deltaTime_;
    }

    // --- frame loop ---
    // Runs one frame of dt seconds (headless: of the animation interval).
    void mainLoop(float dt);
    // Stops / restarts the frame loop (background / foreground). Pausing cancels every touch in
    // progress.
    void pause();
    void resume();
    bool isPaused() const
    {
        return paused_;
    }
    // Asks the application to end; the desktop loop leaves after the current frame.
    void end();
    bool isEnding() const
    {
        return ending_;
    }
    // The drawer used by mainLoop; not owned; nullptr draws nothing.
    void setFrameDrawer(FrameDrawer* drawer)
    {
        frameDrawer_ = drawer;
    }
    FrameDrawer* getFrameDrawer() const
    {
        return frameDrawer_;
    }

    // --- scenes ---
    // The scene that game code sees and that gets touches and keys: during a transition, the
    // incoming scene (it has entered). nullptr before the first runWithScene().
    Scene* getRunningScene() const
    {
        return runningScene_;
    }
    // The scene waiting to replace the running one at the next frame, or nullptr.
    Scene* getNextScene() const
    {
        return nextScene_;
    }
    // The transition being shown, or nullptr.
    TransitionScene* getRunningTransition() const
    {
        return transition_;
    }
    void runWithScene(Scene* scene);
    // Replacing by the running scene, by the scene already waiting, or by the transition already
    // running does nothing; a transition to the running scene plays its effect only.
    void replaceScene(Scene* scene);
    // Whether a transition is being shown (touches are dropped meanwhile).
    bool isInTransition() const
    {
        return transition_ != nullptr;
    }
    // Called each time a scene has become the running scene and any transition into it has ended
    // (right after its onEnterTransitionDidFinish): a trace or a script driver watches screens
    // this way. Never called with a transition. Empty: nothing is called.
    void setSceneChangeObserver(std::function<void(Scene*)> observer)
    {
        sceneChangeObserver_ = std::move(observer);
    }
    // Called each time another scene becomes getRunningScene(), just before it enters: at once for a
    // plain change, when the transition starts for one that has a transition. A trace tells the
    // screens this way, ahead of what the scene does on entering. Never called with a transition,
    // nor for a transition to the scene already running. Empty: nothing is called.
    void setRunningSceneObserver(std::function<void(Scene*)> observer)
    {
        runningSceneObserver_ = std::move(observer);
    }

    // --- services ---
    Scheduler* getScheduler() const
    {
        return scheduler_.get();
    }
    ActionManager* getActionManager() const
    {
        return actionManager_.get();
    }
    EventDispatcher* getEventDispatcher() const
    {
        return eventDispatcher_.get();
    }

    // --- input (the one path of real and scripted input; world design units) ---
    // `finger` tells simultaneous touches apart: the mouse and the first finger are 0, a second
    // finger 1, and so on (see EventDispatcher.h). A began is dropped while paused or during a
    // transition; moved, ended and cancelled of a finger that is not down do nothing.
    void injectTouchBegan(const Vec2& designPoint, int finger = 0);
    void injectTouchMoved(const Vec2& designPoint, int finger = 0);
    void injectTouchEnded(const Vec2& designPoint, int finger = 0);
    void injectTouchCancelled(int finger = 0);
    // Every touch in progress is cancelled (the window lost its input, the app goes away).
    void injectAllTouchesCancelled();
    void injectKeyPressed(int keyCode);
    void injectKeyReleased(int keyCode);

    // A counter bumped by every change that can alter a frame (see Node::markChanged).
    static uint64_t getChangeCount();

    // Tests: exits and releases every scene, drops all actions, scheduled calls, listeners, queued
    // functions, both scene observers and the touches in progress, drains the pool, and puts
    // time, frames, resolution, interval, pause, end and headless back to their defaults.
    void reset();

  private:
    Director();
    void setNextScene();
    void startTransition(TransitionScene* transition);
    void endTransition();
    // Takes the scenes alive now (the transition's out scene, then the running scene), each with
    // one reference for the caller, and lets go of the transition.
    std::vector<Scene*> takeLiveScenes();
    // Gives up the references of `live`: a scene that is neither `keep` nor `keepToo` exits (when
    // running) and is cleaned up, once even if listed twice.
    void dropScenes(const std::vector<Scene*>& live, const Scene* keep, const Scene* keepToo);
    void releaseScene(Scene* scene);
    void notifySceneChanged();
    void notifyVisibleSizeChanged();
    void notifyRunningScene();

    Size designSize_{DEFAULT_DESIGN_WIDTH, DEFAULT_DESIGN_HEIGHT};
    Size frameSize_{DEFAULT_DESIGN_WIDTH, DEFAULT_DESIGN_HEIGHT};
    float animationInterval_ = DEFAULT_ANIMATION_INTERVAL;
    bool headless_ = false;
    bool paused_ = false;
    bool ending_ = false;
    double gameTime_ = 0.0;
    uint64_t totalFrames_ = 0;
    float deltaTime_ = 0.0f;
    FrameDrawer* frameDrawer_ = nullptr;
    Scene* runningScene_ = nullptr;         // retained
    Scene* nextScene_ = nullptr;            // retained
    TransitionScene* transition_ = nullptr; // retained while shown
    // The running scene came in through a transition that has not ended yet.
    bool awaitingEnterFinish_ = false;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::function<void(Scene*)> sceneChangeObserver_;
    std::function<void(Scene*)> runningSceneObserver_;
};

} // namespace engine
