package org.tilvane.game.games;

/**
 * Games-service leaderboard. The desktop has none: each call writes one line to stderr and answers
 * false (nothing was submitted or shown).
 */
public final class Leaderboard {
    private Leaderboard() {}

    public static boolean submit(String leaderboardId, int score) {
        System.err.println("java: Leaderboard.submit(\"" + leaderboardId + "\", " + score + ") -> false");
        return false;
    }

    public static boolean show(String leaderboardId) {
        System.err.println("java: Leaderboard.show(\"" + leaderboardId + "\") -> false");
        return false;
    }
}
