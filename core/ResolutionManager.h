#pragma once
// Screen metrics shared by every layout: the standard size, the window size, their ratios, the scale
// ratio that shrinks the board and tray on tall narrow screens, and the board cell size. Process-wide,
// created on first use, never destroyed. Set once by the start hook; main thread only.

#include "engine/base/Types.h"

class ResolutionManager
{
  public:
    // Design units of one board cell at scale ratio 1.
    static constexpr float BASE_CELL_SIZE = 56.0f;

    // All sizes and ratios are 0 until setStandarResolution.
    static ResolutionManager* getInstance();

    // Stores `standard`, copies the director's window size (design units) and computes the ratios.
    void setStandarResolution(const engine::Size& standard);
    // The same with the window size given; the start hook's form reads the director.
    void setStandarResolution(const engine::Size& standard, const engine::Size& window);

    float getStandardScreenRatio() const;
    float getCurrentScreenRatio() const;
    // window width / standard width when the window is narrower than the standard ratio, else 1.
    float getScaleRatio() const;
    engine::Size getWinSize() const;
    // ceil(scale ratio * 56): the side of a board cell in design units.
    float getCellSize() const;
    // getCellSize() / 56.
    float getScaleCellRatio() const;

  private:
    ResolutionManager() = default;

    engine::Size standardSize;
    engine::Size winSize;
    float standardScreenRatio = 0.0f;
    float currentScreenRatio = 0.0f;
    float scaleRatio = 0.0f;
};
