#pragma once
// Where the game's resources are, and how the render code turns a picture or sheet name into a
// path to open: through the file search paths first, then as given (relative to the working
// directory). Main thread only.

#include <string>

namespace engine
{

// `name` itself when it is absolute; otherwise the first search-path match; otherwise `name`
// unchanged (opened relative to the working directory, or failing and reported by the caller).
std::string resolveResourcePath(const std::string& name);

// The game's resource folder, found from where the code runs from: the executable, or the shared
// library Java loaded (not the java executable), symbolic links followed: "resources/" beside it
// (the build tree: build/tilvane, build/libtilvane.so), else "../share/tilvane/" from it (installed
// as <prefix>/bin/tilvane), whichever exists first; the build tree's when neither does. Always
// ends in '/'. In the browser the page packs them at the fixed folder "/resources/" (ResourceRoot_web.cpp).
std::string findResourceRoot();

} // namespace engine
