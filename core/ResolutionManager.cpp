#include "core/ResolutionManager.h"

#include "engine/runtime/Director.h"

#include <cmath>

ResolutionManager* ResolutionManager::getInstance()
{
    static ResolutionManager* instance = new ResolutionManager();
    return instance;
}

void ResolutionManager::setStandarResolution(const engine::Size& standard)
{
    setStandarResolution(standard, engine::Director::getInstance()->getWinSize());
}

void ResolutionManager::setStandarResolution(const engine::Size& standard, const engine::Size& window)
{
    standardSize = standard;
    winSize = window;
    // A zero width would make the ratios infinite or NaN and the cell size meaningless; keep them 0 and
    // the scale at 1 so that layouts still come out at their design size.
    standardScreenRatio = standard.width > 0.0f ? standard.height / standard.width : 0.0f;
    currentScreenRatio = window.width > 0.0f ? window.height / window.width : 0.0f;
    if (standardScreenRatio < currentScreenRatio && standard.width > 0.0f)
    {
        scaleRatio = window.width / standard.width;
    }
    else
    {
        scaleRatio = 1.0f;
    }
}

float ResolutionManager::getStandardScreenRatio() const
{
    return standardScreenRatio;
}

float ResolutionManager::getCurrentScreenRatio() const
{
    return currentScreenRatio;
}

float ResolutionManager::getScaleRatio() const
{
    return scaleRatio;
}

engine::Size ResolutionManager::getWinSize() const
{
    return winSize;
}

float ResolutionManager::getCellSize() const
{
    return std::ceil(scaleRatio * BASE_CELL_SIZE);
}

float ResolutionManager::getScaleCellRatio() const
{
    return getCellSize() / BASE_CELL_SIZE;
}
