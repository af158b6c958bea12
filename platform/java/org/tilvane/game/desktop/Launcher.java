package org.tilvane.game.desktop;

import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;

/**
 * Runs the game the way a phone does: Java loads the game's native library (libtilvane.so, found
 * on java.library.path), which receives the VM in JNI_OnLoad, and the game then runs inside this
 * process with the Java side on the class path. The arguments are the game's own options; the
 * process exits with the game's status.
 *
 * <pre>java -cp build/tilvane-java.jar -Djava.library.path=build org.tilvane.game.desktop.Launcher --headless</pre>
 */
public final class Launcher {
    private Launcher() {}

    /** The game's stack: the VM's main thread gets 1 MB, too little for a build with sanitizers. */
    private static final long GAME_STACK_BYTES = 64L << 20;

    /** Runs the game on the calling thread; the arguments are the bytes of each option. */
    private static native int run(byte[][] args);

    public static void main(String[] args) throws InterruptedException {
        try {
            System.loadLibrary("tilvane");
        } catch (UnsatisfiedLinkError e) {
            System.err.println("tilvane: cannot load the game's library " + System.mapLibraryName("tilvane")
                    + " (give its folder with -Djava.library.path=DIR): " + e.getMessage());
            System.exit(1);
        }
        // Back to the bytes the arguments came as: the VM decoded them with this charset. (Under a
        // C locale it cannot decode bytes beyond ASCII at all: use a UTF-8 one for such paths.)
        Charset encoding = StandardCharsets.UTF_8;
        String fileNameEncoding = System.getProperty("sun.jnu.encoding");
        if (fileNameEncoding != null && Charset.isSupported(fileNameEncoding)) {
            encoding = Charset.forName(fileNameEncoding);
        }
        byte[][] bytes = new byte[args.length][];
        for (int i = 0; i < args.length; ++i) {
            bytes[i] = args[i].getBytes(encoding);
        }
        int[] status = {1};
        Thread game = new Thread(null, () -> status[0] = run(bytes), "tilvane", GAME_STACK_BYTES);
        game.start();
        game.join();
        System.exit(status[0]);
    }
}
