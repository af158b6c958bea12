#pragma once
// The root of what the director shows: a node the size of the visible area (design units).

#include "engine/scene/Node.h"

#include <string>

namespace engine
{

class Scene : public Node
{
  public:
    static Scene* create();
    // Takes the director's visible size as content size.
    bool init() override;
    // The scene's class name as a trace reports it ("SceneGameplay"): by default the class of the
    // object without its namespace, so every scene has one; a scene may say otherwise.
    virtual std::string getClassName() const;

  protected:
    Scene() = default;
};

} // namespace engine
