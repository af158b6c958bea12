/*
 * Exercises the link between the game and a Java VM: text conversion, local reference use over
 * many calls, the handover of the VM in JNI_OnLoad, the behaviour without a VM and the search for
 * the JVM library. The VM, the environment and the output descriptors belong to the whole process,
 * so tests that change them put them back. The case that must never have had a VM runs in a child
 * process instead.
 */
#include "engine/host/JavaHost.h"

#include "JavaTestSupport.h"

#include "engine/base/Log.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "platform/PlatformCall.h"
#include "platform/PlatformSettings.h"

#if defined(TILVANE_HAS_JNI)
#include <jni.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
TEST(JavaHostTest, TextBecomesModifiedUtf8AndBadBytesBecomeReplacementCharacters)
{
    // Each rejected byte gets its own replacement character: a three-byte form cut after two bytes
    // yields two of them, and an ASCII byte that follows is kept. A valid four-byte form becomes
    // two three-byte surrogates, six bytes in all.
    const struct
    {
        const char* name;
        std::string in;
        std::string out;
        bool replaced;
    } cases[] = {
        {"empty", "", "", false},
        {"ASCII", "Main Screen", "Main Screen", false},
        {"NUL as two bytes", std::string("a\0b", 3),
         "a\xC0\x80"
         "b",
         false},
        {"two- and three-byte forms kept", "\xC3\xA9\xE2\x9C\x93", "\xC3\xA9\xE2\x9C\x93", false},
        {"beyond U+FFFF as surrogates", "\xF0\x9F\x8E\xAE", "\xED\xA0\xBC\xED\xBE\xAE", false},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF", false},
        {"stray byte",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         true},
        {"lone continuation", "\x80", "\xEF\xBF\xBD", true},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"overlong three-byte", "\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"cut at the end", "ok\xE2\x9C", "ok\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"cut before ASCII",
         "\xF0\x9F\x8E"
         "A",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "A",
         true},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected answer, so a conversion that leaves the flag
        // untouched fails in both directions.
        bool replaced = !c.replaced;
        EXPECT_EQ(engine::JavaHost::toModifiedUtf8(c.in, &replaced), c.out) << c.name;
        EXPECT_EQ(replaced, c.replaced) << c.name;
    }
}

#if defined(TILVANE_HAS_JNI)
// Runs `work` with the process's stdout and stderr going to a file (CheckJNI writes its warnings
// there, from inside the VM) and returns what was written.
template <class Work> std::string captureOutput(Work&& work)
{
    char path[] = "/tmp/tilvane-checkjni-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
    {
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // string.
        ADD_FAILURE() << "mkstemp failed";
        return {};
    }
    // Text buffered before this point belongs to the real output; unflushed, it would end up in
    // the file.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    // The redirection works on the descriptors because the VM does not write through this
    // program's streams.
    dup2(file, 1);
    dup2(file, 2);
    work();
    // Flushed while the descriptors still point at the file, otherwise buffered text from the work
    // would come out after the restore and be missing from the result.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    close(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    return text.str();
}

TEST(JavaHostTest, TenThousandCallsLeaveNoLocalReferenceBehind)
{
    if (!javatest::isJvmReady())
    {
        GTEST_SKIP() << "no Java VM in this build";
    }
    JNIEnv* env = engine::JavaHost::getInstance().getEnv();
    ASSERT_NE(env, nullptr);

    // First, that the check can see a leak at all: 64 strings left alive exceed the capacity.
    std::vector<jstring> leaked;
    const std::string control = captureOutput([&] {
        for (int k = 0; k < 64; ++k)
        {
            leaked.push_back(env->NewStringUTF("kept"));
        }
    });
    // The control's references are released before the measured run, so that they cannot cause a
    // warning there.
    for (jstring text : leaked)
    {
        env->DeleteLocalRef(text);
    }
    // If the deliberate overflow goes unreported, a silent run below would prove nothing, so the
    // test is skipped.
    if (control.find("JNI local refs") == std::string::npos)
    {
        // Newer VMs dropped this CheckJNI report; the JDK the build found (Debian's 17) has it.
        GTEST_SKIP() << "this VM's CheckJNI does not report local reference overflow";
    }

    javatest::takeCalls();
    const std::string output = captureOutput([] {
        for (int k = 0; k < 10000; ++k)
        {
            // The five kinds of call take turns, 2000 times each.
            switch (k % 5)
            {
            case 0:
                NativeUtils::showShareDialog("title \xE2\x9C\x93", "text");
                break;
            case 1:
                NativeUtils::submitScore("board", k);
                break;
            case 2:
                NativeUtils::isSignedIn();
                break;
            case 3:
                GAManager::getInstance()->trackingScoreWithEvent(k, "OOM_Btn_Replay", 1);
                break;
            default:
                PlatformCall::jniCommonVoidCall("noSuchMethod", JAVA_CLASS_NATIVE_BRIDGE, "x"); // the failing path
                break;
            }
        }
    });
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output.substr(0, 2000);
    const std::u16string calls = javatest::takeCalls();
    // Every recorded call ends in one newline. The 2000 calls to the missing method record
    // nothing, which leaves 10000 - 2000 = 8000.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), u'\n'), 8000);
}
#endif

#if defined(TILVANE_HAS_JNI)
// The phone's way in: Java loads the library and hands its VM to JNI_OnLoad.
TEST(JavaHostTest, JniOnLoadHandsTheVmToTheHost)
{
    if (!javatest::isJvmReady())
    {
        GTEST_SKIP() << "no Java VM in this build";
    }
    javatest::takeCalls();
    JavaVM* vm = engine::JavaHost::getInstance().getJavaVM();
    // The pointer was kept above because the host forgets it here; JNI_OnLoad gets it back below,
    // which also restores the VM for later tests.
    engine::JavaHost::getInstance().setJavaVM(nullptr);
    NativeUtils::openLink("while the host has no VM");
    EXPECT_EQ(JNI_OnLoad(vm, nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(engine::JavaHost::getInstance().getJavaVM(), vm);
    NativeUtils::openLink("after JNI_OnLoad");
    // The first link is dropped, not queued: only the one opened after the handover reaches Java.
    EXPECT_EQ(javatest::takeCalls(), u"openLink(after JNI_OnLoad)\n");
}
#endif

// Without a VM (the desktop game run without --java-classpath) every call is a no-op and libjvm is
// never loaded. Checked in a child process of this binary, since this one has started a VM.
TEST(NoJavaVM, EveryCallIsANoOpAndNoJvmIsLoaded)
{
    // The variable tells the two roles apart: the parent lacks it, starts this same test with it
    // set and checks the exit status; the child goes on to the checks below.
    if (std::getenv(javatest::NO_JVM_VARIABLE) == nullptr)
    {
        EXPECT_EQ(javatest::runThisTestInAChild("NoJavaVM.*", std::string(javatest::NO_JVM_VARIABLE) + "=1", ""), 0)
            << "the no-VM child failed (its output is above)";
        return;
    }

    engine::setLogLevel(engine::LogLevel::Silent);
    EXPECT_FALSE(engine::JavaHost::getInstance().hasJavaVM());
    EXPECT_EQ(engine::JavaHost::getInstance().getEnv(), nullptr);
    engine::JavaHost::StaticMethod info;
    EXPECT_FALSE(engine::JavaHost::getInstance().getStaticMethodInfo(info, JAVA_CLASS_AUTH, "signedIn", "()Z"));

    std::vector<std::string> methods;
    NativeUtils::setCallObserver(
        [&methods](const char* method, const std::vector<std::string>&) { methods.emplace_back(method); });
    EXPECT_FALSE(NativeUtils::isSignedIn());
    javatest::callEveryNativeUtilsOperation();
    GAManager::getInstance()->trackingScoreWithEvent(600, "OOM_Btn_Replay", 1);
    NativeUtils::setCallObserver(nullptr);
    // The trace still sees every call the game made.
    EXPECT_EQ(methods.size(), 15u);

    // On Linux this lists the files mapped into the process, so a loaded libjvm would show up by
    // name.
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    EXPECT_EQ(text.str().find("libjvm"), std::string::npos);
}
} // namespace

namespace
{
TEST(JavaHostTest, JavaHomeChoosesTheJvmAndAnEmptyOneFallsBack)
{
#if defined(TILVANE_HAS_JNI)
    char home[] = "/tmp/tilvane-javahome-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const std::string library = std::string(home) + "/lib/server/libjvm.so";
    const char* saved = std::getenv("JAVA_HOME");
    // Copied because the setenv below may invalidate the pointer; afterwards the pointer only
    // tells whether the variable was set at all.
    const std::string savedHome = saved != nullptr ? saved : "";

    setenv("JAVA_HOME", home, 1);
    // The directory exists but holds no library yet, so the search has to fall back to another
    // place.
    const std::string withoutLibrary = engine::JavaHost::findJvmLibrary();
    std::filesystem::create_directories(std::string(home) + "/lib/server");
    // A plain text file will do, since the search is expected to go by the file's presence and
    // nothing here loads it.
    std::ofstream(library) << "not really a VM";
    const std::string withLibrary = engine::JavaHost::findJvmLibrary();

    std::filesystem::remove_all(home);
    if (saved != nullptr)
    {
        setenv("JAVA_HOME", savedHome.c_str(), 1);
    }
    else
    {
        // An unset variable is not the same as an empty one, so it is removed again, not set to an
        // empty string.
        unsetenv("JAVA_HOME");
    }
    EXPECT_EQ(withLibrary, library);
    EXPECT_NE(withoutLibrary, library);
    EXPECT_NE(withoutLibrary.find("libjvm.so"), std::string::npos) << "the JDK the build used is still found";
#else
    // A build without JNI has no library to look for and reports an empty path.
    EXPECT_EQ(engine::JavaHost::findJvmLibrary(), "");
#endif
}
} // namespace
