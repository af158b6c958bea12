#pragma once
// The view through which a scene is drawn and touched. The engine draws every scene through one
// default camera that shows world design units as they are (the renderer then maps them to output
// pixels), so touch locations are already world points; widgets remember the camera a touch hit
// them with so that later phases of the touch are tested the same way. Main thread only.

#include "engine/base/Types.h"

namespace engine
{

class Camera
{
  public:
    // The camera that draws the running scene.
    static const Camera* getDefaultCamera()
    {
        static const Camera camera;
        return &camera;
    }
    // The camera drawing now (the default camera; there is no other kind yet).
    static const Camera* getVisitingCamera()
    {
        return getDefaultCamera();
    }
    // A touch location (world design units as the dispatcher reports them) seen through this
    // camera, in world design units.
    Vec2 touchToWorld(const Vec2& touchLocation) const
    {
        return touchLocation;
    }
};

} // namespace engine
