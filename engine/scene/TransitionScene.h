#pragma once
// The base of every scene change that shows, for a while, the scene being left and the scene
// coming in (TransitionFade is one). A transition is given to the director in place of the scene
// it brings in:
//   Director::getInstance()->replaceScene(TransitionFade::create(0.3f, newScene));
//
// What game code sees, whatever the transition:
//  - It starts where a plain replacement would take effect (the next frame). The incoming scene
//    then becomes the running scene (Director::getRunningScene()) and enters: inside its onEnter
//    and from then on, "the running scene" is the incoming scene, never the transition, so what
//    it adds to the running scene (a popup) lives on it.
//  - The scene being left stays on screen and keeps running (its actions go on) but hears no
//    touch and no key; it exits, is cleaned up and released when the transition ends.
//  - While the transition runs, touches are dropped (a began reaches no one; touches in progress
//    were cancelled by the scene change) and keys go to the incoming scene.
//  - At the end the incoming scene gets onEnterTransitionDidFinish and the director's scene-change
//    observer is told.
//  - A transition to the running scene itself only shows the effect: the scene does not exit, is
//    not entered again, and runs throughout.
//  - A scene change while a transition runs ends it at once. A plain scene exits both scenes of the
//    transition (the one being left first). A new transition starts from the scene the old one
//    shows now (getShownScene()); the other scene of the old one exits at once.
//
// The transition is not a node of the tree: it is never entered, its children are not drawn, and
// nothing but the director runs it. Each frame (after the actions and the scheduler) the director
// advances it by the frame's dt and draws it in place of the running scene. A subclass draws the
// two scenes for the progress in visit(). Main thread only.

#include "engine/scene/Scene.h"

namespace engine
{

class TransitionScene : public Scene
{
  public:
    ~TransitionScene() override;

    // The scene brought in (retained from creation).
    Scene* getInScene() const
    {
        return inScene_;
    }
    // The scene being left while the transition runs; nullptr before it starts, after it ends,
    // and when nothing ran before it.
    Scene* getOutScene() const
    {
        return outScene_;
    }
    // Seconds; 0 ends the transition at its first frame.
    float getDuration() const
    {
        return duration_;
    }
    // Seconds of game time since the transition started.
    double getElapsed() const
    {
        return elapsed_;
    }
    // Elapsed / duration in [0, 1] (1 for a transition of no duration).
    float getProgress() const;
    // The scene whose picture shows now: the out scene in the first half, the in scene in the
    // second. A transition started while this one runs starts from it.
    virtual Scene* getShownScene() const;
    // Draws getShownScene(); subclasses draw their blend of the two scenes.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  protected:
    TransitionScene() = default;
    // Second phase of a subclass's create(): false (one log line) for a null in scene or one that
    // is itself a transition. Negative durations count as 0.
    bool initWithDuration(float duration, Scene* inScene);

  private:
    friend class Director;
    // Director: the transition starts from `outScene` (retained; may be null or the in scene).
    void start(Scene* outScene);
    // Director: advances by `dt` seconds; true once the whole duration has passed.
    bool advance(float dt);
    // Director: hands over the out scene and the reference held on it (nullptr when none).
    Scene* takeOutScene();

    Scene* inScene_ = nullptr;  // retained
    Scene* outScene_ = nullptr; // retained while the transition runs
    float duration_ = 0.0f;
    double elapsed_ = 0.0;
};

} // namespace engine
