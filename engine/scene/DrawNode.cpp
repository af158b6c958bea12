/*
 * Records rectangles and lines as a list of shapes in node space and replays the list through the
 * renderer on each draw() call. Adding or clearing shapes calls markChanged(), while draw() leaves
 * the list as it is, so shapes stay until clear().
 */
#include "engine/scene/DrawNode.h"

#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine
{

DrawNode* DrawNode::create()
{
    auto* node = new DrawNode();
    return autoreleaseIfInit(node, node->init());
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4B& color)
{
    shapes_.push_back(Shape{true, origin, destination, color});
    markChanged();
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4B& color)
{
    drawLine(origin, Vec2(destination.x, origin.y), color);
    drawLine(Vec2(destination.x, origin.y), destination, color);
    drawLine(destination, Vec2(origin.x, destination.y), color);
    drawLine(Vec2(origin.x, destination.y), origin, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4B& color)
{
    shapes_.push_back(Shape{false, from, to, color});
    markChanged();
}

void DrawNode::clear()
{
    shapes_.clear();
    markChanged();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const uint8_t opacity = getDisplayedOpacity();
    const Color3B tint = getDisplayedColor();
    for (const Shape& shape : shapes_)
    {
        // Each channel is scaled in integer arithmetic and rounded down: alpha 128 at opacity 128
        // gives 16384 / 255 = 64.
        const Color4B c(static_cast<uint8_t>(shape.color.r * tint.r / 255), static_cast<uint8_t>(shape.color.g * tint.g / 255),
                        static_cast<uint8_t>(shape.color.b * tint.b / 255),
                        static_cast<uint8_t>(shape.color.a * opacity / 255));
        if (shape.filled)
        {
            // The two points may be any opposite corners: (10, 5) and (2, 9) give origin (2, 5)
            // and size 8 × 4.
            const Rect rect(std::min(shape.a.x, shape.b.x), std::min(shape.a.y, shape.b.y),
                            std::abs(shape.b.x - shape.a.x), std::abs(shape.b.y - shape.a.y));
            renderer.fillRect(nodeToWorld, rect, c);
        }
        else
        {
            renderer.drawLine(nodeToWorld, shape.a, shape.b, c);
        }
    }
}

} // namespace engine
