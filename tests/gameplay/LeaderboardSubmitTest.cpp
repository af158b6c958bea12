// A signed-in player's game over, through a real Java VM running the recording doubles of the app's
// classes (the platform tests' jar): the doubles answer signedIn with true and note every call, so
// what the leaderboard receives is what Java receives.

#include "WholeGameTestSupport.h"

#include "app/BuildSettings.h"
#include "engine/host/JavaHost.h"

#if defined(TILVANE_HAS_JNI)
#include <jni.h>
#endif
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

using wholegame::WholeGameTest;

namespace
{

#if defined(TILVANE_HAS_JNI)
const char* const RECORDER = "org/tilvane/game/Recorder";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
constexpr bool UNDER_ADDRESS_SANITIZER = __has_feature(address_sanitizer);
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

// Starts the VM on the doubles' jar unless one runs already (a process has one VM for good). Empty
// when it runs, else why not.
std::string startRecordingVm()
{
    // The leak checker needs the VM's own allowances (tests-platform has them); this binary keeps
    // its full leak check, so the VM stays out of its sanitizer runs.
    if (UNDER_ADDRESS_SANITIZER)
        return "the Java VM runs under the address sanitizer in tests-platform only";
    engine::JavaHost& host = engine::JavaHost::getInstance();
    if (host.hasJavaVM())
        return {};
    const std::string jar = std::string(TILVANE_BINARY_DIR) + "/tests/tilvane-platform-test.jar";
    if (access(jar.c_str(), R_OK) != 0)
        return "no JDK in this build: " + jar + " was not made";
    if (engine::JavaHost::findJvmLibrary().empty())
        return "no Java VM library found";
    if (!host.createJavaVM(jar, {"-Xmx64m", "-XX:+UseSerialGC", "-XX:-UsePerfData"}))
        return "the Java VM did not start from " + engine::JavaHost::findJvmLibrary();
    return {};
}

void setAnswers(bool signedIn)
{
    engine::JavaHost::StaticMethod set;
    ASSERT_TRUE(engine::JavaHost::getInstance().getStaticMethodInfo(set, RECORDER, "setAnswers", "(ZZZ)V"));
    set.env->CallStaticVoidMethod(set.classId, set.methodId, static_cast<jboolean>(signedIn), JNI_TRUE, JNI_FALSE);
    ASSERT_FALSE(set.env->ExceptionCheck());
}

// The calls the doubles noted since the last take, one "method(arg|arg)" each.
std::vector<std::string> takeCalls()
{
    engine::JavaHost::StaticMethod take;
    if (!engine::JavaHost::getInstance().getStaticMethodInfo(take, RECORDER, "take", "()Ljava/lang/String;"))
        return {"Recorder.take not found"};
    auto text = static_cast<jstring>(take.env->CallStaticObjectMethod(take.classId, take.methodId));
    if (take.env->ExceptionCheck() || text == nullptr)
    {
        take.env->ExceptionClear();
        return {"Recorder.take failed"};
    }
    const char* chars = take.env->GetStringUTFChars(text, nullptr);
    const std::string all = chars != nullptr ? chars : "";
    take.env->ReleaseStringUTFChars(text, chars);
    take.env->DeleteLocalRef(text);
    std::vector<std::string> calls;
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        calls.push_back(all.substr(start, end - start));
    return calls;
}
#endif

struct SubmitCase
{
    const char* name;
    const char* storedBest;
    // The board greys for 1.5 s before the end is announced, and the player goes back to the menu
    // 0.5 s after the last drop.
    bool leaveBeforeTheBanner;
};

void PrintTo(const SubmitCase& c, std::ostream* os)
{
    *os << c.name;
}

class LeaderboardSubmitTest : public WholeGameTest, public ::testing::WithParamInterface<SubmitCase>
{
  protected:
    void SetUp() override
    {
        WholeGameTest::SetUp();
#if defined(TILVANE_HAS_JNI)
        const std::string why = startRecordingVm();
        if (!why.empty())
            GTEST_SKIP() << why;
        setAnswers(true);
        takeCalls();
#else
        GTEST_SKIP() << "built without JNI";
#endif
    }
    void TearDown() override
    {
#if defined(TILVANE_HAS_JNI)
        // The VM outlives this test: later tests of the process see a player who is signed out.
        if (engine::JavaHost::getInstance().hasJavaVM())
        {
            setAnswers(false);
            takeCalls();
        }
#endif
        WholeGameTest::TearDown();
    }
};

TEST_P(LeaderboardSubmitTest, TheGamesOwnScoreIsSubmittedOnce)
{
#if defined(TILVANE_HAS_JNI)
    const SubmitCase& c = GetParam();
    UserDefaultEnc::getInstance()->setStringForKey("hs", c.storedBest);
    UserDefaultEnc::getInstance()->setBoolForKey(LayerGameplay::KEY_IS_SHOW_NEW_EFF, c.leaveBeforeTheBanner);
    // The single fills the lower-left hole block; neither 3 x 3 block fits anywhere after it.
    saveGame(fullBoardTextBut({{5, 0}, {5, 1}, {6, 0}, {6, 1}}), {blockText({{0, 0}}), square3Text(), square3Text()},
             150);
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    takeCalls();

    const engine::Vec2 to = fingerFor(0, 5, 0);
    director()->injectTouchBegan(slotCentre(0));
    frames(1);
    seconds(TableCom::LIFT_SECONDS + 0.02f);
    director()->injectTouchMoved(to);
    frames(1);
    director()->injectTouchEnded(to);
    frames(1);
    ASSERT_EQ(ui()->getCurrentScore(), 151);
    if (c.leaveBeforeTheBanner)
    {
        seconds(0.5f);
        tapNode(ui()->getBackButton());
    }
    seconds(3.0f);

    std::vector<std::string> submitted;
    for (const std::string& call : takeCalls())
        if (call.rfind("submit(", 0) == 0)
            submitted.push_back(call);
    EXPECT_EQ(submitted, std::vector<std::string>{"submit(" + std::string(LEADERBOARD_ID) + "|151)"});
#endif
}

INSTANTIATE_TEST_SUITE_P(SignedIn, LeaderboardSubmitTest,
                         ::testing::Values(SubmitCase{"below_the_best", "500", false},
                                           SubmitCase{"new_best_left_before_the_banner", "100", true}),
                         [](const ::testing::TestParamInfo<SubmitCase>& param) { return param.param.name; });

} // namespace
