/*
 * Drives the NativeUtils operations and the PlatformCall helpers against a live Java VM whose
 * doubles write down each call, then compares that record with the expected text. The fixture
 * skips its tests when no VM runs; otherwise it sets the answers to false and empties the record,
 * so a test sees only its own calls. takeCalls drains the record, which makes the order of calls
 * and takes part of each check. The trace test and the JNI name test stand outside the fixture and
 * run even when no VM started. Observers and trace sinks are process-wide, so the tests that
 * install one also remove it.
 */
#include "platform/NativeUtils.h"

#include "JavaTestSupport.h"

#include "engine/base/Trace.h"
#include "engine/host/JavaHost.h"
#include "platform/PlatformCall.h"
#include "platform/PlatformSettings.h"

#if defined(TILVANE_HAS_JNI)
#include <jni.h>
#endif
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace
{
class NativeUtilsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp keeps the test body from running as well, so the bodies may assume a
        // working VM.
        if (!javatest::isJvmReady())
        {
            GTEST_SKIP() << "no Java VM in this build";
        }
        javatest::setAnswers(false, false, false);
        // The result is thrown away on purpose: the trace test, for one, makes calls without
        // taking them, and they would otherwise show up in the next comparison.
        javatest::takeCalls();
    }
};

// Gives the IEEE 754 bit pattern in hex, so doubles are compared exactly and not by a rounded
// decimal text. 1.0 becomes 3ff0000000000000 and 0.1 becomes 3fb999999999999a; %llx pads nothing
// with leading zeros.
std::u16string doubleBits(double value)
{
    char hex[32];
    std::snprintf(hex, sizeof(hex), "%llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(value)));
    return javatest::widen(hex);
}

// The expected lines below spell this id out, so a change here has to be repeated in them.
const std::string LEADERBOARD = "CgkIlp2Tq5wVEAIQAQ";

// One row of the table: the label for failure messages, the operation to run, and the complete
// record it must leave. Because the whole record is compared, a second, unwanted call fails the
// row too.
struct CallCase
{
    const char* name;
    std::function<void()> call;
    std::u16string expected;
};

TEST_F(NativeUtilsTest, EachOperationReachesItsJavaMethodWithTheExactArguments)
{
    // The rows pick values that a careless conversion would damage. 2^32 + 7 keeps only its low 32
    // bits and arrives as 7; an empty text still takes its place between two bars; the smallest
    // negative subnormal must keep its bits, 8000000000000001. The embedded NUL row passes
    // explicit lengths, 3 for the input and 14 for the expected line, since a plain literal would
    // be cut at the NUL.
    const CallCase cases[] = {
        {"isSignedIn", [] { NativeUtils::isSignedIn(); }, u"signedIn()\n"},
        {"signIn", [] { NativeUtils::signIn(); }, u"signIn()\n"},
        {"submitScore small", [] { NativeUtils::submitScore(LEADERBOARD, 1234); },
         u"submit(CgkIlp2Tq5wVEAIQAQ|1234)\n"},
        // Java's int holds the low 32 bits: 2^31 + 5 wraps to -2^31 + 5.
        {"submitScore 2^31+5", [] { NativeUtils::submitScore(LEADERBOARD, (int64_t{1} << 31) + 5); },
         u"submit(CgkIlp2Tq5wVEAIQAQ|-2147483643)\n"},
        {"submitScore 2^32+7", [] { NativeUtils::submitScore(LEADERBOARD, (int64_t{1} << 32) + 7); },
         u"submit(CgkIlp2Tq5wVEAIQAQ|7)\n"},
        {"showLeaderboard", [] { NativeUtils::showLeaderboard(LEADERBOARD); }, u"show(CgkIlp2Tq5wVEAIQAQ)\n"},
        {"showAd", [] { NativeUtils::showAd(); }, u"showAd()\n"},
        {"hideInHouseAd", [] { NativeUtils::hideInHouseAd(); }, u"hideAdInHouse()\n"},
        {"showFullScreenAd", [] { NativeUtils::showFullScreenAd(); }, u"showInterstitialAd()\n"},
        {"openURL", [] { NativeUtils::openURL(); }, u"openURL()\n"},
        {"rateApp", [] { NativeUtils::rateApp(); }, u"rateApp()\n"},
        {"googleTracking 1", [] { NativeUtils::googleTracking("UX", "MenuScene_Btn_Classic", 1); },
         u"googleTracking(UX|MenuScene_Btn_Classic|" + doubleBits(1.0) + u")\n"},
        {"googleTracking 0.1", [] { NativeUtils::googleTracking("Played_Times", "", 0.1); },
         u"googleTracking(Played_Times||" + doubleBits(0.1) + u")\n"},
        {"googleTracking subnormal", [] { NativeUtils::googleTracking("c", "a", -4.9e-324); },
         u"googleTracking(c|a|" + doubleBits(-4.9e-324) + u")\n"},
        {"openPackageGame", [] { NativeUtils::openPackageGame("org.tilvane.sister"); },
         u"openPackageGame(org.tilvane.sister)\n"},
        {"openLink non-ASCII", [] { NativeUtils::openLink("https://example.org/caf\xC3\xA9?q=\xE2\x9C\x93"); },
         u"openLink(https://example.org/caf\u00e9?q=\u2713)\n"},
        // A character beyond U+FFFF crosses as a surrogate pair and arrives as one character.
        {"showShareDialog non-ASCII", [] { NativeUtils::showShareDialog("T\xC3\xAEtle", "Jeu \xF0\x9F\x8E\xAE !"); },
         u"showShareDialog(T\u00eetle|Jeu \U0001F3AE !)\n"},
        {"embedded NUL", [] { NativeUtils::openLink(std::string("a\0b", 3)); },
         std::u16string(u"openLink(a\0b)\n", 14)},
        {"invalid UTF-8",
         [] {
             // The literal is split because a hex escape swallows every hex digit after it, and
             // "\xAFb" would be read as one escape. Each of the three bytes FF, C0 and AF is
             // invalid by itself and becomes its own U+FFFD, while the letters around them
             // survive.
             NativeUtils::openLink("a\xFF\xC0\xAF"
                                   "b");
         },
         u"openLink(a\uFFFD\uFFFD\uFFFDb)\n"},
    };
    for (const CallCase& c : cases)
    {
        c.call();
        // Taking the record inside the loop empties it, so each row is compared with its own call
        // alone.
        EXPECT_EQ(javatest::takeCalls(), c.expected) << c.name;
        EXPECT_FALSE(javatest::isExceptionPending()) << c.name;
    }
}

TEST_F(NativeUtilsTest, BooleanAnswersComeFromJava)
{
    EXPECT_FALSE(NativeUtils::isSignedIn());
    // submit and show get different answers, so the checks below prove that each result comes from
    // the method named and is not a constant.
    javatest::setAnswers(true, true, false);
    EXPECT_TRUE(NativeUtils::isSignedIn());
    // The literal 1 travels as an int, matching the text and int that Java's submit takes; the
    // arity row in the next test drops it and finds no method.
    EXPECT_TRUE(PlatformCall::jniCommonBoolCall("submit", JAVA_CLASS_LEADERBOARD, "id", 1));
    EXPECT_FALSE(PlatformCall::jniCommonBoolCall("show", JAVA_CLASS_LEADERBOARD, "id"));
}

struct MissingCase
{
    const char* name;
    std::function<bool()> call; // the neutral answer is false
};

TEST_F(NativeUtilsTest, AMissingClassMethodOrSignatureIsANoOpAndTheNextCallWorks)
{
    // With every double answering true, a false below can only come from the failed lookup.
    javatest::setAnswers(true, true, true);
    // Each row spoils one part of the lookup: class, method name, return type or argument list.
    // JNI class paths use slashes, so the dotted path counts as a missing class.
    const MissingCase cases[] = {
        {"missing class", [] { return PlatformCall::jniCommonBoolCall("signedIn", "org/tilvane/game/games/Nobody"); }},
        {"class path with dots",
         [] { return PlatformCall::jniCommonBoolCall("signedIn", "org.tilvane.game.games.Auth"); }},
        {"missing method", [] { return PlatformCall::jniCommonBoolCall("isSignedIn", JAVA_CLASS_AUTH); }},
        // signIn is ()V and signedIn ()Z: asking for the other return type finds nothing.
        {"wrong return type", [] { return PlatformCall::jniCommonBoolCall("signIn", JAVA_CLASS_AUTH); }},
        {"wrong argument types",
         [] {
             // Two texts are passed where googleTracking also takes a double. A void call has no
             // answer, so the lambda supplies the neutral false itself and the real evidence is
             // the empty record.
             PlatformCall::jniCommonVoidCall("googleTracking", JAVA_CLASS_NATIVE_BRIDGE, "UX", "x");
             return false;
         }},
        {"wrong arity", [] { return PlatformCall::jniCommonBoolCall("submit", JAVA_CLASS_LEADERBOARD, "id"); }},
    };
    for (const MissingCase& c : cases)
    {
        EXPECT_FALSE(c.call()) << c.name;
        // A failed JNI lookup raises a Java exception. Left pending, it would spoil the next JNI
        // call, which is why a good call follows each bad one.
        EXPECT_FALSE(javatest::isExceptionPending()) << c.name;
        EXPECT_EQ(javatest::takeCalls(), u"") << c.name;
        EXPECT_TRUE(NativeUtils::isSignedIn()) << c.name << ": the next good call";
        // The take two lines up emptied the record, so exactly one line may be here now.
        EXPECT_EQ(javatest::takeCalls(), u"signedIn()\n") << c.name;
    }
}

TEST_F(NativeUtilsTest, AJavaExceptionIsClearedAndTheCallAnswersFalse)
{
    // The double would answer true, so the false seen after failNext is due to the exception.
    javatest::setAnswers(true, true, true);
    javatest::failNext("rateApp");
    NativeUtils::rateApp();
    EXPECT_FALSE(javatest::isExceptionPending());
    javatest::failNext("signedIn");
    EXPECT_FALSE(NativeUtils::isSignedIn());
    EXPECT_FALSE(javatest::isExceptionPending());
    // failNext arms a single failure, so the second signedIn goes through normally.
    EXPECT_TRUE(NativeUtils::isSignedIn());
    // The doubles record a call before they throw, so the two failed calls are listed along with
    // the good one.
    EXPECT_EQ(javatest::takeCalls(), u"rateApp()\nsignedIn()\nsignedIn()\n");
}

TEST_F(NativeUtilsTest, CallsFromAnotherThreadAttachIt)
{
    // A fresh native thread has no JNIEnv until it is attached to the VM, so the call has to do
    // that itself. Joining before the take guarantees that the record is complete.
    std::thread([] { NativeUtils::openLink("from a worker"); }).join();
    EXPECT_EQ(javatest::takeCalls(), u"openLink(from a worker)\n");
}

TEST_F(NativeUtilsTest, TheObserverSeesEachCallAsJavaReceivesIt)
{
    std::vector<std::string> seen;
    // The observer holds `seen` by reference, so it must be removed before this test returns.
    NativeUtils::setCallObserver([&seen](const char* method, const std::vector<std::string>& args) {
        std::string line = method;
        for (const std::string& arg : args)
        {
            line += "|" + arg;
        }
        seen.push_back(line);
    });
    NativeUtils::submitScore(LEADERBOARD, (int64_t{1} << 31) + 5);
    NativeUtils::googleTracking("UX", "OOM_Btn_Replay", 0.1);
    NativeUtils::showAd();
    NativeUtils::setCallObserver(nullptr);
    // Called after the removal: its absence from the expected list shows that the observer is
    // really gone.
    NativeUtils::rateApp();
    // The observer gets texts made from the converted arguments: the score is already narrowed,
    // and 0.1 reads "0.1" without padding.
    EXPECT_EQ(seen, (std::vector<std::string>{"submit|CgkIlp2Tq5wVEAIQAQ|-2147483643",
                                              "googleTracking|UX|OOM_Btn_Replay|0.1", "showAd"}));
}

// Every call is the trace's "native" record: the Java method and the arguments as Java takes them
// (texts, the narrowed int, the double), whether or not a Java side answers.
TEST(NativeUtilsTraceTest, EveryCallIsRecordedWithItsJavaMethodAndTypedArguments)
{
    std::vector<std::string> seen;
    engine::Trace::setSink([&seen](const std::string& kind, const engine::TraceFields& fields) {
        // A failed ASSERT leaves only this lambda. That call then adds no line to `seen`, so the
        // comparison at the end fails as well.
        ASSERT_EQ(kind, "native");
        ASSERT_EQ(fields.size(), 2u);
        ASSERT_EQ(fields[0].first, "method");
        ASSERT_EQ(fields[1].first, "args");
        std::string line = fields[0].second.asString();
        for (const engine::Value& arg : fields[1].second.asValueVector())
        {
            // The type is written into the line, so a score sent as a double would read "double
            // 7.000000" and not match "int 7".
            switch (arg.getType())
            {
            case engine::Value::Type::STRING:
                line += " '" + arg.asString() + "'";
                break;
            case engine::Value::Type::INTEGER:
                line += " int " + std::to_string(arg.asInt());
                break;
            case engine::Value::Type::DOUBLE:
                line += " double " + std::to_string(arg.asDouble());
                break;
            // Any other type leaves a question mark that no expected line contains.
            default:
                line += " ?";
                break;
            }
        }
        seen.push_back(line);
    });
    NativeUtils::isSignedIn();
    NativeUtils::signIn();
    NativeUtils::submitScore(LEADERBOARD, (int64_t{1} << 32) + 7);
    NativeUtils::showLeaderboard(LEADERBOARD);
    NativeUtils::showAd();
    NativeUtils::hideInHouseAd();
    NativeUtils::showFullScreenAd();
    NativeUtils::openURL();
    NativeUtils::rateApp();
    NativeUtils::googleTracking("UX", "OOM_Btn_Replay", 0.5);
    NativeUtils::openPackageGame("org.example.game");
    NativeUtils::openLink("https://example.org/");
    NativeUtils::showShareDialog("Title", "Text");
    // The sink refers to the local `seen` and is taken out before that goes away.
    engine::Trace::setSink(nullptr);
    const std::string board = std::string("'") + LEADERBOARD + "'";
    EXPECT_EQ(seen, (std::vector<std::string>{"signedIn", "signIn", "submit " + board + " int 7", "show " + board,
                                              "showAd", "hideAdInHouse", "showInterstitialAd", "openURL", "rateApp",
                                              "googleTracking 'UX' 'OOM_Btn_Replay' double 0.500000",
                                              "openPackageGame 'org.example.game'", "openLink 'https://example.org/'",
                                              "showShareDialog 'Title' 'Text'"}));
}

#if defined(TILVANE_HAS_JNI)
} // namespace
// The unnamed namespace is closed around these declarations because names declared inside it would
// have internal linkage and would not refer to the exported callbacks.
extern "C"
{
    JNIEXPORT void JNICALL TILVANE_JNI_SHARE_DIALOG_CALLBACK(JNIEnv* env, jclass classId, jboolean success);
    JNIEXPORT void JNICALL TILVANE_JNI_SIGNED_IN_CALLBACK(JNIEnv* env, jclass classId);
}
namespace
{

// Registered by hand (the test binary is not a library Java loads): Java accepts them under the
// declared signatures, calls them, and nothing happens on either side.
TEST_F(NativeUtilsTest, TheNativeCallbacksMatchTheJavaDeclarationsAndDoNothing)
{
    JNIEnv* env = engine::JavaHost::getInstance().getEnv();
    ASSERT_NE(env, nullptr);
    struct Registration
    {
        const char* classPath;
        JNINativeMethod method;
    };
    // "(Z)V" means one boolean and no result, "()V" neither argument nor result. JNINativeMethod
    // has non-const char pointers, hence the casts on the literals.
    const Registration registrations[] = {
        {JAVA_CLASS_ACTIVITY,
         {const_cast<char*>("nativeFBShareDialog"), const_cast<char*>("(Z)V"),
          reinterpret_cast<void*>(&TILVANE_JNI_SHARE_DIALOG_CALLBACK)}},
        {JAVA_CLASS_AUTH,
         {const_cast<char*>("signedInNative"), const_cast<char*>("()V"),
          reinterpret_cast<void*>(&TILVANE_JNI_SIGNED_IN_CALLBACK)}},
    };
    for (const Registration& r : registrations)
    {
        jclass classId = env->FindClass(r.classPath);
        ASSERT_NE(classId, nullptr) << r.classPath;
        // RegisterNatives succeeds only if the class declares a native method with this very name
        // and signature, so JNI_OK is itself the check of the declaration.
        EXPECT_EQ(env->RegisterNatives(classId, &r.method, 1), JNI_OK) << r.classPath;
        env->DeleteLocalRef(classId);
    }
    // This has to follow the registrations, since Java cannot call a native that is still unbound.
    EXPECT_TRUE(javatest::callNativeCallbacksFromJava());
    // An empty record shows that the callbacks did not call back into the doubles.
    EXPECT_EQ(javatest::takeCalls(), u"");
}

// Two steps are needed because # does not expand its argument. The outer macro expands the setting
// first; used directly, the inner one would give the setting's own name as text.
#define TILVANE_TEST_NAME_OF(symbol) #symbol
#define TILVANE_TEST_NAME(symbol) TILVANE_TEST_NAME_OF(symbol)

// Java finds a library's natives by name only: Java_, the class path with '_' as "_1" and '/' as '_',
// then the method. The names the build derives from the class settings must be exactly those.
TEST(NativeCallbackNames, AreTheJniNamesOfTheActivityAndSignInClasses)
{
    // Builds the name by the JNI rule: class "org/a_b/C" with method "f" gives
    // "Java_org_a_1b_C_f". The method part is not escaped, which suits the two names used here
    // because neither contains an underscore.
    const auto jniName = [](std::string classPath, const std::string& method) {
        std::string name = "Java_";
        for (char c : classPath)
        {
            name += c == '/' ? std::string("_") : c == '_' ? std::string("_1") : std::string(1, c);
        }
        return name + "_" + method;
    };
    EXPECT_EQ(TILVANE_TEST_NAME(TILVANE_JNI_SHARE_DIALOG_CALLBACK),
              jniName(JAVA_CLASS_ACTIVITY, "nativeFBShareDialog"));
    EXPECT_EQ(TILVANE_TEST_NAME(TILVANE_JNI_SIGNED_IN_CALLBACK), jniName(JAVA_CLASS_AUTH, "signedInNative"));
}
#endif
} // namespace
