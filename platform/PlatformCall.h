#pragma once
// Calls of static Java methods, one operation per JNI signature. Every operation takes the Java
// method name, then the slash-separated class path, then the arguments:
//  - the method is looked up through the engine's JavaHost; when that fails (no VM, class or method
//    missing, other signature) the call does nothing and returns the neutral value (false);
//  - texts become new Java strings (UTF-8 turned into modified UTF-8, invalid bytes as U+FFFD),
//    numbers are passed unchanged, the local references made for the call are released;
//  - a Java exception thrown by the method is cleared and the call returns false.
// Main thread (any thread attached or attachable to the VM works; nothing here keeps state).

#include <string>

class PlatformCall
{
  public:
    PlatformCall() = delete;

    // "()V"
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath);
    // "(Ljava/lang/String;)V"
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath, const std::string& text);
    // "(Ljava/lang/String;Ljava/lang/String;)V"
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath, const std::string& text1,
                                  const std::string& text2);
    // "(Ljava/lang/String;Ljava/lang/String;D)V"
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath, const std::string& text1,
                                  const std::string& text2, double value);

    // "()Z"; true when Java answered a non-zero boolean.
    static bool jniCommonBoolCall(const std::string& method, const std::string& classPath);
    // "(Ljava/lang/String;)Z"
    static bool jniCommonBoolCall(const std::string& method, const std::string& classPath, const std::string& text);
    // "(Ljava/lang/String;I)Z"
    static bool jniCommonBoolCall(const std::string& method, const std::string& classPath, const std::string& text,
                                  int value);
};
