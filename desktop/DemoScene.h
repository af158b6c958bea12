#pragma once
// The small engine scene the executable shows until the game's menu exists: the title, a ring of
// tiles that pulse and turn, a hint label, and a marker that springs to wherever the player taps
// (with the click sound). Without the sheets the tiles are plain squares.
// The back key (Esc) ends the run.

#include "engine/scene/Scene.h"

namespace desktop
{

class DemoScene : public engine::Scene
{
  public:
    // Needs the director's frame size set (it lays out on the visible size).
    static DemoScene* create();
    bool init() override;

    // The node that follows taps (for tests and scripts).
    engine::Node* getMarker() const
    {
        return marker_;
    }

  protected:
    DemoScene() = default;

  private:
    engine::Node* marker_ = nullptr; // a child; not retained separately
};

} // namespace desktop
