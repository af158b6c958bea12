/*
 * Keeps the two scenes of a change and the clock that decides which one shows. start() sets the
 * outgoing scene and resets the clock, and advance() moves it on. References are counted by hand:
 * taken in initWithDuration() and start(), dropped in the destructor or passed on by
 * takeOutScene().
 */
#include "engine/scene/TransitionScene.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace engine
{

TransitionScene::~TransitionScene()
{
    if (outScene_ != nullptr)
        outScene_->release();
    if (inScene_ != nullptr)
        inScene_->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* inScene)
{
    if (inScene == nullptr || dynamic_cast<TransitionScene*>(inScene) != nullptr)
    {
        ENGINE_LOG_ERROR("DIRECTOR", "transition: %s",
                         inScene == nullptr ? "null scene"
                                            : "a transition brings in a "
                                              "transition");
        return false;
    }
    if (!Scene::init())
        return false;
    inScene->retain();
    inScene_ = inScene;
    duration_ = std::max(duration, 0.0f);
    return true;
}

float TransitionScene::getProgress() const
{
    if (duration_ <= 0.0f)
        return 1.0f;
    return static_cast<float>(std::clamp(elapsed_ / static_cast<double>(duration_), 0.0, 1.0));
}

Scene* TransitionScene::getShownScene() const
{
    // With duration 0 the incoming scene shows at once.
    return elapsed_ < static_cast<double>(duration_) / 2.0 ? outScene_ : inScene_;
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (Scene* shown = getShownScene())
        shown->visit(renderer, parentToWorld);
}

void TransitionScene::start(Scene* outScene)
{
    // Retaining before releasing keeps the scene alive when the same one is passed again.
    if (outScene != nullptr)
        outScene->retain();
    if (outScene_ != nullptr)
        outScene_->release();
    outScene_ = outScene;
    elapsed_ = 0.0;
    Node::markChanged();
}

bool TransitionScene::advance(float dt)
{
    elapsed_ += static_cast<double>(dt);
    Node::markChanged();
    // The tolerance absorbs rounding in the summed frame times, which could otherwise cost an
    // extra frame.
    return elapsed_ >= static_cast<double>(duration_) - Action::TIME_EPSILON;
}

Scene* TransitionScene::takeOutScene()
{
    Scene* out = outScene_;
    // Cleared without a release: the caller now owns that reference.
    outScene_ = nullptr;
    return out;
}

} // namespace engine
