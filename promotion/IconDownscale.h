#pragma once
// The bound on a downloaded icon's size. An icon is shown at 80 × 80 points, about 180 pixels on
// the tallest phone screens; a picture of a few thousand pixels a side (a few dozen KB as PNG)
// would cost tens of MB per copy in the texture, the render target that re-draws it and the PNG
// write, and seconds of frames. Larger icons are therefore scaled down once, when they arrive,
// before anything draws or caches them.
//
// Pure pixel work on a decoded image; main thread (as every Image).

namespace engine
{
class Image;
} // namespace engine

namespace SDKOrv
{

// The longest side an icon keeps: well above any screen's need at 80 points.
constexpr int ICON_MAX_SIDE = 512;

// Shrinks `image` in place so that neither side exceeds `maxSide`, keeping its aspect ratio (each
// side at least one pixel). Every output pixel is the average of the source pixels it covers,
// weighted by their alpha, so that a transparent pixel's colour does not bleed into its opaque
// neighbours. True when the image fits (already, or after scaling); false, with the image left
// as it was, when it is empty or the smaller picture cannot be made.
bool fitImageWithin(engine::Image& image, int maxSide);

} // namespace SDKOrv
