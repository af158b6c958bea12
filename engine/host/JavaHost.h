#pragma once
// The engine's JNI host: holds the process's Java VM and finds static Java methods for callers.
//
// Where the VM comes from:
//  - on a phone, Java loads the game's library and JNI_OnLoad (defined in JavaHost.cpp) hands the
//    VM over through setJavaVM();
//  - on the desktop, createJavaVM() opens libjvm at run time (dlopen, never linked) and starts a VM
//    with a class path. Without that call no JVM is ever loaded and every lookup fails quietly.
//
// Failure contract: a lookup that cannot be satisfied (no VM, class or method missing, wrong
// signature) clears the pending Java exception and returns false; nothing is logged and nothing
// aborts. Only starting a VM on request logs its failure (tag "JAVA").
//
// Threads: getEnv() and getStaticMethodInfo() may be called from any thread; a thread that is not
// yet attached to the VM is attached on first use and detached when it ends. The game itself calls
// Java from the main thread only.
//
// When the engine is built without a JDK (no TILVANE_HAS_JNI), the same interface exists and every
// call reports failure.

#include <string>
#include <string_view>
#include <vector>

// JNI's own types, declared here so that <jni.h> stays in .cpp files. The environment and VM
// structs are named differently by the desktop JDK and the Android NDK headers.
#if defined(__ANDROID__)
struct _JNIEnv;
struct _JavaVM;
using JNIEnv = _JNIEnv;
using JavaVM = _JavaVM;
#else
struct JNIEnv_;
struct JavaVM_;
using JNIEnv = JNIEnv_;
using JavaVM = JavaVM_;
#endif
class _jclass;
struct _jmethodID;

namespace engine
{

class JavaHost
{
  public:
    // A static method found by getStaticMethodInfo(). Owns one local reference to the class, deleted
    // when this object is destroyed or reused; env is the calling thread's, valid on that thread only.
    class StaticMethod
    {
      public:
        StaticMethod() = default;
        StaticMethod(const StaticMethod&) = delete;
        StaticMethod& operator=(const StaticMethod&) = delete;
        ~StaticMethod();
        // Deletes the class reference and empties the object.
        void reset();

        JNIEnv* env = nullptr;
        _jclass* classId = nullptr;
        _jmethodID* methodId = nullptr;
    };

    static JavaHost& getInstance();

    // Adopts a VM that Java already runs (JNI_OnLoad). A null vm forgets the current one.
    void setJavaVM(JavaVM* vm);
    // The VM in use, or nullptr when there is none.
    JavaVM* getJavaVM() const;
    bool hasJavaVM() const
    {
        return getJavaVM() != nullptr;
    }

    // Desktop start: loads libjvm (findJvmLibrary()) and creates a VM whose class path is
    // `classPath` (':'-separated), with the extra JVM `options` ("-Xcheck:jni", ...). Signals that
    // the game handles itself (Ctrl-C, termination) are left to the game. Returns true when a VM is
    // ready (also when one already exists); on failure logs one line and returns false. A class
    // path entry that cannot be read is named in a warning (the VM would skip it quietly). A process
    // can create one VM only: a second creation after a failure or a destroyed VM also fails.
    bool createJavaVM(const std::string& classPath, const std::vector<std::string>& options = {});

    // The calling thread's JNI environment, attaching the thread when needed; nullptr without a VM.
    JNIEnv* getEnv();

    // Finds the static method `methodName` with JNI `signature` ("(Ljava/lang/String;)V") of the class
    // `classPath` (slash-separated, "org/example/Bridge"). On success fills `info` and returns true; on
    // failure leaves `info` empty, no exception pending, and returns false.
    bool getStaticMethodInfo(StaticMethod& info, const char* classPath, const char* methodName, const char* signature);

    // Where libjvm would be loaded from: $JAVA_HOME, then the JDK found when the engine was built,
    // then the installed JDKs under /usr/lib/jvm. Empty when none exists.
    static std::string findJvmLibrary();

    // `text` (UTF-8) in Java's modified UTF-8, as NewStringUTF expects it: NUL as C0 80 and
    // characters beyond U+FFFF as two 3-byte surrogates. Bytes that are not valid UTF-8 (stray
    // continuation bytes, overlong forms, encoded surrogates, cut sequences) become U+FFFD each, so
    // the VM never sees malformed text. `replaced`, when given, tells whether that happened.
    static std::string toModifiedUtf8(std::string_view text, bool* replaced = nullptr);

  private:
    JavaHost() = default;
};

} // namespace engine
