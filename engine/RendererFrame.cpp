/*
 * Visits the scene between beginFrame() and endFrame(), which run even without one.
 */
#include "engine/Renderer.h"

#include "engine/Scene.h"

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
