#include "engine/widgets/FocusRing.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// Squares along each quarter circle: enough that the corner reads as round at the sizes the ring
// is drawn (a band of 5 units is 3 pixels on a 720-pixel-high window).
constexpr int CORNER_STEPS = 8;
constexpr float HALF_PI = 1.57079633f;

} // namespace

FocusRing* FocusRing::create()
{
    auto* ring = new FocusRing();
    return autoreleaseIfInit(ring, ring->init());
}

void FocusRing::surround(const Rect& worldBox)
{
    if (drawn_ && worldBox == box_)
        return;
    box_ = worldBox;
    drawn_ = true;
    clear();
    if (!(worldBox.size.width > 0.0f && worldBox.size.height > 0.0f))
        return;
    const Node* parent = getParent();
    Vec2 low = worldBox.origin;
    Vec2 high(worldBox.getMaxX(), worldBox.getMaxY());
    if (parent != nullptr)
    {
        low = parent->convertToNodeSpace(low);
        high = parent->convertToNodeSpace(high);
    }
    // The ring's own transform is the identity: the shapes are in the parent's space.
    setPosition(Vec2());
    const float reach = GAP + 2.0f * BAND;
    const Rect outer(std::min(low.x, high.x) - reach, std::min(low.y, high.y) - reach,
                     std::fabs(high.x - low.x) + 2.0f * reach, std::fabs(high.y - low.y) + 2.0f * reach);
    drawBand(outer, 0.0f, OUTER_COLOUR);
    drawBand(outer, BAND, INNER_COLOUR);
}

void FocusRing::drawBand(const Rect& outer, float inset, const Color4B& colour)
{
    const float x0 = outer.getMinX() + inset;
    const float y0 = outer.getMinY() + inset;
    const float x1 = outer.getMaxX() - inset;
    const float y1 = outer.getMaxY() - inset;
    const float radius = std::max(BAND, std::min({CORNER_RADIUS - inset, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f}));
    // The four straight edges, each stopping where its corners begin.
    drawSolidRect(Vec2(x0 + radius, y0), Vec2(x1 - radius, y0 + BAND), colour);
    drawSolidRect(Vec2(x0 + radius, y1 - BAND), Vec2(x1 - radius, y1), colour);
    drawSolidRect(Vec2(x0, y0 + radius), Vec2(x0 + BAND, y1 - radius), colour);
    drawSolidRect(Vec2(x1 - BAND, y0 + radius), Vec2(x1, y1 - radius), colour);
    // Each corner: band-sized squares along the arc through the band's middle.
    const Vec2 centres[4] = {Vec2(x1 - radius, y1 - radius), Vec2(x0 + radius, y1 - radius),
                             Vec2(x0 + radius, y0 + radius), Vec2(x1 - radius, y0 + radius)};
    const float middle = radius - BAND * 0.5f;
    for (int corner = 0; corner < 4; ++corner)
    {
        for (int step = 0; step <= CORNER_STEPS; ++step)
        {
            const float angle =
                HALF_PI * (static_cast<float>(corner) + static_cast<float>(step) / static_cast<float>(CORNER_STEPS));
            const Vec2 at = centres[corner] + Vec2(std::cos(angle) * middle, std::sin(angle) * middle);
            drawSolidRect(at - Vec2(BAND * 0.5f, BAND * 0.5f), at + Vec2(BAND * 0.5f, BAND * 0.5f), colour);
        }
    }
}

} // namespace engine
