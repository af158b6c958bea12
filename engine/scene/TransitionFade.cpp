/*
 * Lays a coloured rectangle over whichever scene the base class shows, with an opacity that rises
 * and falls with elapsed time.
 */
#include "engine/scene/TransitionFade.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

#include <algorithm>

namespace engine
{

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new TransitionFade();
    transition->color_ = color;
    return autoreleaseIfInit(transition, transition->initWithDuration(duration, scene));
}

uint8_t TransitionFade::getFadeOpacity() const
{
    if (getDuration() <= 0.0f)
        return 0;
    const double half = static_cast<double>(getDuration()) / 2.0;
    const double elapsed = getElapsed();
    // Over 1 second, 0.25 and 0.75 both give k = 0.5 and opacity 128. The peak of 255 falls at the
    // half, exactly when getShownScene() switches, so the colour hides the cut.
    const double k = elapsed < half ? elapsed / half : 1.0 - (elapsed - half) / half;
    return static_cast<uint8_t>(std::clamp(k, 0.0, 1.0) * 255.0 + 0.5);
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    // The scene goes first so that the colour covers it.
    TransitionScene::visit(renderer, parentToWorld);
    const uint8_t opacity = getFadeOpacity();
    if (opacity == 0)
        return;
    const Size visible = Director::getInstance()->getVisibleSize();
    renderer.fillRect(parentToWorld, Rect(0.0f, 0.0f, visible.width, visible.height), Color4B(color_, opacity));
}

} // namespace engine
