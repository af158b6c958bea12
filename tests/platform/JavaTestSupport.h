#pragma once
// One Java VM for the whole test binary, created by a global test environment from the recording
// doubles' jar (tests/platform/java), with CheckJNI on. Helpers reach the doubles' Recorder class.

#include <string>

namespace javatest
{
// Set in the child process of the no-VM test: the environment then starts no VM at all.
inline constexpr const char* NO_JVM_VARIABLE = "TILVANE_TEST_WITHOUT_JVM";

// Set in the child process of the desktop Java side test: the VM starts from this jar instead.
inline constexpr const char* JAR_VARIABLE = "TILVANE_TEST_JAR";

// Runs this test binary again with `--gtest_filter=filter` and the extra environment entry
// `assignment` ("NAME=value"), its stdout and stderr going to `outputPath` (when not empty), and
// returns its exit status (-1 when it could not run or did not exit).
int runThisTestInAChild(const std::string& filter, const std::string& assignment, const std::string& outputPath);
// True when the VM is running (false in a build without a JDK, or in the no-VM child).
bool isJvmReady();
// Every call the doubles recorded since the last take, "method(arg|arg)\n" each, as UTF-16.
std::u16string takeCalls();
// What the doubles' signedIn, submit and show answer.
void setAnswers(bool signedIn, bool submit, bool show);
// The next call of `method` on a double throws a Java exception after recording itself.
void failNext(const std::string& method);
// Runs Recorder.callNativeCallbacks(); false when a Java exception came out of it.
bool callNativeCallbacksFromJava();
// True when a Java exception is pending on this thread.
bool isExceptionPending();
// Makes each of the 13 NativeUtils operations once, in the order they are declared, with the
// leaderboard id "CgkIlp2Tq5wVEAIQAQ", the score 2^31 + 5 and the texts DesktopJavaSideTest expects.
void callEveryNativeUtilsOperation();
// ASCII text as UTF-16, for building expected lines.
std::u16string widen(const std::string& ascii);
} // namespace javatest
