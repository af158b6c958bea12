#include "platform/NativeUtils.h"

#include "engine/base/NumberText.h"
#include "engine/base/Trace.h"
#include "engine/base/Value.h"
#include "platform/PlatformCall.h"
#include "platform/PlatformSettings.h"

#if defined(TILVANE_HAS_JNI)
#include <jni.h>
#endif

#include <charconv>
#include <utility>

namespace
{
NativeUtils::CallObserver& observer()
{
    static NativeUtils::CallObserver instance;
    return instance;
}

std::string doubleText(double value)
{
    return engine::shortestText(value);
}

// One call about to go to Java, with its arguments as Java receives them (texts, the int, the
// double): the observer gets them as texts, the trace's "native" record as they are.
void notify(const char* method, engine::ValueVector args = {})
{
    if (observer())
    {
        std::vector<std::string> texts;
        texts.reserve(args.size());
        for (const engine::Value& arg : args)
        {
            switch (arg.getType())
            {
            case engine::Value::Type::INTEGER:
                texts.push_back(std::to_string(arg.asInt()));
                break;
            case engine::Value::Type::DOUBLE:
                texts.push_back(doubleText(arg.asDouble()));
                break;
            default:
                texts.push_back(arg.asString());
                break;
            }
        }
        observer()(method, texts);
    }
    if (engine::Trace::isOn())
    {
        engine::Trace::record("native", {{"method", engine::Value(method)}, {"args", engine::Value(std::move(args))}});
    }
}
} // namespace

void NativeUtils::setCallObserver(CallObserver callObserver)
{
    observer() = std::move(callObserver);
}

bool NativeUtils::isSignedIn()
{
    notify("signedIn");
    return PlatformCall::jniCommonBoolCall("signedIn", JAVA_CLASS_AUTH);
}

void NativeUtils::signIn()
{
    notify("signIn");
    PlatformCall::jniCommonVoidCall("signIn", JAVA_CLASS_AUTH);
}

void NativeUtils::submitScore(const std::string& leaderboardId, int64_t score)
{
    // Modular conversion (defined since C++20): the low 32 bits, as Java's int holds them.
    const auto narrowed = static_cast<int32_t>(static_cast<uint32_t>(score));
    notify("submit", {engine::Value(leaderboardId), engine::Value(static_cast<int>(narrowed))});
    PlatformCall::jniCommonBoolCall("submit", JAVA_CLASS_LEADERBOARD, leaderboardId, narrowed);
}

void NativeUtils::showLeaderboard(const std::string& leaderboardId)
{
    notify("show", {engine::Value(leaderboardId)});
    PlatformCall::jniCommonBoolCall("show", JAVA_CLASS_LEADERBOARD, leaderboardId);
}

void NativeUtils::showAd()
{
    notify("showAd");
    PlatformCall::jniCommonVoidCall("showAd", JAVA_CLASS_NATIVE_BRIDGE);
}

void NativeUtils::hideInHouseAd()
{
    notify("hideAdInHouse");
    PlatformCall::jniCommonVoidCall("hideAdInHouse", JAVA_CLASS_NATIVE_BRIDGE);
}

void NativeUtils::showFullScreenAd()
{
    notify("showInterstitialAd");
    PlatformCall::jniCommonVoidCall("showInterstitialAd", JAVA_CLASS_NATIVE_BRIDGE);
}

void NativeUtils::openURL()
{
    notify("openURL");
    PlatformCall::jniCommonVoidCall("openURL", JAVA_CLASS_NATIVE_BRIDGE);
}

void NativeUtils::rateApp()
{
    notify("rateApp");
    PlatformCall::jniCommonVoidCall("rateApp", JAVA_CLASS_NATIVE_BRIDGE);
}

void NativeUtils::googleTracking(const std::string& category, const std::string& action, double value)
{
    notify("googleTracking", {engine::Value(category), engine::Value(action), engine::Value(value)});
    PlatformCall::jniCommonVoidCall("googleTracking", JAVA_CLASS_NATIVE_BRIDGE, category, action, value);
}

void NativeUtils::openPackageGame(const std::string& packageId)
{
    notify("openPackageGame", {engine::Value(packageId)});
    PlatformCall::jniCommonVoidCall("openPackageGame", JAVA_CLASS_NATIVE_BRIDGE, packageId);
}

void NativeUtils::openLink(const std::string& link)
{
    notify("openLink", {engine::Value(link)});
    PlatformCall::jniCommonVoidCall("openLink", JAVA_CLASS_NATIVE_BRIDGE, link);
}

void NativeUtils::showShareDialog(const std::string& title, const std::string& text)
{
    notify("showShareDialog", {engine::Value(title), engine::Value(text)});
    PlatformCall::jniCommonVoidCall("showShareDialog", JAVA_CLASS_NATIVE_BRIDGE, title, text);
}

#if defined(TILVANE_HAS_JNI)
// The native methods the Java side may call, on any of its threads. Both are accepted and touch
// nothing. They live in this file so that linking NativeUtils from the static library keeps them
// in the game's shared library, where Java looks them up by their JNI names (PlatformSettings.h).
extern "C"
{
    JNIEXPORT void JNICALL TILVANE_JNI_SHARE_DIALOG_CALLBACK(JNIEnv* env, jclass classId, jboolean success);
    JNIEXPORT void JNICALL TILVANE_JNI_SIGNED_IN_CALLBACK(JNIEnv* env, jclass classId);
}

JNIEXPORT void JNICALL TILVANE_JNI_SHARE_DIALOG_CALLBACK(JNIEnv* env, jclass classId, jboolean success)
{
    (void)env;
    (void)classId;
    (void)success;
}

JNIEXPORT void JNICALL TILVANE_JNI_SIGNED_IN_CALLBACK(JNIEnv* env, jclass classId)
{
    (void)env;
    (void)classId;
}
#endif
