#pragma once
// A node that draws simple shapes given in its own coordinates: filled rectangles, rectangle
// outlines and lines. Shapes stay until clear(). Colours are multiplied by the node's displayed
// colour and opacity. Reference counted like every node; main thread only.

#include "engine/scene/Node.h"

#include <vector>

namespace engine
{

class DrawNode : public Node
{
  public:
    static DrawNode* create();

    // The rectangle with opposite corners `origin` and `destination`.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4B& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4B& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4B& color);
    void clear();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  protected:
    DrawNode() = default;

  private:
    struct Shape
    {
        bool filled = false;
        Vec2 a;
        Vec2 b;
        Color4B color;
    };
    std::vector<Shape> shapes_;
};

} // namespace engine
