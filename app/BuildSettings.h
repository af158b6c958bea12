#pragma once
// The game's build settings: values fixed when the game is built, the same on every device. The
// game token, the leaderboard id and the sister game's link are CMake cache variables
// (TILVANE_GAME_TOKEN, TILVANE_LEADERBOARD_ID, TILVANE_SISTER_GAME_LINK; app/CMakeLists.txt checks
// their form); the defaults below are the same values. The promotion service's base URL and the
// promoted package id are the cross-promotion client's settings (promotion/PromotionSettings.h),
// named here too so that every setting of the game is found in one place; the client replaces the
// URL at run time (the desktop's --service-url). The Java class paths are the platform's build
// settings (platform/PlatformSettings.h).
//
// None of these is a secret. The game token only names this game to our own promotion service
// (every copy of the game sends it in the clear in its requests), like the leaderboard id names a
// leaderboard; there is no key or password among them.

#include "promotion/PromotionSettings.h"

#include <string_view>

#if !defined(TILVANE_GAME_TOKEN)
#define TILVANE_GAME_TOKEN "k3v9tq2m8xw4ra7pz5nb1ey6hd"
#endif
#if !defined(TILVANE_LEADERBOARD_ID)
#define TILVANE_LEADERBOARD_ID "CgkItilvane0EAIQAQ"
#endif
#if !defined(TILVANE_SISTER_GAME_LINK)
#define TILVANE_SISTER_GAME_LINK "https://varnow.example/puzzle"
#endif

// The window (and view) name.
inline constexpr const char* VIEW_NAME = "Tilvane";
// Names this game to the promotion service: 26 lower-case letters and digits.
inline constexpr const char* GAME_TOKEN = TILVANE_GAME_TOKEN;
// The promotion service's root (the default; every request URL is this followed by "/pub/...").
inline constexpr const char* SERVICE_BASE_URL = SDKOrv::SERVICE_BASE_URL;
// The games-service leaderboard of the classic game's best scores: 18 characters.
inline constexpr const char* LEADERBOARD_ID = TILVANE_LEADERBOARD_ID;
// The package id of the game the in-house banner promotes.
inline constexpr const char* PROMOTED_PACKAGE_ID = SDKOrv::PROMOTED_PACKAGE_ID;
// The page the pause popup's sister-game banner opens (http or https: the engine opens nothing else).
inline constexpr const char* SISTER_GAME_LINK = TILVANE_SISTER_GAME_LINK;

namespace build_settings_detail
{
constexpr bool isGameToken(std::string_view text)
{
    if (text.size() != 26)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}
constexpr bool isWebAddress(std::string_view text)
{
    return text.starts_with("http://") || text.starts_with("https://");
}
} // namespace build_settings_detail

static_assert(build_settings_detail::isGameToken(GAME_TOKEN), "the game token is 26 lower-case letters and digits");
static_assert(std::string_view(LEADERBOARD_ID).size() == 18, "a leaderboard id has 18 characters");
static_assert(build_settings_detail::isWebAddress(SISTER_GAME_LINK), "the sister game's link is an http(s) address");
static_assert(build_settings_detail::isWebAddress(SERVICE_BASE_URL), "the service base URL is an http(s) address");
