#pragma once
// The root of what the director shows: a node the size of the visible area (design units).

#include "engine/scene/Node.h"

namespace engine
{

class Scene : public Node
{
  public:
    static Scene* create();
    // Takes the director's visible size as content size.
    bool init() override;

  protected:
    Scene() = default;
};

} // namespace engine
