#pragma once
// A scene change through a colour: the old scene fades to the colour during the first half of the
// duration, the new one fades in from it during the second half. Use it as
//   Director::getInstance()->replaceScene(TransitionFade::create(0.3f, newScene));
// The new scene enters when the transition starts; when the transition ends the old scene exits,
// is cleaned up and released, and the new scene becomes the running scene. Touches are blocked
// while it runs.

#include "engine/scene/Scene.h"

namespace engine
{

class TransitionFade : public Scene
{
  public:
    // nullptr (and one log line) for a null scene. Negative durations count as 0.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::black());
    ~TransitionFade() override;

    Scene* getInScene() const
    {
        return inScene_;
    }
    Scene* getOutScene() const
    {
        return outScene_;
    }
    float getDuration() const
    {
        return duration_;
    }
    // Opacity of the colour over the scenes now (0..255).
    uint8_t getFadeOpacity() const;
    // Director use: the scene being left (retained), set just before the transition enters.
    void setOutScene(Scene* scene);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  protected:
    TransitionFade() = default;

  private:
    void finish();

    Scene* inScene_ = nullptr;  // retained
    Scene* outScene_ = nullptr; // retained while the transition runs
    float duration_ = 0.0f;
    double elapsed_ = 0.0;
    Color3B color_ = Color3B::black();
    bool finished_ = false;
};

} // namespace engine
