package org.tilvane.game.games;

/**
 * Games-service sign-in. The desktop has no games service: nobody is ever signed in, and each call
 * writes one line to stderr.
 */
public final class Auth {
    private Auth() {}

    public static boolean signedIn() {
        System.err.println("java: Auth.signedIn() -> false");
        return false;
    }

    public static void signIn() {
        System.err.println("java: Auth.signIn()");
    }

    /** Implemented by the game's native library; called when a sign-in has completed. */
    public static native void signedInNative();
}
