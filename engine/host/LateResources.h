#pragma once
// Resources that come after the start. The browser's page fetches the music only once the menu has
// drawn (so the first screen comes sooner); when it has landed in the resources the host dispatches
// MUSIC_ARRIVED_EVENT (no user data) through the director's event dispatcher, on the main thread,
// and whoever started the music meanwhile starts it again. The desktop has every resource from the
// start and never dispatches it.

namespace engine::host
{

inline constexpr const char* MUSIC_ARRIVED_EVENT = "engine.host.music_arrived";

} // namespace engine::host
