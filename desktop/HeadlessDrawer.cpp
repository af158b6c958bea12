/*
 * Hands a frame to the renderer or merely counts it, remembering which, so that the last frame of
 * a run can still be drawn once its picture is wanted.
 */
#include "desktop/HeadlessDrawer.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/TransitionScene.h"

namespace desktop
{

void HeadlessDrawer::drawFrame(engine::Scene* scene)
{
    ++framesSeen_;
    lastSkipped_ = !drawAll_ && !renderer_.hasPendingFrameWork();
    if (lastSkipped_)
        return;
    ++framesDrawn_;
    renderer_.drawFrame(scene);
}

void HeadlessDrawer::drawIfSkipped()
{
    if (!lastSkipped_)
        return;
    // With the flag down, a second call draws nothing until drawFrame skips again.
    lastSkipped_ = false;
    const engine::Director* director = engine::Director::getInstance();
    engine::Scene* shown =
        director->getRunningTransition() != nullptr ? director->getRunningTransition() : director->getRunningScene();
    ++framesDrawn_;
    renderer_.drawFrame(shown);
}

} // namespace desktop
