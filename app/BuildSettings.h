#pragma once
// Settings of the build that the game's screens use: fixed per release, the same on every device.
// Each may be overridden from the compiler command line (-DTILVANE_...="...").

// The Play Games leaderboard of the best scores (an 18-character leaderboard id).
#if !defined(TILVANE_LEADERBOARD_ID)
#define TILVANE_LEADERBOARD_ID "CgkItilvane0EAIQAQ"
#endif
// The sister puzzle game's page, opened by the banner of the pause popup (http or https only: the
// engine opens nothing else).
#if !defined(TILVANE_SISTER_GAME_LINK)
#define TILVANE_SISTER_GAME_LINK "https://www.tilvane.org/games/varnow-puzzle"
#endif

inline constexpr const char* LEADERBOARD_ID = TILVANE_LEADERBOARD_ID;
inline constexpr const char* SISTER_GAME_LINK = TILVANE_SISTER_GAME_LINK;
static_assert(sizeof(TILVANE_LEADERBOARD_ID) - 1 == 18, "a Play Games leaderboard id has 18 characters");
