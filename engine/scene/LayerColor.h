#pragma once
// LayerColor: a layer that fills its content box with one colour; its opacity is the alpha of
// that fill and does not cascade to its children.

#include "engine/scene/Layer.h"

namespace engine
{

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
