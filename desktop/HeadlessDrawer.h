#pragma once
// HeadlessDrawer: the frame drawer of a headless run. Nobody looks at a headless frame, so only
// the frames whose picture is read are drawn: one a screenshot is due for, or one a render target
// waits for (the renderer's pending frame work). Drawing changes nothing of the game's state, so
// logic, actions and game time run the same frame for frame whichever frames are drawn; skipping
// the others is what lets a headless run go many times faster than real time. `drawAll` draws
// every frame, as a window does.
//
// The renderer is not owned and must outlive the drawer's use. Main thread only.

#include "engine/render/FrameDrawer.h"

#include <cstdint>

namespace engine
{
class Renderer;
} // namespace engine

namespace desktop
{

class HeadlessDrawer : public engine::FrameDrawer
{
  public:
    HeadlessDrawer(engine::Renderer& renderer, bool drawAll) : renderer_(renderer), drawAll_(drawAll)
    {
    }

    void drawFrame(engine::Scene* scene) override;
    // When the last frame was skipped, draws what the director shows now: the picture of the end
    // of a run, about to be saved.
    void drawIfSkipped();

    // Frames passed to drawFrame / actually drawn.
    uint64_t getFramesSeen() const
    {
        return framesSeen_;
    }
    uint64_t getFramesDrawn() const
    {
        return framesDrawn_;
    }

  private:
    engine::Renderer& renderer_;
    bool drawAll_ = false;
    uint64_t framesSeen_ = 0;
    uint64_t framesDrawn_ = 0;
    bool lastSkipped_ = true; // nothing drawn yet
};

} // namespace desktop
