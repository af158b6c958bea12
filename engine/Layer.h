#pragma once
// Layer: a node the size of the visible area (design units), anchor (0, 0).
// LayerColor: a layer that fills its content box with one colour; its opacity is the alpha of
// that fill and does not cascade to its children.

#include "engine/Node.h"

namespace engine
{

class Layer : public Node
{
  public:
    static Layer* create();
    // Takes the director's visible size as content size.
    bool init() override;

  protected:
    Layer() = default;
};

class LayerColor : public Layer
{
  public:
    // Full visible size.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    // The fill: colour, and the node's displayed opacity as alpha.
    Color4B getFillColor() const;
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  protected:
    LayerColor() = default;
};

} // namespace engine
