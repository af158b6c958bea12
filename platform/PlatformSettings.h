#pragma once
// Build settings of the Java side: the slash-separated class paths of the app's Java classes that
// the native bridge calls. Each can be changed at build time (-DTILVANE_JAVA_..._CLASS="a/b/C"); the
// exported native callbacks (NativeUtils.cpp) are named after the default activity and sign-in
// classes, so a project that moves those classes renames the callbacks with them.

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

// The app's activity; Java may call its static native nativeFBShareDialog(boolean).
inline constexpr const char* JAVA_CLASS_ACTIVITY = TILVANE_JAVA_ACTIVITY_CLASS;
// Advertisements, rating, sharing, links and analytics.
inline constexpr const char* JAVA_CLASS_NATIVE_BRIDGE = TILVANE_JAVA_BRIDGE_CLASS;
// Games-service sign-in; Java may call its static native signedInNative().
inline constexpr const char* JAVA_CLASS_AUTH = TILVANE_JAVA_AUTH_CLASS;
// Games-service leaderboard.
inline constexpr const char* JAVA_CLASS_LEADERBOARD = TILVANE_JAVA_LEADERBOARD_CLASS;
