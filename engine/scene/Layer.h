#pragma once
// Layer: a node the size of the visible area (design units), anchor (0, 0).

#include "engine/scene/Node.h"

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

} // namespace engine
