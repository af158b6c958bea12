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
// library Java loaded (not the java executable). Beside it in a build tree (build/resources/), or
// installed as <prefix>/share/tilvane/ for <prefix>/bin/tilvane or <prefix>/lib/libtilvane.so.
// The first of the two that exists, else the build tree's; always ends in '/'.
std::string findResourceRoot();

// The rule of findResourceRoot() for a program or library in `moduleFolder`.
std::string resourceRootBeside(const std::string& moduleFolder);

} // namespace engine
