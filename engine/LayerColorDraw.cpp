/*
 * Fills the layer's content box, in its own coordinates, through the node's transform; a fully
 * transparent fill is skipped.
 */
#include "engine/Layer.h"
#include "engine/Renderer.h"

namespace engine
{

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Color4B fill = getFillColor();
    if (fill.a == 0)
        return;
    const Size& size = getContentSize();
    renderer.fillRect(nodeToWorld, Rect(0.0f, 0.0f, size.width, size.height), fill);
}

} // namespace engine
