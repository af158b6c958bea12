#pragma once
// The folders each host keeps the game's files in, one implementation per host: HostFolders.cpp
// (the desktop: resources beside the program, data under the user's XDG data folder) and
// HostFolders_web.cpp (the browser: the page's fixed folders). FileUtils takes its defaults from
// here; findResourceRoot() is declared in ResourcePath.h.

#include <string>

namespace engine
{

// The default data folder (FileUtils::getWritablePath() when none was set), ending in '/'.
std::string defaultDataFolder();

} // namespace engine
