#pragma once
// The keyboard focus ring: a rounded outline drawn around a box, in two bands (a dark one outside,
// a bright one inside) so that it shows on light and dark screens alike. FocusNavigator puts one
// on top of the running scene and moves it onto the focused button every frame.
//
// The box is given in world design units; the ring draws it in its parent's space, so it may sit
// anywhere in the tree. It redraws only when the box changes, so a ring on a still button adds
// nothing to a frame but its drawing. Reference counted like every node; main thread only.

#include "engine/base/Types.h"
#include "engine/scene/DrawNode.h"

namespace engine
{

class FocusRing : public DrawNode
{
  public:
    // Design units: the gap between the box and the ring, the width of each band, the radius of
    // the corners (of the ring's outer edge).
    static constexpr float GAP = 6.0f;
    static constexpr float BAND = 5.0f;
    static constexpr float CORNER_RADIUS = 22.0f;
    // The outer band is dark, the inner bright: one of them stands out on any background.
    static constexpr Color4B OUTER_COLOUR{20, 20, 20, 230};
    static constexpr Color4B INNER_COLOUR{255, 196, 0, 255};

    static FocusRing* create();

    // Outlines `worldBox` (an empty box draws nothing). The same box again does nothing.
    void surround(const Rect& worldBox);
    // The box last given, in world design units.
    const Rect& getBox() const
    {
        return box_;
    }

  protected:
    FocusRing() = default;

  private:
    // One band: a rounded rectangle outline `inset` units inside the ring's outer edge.
    void drawBand(const Rect& outer, float inset, const Color4B& colour);

    Rect box_;
    bool drawn_ = false;
};

} // namespace engine
