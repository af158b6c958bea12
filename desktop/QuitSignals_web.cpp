// A page gets no quit signals: its end comes from the page's life cycle (engine/host/FrameLoop.h),
// so nothing is installed and nothing is ever requested.

#include "desktop/QuitSignals.h"

namespace desktop
{

QuitSignals::QuitSignals() = default;

QuitSignals::~QuitSignals() = default;

bool QuitSignals::isRequested()
{
    return false;
}

int QuitSignals::getSignal()
{
    return 0;
}

void QuitSignals::startForwardingToWindow()
{
}

void QuitSignals::stopForwardingToWindow()
{
}

} // namespace desktop
