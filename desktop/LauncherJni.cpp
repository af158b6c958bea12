// The native side of the desktop launcher (org.tilvane.game.desktop.Launcher): Java has loaded
// libtilvane.so, so the VM came in through JNI_OnLoad as on a phone, and now hands over the
// command line. Only in libtilvane.so, never in the executable.

#include "desktop/GameMain.h"

#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" JNIEXPORT jint JNICALL Java_org_tilvane_game_desktop_Launcher_run(JNIEnv* env, jclass classId,
                                                                             jobjectArray args);

// `args`: each argument as the bytes Java read it from (the launcher encodes them back in the
// platform's file-name encoding), so paths reach the game as the shell gave them.
extern "C" JNIEXPORT jint JNICALL Java_org_tilvane_game_desktop_Launcher_run(JNIEnv* env, jclass classId,
                                                                             jobjectArray args)
{
    (void)classId;
    std::vector<std::string> texts{"tilvane"};
    const jsize count = args != nullptr ? env->GetArrayLength(args) : 0;
    for (jsize i = 0; i < count; ++i)
    {
        auto bytes = static_cast<jbyteArray>(env->GetObjectArrayElement(args, i));
        std::string text;
        if (bytes != nullptr)
        {
            text.resize(static_cast<size_t>(env->GetArrayLength(bytes)));
            env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()), reinterpret_cast<jbyte*>(text.data()));
            env->DeleteLocalRef(bytes);
        }
        // A C command line cannot hold a NUL: the argument would silently end there.
        if (text.find('\0') != std::string::npos)
        {
            std::fprintf(stderr, "tilvane: argument %d holds a NUL character\n", static_cast<int>(i + 1));
            return 2;
        }
        texts.push_back(std::move(text));
    }
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    return runGame(static_cast<int>(texts.size()), argv.data());
}
