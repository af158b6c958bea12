#pragma once
// The game's named services of the phone platform, each one static Java call through PlatformCall:
// advertisements, rating, sharing, links and other apps, the games-service sign-in and leaderboard,
// and analytics. Where no Java side answers (no VM, class or method missing) a call does nothing and
// a boolean answer is false. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class NativeUtils
{
  public:
    NativeUtils() = delete;

    // Sees every call before it goes to Java, answered or not: the Java method name and the
    // arguments as Java receives them, as text (the narrowed score, the double in shortest
    // round-trip form). One observer at a time; an empty function removes it.
    using CallObserver = std::function<void(const char* method, const std::vector<std::string>& args)>;
    static void setCallObserver(CallObserver observer);

    // Games service (sign-in and leaderboard classes).
    static bool isSignedIn();
    static void signIn();
    // Java takes a 32-bit int: the score's low 32 bits are passed (two's complement). Java's answer
    // is not used.
    static void submitScore(const std::string& leaderboardId, int64_t score);
    static void showLeaderboard(const std::string& leaderboardId);

    // Advertisements and utilities (the bridge class).
    static void showAd();
    static void hideInHouseAd();
    static void showFullScreenAd();
    // The Java side knows which address it opens.
    static void openURL();
    static void rateApp();
    static void googleTracking(const std::string& category, const std::string& action, double value);
    static void openPackageGame(const std::string& packageId);
    static void openLink(const std::string& link);
    static void showShareDialog(const std::string& title, const std::string& text);
};
