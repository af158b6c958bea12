/*
 * Runs one test body in two roles, chosen by whether the jar variable is set in the environment.
 * Without it, the process acts as parent: it launches this same test again with the variable set,
 * collects the output in a temporary file and searches it for the expected lines in order. With
 * it, the process makes the native calls whose output the parent searches.
 */
#include "JavaTestSupport.h"

#include "platform/NativeUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
// The Java side shipped for the desktop (build/tilvane-java.jar) must offer every method the bridge
// calls, under the same signatures: one it lacks would turn that call into a silent no-op. Checked
// in a child process that starts its VM from that jar; the parent reads the child's stderr.
TEST(DesktopJavaSide, EveryMethodIsThereAndWritesOneLine)
{
#if !defined(TILVANE_HAS_JNI)
    GTEST_SKIP() << "built without JNI (no jni.h and libjvm found at configure time): no VM can be started";
#endif
    if (std::getenv(javatest::JAR_VARIABLE) == nullptr)
    {
        const std::string jar = std::string(TILVANE_BINARY_DIR) + "/tilvane-java.jar";
        if (access(jar.c_str(), R_OK) != 0)
        {
            GTEST_SKIP() << "no Java side was built (no JDK)";
        }
        char path[] = "/tmp/tilvane-desktop-java-XXXXXX";
        // mkstemp replaces the X's in place, so path must be a writable array; the descriptor is
        // closed because the child's output goes there by name.
        const int file = mkstemp(path);
        ASSERT_GE(file, 0);
        close(file);
        const int status =
            javatest::runThisTestInAChild("DesktopJavaSide.*", std::string(javatest::JAR_VARIABLE) + "=" + jar, path);
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::remove(path);
        const std::string output = text.str();
        EXPECT_EQ(status, 0) << output;

        // The score 2^31 + 5 shows up as a wrapped 32-bit int: 2147483653 - 4294967296 =
        // -2147483643.
        const char* expected[] = {
            "java: Auth.signedIn() -> false",
            "java: Auth.signIn()",
            "java: Leaderboard.submit(\"CgkIlp2Tq5wVEAIQAQ\", -2147483643) -> false",
            "java: Leaderboard.show(\"CgkIlp2Tq5wVEAIQAQ\") -> false",
            "java: NativeBridge.showAd()",
            "java: NativeBridge.hideAdInHouse()",
            "java: NativeBridge.showInterstitialAd()",
            "java: NativeBridge.openURL()",
            "java: NativeBridge.rateApp()",
            "java: NativeBridge.googleTracking(\"UX\", \"MenuScene_Btn_Rate\", 1.0)",
            "java: NativeBridge.openPackageGame(\"org.tilvane.sister\")",
            "java: NativeBridge.openLink(\"https://example.org/a\")",
            "java: NativeBridge.showShareDialog(\"Title\", \"Text\")",
        };
        size_t from = 0;
        for (const char* line : expected)
        {
            // Unrelated output between two expected lines is skipped over. A missing line leaves
            // from where it was, so the later ones are still looked for.
            const size_t at = output.find(std::string(line) + "\n", from);
            EXPECT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << output;
            if (at != std::string::npos)
            {
                from = at;
            }
        }
        return;
    }

    // A failure from here on reaches the parent as a non-zero exit status.
    ASSERT_TRUE(javatest::isJvmReady());
    EXPECT_FALSE(NativeUtils::isSignedIn());
    javatest::callEveryNativeUtilsOperation();
}
} // namespace
