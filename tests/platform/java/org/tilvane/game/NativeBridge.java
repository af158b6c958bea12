package org.tilvane.game;

/** Recording double of the bridge class. */
public final class NativeBridge {
    private NativeBridge() {}

    public static void showAd() { Recorder.record("showAd"); }
    public static void hideAdInHouse() { Recorder.record("hideAdInHouse"); }
    public static void showInterstitialAd() { Recorder.record("showInterstitialAd"); }
    public static void openURL() { Recorder.record("openURL"); }
    public static void rateApp() { Recorder.record("rateApp"); }
    public static void googleTracking(String category, String action, double value) {
        Recorder.record("googleTracking", category, action, value);
    }
    public static void openPackageGame(String packageId) { Recorder.record("openPackageGame", packageId); }
    public static void openLink(String link) { Recorder.record("openLink", link); }
    public static void showShareDialog(String title, String text) { Recorder.record("showShareDialog", title, text); }
}
