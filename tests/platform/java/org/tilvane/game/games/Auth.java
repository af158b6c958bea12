package org.tilvane.game.games;

import org.tilvane.game.Recorder;

/** Recording double of the sign-in class. */
public final class Auth {
    private Auth() {}

    public static boolean signedIn() {
        Recorder.record("signedIn");
        return Recorder.answer("signedIn");
    }

    public static void signIn() { Recorder.record("signIn"); }

    public static native void signedInNative();
}
