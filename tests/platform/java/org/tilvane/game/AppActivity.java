package org.tilvane.game;

public final class AppActivity {
    private AppActivity() {}

    public static native void nativeFBShareDialog(boolean success);
}
