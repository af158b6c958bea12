#pragma once
// A scene change through a colour: the old scene fades to the colour during the first half of the
// duration, the new one fades in from it during the second half. Use it as
//   Director::getInstance()->replaceScene(TransitionFade::create(0.3f, newScene));
// What the scenes go through (entering, running, exiting) is the same for every transition: see
// TransitionScene.h.

#include "engine/scene/TransitionScene.h"

namespace engine
{

class TransitionFade : public TransitionScene
{
  public:
    // nullptr (and one log line) for a null scene or a transition. Negative durations count as 0.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::black());

    const Color3B& getColor() const
    {
        return color_;
    }
    // Opacity of the colour over the scenes now (0..255).
    uint8_t getFadeOpacity() const;

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  protected:
    TransitionFade() = default;

  private:
    Color3B color_ = Color3B::black();
};

} // namespace engine
