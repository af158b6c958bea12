#pragma once
// The game's build settings: the values fixed when the game is built (CMake cache variables
// TILVANE_GAME_TOKEN, TILVANE_SERVICE_URL, TILVANE_LEADERBOARD_ID, TILVANE_PROMOTED_PACKAGE_ID and
// TILVANE_SISTER_GAME_LINK, see app/CMakeLists.txt, which checks their form). The defaults below
// are the same values. The Java class paths are the platform's build settings
// (platform/PlatformSettings.h).
//
// None of these is a secret. The game token only names this game to our own promotion service
// (every copy of the game sends it in the clear in its requests), like the leaderboard id names a
// leaderboard; there is no key or password among them.
//
// The service base URL may be replaced for one run (the desktop's --service-url, tests that start
// a service on 127.0.0.1): getServiceBaseUrl() is what the game uses. Main thread only.

#include <string>
#include <string_view>

#if !defined(TILVANE_GAME_TOKEN)
#define TILVANE_GAME_TOKEN "k3v9tq2m8xw4ra7pz5nb1ey6hd"
#endif
#if !defined(TILVANE_SERVICE_URL)
#define TILVANE_SERVICE_URL "http://127.0.0.1:8624/web-service"
#endif
#if !defined(TILVANE_LEADERBOARD_ID)
#define TILVANE_LEADERBOARD_ID "CgkI7tilvaneEAIQAQ"
#endif
#if !defined(TILVANE_PROMOTED_PACKAGE_ID)
#define TILVANE_PROMOTED_PACKAGE_ID "org.tilvane.lumenblocks"
#endif
#if !defined(TILVANE_SISTER_GAME_LINK)
#define TILVANE_SISTER_GAME_LINK "https://varnow.example/puzzle"
#endif

namespace BuildSettings
{

// The window (and view) name.
inline constexpr const char* VIEW_NAME = "Tilvane";
// Names this game to the promotion service: 26 lower-case letters and digits.
inline constexpr const char* GAME_TOKEN = TILVANE_GAME_TOKEN;
// The promotion service's root; every request URL is this followed by a fixed path.
inline constexpr const char* DEFAULT_SERVICE_BASE_URL = TILVANE_SERVICE_URL;
// The games-service leaderboard of the classic game: 18 characters.
inline constexpr const char* LEADERBOARD_ID = TILVANE_LEADERBOARD_ID;
// The package id the in-house banner opens.
inline constexpr const char* PROMOTED_PACKAGE_ID = TILVANE_PROMOTED_PACKAGE_ID;
// The address the pause popup's sister-game banner opens (http or https).
inline constexpr const char* SISTER_GAME_LINK = TILVANE_SISTER_GAME_LINK;

constexpr bool isGameToken(std::string_view text)
{
    if (text.size() != 26)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}
static_assert(isGameToken(GAME_TOKEN), "the game token is 26 lower-case letters and digits");
static_assert(std::string_view(LEADERBOARD_ID).size() == 18, "a leaderboard id has 18 characters");

// Whether `url` can be a service base URL: "http://" or "https://", a host, no blank, no control
// character, no query or fragment (request paths are appended to it).
bool isServiceBaseUrl(const std::string& url);

// The base URL in use: the override when one is set, else DEFAULT_SERVICE_BASE_URL. A trailing
// '/' is dropped, since the request paths begin with one.
std::string getServiceBaseUrl();
// Replaces the base URL for this run; an empty `url` goes back to the default. False (nothing
// changed) for a text that is not a service base URL.
bool setServiceBaseUrl(const std::string& url);

} // namespace BuildSettings
