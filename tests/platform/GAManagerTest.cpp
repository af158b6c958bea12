/*
 * Checks what GAManager makes of the game's tracking calls. Two tests watch the native side
 * through the NativeUtils call observer and need no VM; the last goes on into Java and compares
 * the calls recorded there.
 */
#include "platform/GAManager.h"

#include "JavaTestSupport.h"

#include "platform/NativeUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// What GAManager hands to the bridge, seen through the call observer (no VM needed).
std::vector<std::string> trackedWith(const std::function<void()>& action)
{
    std::vector<std::string> seen;
    NativeUtils::setCallObserver([&seen](const char* method, const std::vector<std::string>& args) {
        std::string line = method;
        for (const std::string& arg : args)
        {
            // An empty argument stays visible as two bars in a row, as in
            // googleTracking|Played_Times||30.
            line += "|" + arg;
        }
        seen.push_back(line);
    });
    action();
    // The observer refers to the local list, so it has to be gone before this function returns.
    NativeUtils::setCallObserver(nullptr);
    return seen;
}

TEST(GAManagerTest, ScoreBucketsSplitAt500AndEverythingAboveFallsInTheSecond)
{
    // 500 still counts as below; 501 is the first score of the second bucket. The last score needs
    // more than 32 bits: cut to its low 32 bits it would be 0 and pick the first bucket.
    const struct
    {
        int64_t score;
        const char* bucket;
    } cases[] = {{0, "GO_Below_500"},   {500, "GO_Below_500"}, {501, "GO_500_1000"},
                 {1000, "GO_500_1000"}, {5000, "GO_500_1000"}, {int64_t{1} << 40, "GO_500_1000"}};
    for (const auto& c : cases)
    {
        const auto seen =
            trackedWith([&] { GAManager::getInstance()->trackingScoreWithEvent(c.score, "OOM_Btn_Replay", 1); });
        EXPECT_EQ(seen, std::vector<std::string>{std::string("googleTracking|") + c.bucket + "|OOM_Btn_Replay|1"})
            << c.score;
    }
}

TEST(GAManagerTest, EventsForwardUnchangedAndScreensSendNothing)
{
    const auto seen = trackedWith([] {
        GAManager::getInstance()->trackingScreen("Main Screen");
        GAManager::getInstance()->trackingEvent("Played_Times", "", 30);
    });
    EXPECT_EQ(seen, std::vector<std::string>{"googleTracking|Played_Times||30"});
}

TEST(GAManagerTest, BucketEventsReachJava)
{
    if (!javatest::isJvmReady())
    {
        GTEST_SKIP() << "no Java VM in this build";
    }
    javatest::takeCalls();
    for (int64_t score : {500, 501, 5000})
    {
        GAManager::getInstance()->trackingScoreWithEvent(score, "OOM_Btn_BackHome", 1);
    }
    // The value 1 reaches Java as a double, shown here by its bit pattern in hex.
    EXPECT_EQ(javatest::takeCalls(), u"googleTracking(GO_Below_500|OOM_Btn_BackHome|3ff0000000000000)\n"
                                     u"googleTracking(GO_500_1000|OOM_Btn_BackHome|3ff0000000000000)\n"
                                     u"googleTracking(GO_500_1000|OOM_Btn_BackHome|3ff0000000000000)\n");
}
} // namespace
