/*
 * Starts one Java VM before the tests run and lets them talk to the Java class Recorder, which
 * notes what the doubles were asked to do. The environment's SetUp settles jvmReady, and the Java
 * helpers then fetch their class, method and JNIEnv through the JavaHost singleton.
 * runThisTestInAChild stands apart: it runs this same binary again with one more environment
 * entry, so a test can observe a process whose VM is absent or comes from another jar. Without
 * TILVANE_HAS_JNI the Java helpers shrink to neutral answers.
 */
#include "JavaTestSupport.h"

#include "engine/host/JavaHost.h"
#include "engine/base/Log.h"
#include "platform/NativeUtils.h"

#if defined(TILVANE_HAS_JNI)
#include <jni.h>
#endif
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
// The VM keeps pointers in thread-local storage that the leak checker cannot walk (it faults
// there), it never frees its own start-up allocations, and what Java objects own (the jar's
// inflater) is referenced from the Java heap, which the checker does not scan. So: no TLS scan,
// and the VM's libraries are not ours to check. Without the TLS scan, glib's thread-local caches
// look lost too.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_suppressions();
// The sanitizer runtime finds both hooks by their unmangled names, so they need C linkage and
// exactly these spellings.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    // A leak is dropped when any frame of its allocation stack matches one of these patterns, so
    // each entry needs its own newline.
    return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\nleak:libzip.so\nleak:libz.so\n"
           "leak:*tls_get_addr*\nleak:libglib-2.0.so\n";
}
#endif

namespace javatest
{
namespace
{
// Written only by SetUp. It stays false when the VM is switched off, the jar cannot be read, the
// start fails or the build has no JNI.
bool jvmReady = false;

class JvmEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
#if defined(TILVANE_HAS_JNI)
        // Only the presence of the variable counts: an empty value or "0" keeps the VM away too.
        if (std::getenv(NO_JVM_VARIABLE) != nullptr)
        {
            return;
        }
        const char* otherJar = std::getenv(JAR_VARIABLE);
        const std::string jar = otherJar != nullptr
                                    ? std::string(otherJar)
                                    : std::string(TILVANE_BINARY_DIR) + "/tests/tilvane-platform-test.jar";
        if (access(jar.c_str(), R_OK) != 0)
        {
            return; // no javac in this build: the VM tests skip
        }
        // The JDK the build found, not whatever JAVA_HOME names here: its CheckJNI is the one the
        // local-reference test is known to read.
        unsetenv("JAVA_HOME");
        engine::setLogLevel(engine::LogLevel::Silent);
        // -Xcheck:jni makes the VM verify how native code uses JNI. The other options keep it
        // small: a 64 MB heap, the single-threaded collector and no performance-data file.
        jvmReady = engine::JavaHost::getInstance().createJavaVM(
            jar, {"-Xcheck:jni", "-Xmx64m", "-XX:+UseSerialGC", "-XX:-UsePerfData"});
        // This failure is not fatal: the tests still run and those that ask isJvmReady can skip,
        // but the run as a whole cannot pass.
        if (!jvmReady)
        {
            ADD_FAILURE() << "the Java VM did not start from " << engine::JavaHost::findJvmLibrary();
        }
#endif
    }
};

// Registration happens during static initialisation, before the tests start. gtest takes ownership
// and deletes the object, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

#if defined(TILVANE_HAS_JNI)
std::u16string toU16(JNIEnv* env, jstring text)
{
    if (text == nullptr)
    {
        return {};
    }
    const jsize length = env->GetStringLength(text);
    std::u16string out(static_cast<size_t>(length), u'\0');
    // The region copy needs no release call afterwards. Lengths count UTF-16 units, so a character
    // beyond U+FFFF takes two, and an embedded NUL survives.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(out.data()));
    return out;
}
#endif
} // namespace

// Blocks until the child ends. posix_spawn starts a fresh image of the executable, so none of this
// process's VM threads or locks carry over into it.
int runThisTestInAChild(const std::string& filter, const std::string& assignment, const std::string& outputPath)
{
    char self[4096];
    // readlink does not terminate its result, so one byte of the buffer is held back for the NUL
    // written below.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
    {
        return -1;
    }
    self[length] = '\0';
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        variables.emplace_back(*variable);
    }
    variables.push_back(assignment);
    // Pointers are collected only once `variables` has stopped growing; a later push_back could
    // move the strings and leave these dangling.
    std::vector<char*> envp;
    for (std::string& variable : variables)
    {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string filterFlag = "--gtest_filter=" + filter;
    char* argv[] = {self, filterFlag.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty())
    {
        // Descriptor 1 is opened first and then duplicated onto 2, so both streams share one file
        // offset and do not overwrite each other.
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. There is no child to wait for in that case.
    if (spawned != 0)
    {
        return -1;
    }
    int status = 0;
    // A child killed by a signal, for example by a crash, has no exit status and yields -1, which
    // cannot be confused with a real status of 0 to 255.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
    {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool isJvmReady()
{
    return jvmReady;
}

std::u16string takeCalls()
{
#if defined(TILVANE_HAS_JNI)
    engine::JavaHost::StaticMethod take;
    if (!engine::JavaHost::getInstance().getStaticMethodInfo(take, "org/tilvane/game/Recorder", "take",
                                                             "()Ljava/lang/String;"))
    {
        // The recorded failure matters because the empty result alone would satisfy a caller that
        // expects no calls.
        ADD_FAILURE() << "Recorder.take not found";
        return {};
    }
    auto text = static_cast<jstring>(take.env->CallStaticObjectMethod(take.classId, take.methodId));
    // The exception has to be cleared before other JNI work, and `text` holds no usable result
    // when one was thrown.
    if (take.env->ExceptionCheck())
    {
        take.env->ExceptionClear();
        ADD_FAILURE() << "Recorder.take threw";
        return {};
    }
    std::u16string calls = toU16(take.env, text);
    // Local references are freed automatically only on return to Java, which native test code does
    // not do, so they are dropped by hand.
    take.env->DeleteLocalRef(text);
    return calls;
#else
    return {};
#endif
}

void setAnswers(bool signedIn, bool submit, bool show)
{
#if defined(TILVANE_HAS_JNI)
    engine::JavaHost::StaticMethod set;
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(
        engine::JavaHost::getInstance().getStaticMethodInfo(set, "org/tilvane/game/Recorder", "setAnswers", "(ZZZ)V"));
    set.env->CallStaticVoidMethod(set.classId, set.methodId, static_cast<jboolean>(signedIn),
                                  static_cast<jboolean>(submit), static_cast<jboolean>(show));
    EXPECT_FALSE(set.env->ExceptionCheck());
#else
    (void)signedIn;
    (void)submit;
    (void)show;
#endif
}

void failNext(const std::string& method)
{
#if defined(TILVANE_HAS_JNI)
    engine::JavaHost::StaticMethod fail;
    ASSERT_TRUE(engine::JavaHost::getInstance().getStaticMethodInfo(fail, "org/tilvane/game/Recorder", "failNext",
                                                                    "(Ljava/lang/String;)V"));
    jstring name = fail.env->NewStringUTF(method.c_str());
    fail.env->CallStaticVoidMethod(fail.classId, fail.methodId, name);
    EXPECT_FALSE(fail.env->ExceptionCheck());
    // DeleteLocalRef is one of the JNI calls permitted while an exception is pending.
    fail.env->DeleteLocalRef(name);
#else
    (void)method;
#endif
}

bool callNativeCallbacksFromJava()
{
#if defined(TILVANE_HAS_JNI)
    engine::JavaHost::StaticMethod call;
    if (!engine::JavaHost::getInstance().getStaticMethodInfo(call, "org/tilvane/game/Recorder", "callNativeCallbacks",
                                                             "()V"))
    {
        return false;
    }
    // The natives must be registered beforehand: calling an unbound one raises
    // UnsatisfiedLinkError, which ends as false here.
    call.env->CallStaticVoidMethod(call.classId, call.methodId);
    if (call.env->ExceptionCheck())
    {
        call.env->ExceptionDescribe(); // says which native was missing
        call.env->ExceptionClear();
        return false;
    }
    return true;
#else
    return false;
#endif
}

bool isExceptionPending()
{
#if defined(TILVANE_HAS_JNI)
    JNIEnv* env = engine::JavaHost::getInstance().getEnv();
    // Without an env there is no VM and so nothing pending. The check leaves a pending exception
    // in place.
    return env != nullptr && env->ExceptionCheck();
#else
    return false;
#endif
}

void callEveryNativeUtilsOperation()
{
    NativeUtils::isSignedIn();
    NativeUtils::signIn();
    // 2147483653 exceeds Java's int, so its low 32 bits arrive as -2147483643 and the narrowing
    // shows in the record.
    NativeUtils::submitScore("CgkIlp2Tq5wVEAIQAQ", (int64_t{1} << 31) + 5);
    NativeUtils::showLeaderboard("CgkIlp2Tq5wVEAIQAQ");
    NativeUtils::showAd();
    NativeUtils::hideInHouseAd();
    NativeUtils::showFullScreenAd();
    NativeUtils::openURL();
    NativeUtils::rateApp();
    NativeUtils::googleTracking("UX", "MenuScene_Btn_Rate", 1);
    NativeUtils::openPackageGame("org.tilvane.sister");
    NativeUtils::openLink("https://example.org/a");
    NativeUtils::showShareDialog("Title", "Text");
}

std::u16string widen(const std::string& ascii)
{
    // Each byte becomes one UTF-16 unit with no decoding, so a two-byte UTF-8 character would turn
    // into two wrong units.
    return std::u16string(ascii.begin(), ascii.end());
}
} // namespace javatest
