#pragma once
// Build settings of the Java side: the slash-separated class paths of the app's Java classes that
// the native bridge calls. The build sets them (CMake cache variables TILVANE_JAVA_..._CLASS, see
// platform/CMakeLists.txt), together with the JNI names under which the two native callbacks are
// exported, derived from the activity and sign-in classes; the defaults below are the same values.

#if !defined(TILVANE_JAVA_ACTIVITY_CLASS)
#define TILVANE_JAVA_ACTIVITY_CLASS "org/tilvane/game/AppActivity"
#endif
#if !defined(TILVANE_JAVA_BRIDGE_CLASS)
#define TILVANE_JAVA_BRIDGE_CLASS "org/tilvane/game/NativeBridge"
#endif
#if !defined(TILVANE_JAVA_AUTH_CLASS)
#define TILVANE_JAVA_AUTH_CLASS "org/tilvane/game/games/Auth"
#endif
#if !defined(TILVANE_JAVA_LEADERBOARD_CLASS)
#define TILVANE_JAVA_LEADERBOARD_CLASS "org/tilvane/game/games/Leaderboard"
#endif

// Exported names of the native callbacks (NativeUtils.cpp): Java_<mangled class>_<method>.
#if !defined(TILVANE_JNI_SHARE_DIALOG_CALLBACK)
#define TILVANE_JNI_SHARE_DIALOG_CALLBACK Java_org_tilvane_game_AppActivity_nativeFBShareDialog
#endif
#if !defined(TILVANE_JNI_SIGNED_IN_CALLBACK)
#define TILVANE_JNI_SIGNED_IN_CALLBACK Java_org_tilvane_game_games_Auth_signedInNative
#endif

// The app's activity; Java may call its static native nativeFBShareDialog(boolean).
inline constexpr const char* JAVA_CLASS_ACTIVITY = TILVANE_JAVA_ACTIVITY_CLASS;
// Advertisements, rating, sharing, links and analytics.
inline constexpr const char* JAVA_CLASS_NATIVE_BRIDGE = TILVANE_JAVA_BRIDGE_CLASS;
// Games-service sign-in; Java may call its static native signedInNative().
inline constexpr const char* JAVA_CLASS_AUTH = TILVANE_JAVA_AUTH_CLASS;
// Games-service leaderboard.
inline constexpr const char* JAVA_CLASS_LEADERBOARD = TILVANE_JAVA_LEADERBOARD_CLASS;
