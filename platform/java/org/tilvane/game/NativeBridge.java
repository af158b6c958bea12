package org.tilvane.game;

/**
 * Advertisements, rating, sharing, links and analytics, called by the native game as static methods.
 * This desktop form has no platform services: each call writes one line to stderr and returns.
 */
public final class NativeBridge {
    private NativeBridge() {}

    static void log(String call) {
        System.err.println("java: " + call);
    }

    static String quoted(String text) {
        return text == null ? "null" : '"' + text + '"';
    }

    public static void showAd() {
        log("NativeBridge.showAd()");
    }

    public static void hideAdInHouse() {
        log("NativeBridge.hideAdInHouse()");
    }

    public static void showInterstitialAd() {
        log("NativeBridge.showInterstitialAd()");
    }

    public static void openURL() {
        log("NativeBridge.openURL()");
    }

    public static void rateApp() {
        log("NativeBridge.rateApp()");
    }

    public static void googleTracking(String category, String action, double value) {
        log("NativeBridge.googleTracking(" + quoted(category) + ", " + quoted(action) + ", " + value + ")");
    }

    public static void openPackageGame(String packageId) {
        log("NativeBridge.openPackageGame(" + quoted(packageId) + ")");
    }

    public static void openLink(String link) {
        log("NativeBridge.openLink(" + quoted(link) + ")");
    }

    public static void showShareDialog(String title, String text) {
        log("NativeBridge.showShareDialog(" + quoted(title) + ", " + quoted(text) + ")");
    }
}
