#pragma once
// What the director calls to draw a frame. The renderer implements it; the director owns none.

namespace engine
{

class Scene;

class FrameDrawer
{
  public:
    virtual ~FrameDrawer() = default;
    // Draws `scene` (may be null: clear only) and presents the frame. Main thread only.
    virtual void drawFrame(Scene* scene) = 0;
};

} // namespace engine
