package org.tilvane.game;

/**
 * The app's activity. On the desktop there is no activity to run: the class only carries the native
 * callback that the share sheet reports to (the game accepts it and does nothing).
 */
public final class AppActivity {
    private AppActivity() {}

    /** Implemented by the game's native library; tells whether the share sheet was completed. */
    public static native void nativeFBShareDialog(boolean success);
}
