#pragma once
// The analytics facade: events go to the Java side's analytics through NativeUtils::googleTracking.
// A process-wide singleton without state, created on first getInstance() and never destroyed.
// Main thread only.

#include <cstdint>
#include <string>

class GAManager
{
  public:
    static GAManager* getInstance();

    // Screens report their name; it is not sent anywhere.
    void trackingScreen(const std::string& screenName);
    // The event (category, action, value) as it is.
    void trackingEvent(const std::string& category, const std::string& action, double value);
    // The event with the score's bucket as category: "GO_Below_500" for a score up to 500,
    // "GO_500_1000" for every score above 500 (those above 1000 included).
    void trackingScoreWithEvent(int64_t score, const std::string& action, double value);

  private:
    GAManager() = default;
};
