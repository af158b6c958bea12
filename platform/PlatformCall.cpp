/*
 * Calls static Java methods through one shared path. Each JNI overload supplies a signature and a
 * small lambda making the typed call, and invokeStatic does the lookup, string creation, exception
 * clearing and release around it. The lambda finds the strings in the order of the texts array,
 * while numbers travel in its capture. Signature, array length and call arguments must be changed
 * together, because the compiler checks none of them against the signature. Without
 * TILVANE_HAS_JNI the same overloads do nothing or return false, so callers need no condition of
 * their own.
 */
#include "platform/PlatformCall.h"

#include "engine/host/JavaHost.h"

#if defined(TILVANE_HAS_JNI)
#include <jni.h>

#include <array>
#include <cstddef>

namespace
{
// Looks the method up, makes the Java strings, runs `call` and releases every local reference made
// here (the class reference goes with `info`). A missing method or a Java exception gives false.
template <size_t N, class Call>
bool invokeStatic(const std::string& method, const std::string& classPath, const char* signature,
                  const std::array<const std::string*, N>& texts, Call&& call)
{
    // Kept at function scope because the class reference it holds must last until the Java call
    // has returned.
    engine::JavaHost::StaticMethod info;
    if (!engine::JavaHost::getInstance().getStaticMethodInfo(info, classPath.c_str(), method.c_str(), signature))
    {
        return false;
    }
    JNIEnv* env = info.env;
    // Starts as all nulls, so the release loop can tell which strings were made: if the second of
    // two fails, only the first is deleted.
    std::array<jstring, N> strings{};
    bool made = true;
    for (size_t k = 0; k < N; ++k)
    {
        // JNI expects modified UTF-8, which encodes U+0000 and characters above U+FFFF differently
        // from standard UTF-8. The converted temporary may die after this statement, as
        // NewStringUTF copies its bytes.
        strings[k] = env->NewStringUTF(engine::JavaHost::toModifiedUtf8(*texts[k]).c_str());
        if (strings[k] == nullptr) // out of memory in the VM: an exception is pending
        {
            // Has to be cleared here, since the exception check further down is skipped when a
            // string is missing.
            env->ExceptionClear();
            made = false;
            break;
        }
    }
    bool result = false;
    // Java is called with all its strings or not at all; a null never stands in for a text.
    if (made)
    {
        result = call(env, info.classId, info.methodId, strings);
        // An exception escaping the Java method must not stay pending: the next JNI call would be
        // undefined (and fatal under CheckJNI and on Android).
        if (env->ExceptionCheck())
        {
            env->ExceptionClear();
            // After a throw the value returned by the JNI call means nothing, so it is replaced.
            result = false;
        }
    }
    // Runs after success and failure alike. The VM frees local references by itself only when
    // native code returns to Java, so a long-running native loop would otherwise fill the
    // reference table.
    for (jstring text : strings)
    {
        if (text != nullptr)
        {
            env->DeleteLocalRef(text);
        }
    }
    return result;
}
} // namespace

void PlatformCall::jniCommonVoidCall(const std::string& method, const std::string& classPath)
{
    // N is written out in these calls because it cannot be deduced from a braced list. The
    // lambda's true only satisfies the template's bool result, which the void overloads discard.
    invokeStatic<0>(method, classPath, "()V", {}, [](JNIEnv* env, jclass classId, jmethodID methodId, auto&) {
        env->CallStaticVoidMethod(classId, methodId);
        return true;
    });
}

void PlatformCall::jniCommonVoidCall(const std::string& method, const std::string& classPath, const std::string& text)
{
    // The array holds pointers to the caller's strings, not copies; that works because the call
    // finishes before this method returns.
    invokeStatic<1>(method, classPath, "(Ljava/lang/String;)V", {&text},
                    [](JNIEnv* env, jclass classId, jmethodID methodId, auto& strings) {
                        env->CallStaticVoidMethod(classId, methodId, strings[0]);
                        return true;
                    });
}

void PlatformCall::jniCommonVoidCall(const std::string& method, const std::string& classPath, const std::string& text1,
                                     const std::string& text2)
{
    invokeStatic<2>(method, classPath, "(Ljava/lang/String;Ljava/lang/String;)V", {&text1, &text2},
                    [](JNIEnv* env, jclass classId, jmethodID methodId, auto& strings) {
                        env->CallStaticVoidMethod(classId, methodId, strings[0], strings[1]);
                        return true;
                    });
}

void PlatformCall::jniCommonVoidCall(const std::string& method, const std::string& classPath, const std::string& text1,
                                     const std::string& text2, double value)
{
    invokeStatic<2>(method, classPath, "(Ljava/lang/String;Ljava/lang/String;D)V", {&text1, &text2},
                    [value](JNIEnv* env, jclass classId, jmethodID methodId, auto& strings) {
                        // These arguments go through C varargs, so each must have the exact type
                        // its signature letter names: D needs a jdouble.
                        env->CallStaticVoidMethod(classId, methodId, strings[0], strings[1],
                                                  static_cast<jdouble>(value));
                        return true;
                    });
}

bool PlatformCall::jniCommonBoolCall(const std::string& method, const std::string& classPath)
{
    return invokeStatic<0>(method, classPath, "()Z", {}, [](JNIEnv* env, jclass classId, jmethodID methodId, auto&) {
        // A jboolean is an 8-bit integer, and comparing it with JNI_FALSE turns it into a proper
        // bool.
        return env->CallStaticBooleanMethod(classId, methodId) != JNI_FALSE;
    });
}

bool PlatformCall::jniCommonBoolCall(const std::string& method, const std::string& classPath, const std::string& text)
{
    return invokeStatic<1>(method, classPath, "(Ljava/lang/String;)Z", {&text},
                           [](JNIEnv* env, jclass classId, jmethodID methodId, auto& strings) {
                               return env->CallStaticBooleanMethod(classId, methodId, strings[0]) != JNI_FALSE;
                           });
}

bool PlatformCall::jniCommonBoolCall(const std::string& method, const std::string& classPath, const std::string& text,
                                     int value)
{
    return invokeStatic<1>(method, classPath, "(Ljava/lang/String;I)Z", {&text},
                           [value](JNIEnv* env, jclass classId, jmethodID methodId, auto& strings) {
                               return env->CallStaticBooleanMethod(classId, methodId, strings[0],
                                                                   static_cast<jint>(value)) != JNI_FALSE;
                           });
}

#else // built without a JDK: there is no Java side to reach

void PlatformCall::jniCommonVoidCall(const std::string&, const std::string&)
{
}

void PlatformCall::jniCommonVoidCall(const std::string&, const std::string&, const std::string&)
{
}

void PlatformCall::jniCommonVoidCall(const std::string&, const std::string&, const std::string&, const std::string&)
{
}

void PlatformCall::jniCommonVoidCall(const std::string&, const std::string&, const std::string&, const std::string&,
                                     double)
{
}

bool PlatformCall::jniCommonBoolCall(const std::string&, const std::string&)
{
    // The same answer as a failed lookup gives, so callers handle both builds alike.
    return false;
}

bool PlatformCall::jniCommonBoolCall(const std::string&, const std::string&, const std::string&)
{
    return false;
}

bool PlatformCall::jniCommonBoolCall(const std::string&, const std::string&, const std::string&, int)
{
    return false;
}

#endif
