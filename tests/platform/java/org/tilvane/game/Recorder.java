package org.tilvane.game;

/**
 * Test side of the bridge: the recording doubles of the app's classes note every call here as
 * "method(arg|arg)" lines, doubles as the hex of their raw bits so that a test sees them exactly.
 */
public final class Recorder {
    private Recorder() {}

    private static final StringBuilder calls = new StringBuilder();
    private static String failing = "";
    private static boolean signedInAnswer;
    private static boolean submitAnswer;
    private static boolean showAnswer;

    public static synchronized void record(String method, Object... args) {
        calls.append(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) {
                calls.append('|');
            }
            Object arg = args[i];
            calls.append(arg instanceof Double ? Long.toHexString(Double.doubleToRawLongBits((Double) arg))
                                               : String.valueOf(arg));
        }
        calls.append(")\n");
        if (method.equals(failing)) {
            failing = "";
            throw new IllegalStateException("failing on purpose: " + method);
        }
    }

    public static synchronized boolean answer(String method) {
        switch (method) {
            case "signedIn": return signedInAnswer;
            case "submit": return submitAnswer;
            case "show": return showAnswer;
            default: return false;
        }
    }

    /** Every call since the last take, one per line. */
    public static synchronized String take() {
        String all = calls.toString();
        calls.setLength(0);
        return all;
    }

    public static synchronized void setAnswers(boolean signedIn, boolean submit, boolean show) {
        signedInAnswer = signedIn;
        submitAnswer = submit;
        showAnswer = show;
    }

    /** The next call of `method` throws after it has been recorded. */
    public static synchronized void failNext(String method) {
        failing = method;
    }

    /** Calls the game's two native callbacks the way the app would. */
    public static void callNativeCallbacks() {
        AppActivity.nativeFBShareDialog(true);
        AppActivity.nativeFBShareDialog(false);
        org.tilvane.game.games.Auth.signedInNative();
    }
}
