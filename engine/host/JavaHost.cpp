/*
 * Keeps one process-wide Java VM pointer and everything needed to call static Java methods through
 * it. The pointer arrives either from JNI_OnLoad() or from createJavaVM(), and getEnv() turns it
 * into an environment for the calling thread, which getStaticMethodInfo() then uses for its
 * lookup. toModifiedUtf8() needs no VM and is compiled in both builds. Without TILVANE_HAS_JNI the
 * remaining calls are stubs that report failure.
 */
#include "engine/host/JavaHost.h"

#include "engine/base/Log.h"

#if defined(TILVANE_HAS_JNI)
#include <jni.h>

#include <dlfcn.h>
#include <glob.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine
{
namespace
{
// Atomic because any thread may read it in getEnv() while another stores a VM.
std::atomic<JavaVM*> currentVm{nullptr};

#if defined(TILVANE_HAS_JNI)
// Guards creationTried and makes callers of createJavaVM() take turns, so a second caller sees the
// VM that the first one started.
std::mutex createMutex;
bool creationTried = false;

using CreateJavaVmFunction = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVmsFunction = jint (*)(JavaVM**, jsize, jsize*);

// Detaches a thread that getEnv() attached, when the thread ends: a VM refuses to shut down while
// attached threads are left behind, and Android aborts on a thread that exits attached.
struct ThreadAttachment
{
    // Stays null on threads that were attached by someone else, such as Java's own, so their
    // attachment is left alone.
    JavaVM* vm = nullptr;
    ~ThreadAttachment()
    {
        if (vm != nullptr)
        {
            vm->DetachCurrentThread();
        }
    }
};
thread_local ThreadAttachment threadAttachment;

// Tests for read permission, not mere existence, because the library has to be opened afterwards.
bool isFile(const std::string& path)
{
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

#endif

void appendUnits(std::string& out, uint32_t unit)
{
    // One UTF-16 unit (or a NUL) in its 1-, 2- or 3-byte modified UTF-8 form.
    if (unit != 0 && unit < 0x80)
    {
        out.push_back(static_cast<char>(unit));
    }
    else if (unit < 0x800)
    {
        // Example: unit E9 gives C3 A9. NUL also lands here and becomes C0 80, so the result holds
        // no zero byte that would end the string early.
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
    else
    {
        // Example: unit 20AC gives E2 82 AC. Surrogate halves take this branch too, which is how
        // modified UTF-8 stores them.
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

// Length of the well-formed UTF-8 sequence at text[i] and its code point, or 0 when the bytes there
// are not one (the ranges of the Unicode standard's table of well-formed byte sequences).
size_t decodeUtf8(std::string_view text, size_t i, uint32_t& codePoint)
{
    const auto byteAt = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byteAt(i);
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    size_t length = 0;
    // Range allowed for the second byte. Some lead bytes narrow it below, which rules out overlong
    // forms, surrogates and values past the Unicode limit.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        // After E0 a second byte below A0 would encode a value under 0x800, which fits in two
        // bytes.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // ED A0..BF would encode a surrogate
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        // After F0 a second byte below 90 would encode a value under 0x10000, which fits in three
        // bytes.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // beyond U+10FFFF otherwise
    }
    else
    {
        // A continuation byte in lead position (80..BF), or C0, C1 and F5..FF.
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end of a cut sequence.
    if (i + length > text.size())
    {
        return 0;
    }
    const unsigned char second = byteAt(i + 1);
    if (second < low || second > high)
    {
        return 0;
    }
    // The shift leaves just the payload bits of the lead byte: masks 1F, 0F and 07 for lengths 2,
    // 3 and 4. Example: E2 82 AC starts as 2, becomes 82 and ends as 20AC (hex).
    uint32_t value = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
    {
        const unsigned char next = byteAt(i + k);
        if ((next & 0xC0) != 0x80)
        {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    codePoint = value;
    return length;
}
} // namespace

JavaHost& JavaHost::getInstance()
{
    static JavaHost host;
    return host;
}

void JavaHost::setJavaVM(JavaVM* vm)
{
    currentVm.store(vm);
}

JavaVM* JavaHost::getJavaVM() const
{
    return currentVm.load();
}

std::string JavaHost::toModifiedUtf8(std::string_view text, bool* replaced)
{
    std::string out;
    // Only a first guess: NULs, replaced bytes and 4-byte characters all grow in the output, and
    // the string then reallocates.
    out.reserve(text.size() + 8);
    bool anyReplaced = false;
    size_t i = 0;
    while (i < text.size())
    {
        uint32_t codePoint = 0;
        const size_t length = decodeUtf8(text, i, codePoint);
        if (length == 0)
        {
            codePoint = 0xFFFD;
            anyReplaced = true;
            // Skips one byte only, so decoding resumes at the very next one. The encoded surrogate
            // ED A0 80 therefore yields three replacement characters, and a good character after a
            // bad byte is kept.
            i += 1;
        }
        else
        {
            i += length;
        }
        if (codePoint >= 0x10000)
        {
            // Splits the 20-bit offset into two surrogates. Example: U+1F600 has offset F600,
            // giving D83D and DE00, each written as three bytes.
            const uint32_t offset = codePoint - 0x10000;
            appendUnits(out, 0xD800 + (offset >> 10));
            appendUnits(out, 0xDC00 + (offset & 0x3FF));
        }
        else
        {
            appendUnits(out, codePoint);
        }
    }
    if (replaced != nullptr)
    {
        *replaced = anyReplaced;
    }
    return out;
}

#if defined(TILVANE_HAS_JNI)

JavaHost::StaticMethod::~StaticMethod()
{
    reset();
}

void JavaHost::StaticMethod::reset()
{
    if (env != nullptr && classId != nullptr)
    {
        // A local reference belongs to the thread whose env made it, so reset() and the destructor
        // must run on the thread that did the lookup.
        env->DeleteLocalRef(classId);
    }
    env = nullptr;
    classId = nullptr;
    // A method ID is not a reference and needs no release.
    methodId = nullptr;
}

std::string JavaHost::findJvmLibrary()
{
    // A JAVA_HOME that is unset, empty or without a readable libjvm.so is no error; the search
    // moves on to the next candidates.
    if (const char* javaHome = std::getenv("JAVA_HOME"); javaHome != nullptr && *javaHome != '\0')
    {
        for (const char* relative : {"/lib/server/libjvm.so", "/jre/lib/server/libjvm.so"})
        {
            const std::string path = std::string(javaHome) + relative;
            if (isFile(path))
            {
                return path;
            }
        }
    }
#if defined(TILVANE_JVM_LIBRARY)
    if (isFile(TILVANE_JVM_LIBRARY))
    {
        return TILVANE_JVM_LIBRARY;
    }
#endif
    if (isFile("/usr/lib/jvm/default-java/lib/server/libjvm.so"))
    {
        return "/usr/lib/jvm/default-java/lib/server/libjvm.so";
    }
    std::string found;
    glob_t matches{};
    if (glob("/usr/lib/jvm/*/lib/server/libjvm.so", 0, nullptr, &matches) == 0 && matches.gl_pathc > 0)
    {
        found = matches.gl_pathv[0]; // glob sorts: the same JDK every run
    }
    // Frees the path array, so the match had to be copied into found first.
    globfree(&matches);
    return found;
}

bool JavaHost::createJavaVM(const std::string& classPath, const std::vector<std::string>& options)
{
    std::lock_guard<std::mutex> lock(createMutex);
    // With a VM already present, classPath and options are ignored.
    if (hasJavaVM())
    {
        return true;
    }
    if (creationTried)
    {
        ENGINE_LOG_ERROR("JAVA", "a Java VM can be started only once per process");
        return false;
    }
    // Set before the search for the library, so every failure below uses up the one attempt as
    // well.
    creationTried = true;

    const std::string library = findJvmLibrary();
    if (library.empty())
    {
        ENGINE_LOG_ERROR("JAVA", "no libjvm.so found (set JAVA_HOME to a JDK)");
        return false;
    }
    // Never closed: a VM cannot be unloaded from a process.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        ENGINE_LOG_ERROR("JAVA", "cannot load %s: %s", library.c_str(), dlerror());
        return false;
    }
    auto createVm = reinterpret_cast<CreateJavaVmFunction>(dlsym(handle, "JNI_CreateJavaVM"));
    auto getCreatedVms = reinterpret_cast<GetCreatedJavaVmsFunction>(dlsym(handle, "JNI_GetCreatedJavaVMs"));
    if (createVm == nullptr || getCreatedVms == nullptr)
    {
        ENGINE_LOG_ERROR("JAVA", "%s has no JNI_CreateJavaVM", library.c_str());
        return false;
    }

    // Someone else in the process may have started this VM already: use it.
    JavaVM* existing = nullptr;
    jsize count = 0;
    // The count is checked too, because the call succeeds with a count of zero when no VM exists
    // yet.
    if (getCreatedVms(&existing, 1, &count) == JNI_OK && count > 0 && existing != nullptr)
    {
        setJavaVM(existing);
        return true;
    }

    // The VM skips class path entries that do not exist without a word, and every call would then
    // be a silent no-op: say which entry is missing.
    for (size_t start = 0; start <= classPath.size();)
    {
        // find() returns npos for the last entry, and min() turns that into the end of the text.
        // Example: "a.jar::b.jar" (12 characters) gives "a.jar", an empty entry that is skipped,
        // and "b.jar"; start then becomes 13 and the loop ends.
        const size_t end = std::min(classPath.find(':', start), classPath.size());
        const std::string entry = classPath.substr(start, end - start);
        if (!entry.empty() && access(entry.c_str(), R_OK) != 0)
        {
            ENGINE_LOG_WARN("JAVA", "class path entry %s cannot be read", entry.c_str());
        }
        start = end + 1;
    }

    // Owns the option characters that vmOptions points into. All strings must be added before the
    // pointers are taken, since growing the vector could move them, and it must live until
    // createVm() returns.
    std::vector<std::string> optionTexts;
    optionTexts.push_back("-Djava.class.path=" + classPath);
    // The game owns SIGINT/SIGTERM/SIGHUP (the window's quit); the VM keeps only the signals it needs.
    optionTexts.push_back("-Xrs");
    optionTexts.insert(optionTexts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vmOptions(optionTexts.size());
    for (size_t k = 0; k < optionTexts.size(); ++k)
    {
        vmOptions[k].optionString = optionTexts[k].data();
        vmOptions[k].extraInfo = nullptr;
    }
    JavaVMInitArgs initArgs{};
    initArgs.version = JNI_VERSION_1_8;
    initArgs.nOptions = static_cast<jint>(vmOptions.size());
    initArgs.options = vmOptions.data();
    // An option the VM does not know makes the start fail instead of being dropped quietly.
    initArgs.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint result = createVm(&vm, reinterpret_cast<void**>(&env), &initArgs);
    if (result != JNI_OK || vm == nullptr)
    {
        ENGINE_LOG_ERROR("JAVA", "cannot start the Java VM from %s (error %d)", library.c_str(),
                         static_cast<int>(result));
        return false;
    }
    // The creating thread is already attached by JNI_CreateJavaVM, so getEnv() finds its
    // environment there and never registers it for detaching.
    setJavaVM(vm);
    ENGINE_LOG_INFO("JAVA", "Java VM started from %s", library.c_str());
    return true;
}

JNIEnv* JavaHost::getEnv()
{
    JavaVM* vm = getJavaVM();
    if (vm == nullptr)
    {
        return nullptr;
    }
    void* env = nullptr;
    // Tells apart a thread that is attached, one that still has to be, and a VM that does not
    // support the requested version.
    const jint state = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK)
    {
        return static_cast<JNIEnv*>(env);
    }
    if (state != JNI_EDETACHED)
    {
        return nullptr;
    }
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK)
    {
        return nullptr;
    }
    // Recorded only after a successful attach, so that this thread's end detaches exactly what was
    // attached here.
    threadAttachment.vm = vm;
    return attached;
}

bool JavaHost::getStaticMethodInfo(StaticMethod& info, const char* classPath, const char* methodName,
                                   const char* signature)
{
    // Releases the class of an earlier lookup first, so info is empty on every failure path below.
    info.reset();
    JNIEnv* env = getEnv();
    if (env == nullptr || classPath == nullptr || methodName == nullptr || signature == nullptr)
    {
        return false;
    }
    // A caller's exception left pending would make every call below undefined.
    if (env->ExceptionCheck())
    {
        env->ExceptionClear();
    }
    // JNI resolves the name through the class loader of the calling Java method. On a thread with
    // no Java caller it uses the system class loader, which may know fewer classes.
    jclass classId = env->FindClass(classPath);
    if (classId == nullptr || env->ExceptionCheck())
    {
        env->ExceptionClear();
        if (classId != nullptr)
        {
            env->DeleteLocalRef(classId);
        }
        return false;
    }
    // This call initializes the class if needed, so an exception from a static initializer can
    // surface here as well as a missing method.
    jmethodID methodId = env->GetStaticMethodID(classId, methodName, signature);
    if (methodId == nullptr || env->ExceptionCheck())
    {
        env->ExceptionClear();
        env->DeleteLocalRef(classId);
        return false;
    }
    // From here info owns the class reference and deletes it in reset().
    info.env = env;
    info.classId = classId;
    info.methodId = methodId;
    return true;
}

#else // no JNI in this build: nothing to find, nothing to start

JavaHost::StaticMethod::~StaticMethod() = default;

void JavaHost::StaticMethod::reset()
{
    env = nullptr;
    classId = nullptr;
    methodId = nullptr;
}

std::string JavaHost::findJvmLibrary()
{
    return {};
}

bool JavaHost::createJavaVM(const std::string& classPath, const std::vector<std::string>& options)
{
    (void)classPath;
    (void)options;
    ENGINE_LOG_ERROR("JAVA", "this build has no Java support (no JDK was found when it was built)");
    return false;
}

JNIEnv* JavaHost::getEnv()
{
    return nullptr;
}

bool JavaHost::getStaticMethodInfo(StaticMethod& info, const char* classPath, const char* methodName,
                                   const char* signature)
{
    (void)classPath;
    (void)methodName;
    (void)signature;
    // Empties info just as the JNI build does on failure, so callers need not tell the builds
    // apart.
    info.reset();
    return false;
}

#endif

} // namespace engine

#if defined(TILVANE_HAS_JNI)
// Java calls this when it loads the game's library: the phone's way to hand over its VM.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved)
{
    (void)reserved;
    engine::JavaHost::getInstance().setJavaVM(vm);
    // The JNI version this library asks for; it matches the one getEnv() requests.
    return JNI_VERSION_1_6;
}
#endif
