#include "engine/scene/TransitionFade.h"

#include "engine/actions/Action.h"
#include "engine/runtime/Director.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine
{

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    if (scene == nullptr)
    {
        ENGINE_LOG_ERROR("DIRECTOR", "TransitionFade: null scene");
        return nullptr;
    }
    auto* transition = new TransitionFade();
    if (!transition->init())
    {
        delete transition;
        return nullptr;
    }
    scene->retain();
    transition->inScene_ = scene;
    transition->duration_ = std::max(duration, 0.0f);
    transition->color_ = color;
    transition->autorelease();
    return transition;
}

TransitionFade::~TransitionFade()
{
    if (outScene_ != nullptr)
        outScene_->release();
    if (inScene_ != nullptr)
        inScene_->release();
}

void TransitionFade::setOutScene(Scene* scene)
{
    if (scene != nullptr)
        scene->retain();
    if (outScene_ != nullptr)
        outScene_->release();
    outScene_ = scene;
}

uint8_t TransitionFade::getFadeOpacity() const
{
    if (duration_ <= 0.0f)
        return 0;
    const double half = static_cast<double>(duration_) / 2.0;
    const double k = elapsed_ < half ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
    return static_cast<uint8_t>(std::clamp(k, 0.0, 1.0) * 255.0 + 0.5);
}

void TransitionFade::onEnter()
{
    Scene::onEnter();
    elapsed_ = 0.0;
    finished_ = false;
    if (!inScene_->isRunning())
        inScene_->onEnter();
    scheduleUpdate();
}

void TransitionFade::update(float dt)
{
    if (finished_)
        return;
    elapsed_ += static_cast<double>(dt);
    Node::markChanged();
    // A fade that another fade has replaced keeps drawing under it but never finishes: its scene
    // will not run, and must still exit with it (onExit) when the newer fade ends.
    if (elapsed_ >= static_cast<double>(duration_) - Action::TIME_EPSILON &&
        Director::getInstance()->getRunningScene() == this)
        finish();
}

void TransitionFade::finish()
{
    finished_ = true;
    // Keep ourselves alive: the director releases the transition scene here.
    RefPtr<TransitionFade> self(this);
    Director::getInstance()->finishTransition(this, inScene_);
}

void TransitionFade::onExit()
{
    Scene::onExit();
    if (outScene_ != nullptr)
    {
        // The scene left behind exits now, at the end of the transition, and is released.
        Scene* out = outScene_;
        outScene_ = nullptr;
        if (out->isRunning())
            out->onExit();
        out->cleanup();
        out->release();
    }
    if (!finished_ && inScene_->isRunning())
    {
        // Interrupted by another scene change: the scene we were bringing in goes too.
        inScene_->onExit();
        inScene_->cleanup();
    }
}

void TransitionFade::cleanup()
{
    Scene::cleanup();
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    const bool firstHalf = elapsed_ < static_cast<double>(duration_) / 2.0;
    Scene* shown = firstHalf ? outScene_ : inScene_;
    if (shown != nullptr)
        shown->visit(renderer, parentToWorld);
    const uint8_t opacity = getFadeOpacity();
    if (opacity == 0)
        return;
    const Size visible = Director::getInstance()->getVisibleSize();
    renderer.fillRect(parentToWorld, Rect(0.0f, 0.0f, visible.width, visible.height), Color4B(color_, opacity));
}

} // namespace engine
