/*
 * Forwards analytics events to NativeUtils::googleTracking without queueing or keeping them; a
 * reported screen name is dropped.
 */
#include "platform/GAManager.h"

#include "platform/NativeUtils.h"

GAManager* GAManager::getInstance()
{
    static GAManager* instance = new GAManager(); // never destroyed, as every manager
    return instance;
}

void GAManager::trackingScreen(const std::string& screenName)
{
    (void)screenName;
}

void GAManager::trackingEvent(const std::string& category, const std::string& action, double value)
{
    NativeUtils::googleTracking(category, action, value);
}

void GAManager::trackingScoreWithEvent(int64_t score, const std::string& action, double value)
{
    // The boundary belongs to the first bucket: 500 gives "GO_Below_500", 501 gives "GO_500_1000".
    NativeUtils::googleTracking(score <= 500 ? "GO_Below_500" : "GO_500_1000", action, value);
}
