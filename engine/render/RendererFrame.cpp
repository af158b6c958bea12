/*
 * Draws one scene frame by visiting its nodes between beginFrame and endFrame.
 */
#include "engine/render/Renderer.h"

#include "engine/scene/Scene.h"

namespace engine
{

void Renderer::drawFrame(Scene* scene)
{
    beginFrame();
    if (scene)
        scene->visit(*this, AffineTransform::identity());
    endFrame();
}

} // namespace engine
