package org.tilvane.game.games;

import org.tilvane.game.Recorder;

/** Recording double of the leaderboard class. */
public final class Leaderboard {
    private Leaderboard() {}

    public static boolean submit(String leaderboardId, int score) {
        Recorder.record("submit", leaderboardId, score);
        return Recorder.answer("submit");
    }

    public static boolean show(String leaderboardId) {
        Recorder.record("show", leaderboardId);
        return Recorder.answer("show");
    }
}
